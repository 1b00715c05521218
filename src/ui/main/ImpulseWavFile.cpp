#include "ui/main/ImpulseWavFile.h"

#include "audio/AudioFileInfo.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
bool is (const char* bytes, const char* name)
{
    return std::memcmp (bytes, name, 4) == 0;
}

/** Whether a WAV chunk holds what the framework's reader takes for granted when it reads it:
    it computes with these sizes and rates in plain int arithmetic, unchecked. A format chunk
    with its sample rate, a "ds64" chunk whose lengths fit the file (its data length stands
    for the data chunk's, which is kept in dataLength), and a cue label list ("LIST" "adtl")
    whose entries fit the list and are long enough for their fixed fields. */
bool riffChunkIsSound (juce::FileInputStream& in, const char* id, juce::uint32 size, juce::int64 fileSize,
                       juce::int64& dataLength)
{
    if (is (id, "fmt "))
    {
        if (size < 16)
            return false;
        in.skipNextBytes (4);
        return in.readInt() > 0;   // the reader divides by it
    }
    if (is (id, "ds64"))
    {
        if (size < 28)
            return false;
        const auto riffLength = in.readInt64();
        dataLength = in.readInt64();
        return riffLength >= 0 && riffLength <= fileSize && dataLength >= 0 && dataLength <= fileSize;
    }
    if (is (id, "LIST") && size >= 4)
    {
        char type[4] {};
        in.read (type, 4);
        if (! is (type, "adtl"))
            return true;
        for (juce::int64 left = (juce::int64) size - 4; left > 0;)
        {
            char entry[4] {};
            if (left < 8 || in.read (entry, 4) != 4)
                return false;
            const auto length = (juce::uint32) in.readInt();
            left -= 8;
            const juce::uint32 fixed = is (entry, "ltxt") ? 20 : is (entry, "labl") || is (entry, "note") ? 4 : 0;
            const auto padded = (juce::int64) length + (length & 1);
            if (length < fixed || padded > left)
                return false;
            in.skipNextBytes (padded);
            left -= padded;
        }
    }
    return true;
}

/** Whether every chunk of a WAV (RIFF, RF64) or AIFF file fits in the file, up to the sample
    data, whose length is checked against the header later, and holds what the framework's
    reader assumes of it (riffChunkIsSound). The readers allocate what a metadata chunk
    ("bext", "smpl", "inst", "cue ", "INST") claims before reading it, and walk on after the
    sample data of an RF64 file by the length its "ds64" chunk gives. Other files are left to
    the readers, which refuse them. */
bool chunksFitTheFile (const juce::File& file, juce::int64 fileSize)
{
    juce::FileInputStream in (file);
    char form[4] {};
    if (! in.openedOk() || in.read (form, 4) != 4)
        return false;
    const bool bigEndian = is (form, "FORM");
    const bool rf64 = is (form, "RF64");
    if (! bigEndian && ! rf64 && ! is (form, "RIFF"))
        return true;
    juce::int64 rf64DataLength = 0;
    in.setPosition (12);
    while (in.getPosition() + 8 <= fileSize)
    {
        char id[4] {};
        in.read (id, 4);
        const auto size = (juce::uint32) (bigEndian ? in.readIntBigEndian() : in.readInt());
        const auto start = in.getPosition();
        const bool samples = is (id, "data") || is (id, "SSND");
        if (rf64 && samples && rf64DataLength > 0)
        {
            in.setPosition (start + rf64DataLength + (rf64DataLength & 1));
            continue;
        }
        if ((juce::int64) size > fileSize - start)
            return samples;
        // The reader hands a metadata chunk's size on as an int; its reader of AIFF category
        // tags reads past the last tag (see AudioFileInfo::hasChunksWithinStream).
        if (! samples && size >= (juce::uint32) std::numeric_limits<int>::max())
            return false;
        if (bigEndian && (is (id, "cate") || ! AudioFileInfo::aiffListFitsChunk (in, id, size)))
            return false;
        if (! bigEndian && ! riffChunkIsSound (in, id, size, fileSize, rf64DataLength))
            return false;
        in.setPosition (start + size + (size & 1));
    }
    return true;
}

/** The metadata as the framework's writer can take it. The WAV reader keeps a "smpl" or
    "cue " chunk's count as the file states it but only the entries that fit the chunk, and the
    writer sizes its chunk from that count: a file claiming 2^31 loops (which reads back as a
    negative int there) or a billion cue points would have it allocate gigabytes. A count that
    is not the number of entries the file held becomes that number. (An AIFF file's two loops
    are held as a type and marker ids, so each kind is counted by a field both readers set.) */
juce::StringPairArray writableMetadata (const juce::StringPairArray& metadata)
{
    struct CountedEntries { const char* countKey; const char* prefix; const char* firstField; };
    static constexpr CountedEntries counted[] = { { "NumSampleLoops", "Loop", "Type" },
                                                  { "NumCuePoints", "Cue", "Identifier" } };
    auto writable = metadata;
    for (const auto& entries : counted)
    {
        if (! metadata.containsKey (entries.countKey))
            continue;
        int held = 0;
        while (metadata.containsKey (entries.prefix + juce::String (held) + entries.firstField))
            ++held;
        if (metadata.getValue (entries.countKey, {}).getLargeIntValue() != held)
            writable.set (entries.countKey, juce::String (held));
    }
    return writable;
}

bool isSampleRateAccepted (double rate)
{
    return rate >= ImpulseWavFile::minSampleRate && rate <= ImpulseWavFile::maxSampleRate;   // false for NaN
}
}

namespace ImpulseWavFile
{
int toInt32 (double x) noexcept
{
    if (x <= -1.0)
        return std::numeric_limits<int>::min();
    if (x >= 1.0)
        return std::numeric_limits<int>::max();
    return (int) std::nearbyint (x * 2147483647.0);   // the default rounding mode: half to even
}

bool write (const juce::File& file, const double* samples, int count, double sampleRate, int bitDepth,
            const juce::StringPairArray& metadata)
{
    if (samples == nullptr || count <= 0 || ! isSampleRateAccepted (sampleRate))
        return false;
    if (! file.getParentDirectory().createDirectory())
        return false;
    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);
    {
        auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile());
        if (! stream->openedOk())
            return false;
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, 1, bitDepth, writableMetadata (metadata), 0));
        if (writer == nullptr)
            return false;
        stream.release();   // the writer owns it now

        constexpr int block = 65536;
        const bool isFloat = bitDepth == 32;
        std::vector<int> integers ((size_t) juce::jmin (count, block));
        std::vector<float> floats ((size_t) juce::jmin (count, block));
        for (int start = 0; start < count; start += block)
        {
            const int n = juce::jmin (block, count - start);
            bool written = false;
            if (isFloat)
            {
                for (int i = 0; i < n; ++i)
                    floats[(size_t) i] = (float) juce::jlimit (-1.0, 1.0, samples[start + i]);
                const float* channel = floats.data();
                written = writer->writeFromFloatArrays (&channel, 1, n);
            }
            else
            {
                for (int i = 0; i < n; ++i)
                    integers[(size_t) i] = toInt32 (samples[start + i]);
                const int* channel = integers.data();
                written = writer->write (&channel, n);
            }
            if (! written)
                return false;
        }
        if (! writer->flush())
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}

bool read (const juce::File& file, Contents& out)
{
    const juce::int64 fileSize = file.getSize();
    if (fileSize <= 0 || ! chunksFitTheFile (file, fileSize))
        return false;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return false;
    const juce::int64 length = reader->lengthInSamples;
    const int channels = (int) reader->numChannels;
    const int bytesPerSample = juce::jmax (1, (int) reader->bitsPerSample / 8);
    // The header's claims against what the file holds, before anything is allocated.
    if (length <= 0 || length > maxSamples || channels <= 0 || channels > 64 || ! isSampleRateAccepted (reader->sampleRate)
        || length * channels * bytesPerSample > fileSize)
        return false;

    Contents contents;
    contents.samples.resize ((size_t) length);
    constexpr int block = 16384;
    juce::AudioBuffer<float> buffer (1, (int) juce::jmin<juce::int64> (block, length));
    for (juce::int64 start = 0; start < length; start += block)
    {
        const int n = (int) juce::jmin<juce::int64> (block, length - start);
        if (! reader->read (&buffer, 0, n, start, true, false))
            return false;
        const float* channel = buffer.getReadPointer (0);
        // A float file may hold NaN, which no comparison clips and no integer depth can hold.
        for (int i = 0; i < n; ++i)
            contents.samples[(size_t) (start + i)] = std::isnan (channel[i]) ? 0.0 : juce::jlimit (-1.0, 1.0, (double) channel[i]);
    }
    contents.sampleRate = reader->sampleRate;
    contents.bitDepth = (int) reader->bitsPerSample;
    contents.metadata = reader->metadataValues;
    out = std::move (contents);
    return true;
}
}
