/*
 * Turns a stored period length and band into one block of samples that render loops. initPeriodic
 * stores the settings through rebuild, and build copies them under the lock before it computes on
 * arrays of its own. Subclasses shape the result through isBandValid, magnitudeAt and scalePeriod.
 */
#include "audio/PeriodicPinkNoise.h"

#include "dsp/CFFT.h"

PeriodicPinkNoise::PeriodicPinkNoise (Transform transformToUse, bool clearImaginaryEnds)
    : transform (transformToUse), clearsImaginaryEnds (clearImaginaryEnds)
{
}

int PeriodicPinkNoise::getCycles() const
{
    const juce::ScopedLock sl (lock);
    return cycles;
}

bool PeriodicPinkNoise::initPeriodic (float level, float sampleRate, int newCycles, float newStartHz, float newStopHz)
{
    return rebuild ((int) sampleRate, [&]
    {
        gain = juce::jlimit (0.0f, 1.0f, level);
        cycles = newCycles;
        startHz = newStartHz;
        stopHz = newStopHz;
    });
}

// Audio thread.
void PeriodicPinkNoise::render (float* out, int numSamples, int channel, int sampleRate)
{
    renderLooped (out, numSamples, channel, sampleRate);
}

bool PeriodicPinkNoise::build (int sampleRate, Samples& out)
{
    int n;
    float start, stop;
    juce::int64 seed;
    {
        const juce::ScopedLock sl (lock);
        n = cycles;
        start = startHz;
        stop = stopHz;
        if (random == nullptr)
            random = std::make_unique<juce::Random> (juce::Time::currentTimeMillis());
        // Only the seed is drawn under the lock; the shuffle below runs on a local generator
        // without it.
        seed = random->nextInt64();
    }

    if (sampleRate <= 0 || n <= 0 || ! isBandValid (start, stop))
        return false;
    if (transform == Transform::powerOfTwo && ! juce::isPowerOfTwo (n))
        return false;

    const int m = n / 2 + 1;
    vantor::kit::AlignedArray<double> re (n), im (n), phases (m);
    if (! re || ! im || ! phases)
        return false;
    vantor::kit::zero (re.get(), n);
    vantor::kit::zero (im.get(), n);

    for (int i = 0; i < m; ++i)
        phases[i] = juce::MathConstants<double>::twoPi * i / m;
    juce::Random shuffler (seed);
    // Each place swaps with itself or a later one, so every phase stays in the list exactly once.
    for (int i = 0; i < m; ++i)
        std::swap (phases[i], phases[i + shuffler.nextInt (m - i)]);

    const double binWidth = (double) sampleRate / n;
    // With n = 8 at 48000 Hz, m is 5 and binWidth 6000: bins 1 to 4 stand for 6000 to 24000 Hz and
    // take phases 0 to 3, while bins 5 to 7 stay zero.
    for (int k = 1; k < m; ++k)
    {
        const double a = magnitudeAt (k * binWidth, start, stop);
        re[k] = a * std::cos (phases[k - 1]);
        im[k] = a * std::sin (phases[k - 1]);
    }
    re[0] = 0.0;
    re[m - 1] = 0.0;
    if (clearsImaginaryEnds)
    {
        im[0] = 0.0;
        im[m - 1] = 0.0;
    }

    CFFT fft;
    const bool transformed = transform == Transform::anyLength
                               ? fft.initDftiDescriptor (n, false) && fft.transformAnySize (false, re.get(), im.get(), re.get(), im.get(), n, true, false)
                               : fft.initIppSpec (n, false) && fft.transformInPlace (false, re.get(), im.get(), n, true, false);
    if (! transformed || ! scalePeriod (re.get(), n))
        return false;

    std::vector<float> period ((size_t) n);
    // Only the real part becomes the period; it is clipped after scalePeriod, so the limit applies
    // to the final values.
    for (int i = 0; i < n; ++i)
        period[(size_t) i] = (float) juce::jlimit (-1.0, 1.0, re[i]);
    out.channels.push_back (std::move (period));
    return true;
}
