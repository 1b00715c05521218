// What every kind does on the driver thread: no allocation, in steady state or when the
// device rate changes, and a rebuild for the new rate on the worker with silence until then.

#include "AllocationCounter.h"
#include "SignalMeasures.h"
#include "TestSupport.h"

#include "audio/CSignalGeneratorFile.h"
#include "audio/CSignalGeneratorPinkNoise.h"
#include "audio/CSignalGeneratorPinkNoiseBanded.h"
#include "audio/CSignalGeneratorPinkNoiseSpeech.h"
#include "audio/CSignalGeneratorPinkSweep.h"
#include "audio/CSignalGeneratorPinkSync.h"
#include "audio/CSignalGeneratorSine.h"
#include "audio/SignalGeneratorPinkSMPTE.h"

#include <functional>
#include <thread>

using namespace vantor::test;

namespace
{
/** A one-second stereo WAV of a 1000 Hz tone at 0.5 at 48000 Hz, in a temporary folder. */
class ToneFile
{
public:
    // At 1000 Hz a cycle takes 48 samples, so the file holds exactly 1000 cycles and its end joins
    // its start without a jump.
    ToneFile()
    {
        juce::AudioBuffer<float> tone (1, 48000);
        for (int i = 0; i < 48000; ++i)
            tone.setSample (0, i, 0.5f * (float) std::sin (2.0 * M_PI * 1000.0 * i / 48000.0));
        auto stream = file.getFile().createOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (stream.get(), 48000.0, 1, 24, {}, 0));
        // The writer has taken over the stream and will delete it, so the pointer is released here
        // to avoid deleting it twice. The writer is destroyed at the end of the constructor, which
        // completes the file before its path is used.
        stream.release();
        writer->writeFromAudioSampleBuffer (tone, 0, 48000);
    }

    juce::String getPath() const { return file.getFile().getFullPathName(); }

private:
    // Deletes the file along with this object, so the tests declare the ToneFile before the
    // generators made from it.
    juce::TemporaryFile file { ".wav" };
};

struct KindCase
{
    const char* name;
    // Each factory receives the tone file, so that the table has one signature, though only the
    // file kind reads it.
    std::function<std::unique_ptr<ISignalGenerator> (const ToneFile&)> make;
    bool buffered;   // rebuilt on the worker for a new rate
};

/** A factory of one kind, set up by init. */
template <typename Kind, typename Init>
std::function<std::unique_ptr<ISignalGenerator> (const ToneFile&)> kind (Init init)
{
    // The init function is copied into the result, which outlives this call. It gets the concrete
    // type, because the init functions differ and are not reached through the base pointer.
    return [init] (const ToneFile& file)
    {
        auto generator = std::make_unique<Kind>();
        init (*generator, file);
        return std::unique_ptr<ISignalGenerator> (std::move (generator));
    };
}

// The flag divides the kinds: the two that make their samples as they go can change rate at once,
// the rest play from samples made for one rate.
std::vector<KindCase> everyKind()
{
    return {
        { "random pink", kind<CSignalGeneratorPinkNoise> ([] (auto& g, auto&) { g.init (1.0f, 48000, 262144); }), false },
        { "SMPTE pink", kind<SignalGeneratorPinkSMPTE> ([] (auto&, auto&) {}), false },
        { "synchronous pink", kind<CSignalGeneratorPinkSync> ([] (auto& g, auto&) { g.init (1.0f, 48000, 65536); }), true },
        { "banded pink", kind<CSignalGeneratorPinkNoiseBanded> ([] (auto& g, auto&) { g.init (1.0f, 48000, 65536, 100.0f, 1000.0f); }), true },
        { "speech", kind<CSignalGeneratorPinkNoiseSpeech> ([] (auto& g, auto&) { g.init (1.0f, 48000, 65536); }), true },
        { "sweep", kind<CSignalGeneratorPinkSweep> ([] (auto& g, auto&) { g.init (0.25f, 0.0f, 65536, 1.0, 48000.0); }), true },
        { "sine", kind<CSignalGeneratorSine> ([] (auto& g, auto&)
          {
              // The tones come before init, which builds the samples from them.
              g.setTones ({ 1000.0f }, { 0.5f });
              g.init (48000, 48000);
          }), true },
        { "file", kind<CSignalGeneratorFile> ([] (auto& g, const ToneFile& file) { g.load (file.getPath(), 48000); }), true },
    };
}

/** Waits (up to 10 s) until the kind's samples are for that rate. */
bool waitForRate (ISignalGenerator& generator, float rate)
{
    // A kind that is not buffered gives null here; the loop is then skipped and the answer is
    // false, so callers ask only for buffered kinds.
    auto* buffered = dynamic_cast<BufferedSignalGenerator*> (&generator);
    for (int i = 0; i < 1000 && buffered != nullptr; ++i)
    {
        if (buffered->getSampleRate() == rate)
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    return false;
}
}

TEST (GeneratorRenderThread, NoKindAllocatesWhileRenderingNorWhenTheDeviceRateChanges)
{
    if (! ScopedAllocationCount::isAvailable())
        GTEST_SKIP() << "allocations are not counted in sanitizer builds";
    const ToneFile file;
    for (const auto& c : everyKind())
    {
        SCOPED_TRACE (c.name);
        auto generator = c.make (file);
        std::vector<float> block (2048);

        // The first rate is the one the kinds were built for and shows the steady state; the other
        // two force a change up and a change down.
        for (int rate : { 48000, 96000, 44100 })
        {
            SCOPED_TRACE (rate);
            // Started after the block and the traces have made their own allocations, and anew for
            // each rate.
            ScopedAllocationCount allocations;
            // Block lengths go through 64, 725, 1386 and 2047 samples, the largest just fitting
            // the 2048 of the block, so a buffer sized to the first call would be caught growing.
            for (int i = 0; i < 200; ++i)
                generator->render (block.data(), 64 + (i % 4) * 661, 0, rate);
            EXPECT_EQ (allocations.get(), 0);
        }
    }
}

TEST (GeneratorRenderThread, ANewRatePlaysSilenceUntilTheWorkerHasRebuiltTheKindForIt)
{
    const ToneFile file;
    for (const auto& c : everyKind())
    {
        SCOPED_TRACE (c.name);
        auto generator = c.make (file);
        std::vector<float> block (4096);
        generator->render (block.data(), 4096, 0, 48000);

        // Filled with 7 so that silence has to be written. This differs from a kind whose build
        // failed, which leaves the block untouched.
        block.assign (4096, 7.0f);
        generator->render (block.data(), 4096, 0, 96000);
        if (! c.buffered)
        {
            EXPECT_GT (rmsOf (block), 0.01);
            continue;
        }

        EXPECT_EQ (block, std::vector<float> (4096, 0.0f));
        ASSERT_TRUE (waitForRate (*generator, 96000.0f));
        // A whole second, because the sweep begins with a quarter second of silence that a short
        // block would not get past.
        const auto played = renderSignal (*generator, 96000, 96000);
        EXPECT_GT (rmsOf (played), 0.01);
    }
}

TEST (GeneratorRenderThread, RebuiltKindsKeepTheirSettingsAtTheNewRate)
{
    const ToneFile file;

    // Tones keep their frequency, the file its content, the sweep its quarter second of
    // lead-in and the periodic noise its period and level.
    CSignalGeneratorSine sine;
    sine.setTones ({ 1000.0f }, { 0.5f });
    ASSERT_TRUE (sine.init (48000, 48000));
    CSignalGeneratorFile tone;
    ASSERT_TRUE (tone.load (file.getPath(), 48000));
    // The casts give the list a single element type; the two generators are of different classes.
    for (ISignalGenerator* generator : { (ISignalGenerator*) &sine, (ISignalGenerator*) &tone })
    {
        std::vector<float> block (64);
        // The rebuild is requested by rendering at the new rate, so one short block comes before
        // the wait.
        generator->render (block.data(), 64, 0, 96000);
        ASSERT_TRUE (waitForRate (*generator, 96000.0f));
        const auto second = renderSignal (*generator, 96000, 96000);
        // Samples still made for 48000 Hz would play at double speed and put the tone at 2000 Hz,
        // leaving almost nothing at 1000 Hz.
        EXPECT_NEAR (decibels (toneAmplitude (second.data(), second.size(), 1000.0, 96000.0)), decibels (0.5), 0.05);
    }
    // One second of file is now 96000 samples instead of 48000.
    EXPECT_EQ (tone.getLengthInSamples(), 96000);

    CSignalGeneratorPinkSweep sweep;
    ASSERT_TRUE (sweep.init (0.25f, 0.0f, 65536, 1.0, 48000.0));
    std::vector<float> block (64);
    sweep.render (block.data(), 64, 0, 96000);
    ASSERT_TRUE (waitForRate (sweep, 96000.0f));
    const auto played = renderSignal (sweep, 65536, 96000);
    // The lead-in is kept as time: 0.25 s is 24000 samples at 96000 Hz, where it was 12000 at
    // 48000 Hz.
    EXPECT_EQ (peakOf (std::vector<float> (played.begin(), played.begin() + 24000)), 0.0f);
    EXPECT_GT (std::abs (played[24010]), 0.0f);

    CSignalGeneratorPinkSync noise;
    ASSERT_TRUE (noise.init (0.5f, 48000, 65536));
    noise.render (block.data(), 64, 0, 96000);
    ASSERT_TRUE (waitForRate (noise, 96000.0f));
    // The period is kept in samples and not in time: 65536 of them last about 0.68 s now, half as
    // long as before.
    EXPECT_EQ (noise.getCycles(), 65536);
    // The rms of a quarter times the level of 0.5.
    EXPECT_NEAR (rmsOf (renderSignal (noise, 65536, 96000)), 0.125, 0.001);
}

TEST (GeneratorRenderThread, ARebuildOverlappingAnInitNeverBringsBackTheOldSettings)
{
    CSignalGeneratorSine sine;
    sine.setTones ({ 1000.0f }, { 0.5f });
    ASSERT_TRUE (sine.init (48000, 48000));

    std::vector<float> block (64);
    sine.render (block.data(), 64, 0, 96000);   // the worker starts on 96000 Hz
    // The worker may still be building from the old tones at this point; its result must not
    // replace what init makes from the new ones.
    sine.setTones ({ 250.0f }, { 0.25f });
    ASSERT_TRUE (sine.init (44100, 44100));

    // Whichever rate the worker finished with, the device rate wins at the next render and
    // the tone is the new one.
    std::this_thread::sleep_for (std::chrono::milliseconds (300));
    // If the worker's 96000 Hz samples came last, this render asks for 44100 Hz again; if not, the
    // rate already fits and the wait returns at once.
    sine.render (block.data(), 64, 0, 44100);
    ASSERT_TRUE (waitForRate (sine, 44100.0f));
    const auto second = renderSignal (sine, 44100, 44100);
    // One second holds 250 whole cycles. The old 1000 Hz tone would leave next to nothing at 250
    // Hz, so the old settings cannot pass.
    EXPECT_NEAR (decibels (toneAmplitude (second.data(), second.size(), 250.0, 44100.0)), decibels (0.25), 0.01);
}

// Guards the test that expects zero allocations: a counter that never counts would let it pass for
// the wrong reason.
TEST (GeneratorRenderThread, TheAllocationCountSeesAnAllocation)
{
    if (! ScopedAllocationCount::isAvailable())
        GTEST_SKIP() << "allocations are not counted in sanitizer builds";
    ScopedAllocationCount allocations;
    // Two allocations at least, one for the vector object and one for its 100 floats.
    auto block = std::make_unique<std::vector<float>> (100);
    EXPECT_GE (allocations.get(), 2);
}
