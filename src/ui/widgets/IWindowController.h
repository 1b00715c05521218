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
};
