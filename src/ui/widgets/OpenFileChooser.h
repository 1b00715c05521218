#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The one way the windows and commands ask the user for files: a chooser that returns at
    once and later hands the chosen file, or an empty File when the user cancelled, to the
    caller; and the modal choosers of commands that answer at once (several files to open, a
    file to save), which the program installs as the commands' (CommandFileChoosers).

    The framework's own chooser is used, not the desktop's (zenity, kdialog): its patterns
    ("*.wav;*.aiff;*.aif") match ignoring case, so "TAKE.WAV" is offered too. Tests replace
    the returning chooser with setChooser. Message thread only. */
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

    /** Runs a modal chooser for one or more existing files; empty when cancelled. */
    static juce::Array<juce::File> chooseFilesNow (const juce::String& title, const juce::File& start,
                                                   const juce::String& patterns);
    /** Runs a modal chooser for a file to save, starting at start and asking before an
        existing file is overwritten; an empty File when cancelled. */
    static juce::File chooseSaveFileNow (const juce::String& title, const juce::File& start,
                                         const juce::String& patterns);
};
