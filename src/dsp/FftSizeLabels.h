#pragma once

#include <juce_core/juce_core.h>

/** The FFT-size texts the user sees and the settings store: "MTW" for the multi-time-window
    mode (size 1), "512" up to 512 points, "16k" above, and "16k / 341 ms" with the frame length. */

/** 1 gives "MTW"; up to 512 the number; above, size/1024 followed by "k". */
juce::String fftSizeToString (int size);

/** The size whose label (or plain decimal text) is text, from 128 to 524288, or 1 for "MTW"
    and "1"; false (size unchanged) for anything else. */
bool fftSizeFromString (const juce::String& text, int& size);

/** "16k" for power-of-two sizes above 512, else the number; with a sample rate of at least
    1000 Hz followed by " / <frame length> ms". */
juce::String fftSizeLabel (int size, int sampleRate);
