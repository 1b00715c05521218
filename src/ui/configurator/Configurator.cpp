/*
 * Builds a resizable dialog around a content component held as a member, and converts window
 * places to and from text. restoreLocation collects the screen areas and lets boundsOnScreens
 * judge the text, so bad input never moves the window. locationText writes the form that
 * boundsOnScreens reads.
 */
#include "ui/configurator/Configurator.h"

Configurator::Configurator (IWindowController& windowController, BroadbandMeter::IController& meterController)
    : juce::DialogWindow (windowName, juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                          true, true),
      content (windowController, meterController)
{
    setName (windowName);
    setUsingNativeTitleBar (false);
    setTitleBarHeight (22);
    content.setSize (813, 575);
    content.setOwner (this);
    // Not owned, as the content is a member. The true fits the window to the content, so the size
    // set above decides the window's first size, which then becomes the smallest one allowed.
    setContentNonOwned (&content, true);
    setResizable (true, true);
    setResizeLimits (getWidth(), getHeight(), 32768, 32768);
}

Configurator::~Configurator()
{
    if (listener != nullptr)
        listener->configuratorClosing();
    // The content member is destroyed before the base class, so the window has to let go of it
    // here.
    clearContentComponent();
}

std::optional<juce::Rectangle<int>> Configurator::boundsOnScreens (const juce::String& storedBounds,
                                                                   const juce::RectangleList<int>& screens)
{
    const auto parts = juce::StringArray::fromTokens (storedBounds.trim(), " ", {});
    if (parts.size() != 4)
        return std::nullopt;
    // getIntValue would read "12a" as 12, so other characters are refused first. "10 20 900 600"
    // passes; a doubled space adds an empty part and is refused.
    for (const auto& part : parts)
        if (part.isEmpty() || ! part.containsOnly ("-0123456789"))
            return std::nullopt;
    const juce::Rectangle<int> bounds (parts[0].getIntValue(), parts[1].getIntValue(), parts[2].getIntValue(), parts[3].getIntValue());
    // A place beyond the screens (a monitor unplugged since) would hide the window.
    if (bounds.isEmpty() || ! screens.containsRectangle (bounds))
        return std::nullopt;
    return bounds;
}

bool Configurator::restoreLocation (const juce::String& storedBounds)
{
    juce::RectangleList<int> screens;
    // The areas are tested together, so a window lying across two adjoining screens is accepted.
    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
        screens.addWithoutMerging (display.totalArea);
    const auto bounds = boundsOnScreens (storedBounds, screens);
    if (bounds.has_value())
        setBounds (*bounds);
    return bounds.has_value();
}

juce::String Configurator::locationText (juce::Rectangle<int> bounds)
{
    return juce::String (bounds.getX()) + " " + juce::String (bounds.getY()) + " " + juce::String (bounds.getWidth()) + " "
           + juce::String (bounds.getHeight());
}
