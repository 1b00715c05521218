#pragma once

// Where the main window shows its menu bar's titles and its command bar's default buttons, for
// tests that press them.

#include "app/CLookAndFeel.h"

namespace vantor::test
{
// The window's frame: a 1-pixel border, the 22-pixel title bar and the 20-pixel menu bar.
constexpr int windowBorder = 1, titleBarHeight = 22, menuBarHeight = 20;
inline const juce::StringArray menuNames { "File", "Config", "Options", "View", "Command", "Window", "Help" };

/** The centre of a menu bar title in the window, laid out as the program's look-and-feel
    lays it out: each title as wide as its text plus the bar's height. */
inline juce::Point<int> menuTitle (const juce::String& name)
{
    CLookAndFeel lookAndFeel;
    juce::MenuBarComponent bar;
    bar.setSize (898, menuBarHeight);
    int x = 0;
    for (int i = 0; i < menuNames.size(); ++i)
    {
        const int width = lookAndFeel.getMenuBarItemWidth (bar, i, menuNames[i]);
        if (menuNames[i] == name)
            return { windowBorder + x + width / 2, windowBorder + titleBarHeight + menuBarHeight / 2 };
        x += width;
    }
    return {};
}

/** The centre of the command bar's nth default button (0 = the first) in a main window of that
    size: ten buttons in ten slots along the bar, 10 pixels in from the content's sides and 60
    pixels high at its bottom. */
inline juce::Point<int> commandBarButton (juce::Rectangle<int> window, int index)
{
    const juce::Point<int> contentOrigin { windowBorder, windowBorder + titleBarHeight + menuBarHeight };
    const int contentWidth = window.getWidth() - 2 * windowBorder;
    const int contentHeight = window.getHeight() - contentOrigin.y - windowBorder;
    const int barWidth = contentWidth - 20, slot = (barWidth - 5) / 10;
    const int firstX = 10 + ((barWidth - 5) % 10 + 10) / 2;
    return contentOrigin + juce::Point<int> (firstX + index * slot + (slot - 5) / 2, contentHeight - 60 + 25);
}
}
