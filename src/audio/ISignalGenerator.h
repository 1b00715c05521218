#pragma once

#include <juce_core/juce_core.h>

#include <array>

/** One kind of output signal, rendered block by block into the generator's output channels
    by the device callback of the device it is attached to (CDAMgr::attachGenerator). The
    signal-generator engine owns the kind it plays; the kinds themselves are the pink noises,
    the pink sweep, the sines and the audio file.

    Every kind keeps a read position per channel index (channels 0 .. maxChannels - 1; the
    device callback only ever asks for channel 0) and a linear gain that multiplies its whole
    output.

    Threads: render() runs on the audio driver's thread under the kind's lock. Every other
    operation takes the same lock, but only to store a value or to swap in samples that were
    prepared without it, so the driver thread never waits for a build. */
class ISignalGenerator
{
public:
    /** Channel indices that keep a read position of their own; render() writes nothing for
        any other index. */
    static constexpr int maxChannels = 64;

    ISignalGenerator() = default;
    virtual ~ISignalGenerator() = default;

    /** Audio thread. Writes numSamples samples of the given channel into out and advances
        that channel's read position; a kind rebuilds itself first when sampleRate (Hz)
        differs from the rate it was built for. Writes nothing when out is null, numSamples is
        not positive or the kind has nothing to play. */
    virtual void render (float* out, int numSamples, int channel, int sampleRate) = 0;

    /** The kind's display name: "File", "Sine", "Dual Sine", "Pink Sweep", "Pink Noise" or
        "Pink SMPTE". */
    virtual juce::String getName() const { return {}; }

    /** The linear gain, 1 at construction. */
    virtual float getGain() const;

    /** Stores the gain when 0 < g <= 1; any other value is ignored. */
    virtual void setGain (float g);

    /** Every channel restarts at the first sample of the kind's signal. */
    virtual void reset();

protected:
    /** Lock held: the channel's next sample, 0 for a channel never played. */
    int getReadPosition (int channel) const noexcept;
    void setReadPosition (int channel, int position) noexcept;
    void clearReadPositions() noexcept;
    static bool isTrackedChannel (int channel) noexcept { return channel >= 0 && channel < maxChannels; }

    /** Audio thread: out[i] = data[position] * g for numSamples samples, position wrapping to
        0 at length (which must be positive); returns the position after the last sample. */
    static int playLooped (const float* data, int length, float g, float* out, int numSamples, int position) noexcept;

    /** Guards the read positions, the gain and each kind's own state. */
    juce::CriticalSection lock;
    float gain = 1.0f;

private:
    std::array<int, maxChannels> readPositions {};

    JUCE_DECLARE_NON_COPYABLE (ISignalGenerator)
};
