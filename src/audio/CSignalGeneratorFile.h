#pragma once

#include "audio/BufferedSignalGenerator.h"

#include <juce_audio_formats/juce_audio_formats.h>

/** An audio file ("File", WAV or AIFF) decoded once, resampled to the device rate, optionally
    normalised per channel, and played in a loop without a gap.

    load() decodes the whole file on the calling thread; after a change of the device rate the
    worker decodes it again for the new rate while the kind plays silence, so playing never
    touches the disk. Each channel of the file is played by the channel index of the same
    number (the device callback asks for channel 0, the file's first channel). Samples beyond
    full scale are clipped to +-1. Memory: 4 bytes per sample and channel at the device rate. */
class CSignalGeneratorFile final : public BufferedSignalGenerator
{
public:
    /** The localiser's alert key that callers show when a file cannot be played. */
    static inline const juce::String invalidFileAlertKey { "InvalidAudioFile" };

    CSignalGeneratorFile() = default;
    ~CSignalGeneratorFile() override { stopRebuilds(); }

    /** Decoded samples of all channels together at most: 512 MiB of floats, 23 minutes of
        stereo at 48 kHz. A header whose rate is far below the device's would otherwise make
        a small file decode into gigabytes. */
    static constexpr juce::int64 maximumDecodedSamples = juce::int64 (1) << 27;
    /** Channels a file may have. */
    static constexpr int maximumChannels = 64;

    /** Decodes the file at an absolute path for sampleRate (Hz). False, with nothing to play,
        when the file is missing, unreadable, empty, reports no sample rate, claims more
        samples than it holds, has more channels than maximumChannels, samples of other than
        8, 16, 24 or 32 bits, or would decode into more than maximumDecodedSamples; callers then
        show invalidFileAlertKey. */
    bool load (const juce::String& path, int sampleRate);

    /** With the flag set, each channel plays at 1 / |its peak| times the gain (a silent
        channel at the gain alone). */
    void setNormalize (bool shouldNormalise);

    /** Audio thread. Nothing unless the file has the channel. */
    void render (float* out, int numSamples, int channel, int sampleRate) override;

    juce::String getName() const override { return "File"; }

    /** The number of channels and the length in samples of the decoded file (0 when none). */
    int getNumChannels() const;
    int getLengthInSamples() const;

    /** Decodes everything the reader holds into one array per channel at sampleRate, clipped
        to +-1, with each channel's peak (largest magnitude, with its sign). Refuses a reader
        without a positive rate, channels or samples, one that claims more sample frames than
        its stream holds, and one beyond the bounds above. */
    static bool decode (juce::AudioFormatReader& reader, int sampleRate, std::vector<std::vector<float>>& channels,
                        std::vector<float>& peaks);

    /** The length in samples per channel that decode would make, or -1 when decode would
        refuse the reader for its rate, channels, bit depth or length. */
    static juce::int64 decodedLength (const juce::AudioFormatReader& reader, int sampleRate);

private:
    bool build (int sampleRate, Samples& out) override;
    void samplesInstalled() override;
    void updateNormalisationGains();

    juce::String path;
    bool normalise = false;
    std::vector<float> normalisationGains;   // one per channel; 0 entries play at the gain alone
};
