#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** How a command that answers at once asks the user for files (several files to load, a file
    to save), without the window library that draws the chooser: the program installs the
    window layer's modal choosers at start (OpenFileChooser's), tests install scripted ones.
    Until one is installed every request answers as cancelled. Message thread only. */
class CommandFileChoosers
{
public:
    using OpenManyChooser = std::function<juce::Array<juce::File> (const juce::String& title, const juce::File& start,
                                                                   const juce::String& patterns)>;
    using SaveChooser = std::function<juce::File (const juce::String& title, const juce::File& start,
                                                  const juce::String& patterns)>;

    /** Replaces both choosers; empty functions leave every request cancelled. */
    static void install (OpenManyChooser openMany, SaveChooser save);

    /** One or more existing files; empty when cancelled. */
    static juce::Array<juce::File> chooseFilesToOpen (const juce::String& title, const juce::File& start,
                                                      const juce::String& patterns);
    /** A file to save, starting at start; an empty File when cancelled. */
    static juce::File chooseFileToSave (const juce::String& title, const juce::File& start,
                                        const juce::String& patterns);
};
