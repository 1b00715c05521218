#include "ui/configurator/ConfiguratorContentComponent.h"

#include "spl/widgets/IRefreshable.h"

ConfiguratorContentComponent::ConfiguratorContentComponent (BroadbandMeter::IController& controller)
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop), meterController (controller)
{
    setTabBarDepth (30);
    // The tab owns the page; the controller follows its deletion and makes a new one next time.
    if (auto* page = meterController.getOptionsPage())
        addTab (splConfigTabName, findColour (juce::TabbedComponent::backgroundColourId), page, true);
}

ConfiguratorContentComponent::~ConfiguratorContentComponent()
{
    clearTabs();
}

bool ConfiguratorContentComponent::selectTab (const juce::String& name)
{
    const int index = getTabNames().indexOf (name);
    if (index < 0)
        return false;
    setCurrentTabIndex (index, false);
    return true;
}

void ConfiguratorContentComponent::refreshSplConfig()
{
    const int index = getTabNames().indexOf (splConfigTabName);
    if (auto* page = dynamic_cast<IRefreshable*> (getTabContentComponent (index)))
        page->refresh();
}

void ConfiguratorContentComponent::lookAndFeelChanged()
{
    juce::TabbedComponent::lookAndFeelChanged();
    for (int i = 0; i < getNumTabs(); ++i)
        setTabBackgroundColour (i, findColour (juce::TabbedComponent::backgroundColourId));
}
