#pragma once

#include <juce_core/juce_core.h>

/** The application's main windows and their tabs, as the parts of the program that do not own
    them see them (the remote API, the Configurator).

    Reading operations may be called from any thread; bringToFront only on the message thread. */
class IWindowController
{
public:
    virtual ~IWindowController() = default;

    /** The active main window's name; when none is recorded, the stored one, else the first
        window's; empty only when there is no window. */
    virtual juce::String getActiveWindowName() = 0;
    /** The selected tab of the active main window; empty when there is none. */
    virtual juce::String getActiveTab() = 0;
    /** Brings the named main window to the front and gives it the focus. Message thread only. */
    virtual void bringToFront (const juce::String& windowName) = 0;
    /** The main windows' names in list order; windows fed by a remote server only when asked. */
    virtual juce::StringArray getWindowNames (bool includeRemote) = 0;
    /** The names of the named window's tabs in tab order; empty when no window has the name. */
    virtual juce::StringArray getTabNames (const juce::String& windowName) = 0;

    // Arranging windows and tabs (the "Measurement Config" page). Message thread only. Names
    // compare exactly; an unknown name changes nothing.

    virtual bool hasWindow (const juce::String& name) = 0;
    /** A new main window of that name with a first tab of its own. */
    virtual void createWindow (const juce::String& windowName) = 0;
    /** Hands every tab of the window to the first other main window, which closes it;
        nothing when there is no other window. */
    virtual void closeWindow (const juce::String& windowName) = 0;
    /** Renames the window and makes the new name the host window of each of its tabs
        (uniqueness is the caller's check). */
    virtual void renameWindow (const juce::String& oldName, const juce::String& newName) = 0;
    /** One place earlier or later in the window order. */
    virtual void moveWindowUp (const juce::String& windowName) = 0;
    virtual void moveWindowDown (const juce::String& windowName) = 0;
    /** The tab goes to the end of that window's tabs (the window opens when missing) and
        takes it as its host window. */
    virtual void moveTabToWindow (const juce::String& tabName, const juce::String& windowName) = 0;
    /** The tab goes into a new main window. */
    virtual void moveTabToNewWindow (const juce::String& tabName) = 0;
};
