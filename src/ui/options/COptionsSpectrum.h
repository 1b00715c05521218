#pragma once

#include "ui/options/AnalysisOptionsPage.h"

/** The "Spectrum" page of the Options dialog: the data manager's global spectrum window, FFT
    size and peak hold, and how the live view draws spectra (frequency scale, RTA level range,
    Y-zoom, Y-scroll and grid steps, banded data as bars, lines or both, calibrated level,
    THD, peak tracking) and the spectrograph (slice height, history, grayscale, colour range).

    Applying hands the settings to the data manager and to plot commands addressed to the
    active graph's view when that is a multi-spectrum view, else to "ViewLive"; the commands
    store what the graphs read ("SettingsSpec"), the page stores "FreqScale", "RTAMin" and
    "RTAMax". An RTA range whose minimum is not below its maximum raises "InvalidRTARange"
    (focus back on "TxtDbMin"); a spectrograph range likewise "InvalidSpectroRange" (on
    "TxtSpectroMin"), only when no alert came before; either refuses the page while the rest
    is applied. Slice height, history, steps and a timed hold of 0 s are corrected, never
    refused. Message thread only. */
class COptionsSpectrum : public AnalysisOptionsPage,
                         private juce::Button::Listener,
                         private juce::TextEditor::Listener,
                         private juce::ComboBox::Listener
{
public:
    explicit COptionsSpectrum (AnalysisSettingsLink& link = AnalysisSettingsLink::getDefault());

    /** "%d Mb": the memory a spectrograph history of that many slices takes at that FFT size
        (8 bytes a bin, N / 2 + 1 bins a slice), in 64 bits. */
    static juce::String memoryEstimateText (int fftSize, int slices);

    /** The view the plot commands go to: the active graph's active view when it is not a
        normal view (a multi-spectrum view), else "ViewLive". */
    static juce::String targetViewName();

private:
    void buildControls() override;
    void applyBuiltPage() override;
    juce::String editorOfFocusTimer (int timerId) const override;

    void buttonClicked (juce::Button* button) override;
    void textEditorTextChanged (juce::TextEditor& editor) override;
    void comboBoxChanged (juce::ComboBox* combo) override;
    void updateMemoryEstimate();

    juce::TextEditor* holdTimeEditor = nullptr;

    JUCE_DECLARE_NON_COPYABLE (COptionsSpectrum)
};
