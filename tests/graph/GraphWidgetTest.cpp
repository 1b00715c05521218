// The in-graph widgets in a real graph, placed as the view builders place them, driven by
// xdotool: a limit slider's hover line and text, the histogram selector's popup menu, the
// coherence slider dragged in its band, the crop toggle, the spectrograph panel's overlap
// editor; listeners that call back into the view and the data manager while the graph draws
// and sliders move, and a selector deleted with its menu open.

#include "GraphWindowFixture.h"

#include "app/ConfigStore.h"
#include "audio/CDAMgr.h"
#include "data/CDataMgr.h"
#include "graph/CWidgetCbo.h"
#include "graph/CWidgetIRCrop.h"
#include "graph/CWidgetIRSpectrograph.h"
#include "graph/CWidgetSlider.h"
#include "graph/CWidgetView.h"

#include <thread>

using vantor::test::GraphTestWindow;
using vantor::test::XDriver;

namespace
{
// The colour makeSlider gives the sliders; the hover test searches the screen for it to find the
// level line.
const juce::Colour silver { 0xffc0c0c0 };

// One listener for all the widgets here: it counts the notifications and keeps the last y value,
// and adds a text or an action code only when the sender is a menu selector or the spectrograph
// panel. The count lets a test tell one notification from two.
struct Recorder : IWidgetListener
{
    void widgetChanged (IWidget* widget) override
    {
        ++count;
        lastY = widget->getValueY();
        if (auto* selector = dynamic_cast<CWidgetMenuSelector*> (widget))
            texts.add (selector->getChosenText());
        if (auto* panel = dynamic_cast<CWidgetIRSpectrograph*> (widget))
            actions.add (panel->getActionCode());
    }
    int count = 0;
    double lastY = 0.0;
    juce::StringArray texts;
    juce::Array<int> actions;
};

std::shared_ptr<CWidgetSlider> makeSlider (const juce::String& name, const juce::String& plotName, double low, double high,
                                           double value, int flags)
{
    // As the view builders make them: moving along y only, silver.
    auto slider = std::make_shared<CWidgetSlider> (name, plotName);
    slider->setRangeY (low, high);
    slider->setValueY (value, false);
    CColorF colour;
    colour.setFromColour (silver);
    slider->setColour (colour);
    slider->setLayoutFlags (flags);
    slider->setPositionedByValue (false, true);
    return slider;
}
}

// Fixture whose open() builds the view and its widgets, hands the view to the graph and then keeps
// plain pointers to the plots and shared ones to the widgets. The helpers turn a widget's GL
// bounds into window pixels and move the real mouse there. The waits run the message loop and
// mostly draw frames too, since the graph finds the widget under the mouse while it draws.
class GraphWidgets : public GraphWindowFixture
{
protected:
    /** One graph showing the plots top to bottom, each with the widgets as the view
        builders and plots give them. */
    void open (const juce::String& title)
    {
        window = std::make_unique<GraphTestWindow> (title, std::make_unique<CGraph> ("GraphWidgets"));
        auto view = std::make_unique<CGraphView> ("ViewLive");
        const std::pair<const char*, int> plots[] {
            { "Spectrum1", CGraphPlot::spectrumKind }, { "Magnitude1", CGraphPlot::magnitudeKind },
            { "IRHistogram1", CGraphPlot::impulseHistogramKind }, { "IRMaster", CGraphPlot::impulseMasterKind },
            { "IRSpectrograph1", CGraphPlot::impulseSpectrographKind } };
        for (const auto& [name, kind] : plots)
        {
            auto plot = std::make_unique<CGraphPlot> (name);
            plot->setPlotKind (kind);
            view->addPlot (std::move (plot));
        }
        // Adding a plot does not by itself place it: this gives positions 0 to 4 the kinds from
        // the table, so that all five plots are shown in that order.
        for (int i = 0; i < (int) std::size (plots); ++i)
            view->setPlotKindAt (plots[i].second, i);
        // Taken before the view is moved into the graph below. This pointer and the plot pointers
        // own nothing and are valid only while the window's graph holds the view.
        viewPointer = view.get();

        spectrum = view->findPlot ("Spectrum1");
        spectroMin = makeSlider ("SpectroRangeMin", "Spectrum1", -200.0, 0.0, -66.0, 2);
        spectroMax = makeSlider ("SpectroRangeMax", "Spectrum1", -200.0, 0.0, -30.0, 2);
        spectrum->addWidget (spectroMin, CGraphPlot::spectroMinRole);
        spectrum->addWidget (spectroMax, CGraphPlot::spectroMaxRole);
        viewChoice = std::make_shared<CWidgetView> ("WidgetView", "Spectrum1");
        viewChoice->setItems ({ "RTA", "Spectrograph", "Phase", "Magnitude" }, 0);
        spectrum->addWidget (viewChoice, 0);

        magnitude = view->findPlot ("Magnitude1");
        // Starts at 0.3, away from the 0.5 that the drag test aims for, so reaching the middle
        // needs a real move.
        coherence = makeSlider ("CohBlanking", "Magnitude1", 0.0, 1.0, 0.3, 4);
        magnitude->addWidget (coherence, CGraphPlot::coherenceBlankingRole);

        // No widget is added here: the histogram plot brings its own selector, which the test asks
        // it for.
        histogram = view->findPlot ("IRHistogram1");
        master = view->findPlot ("IRMaster");
        crop = std::make_shared<CWidgetIRCrop>();
        master->addWidget (crop, 0);
        spectrograph = view->findPlot ("IRSpectrograph1");
        panel = std::make_shared<CWidgetIRSpectrograph>();
        panel->setFftItems ({ "1024", "2048", "4096" }, 1);
        // Starts at one half, so the 75 typed in the overlap test is a real change.
        panel->setOverlap (0.5f);
        spectrograph->addWidget (panel, 0);

        graph().addView (std::move (view));
        driver = std::make_unique<XDriver> (window->getWindow());
        // These are expectations, not assertions, so a failure is recorded but the test carries on
        // into its own steps.
        EXPECT_TRUE (driver->focus());
        EXPECT_TRUE (frame());
        EXPECT_TRUE (frame());
    }


    /** A point of the window (y down) for GL window pixels (y up). */
    juce::Point<int> windowPoint (float glX, float glY) const
    {
        // graph() is not const; the cast only serves to read the height.
        auto& g = const_cast<GraphWidgets*> (this)->graph();
        // Flips y: in a graph 600 pixels high, GL y 100 becomes window y 500.
        return { juce::roundToInt (glX), g.getHeight() - juce::roundToInt (glY) };
    }

    juce::Rectangle<int> screenBox (const CGraphPlot& plot, const IWidget& widget) const
    {
        // With y up, getBottom(), which is y plus height, is the upper edge on screen, so it gives
        // the window's top. In a graph 600 high, a box at GL y 100 with height 20 gets window top
        // 480 and reaches down to 500.
        const auto b = plot.getWidgetBounds (widget);
        const auto topLeft = windowPoint (b.getX(), b.getBottom());
        return { topLeft.x, topLeft.y, juce::roundToInt (b.getWidth()), juce::roundToInt (b.getHeight()) };
    }

    bool moveTo (juce::Point<int> p)
    {
        // With --window the coordinates are relative to the graph's window, not to the screen.
        return XDriver::xdotool ({ "mousemove", "--window", driver->getWindowId(), juce::String (p.x), juce::String (p.y) });
    }

    /** Moves the mouse to the point and draws frames until the plot finds the widget under it. */
    bool hover (const CGraphPlot& plot, const std::shared_ptr<IWidget>& widget, juce::Point<int> point)
    {
        // A step beside it first: a mouse already there (it left for a menu or an editor) is
        // seen by the graph only when it moves.
        return moveTo (point.translated (1, 1)) && moveTo (point) && vantor::test::runMessageLoopUntil ([&] { frame(); return plot.getHoveredWidget() == widget; }, 10000);
    }

    bool hover (const CGraphPlot& plot, const std::shared_ptr<IWidget>& widget)
    {
        // The bounds are read at the time of the call, so a slider that has moved since is still
        // met at its centre.
        return hover (plot, widget, screenBox (plot, *widget).getCentre());
    }

    // Presses wherever the pointer is, so the caller hovers the widget first.
    static bool click() { return XDriver::xdotool ({ "click", "1" }); }

    static int countDifferent (const juce::Image& a, const juce::Image& b)
    {
        // Compares only the area both images share; a difference in size alone counts as nothing.
        int different = 0;
        for (int y = 0; y < juce::jmin (a.getHeight(), b.getHeight()); ++y)
            for (int x = 0; x < juce::jmin (a.getWidth(), b.getWidth()); ++x)
                different += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
        return different;
    }

    CGraphView* viewPointer = nullptr;
    CGraphPlot* spectrum = nullptr;
    CGraphPlot* magnitude = nullptr;
    CGraphPlot* histogram = nullptr;
    CGraphPlot* master = nullptr;
    CGraphPlot* spectrograph = nullptr;
    // Shared with the plots, so a test can still read a widget's state after its plot has let it
    // go.
    std::shared_ptr<CWidgetSlider> spectroMin, spectroMax, coherence;
    std::shared_ptr<CWidgetView> viewChoice;
    std::shared_ptr<CWidgetIRCrop> crop;
    std::shared_ptr<CWidgetIRSpectrograph> panel;
};

TEST_F (GraphWidgets, HoveringALimitSliderDrawsItsLevelLineAndText)
{
    open ("Graph widgets hover");
    const auto vy = spectrum->getVisibleY();
    // Takes the level's share of the visible y range and scales it to the plot's inner height.
    // With normal value 0.6 and a visible range starting at 0.5 with length 0.25, the line lies
    // 0.4 of the inner height above the inner bottom.
    const float levelY = spectrum->innerBottom() + (spectrum->toNormalY (-30.0f) - vy.getStart()) / vy.getLength() * spectrum->innerHeight();
    const int row = windowPoint (0.0f, levelY).y;
    const int from = juce::roundToInt (spectrum->innerLeft()) + 40, to = juce::roundToInt (spectrum->innerLeft() + spectrum->innerWidth()) - 10;
    const auto silverColumns = [&] (const juce::Image& shot)
    {
        // Counts columns, not pixels: the break stops at the first silver pixel in a column.
        // Looking one row above and below absorbs rounding of the level to whole pixels.
        int count = 0;
        for (int x = from; x < to; ++x)
            for (int y = row - 1; y <= row + 1; ++y)
                if (vantor::test::isColour (shot.getPixelAt (x, y), silver, 50))
                {
                    ++count;
                    break;
                }
        return count;
    };
    // Taken before the mouse reaches the slider, to show that the silver found later is the line
    // and not something that was always there.
    const int before = silverColumns (vantor::test::captureScreen());

    ASSERT_TRUE (hover (*spectrum, spectroMax));
    // The screen shows a frame a little after it was drawn.
    juce::Image shot;
    // Captures again on each try. Of 500 columns more than 450 must be silver now, while fewer
    // than 25 may have been before the hover.
    EXPECT_TRUE (vantor::test::runMessageLoopUntil ([&] { frame(); shot = vantor::test::captureScreen(); return silverColumns (shot) > (to - from) * 9 / 10; }, 10000));
    vantor::test::saveArtefact (shot, "graph", "widget-limit-slider-hovered");
    EXPECT_LT (before, (to - from) / 20);
    EXPECT_EQ (spectrum->getHoveredWidgetText(), "-30.00 dB");

    // The text in the overlay colour right of the handle, above the line.
    const auto box = screenBox (*spectrum, *spectroMax);
    const auto textColour = spectrum->getColour (CGraphPlot::overlayTextColourId).toPixelARGB();
    int textPixels = 0;
    for (int y = row - 30; y < row; ++y)
        for (int x = box.getRight(); x < box.getRight() + 90; ++x)
            textPixels += vantor::test::isColour (shot.getPixelAt (x, y), textColour, 60) ? 1 : 0;
    EXPECT_GT (textPixels, 20);

    // Away from it: no line.
    ASSERT_TRUE (moveTo (windowPoint (spectrum->innerLeft() + spectrum->innerWidth() / 2.0f, spectrum->innerBottom() + 10.0f)));
    // First the plot has to drop the hovered widget, then the screen has to catch up, so the two
    // are waited for separately.
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&] { frame(); return spectrum->getHoveredWidget() == nullptr; }, 10000));
    EXPECT_TRUE (vantor::test::runMessageLoopUntil ([&] { frame(); return silverColumns (vantor::test::captureScreen()) < (to - from) / 20; }, 10000));
}

TEST_F (GraphWidgets, TheSelectorsMenuIsANewWindowAndOnlyANewChoiceNotifies)
{
    open ("Graph widgets selector");
    auto selector = histogram->getHistogramSelector();
    ASSERT_NE (selector, nullptr);
    Recorder recorder;
    selector->addListener (&recorder);
    const auto box = screenBox (*histogram, *selector);
    // Captures the selector's box only, so changes elsewhere on the screen do not disturb the
    // comparisons.
    const auto boxImage = [&] { return vantor::test::captureScreen().getClippedImage (box); };
    const auto before = boxImage();

    // The pattern matches every visible window whose name is not empty, and gives one id per line.
    const auto windowsShown = []
    {
        return juce::StringArray::fromLines (vantor::test::xdotool ({ "search", "--onlyvisible", "--name", "." }).trim());
    };
    // Waits for the menu, moves to its third item and clicks until no modal component is left. It
    // returns false at the first step that fails, so the caller's assertion stops the test.
    const auto chooseThird = [&]
    {
        // The menu's item components, top to bottom, inside the menu's own window.
        if (! vantor::test::runMessageLoopUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }, 10000))
            return false;
        const auto items = vantor::test::openMenuItems();
        if (items.size() < 3)
            return false;
        const auto p = items[2]->getScreenBounds().getCentre();
        // Screen coordinates without --window, because the menu is a window of its own. The click
        // waits until JUCE itself reports the mouse over the item.
        if (! XDriver::xdotool ({ "mousemove", juce::String (p.x), juce::String (p.y) })
            || ! vantor::test::runMessageLoopUntil ([&] { return items[2]->isMouseOver (true); }, 5000))
            return false;
        // A menu ignores a release that comes too soon after it opened: click again until
        // the menu has closed.
        for (int attempt = 0; attempt < 5; ++attempt)
            if (click() && vantor::test::runMessageLoopUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }, 2000))
                return true;
        return false;
    };

    // Listed before the click, so the menu's window must be missing here and present afterwards.
    const auto shownBefore = windowsShown();
    ASSERT_TRUE (hover (*histogram, selector));
    ASSERT_TRUE (click());
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&] { return selector->isMenuShowing() && juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }, 10000));
    auto* menu = juce::ModalComponentManager::getInstance()->getModalComponent (0);
    ASSERT_NE (menu->getPeer(), nullptr);
    // On X11 the native handle is the window id; it is written in decimal because xdotool prints
    // its ids that way.
    const auto menuWindow = juce::String ((juce::int64) (juce::pointer_sized_int) menu->getWindowHandle());
    juce::StringArray shownNow;
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&] { shownNow = windowsShown(); return shownNow.contains (menuWindow); }, 10000))
        << menuWindow << " not in " << shownNow.joinIntoString (" ") << " (before: " << shownBefore.joinIntoString (" ") << ")";
    EXPECT_FALSE (shownBefore.contains (menuWindow));
    vantor::test::saveArtefact (vantor::test::captureScreen(), "graph", "widget-selector-menu");

    ASSERT_TRUE (chooseThird());
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&] { return recorder.count > 0; }, 10000));
    // The wait above ends at the first notification; this then fails if one choice notified twice.
    EXPECT_EQ (recorder.count, 1);
    EXPECT_EQ (recorder.texts, juce::StringArray { "Oct D/R" });
    EXPECT_EQ (selector->getSelectedText(), "Oct D/R");
    // The third item stands for metric 0, so an item's place in the menu is not its metric number.
    EXPECT_EQ (histogram->getHistogramMetric(), 0);
    // The screen shows a frame a little after it was drawn.
    juce::Image chosen;
    EXPECT_TRUE (vantor::test::runMessageLoopUntil ([&] { frame(); chosen = boxImage(); return countDifferent (before, chosen) > 20; }, 10000));
    // Two more frames before the capture, because this image is later compared pixel for pixel.
    ASSERT_TRUE (frame() && frame());
    chosen = boxImage();
    vantor::test::saveArtefact (vantor::test::captureScreen(), "graph", "widget-selector-chosen");

    // A click that X delivers while the menu just closed is clicked again, as a user would.
    const auto reopenMenu = [&]
    {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            // The mouse was left on a menu item, so each attempt hovers the selector again. It
            // uses the box measured at the start.
            if (! hover (*histogram, selector, box.getCentre()) || ! click())
                return false;
            if (vantor::test::runMessageLoopUntil ([&] { return selector->isMenuShowing(); }, 3000))
                return true;
        }
        return false;
    };

    // The shown item again: no notification, the same box.
    ASSERT_TRUE (reopenMenu());
    // Picks the item already chosen. The count must stay 1, and the frames drawn below give a
    // changed box the time to appear before the comparison.
    ASSERT_TRUE (chooseThird());
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&] { return ! selector->isMenuShowing(); }, 10000));
    ASSERT_TRUE (frame() && frame() && frame());
    EXPECT_EQ (recorder.count, 1);
    EXPECT_EQ (countDifferent (chosen, boxImage()), 0);

    // Deleted with its menu open, then the menu dismissed: nothing reaches the widget.
    ASSERT_TRUE (reopenMenu());
    // The recorder is a local object known to the selector by address, so it is taken off while
    // the selector can still be reached.
    selector->removeListener (&recorder);
    histogram->setPlotKind (CGraphPlot::impulseLogKind);   // the plot lets its selector go
    // Drops the test's own reference after the plot has let go of its one, while the menu is still
    // open. Holding on to it would keep the widget alive past the dismissal and the case would not
    // be tested.
    selector.reset();
    juce::PopupMenu::dismissAllActiveMenus();
    // The menu closes through the message loop, so the loop has to run before anything can be said
    // about what the closing did.
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }, 10000));
    ASSERT_TRUE (frame());
    EXPECT_EQ (recorder.count, 1);
}

TEST_F (GraphWidgets, DraggingTheCoherenceSliderToTheMiddleOfItsBandSetsAHalf)
{
    open ("Graph widgets coherence");
    Recorder recorder;
    coherence->addListener (&recorder);
    ASSERT_TRUE (hover (*magnitude, coherence));
    const auto start = screenBox (*magnitude, *coherence).getCentre();
    // The coherence band takes the top share of the plot, so its middle lies half that share below
    // the top. With a share of 0.25 that is 0.875 of the inner height above the inner bottom.
    const float bandMiddle = magnitude->innerBottom() + magnitude->innerHeight() * (1.0f - magnitude->getCoherenceShare() / 2.0f);
    // Keeps the x of the starting point, so the drag is purely vertical.
    const auto middle = windowPoint (0.0f, bandMiddle).withX (start.x);

    ASSERT_TRUE (XDriver::xdotool ({ "mousedown", "1" }));
    // Stops halfway first, so that the drag consists of more than one mouse move.
    ASSERT_TRUE (moveTo (start.translated (0, (middle.y - start.y) / 2)));
    ASSERT_TRUE (moveTo (middle));
    // Checked while the button is still down: the value follows the drag and does not wait for the
    // release. The tolerance allows for whole pixels: in a band 50 pixels high, one pixel is 0.02.
    EXPECT_TRUE (vantor::test::runMessageLoopUntil ([&] { frame(); return std::abs (coherence->getValueY() - 0.5) <= 0.02; }, 10000));
    ASSERT_TRUE (XDriver::xdotool ({ "mouseup", "1" }));
    // The slider tells its listeners after a delay, so a first notification may carry a value from
    // the middle of the drag. Waiting for the timer to stop as well makes lastY the final one.
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&] { return recorder.count > 0 && ! coherence->isTimerRunning(); }, 10000));
    EXPECT_NEAR (recorder.lastY, 0.5, 0.02);
    EXPECT_NEAR (coherence->getValueY(), 0.5, 0.02);
    ASSERT_TRUE (frame());
    vantor::test::saveArtefact (vantor::test::captureScreen(), "graph", "widget-coherence-dragged");
}

TEST_F (GraphWidgets, TwoClicksOnTheCropButtonNotifyTwiceAndLeaveItUntoggled)
{
    open ("Graph widgets crop");
    Recorder recorder;
    crop->addListener (&recorder);
    ASSERT_TRUE (hover (*master, crop));
    ASSERT_TRUE (click());
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&] { return recorder.count == 1; }, 10000));
    EXPECT_TRUE (crop->isToggled());
    ASSERT_TRUE (frame());
    vantor::test::saveArtefact (vantor::test::captureScreen(), "graph", "widget-crop-toggled");
    // The mouse has not moved since the first click; the second one waits until the plot reports
    // the button as hovered.
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&] { frame(); return master->getHoveredWidget() == crop; }, 10000));
    ASSERT_TRUE (click());
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&] { return recorder.count == 2; }, 10000));
    EXPECT_FALSE (crop->isToggled());
}

TEST_F (GraphWidgets, TheOverlapEditorTakesTwoDigitsReturnSetsEscapeKeeps)
{
    open ("Graph widgets overlap");
    Recorder recorder;
    panel->addListener (&recorder);
    ASSERT_TRUE (hover (*spectrograph, panel));
    const auto box = screenBox (*spectrograph, *panel);
    // This rectangle is relative to the panel's top left corner with y down, so it is added to the
    // panel's window position to get the point to click.
    const auto row = panel->getHitRectangle (CWidgetIRSpectrograph::overlapAction);
    const auto overlapRow = box.getTopLeft() + juce::Point<int> (box.getWidth() / 2, row.getCentreY());
    vantor::test::saveArtefact (vantor::test::captureScreen(), "graph", "widget-spectrograph-panel");

    // Returns an AssertionResult so that a failure names the step it stopped at; googletest's
    // ASSERT macros cannot be used in a function that returns a value.
    const auto edit = [&] (const juce::String& typed, const juce::String& finalKey) -> ::testing::AssertionResult
    {
        if (! hover (*spectrograph, panel, overlapRow) || ! click())
            return ::testing::AssertionFailure() << "hover and click";
        if (! vantor::test::runMessageLoopUntil ([&] { return panel->getOverlapEditor() != nullptr && panel->getOverlapEditor()->isShowing(); }, 10000))
            return ::testing::AssertionFailure() << "no editor";
        // The editor gets a driver of its own, because the keys have to go to it and not to the
        // graph's window.
        XDriver editor (*panel->getOverlapEditor());
        if (! editor.focus())
            return ::testing::AssertionFailure() << "no focus";
        // Selecting everything first makes the typed digits replace the old text. Otherwise they
        // would meet the two digits already there, and the editor takes no third.
        if (! (editor.key ("ctrl+a") && editor.type (typed) && editor.key (finalKey)))
            return ::testing::AssertionFailure() << "keys";
        if (! vantor::test::runMessageLoopUntil ([&] { return panel->getOverlapEditor() == nullptr; }, 10000))
            return ::testing::AssertionFailure() << "still open";
        return ::testing::AssertionSuccess();
    };

    ASSERT_TRUE (edit ("75", "Return"));
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&] { return recorder.count == 1; }, 10000));
    // The editor works in whole percent and the panel stores a fraction: 75 becomes 0.75, shown
    // again as 75 % in the third text.
    EXPECT_FLOAT_EQ (panel->getOverlap(), 0.75f);
    EXPECT_EQ (recorder.actions, juce::Array<int> { CWidgetIRSpectrograph::overlapAction });
    EXPECT_EQ (panel->getPanelTexts()[2], "Overlap: 75 %");

    ASSERT_TRUE (edit ("10", "Escape"));
    EXPECT_FLOAT_EQ (panel->getOverlap(), 0.75f);
    // Still the one notification from the 75: leaving with Escape changes nothing and tells
    // nobody.
    EXPECT_EQ (recorder.count, 1);

    // A third digit is not taken: "100" stays "10", which Return accepts as 10 %.
    ASSERT_TRUE (edit ("100", "Return"));
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&] { return recorder.count == 2; }, 10000));
    EXPECT_FLOAT_EQ (panel->getOverlap(), 0.10f);
    ASSERT_TRUE (frame());
    vantor::test::saveArtefact (vantor::test::captureScreen(), "graph", "widget-overlap-edited");
}

TEST_F (GraphWidgets, ListenersCallingBackIntoTheViewAndTheDataManagerWhileSlidersMoveDoNotDeadlock)
{
    // Two listeners on each slider: one sets a plot kind on the view, one the data manager's
    // coherence blanking (which tells the plots, which move the slider). Meanwhile the graph
    // draws without pause and another thread moves the sliders under the graph's, view's and
    // plot's locks (in the render pass's order) as a drag there does.
    CDAMgr::setDeviceTypeFactory ([] (juce::OwnedArray<juce::AudioIODeviceType>&) {});
    open ("Graph widgets no deadlock");
    struct ViewCaller : IWidgetListener
    {
        // Sets position 0 to the kind it already has, so the call goes into the view from inside a
        // notification while the layout stays as it is.
        void widgetChanged (IWidget*) override { view->setPlotKindAt (CGraphPlot::spectrumKind, 0); ++calls; }
        CGraphView* view = nullptr;
        // Atomic, so the count does not depend on which thread delivers the notification.
        std::atomic<int> calls { 0 };
    } viewCaller;
    viewCaller.view = viewPointer;
    struct ManagerCaller : IWidgetListener
    {
        void widgetChanged (IWidget* widget) override { CDataMgr::getInstance()->setCoherenceBlanking ((float) widget->getValueY()); ++calls; }
        std::atomic<int> calls { 0 };
    } managerCaller;
    // Both listeners sit on every slider, so one move leads into the view and into the data
    // manager.
    for (auto* slider : { coherence.get(), spectroMin.get(), spectroMax.get() })
    {
        slider->addListener (&viewCaller);
        slider->addListener (&managerCaller);
    }

    std::atomic<bool> stop { false };
    std::atomic<int> moves { 0 };
    std::thread mover ([&]
    {
        for (int i = 0; ! stop; ++i)
        {
            {
                // Graph, then view, then plot: taking them in another order than the render pass
                // would let this thread itself cause a deadlock with the drawing.
                const juce::ScopedLock graphLock (graph().getLock());
                const juce::ScopedLock viewLock (viewPointer->getLock());
                const juce::ScopedLock plotLock (magnitude->getLock());
                // Runs the coherence from 0.25 up to 0.745 in steps of 0.005 and starts over,
                // while the limit slider goes from -20 to -59, so each move sets a value different
                // from the last.
                coherence->setValueY (0.25 + 0.5 * (i % 100) / 100.0, true);
                spectroMax->setValueY (-20.0 - (i % 40), true);
            }
            // The inner block has released all three locks by now, so the pause below leaves the
            // drawing and the listeners free to take them.
            ++moves;
            // Pauses longer than the debounce, so that the listeners hear most moves.
            std::this_thread::sleep_for (std::chrono::milliseconds (i % 4 == 0 ? 40 : 3));
        }
    });
    // Makes the GL context draw without being asked, which keeps the render pass competing for the
    // same locks.
    graph().getContext().setContinuousRepainting (true);
    // The run lasts 10 seconds by the clock, with the message loop going throughout; the 15
    // seconds given to the wait are only an upper limit above that.
    const auto end = juce::Time::getMillisecondCounter() + 10000;
    vantor::test::runMessageLoopUntil ([&] { return juce::Time::getMillisecondCounter() >= end; }, 15000);
    // Set before the join, as the mover's loop ends on nothing else.
    stop = true;
    mover.join();
    graph().getContext().setContinuousRepainting (false);
    // These counts show that all sides really ran. Four moves pause for 49 ms together, so 10
    // seconds allow about 800 at best; the limits are far lower to suit a slow machine.
    EXPECT_GT (moves.load(), 100);
    EXPECT_GT (viewCaller.calls.load(), 50);
    EXPECT_GT (managerCaller.calls.load(), 50);
    EXPECT_GT (graph().getFrameCount(), 20);

    // The listeners are locals, so they are taken off before they go out of scope, while the
    // sliders still exist.
    for (auto* slider : { coherence.get(), spectroMin.get(), spectroMax.get() })
    {
        slider->removeListener (&viewCaller);
        slider->removeListener (&managerCaller);
    }
    // The graph goes before the data manager and the audio manager that its listeners and plots
    // worked with. From here on viewPointer and the plot pointers are dangling.
    window.reset();
    CDataMgr::deleteInstance();
    CDAMgr::closeAll();
    // Replaces the factory set at the start with an empty one, so that it does not stay in force
    // for later tests.
    CDAMgr::setDeviceTypeFactory ({});
    ConfigStore::deleteInstance();
}
