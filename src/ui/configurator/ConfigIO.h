#pragma once

#include "ui/configurator/CConfigDevice.h"
#include "ui/configurator/CConfigDevices.h"
#include "ui/configurator/NotifyingTabbedComponent.h"

class IWindowController;

/** The "I-O Config" page: the input or output device table, a tab per enabled device of the
    shown direction with that device's channels below, and "Global Settings" (the sample rate
    and bit depth every device opens with).

    Enabling an input device or channel makes a spectrum per used channel in the active tab
    (named after the channel, none twice); disabling deletes those not renamed since; a renamed
    channel renames its measurements. Output devices make no measurements. Message thread only. */
class ConfigIO : public juce::Component,
                 private juce::Button::Listener,
                 private juce::ComboBox::Listener,
                 private CConfigDevices::Listener,
                 private CConfigDevice::Listener,
                 private NotifyingTabbedComponent::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void ioConfigurationChanged() = 0;
        virtual void manageMetersRequested() = 0;
        virtual void splLogConfigRequested() = 0;
        virtual void calibrationRequested (const juce::String& deviceName, const juce::String& channelName,
                                           juce::ModalComponentManager::Callback* callback) = 0;
    };

    static constexpr int tabDepth = 30;
    static inline const juce::Identifier deviceNameProperty { "DeviceName" };

    explicit ConfigIO (IWindowController& windowController);
    ~ConfigIO() override;

    void setListener (Listener* newListener) noexcept { listener = newListener; }

    /** One tab per enabled device of the shown table, titled with its friendly name. */
    void refreshDeviceTabs();
    /** Brings the device's tab to the front without a notification. */
    void selectDeviceTab (const juce::String& deviceName);

    void addSpectrumMeasurementsForDevice (const juce::String& deviceName, const juce::String& channelName);
    void removeMeasurementsForDevice (const juce::String& deviceName, const juce::String& channelName);
    void renameChannelInMeasurements (const juce::String& deviceName, const juce::String& oldName, const juce::String& newName);

    CConfigDevices& getInputTable() noexcept { return inputTable; }
    CConfigDevices& getOutputTable() noexcept { return outputTable; }
    CConfigDevice& getChannelPanel() noexcept { return channelPanel; }
    NotifyingTabbedComponent& getDeviceTabs() noexcept { return deviceTabs; }

    void resized() override;
    void lookAndFeelChanged() override;

private:
    void confirmSampleRate (int rate, int bits);
    CConfigDevices* visibleTable();
    /** The source of an input device when the input table shows; null otherwise. */
    SourceRecord* inputSource (const juce::String& deviceName);
    /** The source's name for the channel the device manager names so; empty when unknown. */
    juce::String sourceChannelName (const SourceRecord& source, const juce::String& deviceChannelName);
    void showSelectedDevice (const juce::String& deviceName, int kind);

    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;

    void deviceSelected (const juce::String& deviceName, int kind) override;
    void deviceEnabled (const juce::String& deviceName) override;
    void deviceDisabled (const juce::String& deviceName) override;
    void deviceRemoved (const juce::String& deviceName) override;
    void deviceRenamed (const juce::String& deviceName) override;

    void channelEnabled (const juce::String& deviceName, const juce::String& channelName) override;
    void channelDisabled (const juce::String& deviceName, const juce::String& channelName) override;
    void channelRenamed (const juce::String& deviceName, const juce::String& oldName, const juce::String& newName) override;
    void calibrationOffsetChanged (const juce::String& deviceName, int row) override;
    void manageMetersRequested() override;
    void splLogConfigRequested() override;
    void calibrationRequested (const juce::String& sourceName, const juce::String& channelName,
                               juce::ModalComponentManager::Callback* callback) override;

    void currentTabChanged (int newCurrentTabIndex, const juce::String& newCurrentTabName) override;

    juce::GroupComponent group { "Grp", "Global Settings" };
    juce::ComboBox sampleRateBox { "CboSR" }, bitDepthBox { "CboBD" };
    juce::Label sampleRateLabel { "Label", "Sample Rate:" }, bitDepthLabel { "Label", "Bits per Sample:" };
    juce::Label leftDivider, rightDivider;
    juce::TextButton inputsButton { "Input Devices" }, outputsButton { "Output Devices" };
    CConfigDevices inputTable { "Input Devices", true }, outputTable { "Output Devices", false };
    NotifyingTabbedComponent deviceTabs { juce::TabbedButtonBar::TabsAtTop };
    CConfigDevice channelPanel { "CtrlDev" };
    juce::TextButton okButton { "OK" };
    Listener* listener = nullptr;
    IWindowController& windowController;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConfigIO)
};
