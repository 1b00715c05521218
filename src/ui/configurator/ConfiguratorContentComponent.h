#pragma once

#include "app/AlwaysOnTopSuspender.h"
#include "spl/BroadbandMeterIController.h"
#include "ui/configurator/CConfigMeasurement.h"
#include "ui/configurator/ConfigIO.h"

#include <juce_gui_basics/juce_gui_basics.h>

class Configurator;

/** The Configurator's tabs: "I-O Config", "Measurement Config" and "SPL Config", the meter
    controller's options page when it supplies one. It routes the I-O
    page's requests to the Configurator's listener. While it exists no other window stays on
    top of it; an SPL meter window that asks to be on top goes behind it. */
class ConfiguratorContentComponent : public juce::TabbedComponent,
                                     private ConfigIO::Listener,
                                     private BroadbandMeter::IController::Listener
{
public:
    static constexpr const char* ioConfigTabName = "I-O Config";
    static constexpr const char* measurementConfigTabName = "Measurement Config";
    static constexpr const char* splConfigTabName = "SPL Config";
    enum TabIndex { ioConfigTab = 0, measurementConfigTab = 1, splConfigTab = 2 };

    ConfiguratorContentComponent (IWindowController& windowController, BroadbandMeter::IController& meterController);
    ~ConfiguratorContentComponent() override;

    /** The window whose listener hears the requests; set by the Configurator. */
    void setOwner (Configurator* window) noexcept { owner = window; }

    /** Makes the tab of that name current (without a change notification); false when there is none. */
    bool selectTab (const juce::String& name);
    /** Tells the "SPL Config" page that values it shows changed elsewhere. */
    void refreshSplConfig();
    ConfigIO& getIOPage() noexcept { return ioPage; }
    CConfigMeasurement& getMeasurementPage() noexcept { return measurementPage; }

    void lookAndFeelChanged() override;

private:
    // ConfigIO::Listener
    void ioConfigurationChanged() override;
    void manageMetersRequested() override;
    void splLogConfigRequested() override;
    void calibrationRequested (const juce::String& deviceName, const juce::String& channelName,
                               juce::ModalComponentManager::Callback* callback) override;

    // BroadbandMeter::IController::Listener; the meters' calibration requests are the
    // application's to answer, so its own takes no part here.
    using BroadbandMeter::IController::Listener::calibrationRequested;
    void windowOpened (juce::DocumentWindow* window) override { keepBehind (window); }
    void alwaysOnTopChanged (juce::DocumentWindow* window) override;
    void splHistoryRequested() override;
    void keepBehind (juce::DocumentWindow* window);

    ConfigIO ioPage;
    CConfigMeasurement measurementPage;
    AlwaysOnTopSuspender suspender;
    BroadbandMeter::IController& meterController;
    Configurator* owner = nullptr;
};
