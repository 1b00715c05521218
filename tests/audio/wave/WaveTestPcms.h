#pragma once

#include "TestSupport.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <array>
#include <atomic>
#include <string>

namespace wavetest
{
// Product names of the PCMs in the test configuration, as the device type lists them.
extern const juce::String nullName;         // type null; described with trailing spaces
extern const juce::String recorderName;     // type file, reads the input ramp
extern const juce::String playerName;       // type file, writes what is played
extern const juce::String brokenName;       // type file over a PCM that does not exist
constexpr int rampFrames = 64 * 2048;       // frames in the input ramp

/** Points ALSA at a configuration of its own (no sound card needed) in a fresh folder:
    a null PCM, a file PCM that records from a ramp (left code n, right code -n, 24-bit,
    for frame n) and one that plays into a file, a broken one, and a second null PCM
    described like the player. Restores the previous configuration afterwards. */
class ScopedTestPcms
{
public:
    ScopedTestPcms();
    ~ScopedTestPcms();

    juce::File getPlayedFile() const;

private:
    vantor::test::ScopedFreshHome home;
    std::string previousConfigPath;
    bool hadConfigPath = false;
};

/** The 24-bit code of a sample (rounded). */
int codeOf (float sample);

/** Records the shape of every block it gets (up to the capacity) on the audio thread:
    channel and sample counts, the code of each channel's first sample and whether the
    channel counts up (or down) by one code per sample. */
class RecordingCallback : public juce::AudioIODeviceCallback
{
public:
    struct Block
    {
        int channels = 0;
        int samples = 0;
        std::array<int, 2> first {};
        std::array<bool, 2> ramp {};
    };

    static constexpr int capacity = 256;

    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                           int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext&) override;
    void audioDeviceAboutToStart (juce::AudioIODevice*) override { ++starts; }
    void audioDeviceStopped() override { ++stops; }

    /** Holds the stream thread inside the callback once this many blocks are recorded,
        until release (or until the thread is asked to end). */
    void holdAfter (int blockCount) { holdAt = blockCount; }
    void release() { holdAt = capacity + 1; }

    bool waitForBlocks (int count, int timeoutMs = 10000) const;
    int getCount() const { return count.load(); }
    const Block& getBlock (int index) const { return blocks[(size_t) index]; }

    std::atomic<int> starts { 0 }, stops { 0 };

private:
    std::array<Block, capacity> blocks {};
    std::atomic<int> count { 0 };
    std::atomic<int> holdAt { capacity + 1 };
};

/** Plays a ramp on the audio thread: frame n of the stream gets left code n and right
    code -(n + 1) (24-bit); counts the blocks it rendered. */
class RampPlayer : public juce::AudioIODeviceCallback
{
public:
    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                           int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext&) override;
    void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
    void audioDeviceStopped() override {}

    bool waitForBlocks (int count, int timeoutMs = 10000) const;
    int getBlocks() const { return blocks.load(); }

private:
    std::atomic<int> blocks { 0 };
    int nextFrame = 0;
};
}
