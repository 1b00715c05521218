#include "audio/CSignalGeneratorFile.h"

#include "audio/AudioFileInfo.h"


bool CSignalGeneratorFile::load (const juce::String& newPath, int sampleRate)
{
    return rebuild (sampleRate, [&] { path = newPath; });
}

bool CSignalGeneratorFile::build (int sampleRate, Samples& out)
{
    juce::String filePath;
    {
        const juce::ScopedLock sl (lock);
        filePath = path;
    }

    if (sampleRate <= 0)
        return false;
    auto reader = AudioFileInfo().createReader (filePath);
    return reader != nullptr && decode (*reader, sampleRate, out.channels, out.peaks);
}

juce::int64 CSignalGeneratorFile::decodedLength (const juce::AudioFormatReader& reader, int sampleRate)
{
    const double fileRate = reader.sampleRate;
    const int numChannels = (int) reader.numChannels;
    const juce::int64 fileLength = reader.lengthInSamples;
    // A rate of 0 would make the length below infinite. The framework's WAV and AIFF readers
    // decode 8, 16, 24 and 32 bits a sample only: with fewer a frame has 0 bytes, by which the
    // AIFF reader divides; a frame beyond their 5760-byte block (a header's 65296 bits) never
    // fits it and their read loop never ends; other depths are read as nothing.
    const auto bits = reader.bitsPerSample;
    if (! (fileRate > 0.0) || sampleRate <= 0 || numChannels <= 0 || numChannels > maximumChannels || fileLength <= 0
        || (bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return -1;

    // Headers may claim more than the file holds: check the claim before allocating for it.
    if (reader.input != nullptr)
    {
        const juce::int64 bytesPerFrame = (juce::int64) numChannels * (bits / 8);
        if (fileLength > reader.input->getTotalLength() / bytesPerFrame)
            return -1;
    }

    const double length = std::round ((double) fileLength * sampleRate / fileRate);
    if (! (length >= 1.0 && length * numChannels <= (double) maximumDecodedSamples))
        return -1;
    return (juce::int64) length;
}

bool CSignalGeneratorFile::decode (juce::AudioFormatReader& reader, int sampleRate, std::vector<std::vector<float>>& channels,
                                   std::vector<float>& peaks)
{
    const auto length = decodedLength (reader, sampleRate);
    if (length < 0)
        return false;
    const double fileRate = reader.sampleRate;
    const int numChannels = (int) reader.numChannels;
    const int numSamples = (int) length;

    std::vector<std::vector<float>> decoded;
    try
    {
        decoded.assign ((size_t) numChannels, std::vector<float> ((size_t) numSamples, 0.0f));
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }

    // The framework's playback chain: a reader source (no looping) and a resampling source of
    // the file's channel count, pulled in blocks straight into the channel arrays.
    juce::AudioFormatReaderSource readerSource (&reader, false);
    juce::ResamplingAudioSource resampler (&readerSource, false, numChannels);
    resampler.setResamplingRatio (fileRate / sampleRate);
    const int blockSize = juce::jmin (65536, numSamples);
    resampler.prepareToPlay (blockSize, sampleRate);

    std::vector<float*> pointers ((size_t) numChannels);
    for (int done = 0; done < numSamples;)
    {
        const int run = juce::jmin (blockSize, numSamples - done);
        for (int c = 0; c < numChannels; ++c)
            pointers[(size_t) c] = decoded[(size_t) c].data() + done;
        juce::AudioBuffer<float> view (pointers.data(), numChannels, run);
        resampler.getNextAudioBlock (juce::AudioSourceChannelInfo (&view, 0, run));
        done += run;
    }
    resampler.releaseResources();

    std::vector<float> channelPeaks;
    for (auto& channel : decoded)
    {
        float peak = 0.0f;
        for (auto& sample : channel)
        {
            sample = juce::jlimit (-1.0f, 1.0f, sample);
            if (std::abs (sample) > std::abs (peak))
                peak = sample;
        }
        channelPeaks.push_back (peak);
    }

    channels = std::move (decoded);
    peaks = std::move (channelPeaks);
    return true;
}

void CSignalGeneratorFile::setNormalize (bool shouldNormalise)
{
    const juce::ScopedLock sl (lock);
    normalise = shouldNormalise;
    updateNormalisationGains();
}

// Lock held.
void CSignalGeneratorFile::samplesInstalled()
{
    updateNormalisationGains();
}

// Lock held. Made on control and worker threads, so that render only reads them.
void CSignalGeneratorFile::updateNormalisationGains()
{
    normalisationGains.assign (samples.peaks.size(), 1.0f);
    if (! normalise)
        return;
    for (size_t c = 0; c < samples.peaks.size(); ++c)
        if (samples.peaks[c] != 0.0f)
            normalisationGains[c] = 1.0f / std::abs (samples.peaks[c]);
}

int CSignalGeneratorFile::getNumChannels() const
{
    const juce::ScopedLock sl (lock);
    return (int) samples.channels.size();
}

int CSignalGeneratorFile::getLengthInSamples() const
{
    const juce::ScopedLock sl (lock);
    return samples.channels.empty() ? 0 : (int) samples.channels.front().size();
}

// Audio thread.
void CSignalGeneratorFile::render (float* out, int numSamples, int channel, int sampleRate)
{
    if (out == nullptr || numSamples <= 0 || ! isTrackedChannel (channel))
        return;

    const juce::ScopedLock sl (lock);
    if (! isBuiltFor (sampleRate, out, numSamples) || channel >= (int) samples.channels.size())
        return;

    const auto& data = samples.channels[(size_t) channel];
    if (data.empty())
        return;

    const float normalisation = (size_t) channel < normalisationGains.size() ? normalisationGains[(size_t) channel] : 0.0f;
    const float g = normalisation != 0.0f ? gain * normalisation : gain;
    setReadPosition (channel, playLooped (data.data(), (int) data.size(), g, out, numSamples, getReadPosition (channel)));
}
