#include "audio/SignalGeneratorPinkSMPTE.h"

SignalGeneratorPinkSMPTE::SignalGeneratorPinkSMPTE()
    : peakLimit (std::pow (10.0f, -9.5f / 20.0f))
{
    const juce::ScopedLock sl (lock);
    chooseIncrement();
    designFilters();
}

void SignalGeneratorPinkSMPTE::setPeriod (int n)
{
    const juce::ScopedLock sl (lock);
    if (n == period)
        return;
    period = n;
    mask = (juce::uint32) n - 1;
    chooseIncrement();
    designFilters();
}

void SignalGeneratorPinkSMPTE::setBand (float startHz, float stopHz)
{
    const juce::ScopedLock sl (lock);
    if (! (startHz < stopHz && stopHz <= (float) designRate / 2.0f))
        return;
    highPassHz = startHz;
    lowPassHz = stopHz;
    designFilters();
}

void SignalGeneratorPinkSMPTE::chooseIncrement() noexcept
{
    increment = period == 1048576 && incrementRate > 48000 ? 163841u : 52737u;
}

void SignalGeneratorPinkSMPTE::designFilters() noexcept
{
    scale = 2.0f / (float) mask;

    // High-pass: the poles of a fourth-order Butterworth high-pass placed by the matched
    // z-transform, a double zero at z = 1, unity gain at half the sample rate. An edge at or
    // below 0 Hz would put a double pole on z = 1, which never settles: those sections pass.
    const auto highPass = [this] (Biquad& section, float poleDamping, float poleFrequency, float radiusSquared)
    {
        section = {};
        const float w = juce::MathConstants<float>::twoPi * highPassHz / (float) designRate;
        if (! (highPassHz > 0.0f))
            return;
        section.a1 = -2.0f * std::exp (-poleDamping * w) * std::cos (poleFrequency * w);
        section.a2 = std::exp (-radiusSquared * w);
        section.b0 = section.b2 = (1.0f - section.a1 + section.a2) / 4.0f;
        section.b1 = -2.0f * section.b0;
    };
    highPass (sections[0], 0.3826835f, 0.9238795f, 0.765367f);
    highPass (sections[1], 0.9238795f, 0.3826835f, 1.847759f);

    // Low-pass: fourth-order Butterworth by the bilinear transform with prewarping.
    const float k = std::tan (juce::MathConstants<float>::pi * lowPassHz / (float) designRate);
    const auto lowPass = [k] (Biquad& section, float q)
    {
        section = {};
        const float norm = 1.0f + k / q + k * k;
        section.a1 = 2.0f * (k * k - 1.0f) / norm;
        section.a2 = (k * k - k / q + 1.0f) / norm;
        section.b0 = section.b2 = k * k / norm;
        section.b1 = 2.0f * k * k / norm;
    };
    lowPass (sections[2], 1.306563f);
    lowPass (sections[3], 0.541196f);

    pink.reset();
}

// Audio thread, lock held.
float SignalGeneratorPinkSMPTE::nextSample() noexcept
{
    state = (state * multiplier + increment) & mask;
    float y = pink.process ((float) state * scale - 1.0f);
    for (auto& section : sections)
        y = section.process (y);
    return juce::jlimit (-peakLimit, peakLimit, y);
}

// Audio thread.
void SignalGeneratorPinkSMPTE::render (float* out, int numSamples, int, int sampleRate)
{
    if (out == nullptr || numSamples <= 0)
        return;

    const juce::ScopedLock sl (lock);
    if (sampleRate != lastSampleRate)
    {
        lastSampleRate = incrementRate = sampleRate;
        chooseIncrement();
        designFilters();
    }

    for (int i = 0; i < numSamples; ++i)
        out[i] = nextSample() * gain;
}
