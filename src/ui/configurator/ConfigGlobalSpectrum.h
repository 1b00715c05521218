#pragma once

#include "ui/widgets/ComboBoxEx.h"

/** "Global Spectrum Settings": FFT size (no "MTW"), banding, averaging and weighting of every
    spectrum that follows the global values; a change goes to the data manager at once
    (target "AllSpectrum"), then the listener (the settings page) reloads. Message thread. */
class ConfigGlobalSpectrum : public juce::Component,
                             private juce::ComboBox::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void globalSettingsChanged() {}
    };

    ConfigGlobalSpectrum();
    ~ConfigGlobalSpectrum() override;

    void setListener (Listener* newListener) noexcept { listener = newListener; }
    void resized() override;

    juce::ComboBox& getFFTBox() noexcept       { return fftBox; }
    juce::ComboBox& getBandingBox() noexcept   { return bandingBox; }
    juce::ComboBox& getAveragingBox() noexcept { return averagingBox; }
    juce::ComboBox& getWeightingBox() noexcept { return weightingBox; }

private:
    void comboBoxChanged (juce::ComboBox* box) override;

    juce::GroupComponent group { "Global Spectrum Settings", "Global Spectrum Settings" };
    juce::Label fftLabel { "FFT", "FFT:" };
    juce::ComboBox fftBox;
    juce::Label bandingLabel { "Banding", "Banding:" };
    juce::ComboBox bandingBox;
    juce::Label averagingLabel { "Averaging", "Averaging:" };
    ComboBoxEx averagingBox;
    juce::Label weightingLabel { "Weighting", "Weighting:" };
    ComboBoxEx weightingBox;
    Listener* listener = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConfigGlobalSpectrum)
};
