// Starting, stopping and dismantling measurements on scripted devices: what is opened and
// registered, what runs, what the caller is told, and that nothing stays registered.

#include "StartStopFixture.h"

#include "engine/CMathModuleResponse.h"
#include "engine/CMathModuleSpectrum.h"

using namespace vantor::test;

namespace
{
// Expected messages are read from the same localiser that the manager uses, so the tests hold
// whatever the wording. It needs the fixture's localiser to be installed.
juce::String text (const char* key) { return Localiser::getInstance()->getText (key, {}); }

// Each channel carries the same sine of amplitude 0.5, and each call starts again at phase 0, so
// consecutive blocks do not join smoothly. That is enough for tests that ask whether data arrives,
// not what it looks like.
std::vector<std::vector<float>> sineBlock (int channels, int samples)
{
    std::vector<std::vector<float>> block ((size_t) channels, std::vector<float> ((size_t) samples));
    for (auto& channel : block)
        for (int i = 0; i < samples; ++i)
            channel[(size_t) i] = 0.5f * std::sin (0.05f * (float) i);
    return block;
}
}

TEST_F (StartStopTest, ASpectrumOpensItsDeviceOnceRunsAndStopsKeepingItsModule)
{
    scan ({ device ("Desk", 2) });
    addSource ("Desk", 2);
    const auto id = addMeasurement (0, "Spectrum", "Desk", "In 2");
    MeasMessages messages;
    // The log counts each open since the device type was set up, so the opens before the start are
    // subtracted to leave those of the start itself.
    const int probeOpens = type().getOpenLog ("Desk").opens;

    EXPECT_EQ (manager().startMeasurement (id), "");
    // A start announces its result in a message as well as returning it; the empty text stands for
    // no error.
    EXPECT_EQ (messages.values, juce::StringArray (""));
    EXPECT_EQ (type().getOpenLog ("Desk").opens - probeOpens, 1);
    // The value is a bit mask of device channels: 2 is binary 10, so bit 1, the second channel, is
    // set.
    EXPECT_EQ (type().getOpenLog ("Desk").inputs, juce::BigInteger (2));   // only "In 2"
    EXPECT_EQ (listenerCount ("Scripted: Desk"), 2);   // the input and the signal meter
    EXPECT_TRUE (live (id).isRunning());
    EXPECT_EQ (manager().getRunningMeasurementIds(), juce::StringArray (id));

    // Blocks of the device reach the module through the registered input.
    auto* module = dynamic_cast<CMathModuleSpectrum*> (live (id).getMathModule());
    ASSERT_NE (module, nullptr);
    auto* driver = type().findDevice ("Desk");
    ASSERT_NE (driver, nullptr);
    std::shared_ptr<CDataSetSpectrum> dataSet;
    // Data sets appear some time after the blocks are delivered, so the loop feeds and polls for
    // up to 200 rounds of 5 ms. Two blocks of 512 samples are needed to cover one FFT of 1024.
    for (int attempt = 0; attempt < 200 && dataSet == nullptr; ++attempt)
    {
        driver->deliver (sineBlock (2, 512), 512);
        juce::Thread::sleep (5);
        dataSet = module->getDataSet();
    }
    ASSERT_NE (dataSet, nullptr);
    EXPECT_EQ (dataSet->sampleRate, 48000.0f);

    // Stopping releases the listeners and closes the device but leaves the math module in place,
    // so the same pointer is expected afterwards and again after the next start.
    EXPECT_TRUE (manager().stopMeasurement (id));
    EXPECT_EQ (live (id).getMathModule(), module);   // the last data stays visible
    EXPECT_FALSE (live (id).isRunning());
    EXPECT_EQ (listenerCount ("Scripted: Desk"), 0);
    EXPECT_FALSE (CDAMgr::getInstance()->getOpenDeviceNames().contains ("Scripted: Desk"));
    EXPECT_TRUE (manager().getRunningMeasurementIds().isEmpty());

    // A second start keeps the module and builds a new input in place of the old one.
    EXPECT_EQ (manager().startMeasurement (id), "");
    EXPECT_EQ (live (id).getMathModule(), module);
    EXPECT_EQ (listenerCount ("Scripted: Desk"), 2);

    // Unlike stopMeasurement, this call also takes the module away, so the module pointer above
    // must not be used from here on.
    manager().stopMeasurementById (id);
    EXPECT_EQ (live (id).getMathModule(), nullptr);
    EXPECT_EQ (listenerCount ("Scripted: Desk"), 0);
    EXPECT_FALSE (CDAMgr::getInstance()->getOpenDeviceNames().contains ("Scripted: Desk"));
    // One message for each of the two starts and two stops, whichever way the stop is done.
    EXPECT_EQ (messages.values.size(), 4);
}

TEST_F (StartStopTest, UnknownAndEmptyIdsStartNothingButAreAnnounced)
{
    scan ({ device ("Desk", 1) });
    MeasMessages messages;
    for (const auto* id : { "", "99:Spectrum" })
    {
        // An unknown id also returns the empty text, so an empty result alone does not prove that
        // something runs; callers have to ask isRunning for that.
        EXPECT_EQ (manager().startMeasurement (id), "");
        EXPECT_FALSE (manager().stopMeasurement (id));
        manager().stopMeasurementById (id);
    }
    // Two ids with three calls each give six messages, all without an error text.
    EXPECT_EQ (messages.values, juce::StringArray ("", "", "", "", "", ""));
}

TEST_F (StartStopTest, ATransferFunctionOpensEachDeviceOnceWithItsChannels)
{
    struct Case
    {
        const char* referenceSource;
        int deskOpens, deskInputs, deskListeners, stageOpens, stageListeners;
    };
    // The input mask 0b11 means both channels of "Desk", 0b01 only the first. The three listeners
    // of the first case are one shared input and two meters; in the second case each device has
    // one input and one meter.
    const Case cases[] = {
        // Listeners: the inputs and a signal meter per channel.
        { "Desk", 1, 0b11, 3, 0, 0 },    // both channels on one device: one open, one input
        { "Stage", 1, 0b01, 2, 1, 2 },   // two devices: each opened for its channel, an input each
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.referenceSource);
        scan ({ device ("Desk", 2), device ("Stage", 2) });
        addSource ("Desk", 2);
        addSource ("Stage", 2);
        // On a shared device the reference takes the second channel, so that the two signals need
        // different bits of the mask.
        const auto referenceChannel = juce::String (c.referenceSource) == "Desk" ? "In 2" : "In 1";
        const auto id = addMeasurement (1, "TF", "Desk", "In 1", c.referenceSource, referenceChannel);
        // Read after the scan and the setup, so that the differences below count only what the
        // start opens.
        const int deskProbe = type().getOpenLog ("Desk").opens, stageProbe = type().getOpenLog ("Stage").opens;

        EXPECT_EQ (manager().startMeasurement (id), "");
        EXPECT_TRUE (live (id).isRunning());
        EXPECT_EQ (type().getOpenLog ("Desk").opens - deskProbe, c.deskOpens);
        EXPECT_EQ (type().getOpenLog ("Desk").inputs, juce::BigInteger (c.deskInputs));
        EXPECT_EQ (type().getOpenLog ("Stage").opens - stageProbe, c.stageOpens);
        EXPECT_EQ (listenerCount ("Scripted: Desk"), c.deskListeners);
        EXPECT_EQ (listenerCount ("Scripted: Stage"), c.stageListeners);

        manager().stopMeasurementById (id);
        EXPECT_EQ (listenerCount ("Scripted: Desk") + listenerCount ("Scripted: Stage"), 0);
        EXPECT_TRUE (CDAMgr::getInstance()->getOpenDeviceNames().isEmpty());

        // The order matters: the manager goes first and dismantles its measurements while the
        // devices still exist, then the devices are closed, and the device types go last. The next
        // case then scans from an empty state, with its type at index 0 again.
        CDataMgr::deleteInstance();
        CDAMgr::closeAll();
        types.clear();
    }
}

TEST_F (StartStopTest, TheMultiTimeWindowNeedsARateOfAtLeast44100)
{
    struct Case { double rate; bool starts; };
    for (const auto& c : { Case { 32000.0, false }, Case { 44100.0, true } })
    {
        SCOPED_TRACE (c.rate);
        scan ({ device ("Desk", 2, { c.rate }) });
        addSource ("Desk", 2, (int) c.rate);
        // The last argument, an FFT size of 1, selects the multi-time window instead of a
        // transform length.
        const auto id = addMeasurement (1, "TF", "Desk", "In 1", "Desk", "In 2", 1);
        const int probeOpens = type().getOpenLog ("Desk").opens;

        const auto result = manager().startMeasurement (id);
        EXPECT_EQ (result, c.starts ? juce::String() : text ("InvalidMTWSR"));
        // If the text for the key were missing, a refused start would compare equal to an empty
        // text above and look like a success; this line catches that.
        EXPECT_FALSE (result.isEmpty() && ! c.starts);
        EXPECT_EQ (live (id).isRunning(), c.starts);
        // A rate that is too low is refused before the device is touched, hence no open and no
        // listener in that case.
        EXPECT_EQ (type().getOpenLog ("Desk").opens - probeOpens, c.starts ? 1 : 0);
        EXPECT_EQ (listenerCount ("Scripted: Desk"), c.starts ? 3 : 0);   // the input and two meters

        // The six fixed ranges, highest first, reach the module whatever the rate.
        auto* module = dynamic_cast<CMathModuleResponse*> (live (id).getMathModule());
        // The module exists even when the start was refused, because it is prepared before the
        // rate check can end the start.
        ASSERT_NE (module, nullptr);
        // This kind of stop keeps the module, so the pointer stays valid for the checks below.
        manager().stopMeasurement (id);
        const auto ranges = module->getMTWWindows();
        // Only the ends of the list are compared: the first range begins at 9600 Hz, the last ends
        // at 139 Hz.
        ASSERT_EQ (ranges.size(), 6u);
        EXPECT_EQ (ranges[0].decimation, 0);
        EXPECT_EQ (ranges[0].fftLength, 360.0f);
        EXPECT_EQ (ranges[0].lowHz, 9600.0f);
        EXPECT_EQ (ranges[5].decimation, 2);
        EXPECT_EQ (ranges[5].highHz, 139.0f);

        CDataMgr::deleteInstance();
        CDAMgr::closeAll();
        types.clear();
    }
}

TEST_F (StartStopTest, AModuleReceivesTheMeasurementsSettings)
{
    scan ({ device ("Desk", 2) });
    addSource ("Desk", 2);
    const auto id = addMeasurement (1, "TF", "Desk", "In 1", "Desk", "In 2", 4096);
    live (id).setDelay (2.5f);
    live (id).setWindowType (3);
    live (id).setAveraging (createAverage (2));

    // Installs the module without starting it, so the settings made above have to be carried over
    // from the measurement at this point.
    ASSERT_TRUE (manager().prepareMathModule (id));
    auto* module = live (id).getMathModule();
    ASSERT_NE (module, nullptr);
    EXPECT_EQ (module->getFFTSize(), 4096);
    EXPECT_EQ (module->getDelay(), 2.5f);
    EXPECT_EQ (module->getWindowType(), 3);
    EXPECT_EQ (module->getAveragingName(), live (id).getAveragingName());
    EXPECT_FALSE (module->isRunning());

    // Settings given later reach the installed module.
    live (id).setFFTSize (8192);
    live (id).setDelay (-1.0f);
    // The measurement passes later changes on at once, so no new preparation is needed for an
    // installed module.
    EXPECT_EQ (module->getFFTSize(), 8192);
    EXPECT_EQ (module->getDelay(), -1.0f);
    EXPECT_EQ (live (id).getDelay(), -1.0f);
}

TEST_F (StartStopTest, ADeviceThatDoesNotOpenGivesTheTextAndLeavesNothingRegistered)
{
    auto broken = device ("Desk", 2);
    broken.openError = "no such hardware";
    scan ({ broken });
    addSource ("Desk", 2);
    const auto id = addMeasurement (0, "Spectrum", "Desk", "In 1");

    EXPECT_EQ (manager().startMeasurement (id), text ("FailedToStartDevice"));
    // Guards the comparison above: a missing text would be empty and could not be told from a
    // successful start.
    EXPECT_FALSE (text ("FailedToStartDevice").isEmpty());
    EXPECT_FALSE (live (id).isRunning());
    EXPECT_NE (live (id).getMathModule(), nullptr);   // prepared, not running
    EXPECT_EQ (listenerCount ("Scripted: Desk"), 0);
    EXPECT_TRUE (CDAMgr::getInstance()->getOpenDeviceNames().isEmpty());
}

TEST_F (StartStopTest, TheGeneratorSourceNeedsTheGeneratorRunning)
{
    scan ({ device ("Desk", 1) });
    // The device name "Generator" is what makes this a generator source; the source's own name
    // "Gen" is free.
    auto generator = makeSource ("Gen", "Generator", { 0 });
    generator->setFormat (48000, 24);
    manager().addSource (std::move (generator));
    addSource ("Desk", 1);
    const auto id = addMeasurement (0, "Loop", "Gen", "In 1");
    const auto desk = addMeasurement (0, "Desk", "Desk", "In 1");

    // Source names are matched without regard to case, so "gen" finds "Gen".
    EXPECT_TRUE (manager().isGeneratorSource ("gen"));
    EXPECT_FALSE (manager().isGeneratorSource ("Desk"));
    EXPECT_EQ (manager().getGeneratorSourceName(), "Gen");
    // One measurement on the generator is enough for true, wherever it stands in the list; here it
    // is the second.
    EXPECT_TRUE (manager().anyUsesGeneratorSource ({ desk, id }));
    EXPECT_FALSE (manager().anyUsesGeneratorSource ({ desk }));

    // The start is refused with a text while the generator is off, and no listener is left on its
    // device.
    EXPECT_EQ (manager().startMeasurement (id), text ("SignalGeneratorMustBeRunning"));
    EXPECT_FALSE (live (id).isRunning());
    EXPECT_EQ (listenerCount ("Generator"), 0);

    // With the generator on it starts; turning it off stops exactly the measurements on it.
    manager().setGeneratorRunning (true);
    EXPECT_EQ (manager().startMeasurement (id), "");
    EXPECT_EQ (manager().startMeasurement (desk), "");
    EXPECT_TRUE (live (id).isRunning());
    // "Loop" is stopped because its source is the generator, while "Desk" runs on a real device
    // and has to survive.
    manager().setGeneratorRunning (false);
    EXPECT_FALSE (live (id).isRunning());
    EXPECT_TRUE (live (desk).isRunning());
    EXPECT_EQ (listenerCount ("Generator"), 0);
}

TEST_F (StartStopTest, ASourceOnADeviceNamedLowerCaseGeneratorIsNoGeneratorSource)
{
    scan ({ device ("Desk", 1) });
    // The device name is compared with case, unlike the source names, so "generator" is an
    // ordinary device.
    manager().addSource (makeSource ("Gen", "generator", { 0 }));
    EXPECT_FALSE (manager().isGeneratorSource ("Gen"));
    EXPECT_EQ (manager().getGeneratorSourceName(), "");
}

TEST_F (StartStopTest, AnotherOpenJackDeviceIsStoppedOnlyWhenTheUserSaysYes)
{
    // The answer given to the question, then what is expected to run afterwards: a no keeps the
    // first measurement running, a yes stops it in favour of the second.
    struct Case { bool answer; bool secondRuns; bool firstRuns; };
    for (const auto& c : { Case { false, false, true }, Case { true, true, false } })
    {
        SCOPED_TRACE (c.answer);
        scan (std::vector<DeviceTypeDescription> { { "JACK", { device ("A", 1), device ("B", 1) } } });
        addSource ("A", 1, 48000, "JACK");
        addSource ("B", 1, 48000, "JACK");
        const auto first = addMeasurement (0, "First", "A", "In 1");
        const auto second = addMeasurement (0, "Second", "B", "In 1");
        boxes->answer = c.answer;
        // The recorder belongs to the fixture and outlives a case, so its questions are cleared to
        // count those of this case alone.
        boxes->questions.clear();

        EXPECT_EQ (manager().startMeasurement (first), "");
        EXPECT_EQ (manager().startMeasurement (second), "");   // declined: not started, no alert
        EXPECT_EQ (boxes->questions.size(), 1);
        EXPECT_EQ (live (second).isRunning(), c.secondRuns);
        EXPECT_EQ (live (first).isRunning(), c.firstRuns);
        // After a no, device "B" must not be left with listeners from a start that was given up.
        EXPECT_EQ (listenerCount ("JACK: B"), c.secondRuns ? 2 : 0);   // the input and the meter
        EXPECT_TRUE (boxes->alerts.isEmpty());

        CDataMgr::deleteInstance();
        CDAMgr::closeAll();
        types.clear();
    }
}

TEST_F (StartStopTest, OffTheMessageThreadTheJackQuestionIsAnsweredNo)
{
    scan (std::vector<DeviceTypeDescription> { { "JACK", { device ("A", 1), device ("B", 1) } } });
    addSource ("A", 1, 48000, "JACK");
    addSource ("B", 1, 48000, "JACK");
    const auto first = addMeasurement (0, "First", "A", "In 1");
    const auto second = addMeasurement (0, "Second", "B", "In 1");
    // A question that was shown would be answered yes and start the second measurement. That it
    // stays stopped therefore proves that the no came without asking.
    boxes->answer = true;
    ASSERT_EQ (manager().startMeasurement (first), "");

    // The marker tells a returned empty text from a call that returned nothing at all.
    juce::String result = "unset";
    std::thread remote ([&] { result = manager().startMeasurement (second); });
    // The join makes the result, which the other thread writes, ready to be read here.
    remote.join();

    EXPECT_EQ (result, "");
    EXPECT_TRUE (boxes->questions.isEmpty());
    EXPECT_FALSE (live (second).isRunning());
    EXPECT_TRUE (live (first).isRunning());
}

TEST_F (StartStopTest, ARateChangeShowsTheRestartErrorsOnceTogether)
{
    // The rates make both restarts fail for different reasons: at 32000 "Desk" cannot open, while
    // "Stage" can but falls below the limit of the multi-time window.
    scan ({ device ("Desk", 2, { 48000.0 }), device ("Stage", 2, { 32000.0, 48000.0 }) });
    manager().setGlobalSampleRate (48000, 24);
    addSource ("Desk", 2);
    addSource ("Stage", 2);
    const auto spectrum = addMeasurement (0, "Spectrum", "Desk", "In 1");
    const auto mtw = addMeasurement (1, "TF", "Stage", "In 1", "Stage", "In 2", 1);
    ASSERT_EQ (manager().startMeasurement (spectrum), "");
    ASSERT_EQ (manager().startMeasurement (mtw), "");
    boxes->alerts.clear();

    // A bit depth of 0 keeps the current one, so 24 is still expected below while the rate
    // changes.
    manager().setGlobalSampleRate (32000, 0);

    EXPECT_EQ (manager().getAnalysisSettings().sampleRate, 32000);
    EXPECT_EQ (manager().getAnalysisSettings().bitDepth, 24);
    EXPECT_FALSE (live (spectrum).isRunning());   // "Desk" has no 32 kHz
    EXPECT_FALSE (live (mtw).isRunning());        // the multi-time window needs 44.1 kHz
    ASSERT_EQ (boxes->alerts.size(), 1);
    // The errors of both restarts are joined by a line break into one box, the spectrum's first
    // and the transfer function's second.
    EXPECT_EQ (boxes->alerts[0], text ("FailedToStartDevice") + "\n" + text ("InvalidMTWSR"));

    // No error, no box.
    boxes->alerts.clear();
    manager().setGlobalSampleRate (48000, 0);
    EXPECT_TRUE (boxes->alerts.isEmpty());
}

TEST_F (StartStopTest, AlertsHeldBackAreShownOnceWhenReleased)
{
    // A release with nothing pending shows no box.
    manager().holdAlerts (false);
    EXPECT_TRUE (boxes->alerts.isEmpty());

    manager().holdAlerts (true);
    manager().setPendingAlert ("first");
    manager().setPendingAlert ("second");   // only the last is kept
    EXPECT_TRUE (boxes->alerts.isEmpty());
    manager().holdAlerts (false);
    EXPECT_EQ (boxes->alerts, juce::StringArray ("second"));
    // Showing the alert used it up, so a further release does not repeat it.
    manager().holdAlerts (false);
    EXPECT_EQ (boxes->alerts.size(), 1);
}

TEST_F (StartStopTest, StartingAndStoppingWhileTheDriverRunsLeavesNoListenerBehind)
{
    scan ({ device ("Desk", 2) });
    addSource ("Desk", 2);
    const auto spectrum = addMeasurement (0, "Spectrum", "Desk", "In 1");
    const auto response = addMeasurement (1, "TF", "Desk", "In 1", "Desk", "In 2");

    // The keeper holds the device open and playing on both channels (as an input meter
    // would), so starts and stops change only the listeners while the driver runs.
    auto& devices = *CDAMgr::getInstance();
    const juce::BigInteger bothChannels (0b11);
    DeviceKeeper keeper (bothChannels);
    int keeperId = -1;
    // The call fills in keeperId, which is needed to remove the keeper at the end.
    ASSERT_TRUE (devices.addDeviceListener ("Scripted: Desk", &keeper, keeperId));
    // Opened for both channels in advance, because the device must not be re-opened while the pump
    // feeds it, and the two measurements together need exactly these channels.
    ASSERT_TRUE (devices.openDevice ("Scripted: Desk", &bothChannels, nullptr, true, true, 48000, 24));
    ASSERT_TRUE (devices.startDevice ("Scripted: Desk"));
    auto* driver = type().findDevice ("Desk");
    ASSERT_NE (driver, nullptr);

    {
        // The inner scope ends the pump, whose destructor joins its thread, before the keeper is
        // removed and the device may close.
        BlockPump pump (*driver, 2, 256);
        for (int round = 0; round < 200; ++round)
        {
            // Even rounds take the spectrum and odd ones the transfer function, while the kind of
            // stop changes every two rounds. Rounds 0 and 1 stop, 2 and 3 dismantle, so each
            // measurement goes through both kinds.
            const auto& id = round % 2 == 0 ? spectrum : response;
            ASSERT_EQ (manager().startMeasurement (id), "") << round;
            ASSERT_TRUE (live (id).isRunning());
            // Every other round dismantles, deleting the inputs and the module they fed.
            if (round % 4 < 2)
                EXPECT_TRUE (manager().stopMeasurement (id));
            else
                manager().stopMeasurementById (id);
            // The one listener left is the keeper; a higher count would mean that an input or a
            // meter stayed registered.
            ASSERT_EQ (listenerCount ("Scripted: Desk"), 1) << round;
        }
        // Shows that the driver really delivered blocks during the rounds; otherwise the loop
        // would have tested starts and stops on an idle device.
        EXPECT_GT (pump.delivered.load(), 0);
    }

    EXPECT_GT (keeper.blocks.load(), 0);
    // The keeper is a local object, so it has to be unregistered before the test body ends and
    // destroys it.
    devices.removeDeviceListener ("Scripted: Desk", keeperId);
}
