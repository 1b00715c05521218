/*
 * Holds two replaceable functions in static storage and forwards each request to the matching one.
 * install must run before a request can reach a real chooser, and a later install replaces both.
 */
#include "commands/CommandFileChoosers.h"

namespace
{
// Created empty on first use; an empty std::function tests as false, which the request methods
// rely on to answer as cancelled.
CommandFileChoosers::OpenManyChooser& installedOpenMany()
{
    static CommandFileChoosers::OpenManyChooser chooser;
    return chooser;
}

CommandFileChoosers::SaveChooser& installedSave()
{
    static CommandFileChoosers::SaveChooser chooser;
    return chooser;
}
}

void CommandFileChoosers::install (OpenManyChooser openMany, SaveChooser save)
{
    installedOpenMany() = std::move (openMany);
    installedSave() = std::move (save);
}

juce::Array<juce::File> CommandFileChoosers::chooseFilesToOpen (const juce::String& title, const juce::File& start,
                                                                const juce::String& patterns)
{
    return installedOpenMany() ? installedOpenMany() (title, start, patterns) : juce::Array<juce::File>();
}

juce::File CommandFileChoosers::chooseFileToSave (const juce::String& title, const juce::File& start,
                                                  const juce::String& patterns)
{
    return installedSave() ? installedSave() (title, start, patterns) : juce::File();
}
