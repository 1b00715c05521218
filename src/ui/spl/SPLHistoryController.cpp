/*
 * Owns at most one window, made through a replaceable factory, and carries its state from one
 * opening to the next. The placement, content XML and reference display area sit in members that
 * captureState fills; openWindow feeds them to the next window and createXml writes them out.
 * Closing and saving both capture first, so while a window is open these members may lag behind
 * what the user sees. Restoring closes the window, clears the members, reads the section and then
 * reopens if it says so.
 */
#include "ui/spl/SPLHistoryController.h"

#include "ui/spl/SPLHistoryWindow.h"

namespace SPLHistory
{
namespace
{
// A centre that lies on no display (its display was removed) goes to the main display,
// so that a stored window never reopens with no area to fit into.
juce::Rectangle<int> desktopUserArea (juce::Point<int> point)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    if (auto* display = displays.getDisplayForPoint (point))
        return display->userArea;
    if (auto* display = displays.getPrimaryDisplay())
        return display->userArea;
    return {};
}

const juce::String fullScreenPrefix { "fs " };
}

Controller::Controller (ISPLEngine* splEngine)
    : engine (splEngine), windowFactory (Window::create), displayArea (desktopUserArea)
{
}

Controller::~Controller()
{
    closeWindow();
}

// Does nothing when a window is already open, not even raise it. The given centre counts only when
// no placement is stored.
void Controller::openWindow (const juce::Point<int>& centre)
{
    if (window != nullptr || windowFactory == nullptr)
        return;
    window = windowFactory (*this, engine);
    if (window == nullptr)
        return;

    window->restoreFromXml (contentState.get());
    if (windowState.isNotEmpty())
    {
        // Placed first: the framework keeps the bounds a window had before it went full
        // screen as its normal placement, and a window not shown yet has no other.
        const auto fitted = fitWindowState (windowState, referenceArea, displayArea);
        window->setBounds (boundsOf (fitted));
        window->restoreWindowStateFromString (fitted);
    }
    else
        window->setCentrePosition (centre);
    if (commandManager != nullptr)
        window->addKeyListener (commandManager->getKeyMappings());
    window->setModel (getModel());
    window->setIconFactory (iconFactory);
    window->setVisible (true);
}

// Needs an open window, as the pointer is used unchecked; both callers test it first.
void Controller::captureState()
{
    contentState = window->createXml();
    windowState = window->getWindowStateAsString();
    referenceArea = displayArea (window->getBounds().getCentre());
}

void Controller::closeWindow()
{
    if (window == nullptr)
        return;
    // Captured before the reset, because the state can only be read from a living window.
    captureState();
    window.reset();
}

bool Controller::isWindowActive() const
{
    return window != nullptr && window->isActiveWindow();
}

void Controller::bringWindowToFront()
{
    if (window != nullptr)
        window->toFront (true);
}

void Controller::splConfigRequested()
{
    if (listener != nullptr)
        listener->splConfigRequested();
}

std::unique_ptr<juce::XmlElement> Controller::createXml()
{
    if (window != nullptr)
        captureState();
    auto element = std::make_unique<juce::XmlElement> (xmlTag);
    element->setAttribute ("windowVisible", window != nullptr);
    element->setAttribute ("windowState", windowState);
    element->setAttribute ("windowReference", referenceArea.toString());
    // The parent element takes ownership of its child, so it gets a copy and the kept state
    // remains for later saves and openings.
    if (contentState != nullptr)
        element->addChildElement (new juce::XmlElement (*contentState));
    return element;
}

void Controller::restoreFromXml (const juce::XmlElement* element)
{
    // Closing captures the old window's state, so it has to come before the resets; after them it
    // would refill the members just cleared.
    closeWindow();
    contentState.reset();
    windowState = {};
    referenceArea = {};
    if (element == nullptr || ! element->hasTagName (xmlTag))
        return;

    windowState = element->getStringAttribute ("windowState");
    if (auto* content = element->getChildByName ("splHistoryWindow"))
        contentState = std::make_unique<juce::XmlElement> (*content);
    referenceArea = juce::Rectangle<int>::fromString (element->getStringAttribute ("windowReference"));
    // The stored placement decides where the window goes.
    if (element->getBoolAttribute ("windowVisible", false))
        openWindow ({ 0, 0 });
}

// With the area "0 0 1920 1050" and another reference, "fs 100 100 2500 900" becomes "fs 0 100
// 1920 900", since only the width is too large. "2000 100 800 600" fits both ways and is centred
// as "560 225 800 600".
juce::String Controller::fitWindowState (const juce::String& state, juce::Rectangle<int> reference,
                                         const DisplayAreaLookup& displayArea)
{
    // "[fs ]x y w h", on Linux followed by the window frame (" frame t l b r"), which stays.
    auto tokens = juce::StringArray::fromTokens (state, " ", "");
    tokens.removeEmptyStrings();
    const bool fullScreen = tokens[0] == "fs";
    const int first = fullScreen ? 1 : 0;
    if (tokens.size() < first + 4)
        return state;
    juce::Rectangle<int> bounds (tokens[first].getIntValue(), tokens[first + 1].getIntValue(),
                                 tokens[first + 2].getIntValue(), tokens[first + 3].getIntValue());
    const auto area = displayArea (bounds.getCentre());
    // The same area as at capture keeps the placement exactly, even where the user had moved the
    // window partly off the display.
    if (area == reference)
        return state;

    const bool tooWide = bounds.getWidth() > area.getWidth(), tooTall = bounds.getHeight() > area.getHeight();
    if (tooWide)
    {
        bounds.setX (area.getX());
        bounds.setWidth (area.getWidth());
    }
    if (tooTall)
    {
        bounds.setY (area.getY());
        bounds.setHeight (area.getHeight());
    }
    if (! tooWide && ! tooTall)
        bounds.setCentre (area.getCentre());

    auto fitted = (fullScreen ? fullScreenPrefix : juce::String()) + bounds.toString();
    for (int i = first + 4; i < tokens.size(); ++i)
        fitted << " " << tokens[i];
    return fitted;
}

// Reads the same layout as fitWindowState: "fs 10 20 800 600" gives x 10, y 20, width 800, height
// 600.
juce::Rectangle<int> Controller::boundsOf (const juce::String& state)
{
    auto tokens = juce::StringArray::fromTokens (state, " ", "");
    tokens.removeEmptyStrings();
    const int first = tokens[0] == "fs" ? 1 : 0;
    return { tokens[first].getIntValue(), tokens[first + 1].getIntValue(), tokens[first + 2].getIntValue(),
             tokens[first + 3].getIntValue() };
}
}
