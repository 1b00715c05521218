#pragma once

#include "audio/BufferedSignalGenerator.h"
#include "audio/IPinkSweepListener.h"

/** An exponential sine sweep ("Pink Sweep", equal energy per octave) played in a loop,
    for impulse-response measurements.

    One buffer of length N holds a lead-in of silence, the sweep and a lead-out of silence. The
    sweep of L samples runs from f0 = 0.08 rate / L (a fraction of a hertz) to f1 = 0.515 rate,
    above half the sample rate, with phase (2 pi f0 / ln k) (k^t - 1), k = (f1 / f0)^(1 / T),
    T = (L - 1) / rate; from the first sample whose frequency passes 0.87 f1 it fades out on the
    falling half of a Blackman window. So a sweep of 65536 samples at 48000 Hz with a 0.25 s
    lead-in starts with 12000 zeros and sweeps over the other 53536 samples from about 0.07 Hz.

    It can stop after a number of sweeps and tell IPinkSweepListeners when a run starts and
    when the count is reached. The build (init, or the worker after a rate change) computes N
    samples once; playing is a copy with the gain. */
class CSignalGeneratorPinkSweep final : public BufferedSignalGenerator
{
public:
    CSignalGeneratorPinkSweep() = default;
    ~CSignalGeneratorPinkSweep() override { stopRebuilds(); }

    /** Lead-in and lead-out in seconds, length = N in samples; gain = level clamped to [0, 1].
        False (silent) when the rate or length is not positive, the leads together exceed
        0.75 s, or they leave fewer than two samples for the sweep. */
    bool init (float leadIn, float leadOut, int length, double level, double sampleRate);

    /** Audio thread. Every channel keeps its own read position; the sweep count and the
        notifications are shared. */
    void render (float* out, int numSamples, int channel, int sampleRate) override;

    juce::String getName() const override { return "Pink Sweep"; }

    /** n > 0 plays n whole buffers, then silence; 0 or less plays without end. Restarts the
        count. */
    void setSweepCount (int n);

    /** Adds a listener (null is ignored; no duplicate check) and re-arms both notifications. */
    void addSweepListener (IPinkSweepListener* listener);
    /** Removes every occurrence; with none left, both notifications are disarmed. */
    void removeSweepListener (IPinkSweepListener* listener);

private:
    bool build (int sampleRate, Samples& out) override;

    float leadInSeconds = 0.0f, leadOutSeconds = 0.0f;
    int length = 0;
    bool isLimited = false;
    int maxSweeps = 0, sweepCount = 0;
    juce::Array<IPinkSweepListener*> listeners;
    bool notifyStart = true, notifyEnd = true;
};
