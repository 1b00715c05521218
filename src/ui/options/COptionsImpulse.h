#pragma once

#include "ui/options/AnalysisOptionsPage.h"

/** The "Impulse Response" page of the Options dialog: the settings of the impulse view
    ("IRAnalysis"): FFT size, averages and overlap of the impulse measurement, the peak marker,
    the AlCons split time, the magnitude threshold, the high-pass filter, smoothing and level
    range of the frequency plots, FFT size, overlap, grayscale, window and colour range of the
    spectrograph, and the histogram drawn as a line.

    Applying stores the settings, sends the ranges and display bits to plot commands for
    "ViewImpulse" and, when nothing was refused, the kind-2 change message "Config" of its own
    (the impulse view and its panel reload then). Refused, one alert per apply: a threshold
    outside -120..0 ("InvalidMagThreshold"), a frequency-plot range whose maximum is not above
    its minimum ("InvalidIRFreqDBRange"), a spectrograph FFT larger than the FFT
    ("InvalidIRSpectroFFT"), a spectrograph range likewise ("InvalidIRSpectroRange"). Overlaps,
    AlCons and a high-pass above 12 kHz are corrected; a high-pass of 0 switches it off.
    Message thread only. */
class COptionsImpulse : public AnalysisOptionsPage,
                        private juce::Button::Listener
{
public:
    explicit COptionsImpulse (AnalysisSettingsLink& link = AnalysisSettingsLink::getDefault());

    /** The averages offered (1 "None" and 2 to 256). */
    static bool isOfferedAverage (int averages);

private:
    void buildControls() override;
    void applyBuiltPage() override;
    juce::String editorOfFocusTimer (int timerId) const override;

    /** "ChkHPF" enables "TxtHPF". */
    void buttonClicked (juce::Button* button) override;
    /** A percentage typed in the editor, corrected into 0..limit with the alert sound and shown
        again, into the key. */
    void storeCorrectedPercent (const char* editorName, int limit, const char* key);

    JUCE_DECLARE_NON_COPYABLE (COptionsImpulse)
};
