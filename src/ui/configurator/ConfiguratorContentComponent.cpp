/*
 * Holds the configuration pages as tabs and passes their requests on to the listener of the owning
 * window. Changes on the I-O page flow the other way, into the other two pages, which are
 * refreshed. The class also listens to the meter controller, and a meter window that opens or
 * becomes always-on-top is put behind this component's window. Requests made before an owner and
 * its listener are set go nowhere.
 */
#include "ui/configurator/ConfiguratorContentComponent.h"

#include "ui/widgets/BroadbandMeterSPLLogConfigDialog.h"
#include "ui/widgets/IRefreshable.h"
#include "ui/configurator/Configurator.h"

ConfiguratorContentComponent::ConfiguratorContentComponent (IWindowController& windowController,
                                                            BroadbandMeter::IController& controller)
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop), ioPage (windowController), measurementPage (windowController),
      meterController (controller)
{
    setTabBarDepth (30);
    const auto colour = findColour (juce::TabbedComponent::backgroundColourId);
    ioPage.setListener (this);
    // The false keeps the tabs from deleting pages that are members. The order of the addTab calls
    // must match TabIndex, as splLogConfigRequested selects its tab by number.
    addTab (ioConfigTabName, colour, &ioPage, false);
    addTab (measurementConfigTabName, colour, &measurementPage, false);
    meterController.addListener (this);
    // The tab owns the page; the controller follows its deletion and makes a new one next time.
    if (auto* page = meterController.getOptionsPage())
        addTab (splConfigTabName, colour, page, true);
}

ConfiguratorContentComponent::~ConfiguratorContentComponent()
{
    // Stops the controller's calls before the tabs go. clearTabs then deletes the options page and
    // lets go of the two member pages while they still exist.
    meterController.removeListener (this);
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
    // Without an options page the index is -1 and the content null, so the cast gives null and
    // nothing happens. The same goes for a page that is not IRefreshable.
    const int index = getTabNames().indexOf (splConfigTabName);
    if (auto* page = dynamic_cast<IRefreshable*> (getTabContentComponent (index)))
        page->refresh();
}

void ConfiguratorContentComponent::lookAndFeelChanged()
{
    juce::TabbedComponent::lookAndFeelChanged();
    // Each tab keeps the colour it was given in addTab, so a new look has to be applied to them
    // one by one.
    for (int i = 0; i < getNumTabs(); ++i)
        setTabBackgroundColour (i, findColour (juce::TabbedComponent::backgroundColourId));
}

//==============================================================================
void ConfiguratorContentComponent::ioConfigurationChanged()
{
    refreshSplConfig();
    // Inputs renamed or dropped show in the measurements' rows and settings.
    measurementPage.refresh();
}

void ConfiguratorContentComponent::manageMetersRequested()
{
    if (owner != nullptr && owner->getListener() != nullptr)
        owner->getListener()->featureNotAvailable();
}

void ConfiguratorContentComponent::splLogConfigRequested()
{
    setCurrentTabIndex (splConfigTab, true);
    showSPLLogConfigDialog (meterController, {});
}

void ConfiguratorContentComponent::calibrationRequested (const juce::String& deviceName, const juce::String& channelName,
                                                         juce::ModalComponentManager::Callback* callback)
{
    // The callback has exactly one owner: the listener takes it over, or it is deleted here
    // without being invoked.
    if (owner != nullptr && owner->getListener() != nullptr)
        owner->getListener()->calibrationRequested (deviceName, channelName, callback);
    else
        delete callback;
}

void ConfiguratorContentComponent::splHistoryRequested()
{
    if (owner != nullptr && owner->getListener() != nullptr)
        owner->getListener()->toggleSPLHistoryRequested();
}

void ConfiguratorContentComponent::alwaysOnTopChanged (juce::DocumentWindow* window)
{
    // A window that is no longer on top leaves the suspender's entries. Null falls through to
    // keepBehind, which ignores it.
    if (window != nullptr && ! window->isAlwaysOnTop())
        suspender.removeEntriesForComponent (window);
    else
        keepBehind (window);
}

void ConfiguratorContentComponent::keepBehind (juce::DocumentWindow* window)
{
    if (window == nullptr || ! window->isAlwaysOnTop())
        return;
    // Comes before the restacking, since a window still always-on-top would not stay behind an
    // ordinary one.
    suspender.suspendAll();
    if (auto* top = getTopLevelComponent(); top != nullptr && top != window)
    {
       #if JUCE_LINUX
        // JUCE 7.0.5's X11 toBehind restacks the other window under the caller (XRestackWindows
        // keeps the first of its list on top), the reverse of its contract: asking the
        // Configurator to go behind the meter window puts the meter window behind it.
        top->toBehind (window);
       #else
        window->toBehind (top);
       #endif
    }
}
