// The impulse view's capture and recording on scripted devices, which deliver only what the test
// gives them: the checks before a start and the state they leave, a triggered pink sweep that
// starts and one that never plays, a known system measured through the view with its frames,
// reverberation times and automatic file, and a recording that fills up or changes its rate.

#include "CaptureFixture.h"
#include "DataManagerFixture.h"
#include "GeneratorSettings.h"
#include "ImpulseCaptureSupport.h"
#include "ImpulseTestSupport.h"

#include "audio/CSignalGeneratorPinkSweep.h"
#include "data/GeneratorDestinations.h"
#include "ui/controlbar/dialogs/CImpulseAllBandsDlg.h"

#include <atomic>
#include <thread>

using namespace vantor::test;

namespace
{
namespace GeneratorKeys = ConfigKeys::SignalGenerator;

// Full names are the device type, ": " and the device; CDAMgr takes them whole, while driver()
// cuts off the part up to ": " to find the scripted device.
const juce::String analyser = "Scripted: Analyser", quad = "Scripted: Quad";

/** The message thread's longest pause between two ticks of a 1 ms timer. */
struct TickGapMeter : juce::Timer
{
    // Timer callbacks run on the message thread, so anything that holds that thread delays the
    // next tick and shows up as a long gap.
    void timerCallback() override
    {
        const double now = juce::Time::getMillisecondCounterHiRes();
        // The first tick has no predecessor and only sets the starting point; ticks at 100, 101
        // and 351 ms give gaps of 1 and 250, so longest becomes 250.
        if (last > 0.0)
            longest = juce::jmax (longest, now - last);
        last = now;
    }
    double last = 0.0, longest = 0.0;
};

// Each test builds its pairs, then its view, then delivers blocks by hand through driver(). The
// generator plays on the Quad, whose first output serves as its destination, so the Analyser's
// inputs hold just what the test feeds them.
class CaptureOnScriptedDevices : public DataManagerTest
{
protected:
    void SetUp() override
    {
        // The skip returns from SetUp before anything is built, but TearDown still runs, so it has
        // to cope with a null engine and empty pointers.
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs the virtual display that scripts/test.sh starts";
        // Texts, alert log and look and feel come first, because the views built later use them.
        services = std::make_unique<ScopedCaptureServices>();
        // Two JACK devices are listed so that one can be open while a capture on the other is
        // refused.
        scan ({ { "Scripted", { inputDescription ("Analyser"), quadDescription() } },
                { "JACK", { inputDescription ("One"), inputDescription ("Two") } } });
        manager().init();
        ASSERT_NE (manager().createGroup ("Vantor", "Tab", {}), nullptr);
        engine = SignalGeneratorEngine::getInstance();
        engine->setDataManager (std::make_unique<GeneratorDestinations>());
        useGenerator ({ { GeneratorKeys::type, "5" } });
    }

    // Takes things down from the user to the used: the view first, then the generator's output,
    // the devices, the engine, and finally the services. The view must not outlive the look and
    // feel or the localiser.
    void TearDown() override
    {
        host.reset();
        // Null when SetUp skipped or stopped before it reached the engine.
        if (engine != nullptr)
            engine->turnOff();
        CDAMgr::closeAll();
        SignalGeneratorEngine::deleteInstance();
        services.reset();
        // The services' destructor leaves the localiser installed, so it is taken out here. The
        // alert log belongs to it, which makes services->alerts unusable from here on.
        Localiser::setInstance (nullptr);
    }

    /** The generator built from these settings on the Quad's first output, off. */
    void useGenerator (std::initializer_list<std::pair<const char*, const char*>> settings)
    {
        // The settings have to be stored before the engine loads them; calling this again within a
        // test replaces the previous generator.
        storeGeneratorSettings (settings, quad);
        engine->loadFromSettings();
    }

    /** A fresh view (it has never captured) with the transfer function of that name chosen. */
    CImpulseComponent& makeView (const juce::String& measurement, int fftSize, int averages = 1)
    {
        // Destroys the old view before the new one is built; a plain assignment would construct
        // the second while the first still lives. References returned by earlier calls dangle
        // after this.
        host.reset();
        host = std::make_unique<CaptureViewHost>();
        host->panel->fftSize = fftSize;
        host->panel->averages = averages;
        host->view.setSourceMeasurement (juce::Uuid (tab().getUuidString()), measurement);
        return host->view;
    }

    StandInCtrlPanelIR& panel() { return *host->panel; }
    MeasurementGroup& tab() { return *manager().findGroupByName ("Tab"); }

    /** A transfer function of the tab: measurement and reference channel of one source. */
    CMeasurementLive& pair (const juce::String& name, const juce::String& source, const juce::String& measurementChannel,
                            const juce::String& referenceChannel)
    {
        EXPECT_TRUE (manager().createMeasurement ("Tab", 1, 16384, name, source, measurementChannel, source, referenceChannel));
        return *dynamic_cast<CMeasurementLive*> (tab().findMeasurementByName (name));
    }

    ScriptedDriver& driver (const juce::String& name)
    {
        // Matches on the device name alone, so "Scripted: Quad" looks for "Quad" in each device
        // type and takes the first hit.
        for (auto* t : types)
            if (auto* d = t->findDevice (name.fromFirstOccurrenceOf (": ", false, false)))
                return *d;
        ADD_FAILURE() << "no device " << name;
        // A reference must be returned and there is no device to refer to, so the run ends here
        // after the failure has named the device.
        std::abort();
    }

    /** Feeds the Analyser from the feeder until the capture has ended and written the file. */
    bool feedUntilWritten (LoopFeeder& feeder, CImpulseComponent& view, const juce::File& file)
    {
        std::atomic<bool> stop { false };
        auto& device = driver (analyser);
        // Feeding has its own thread because this one must run the message loop, where the view's
        // timers and alerts are handled. The loop also ends by itself when feed() returns false.
        std::thread feeding ([&] {
            while (! stop && feeder.feed (device, 4096))
                juce::Thread::sleep (1);   // about 85 times real time
        });
        // Both conditions are needed: a failed capture also stops capturing, but leaves no file to
        // read afterwards.
        const bool ended = runMessageLoopUntil ([&] { return ! view.isCapturing() && file.existsAsFile(); }, 60000);
        // The flag goes up before the join, or the join would wait on a loop that is still
        // feeding. The join comes before the return because the thread holds references to locals
        // of this function.
        stop = true;
        feeding.join();
        return ended;
    }

    // The state after any end of a capture, refused, failed or finished. The releases are tested
    // as "at least one", since the exact number is not part of the rule.
    void expectIdle (CImpulseComponent& view)
    {
        EXPECT_EQ (view.getStatusText(), "Ready");
        EXPECT_TRUE (panel().controlsEnabled);
        EXPECT_GT (panel().startReleases, 0);
        EXPECT_FALSE (view.isCapturing());
    }

    // Declared before host, so even without TearDown the members' reverse destruction would remove
    // the view ahead of the services.
    std::unique_ptr<ScopedCaptureServices> services;
    SignalGeneratorEngine* engine = nullptr;
    std::unique_ptr<CaptureViewHost> host;
};
}

TEST_F (CaptureOnScriptedDevices, EveryRefusedStartAnswersWithItsTextAndLeavesTheViewReady)
{
    pair ("TF", "Analyser", "In 2", "In 1");
    // A frame of 16384 samples lasts about 341 ms at 48 kHz, so a delay of 400 ms does not fit
    // into it.
    pair ("Delayed", "Analyser", "In 2", "In 1").setDelay (400.0f);
    pair ("Jack", "Two", "In 2", "In 1");
    const auto generatorSource = manager().getGeneratorSourceName();
    ASSERT_TRUE (generatorSource.isNotEmpty());
    const auto loopback = manager().getSourceChannelNames (generatorSource)[0];
    // The generator's own channel stands on both sides, which makes this pair depend on a running
    // generator; the generator is off throughout this test.
    pair ("Loopback", generatorSource, loopback, loopback);

    // Another JACK device is open: only one may be at a time.
    ChannelKeeper keeper (juce::BigInteger (1));
    // Filled in by addDeviceListener and needed again to remove the listener.
    int keeperId = -1;
    ASSERT_TRUE (CDAMgr::getInstance()->addDeviceListener ("JACK: One", &keeper, keeperId));
    // A bit mask, not a channel number: the value 1 sets bit 0, the first input.
    const juce::BigInteger firstInput (1);
    ASSERT_TRUE (CDAMgr::getInstance()->openDevice ("JACK: One", &firstInput, nullptr, true, true, 48000, 24));

    struct Case { const char* measurement; int fftSize; bool sweep; const char* key; };
    // The first case has no measurement chosen and an empty key, so startCapture() returns the
    // same empty text as a successful start. What tells them apart is the idle view and the
    // analysis that is not capturing.
    for (const auto& c : { Case { "", 16384, false, "" },
                           Case { "TF", 16384, true, "InvalidSizePinkSweep" },
                           // 400 ms are 19200 samples at the pair's 48 kHz, also on the view's first capture.
                           Case { "Delayed", 16384, false, "IRInvalidDelay" },
                           Case { "Jack", 16384, false, "OtherAsioDeviceOpen" },
                           Case { "Loopback", 16384, false, "SignalGeneratorMustBeRunning" } })
    {
        SCOPED_TRACE (c.key);
        // Built anew for each case, so the sweep of the second case does not carry over into the
        // later ones.
        useGenerator ({ { GeneratorKeys::type, c.sweep ? "4" : "5" } });
        auto& view = makeView (c.measurement, c.fftSize);
        EXPECT_EQ (view.startCapture(), localisedText (c.key));
        expectIdle (view);
        EXPECT_FALSE (view.getAnalysis().isCapturing());
    }
    EXPECT_TRUE (services->alerts->getTexts().isEmpty());   // the panel shows the texts, not the view
    // The keeper lives on this function's stack and has to be unregistered before it goes out of
    // scope.
    CDAMgr::getInstance()->removeDeviceListener ("JACK: One", keeperId);
}

TEST_F (CaptureOnScriptedDevices, ASweepOf32768StartsAndOneThatNeverPlaysFailsAfterTwoSecondsWithoutHoldingTheWindow)
{
    pair ("TF", "Analyser", "In 2", "In 1");
    useGenerator ({ { GeneratorKeys::type, "4" } });
    // Makes sure that type "4" really built a sweep; with another generator the size rule for
    // sweeps would not be exercised.
    ASSERT_NE (dynamic_cast<CSignalGeneratorPinkSweep*> (engine->getGenerator()), nullptr);
    // Twice the 16384 that the refusal test sees rejected for a sweep.
    auto& view = makeView ("TF", 32768, 2);

    TickGapMeter ticks;
    // Ticks arrive only while the message loop runs, so the meter covers the waits below but not
    // the time spent inside startCapture() itself.
    ticks.startTimer (1);
    // Taken before the start, so the measured time includes the whole wait and the lower bound
    // further down holds.
    const double started = juce::Time::getMillisecondCounterHiRes();
    EXPECT_EQ (view.startCapture(), "");
    EXPECT_TRUE (view.isCapturing());
    EXPECT_FALSE (panel().controlsEnabled);
    // The generator is turned on for the sweep; the scripted device never asks it for samples.
    EXPECT_TRUE (runMessageLoopUntil ([this] { return engine->getOutput().isOn; }));

    auto* alerts = services->alerts;
    ASSERT_TRUE (runMessageLoopUntil ([&] { return alerts->getTexts().size() > 0; }, 10000));
    EXPECT_EQ (alerts->getTexts(), juce::StringArray (localisedText ("FailedToStartDevice")));
    EXPECT_TRUE (alerts->onMessageThread[0]);
    // Ten milliseconds under two seconds leave room for timer rounding.
    EXPECT_GE (alerts->times[0] - started, 1990.0);
    // The alert may be shown before the view has returned to its idle state, so this is waited for
    // and not checked at once.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! view.isCapturing() && view.getStatusText() == "Ready"; }));
    ticks.stopTimer();
    // The window went on while the analysis waited: a held view lock would stop it for 2 s (a
    // loaded machine may pause it a little).
    EXPECT_LT (ticks.longest, 1000.0);
    expectIdle (view);
    // The failed wait is a cancel: no "IRFailed" on top; the generator goes off again.
    EXPECT_TRUE (runMessageLoopUntil ([this] { return ! engine->getOutput().isOn; }));
    // Gives a late second alert time to arrive; counting straight away could miss it.
    runMessageLoopFor (100);
    EXPECT_EQ (alerts->getTexts().size(), 1);
    EXPECT_FALSE (view.hasImpulsePresent());
}

TEST_F (CaptureOnScriptedDevices, AKnownSystemGivesItsFramesItsReverberationTimesAndTheAutomaticFile)
{
    // 131072 samples are about 2.7 s at 48 kHz, well beyond the 0.8 s of reverberation, so the
    // decay fits into one frame.
    constexpr int n = 131072;
    constexpr int delay = 480;   // 10 ms
    constexpr double reverberationTime = 0.8;
    auto h = reverberantImpulse (reverberationTime, n, captureRate, delay / (double) captureRate);
    // Scaling the whole response lowers its level but changes neither the peak's position nor the
    // slope of the decay, the two things measured below.
    for (auto& v : h)
        v *= 0.01;
    const auto reference = periodicNoise (n, 0.15);
    // The reference repeats every n samples, so the system's steady output is the circular
    // convolution: the tail of one period runs into the start of the next.
    LoopFeeder feeder (reference, circularConvolution (reference, h));

    // Periodic pink noise with "DropIRWindow": rectangular frames, which the periodic test
    // signal needs to give the system without leakage.
    useGenerator ({ { GeneratorKeys::type, "5" }, { GeneratorKeys::random, "0" }, { GeneratorKeys::dropIrWindow, "1" } });
    pair ("TF", "Analyser", "In 2", "In 1");
    auto& view = makeView ("TF", n, 8);
    const auto file = view.getLastPath().getChildFile ("impulse.wav");
    EXPECT_EQ (view.startCapture(), "");

    ASSERT_TRUE (feedUntilWritten (feeder, view, file));

    auto history = panel().getStatusHistory();
    // Drops whatever the view showed before the capture. If the text is missing, indexOf gives -1,
    // nothing is removed and the comparison below fails.
    history.removeRange (0, history.indexOf ("Processing frame "));
    // The line appears once without a number before the first frame is counted, so ten entries are
    // expected in all: this one, eight frames and "Ready".
    juce::StringArray expected { "Processing frame " };
    for (int frame = 1; frame <= 8; ++frame)
        expected.add ("Processing frame " + juce::String (frame) + " of 8");
    expected.add ("Ready");
    EXPECT_EQ (history, expected);
    expectIdle (view);
    EXPECT_GT (panel().continuousReleases, 0);
    EXPECT_TRUE (view.hasImpulsePresent());
    EXPECT_EQ (view.getImpulseName(), "TF");
    // 480 samples at 48 kHz are 10 ms. One sample is about 0.021 ms, so the tolerance admits no
    // shift by even a single sample.
    EXPECT_NEAR (view.getPeakMs(), 10.0, 1e-3);

    const auto description = descriptionOf (file);
    for (const auto* field : { "FFT: 131072", "Delay: 0.00", "Avgs: 8", "Meas: TF", "Mea Ch: In 2", "Ref Ch: In 1", "Sample Rate: 48000" })
        EXPECT_TRUE (description.contains (field)) << field << " in " << description;

    // The per-band results were computed when the capture ended.
    std::vector<CImpulseAnalysisDataSet> sets;
    ASSERT_TRUE (view.getAnalysis().copyBandDataSets (sets));
    for (const float centre : { 125.0f, 250.0f, 500.0f, 1000.0f, 2000.0f, 4000.0f, 8000.0f })
    {
        // The centre alone does not identify a set, so the tag is compared too. The exact float
        // comparison works because the centres are whole numbers.
        const auto band = std::find_if (sets.begin(), sets.end(), [centre] (const auto& s) { return s.tag == 1 && s.centre == centre; });
        // Has to stop the test here, since the next line dereferences the iterator.
        ASSERT_NE (band, sets.end()) << centre;
        // Two percent of 0.8 s, so each band must lie within 0.784 and 0.816 s.
        EXPECT_NEAR (band->rt60, reverberationTime, 0.02 * reverberationTime) << centre << " Hz";
    }
    EXPECT_TRUE (services->alerts->getTexts().isEmpty());
}

TEST_F (CaptureOnScriptedDevices, ARecordingThatFillsUpEndsAtExactlyItsLimitWithItsAlertAndFile)
{
    pair ("TF", "Analyser", "In 2", "In 1");
    auto& view = makeView ("TF", 16384);
    // The first input stays active for another listener: the recorded channel is the second
    // one in every block.
    ChannelKeeper keeper (juce::BigInteger (1));
    int keeperId = -1;
    // Registered and opened before the recording starts, so the recording joins a device that
    // already has its first input active.
    ASSERT_TRUE (CDAMgr::getInstance()->addDeviceListener (analyser, &keeper, keeperId));
    const juce::BigInteger firstInput (1);
    ASSERT_TRUE (CDAMgr::getInstance()->openDevice (analyser, &firstInput, nullptr, true, true, 48000, 24));

    EXPECT_EQ (view.startRecording(), "");
    EXPECT_TRUE (view.isRecording());
    EXPECT_FALSE (panel().controlsEnabled);
    auto& device = driver (analyser);
    // Faster than real time, in blocks that do not divide the limit.
    constexpr int block = 4000;
    int delivered = 0;
    // Runs at least three blocks past the limit, so samples arriving after the recording is full
    // are part of the test.
    for (; delivered < CImpulseComponent::recordingLimit + 3 * block; delivered += block)
    {
        // The first input is a constant 0.5 and the second a ramp from -0.5 to 0.499 that repeats
        // every 1000 samples. Recording the wrong channel, or losing a sample, therefore changes
        // the values read back.
        std::vector<std::vector<float>> inputs { std::vector<float> ((size_t) block, 0.5f), std::vector<float> ((size_t) block) };
        for (int i = 0; i < block; ++i)
            inputs[1][(size_t) i] = (float) ((delivered + i) % 1000) / 1000.0f - 0.5f;
        ASSERT_TRUE (device.deliver (inputs, block).delivered);
    }
    // Checked before the message loop runs: the count must stop at the limit while blocks are
    // still delivered, not when the view later handles the end.
    EXPECT_EQ (view.getRecordedCount(), CImpulseComponent::recordingLimit);

    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! view.isRecording(); }, 60000));
    EXPECT_EQ (services->alerts->getTexts(), juce::StringArray (localisedText ("IRRecordMax")));
    EXPECT_TRUE (services->alerts->onMessageThread[0]);
    auto& analysis = view.getAnalysis();
    ASSERT_EQ (analysis.getImpulseLength(), CImpulseComponent::recordingLimit);
    std::vector<double> recorded ((size_t) CImpulseComponent::recordingLimit);
    ASSERT_TRUE (analysis.copyImpulse (recorded.data(), CImpulseComponent::recordingLimit));
    // Index 4001 lies in the second block and must read 1 / 1000 - 0.5 = -0.499, which a gap or
    // repeat at the block boundary would shift. Index 999 is the top of the first ramp, 0.499.
    for (const int i : { 0, 999, 4001, CImpulseComponent::recordingLimit - 1 })
        EXPECT_FLOAT_EQ ((float) recorded[(size_t) i], (float) (i % 1000) / 1000.0f - 0.5f) << i;
    EXPECT_EQ (view.getImpulseName(), "In 2");
    EXPECT_TRUE (panel().controlsEnabled);

    const auto description = descriptionOf (view.getLastPath().getChildFile ("ImpulseRecord.wav"));
    // Compares the complete list, so an extra field, a missing one or another order fails as well.
    EXPECT_EQ (juce::StringArray::fromTokens (description, ",", {}),
               juce::StringArray ("Mea Device: " + analyser, "Mea Ch: In 2", "Sample Rate: 48000", "Bit Depth: 24"));
    CDAMgr::getInstance()->removeDeviceListener (analyser, keeperId);
}

TEST_F (CaptureOnScriptedDevices, ARateChangeDuringARecordingDiscardsWhatWasRecordedBefore)
{
    pair ("TF", "Quad", "In 3", "In 1");
    auto& view = makeView ("TF", 16384);
    EXPECT_EQ (view.startRecording(), "");
    auto& device = driver (quad);
    const std::vector<std::vector<float>> before (6, std::vector<float> (256, 0.25f));
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE (device.deliver (before, 256).delivered);
    // Ten blocks of 256 samples.
    EXPECT_EQ (view.getRecordedCount(), 2560);

    // The value 4 sets bit 2, the third input, which is the pair's measurement channel; the empty
    // mask asks for no outputs.
    const juce::BigInteger third (4), none;
    ASSERT_TRUE (CDAMgr::getInstance()->openDevice (quad, &third, &none, true, true, 96000, 24));
    ASSERT_TRUE (CDAMgr::getInstance()->startDevice (quad));
    // Looked up again after the reopening instead of relying on the reference taken before it.
    auto& reopened = driver (quad);
    std::vector<std::vector<float>> after (6, std::vector<float> (256, 0.0f));
    // Only the third input differs from zero, so the value read back also shows which channel was
    // recorded.
    after[2].assign (256, -0.125f);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE (reopened.deliver (after, 256).delivered);
    // Three blocks of 256 since the change. Had the earlier 2560 samples been kept, the count
    // would be 3328.
    EXPECT_EQ (view.getRecordedCount(), 768);

    // Stopping works synchronously here: the length, rate and samples are read right after it
    // without running the message loop.
    view.stopRecording();
    EXPECT_FALSE (view.isRecording());
    EXPECT_EQ (view.getAnalysis().getImpulseLength(), 768);
    EXPECT_EQ (view.getAnalysis().getSampleRate(), 96000.0f);
    std::vector<double> recorded (768);
    ASSERT_TRUE (view.getAnalysis().copyImpulse (recorded.data(), 768));
    // -0.125 is a power of two and exact in float and double, so no tolerance is needed; 0.25 here
    // would be a sample from before the change.
    EXPECT_EQ (recorded.front(), -0.125);
    EXPECT_EQ (recorded.back(), -0.125);
    EXPECT_TRUE (services->alerts->getTexts().isEmpty());
    EXPECT_TRUE (view.getLastPath().getChildFile ("ImpulseRecord.wav").existsAsFile());
}

TEST_F (CaptureOnScriptedDevices, AFailedCaptureSaysWhyInItsAlert)
{
    constexpr int n = 16384;
    const auto noise = periodicNoise (n, 0.15);
    const std::vector<double> silence ((size_t) n, 0.0);
    pair ("TF", "Analyser", "In 2", "In 1");
    // The signals are held by reference, which works because noise and silence outlive the loop.
    struct Case { const char* name; const std::vector<double>& reference; const std::vector<double>& measurement; bool feed; const char* reason; };
    for (const auto& c : { Case { "generator off", silence, noise, true, "IRFailedGeneratorOff" },
                           Case { "silent measurement", noise, silence, true, "IRFailedSilentMeasurement" },
                           Case { "a device that delivers nothing", noise, noise, false, "IRFailedNoSamples" } })
    {
        SCOPED_TRACE (c.name);
        // One alert log serves all cases, so the texts of the previous case must go or the wait
        // below would end at once.
        services->alerts->texts.clear();
        auto& view = makeView ("TF", n);
        EXPECT_EQ (view.startCapture(), "");
        LoopFeeder feeder (c.reference, c.measurement);
        std::atomic<bool> stop { false };
        auto& device = driver (analyser);
        // When the case feeds nothing the loop ends immediately; the thread is still joined in the
        // same way.
        std::thread feeding ([&] {
            while (c.feed && ! stop && feeder.feed (device, 4096))
                juce::Thread::sleep (1);
        });
        const bool alerted = runMessageLoopUntil ([&] { return services->alerts->getTexts().size() > 0; }, 20000);
        stop = true;
        feeding.join();
        // Asserted only after the join: a failed ASSERT returns from the test, and destroying a
        // thread that is still joinable terminates the program.
        ASSERT_TRUE (alerted);
        // The program's own text first, then the reason.
        EXPECT_EQ (services->alerts->getTexts(), juce::StringArray (localisedText ("IRFailed") + " " + localisedText (c.reason)));
        ASSERT_TRUE (runMessageLoopUntil ([&] { return ! view.isCapturing(); }));
        expectIdle (view);
    }
}

TEST_F (CaptureOnScriptedDevices, TheBroadbandRowOfACapturedRoomHoldsItsReverberationTimeUnderItsName)
{
    // A room of exponentially decaying noise, T = 0.5 s, 10 ms after the direct sound, captured
    // at 64k with four averages of rectangular frames of a periodic test signal.
    constexpr int n = 65536, delay = 480;
    constexpr double reverberationTime = 0.5;
    std::vector<double> h ((size_t) n, 0.0);
    const auto noise = deterministicNoise (n);
    // The factor falls to 10^-3, which is -60 dB, after exactly T: at i = 480 + 24000, half a
    // second into the decay, the exponent is -3. Samples before the delay stay zero.
    for (int i = delay; i < n; ++i)
        h[(size_t) i] = 0.05 * noise[(size_t) i] * std::pow (10.0, -3.0 * (i - delay) / (double) captureRate / reverberationTime);
    const auto reference = periodicNoise (n, 0.15);
    LoopFeeder feeder (reference, circularConvolution (reference, h));
    useGenerator ({ { GeneratorKeys::type, "5" }, { GeneratorKeys::random, "0" }, { GeneratorKeys::dropIrWindow, "1" } });
    pair ("TF", "Analyser", "In 2", "In 1");
    auto& view = makeView ("TF", n, 4);
    const auto file = view.getLastPath().getChildFile ("impulse.wav");
    EXPECT_EQ (view.startCapture(), "");
    // The dialog below shows results of a finished capture, so it is opened only once the capture
    // has ended and the file exists.
    ASSERT_TRUE (feedUntilWritten (feeder, view, file));

    // "All Bands": the first row (filter order) is the broadband one, named and with its figures.
    view.showAllBands();
    auto* dialog = view.getAllBandsDialog();
    ASSERT_NE (dialog, nullptr);
    ASSERT_GT (dialog->getBandRowCount(), 8);
    EXPECT_EQ (dialog->getCellText (0, CImpulseAllBandsDlg::filterColumn), "");
    EXPECT_EQ (dialog->getCellText (0, CImpulseAllBandsDlg::bandColumn), "Broadband");
    // Read from the cell's text, so the check covers the figure a user sees, including its
    // rounding.
    const double rt60 = dialog->getCellText (0, CImpulseAllBandsDlg::rt60Column).getDoubleValue();
    const double edt = dialog->getCellText (0, CImpulseAllBandsDlg::edtColumn).getDoubleValue();
    EXPECT_NEAR (rt60, reverberationTime, 0.02 * reverberationTime);
    // The early decay time rests on just the first 10 dB of the decay, where the fluctuations of
    // the noise weigh more, hence 10 percent where RT60 gets 2.
    EXPECT_NEAR (edt, reverberationTime, 0.1 * reverberationTime);
    std::vector<CImpulseAnalysisDataSet> sets;
    ASSERT_TRUE (view.getAnalysis().copyBandDataSets (sets));
    // Puts the unrounded values beside the displayed ones in the test's output; nothing is checked
    // here.
    std::printf ("broadband RT60 %.4f s (shown %.2f), EDT %.4f s (shown %.2f)\n", sets[0].rt60, rt60, sets[0].edt, edt);
}
