#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The one way the windows ask the user for a file to open: a chooser that returns at once
    and later hands the chosen file, or an empty File when the user cancelled, to the caller.

    The framework's own chooser is used, not the desktop's (zenity, kdialog): its patterns
    ("*.wav;*.aiff;*.aif") match ignoring case, so "TAKE.WAV" is offered too. Tests replace
    the chooser with setChooser. Message thread only. */
class OpenFileChooser
{
public:
    using OnChosen = std::function<void (const juce::File& chosenOrEmpty)>;
    using Chooser = std::function<void (const juce::String& title, const juce::File& start,
                                        const juce::String& patterns, OnChosen onChosen)>;

    /** Shows the chooser for one existing file; start is a folder or a file in it. */
    static void chooseFile (const juce::String& title, const juce::File& start,
                            const juce::String& patterns, OnChosen onChosen);

    /** Replaces the chooser (tests); an empty function restores the framework's. */
    static void setChooser (Chooser replacement);
};
