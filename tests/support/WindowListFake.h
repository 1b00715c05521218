#pragma once

#include "commands/IWindowController.h"

#include <map>

namespace vantor::test
{
/** Main windows as plain lists of names: the windows in order and each window's tabs in tab
    order, arranged as the real window controller arranges them, with no window on the
    screen. Tests set the lists and read them back. */
class WindowListFake : public IWindowController
{
public:
    juce::StringArray windowNames;
    std::map<juce::String, juce::StringArray> tabs;
    juce::String activeWindow;
    juce::StringArray broughtToFront;

    juce::String getActiveWindowName() override { return activeWindow; }
    juce::String getActiveTab() override { return tabs[activeWindow][0]; }
    void bringToFront (const juce::String& name) override { broughtToFront.add (name); }
    juce::StringArray getWindowNames (bool) override { return windowNames; }
    juce::StringArray getTabNames (const juce::String& window) override
    {
        const auto found = tabs.find (window);
        return found != tabs.end() ? found->second : juce::StringArray();
    }

    bool hasWindow (const juce::String& name) override { return windowNames.contains (name); }
    void createWindow (const juce::String& name) override { addWindow (name); }
    void closeWindow (const juce::String& name) override
    {
        for (const auto& other : windowNames)
            if (other != name)
            {
                for (const auto& tab : juce::StringArray (tabs[name]))
                    moveTabToWindow (tab, other);
                return;
            }
    }
    void renameWindow (const juce::String& oldName, const juce::String& newName) override
    {
        if (const auto index = windowNames.indexOf (oldName); index >= 0)
        {
            windowNames.set (index, newName);
            tabs[newName] = tabs[oldName];
            tabs.erase (oldName);
        }
    }
    void moveWindowUp (const juce::String& name) override
    {
        if (const auto index = windowNames.indexOf (name); index >= 1)
            windowNames.move (index, index - 1);
    }
    void moveWindowDown (const juce::String& name) override
    {
        if (const auto index = windowNames.indexOf (name); index >= 0 && index < windowNames.size() - 1)
            windowNames.move (index, index + 1);
    }
    void moveTabToWindow (const juce::String& tab, const juce::String& window) override
    {
        const auto source = findWindowOfTab (tab);
        if (source == window)
            return;
        addWindow (window);
        tabs[window].add (tab);
        if (source.isNotEmpty())
            removeTab (source, tab);
    }
    void moveTabToNewWindow (const juce::String& tab) override
    {
        auto name = findWindowOfTab (tab);
        for (int number = 2; hasWindow (name); ++number)
            name = findWindowOfTab (tab) + " " + juce::String (number);
        moveTabToWindow (tab, name);
    }

    /** The window holding the tab; empty when none does. */
    juce::String findWindowOfTab (const juce::String& tab)
    {
        for (const auto& window : windowNames)
            if (tabs[window].contains (tab))
                return window;
        return {};
    }

protected:
    void addWindow (const juce::String& name)
    {
        if (! hasWindow (name))
            windowNames.add (name);
    }

    /** The tab leaves that window; a window left without tabs closes, as a main window does. */
    void removeTab (const juce::String& window, const juce::String& tab)
    {
        tabs[window].removeString (tab);
        if (tabs[window].isEmpty())
        {
            windowNames.removeString (window);
            tabs.erase (window);
        }
    }
};
}
