/*
 * Converts FFT sizes to the texts shown for them and back. Parsing runs the forward conversion
 * over the candidate sizes instead of keeping a table of its own, so the two directions agree.
 */
#include "dsp/FftSizeLabels.h"

#include "dsp/NumericHelpers.h"
#include "dsp/OptionNames.h"

juce::String fftSizeToString (int size)
{
    if (size == 1)
        return OptionNames::multiTimeWindow;
    // A label from the option table wins over the computed forms below.
    if (const auto label = OptionNames::sizeLabel (size); label.isNotEmpty())
        return label;
    if (size <= 512)
        return juce::String (size);
    return juce::String (size / 1024) + "k";
}

bool fftSizeFromString (const juce::String& text, int& size)
{
    if (text.isEmpty())
        return false;
    if (text == OptionNames::multiTimeWindow || text == "1")
    {
        size = 1;
        return true;
    }
    for (int candidate = 128; candidate <= 524288; candidate *= 2)
    {
        // For 16384, "16k" and "16384" both match.
        if (text == fftSizeToString (candidate) || text == juce::String (candidate))
        {
            size = candidate;
            return true;
        }
    }
    return false;
}

juce::String fftSizeLabel (int size, int sampleRate)
{
    juce::String label = (size > 512 && isPowerOfTwo (size)) ? fftSizeToString (size) : juce::String (size);
    // The rate is taken in whole kilohertz; below 1000 Hz there is no frame length to show
    // (it would divide by zero).
    const int kiloHertz = sampleRate / 1000;
    // Whole kilohertz make the time approximate: 16384 at 44100 Hz gives 16384 / 44, shown as 372
    // ms.
    if (sampleRate > 0 && kiloHertz > 0)
        label << " / " << (int) ((float) size / (float) kiloHertz) << " ms";
    return label;
}
