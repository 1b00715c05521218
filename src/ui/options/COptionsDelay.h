#pragma once

#include "ui/options/AnalysisOptionsPage.h"

/** The "Delay" page of the Options dialog ("DelaySettings"): the step of the measurement rows'
    delay spinners (typed in samples or in milliseconds at the global sample rate, kept on
    whole samples), the FFT size and averages of the delay locater, and the acceptance window
    and step of delay tracking, which the data manager stores and hands to every running
    transfer function at once.

    Applying stores "SpinnerInc" (at least 1), "FFTSize" and "NumAverages" whatever the
    tracking values give; an acceptance window or a step of 0 is refused with
    "InvalidDelayTrackSensitivity" or "InvalidDelayTrackTether" (one alert per apply, the focus
    back on the editor) and leaves that tracking value as it was. Message thread only. */
class COptionsDelay : public AnalysisOptionsPage,
                      private juce::TextEditor::Listener
{
public:
    explicit COptionsDelay (AnalysisSettingsLink& link = AnalysisSettingsLink::getDefault());

    /** "%.2f" of samples in ms at the rate (Hz); "0.00" when the rate is not positive. */
    static juce::String millisecondsText (int samples, int sampleRate);

    /** Keeps the two spinner editors on whole samples, from the samples typed
        (fromSamples) or from the milliseconds typed; below 1 sample gives 1, with the alert
        sound. Nothing is stored. */
    void updateSpinnerIncrement (bool fromSamples);

private:
    void buildControls() override;
    void applyBuiltPage() override;
    juce::String editorOfFocusTimer (int timerId) const override;

    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorFocusLost (juce::TextEditor& editor) override;

    JUCE_DECLARE_NON_COPYABLE (COptionsDelay)
};
