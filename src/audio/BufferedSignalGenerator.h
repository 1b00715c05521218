#pragma once

#include "audio/GeneratorRebuildThread.h"
#include "audio/ISignalGenerator.h"

#include <functional>
#include <vector>

/** The base of the generator kinds that play precomputed samples in a loop (the periodic pink
    noises, the sweep, the sines and the audio file): it holds the samples, the rate they were
    built for, and a worker that rebuilds them when the device's rate changes.

    A kind stores its settings and builds through rebuild() on the calling (control) thread;
    the build itself runs without the lock, and only the finished samples are swapped in
    under it. When render() meets another rate, the kind asks its worker for samples at that
    rate and plays silence until they are swapped in. A build that a newer rebuild() has
    overtaken is thrown away, so the last settings always win.

    Concrete kinds call stopRebuilds() first thing in their destructor. */
class BufferedSignalGenerator : public ISignalGenerator
{
public:
    ~BufferedSignalGenerator() override;

    /** The rate (Hz) the samples were built for, 0 before the first build. */
    float getSampleRate() const;

    /** True while there are samples to play. */
    bool hasSamples() const;

protected:
    /** One array per channel of the kind (one for all kinds but the file), all of the same
        length, and per channel the largest magnitude with its sign (filled by kinds that
        need it). */
    struct Samples
    {
        std::vector<std::vector<float>> channels;
        std::vector<float> peaks;
    };

    BufferedSignalGenerator();

    /** Control or worker thread, lock not held: builds the samples of the kind's current
        settings (read under the lock) at sampleRate; false when they cannot be built. */
    virtual bool build (int sampleRate, Samples& out) = 0;

    /** Lock held: called after new samples (or none) were swapped in. */
    virtual void samplesInstalled() {}

    /** Control thread. Under the lock runs storeSettings, empties the read positions and
        discards the samples; then builds for sampleRate and swaps the result in. Returns the
        build's result. */
    bool rebuild (int sampleRate, const std::function<void()>& storeSettings);

    /** Audio thread, lock held: true when the samples are for sampleRate. Otherwise asks the
        worker for a build at that rate, writes numSamples zeros to out and returns false. */
    bool isBuiltFor (int sampleRate, float* out, int numSamples) noexcept;

    /** Audio thread: the shared render of the one-channel kinds: channel 0's samples in a loop
        with the gain, the channel's own read position. */
    void renderLooped (float* out, int numSamples, int channel, int sampleRate) noexcept;

    void stopRebuilds();

    Samples samples;   // guarded by the lock
    int builtRate = 0;

private:
    void rebuildOnWorker (int sampleRate);
    void install (int sampleRate, juce::uint32 buildGeneration, bool built, Samples& fresh);

    juce::uint32 generation = 0;
    GeneratorRebuildThread worker;
};
