/*
 * Builds the SPL meter window and keeps its shape in step with the controller's meters. The
 * content holds the tile grid and, below it, an optional display for connected calibrated meters;
 * updateLayout() adds or drops that display, refreshes both, works out the aspect ratio and
 * resizes the window, and layoutContent() places the parts. User requests go out through the
 * window's listener, which createHooks() ties to the controller. Engine notices may come on the
 * monitor thread, so they are posted to the message thread before they touch the display or the
 * alarms.
 */
#include "ui/spl/BroadbandMeterWindow.h"

#include "spl/ISPLMeterModel.h"
#include "ui/spl/BroadbandMeterOptions.h"
#include "ui/widgets/IIconFactory.h"

namespace BroadbandMeter
{
namespace
{
/** Hands the window's requests to the controller that made it. */
class ControllerRequests : public Window::Listener
{
public:
    explicit ControllerRequests (Controller& c) : controller (c) {}
    void closeRequested() override { controller.closeRequested(); }
    void configRequested() override { controller.configRequested(); }
    void focusGained() override { controller.focusGained(); }
    void focusLost() override { controller.focusLost(); }
    void recoupleRequested() override { controller.recoupleRequested(); }

private:
    // Not owned: the controller must outlive the window that keeps this listener.
    Controller& controller;
};

/** The options page's requests, handed to the controller that made it. */
class OptionsRequests : public Options::Listener
{
public:
    explicit OptionsRequests (Controller& c) : controller (c) {}
    void ioConfigRequested() override { controller.ioConfigRequested(); }
    void calibrateRequested (Options& page, int row) override { controller.calibrateRequested (&page, row); }
    void splHistoryRequested() override { controller.splHistoryRequested(); }

private:
    Controller& controller;
};

juce::Colour windowBackground()
{
    // Asks the default look and feel, since the constructor needs the colour for its base class,
    // before there is a window to ask.
    return juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
}
}

Window::Window (IController& c)
    : juce::DocumentWindow ("SPL Meters", windowBackground(), juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, true),
      controller (c)
{
    recoupleButton = std::make_unique<juce::DrawableButton> ("recouple button", juce::DrawableButton::ImageFitted);
    grid = std::make_unique<MeterArrayComponent> (controller);
    setUsingNativeTitleBar (false);
    setTitleBarHeight (titleBarHeight);
    setResizable (true, true);
    auto* content = new juce::Component ("BroadbandMeterContentComponent");
    // The grid is a child of the content but stays owned by the window's own pointer; a component
    // does not delete its children.
    content->addAndMakeVisible (*grid);
    setContentOwned (content, false);
    constrainer = std::make_unique<AspectRatioConstrainer> (*this);
    setConstrainer (constrainer.get());
    alarms = std::make_unique<AlarmHandler> (*this);
    grid->setTileListener (this);
    // Registered last, when the alarm handler and the grid already exist, because notices may
    // arrive from here on.
    controller.getEngine().addListener (this);
}

Window::~Window()
{
    removeMam();
    controller.getEngine().removeListener (this);   // returns once a notice in progress has left
    alarms.reset();
    grid.reset();
    // The base class outlives this class's members and holds the constrainer as a plain pointer,
    // so it is detached before the member goes.
    setConstrainer (nullptr);
}

Controller::WindowHooks Window::createHooks()
{
    Controller::WindowHooks hooks;
    hooks.createWindow = [] (Controller& c) -> std::unique_ptr<juce::DocumentWindow>
    {
        auto window = std::make_unique<Window> (c);
        window->setIconSource (c.getIconFactory());
        window->ownedListener = std::make_unique<ControllerRequests> (c);
        window->setListener (window->ownedListener.get());
        return window;
    };
    // The cast is unchecked: the controller may pass only windows that createWindow made.
    hooks.updateLayout = [] (juce::DocumentWindow& w) { static_cast<Window&> (w).updateLayout(); };
    hooks.showRecoupleButton = [] (juce::DocumentWindow& w, bool show) { static_cast<Window&> (w).showRecoupleButton (show); };
    hooks.createOptionsPage = [] (Controller& c) -> std::unique_ptr<juce::Component>
    {
        auto page = std::make_unique<Options> (c, c.getEngine());
        page->setOwnedListener (std::make_unique<OptionsRequests> (c));
        return page;
    };
    return hooks;
}

void Window::showRecoupleButton (bool show)
{
    if (! show || iconSource == nullptr)
        return;
    recoupleIcon = iconSource->createPopInIcon();
    if (recoupleIcon == nullptr)
        return;
    setTitleBarButtonsRequired (0, buttonsOnLeft);
    recoupleButton->addListener (this);
    recoupleButton->setSize (titleBarHeight, titleBarHeight);
    // Named with its base class because the button belongs in the title bar, not in the content,
    // and ResizableWindow discourages direct children. It must be visible before resized(), which
    // places only a visible button; lookAndFeelChanged() then gives it the icon.
    Component::addAndMakeVisible (*recoupleButton);
    resized();
    lookAndFeelChanged();
}

std::vector<DeviceData*> Window::findMamDevices() const
{
    std::vector<DeviceData*> found;
    for (auto* device : controller.getDeviceDataArray())
        if (device->getDeviceName().contains ("10EaZy") && device->isConnected() && device->isAvailable())
            found.push_back (device);
    return found;
}

std::vector<std::pair<juce::String, juce::String>> Window::listMamDevices() const
{
    std::vector<std::pair<juce::String, juce::String>> list;
    for (auto* device : findMamDevices())
        list.emplace_back (device->getDeviceName(), device->getChannelName (0));
    return list;
}

void Window::removeMam()
{
    if (mamDisplay == nullptr)
        return;
    for (auto* device : mamDevices)
        if (controller.getDeviceDataArray().findById (device->getId()) == device)
            device->removeListener (this);
    mamDevices.clear();
    // The display goes before the model it points to.
    mamDisplay.reset();
    mamModel.reset();
}

void Window::updateLayout()
{
    auto* content = getContentComponent();
    const bool wanted = controller.hasCalibratedMeterDevice() && controller.isMamDisplayed();
    bool added = false, removed = false;
    if (wanted && mamDisplay == nullptr && content != nullptr)
    {
        mamDisplay = std::make_unique<MamComponent>();
        mamDisplay->setIconSource (iconSource);
        mamDisplay->setListener (this);
        content->addAndMakeVisible (*mamDisplay);
        const auto list = listMamDevices();
        mamDisplay->setDevices (list);
        mamModel = std::make_unique<MamModel>();
        if (! list.empty())
            mamModel->setDeviceName (list.front().first);
        mamDisplay->setModel (mamModel.get());
        // Wider than findMamDevices(): connected meters are listened to even while unavailable.
        // They are remembered so that removeMam() can unregister them.
        for (auto* device : controller.getDeviceDataArray())
            if (device->getDeviceName().contains ("10EaZy") && device->isConnected())
            {
                device->addListener (this);
                mamDevices.push_back (device);
            }
        added = true;
    }
    else if (! wanted && mamDisplay != nullptr)
    {
        removeMam();
        removed = true;
    }

    if (mamModel != nullptr)
    {
        auto& engine = controller.getEngine();
        mamModel->setVenue (engine.getLogger().getVenue());
        mamModel->setWeighting (getSPLWeightingName (engine.getCalibratedDeviceWeighting()));
        mamModel->setPeriod (engine.getCalibratedDeviceLeqTime());
        mamModel->setLimit (engine.getCalibratedDeviceLimit());
    }

    // Read before update(), which may change the number of tiles.
    const bool hadNoTiles = grid->getNumTiles() == 0;
    grid->update();

    const auto border = getContentComponentBorder();
    const int meters = controller.getNumMeters();
    if (mamDisplay == nullptr || meters != 0)
    {
        // The display counts as one more row: 3 wide and 2 high becomes 3 by 3 with it, ratio 1.0.
        // A zero count falls back to 1 by 1, so the division below never meets a zero.
        int c = controller.getNumberOfMetersWide();
        int r = controller.getNumberOfMetersHigh();
        if (mamDisplay != nullptr)
            ++r;
        if (c == 0 || r == 0)
            c = r = 1;
        const double ratio = c * 1.0 / r;
        constrainer->setRatio (ratio);
        // The minimum is capped by the maximum, which moved() takes from the screen; otherwise a
        // big grid could demand more than fits.
        constrainer->setMinimumWidth (juce::jmin (constrainer->getMaximumWidth(), c * cellSize) + border.getLeftAndRight());
        constrainer->setMinimumHeight (juce::jmin (constrainer->getMaximumHeight(), r * cellSize) + border.getTopAndBottom());
        auto bounds = getBounds();
        int w = bounds.getWidth() - border.getLeftAndRight(), h = bounds.getHeight() - border.getTopAndBottom();
        if (content != nullptr)
        {
            w = content->getWidth();
            h = content->getHeight();
        }
        // Normally the width stays and the height follows: 600 wide at ratio 1.5 gives 400.
        if ((! added && ! removed) || hadNoTiles)
        {
            h = (int) (w / ratio);
        }
        else
        {
            // When the display comes or goes the tiles keep their size, so one row's height is
            // added or taken. With 3 by 2 tiles at 600 x 400, adding makes r 3 and h 400 + 400 / 2
            // = 600; removing makes r 2 again and h 600 - 600 / 3 = 400. The width comes out as
            // 600 both times.
            if (removed)
                h = h - h / (r + 1);
            else
                h = h + h / (r - 1);
            w = (int) (h * ratio);
        }
        bounds.setSize (w + border.getLeftAndRight(), h + border.getTopAndBottom());
        constrainer->setBoundsForComponent (this, bounds, false, false, true, false);
    }
    else
    {
        constrainer->setRatio (0.0);
        constrainer->setMinimumWidth (cellSize);
        constrainer->setMinimumHeight (cellSize);
        auto bounds = getBounds();
        // A display just made has no size yet; the window then keeps its present bounds.
        if (mamDisplay->getWidth() > 0 && mamDisplay->getHeight() > 0)
            bounds.setSize (mamDisplay->getWidth() + border.getLeftAndRight(), mamDisplay->getHeight() + border.getTopAndBottom());
        constrainer->setBoundsForComponent (this, bounds, false, false, true, false);
    }
    // Needed even when the window's size did not change: resized() does not run then, though the
    // tiles or the display may have changed.
    layoutContent();

    if (mamDisplay == nullptr && meters == 0 && listener != nullptr)
    {
        // The controller deletes the window on this request: never while it is laying it out.
        juce::MessageManager::callAsync ([window = self]
        {
            if (window != nullptr && window->listener != nullptr)
                window->listener->closeRequested();
        });
    }
}

void Window::layoutContent()
{
    auto* content = getContentComponent();
    if (content == nullptr)
        return;
    const int W = content->getWidth(), H = content->getHeight();
    int mamHeight = 0;
    if (mamDisplay != nullptr)
    {
        // The display takes one equal row at the bottom, or the full height when there are no
        // meters. H = 601 with 2 rows of tiles gives 601 / 3 = 200, and the grid gets the
        // remaining 401.
        mamHeight = controller.getNumberOfMetersWide() != 0 ? H / (controller.getNumberOfMetersHigh() + 1) : H;
        mamDisplay->setBounds (0, H - mamHeight, W, mamHeight);
    }
    if (grid->getNumTiles() > 0)
        grid->setBounds (0, 0, W, H - mamHeight);
}

void Window::resized()
{
    juce::DocumentWindow::resized();
    if (recoupleButton != nullptr && recoupleButton->isVisible())
        recoupleButton->setTopLeftPosition (buttonsOnLeft ? 5 : getWidth() - 27, 0);
    if (grid != nullptr)
        layoutContent();
}

void Window::moved()
{
    juce::DocumentWindow::moved();
    if (constrainer == nullptr)
        return;
    // The limit follows the screen under the window's centre and leaves out areas such as the task
    // bar.
    if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (getBounds().getCentre()))
        constrainer->setMaximumSize (display->userArea.getWidth(), display->userArea.getHeight());
}

void Window::lookAndFeelChanged()
{
    juce::DocumentWindow::lookAndFeelChanged();
    setBackgroundColour (windowBackground());
    if (recoupleIcon != nullptr && recoupleButton != nullptr)
    {
        recoupleIcon->setColour (getLookAndFeel().findColour (juce::DocumentWindow::textColourId));
        // The button keeps its own copy of the drawable, so recolouring the icon alone would not
        // show.
        recoupleButton->setImages (recoupleIcon->getDrawable());
    }
    if (alarms != nullptr)
        alarms->setNormalColour (getBackgroundColour());
}

void Window::closeButtonPressed()
{
    if (listener != nullptr)
        listener->closeRequested();
}

void Window::activeWindowStatusChanged()
{
    juce::DocumentWindow::activeWindowStatusChanged();
    if (listener == nullptr)
        return;
    if (isActiveWindow())
        listener->focusGained();
    else
        listener->focusLost();
}

void Window::buttonClicked (juce::Button*)
{
    if (listener != nullptr)
        listener->recoupleRequested();
}

void Window::readoutClicked (ReadoutComponent&)
{
    if (listener != nullptr)
        listener->configRequested();
}

void Window::meterTypeSelected (ReadoutComponent& tile, int metricId)
{
    // A tile's index is its meter's row in the controller.
    controller.setMeterMetric (tile.getTileIndex(), metricId, true);
}

void Window::channelRenamed (DeviceData&, int)
{
    // The list carries the names by value, so a rename means building it anew.
    if (mamDisplay != nullptr)
        mamDisplay->setDevices (listMamDevices());
}

void Window::alarmTriggered (ISPLAlarm* alarm)
{
    // Monitor thread: copy what the display needs and post it.
    if (alarm == nullptr)
        return;
    const int number = alarm->getNumber(), level = alarm->getLevel(), duration = alarm->getDuration();
    juce::MessageManager::callAsync ([window = self, number, level, duration]
    {
        if (window != nullptr)
            window->alarms->alarmTriggered (number, level, duration);
    });
}

void Window::leqReset (int deviceId, int)
{
    // After a clip this comes on the monitor thread.
    juce::MessageManager::callAsync ([window = self, deviceId]
    {
        // The device is compared here and not before posting, because the model belongs to the
        // message thread and may be replaced or dropped meanwhile.
        if (window != nullptr && window->mamModel != nullptr && window->mamModel->getDeviceId() == deviceId)
            window->mamModel->resetLeq();
    });
}

void Window::mamClicked()
{
    if (listener != nullptr)
        listener->configRequested();
}

void Window::mamLeqResetRequested()
{
    // Only the engine is told; the model is reset by leqReset() when the engine's notice arrives.
    if (mamModel != nullptr)
        controller.getEngine().resetLeq (mamModel->getDeviceId(), 0);
}
}
