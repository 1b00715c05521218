#pragma once

#include "ui/widgets/ComboBoxEx.h"

/** "Global TF Settings": the analysis settings of every transfer function that follows the
    global values (FFT size with "MTW", averaging, magnitude-averaging type, phase and
    magnitude smoothing, weighting, magnitude threshold and coherence blanking). A change is
    handed to the data manager at once (target "AllResponse"), then the listener (the
    measurement's settings page) reloads. The panel shows what it read when it was made and
    what the user chose since. The threshold takes -120 to 0 dB (else a warning, nothing
    changes), the blanking 0 to 100 % (else 20 %); both take a value with Return only.
    Message thread. */
class ConfigGlobalResponse : public juce::Component,
                             private juce::TextEditor::Listener,
                             private juce::ComboBox::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void globalSettingsChanged() {}
    };

    ConfigGlobalResponse();
    ~ConfigGlobalResponse() override;

    void setListener (Listener* newListener) noexcept { listener = newListener; }

    /** The localised "InvalidMagThreshold" warning; the editor gets the focus back with its
        text selected when the box closes (at once when the same warning was just shown). */
    static void showInvalidMagThreshold (juce::TextEditor& editor);
    /** Focus to the editor, its whole text selected. */
    static void refocusEditor (juce::TextEditor& editor);

    void resized() override;

    juce::TextEditor& getThresholdEditor() noexcept { return thresholdEditor; }
    juce::TextEditor& getBlankingEditor() noexcept  { return blankingEditor; }
    juce::ComboBox& getFFTBox() noexcept            { return fftBox; }
    juce::ComboBox& getAveragingBox() noexcept      { return averagingBox; }
    juce::ComboBox& getMagAvgTypeBox() noexcept     { return magAvgTypeBox; }
    juce::ComboBox& getPhaseSmoothingBox() noexcept { return phaseSmoothingBox; }
    juce::ComboBox& getMagSmoothingBox() noexcept   { return magSmoothingBox; }
    juce::ComboBox& getWeightingBox() noexcept      { return weightingBox; }

private:
    void comboBoxChanged (juce::ComboBox* box) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorFocusLost (juce::TextEditor& editor) override;
    void textEditorTextChanged (juce::TextEditor& editor) override;
    void showStoredValues();
    void notifyListener();

    juce::GroupComponent group { "Global Response Settings", "Global TF Settings" };
    juce::Label thresholdLabel { "Magnitude Threshold", "Mag Threshold:" };
    juce::TextEditor thresholdEditor;
    juce::Label thresholdUnits { "Magnitude Threshold Units", "dB" };
    juce::Label blankingLabel { "Blanking Threshold", "Blanking Threshold:" };
    juce::TextEditor blankingEditor;
    juce::Label blankingUnits { "Blanking Threshold Units", "%" };
    juce::Label fftLabel { "FFT", "FFT:" };
    juce::ComboBox fftBox;
    juce::Label averagingLabel { "Averaging", "Averaging:" };
    ComboBoxEx averagingBox;
    juce::Label magAvgTypeLabel { "Magnitude Averaging Type", "Mag Avg Type:" };
    juce::ComboBox magAvgTypeBox { "Magnitude Averaging Type" };
    juce::Label phaseSmoothingLabel { "Phase Smoothing", "Phase Smoothing:" };
    ComboBoxEx phaseSmoothingBox;
    juce::Label magSmoothingLabel { "Magnitude Smoothing", "Mag Smoothing:" };
    ComboBoxEx magSmoothingBox;
    juce::Label weightingLabel { "Weighting", "Weighting:" };
    ComboBoxEx weightingBox;
    Listener* listener = nullptr;
    bool keepRefusedThreshold = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConfigGlobalResponse)
};
