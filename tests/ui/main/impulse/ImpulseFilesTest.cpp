// The impulse view's files: the impulse written as WAV at each depth (the exact data bytes),
// its broadcast-wave description and originator read back, saves that fail keeping the old
// file, loads of other layouts and formats, malformed headers refused without allocating what
// they claim, the metadata lines, decay markers kept through a file, and the two small
// components of the metadata window and the link toggle.

#include "ImpulseViewFixture.h"

#include "AllocationCounter.h"
#include "CountingPresenter.h"

#include "app/Localiser.h"
#include "ui/controlbar/panels/CInfoCtrl.h"
#include "ui/controlbar/panels/CLinkedCtrl.h"
#include "ui/main/ImpulseWavFile.h"

#include <limits>

using vantor::test::ImpulseViewFixture;
using vantor::test::runMessageLoopUntil;

namespace
{
// The result of the load is not checked: a file that cannot be read gives an empty block, so
// comparing two results means something once the file is known to exist.
juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

// Upper-case pairs with a space between them, so that a table row can spell out a chunk: the bytes
// 0, 0 and 128 give "00 00 80".
juce::String hex (const juce::MemoryBlock& block)
{
    juce::StringArray bytes;
    // The cast through uint8 matters where char is signed: 0x80 would otherwise reach toHexString
    // as -128 and print as eight digits.
    for (size_t i = 0; i < block.getSize(); ++i)
        bytes.add (juce::String::toHexString ((int) (juce::uint8) block[i]).paddedLeft ('0', 2).toUpperCase());
    return bytes.joinIntoString (" ");
}

/** A WAV header of 16-bit PCM claiming that many frames, then `present` bytes of data; an
    RF64 header (its sizes in a "ds64" chunk) when the claim does not fit 32 bits. */
juce::MemoryBlock craftedWav (juce::uint64 claimedFrames, int channels, size_t present, int rate = 48000)
{
    juce::MemoryOutputStream out;
    // Two bytes a sample: 100 mono frames claim 200 bytes, 2^40 mono frames claim 2^41. The
    // product is taken in 64 bits, as the large claims do not fit in 32.
    const juce::uint64 dataBytes = claimedFrames * (juce::uint64) channels * 2;
    const bool rf64 = dataBytes > 0xFFFFFFF0ull;
    out.write (rf64 ? "RF64" : "RIFF", 4);
    // The form's size counts what is really there: 4 bytes of "WAVE", 24 of the format chunk, 8 of
    // the data chunk's header and the data present. The false claim sits in the data chunk's size
    // alone. In an RF64 header, -1 (all bits set) refers the reader to "ds64".
    out.writeInt (rf64 ? -1 : (int) (36 + present));
    out.write ("WAVE", 4);
    // "ds64" has to be the first chunk after "WAVE". Its 28 bytes are three 64-bit sizes and an
    // empty table's count, which puts the data size at byte 28 of the file, where the "rf64.wav"
    // case patches it.
    if (rf64)
    {
        out.write ("ds64", 4);
        out.writeInt (28);
        out.writeInt64 ((juce::int64) (dataBytes + 36));
        out.writeInt64 ((juce::int64) dataBytes);
        out.writeInt64 ((juce::int64) claimedFrames);
        out.writeInt (0);
    }
    // Without a "ds64" chunk the header is 44 bytes long and its fields lie at fixed offsets: rate
    // at 24, byte rate at 28, bits a sample at 34. The "divide.wav" case patches by these offsets,
    // so a field added or moved here must be followed there.
    out.write ("fmt ", 4);
    out.writeInt (16);
    out.writeShort (1);
    out.writeShort ((short) channels);
    out.writeInt (rate);
    // Multiplied in 64 bits and then narrowed, since the damaged rate of 2010906625 times 2 is
    // more than an int holds.
    out.writeInt ((int) ((juce::int64) rate * channels * 2));
    out.writeShort ((short) (channels * 2));
    out.writeShort (16);
    out.write ("data", 4);
    // This is the claimed size, whatever number of bytes follows: 500000 mono frames state 1000000
    // here although the caller may ask for 100 bytes of data.
    out.writeInt (rf64 ? -1 : (int) dataBytes);
    for (size_t i = 0; i < present; ++i)
        out.writeByte (0);
    return out.getMemoryBlock();
}

/** The file's bytes with a metadata chunk added that claims 2.9 GB but holds 16 bytes, the
    form's size counting it, as a damaged or hostile file has it. */
juce::MemoryBlock withLyingChunk (juce::MemoryBlock bytes, const char* id, bool bigEndian)
{
    // RIFF files store their sizes little-endian and AIFF files big-endian; the chunk's size and
    // the form's size must both follow the container.
    const auto sizeBytes = [bigEndian] (juce::uint32 value)
    {
        juce::MemoryOutputStream out;
        bigEndian ? out.writeIntBigEndian ((int) value) : out.writeInt ((int) value);
        return out.getMemoryBlock();
    };
    bytes.append (id, 4);
    // The claim is above 2^31 as well, so a reader that takes the size as a signed int sees a
    // negative number.
    bytes.append (sizeBytes (0xADEF029Fu).getData(), 4);
    const char contents[16] {};
    bytes.append (contents, sizeof (contents));
    // Both containers keep the form's size at byte 4, counted without the first 8 bytes. A
    // 244-byte WAV grows by 24 to 268, so 260 is stored. With the outer size right, the added
    // chunk's own size is what lies.
    bytes.copyFrom (sizeBytes ((juce::uint32) bytes.getSize() - 8).getData(), 4, 4);
    return bytes;
}

/** The bytes with a little-endian word (4 or 8 bytes) written over those at the offset. */
juce::MemoryBlock patched (juce::MemoryBlock bytes, size_t offset, juce::int64 value, size_t width)
{
    // Lowest byte first. The conversion to unsigned comes before the shift, so -1 over 4 bytes
    // writes FF FF FF FF. Nothing here grows the block: offset plus width must lie within it.
    for (size_t i = 0; i < width; ++i)
        bytes[offset + i] = (char) (juce::uint8) ((juce::uint64) value >> (8 * i));
    return bytes;
}

/** A valid 100-frame file with a cue label list whose one label claims that many bytes. */
juce::MemoryBlock withLabelOfLength (juce::uint32 claimed)
{
    auto bytes = craftedWav (100, 1, 200);
    juce::MemoryOutputStream list;
    list.write ("LIST", 4);
    // The list's own size is honest: 4 bytes for "adtl", 8 for the label's header and 8 for its
    // contents. The label's length, written below, is the false one.
    list.writeInt (4 + 8 + 8);
    list.write ("adtl", 4);
    list.write ("labl", 4);
    list.writeInt ((int) claimed);
    list.writeInt64 (0);
    bytes.append (list.getData(), list.getDataSize());
    // The 28 bytes of the list make the file 272 bytes long, so the form's size becomes 264.
    return patched (bytes, 4, (juce::int64) bytes.getSize() - 8, 4);
}

/** A file in another format written by the framework: n frames of a decay on each channel. */
juce::File writeWithFramework (juce::AudioFormat& format, const juce::File& file, int channels, int bits, int n)
{
    // A FileOutputStream on an existing file appends to it, so an older file of that name has to
    // go first.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    // The writer owns the stream once it has been created; when creation fails the stream is still
    // ours. Hence the release comes after the null check: earlier it would leak on failure, and
    // without it the stream would be deleted twice.
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), 48000.0, (unsigned int) channels, bits, {}, 0));
    if (writer == nullptr)
        return {};
    stream.release();
    juce::AudioBuffer<float> buffer (channels, n);
    // Channel 0 starts at 0.5 and the others at -0.25, so a loader that took or mixed in the wrong
    // channel would show in the first sample. The level falls by a factor of e every 2000 frames.
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i)
            buffer.setSample (c, i, (c == 0 ? 0.5f : -0.25f) * std::exp (-(float) i / 2000.0f));
    // The writer is destroyed as the function returns, which completes the header and closes the
    // file before the caller opens it.
    writer->writeFromAudioSampleBuffer (buffer, 0, n);
    return file;
}
}

// Gives each test a folder below the fixture's home and a localiser whose alerts the test can read
// back, so that a test can check both what reached the disk and what the user was told.
class ImpulseFiles : public ImpulseViewFixture
{
protected:
    void SetUp() override
    {
        ImpulseViewFixture::SetUp();
        // A skip in the base class's set-up returns to this function instead of ending it, so the
        // rest must be left out here.
        if (IsSkipped())
            return;
        Localiser::getInstance()->setPresenter (std::make_unique<vantor::test::CountingPresenter> (alerts));
        // Two seconds pass between alerts, so a repeated one is shown again.
        Localiser::getInstance()->setClock ([this] { return clock += 2000; });
        folder = home.getHome().getChildFile ("files");
        folder.createDirectory();
    }

    void TearDown() override
    {
        // The localiser's presenter and clock refer to members of this object, so it is dropped
        // before the test object goes away.
        Localiser::setInstance (nullptr);
        ImpulseViewFixture::TearDown();
    }

    /** [-1, -0.5, 0.5, 1] at 48 kHz as the view's impulse at that depth. */
    void loadSteps (CImpulseComponent& view, int depth)
    {
        const double x[] { -1.0, -0.5, 0.5, 1.0 };
        // A failed assertion leaves this helper and not the test that called it; the test runs on
        // and fails at its later checks.
        ASSERT_TRUE (view.getAnalysis().loadImpulse (48000.0f, x, 4, depth));
        view.impulseArrived (true, "steps.wav");
    }

    juce::StringArray alerts;
    // In milliseconds, moved on by 2000 each time the localiser asks for the time.
    juce::int64 clock = 0;
    juce::File folder;
};

// Goes through the whole round for each depth: save, compare the raw data chunk and format tag,
// load, compare the samples. The raw bytes are checked as well because a writer and a reader with
// the same mistake would still agree with each other.
TEST_F (ImpulseFiles, EachDepthStoresTheExactSamplesAndLoadsThemBack)
{
    struct Row { int depth; const char* data; int formatTag; double step; };
    // Integer samples are little-endian: at 24 bits -1 is -8388608 (00 00 80) and 0.5 is 4194304
    // (00 00 40). Full scale has no positive counterpart, so 1 is stored as 8388607 (FF FF 7F),
    // one step low. At 32 bits the file holds floats, format tag 3, and 1 is exact.
    const Row rows[] = {
        { 24, "00 00 80 00 00 C0 00 00 40 FF FF 7F", 1, 1.0 / 8388608.0 },
        { 16, "00 80 00 C0 00 40 FF 7F", 1, 1.0 / 32768.0 },
        { 32, "00 00 80 BF 00 00 00 BF 00 00 00 3F 00 00 80 3F", 3, 1.0e-7 },
    };
    auto& view = makeView();
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.depth);
        loadSteps (view, row.depth);
        const auto file = folder.getChildFile ("steps" + juce::String (row.depth) + ".wav");
        ASSERT_TRUE (view.saveImpulse (file.getFullPathName()));
        const auto bytes = bytesOf (file);
        EXPECT_EQ (hex (vantor::test::riffChunk (bytes, "data")), row.data);
        const auto format = vantor::test::riffChunk (bytes, "fmt ");
        // The tag is read from the chunk's first two bytes, so a missing or short chunk has to
        // stop the test before that.
        ASSERT_GE (format.getSize(), 16u);
        EXPECT_EQ ((int) juce::ByteOrder::littleEndianShort (format.getData()), row.formatTag);

        ASSERT_TRUE (view.loadImpulse (file.getFullPathName()));
        std::vector<double> back (4);
        ASSERT_TRUE (view.getAnalysis().copyImpulse (back.data(), 4));
        const double expected[] { -1.0, -0.5, 0.5, 1.0 };
        // One step is allowed because 1.0 comes back from 24 bits as 8388607 / 8388608.
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR (back[(size_t) i], expected[i], row.step) << i;
        EXPECT_EQ (view.getBitDepth(), row.depth);
    }
    EXPECT_TRUE (alerts.isEmpty()) << alerts.joinIntoString ("|");
}

// Saves twice by the automatic route, as a capture and as a recording, and reads each file back,
// since the two kinds put different fields in the description.
TEST_F (ImpulseFiles, TheDescriptionAndOriginatorAreReadBackFromBext)
{
    auto& view = makeView();
    loadSteps (view, 24);
    // The capture length and the impulse's length are both 16384, the number expected after "FFT:"
    // below.
    ASSERT_TRUE (view.getAnalysis().setCaptureLength (16384));
    ASSERT_TRUE (view.getAnalysis().loadImpulse (48000.0f, std::vector<double> (16384, 0.01).data(), 16384, 24));
    view.impulseArrived (true, "capture.wav");

    CImpulseComponent::Source source;
    source.measurement = "TF1";
    source.measurementDevice = "JACK: system";
    source.measurementChannel = "in 1";
    source.referenceDevice = "JACK: system";
    source.referenceChannel = "in 2";
    source.delayMs = 1.25f;
    // One average is expected in the description as "Avgs: 0", and an overlap of 0.5 as "50%".
    source.averages = 1;
    source.overlap = 0.5f;
    view.setSource (source);

    // The locale stays in force to the end of the test, so the loads are read under it too.
    vantor::test::ScopedDecimalCommaLocale comma;   // the numbers keep their dot
    ASSERT_TRUE (view.saveAutomatically (false));
    const auto captured = view.getLastPath().getChildFile ("impulse.wav");
    ASSERT_TRUE (view.loadImpulse (captured.getFullPathName()));
    const auto values = view.getMetadata (false);
    EXPECT_EQ (values[juce::WavAudioFormat::bwavDescription],
               "FFT: 16384,Delay: 1.25,Avgs: 0,Overlap: 50%,Meas: TF1,Mea Device: JACK: system,Mea Ch: in 1,"
               "Ref Device: JACK: system,Ref Ch: in 2,Sample Rate: 48000,Bit Depth: 24");
    EXPECT_EQ (values[juce::WavAudioFormat::bwavOriginator], "Vantor v8 8.2.2.1");
    const auto lines = view.getMetadataLines();
    ASSERT_EQ (lines.size(), 14);
    EXPECT_EQ (lines[0], "Version: Vantor v8 8.2.2.1");
    // The date and time depend on when the test runs, so all that is checked is that something
    // follows the six-character label.
    EXPECT_TRUE (lines[1].startsWith ("Date: ") && lines[1].length() > 6);
    EXPECT_TRUE (lines[2].startsWith ("Time: ") && lines[2].length() > 6);
    EXPECT_EQ (lines[4], "Delay: 1.25");
    EXPECT_EQ (lines[13], "Bit Depth: 24");

    // A recording's description starts at "Mea Device" and leaves out the measurement's name, so
    // the 300 x's must not appear in it.
    source.recording = true;
    source.measurement = juce::String::repeatedString ("x", 300);
    source.measurementDevice = juce::String::repeatedString ("d", 300);
    view.setSource (source);
    ASSERT_TRUE (view.saveAutomatically (true));
    ASSERT_TRUE (view.loadImpulse (view.getLastPath().getChildFile ("ImpulseRecord.wav").getFullPathName()));
    const auto description = view.getMetadata (false)[juce::WavAudioFormat::bwavDescription];
    // The label "Mea Device: " takes 12 characters, which leaves 243 of the 300 d's; the channel,
    // rate and depth that would follow are cut off altogether.
    EXPECT_EQ (description, ("Mea Device: " + source.measurementDevice).substring (0, 255)) << "cut to its first 255 characters";

    // With a short device name the fields after it are back, so the cut above came from the length
    // and not from the recording flag.
    source.measurementDevice = "Mic";
    view.setSource (source);
    ASSERT_TRUE (view.saveAutomatically (true));
    ASSERT_TRUE (view.loadImpulse (view.getLastPath().getChildFile ("ImpulseRecord.wav").getFullPathName()));
    EXPECT_EQ (view.getMetadata (false)[juce::WavAudioFormat::bwavDescription], "Mea Device: Mic,Mea Ch: in 1,Sample Rate: 48000,Bit Depth: 24");
}

TEST_F (ImpulseFiles, ExtensionsAndFailedSavesKeepWhatTheUserHas)
{
    auto& view = makeView();
    loadSteps (view, 24);
    // Another extension is replaced by ".wav", not added to: "ir.bwf" is saved as "ir.wav".
    ASSERT_TRUE (view.saveImpulse (folder.getChildFile ("ir.bwf").getFullPathName()));
    EXPECT_TRUE (folder.getChildFile ("ir.wav").existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("ir.bwf").existsAsFile());
    // An upper-case extension is accepted as it stands. This makes a second file beside "ir.wav"
    // where the file system tells case apart, and the count of 2 further down relies on that.
    ASSERT_TRUE (view.saveImpulse (folder.getChildFile ("IR.WAV").getFullPathName()));
    EXPECT_TRUE (folder.getChildFile ("IR.WAV").existsAsFile());

    // A depth the writer refuses fails after the file was chosen: the old bytes stay.
    const auto target = folder.getChildFile ("ir.wav");
    const auto before = bytesOf (target);
    loadSteps (view, 12);
    EXPECT_FALSE (view.saveImpulse (target.getFullPathName()));
    EXPECT_EQ (bytesOf (target), before);
    EXPECT_TRUE (alerts.isEmpty()) << "a save with a path says nothing";
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*").size(), 2) << "no temporary left";

    // An empty path makes the view ask for a file, and a save that came by this route reports its
    // failure; the save with a path above failed without an alert.
    view.setFileDialog ([&] (const CImpulseComponent::FileRequest& request)
    {
        EXPECT_EQ (request.title, "Save Impulse");
        EXPECT_TRUE (request.save);
        return target;
    });
    EXPECT_FALSE (view.saveImpulse ({}));
    EXPECT_EQ (bytesOf (target), before);
    EXPECT_EQ (alerts, juce::StringArray ({ Localiser::getInstance()->getText ("FailedSaveFile", Localiser::alertDefault) }));

    alerts.clear();
    // The view still holds the impulse at depth 12, so with a folder remembered the automatic save
    // is expected to fail as well.
    store (ConfigKeys::IRAnalysis::lastPath, folder.getFullPathName());
    EXPECT_FALSE (view.saveAutomatically (false));
    EXPECT_TRUE (alerts.isEmpty()) << "a failed automatic save shows nothing";

    // An empty file from the dialog means that the user cancelled: the save returns false, as a
    // failed one does, but no alert may appear.
    view.setFileDialog ([] (const CImpulseComponent::FileRequest&) { return juce::File(); });
    EXPECT_FALSE (view.saveImpulse ({})) << "cancelled";
    EXPECT_TRUE (alerts.isEmpty());
}

TEST_F (ImpulseFiles, OtherLayoutsAndFormatsLoadAndMalformedHeadersAreRefused)
{
    auto& view = makeView();
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;

    // The channels start at 0.5 and -0.25, so the first sample tells which one was loaded.
    const auto stereo = writeWithFramework (wav, folder.getChildFile ("stereo.wav"), 2, 24, 6000);
    ASSERT_TRUE (view.loadImpulse (stereo.getFullPathName()));
    std::vector<double> samples (6000);
    ASSERT_TRUE (view.getAnalysis().copyImpulse (samples.data(), 6000));
    EXPECT_NEAR (samples[0], 0.5, 1.0e-6) << "channel 0";
    ASSERT_TRUE (view.saveImpulse (folder.getChildFile ("again.wav").getFullPathName()));
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> again (formats.createReaderFor (folder.getChildFile ("again.wav")));
    ASSERT_NE (again, nullptr);
    // The loaded file's 24 bits carry over to the saved one, while its two channels become one.
    EXPECT_EQ (again->bitsPerSample, 24u);
    EXPECT_EQ (again->numChannels, 1u);

    EXPECT_TRUE (view.loadImpulse (writeWithFramework (wav, folder.getChildFile ("float.wav"), 1, 32, 6000).getFullPathName()));
    EXPECT_TRUE (view.loadImpulse (writeWithFramework (aiff, folder.getChildFile ("decay.aiff"), 1, 16, 6000).getFullPathName()));
    EXPECT_TRUE (alerts.isEmpty()) << alerts.joinIntoString ("|");

    // A valid small file, to which the "inst.aiff" case adds its chunk.
    const auto aiffBytes = bytesOf (writeWithFramework (aiff, folder.getChildFile ("small.aiff"), 1, 16, 100));
    struct Bad { const char* name; juce::MemoryBlock bytes; };
    // The first three cases differ in claim and content: 2^40 frames in an RF64 header with 64
    // bytes behind it, 1000000 bytes with 100 behind it, and a sound header with no frames at all.
    const Bad bad[] = {
        { "huge.wav", craftedWav (1ull << 40, 1, 64) },
        { "short.wav", craftedWav (500000, 1, 100) },
        { "empty.wav", craftedWav (0, 1, 0) },
        { "text.wav", juce::MemoryBlock ("not a wave file at all", 22) },
        // Metadata chunks the framework's readers allocate in full before reading them.
        { "smpl.wav", withLyingChunk (craftedWav (100, 1, 200), "smpl", false) },
        { "bext.wav", withLyingChunk (craftedWav (100, 1, 200), "bext", false) },
        { "cue.wav", withLyingChunk (craftedWav (100, 1, 200), "cue ", false) },
        { "inst.aiff", withLyingChunk (aiffBytes, "INST", true) },
        // A damaged rate: two billion samples a second.
        { "rate.wav", craftedWav (100, 1, 200, 2010906625) },
        // Sizes and rates the framework's reader computes with in int arithmetic, unchecked: a
        // negative rate it divides the byte rate by (above 64 bits a sample), a label whose
        // length it takes 4 from, an RF64 data length it adds to the position.
        { "divide.wav", patched (patched (patched (craftedWav (100, 1, 200), 24, -1, 4), 28, std::numeric_limits<int>::min(), 4), 34, 72, 2) },
        { "label.wav", withLabelOfLength (0x80000000u) },
        { "short-label.wav", withLabelOfLength (0x7FFFFFFFu) },
        { "rf64.wav", patched (craftedWav (1ull << 40, 1, 64), 28, std::numeric_limits<juce::int64>::max(), 8) },
        // AIFF category tags, whose reader in the framework reads past the last one.
        { "tags.aiff", bytesOf (juce::File (VANTOR_RESOURCES_DIR).getSiblingFile ("fuzz").getChildFile ("corpus/impulse_wav/aiff_category_tags.aiff")) },
    };
    // Each file goes first to the reader alone, where its allocations can be measured, and then
    // through the view, where the alert and the state left behind count.
    for (const auto& b : bad)
    {
        SCOPED_TRACE (b.name);
        const auto file = folder.getChildFile (b.name);
        ASSERT_TRUE (file.replaceWithData (b.bytes.getData(), b.bytes.getSize()));
        ImpulseWavFile::Contents contents;
        {
            // The scope holds nothing but the read, so the peak does not include the test's own
            // blocks.
            vantor::test::ScopedAllocationPeak peak;
            EXPECT_FALSE (ImpulseWavFile::read (file, contents));
            // Where allocations cannot be counted, the refusal itself is still checked.
            if (vantor::test::ScopedAllocationCount::isAvailable())
            {
                // For the 268-byte "smpl.wav" the limit is 262412 bytes, against the 2.9 GB its
                // chunk claims.
                EXPECT_LE (peak.getPeakBytes(), (long long) file.getSize() + 256 * 1024) << "the framework's reader and no more";
            }
        }
        // Cleared for each file, so that the one alert expected below belongs to this load.
        alerts.clear();
        EXPECT_FALSE (view.loadImpulse (file.getFullPathName()));
        EXPECT_EQ (alerts.size(), 1);
        // A refused load also drops the impulse held before it: on the first pass the view still
        // had "decay.aiff".
        EXPECT_FALSE (view.hasImpulsePresent());
    }
}

// The impulse fuzz target starts from files this writer writes (fuzz/corpus/impulse_wav):
// they must stay what it writes today and read back. VANTOR_WRITE_FUZZ_SEEDS=1 writes them anew.
TEST_F (ImpulseFiles, ANotANumberSampleOfAFloatFileReadsAsSilenceAndSavesAgain)
{
    const auto file = folder.getChildFile ("nan.wav");
    {
        auto stream = std::make_unique<juce::FileOutputStream> (file);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 48000.0, 1, 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        // Released once the writer is known to exist, as it then owns the stream. The block around
        // this destroys the writer, and so finishes the file, before it is read.
        stream.release();
        juce::AudioBuffer<float> buffer (1, 4);
        const float values[] { 0.5f, std::numeric_limits<float>::quiet_NaN(), -2.0f, 0.25f };
        for (int i = 0; i < 4; ++i)
            buffer.setSample (0, i, values[i]);
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (buffer, 0, 4));
    }
    ImpulseWavFile::Contents contents;
    ASSERT_TRUE (ImpulseWavFile::read (file, contents));
    // The value that is not a number becomes 0 and -2 is limited to -1. The others are exact in a
    // float, so they can be compared without a tolerance.
    EXPECT_EQ (contents.samples, (std::vector<double> { 0.5, 0.0, -1.0, 0.25 }));
    EXPECT_TRUE (ImpulseWavFile::write (folder.getChildFile ("again.wav"), contents.samples.data(), 4, 48000.0, 24, {}));
}

TEST_F (ImpulseFiles, ACountOfLoopsOrCuePointsBeyondWhatTheFileHoldsSavesAsWhatItHeld)
{
    // A "smpl" or "cue " chunk that claims more entries than it holds: the framework's reader
    // keeps the claim and the entry that fits (none when the claim reads as a negative int),
    // and its writer would size the saved chunk from the claim (2.4 MB for the cue points here,
    // gigabytes for 2^31 loops or a billion cue points).
    struct Case { const char* id; juce::uint32 claimed; const char* countKey; const char* savedCount;
                  const char* heldKey; const char* held; };
    // As an int 0x80000000 is negative, so no loop is kept. The claims of 1000 and 100000 each
    // leave the single entry that the chunk holds.
    const Case cases[] = {
        { "smpl", 0x80000000u, "NumSampleLoops", "0", "Loop0Start", "" },
        { "smpl", 1000u, "NumSampleLoops", "1", "Loop0Start", "1" },
        { "cue ", 100000u, "NumCuePoints", "1", "Cue0Offset", "5" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " claiming " + juce::String (c.claimed));
        juce::MemoryOutputStream chunk;
        chunk.write (c.id, 4);
        const bool loops = juce::String (c.id) == "smpl";
        // The chunk's size is true, so the count of entries is the one false number: nine words
        // and a 24-byte loop for "smpl", the count and a 24-byte cue point for "cue ".
        chunk.writeInt (loops ? 36 + 24 : 4 + 24);
        if (loops)
            for (int i = 0; i < 7; ++i)
                chunk.writeInt (0);   // maker, product, period, unity note, fraction, SMPTE format and offset
        chunk.writeInt ((int) c.claimed);
        if (loops)
            chunk.writeInt (0);   // sampler data
        // The one entry: an id, then (loop) type, start, end, fraction, play count or
        // (cue) order, chunk, chunk start, block start, offset.
        const int entry[] { 7, 0, 1, 3, 0, 5 };
        // The same six words serve both kinds: read as a loop, the third is its start, 1; read as
        // a cue point, the sixth is its offset, 5. These are the values expected after saving.
        for (auto word : entry)
            chunk.writeInt (word);
        auto bytes = craftedWav (100, 1, 200);
        bytes.append (chunk.getData(), chunk.getDataSize());
        bytes = patched (bytes, 4, (juce::int64) bytes.getSize() - 8, 4);
        const auto file = folder.getChildFile ("claims.wav");
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

        ImpulseWavFile::Contents contents;
        // A wrong count is no reason to refuse the file, unlike the chunk sizes in the test of
        // malformed headers.
        ASSERT_TRUE (ImpulseWavFile::read (file, contents));
        const auto saved = folder.getChildFile ("saved.wav");
        {
            vantor::test::ScopedAllocationPeak peak;
            ASSERT_TRUE (ImpulseWavFile::write (saved, contents.samples.data(), (int) contents.samples.size(),
                                                contents.sampleRate, contents.bitDepth, contents.metadata));
            if (vantor::test::ScopedAllocationCount::isAvailable())
            {
                // The limit tells the 100000 cue points apart, which would need 2.4 MB. A thousand
                // loops are about 24 KB and would pass it, so for that case the saved count below
                // is what decides.
                EXPECT_LE (peak.getPeakBytes(), 256 * 1024) << "sized from the entries held, not the claim";
            }
        }
        ImpulseWavFile::Contents again;
        ASSERT_TRUE (ImpulseWavFile::read (saved, again));
        EXPECT_EQ (again.metadata.getValue (c.countKey, {}), c.savedCount);
        EXPECT_EQ (again.metadata.getValue (c.heldKey, {}), c.held);
        EXPECT_EQ (again.samples, contents.samples);
    }
}

TEST_F (ImpulseFiles, TheFuzzSeedsAreTheWritersOwnFilesAndReadBack)
{
    struct Seed { const char* name; int depth; double rate; int length; const char* description; };
    // A seed without a description is written without metadata.
    const Seed seeds[] = {
        { "capture16.wav", 16, 48000.0, 240, "FFT: 16384,Delay: 1.25,Avgs: 0,Overlap: 50%,Meas: TF1,Sample Rate: 48000,Bit Depth: 16" },
        { "recording24.wav", 24, 44100.0, 160, "Mea Device: Dummy,Mea Ch: 1,Sample Rate: 44100,Bit Depth: 24" },
        { "plain32.wav", 32, 96000.0, 120, nullptr },
    };
    const auto corpus = juce::File (VANTOR_RESOURCES_DIR).getSiblingFile ("fuzz").getChildFile ("corpus/impulse_wav");
    const bool rewrite = juce::SystemStats::getEnvironmentVariable ("VANTOR_WRITE_FUZZ_SEEDS", {}) == "1";
    for (const auto& seed : seeds)
    {
        SCOPED_TRACE (seed.name);
        // A decaying tone, the shape of a room's impulse response.
        std::vector<double> samples ((size_t) seed.length);
        for (int i = 0; i < seed.length; ++i)
            samples[(size_t) i] = std::exp (-i / 40.0) * std::cos (i * 0.7);
        juce::StringPairArray metadata;
        // The time is fixed, because the current time would change the file's bytes on each run.
        // The month counts from 0.
        if (seed.description != nullptr)
            metadata = juce::WavAudioFormat::createBWAVMetadata (seed.description, CImpulseComponent::originator, {},
                                                                 juce::Time (2026, 0, 2, 3, 4, 5), 0, {});
        // A normal run writes to the test's folder and compares with the corpus. When rewriting,
        // the file written is the corpus file, so the comparison below is then of a file with
        // itself.
        const auto written = (rewrite ? corpus : folder).getChildFile (seed.name);
        ASSERT_TRUE (ImpulseWavFile::write (written, samples.data(), seed.length, seed.rate, seed.depth, metadata));
        EXPECT_EQ (bytesOf (written), bytesOf (corpus.getChildFile (seed.name))) << "the seed is the writer's file";

        ImpulseWavFile::Contents contents;
        // Reads the stored seed and not the new copy, so the reader is tried on the file the fuzz
        // target starts from.
        ASSERT_TRUE (ImpulseWavFile::read (corpus.getChildFile (seed.name), contents));
        EXPECT_EQ (contents.samples.size(), (size_t) seed.length);
        EXPECT_EQ (contents.bitDepth, seed.depth);
        EXPECT_EQ (contents.sampleRate, seed.rate);
        // The tolerance covers the coarsest depth here: a 16-bit step is about 0.00003.
        EXPECT_NEAR (contents.samples[1], samples[1], 1.0e-4);
    }
}

TEST_F (ImpulseFiles, MetadataLinesOfAFileWithoutBextAndQuotedFields)
{
    auto& view = makeView();
    juce::WavAudioFormat wav;
    ASSERT_TRUE (view.loadImpulse (writeWithFramework (wav, folder.getChildFile ("plain.wav"), 1, 16, 1000).getFullPathName()));
    // The three labels stay, with nothing after them, when the file has no such data.
    EXPECT_EQ (view.getMetadataLines(), juce::StringArray ({ "Version: ", "Date: ", "Time: " }));

    CImpulseComponent::Source source;
    source.recording = true;
    // The comma inside the quotes must not split the field. Three fixed lines and the four fields
    // of a recording make 7; a split would make 8.
    source.measurementDevice = "\"Desk, left\"";
    source.measurementChannel = "1";
    view.setSource (source);
    ASSERT_TRUE (view.buildMetadata());
    const auto lines = view.getMetadataLines();
    ASSERT_EQ (lines.size(), 7);
    EXPECT_EQ (lines[3], "Mea Device: \"Desk, left\"");
}

TEST_F (ImpulseFiles, DecayMarkersSavedAndLoadedKeepEachSetsMarkers)
{
    auto& view = makeView();
    loadDecay (view);
    panel().bandCentre = 1000.0f;
    view.selectAnalysisBand();
    auto ld = view.findWidget ("Ld");
    ld->setValueX (40.0, false);
    ld->setValueY (-6.0, false);
    // The test moves the widget itself, so it also passes the change on to the view itself.
    view.widgetChanged (ld.get());
    // Taken after the move and before saving, as the state the file has to bring back.
    std::vector<CImpulseAnalysisDataSet> moved;
    ASSERT_TRUE (view.getAnalysis().copyBandDataSets (moved));

    view.setFileDialog ([&] (const CImpulseComponent::FileRequest& request)
    {
        EXPECT_EQ (request.title, request.save ? "Save Decay Markers" : "Load Decay Markers");
        return folder.getChildFile ("markers.csv");
    });
    ASSERT_TRUE (view.saveDecayMarkers ({}));
    EXPECT_EQ (stored (ConfigKeys::IRAnalysis::lastPath), folder.getFullPathName());
    // Without the reset the markers would still be in place, and a load that did nothing would
    // pass.
    view.resetDecayMarkers (true);
    ASSERT_TRUE (view.loadDecayMarkers ({}));
    std::vector<CImpulseAnalysisDataSet> back;
    ASSERT_TRUE (view.getAnalysis().copyBandDataSets (back));
    // The sizes must agree before the loop uses one index for both lists.
    ASSERT_EQ (back.size(), moved.size());
    for (size_t i = 0; i < back.size(); ++i)
    {
        SCOPED_TRACE (back[i].key);
        EXPECT_EQ (back[i].startIndex, moved[i].startIndex);
        EXPECT_EQ (back[i].curveLength, moved[i].curveLength);
        EXPECT_EQ (back[i].minus10Index, moved[i].minus10Index);
        EXPECT_EQ (back[i].minus5Index, moved[i].minus5Index);
        EXPECT_EQ (back[i].endIndex, moved[i].endIndex);
    }
    // The widget follows the loaded markers too. At 48 kHz the 40 ms set above are 1920 samples,
    // and converting them by the analysis gives the value the widget should show.
    EXPECT_EQ (ld->getValueX(), view.getAnalysis().samplesToMs (1920));
}

TEST_F (ImpulseFiles, TheLinkToggleAndTheInfoPanel)
{
    struct Recorder : ILinkedCtrlListener
    {
        void linkedCtrlChanged (CLinkedCtrl*) override { ++changes; }
        int changes = 0;
    };
    CLinkedCtrl link ("BtnLinkedAvg");
    // The toggle is created by the first layout, and a state set before that is not kept: isLinked
    // is still false afterwards.
    link.setLinked (true);
    EXPECT_EQ (link.getToggle(), nullptr) << "no toggle before the first layout";
    link.setSize (40, 50);
    ASSERT_NE (link.getToggle(), nullptr);
    EXPECT_EQ (link.getToggle()->getBounds(), juce::Rectangle<int> (25, 14, 20, 20));
    EXPECT_FALSE (link.isLinked());
    // triggerClick only posts the click, so the message loop has to run before the toggle changes.
    link.getToggle()->triggerClick();
    runMessageLoopUntil ([&] { return link.isLinked(); }, 1000);
    EXPECT_TRUE (link.isLinked()) << "without a listener only the toggle changes";
    Recorder recorder;
    link.setListener (&recorder);
    link.getToggle()->triggerClick();
    // The click before this one came without a listener, so the count starts from this click.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return recorder.changes == 1; }, 1000));
    link.setSize (60, 80);
    EXPECT_EQ (link.getToggle()->getPosition(), juce::Point<int> (25, 14)) << "later layouts leave it";

    // The bracket from y 10 to y 40 at x 20.
    link.setSize (40, 50);
    // Starts fully transparent, so an alpha above 0 means that paint drew there. The inner block
    // ends the Graphics before the pixels are read.
    juce::Image image (juce::Image::ARGB, 40, 50, true);
    {
        juce::Graphics g (image);
        link.paint (g);
    }
    EXPECT_GT (image.getPixelAt (20, 25).getAlpha(), 0);
    EXPECT_GT (image.getPixelAt (12, 10).getAlpha(), 0);
    EXPECT_GT (image.getPixelAt (12, 40).getAlpha(), 0);
    // Between the two arms, and below at y 44, nothing may be drawn at x 12: this tells a bracket
    // from a filled box.
    EXPECT_EQ (image.getPixelAt (12, 25).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (12, 44).getAlpha(), 0);

    juce::StringArray many;
    // Sixty long lines are more than the editor's 251 pixels of height can show.
    for (int i = 0; i < 60; ++i)
        many.add ("Line " + juce::String (i) + " of a long metadata text that runs past the panel's width");
    CInfoCtrl info (many.joinIntoString ("\n"));
    auto& editor = info.getTextEditor();
    EXPECT_TRUE (editor.isReadOnly());
    EXPECT_FALSE (editor.isCaretVisible());
    // Margins of 10 on a panel 300 wide: editor and button both end at x 290, and the button
    // starts 10 below the editor's bottom at 261.
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (10, 10, 280, 251));
    EXPECT_EQ (info.getOkButton().getBounds(), juce::Rectangle<int> (240, 271, 50, 19));
    EXPECT_GT (editor.getTextHeight(), editor.getHeight()) << "the text scrolls";
    EXPECT_EQ (editor.getText(), many.joinIntoString ("\n"));
}
