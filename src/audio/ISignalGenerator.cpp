/*
 * Holds what the generator kinds share: the gain, the read position of each channel and the loop
 * that plays a sample buffer. The public methods take the lock themselves, while the position
 * helpers rely on the caller holding it.
 */
#include "audio/ISignalGenerator.h"

#include <juce_audio_basics/juce_audio_basics.h>

float ISignalGenerator::getGain() const
{
    const juce::ScopedLock sl (lock);
    return gain;
}

void ISignalGenerator::setGain (float g)
{
    // Written as a negated range so that NaN, which fails every comparison, is refused too.
    if (! (g > 0.0f && g <= 1.0f))
        return;

    const juce::ScopedLock sl (lock);
    gain = g;
}

void ISignalGenerator::reset()
{
    const juce::ScopedLock sl (lock);
    clearReadPositions();
}

int ISignalGenerator::getReadPosition (int channel) const noexcept
{
    return isTrackedChannel (channel) ? readPositions[(size_t) channel] : 0;
}

void ISignalGenerator::setReadPosition (int channel, int position) noexcept
{
    if (isTrackedChannel (channel))
        readPositions[(size_t) channel] = position;
}

void ISignalGenerator::clearReadPositions() noexcept
{
    readPositions.fill (0);
}

// Audio thread.
int ISignalGenerator::playLooped (const float* data, int length, float g, float* out, int numSamples, int position) noexcept
{
    for (int done = 0; done < numSamples;)
    {
        // With length 5, position 3 and 10 samples, the runs are 2, 5 and 3 and the result is 3. A
        // run ending exactly at the end returns length, which the next call wraps here.
        if (position >= length)
            position = 0;
        const int run = juce::jmin (numSamples - done, length - position);
        juce::FloatVectorOperations::multiply (out + done, data + position, g, run);
        done += run;
        position += run;
    }
    return position;
}
