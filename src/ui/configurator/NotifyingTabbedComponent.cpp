/*
 * Forwards tab changes to the listener, if one is set, and after a look-and-feel change copies the
 * new background colour into each existing tab, which stores its own.
 */
#include "ui/configurator/NotifyingTabbedComponent.h"

void NotifyingTabbedComponent::currentTabChanged (int newCurrentTabIndex, const juce::String& newCurrentTabName)
{
    if (listener != nullptr)
        listener->currentTabChanged (newCurrentTabIndex, newCurrentTabName);
}

void NotifyingTabbedComponent::lookAndFeelChanged()
{
    juce::TabbedComponent::lookAndFeelChanged();
    const auto background = findColour (juce::TabbedComponent::backgroundColourId);
    for (int i = 0; i < getNumTabs(); ++i)
        setTabBackgroundColour (i, background);
}
