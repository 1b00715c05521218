#pragma once

#include "engine/CDataSetResponse.h"
#include "engine/CDataSetSpectrum.h"
#include "dsp/FftSizeLabels.h"
#include "traces/ITrace.h"

#include <cmath>
#include <complex>
#include <functional>
#include <memory>

namespace vantor::test
{
/** The frame of a synthetic data set: bins f[k] = k x rate / fftSize for k <= fftSize / 2. */
template <typename Set>
void frameDataSet (Set& set, float rate, int fftSize, juce::int64 time)
{
    set.sampleRate = rate;
    set.fftSize = fftSize;
    set.fftSizeLabel = fftSizeToString (fftSize);
    set.binWidth = rate / (float) fftSize;
    set.bitDepth = 24;
    set.time = time;
    for (int k = 0; k < set.getBinCount(); ++k)
        set.getFrequencies()[k] = (float) k * set.binWidth;
}

/** A spectrum set whose instantaneous power per bin is power(k) (and, when averagedPower is
    given, whose averaged power is that). */
inline std::shared_ptr<CDataSetSpectrum> makeSpectrumSet (float rate, int fftSize, const std::function<double (int)>& power,
                                                          const std::function<double (int)>& averagedPower = {}, juce::int64 time = 1000)
{
    auto set = std::make_shared<CDataSetSpectrum> ("Device", 0, fftSize / 2 + 1);
    frameDataSet (*set, rate, fftSize, time);
    auto* levels = set->getLevelBuffer (false);
    for (int k = 0; k < set->getBinCount(); ++k)
        levels[k] = power (k);
    if (averagedPower)
    {
        auto* averaged = set->getLevelBuffer (true);
        for (int k = 0; k < set->getBinCount(); ++k)
            averaged[k] = averagedPower (k);
    }
    return set;
}

/** A transfer-function set with H(k) = h(k) in the instantaneous arrays and, when averaged,
    the same in the averaged ones with coherence(k). */
inline std::shared_ptr<CDataSetResponse> makeResponseSet (float rate, int fftSize, const std::function<std::complex<double> (int)>& h,
                                                          bool averaged = false, const std::function<double (int)>& coherence = {},
                                                          juce::int64 time = 1000)
{
    auto set = std::make_shared<CDataSetResponse> ("Device", 0, "Device", 1, fftSize / 2 + 1);
    frameDataSet (*set, rate, fftSize, time);
    for (bool avg : { false, true })
    {
        if (avg && ! averaged)
            break;
        auto* re = set->getRealBuffer (avg, false);
        auto* im = set->getImagBuffer (avg, false);
        auto* db = set->getMagnitudeBuffer (avg, false);
        for (int k = 0; k < set->getBinCount(); ++k)
        {
            const auto value = h (k);
            re[k] = value.real();
            im[k] = value.imag();
            db[k] = 10.0 * std::log10 (std::norm (value));
        }
    }
    if (averaged)
    {
        auto* c = set->getCoherenceBuffer();
        for (int k = 0; k < set->getBinCount(); ++k)
            c[k] = coherence ? coherence (k) : 1.0;
    }
    return set;
}

/** A pure delay of `samples` samples: H = exp (-j 2 pi f tau). */
inline std::function<std::complex<double> (int)> pureDelay (float rate, int fftSize, double samples)
{
    return [=] (int k) { return std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * k * samples / fftSize); };
}

/** Whether a trace's plot stamp moved since the last question: a graph keeps what it drew from
    the trace while it stays. */
class PlotStampWatch
{
public:
    explicit PlotStampWatch (ITrace& t) : trace (t), last (t.getPlotStamp()) {}

    bool moved()
    {
        const auto now = trace.getPlotStamp();
        const bool changed = now != last;
        last = now;
        return changed;
    }

private:
    ITrace& trace;
    juce::uint64 last;
};
}
