#pragma once

#include "app/AlwaysOnTopSuspender.h"
#include "spl/BroadbandMeterIController.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The Configurator's tabs. So far it holds the "SPL Config" page, the meter controller's
    options page, when the controller supplies one. While it exists no other window stays on
    top of it. */
class ConfiguratorContentComponent : public juce::TabbedComponent
{
public:
    static constexpr const char* splConfigTabName = "SPL Config";

    explicit ConfiguratorContentComponent (BroadbandMeter::IController& meterController);
    ~ConfiguratorContentComponent() override;

    /** Makes the tab of that name current (without a change notification); false when there is none. */
    bool selectTab (const juce::String& name);
    /** Tells the "SPL Config" page that values it shows changed elsewhere. */
    void refreshSplConfig();

    void lookAndFeelChanged() override;

private:
    AlwaysOnTopSuspender suspender;
    BroadbandMeter::IController& meterController;
};
