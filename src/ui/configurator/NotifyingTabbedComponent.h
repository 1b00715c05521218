#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A tabbed component that tells one listener which tab became current, whether the user or
    the program selected it, and keeps its tabs in the look-and-feel's tabbed-component
    background colour when the look-and-feel (a skin) changes. */
class NotifyingTabbedComponent : public juce::TabbedComponent
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void currentTabChanged (int newCurrentTabIndex, const juce::String& newCurrentTabName) = 0;
    };

    explicit NotifyingTabbedComponent (juce::TabbedButtonBar::Orientation orientation)
        : juce::TabbedComponent (orientation) {}

    /** One listener, not owned; null for none. */
    void setListener (Listener* newListener) noexcept { listener = newListener; }

    void currentTabChanged (int newCurrentTabIndex, const juce::String& newCurrentTabName) override;
    void lookAndFeelChanged() override;

private:
    Listener* listener = nullptr;
};
