#pragma once

#include "XScreen.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace vantor::test
{
/** Drives one top-level window of this test program with real X input, as a user would:
    xdotool sends keys, text and clicks through XTEST to the Xvfb display of the test command
    (there is no window manager: the window is focused with windowfocus, never activated).
    Every call runs xdotool while this thread's message loop keeps serving the window, and
    waits for it with a deadline. Screenshots are what the X server shows of the window.

    Positions are in the window's own coordinates (its top-left corner is 0, 0). */
class XDriver
{
public:
    /** The window must be on the desktop (it has a peer). */
    explicit XDriver (juce::Component& topLevelWindow);

    /** The X window id of the top-level component. */
    juce::String getWindowId() const;

    /** Gives the window the keyboard focus and waits until it has it. */
    bool focus();
    /** xdotool key names, e.g. "Return", "Escape", "ctrl+a", "Tab". */
    bool key (const juce::String& keys);
    /** Types the text character by character. */
    bool type (const juce::String& text);
    /** A left click at that point of the window. */
    bool click (juce::Point<int> positionInWindow);
    /** Two left clicks at that point, as a user's double click. */
    bool doubleClick (juce::Point<int> positionInWindow);
    /** A left click at the centre of a component inside the window. */
    bool click (juce::Component& component);
    /** Clicks the centre of a component, and again while the effect does not show within
        waitMs: on a loaded display a click now and then never reaches the window. Only for
        clicks that do no harm a second time (a Start already running, a Stop already done). */
    bool clickUntil (juce::Component& component, const std::function<bool()>& effect, int waitMs = 4000);
    /** Sends the keys, and again while the effect does not show within waitMs (a key sent
        while the window took no focus is lost). Only for keys that do no harm a second time. */
    bool keyUntil (const juce::String& keys, const std::function<bool()>& effect, int waitMs = 4000);
    /** Presses the left button at that point and releases it after holdMs, serving the
        message loop meanwhile. */
    bool press (juce::Point<int> positionInWindow, int holdMs);

    /** Writes what the display shows of the window as "<artefactFolder>/<name>.png" (made
        when missing) and returns the image; invalid on failure. */
    juce::Image screenshot (const juce::File& artefactFolder, const juce::String& name);

    /** Runs xdotool with these arguments, serving the message loop until it ends. */
    static bool xdotool (const juce::StringArray& arguments, int timeoutMs = 10000);

private:
    juce::Component& window;
};

/** The first descendant of that type and name, depth first. */
template <typename Type = juce::Component>
Type* findNamed (juce::Component& parent, const juce::String& name)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<Type*> (child); found != nullptr && child->getName() == name)
            return found;
        if (auto* deeper = findNamed<Type> (*child, name))
            return deeper;
    }
    return nullptr;
}

/** A bubble on the desktop that says that text. */
inline bool bubbleShows (const juce::String& text)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* bubble = dynamic_cast<juce::BubbleMessageComponent*> (desktop.getComponent (i)))
            if (bubble->getTitle() == text && bubble->isVisible())
                return true;
    return false;
}

/** True when the topmost modal component (an opened list or menu, a dialog) is on the screen,
    so that keys sent now reach it. */
bool isTopModalShowing();

/** Notes "title|message|icon" of every alert window made with it (set it on the components
    that raise alerts, or as the default look-and-feel for alerts that have no component). */
class RecordingLookAndFeel : public juce::LookAndFeel_V4
{
public:
    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message, const juce::String& button1,
                                          const juce::String& button2, const juce::String& button3,
                                          juce::MessageBoxIconType icon, int numButtons, juce::Component* associated) override;
    juce::StringArray alerts;
};

/** The alert window of the framework that is on the desktop now, or null. */
juce::AlertWindow* findAlertWindow();

/** True when this test program can drive the display (DISPLAY set and xdotool installed). */
bool canDriveDisplay();
}
