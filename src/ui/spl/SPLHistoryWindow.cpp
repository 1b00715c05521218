/*
 * Keeps a window sized to its graphs: never below what the content needs, with a maximum that
 * follows the display it stands on. The content reports layout changes, the window recomputes the
 * limits in its constrainer, and moving it refreshes the maximum. Restoring state while hidden, or
 * being shown too small, brings the size back to the minimum. Closing is only reported to the
 * listener; the window neither hides nor deletes itself.
 */
#include "ui/spl/SPLHistoryWindow.h"

namespace SPLHistory
{
namespace
{
constexpr int titleBarPixels = 22;
const juce::String windowTag { "splHistoryWindow" };
}

Window::Window (IWindow::Listener& l, ISPLEngine& engine)
    : IWindow ("SPL History", juce::Colours::darkgrey, juce::DocumentWindow::allButtons, true),
      windowListener (l),
      content (engine, &l)
{
    setColour (backgroundColourId, getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    setUsingNativeTitleBar (false);
    setTitleBarHeight (titleBarPixels);
    content.setContentListener (this);
    setConstrainer (&constrainer);
    setContentNonOwned (&content, true);
    setResizable (true, true);
    // Computes the minimum that the setSize call below reads.
    layoutChanged();
    setSize (constrainer.getMinimumWidth(), constrainer.getMinimumHeight());
}

Window::~Window()
{
    // The content is a member and is destroyed before the base class, so it is detached while both
    // still exist.
    clearContentComponent();
}

std::unique_ptr<IWindow> Window::create (IWindow::Listener& listener, ISPLEngine* engine)
{
    if (engine == nullptr)
        return nullptr;
    return std::make_unique<Window> (listener, *engine);
}

std::unique_ptr<juce::XmlElement> Window::createXml()
{
    auto element = std::make_unique<juce::XmlElement> (windowTag);
    element->addChildElement (content.createXml().release());
    return element;
}

void Window::restoreFromXml (const juce::XmlElement* element)
{
    // Stays null for a missing element or another tag; the content is then still called, with
    // null.
    const juce::XmlElement* state = nullptr;
    if (element != nullptr && element->hasTagName (windowTag))
        state = element->getChildByName ("splHistoryContent");
    content.restoreFromXml (state);
    // A window not shown yet opens at its smallest size for its graphs (the controller then
    // applies a stored placement).
    if (! isVisible())
        setSize (constrainer.getMinimumWidth(), constrainer.getMinimumHeight());
}

void Window::layoutChanged()
{
    // The title bar and the window's frame (when the window draws one) around the content.
    const auto frame = getContentComponentBorder();
    // With a frame of 26 pixels top and bottom together, two graphs need 604 and any other count
    // 388.
    const int height = frame.getTopAndBottom() + (content.getNumGraphs() == 2 ? 578 : 362);
    constrainer.setMinimumSize (content.getMinimumWidth() + frame.getLeftAndRight(), height);
    // The maximum is only raised here, so a minimum that has just grown cannot exceed it.
    constrainer.setMaximumSize (std::max (constrainer.getMaximumWidth(), constrainer.getMinimumWidth()),
                                std::max (constrainer.getMaximumHeight(), height));
}

void Window::fitToDisplay()
{
    // The largest size is the user area of the display that holds the window's centre.
    if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (getBounds().getCentre()))
        constrainer.setMaximumSize (std::max (display->userArea.getWidth(), constrainer.getMinimumWidth()),
                                    std::max (display->userArea.getHeight(), constrainer.getMinimumHeight()));
}

void Window::moved()
{
    IWindow::moved();
    fitToDisplay();
}

void Window::visibilityChanged()
{
    IWindow::visibilityChanged();
    // Only grows the window: a side already above its minimum keeps its size.
    if (isVisible() && (getWidth() < constrainer.getMinimumWidth() || getHeight() < constrainer.getMinimumHeight()))
        setSize (std::max (getWidth(), constrainer.getMinimumWidth()), std::max (getHeight(), constrainer.getMinimumHeight()));
}

void Window::focusGained (FocusChangeType)
{
    if (content.isShowing())
        content.grabKeyboardFocus();
}

void Window::closeButtonPressed()
{
    windowListener.windowClosed (this);
}
}
