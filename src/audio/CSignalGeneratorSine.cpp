/*
 * Adds up sine tones into one buffer, which the base class then loops. setTones() only stores the
 * tones; init() records rate and length and asks for the rebuild in which build() reads them all.
 */
#include "audio/CSignalGeneratorSine.h"

void CSignalGeneratorSine::setTones (const juce::Array<float>& frequencies, const juce::Array<float>& levels)
{
    const bool valid = frequencies.size() == levels.size() && ! frequencies.isEmpty();

    const juce::ScopedLock sl (lock);
    // Both lists change under one lock, so build() finds a level for every frequency.
    toneFrequencies = valid ? frequencies : juce::Array<float>();
    toneLevels = valid ? levels : juce::Array<float>();
}

juce::String CSignalGeneratorSine::getName() const
{
    const juce::ScopedLock sl (lock);
    return toneFrequencies.size() > 1 ? "Dual Sine" : "Sine";
}

bool CSignalGeneratorSine::init (float sampleRate, int length)
{
    return rebuild ((int) sampleRate, [&]
    {
        initRate = (int) sampleRate;
        initLength = length;
    });
}

bool CSignalGeneratorSine::build (int sampleRate, Samples& out)
{
    juce::Array<float> frequencies, levels;
    int length;
    {
        const juce::ScopedLock sl (lock);
        frequencies = toneFrequencies;
        levels = toneLevels;
        // A rebuild for another device rate makes one second at that rate.
        length = sampleRate == initRate ? initLength : sampleRate;
    }

    if (frequencies.isEmpty() || sampleRate <= 0 || length <= 0)
        return false;

    std::vector<float> buffer ((size_t) length);
    const double secondsPerSample = 1.0 / sampleRate;
    for (int i = 0; i < length; ++i)
    {
        // Time comes from the index instead of a running sum, so rounding errors do not pile up
        // along the buffer.
        const double t = i * secondsPerSample;
        double sum = 0.0;
        for (int tone = 0; tone < frequencies.size(); ++tone)
            sum += std::sin (juce::MathConstants<double>::twoPi * frequencies[tone] * t) * juce::jlimit (0.0f, 1.0f, levels[tone]);
        buffer[(size_t) i] = (float) sum;
    }

    out.channels.push_back (std::move (buffer));
    return true;
}

// Audio thread.
void CSignalGeneratorSine::render (float* out, int numSamples, int channel, int sampleRate)
{
    renderLooped (out, numSamples, channel, sampleRate);
}
