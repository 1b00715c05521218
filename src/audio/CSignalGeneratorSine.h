#pragma once

#include "audio/BufferedSignalGenerator.h"

/** One or more summed sine tones ("Sine", or "Dual Sine" with more than one), precomputed
    for one second and played in a loop.

    Sample i is the sum over the tones of sin(2 pi f i / rate) times the tone's level (clamped
    to [0, 1]); the sum is not clipped, so two tones of level 0.8 reach 1.6 before the gain. A
    whole number of hertz repeats seamlessly; a fractional frequency restarts its phase once a
    second. The build (init, or the worker after a rate change, with one second at the new
    rate) computes the buffer once; playing is a copy with the gain. */
class CSignalGeneratorSine final : public BufferedSignalGenerator
{
public:
    CSignalGeneratorSine() = default;
    ~CSignalGeneratorSine() override { stopRebuilds(); }

    /** Frequencies in Hz and linear levels, one per tone; when the lists differ in length or
        are empty the tone list becomes empty. Takes effect at the next init(). */
    void setTones (const juce::Array<float>& frequencies, const juce::Array<float>& levels);

    /** Builds length samples (the engine passes the rate: one second). False (silent) when
        there is no tone, or the rate or length is not positive. */
    bool init (float sampleRate, int length);

    /** Audio thread. Each channel keeps its own read position. */
    void render (float* out, int numSamples, int channel, int sampleRate) override;

    juce::String getName() const override;

private:
    bool build (int sampleRate, Samples& out) override;

    juce::Array<float> toneFrequencies, toneLevels;
    int initRate = 0, initLength = 0;
};
