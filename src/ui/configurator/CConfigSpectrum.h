#pragma once

#include "ui/configurator/ConfigGlobalSpectrum.h"
#include "ui/configurator/MeasurementSettingsPage.h"

/** The settings page of one spectrum (kind 0) or spectrum average (kind 2) of a tab. A live
    spectrum shows name, delay, colour, plot, averaging and weighting (each with its use-global
    tick box), its input device and channel, and the global spectrum settings below; an
    average shows name, colour, plot, "Average as:" dB or Power, weighting and the
    contributors list. Text typed into the name or delay field and not confirmed with Return
    is put back when the field loses the focus. A plot change is announced ("PreferredPlot"),
    so that the views move the trace. */
class CConfigSpectrum : public MeasurementSettingsPage,
                        private ConfigGlobalSpectrum::Listener
{
public:
    CConfigSpectrum (const juce::String& tabName, const juce::String& measurementId);
    ~CConfigSpectrum() override;

    void refresh() override;
    /** Refills "CboDevice" with the input devices. */
    void refreshDeviceList();
    /** Refills "CboChMea" with the channels of the device shown. */
    void refreshChannelList();

    ConfigGlobalSpectrum& getGlobalPanel() noexcept { return globalPanel; }

private:
    void buildControls (CMeasurement* measurement) override;
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void textEditorFocusLost (juce::TextEditor& editor) override;
    void preferredPlotChanged() override;
    void globalSettingsChanged() override { refresh(); }
    void applyInput();

    ConfigGlobalSpectrum globalPanel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CConfigSpectrum)
};
