#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** Something a weighting curve can be taken from (CWeighting::fromTrace): a trace's frequency
    axis with its levels (spectra) or magnitudes (transfer functions) in dB. The traces
    implement it; the numeric kernels know nothing else of them. */
class ICurveSource
{
public:
    virtual ~ICurveSource() = default;

    /** The name a curve takes when none is given. */
    virtual juce::String getCurveSourceName() const = 0;
    /** Fills the bins' frequencies (Hz, ascending) and values (dB), averaged where there are;
        false (arrays empty) without data or for a kind that gives no such curve. */
    virtual bool getCurvePoints (std::vector<float>& frequencies, std::vector<double>& valuesDb) = 0;
};
