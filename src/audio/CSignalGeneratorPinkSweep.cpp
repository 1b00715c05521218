/*
 * Computes a sine sweep with silence around it once, then plays it in a loop or for a limited
 * number of passes. init() stores the parameters and asks the base class for a rebuild, build()
 * turns them into one buffer, and render() copies from it at each channel's own position. The
 * parameters, the sweep count and the listener list are guarded by one lock.
 */
#include "audio/CSignalGeneratorPinkSweep.h"

bool CSignalGeneratorPinkSweep::init (float leadIn, float leadOut, int newLength, double level, double sampleRate)
{
    return rebuild ((int) sampleRate, [&]
    {
        gain = (float) juce::jlimit (0.0, 1.0, level);
        leadInSeconds = leadIn;
        leadOutSeconds = leadOut;
        length = newLength;
    });
}

bool CSignalGeneratorPinkSweep::build (int sampleRate, Samples& out)
{
    float leadIn, leadOut;
    int n;
    {
        // Copied under the lock so that the sample loops below can run without holding it.
        const juce::ScopedLock sl (lock);
        leadIn = leadInSeconds;
        leadOut = leadOutSeconds;
        n = length;
    }

    if (sampleRate <= 0 || n <= 0 || leadIn + leadOut >= 1.0f || leadIn + leadOut > 0.75f)
        return false;

    const double rate = sampleRate;
    const int pre = leadIn > 0.0f ? (int) (leadIn * rate) : 0;
    const int post = leadOut > 0.0f ? (int) (leadOut * rate) : 0;
    const int sweepLength = n - pre - post;
    // One sample would make the sweep's duration T zero and its growth rate infinite.
    if (sweepLength < 2)
        return false;

    const double f0 = 0.08 * rate / sweepLength;
    const double f1 = 0.515 * rate;
    const double duration = (sweepLength - 1) / rate;
    const double logK = std::log (f1 / f0) / duration;
    // The phase is the integral of the frequency f0 e^(logK t); the - 1 in the loop makes it zero
    // at t = 0, so the sweep starts from silence without a step.
    const double phaseScale = juce::MathConstants<double>::twoPi * f0 / logK;

    std::vector<float> buffer ((size_t) n, 0.0f);
    float* sweep = buffer.data() + pre;
    // The last sample has frequency f1, apart from rounding, which is above 0.87 f1. The loop
    // therefore sets this index, and the fade has at least one sample.
    int fadeStart = -1;
    for (int i = 0; i < sweepLength; ++i)
    {
        const double t = i / rate;
        const double growth = std::exp (logK * t);
        sweep[i] = (float) std::sin (phaseScale * (growth - 1.0));
        if (fadeStart < 0 && f0 * growth > 0.87 * f1)
            fadeStart = i;
    }

    // The falling half of a Blackman window of 2 m points, from its middle on.
    const int m = sweepLength - fadeStart;
    // With m = 4, x takes the values 3/7, 4/7, 5/7 and 6/7, and the weight falls from about 0.92
    // to 0.09.
    const double span = 2.0 * m - 1.0;
    for (int j = 0; j < m; ++j)
    {
        const double x = (m - 1 + j) / span;
        const double w = 0.42 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * x)
                       + 0.08 * std::cos (2.0 * juce::MathConstants<double>::twoPi * x);
        sweep[fadeStart + j] = (float) (sweep[fadeStart + j] * w);
    }

    out.channels.push_back (std::move (buffer));
    return true;
}

// Audio thread.
void CSignalGeneratorPinkSweep::render (float* out, int numSamples, int channel, int sampleRate)
{
    if (out == nullptr || numSamples <= 0 || ! isTrackedChannel (channel))
        return;

    const juce::ScopedLock sl (lock);
    if (! isBuiltFor (sampleRate, out, numSamples) || samples.channels.empty())
        return;

    const auto& buffer = samples.channels.front();
    const int n = (int) buffer.size();
    int position = getReadPosition (channel);
    bool ended = false;
    for (int i = 0; i < numSamples; ++i)
    {
        // The wrap is counted when the sample after the end is wanted. With n = 1000, a limit of 1
        // and 1200 samples from position 0, the first 1000 play, then the count becomes 1 and 200
        // zeros follow with the position held at 0.
        if (position >= n)
        {
            position = 0;
            if (isLimited)
                ++sweepCount;
        }
        if (isLimited && sweepCount >= maxSweeps)
        {
            out[i] = 0.0f;
            ended = true;
        }
        else
        {
            out[i] = buffer[(size_t) position++] * gain;
        }
    }
    setReadPosition (channel, position);

    // Cleared before the calls, so a start is told once until a listener is added again. Callbacks
    // run with the lock held and delay this render by the time they take.
    if (notifyStart)
    {
        notifyStart = false;
        for (auto* listener : listeners)
            listener->sweepStarted (this);
    }
    if (notifyEnd && ended)
    {
        notifyEnd = false;
        for (auto* listener : listeners)
            listener->sweepFinished (this);
    }
}

void CSignalGeneratorPinkSweep::setSweepCount (int n)
{
    const juce::ScopedLock sl (lock);
    maxSweeps = n > 0 ? n : 0;
    sweepCount = 0;
    isLimited = maxSweeps > 0;
}

void CSignalGeneratorPinkSweep::addSweepListener (IPinkSweepListener* listener)
{
    if (listener == nullptr)
        return;

    const juce::ScopedLock sl (lock);
    notifyStart = notifyEnd = true;
    listeners.add (listener);
}

void CSignalGeneratorPinkSweep::removeSweepListener (IPinkSweepListener* listener)
{
    const juce::ScopedLock sl (lock);
    // render() calls the listeners under the same lock, so it cannot be walking the list on
    // another thread meanwhile.
    listeners.removeAllInstancesOf (listener);
    if (listeners.isEmpty())
        notifyStart = notifyEnd = false;
}
