/*
 * Tests the fault verdict on two levels. detectSignalFault is first called directly on short
 * hand-made runs of samples, which pins down what counts as a fault. Running modules then show
 * what follows from a verdict: a faulty frame may be dropped, and a listener may be told of the
 * change. The two reactions are independent, and clearFaultDetection turns both off.
 */
#include "ModuleTestSupport.h"

using namespace vantor::test;

namespace
{
// The last two fields have defaults, so a row names them only when it departs from them.
struct FaultCase
{
    const char* name;
    std::vector<double> samples;
    bool fault;
    bool detectZeroRuns = true;
    int clipRunLimit = 3;
};

// Builds a signal from pairs of value and length: { 0.5, 1 }, { 0.0, 11 } gives one 0.5 and then
// eleven zeros.
std::vector<double> run (std::initializer_list<std::pair<double, int>> pieces)
{
    std::vector<double> samples;
    for (const auto& [value, count] : pieces)
        samples.insert (samples.end(), (size_t) count, value);
    return samples;
}
}

TEST (SignalFault, RunsOfZerosAndClipsBeyondTheirLimits)
{
    // A fault needs more than 10 zeros, or more clipped samples than the limit, and the first
    // sample is not counted: 11 zeros from the start count as 10 and pass. A clip of the other
    // sign or a sample of 0.5 breaks a run of clips, but a zero does not, so 2 clips, a zero and 2
    // clips count as 4 and exceed the limit of 3.
    const FaultCase cases[] = {
        { "11 zeros after the first sample", run ({ { 0.5, 1 }, { 0.0, 11 }, { 0.5, 1 } }), true },
        { "10 zeros", run ({ { 0.5, 1 }, { 0.0, 10 }, { 0.5, 1 } }), false },
        { "11 zeros counting the first sample", run ({ { 0.0, 11 }, { 0.5, 1 } }), false },
        { "zeros broken by a sample", run ({ { 0.5, 1 }, { 0.0, 6 }, { 0.1, 1 }, { 0.0, 6 } }), false },
        { "11 zeros, not looked for", run ({ { 0.5, 1 }, { 0.0, 11 } }), false, false },
        { "4 at 0.99", run ({ { 0.2, 1 }, { 0.99, 4 }, { 0.2, 1 } }), true },
        { "3 at 0.99", run ({ { 0.2, 1 }, { 0.99, 3 }, { 0.2, 1 } }), false },
        { "4 at -0.99", run ({ { 0.2, 1 }, { -1.0, 4 } }), true },
        { "4 at 0.99 counting the first sample", run ({ { 0.99, 4 }, { 0.2, 1 } }), false },
        { "alternating clips", run ({ { 0.2, 1 }, { 0.99, 1 }, { -0.99, 1 }, { 0.99, 1 }, { -0.99, 1 }, { 0.99, 1 } }), false },
        { "clips broken by a sample", run ({ { 0.2, 1 }, { 0.99, 3 }, { 0.5, 1 }, { 0.99, 3 } }), false },
        { "clips across a zero", run ({ { 0.2, 1 }, { 0.99, 2 }, { 0.0, 1 }, { 0.99, 2 } }), true },
        { "6 clips with a limit of 5", run ({ { 0.2, 1 }, { 0.995, 6 } }), true, true, 5 },
        { "5 clips with a limit of 5", run ({ { 0.2, 1 }, { 0.995, 5 } }), false, true, 5 },
        { "one sample", run ({ { 0.0, 1 } }), false },
    };
    for (const auto& c : cases)
    {
        CMathModuleSpectrum module ("Meas", "In", 0);
        module.setDetectZeroRuns (c.detectZeroRuns);
        module.setClipRunLimit (c.clipRunLimit);
        EXPECT_EQ (module.detectSignalFault (c.samples.data(), (int) c.samples.size()), c.fault) << c.name;
    }
    CMathModuleSpectrum module ("Meas", "In", 0);
    // Null samples give no fault, whatever the count says.
    EXPECT_FALSE (module.detectSignalFault (nullptr, 20));
}

class SignalFaultModule : public SpectrumModuleFixture
{
};

// While faulty frames are dropped, a frame of silence yields no data set; the listener hears
// each change of the verdict once.
TEST_F (SignalFaultModule, FaultyFramesAreDroppedAndChangesReported)
{
    startModule (4096);
    RecordingFaultListener listener;
    module->setDropOnFault (true);
    module->setFaultListener (&listener);

    const auto good = frameOf (sine (4096, 1000.0, 0.5));
    ASSERT_NE (good, nullptr);
    EXPECT_TRUE (listener.get().empty()) << "no change from the initial verdict";

    feed (std::vector<float> (4096, 0.0f));
    // Dropping a frame publishes nothing, so the reader keeps getting the same pointer as before.
    EXPECT_EQ (nextFrame(), good) << "the silent frame was dropped";
    EXPECT_EQ (nextFrame(), good);
    feed (sine (4096, 1000.0, 0.5));
    const auto recovered = nextFrame();
    EXPECT_NE (recovered, good);

    const auto notices = listener.get();
    // Silence was analysed twice but reported once. The second notice is the return to a good
    // verdict.
    ASSERT_EQ (notices.size(), 2u);
    EXPECT_EQ (notices[0].input, fullName);
    EXPECT_EQ (notices[0].channel, 1);
    EXPECT_TRUE (notices[0].fault);
    EXPECT_FALSE (notices[1].fault);
}

TEST_F (SignalFaultModule, AListenerAloneHearsFaultsWithoutDroppingFrames)
{
    startModule (4096);
    RecordingFaultListener listener;
    module->setFaultListener (&listener);   // dropping stays off, as the data manager leaves it

    // A constant 1.0 is one long run of clips. It still yields a data set, because startModule has
    // cleared the initial dropping.
    const auto clipped = frameOf (std::vector<float> (4096, 1.0f));
    ASSERT_NE (clipped, nullptr);
    ASSERT_EQ (listener.get().size(), 1u);
    EXPECT_TRUE (listener.get()[0].fault);

    module->clearFaultDetection();   // no listener, no dropping: no detection at all
    // No samples were fed in between, so this is the same clipped frame analysed again: a new set,
    // but no new notice.
    const auto again = nextFrame();
    EXPECT_NE (again, clipped);
    EXPECT_EQ (listener.get().size(), 1u);
}

TEST (SignalFault, ANewModuleDropsFaultyFramesUntilCleared)
{
    auto clock = std::make_shared<SteppedClock>();
    CMathModuleSpectrum fresh ("Meas", "In", 0);
    fresh.setClock (clock);
    fresh.setFFTSize (1024);
    // The module has to run before the push, as samples that arrive while it is stopped are
    // ignored.
    fresh.setRunning (true);
    const auto silence = std::vector<float> (1024, 0.0f);
    fresh.pushSamples (nullptr, silence.data(), 1024, 48000.0f, 24);
    fresh.getDataSet();
    ASSERT_TRUE (clock->step());
    EXPECT_EQ (fresh.getDataSet(), nullptr) << "dropping is on until the owner clears it";

    // Nothing new is pushed: the silent samples are still in the ring, and with dropping off the
    // next period publishes them.
    fresh.clearFaultDetection();
    ASSERT_TRUE (clock->step());
    EXPECT_NE (fresh.getDataSet(), nullptr);
    fresh.setRunning (false);
}
