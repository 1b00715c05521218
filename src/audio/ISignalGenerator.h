#pragma once

/** One kind of output signal, rendered block by block into the generator's output channels
    by the device callback of the device it is attached to (CDAMgr::attachGenerator). */
class ISignalGenerator
{
public:
    virtual ~ISignalGenerator() = default;

    /** Audio thread. Writes numSamples samples of the given channel into out and advances
        that channel's read position; a kind rebuilds itself first when sampleRate (Hz)
        differs from the rate it was built for. Writes nothing when out is null, numSamples is
        not positive or the kind has nothing to play. */
    virtual void render (float* out, int numSamples, int channel, int sampleRate) = 0;
};
