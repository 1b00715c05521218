#pragma once

#include "audio/ISignalGenerator.h"
#include "audio/PinkFilter.h"

#include <array>

/** Band-limited pink noise computed sample by sample ("Pink SMPTE"): a linear congruential
    generator of period N (a power of two, 2^19 by default) gives white noise on [-1, 1], the
    pink filter tilts it, two fourth-order Butterworth band edges (a high-pass at 10 Hz and a
    low-pass at 22.4 kHz, designed for 48000 Hz) limit it, and the result is clipped at
    -9.5 dB (10^(-9.5/20)) before the gain.

    The filters are designed for 48000 Hz whatever the device rate, so at another rate the
    edges move in proportion (at 96 kHz the band is 20 Hz to 44.8 kHz). A new rate redesigns
    them (and resets their state) inside render(); the generator's sequence continues.
    Cost per sample: one integer step, the pink filter and four biquads; no buffer. Every
    render call gets fresh samples, whatever the channel. */
class SignalGeneratorPinkSMPTE : public ISignalGenerator
{
public:
    SignalGeneratorPinkSMPTE();

    /** Audio thread. */
    void render (float* out, int numSamples, int channel, int sampleRate) override;

    juce::String getName() const override { return "Pink SMPTE"; }

    /** A new period: the generator's mask and increment follow, and the filters are
        redesigned. Meant for powers of two. */
    void setPeriod (int n);

    /** Takes start as the high-pass edge and stop as the low-pass edge (Hz) only when
        start < stop <= half the design rate, then redesigns the filters. A high-pass edge of 0
        or below leaves the low end unfiltered. */
    void setBand (float startHz, float stopHz);

    int getDesignRate() const noexcept { return designRate; }

    static constexpr int defaultPeriod = 524288;
    static constexpr juce::uint32 multiplier = 166425;

private:
    struct Biquad
    {
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
        float v1 = 0.0f, v2 = 0.0f;

        /** Direct form II. */
        float process (float x) noexcept
        {
            const float v = x - a1 * v1 - a2 * v2;
            const float y = b0 * v + b1 * v1 + b2 * v2;
            v2 = v1;
            v1 = v;
            return y;
        }
    };

    /** Lock held. */
    void chooseIncrement() noexcept;
    void designFilters() noexcept;
    float nextSample() noexcept;

    const int designRate = 48000;
    const float peakLimit;
    int period = defaultPeriod;
    juce::uint32 mask = defaultPeriod - 1;
    juce::uint32 state = 0;
    juce::uint32 increment = 52737;
    int incrementRate = 48000;
    int lastSampleRate = 0;
    float scale = 0.0f;
    float highPassHz = 10.0f, lowPassHz = 22400.0f;
    std::array<Biquad, 4> sections;   // high-pass 1, high-pass 2, low-pass 1, low-pass 2
    PinkFilter<float> pink { PinkFilter<float>::smpteGains };
};
