/*
 * Answers window queries from two public members the benchmark fills in, taking the first name as
 * the active window and that window's first tab as the active tab.
 */
#pragma once

#include "commands/IWindowController.h"

#include <map>

/** Main windows that a benchmark sets once: names in order and each window's tabs. Nothing
    arranges them: the arranging operations do nothing. */
class FixedWindows : public IWindowController
{
public:
    juce::StringArray windowNames;
    /* Keyed by window name; a name in windowNames needs no entry here. */
    std::map<juce::String, juce::StringArray> tabs;

    juce::String getActiveWindowName() override { return windowNames[0]; }
    /* An index out of range gives an empty string, but operator[] adds an empty entry for a window
       not in the map, so this query can change tabs. */
    juce::String getActiveTab() override { return tabs[windowNames[0]][0]; }
    void bringToFront (const juce::String&) override {}
    juce::StringArray getWindowNames (bool) override { return windowNames; }
    juce::StringArray getTabNames (const juce::String& window) override
    {
        /* Unlike operator[], find adds no entry for an unknown window. */
        const auto found = tabs.find (window);
        return found != tabs.end() ? found->second : juce::StringArray();
    }
    bool hasWindow (const juce::String& name) override { return windowNames.contains (name); }
    void createWindow (const juce::String&) override {}
    void closeWindow (const juce::String&) override {}
    void renameWindow (const juce::String&, const juce::String&) override {}
    void moveWindowUp (const juce::String&) override {}
    void moveWindowDown (const juce::String&) override {}
    void moveTabToWindow (const juce::String&, const juce::String&) override {}
    void moveTabToNewWindow (const juce::String&) override {}
};
