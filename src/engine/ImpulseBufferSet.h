#pragma once

#include <vector>

/** The spectrogram of an impulse: one frame of levels (dB, fftSize / 2 + 1 bins) per time
    step, with the frequency axis (Hz) and the settings it was made with. */
struct ImpulseBufferSet
{
    std::vector<std::vector<double>> frames;
    std::vector<float> frequencies;
    int fftSize = 0;
    float overlap = 0.0f;
    int windowType = 0;
    float sampleRate = 0.0f;

    void clear()
    {
        frames.clear();
        frequencies.clear();
    }
};
