#pragma once

#include "ui/options/AnalysisOptionsPage.h"

/** The "Transfer Function" page of the Options dialog: the data manager's global transfer-
    function settings (FFT size or "MTW", polar or complex magnitude averaging, magnitude
    threshold, coherence blanking, live impulse response size and averages), how the live
    view "ViewLive" draws transfer functions (frequency scale, magnitude and unwrapped-phase
    ranges, Y steps, instantaneous response, peak tracking, proportional panes, coherence
    shown and at a quarter height, phase unwrapped or as group delay) and the multi-device
    switch ("SettingsResp").

    A threshold outside -120..0 dB raises "InvalidMagThreshold" (the stored threshold stays);
    else a magnitude range whose minimum is not below its maximum raises "InvalidMagRange",
    else such an unwrapped-phase range "InvalidUnwrappedPhaseRange": one alert per apply, the
    focus back on the entry, the page refused while the rest is applied. Steps and blanking
    out of range are corrected. Message thread only. */
class COptionsResponse : public AnalysisOptionsPage,
                         private juce::Button::Listener
{
public:
    explicit COptionsResponse (AnalysisSettingsLink& link = AnalysisSettingsLink::getDefault());

    static constexpr juce::uint32 disabledPhaseColour = 0xff555555;

private:
    void buildControls() override;
    void applyBuiltPage() override;
    juce::String editorOfFocusTimer (int timerId) const override;

    /** "ChkUnwrapPhase" and "ChkGroupDelayPhase" exclude each other. */
    void buttonClicked (juce::Button* button) override;
    /** The phase editors: enabled and in the editors' colour only with unwrapping, at -360/360. */
    void showPhaseRangeMode (bool unwrapped, int minimum, int maximum);

    JUCE_DECLARE_NON_COPYABLE (COptionsResponse)
};
