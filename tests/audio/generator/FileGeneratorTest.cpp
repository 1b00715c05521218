// The file kind and AudioFileInfo: WAV and AIFF played as written, resampled, normalised and
// clipped; files that cannot be played refused before anything is allocated for them.

#include "SignalMeasures.h"
#include "TestSupport.h"

#include "audio/AudioFileInfo.h"
#include "audio/CSignalGeneratorFile.h"

using namespace vantor::test;

namespace
{
using Channels = std::vector<std::vector<float>>;

/** Writes the channels as a WAV or AIFF file of that rate and depth. */
void writeAudioFile (const juce::File& file, const Channels& channels, double rate, int bits)
{
    std::unique_ptr<juce::AudioFormat> format;
    if (file.hasFileExtension ("aiff"))
        format = std::make_unique<juce::AiffAudioFormat>();
    else
        format = std::make_unique<juce::WavAudioFormat>();

    file.deleteFile();
    auto stream = file.createOutputStream();
    ASSERT_NE (stream, nullptr);
    std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(), rate, (unsigned int) channels.size(), bits, {}, 0));
    ASSERT_NE (writer, nullptr);
    stream.release();   // the writer owns it now

    std::vector<const float*> pointers;
    for (const auto& c : channels)
        pointers.push_back (c.data());
    ASSERT_TRUE (writer->writeFromFloatArrays (pointers.data(), (int) channels.size(), (int) channels[0].size()));
}

/** Puts a chunk holding the text right after a WAV file's "WAVE" header, as recorders put
    their iXML and aXML chunks, and mends the RIFF size. */
void insertWavChunk (const juce::File& file, const char* id, const juce::String& text)
{
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto* begin = static_cast<const char*> (bytes.getData());
    const auto size = text.getNumBytesAsUTF8();

    juce::MemoryOutputStream out;
    out.write (begin, 4);
    out.writeInt ((int) (bytes.getSize() - 8 + 8 + size + (size & 1)));
    out.write (begin + 8, 4);
    out.write (id, 4);
    out.writeInt ((int) size);
    out.write (text.toRawUTF8(), size);
    if ((size & 1) != 0)
        out.writeByte (0);
    out.write (begin + 12, bytes.getSize() - 12);
    ASSERT_TRUE (file.replaceWithData (out.getData(), out.getDataSize()));
}

/** n samples k / 1024 (k = 1, 2, ... wrapping at 512): exact in 16 bits. */
std::vector<float> ramp (int n, float scale = 1.0f)
{
    std::vector<float> samples;
    for (int i = 0; i < n; ++i)
        samples.push_back (scale * (float) (i % 512 + 1) / 1024.0f);
    return samples;
}

std::vector<float> looped (const std::vector<float>& data, int n, float g)
{
    std::vector<float> out;
    for (int i = 0; i < n; ++i)
        out.push_back (data[(size_t) i % data.size()] * g);
    return out;
}

/** A reader over nothing that claims whatever the test wants; its samples are all 0.25. */
class ClaimingReader : public juce::AudioFormatReader
{
public:
    ClaimingReader (double rate, int channels, juce::int64 length, size_t streamBytes, unsigned int bits = 32)
        : juce::AudioFormatReader (new juce::MemoryInputStream (juce::MemoryBlock (streamBytes), true), "Claims")
    {
        sampleRate = rate;
        numChannels = (unsigned int) channels;
        lengthInSamples = length;
        bitsPerSample = bits;
        usesFloatingPointData = true;
    }

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64, int numSamples) override
    {
        for (int c = 0; c < numDestChannels; ++c)
            if (destChannels[c] != nullptr)
                std::fill_n (reinterpret_cast<float*> (destChannels[c]) + startOffsetInDestBuffer, numSamples, 0.25f);
        return true;
    }
};

class FileGeneratorTest : public ::testing::Test
{
protected:
    juce::File fileNamed (const juce::String& name) { return folder.getChildFile (name); }

    juce::TemporaryFile temporary { "generator" };
    juce::File folder = [this]
    {
        temporary.getFile().createDirectory();
        return temporary.getFile();
    }();
};
}

TEST_F (FileGeneratorTest, WavAndAiffPlayAsWrittenAtTheirOwnRateAndLoopWithoutAGap)
{
    struct Case
    {
        const char* name;
        int bits;
    };
    const Case cases[] = { { "ramp16.wav", 16 }, { "ramp24.aiff", 24 }, { "ramp32.wav", 32 } };

    const Channels written { ramp (1000), ramp (1000, -0.5f) };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = fileNamed (c.name);
        writeAudioFile (file, written, 48000.0, c.bits);

        CSignalGeneratorFile generator;
        ASSERT_TRUE (generator.load (file.getFullPathName(), 48000));
        EXPECT_EQ (generator.getNumChannels(), 2);
        EXPECT_EQ (generator.getLengthInSamples(), 1000);
        EXPECT_EQ (generator.getName(), "File");

        EXPECT_EQ (renderSignal (generator, 2500, 48000, 300, 0), looped (written[0], 2500, 1.0f));
        EXPECT_EQ (renderSignal (generator, 1500, 48000, 256, 1), looped (written[1], 1500, 1.0f));

        std::vector<float> untouched (64, 7.0f);
        generator.render (untouched.data(), 64, 2, 48000);
        EXPECT_EQ (untouched, std::vector<float> (64, 7.0f));
    }
}

TEST_F (FileGeneratorTest, AFileAtAnotherRateIsResampledToTheDeviceRate)
{
    std::vector<float> tone;
    for (int i = 0; i < 44100; ++i)
        tone.push_back (0.5f * (float) std::sin (2.0 * M_PI * 1000.0 * i / 44100.0));
    const auto file = fileNamed ("tone44k.wav");
    writeAudioFile (file, { tone }, 44100.0, 24);

    AudioFileInfo info;
    EXPECT_EQ (info.getSampleRate (file.getFullPathName()), 44100.0);

    CSignalGeneratorFile generator;
    ASSERT_TRUE (generator.load (file.getFullPathName(), 48000));
    EXPECT_EQ (generator.getLengthInSamples(), 48000);   // round (44100 * 48000 / 44100)

    const auto played = renderSignal (generator, 48000, 48000);
    EXPECT_NEAR (decibels (toneAmplitude (played.data(), played.size(), 1000.0, 48000.0)), decibels (0.5), 0.1);

    const auto shortFile = fileNamed ("short44k.wav");
    writeAudioFile (shortFile, { ramp (1000) }, 44100.0, 16);
    ASSERT_TRUE (generator.load (shortFile.getFullPathName(), 48000));
    EXPECT_EQ (generator.getLengthInSamples(), 1088);   // round (1088.435)
}

TEST_F (FileGeneratorTest, NormalisationPlaysEachChannelAtItsPeakAndASilentChannelAtTheGainAlone)
{
    const Channels written { ramp (600, 0.5f), std::vector<float> (600, 0.0f), ramp (600, -1.0f) };   // peaks 0.25, 0, -0.5
    const auto file = fileNamed ("three.wav");
    writeAudioFile (file, written, 48000.0, 16);

    CSignalGeneratorFile generator;
    ASSERT_TRUE (generator.load (file.getFullPathName(), 48000));

    struct Step
    {
        bool normalise;
        float gain;
        float expectedFactor[3];
    };
    const Step steps[] = {
        { false, 1.0f, { 1.0f, 1.0f, 1.0f } },
        { true, 1.0f, { 4.0f, 1.0f, 2.0f } },
        { true, 0.5f, { 2.0f, 0.5f, 1.0f } },
        { false, 0.5f, { 0.5f, 0.5f, 0.5f } },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (juce::String (step.normalise ? "normalised, gain " : "as written, gain ") + juce::String (step.gain));
        generator.setNormalize (step.normalise);
        generator.setGain (step.gain);
        generator.reset();
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ (renderSignal (generator, 600, 48000, 600, c), looped (written[(size_t) c], 600, step.expectedFactor[c]));
    }
}

TEST_F (FileGeneratorTest, SamplesBeyondFullScaleAreClippedToIt)
{
    const auto file = fileNamed ("loud.wav");
    writeAudioFile (file, { { 0.5f, 1.5f, -2.0f, -0.25f } }, 48000.0, 32);

    CSignalGeneratorFile generator;
    ASSERT_TRUE (generator.load (file.getFullPathName(), 48000));
    EXPECT_EQ (renderSignal (generator, 4, 48000), (std::vector<float> { 0.5f, 1.0f, -1.0f, -0.25f }));
}

TEST_F (FileGeneratorTest, FilesThatCannotBePlayedAreRefusedAndPlayNothing)
{
    const auto text = fileNamed ("notes.wav");
    text.replaceWithText ("not audio at all");

    // A header that claims a second of samples in a file that holds a few of them.
    const auto truncated = fileNamed ("truncated.wav");
    writeAudioFile (truncated, { std::vector<float> (48000, 0.25f) }, 48000.0, 16);
    juce::MemoryBlock head;
    truncated.loadFileAsData (head);
    head.setSize (1000);
    truncated.replaceWithData (head.getData(), head.getSize());

    // A WAV header whose rate field is 0.
    const auto noRate = fileNamed ("norate.wav");
    writeAudioFile (noRate, { ramp (100) }, 48000.0, 16);
    juce::MemoryBlock bytes;
    noRate.loadFileAsData (bytes);
    auto* begin = static_cast<char*> (bytes.getData());
    const char tag[] = "fmt ";
    auto* fmt = std::search (begin, begin + bytes.getSize(), tag, tag + 4);
    ASSERT_LT (fmt + 16, begin + bytes.getSize());
    std::fill_n (fmt + 12, 4, 0);   // after the chunk header and the format tag and channel count: nSamplesPerSec
    noRate.replaceWithData (bytes.getData(), bytes.getSize());

    const juce::String paths[] = {
        "",
        "relative/file.wav",
        fileNamed ("missing.wav").getFullPathName(),
        text.getFullPathName(),
        truncated.getFullPathName(),
        noRate.getFullPathName(),
    };
    for (const auto& path : paths)
    {
        SCOPED_TRACE (path);
        CSignalGeneratorFile generator;
        EXPECT_FALSE (generator.load (path, 48000));
        EXPECT_FALSE (generator.hasSamples());

        std::vector<float> block (64, 7.0f);
        generator.render (block.data(), 64, 0, 48000);
        EXPECT_EQ (block, std::vector<float> (64, 7.0f));
    }
    EXPECT_EQ (CSignalGeneratorFile::invalidFileAlertKey, "InvalidAudioFile");
}

TEST (FileDecoding, AReaderWithoutARateOrClaimingMoreThanItsStreamHoldsIsRefusedBeforeAllocating)
{
    struct Case
    {
        const char* name;
        double rate;
        int channels;
        juce::int64 length;
        size_t streamBytes;
        bool decoded;
        unsigned int bits = 32;
    };
    const Case cases[] = {
        { "honest", 48000.0, 2, 10, 80, true },
        { "rate 0", 0.0, 2, 10, 80, false },
        { "negative rate", -48000.0, 2, 10, 80, false },
        { "no channels", 48000.0, 0, 10, 80, false },
        { "no samples", 48000.0, 2, 0, 80, false },
        { "a billion frames in 80 bytes", 48000.0, 2, 1'000'000'000, 80, false },
        { "4000 frames at 1 Hz: 768 MB at the device rate", 1.0, 1, 4000, 16000, false },
        { "more channels than a file may have", 48000.0, CSignalGeneratorFile::maximumChannels + 1, 10, 4000, false },
        { "8 bits", 48000.0, 2, 10, 20, true, 8 },
        { "24 bits", 48000.0, 2, 10, 60, true, 24 },
        { "12 bits: no decoder for them", 48000.0, 2, 10, 80, false, 12 },
        { "64 bits: no decoder for them", 48000.0, 2, 10, 160, false, 64 },
        { "a header's 0xff10 read as a negative depth", 48000.0, 1, 10, 80, false, (unsigned int) -240 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ClaimingReader reader (c.rate, c.channels, c.length, c.streamBytes, c.bits);
        Channels channels { { 9.0f } };
        std::vector<float> peaks { 9.0f };
        EXPECT_EQ (CSignalGeneratorFile::decode (reader, 48000, channels, peaks), c.decoded);
        if (c.decoded)
        {
            EXPECT_EQ (channels, Channels (2, std::vector<float> (10, 0.25f)));
            EXPECT_EQ (peaks, (std::vector<float> { 0.25f, 0.25f }));
        }
        else
        {
            EXPECT_EQ (channels, Channels { { 9.0f } });
        }
    }
}

TEST_F (FileGeneratorTest, WavFilesWithAbsurdRatesOrChunkSizesAreRefusedBeforeTheyAreRead)
{
    // 8 kB of samples whose header says 1 Hz (rate and byte rate patched after writing).
    const auto slow = fileNamed ("one-hertz.wav");
    writeAudioFile (slow, { std::vector<float> (4000, 0.25f) }, 8000.0, 16);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (slow.loadFileAsData (bytes));
    auto* begin = static_cast<char*> (bytes.getData());
    const char tag[] = "fmt ";
    auto* fmt = std::search (begin, begin + bytes.getSize(), tag, tag + 4);
    ASSERT_LT (fmt + 20, begin + bytes.getSize());
    const char oneHertz[8] = { 1, 0, 0, 0, 2, 0, 0, 0 };   // nSamplesPerSec 1, nAvgBytesPerSec 2
    std::copy (oneHertz, oneHertz + 8, fmt + 12);
    ASSERT_TRUE (slow.replaceWithData (bytes.getData(), bytes.getSize()));

    // 69 bytes: a format chunk, then a sampler chunk that claims 975 MB.
    juce::MemoryOutputStream claim;
    claim.write ("RIFF", 4);
    claim.writeInt (61);
    claim.write ("WAVEfmt ", 8);
    claim.writeInt (16);
    claim.writeShort (1);          // PCM
    claim.writeShort (1);          // mono
    claim.writeInt (48000);
    claim.writeInt (96000);
    claim.writeShort (2);
    claim.writeShort (16);
    claim.write ("smpl", 4);
    claim.writeInt (975'000'000);
    for (int i = 0; i < 25; ++i)
        claim.writeByte (0);
    ASSERT_EQ (claim.getDataSize(), 69u);
    const auto huge = fileNamed ("huge-chunk.wav");
    ASSERT_TRUE (huge.replaceWithData (claim.getData(), claim.getDataSize()));

    // Files the fuzzer found. Those whose chunks reach past their end are never handed to the
    // framework's reader; the others are refused for the sample size their header gives.
    const struct
    {
        const char* name;
        bool chunksPastTheirEnd;
    } found[] = {
        // Samples of 0 bits: a frame of 0 bytes, by which the framework's reader divides.
        { "zero-bits.aiff", false },
        // Samples of 65296 bits (0xff10): a frame larger than the framework's read block, whose
        // read loop then never advances.
        { "huge-sample-size.aiff", false },
        // Apple category tags whose last tag the framework's reader reads past the chunk.
        { "category-tags.aiff", true },
        // A marker chunk of 255 bytes that counts 65535 markers: the framework's reader would
        // make four texts for each, read past the chunk.
        { "marker-count.aiff", true },
        // An empty category chunk: the reader still reads a first tag.
        { "empty-category-chunk.aiff", true },
        // A WAV whose format claims 21053 channels: the framework's reader names the channels
        // past its speakers with values its enumeration does not hold.
        { "unnamed-channels.wav", true },
        // iXML, then aXML, text that is not UTF-8: the framework's XML parser walks past its end.
        { "invalid-ixml.wav", true },
        { "invalid-axml.wav", true },
        // An iXML text ending in an unfinished entity ("&#XM&"): the framework's XML parser
        // reads it past the end of the text.
        { "unfinished-entity.wav", true },
        // iXML texts the framework's XML parser never comes back from: a processing instruction
        // inside an element with text after it loops for ever; an entity of the document's
        // type that names itself recurses until the stack overflows.
        { "instruction-in-element.wav", true },
        { "self-named-entity.wav", true },
    };
    std::vector<juce::File> refused { slow, huge };
    for (const auto& f : found)
    {
        const auto file = testDataFile (VANTOR_TEST_DATA_DIR, f.name);
        ASSERT_TRUE (file.existsAsFile()) << f.name;
        if (f.chunksPastTheirEnd)
        {
            juce::FileInputStream in (file);
            EXPECT_FALSE (AudioFileInfo::hasChunksWithinStream (in)) << f.name << " never handed to the framework's reader";
        }
        refused.push_back (file);
    }

    for (const auto& file : refused)
    {
        SCOPED_TRACE (file.getFileName());
        CSignalGeneratorFile generator;
        EXPECT_FALSE (generator.load (file.getFullPathName(), 48000));
        EXPECT_FALSE (generator.hasSamples());
    }

    juce::MemoryInputStream stream (claim.getMemoryBlock(), true);
    EXPECT_FALSE (AudioFileInfo::hasChunksWithinStream (stream));
    EXPECT_EQ (stream.getPosition(), 0);
    AudioFileInfo info;
    EXPECT_EQ (info.getSampleRate (huge.getFullPathName()), 0.0);
    EXPECT_EQ (info.getLastError(), "Failed to recognize file type: " + huge.getFullPathName());

    // An honest file of either kind passes the check.
    for (const auto& name : { "honest.wav", "honest.aiff" })
    {
        const auto honest = fileNamed (name);
        writeAudioFile (honest, { ramp (100) }, 48000.0, 16);
        juce::FileInputStream in (honest);
        EXPECT_TRUE (AudioFileInfo::hasChunksWithinStream (in)) << name;
    }

    // So does a WAV with the iXML or aXML text a recorder writes: a declaration, instructions
    // and comments before the document, entities and CDATA in it. It plays.
    const struct
    {
        const char* id;
        const char* text;
    } metadata[] = {
        { "iXML", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?recorder take=\"3\"?>\n<!-- field recorder -->\n"
                  "<BWFXML><IXML_VERSION>1.61</IXML_VERSION><PROJECT>Hall &amp; Foyer</PROJECT>"
                  "<NOTE><![CDATA[<mic> 2 + 3]]></NOTE><!-- channels --><TRACK_LIST><TRACK_COUNT>1</TRACK_COUNT>"
                  "</TRACK_LIST></BWFXML>" },
        { "axml", "<?xml version=\"1.0\"?><ebucore:ebuCoreMain><ebucore:coreMetadata><ebucore:identifier>"
                  "<dc:identifier>ISRC:GBAAA0000001</dc:identifier></ebucore:identifier></ebucore:coreMetadata>"
                  "</ebucore:ebuCoreMain>" },
    };
    for (const auto& m : metadata)
    {
        SCOPED_TRACE (m.id);
        const auto recorded = fileNamed (juce::String ("recorded-") + m.id + ".wav");
        writeAudioFile (recorded, { ramp (100) }, 48000.0, 16);
        insertWavChunk (recorded, m.id, m.text);
        juce::FileInputStream in (recorded);
        EXPECT_TRUE (AudioFileInfo::hasChunksWithinStream (in));
        CSignalGeneratorFile generator;
        ASSERT_TRUE (generator.load (recorded.getFullPathName(), 48000));
        EXPECT_EQ (renderSignal (generator, 100, 48000), ramp (100));
    }
}

TEST_F (FileGeneratorTest, AudioFileInfoAnswersRateBitsAndLengthOrTheReasonItCannot)
{
    const auto file = fileNamed ("info.aiff");
    writeAudioFile (file, { ramp (1234), ramp (1234) }, 44100.0, 24);
    const auto text = fileNamed ("info.txt");
    text.replaceWithText ("text");

    AudioFileInfo info;
    EXPECT_TRUE (info.getLastError().isEmpty());
    EXPECT_EQ (info.getSampleRate (file.getFullPathName()), 44100.0);
    EXPECT_EQ (info.getBitsPerSample (file.getFullPathName()), 24);
    EXPECT_EQ (info.getLengthInSamples (file.getFullPathName()), 1234);
    EXPECT_TRUE (info.getLastError().isEmpty());

    EXPECT_EQ (info.getSampleRate (""), 0.0);
    EXPECT_EQ (info.getLastError(), "No file specified!");
    EXPECT_EQ (info.getBitsPerSample (text.getFullPathName()), 0);
    EXPECT_EQ (info.getLastError(), "Failed to recognize file type: " + text.getFullPathName());
    EXPECT_EQ (info.getLengthInSamples ("relative.wav"), 0);
    EXPECT_EQ (info.getLastError(), "Failed to recognize file type: relative.wav");
}
