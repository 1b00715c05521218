#pragma once

#include "ui/configurator/ConfigGlobalResponse.h"
#include "ui/configurator/MeasurementSettingsPage.h"

/** The settings page of one transfer function (kind 1) or transfer-function average (kind 3)
    of a tab. A live transfer function shows name, delay, colour, plot and polarity, its FFT
    size, averaging, phase and magnitude smoothing, weighting and magnitude-averaging type
    (each with its use-global tick box), its measurement and reference inputs, and the global
    transfer-function settings below; an average shows name, colour, plot, polarity,
    "Coherence Weighted", the smoothings and weighting, and the contributors list, in which
    only transfer functions of the first contributor's FFT size can be ticked.

    New inputs go to every measurement of the same name. Without "MultiDevice" the reference
    device is the measurement device. Changing the FFT size of a measurement that feeds an
    average asks first, since it leaves the average. A value typed without Return stays
    unapplied until the next reload. */
class CConfigResponse : public MeasurementSettingsPage,
                        private ConfigGlobalResponse::Listener
{
public:
    CConfigResponse (const juce::String& tabName, const juce::String& measurementId);
    ~CConfigResponse() override;

    void refresh() override;
    /** Refills "CboDeviceMea" and "CboDeviceRef" with the input devices. */
    void refreshDeviceLists();
    /** Refills "CboChMea" and "CboChRef" with the channels of the devices shown. */
    void refreshChannelLists();
    /** Only rows of the first ticked contributor's FFT size stay enabled; all without one. */
    void refreshContributorRows();

    ConfigGlobalResponse& getGlobalPanel() noexcept { return globalPanel; }

private:
    void buildControls (CMeasurement* measurement) override;
    void showDefaults();
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void contributorsChanged (int contributorsBefore, bool ticked) override;
    void globalSettingsChanged() override { refresh(); }
    void applyInputs();

    /** The four input boxes; null where the page has none (an average). */
    struct InputBoxes
    {
        juce::ComboBox *measurementDevice, *measurementChannel, *referenceDevice, *referenceChannel;
        bool complete() const { return measurementDevice && measurementChannel && referenceDevice && referenceChannel; }
    };
    InputBoxes findInputBoxes() const;
    /** The "WillBeRemovedFromAvg" question: "Yes" takes the new size, "No" shows the old one. */
    void askRemoveFromAverages (int newSize, int oldSize);

    bool multiDevice = false;
    ConfigGlobalResponse globalPanel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CConfigResponse)
};
