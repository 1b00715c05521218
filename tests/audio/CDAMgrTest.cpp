// The device manager over scripted device types: names, opening with the union of channels,
// rates, buffer sizes, the JACK (ASIO) rules, stopping, errors and calibration.

#include "DeviceManagerFixture.h"

using namespace vantor::test;

namespace
{
// A full name is the type name, a colon, a space and the device name.
const juce::String quad { "Scripted: Quad" };
}

TEST_F (DeviceManagerTest, ADeviceAnswersToItsFullNameAndItsDeviceNameButNotToAnEmptyName)
{
    install ({ { "Scripted", { quadDescription() } } });

    EXPECT_TRUE (manager().hasDevice (quad));
    EXPECT_TRUE (manager().hasDevice ("Quad"));
    EXPECT_FALSE (manager().hasDevice (""));
    // Names are matched with case, so "quad" does not find "Quad".
    EXPECT_FALSE (manager().hasDevice ("quad"));

    const auto inputs = channelSet ({ 0 });
    ASSERT_TRUE (manager().openDevice ("Quad", &inputs, nullptr, true, true, 48000, 24));
    // The device was opened by its short name, yet it is reported under its full one.
    EXPECT_EQ (manager().getOpenDeviceNames(), juce::StringArray (quad));
    EXPECT_EQ (manager().getActiveInputChannels (quad), inputs);
    EXPECT_FALSE (manager().openDevice ("", &inputs, nullptr, true, true, 48000, 24));
}

TEST_F (DeviceManagerTest, ASecondOpenWithTheSameSetsDoesNothingAndANewChannelReopensWithTheUnion)
{
    install ({ { "Scripted", { quadDescription() } } });
    const auto first = channelSet ({ 0 });
    const auto second = channelSet ({ 3 });
    // Taken after install(), whose probe may already have opened the device; the checks below
    // count from here.
    const auto probeOpens = type().getOpenLog ("Quad").opens;

    ASSERT_TRUE (manager().openDevice (quad, &first, nullptr, true, true, 48000, 24));
    // Channel 0 is already open at the same rate and depth, so the call succeeds without touching
    // the device, and a running stream would not be interrupted.
    ASSERT_TRUE (manager().openDevice (quad, &first, nullptr, true, true, 48000, 24));
    EXPECT_EQ (type().getOpenLog ("Quad").opens, probeOpens + 1);

    // Channel 3 is missing from the open set {0}, so the device is opened again with {0, 3}.
    // Opening with {3} alone would cut off whoever listens on channel 0.
    ASSERT_TRUE (manager().openDevice (quad, &second, nullptr, true, true, 48000, 24));
    const auto log = type().getOpenLog ("Quad");
    EXPECT_EQ (log.opens, probeOpens + 2);
    EXPECT_EQ (log.inputs, channelSet ({ 0, 3 }));
    EXPECT_TRUE (log.outputs.isZero());
    EXPECT_EQ (log.sampleRate, 48000.0);

    // The generator keeps the inputs and brings its own outputs.
    const auto outputs = channelSet ({ 1 });
    // The two flags say whether inputs and outputs that are already open are kept. Here no input
    // set is passed but the first flag is true, so {0, 3} survives while output 1 is added.
    ASSERT_TRUE (manager().openDevice (quad, nullptr, &outputs, true, false, 48000, 24));
    EXPECT_EQ (type().getOpenLog ("Quad").inputs, channelSet ({ 0, 3 }));
    EXPECT_EQ (type().getOpenLog ("Quad").outputs, outputs);
}

TEST_F (DeviceManagerTest, ARateTheDeviceDoesNotOfferIsRefused)
{
    install ({ { "Scripted", { quadDescription() } } });
    const auto inputs = channelSet ({ 0 });
    const auto probeOpens = type().getOpenLog ("Quad").opens;

    EXPECT_FALSE (manager().openDevice (quad, &inputs, nullptr, true, true, 44100, 24));
    EXPECT_EQ (manager().getLastError(), "Invalid sampling rate : 44100");
    // The refusal comes before the device is asked to open, so the count has not moved.
    EXPECT_EQ (type().getOpenLog ("Quad").opens, probeOpens);

    EXPECT_TRUE (manager().openDevice (quad, &inputs, nullptr, true, true, 96000, 24));
    EXPECT_EQ (manager().getCurrentSampleRate (quad), 96000);
}

TEST (CDAMgr, TheBufferSizeIsTheLargestOfferedSizeUpTo2048)
{
    struct Case
    {
        juce::Array<int> available;
        int expected;
    };
    // Walking from the end, the first case skips 4096 and takes 256. With { 4096, 8192 } nothing
    // fits under the limit and the smallest offered size is used instead. An empty list, or one
    // holding just 0, gives the limit itself, so the result is never zero here.
    const Case cases[] = {
        { { 64, 128, 256, 4096 }, 256 },
        { { 4096, 8192 }, 4096 },
        { {}, 2048 },
        { { 2048 }, 2048 },
        { { 1024, 512 }, 512 },   // the list is walked from its end
        { { 0 }, 2048 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (CDAMgr::chooseBufferSize (c.available, 2048), c.expected) << juce::String (c.available.size());
}

TEST_F (DeviceManagerTest, TheDeviceIsOpenedWithTheChosenBufferSize)
{
    // A device that lists no buffer sizes at all is opened with the limit of 2048.
    auto noSizes = quadDescription ("Bare");
    noSizes.bufferSizes = {};
    install ({ { "Scripted", { quadDescription(), noSizes } } });
    const auto inputs = channelSet ({ 0 });

    ASSERT_TRUE (manager().openDevice (quad, &inputs, nullptr, true, true, 48000, 24));
    EXPECT_EQ (type().getOpenLog ("Quad").bufferSize, 256);
    ASSERT_TRUE (manager().openDevice ("Scripted: Bare", &inputs, nullptr, true, true, 48000, 24));
    EXPECT_EQ (type().getOpenLog ("Bare").bufferSize, 2048);
}

TEST_F (DeviceManagerTest, OnlyOneJackDeviceObjectExistsAtATime)
{
    install ({ { "JACK", { quadDescription ("system"), quadDescription ("other") } } });
    const auto inputs = channelSet ({ 0 });

    EXPECT_TRUE (manager().isAsioDevice ("JACK: system"));
    int id = -1;
    // The listener puts somebody on the device. An open JACK device that nobody uses would not
    // stand in the way of another one, and the refusal below would not happen.
    ASSERT_TRUE (manager().addDeviceListener ("JACK: system", &makeListener (inputs), id));
    ASSERT_TRUE (manager().openDevice ("JACK: system", &inputs, nullptr, true, true, 48000, 24));

    juce::String openName;
    ASSERT_TRUE (manager().getOpenAsioDeviceName (openName));
    EXPECT_EQ (openName, "JACK: system");
    EXPECT_FALSE (manager().canOpenDevice ("JACK: other"));
    EXPECT_TRUE (manager().canOpenDevice ("JACK: system"));
    EXPECT_TRUE (manager().canOpenDevice ("system"));   // itself, asked for by its device name
    // The loopback device is of another type, so the JACK rule does not apply to it.
    EXPECT_TRUE (manager().canOpenDevice ("Generator"));

    // Passing true creates the device object if there is none, and creating one JACK object
    // deletes the other, even though "system" is open and has a listener. Callers must not hold on
    // to a JACK device pointer across such a call. Passing false merely looks the object up, which
    // is why it gives null for "system" below.
    ASSERT_NE (manager().getDevice ("JACK: other", true), nullptr);
    EXPECT_EQ (type().findDevice ("system"), nullptr);
    EXPECT_EQ (manager().getDevice ("JACK: system", false), nullptr);
    // "other" now has an object, but it has not been opened, so no open JACK device is reported.
    EXPECT_FALSE (manager().getOpenAsioDeviceName (openName));
}

TEST_F (DeviceManagerTest, AJackDeviceLeftOpenWithNobodyOnItDoesNotRefuseAnother)
{
    install ({ { "JACK", { quadDescription ("system"), quadDescription ("other") } } });
    const auto outputs = channelSet ({ 0 });
    SilentGenerator generator;

    // The generator played on "other" and was switched off: the device stays open, unused.
    ASSERT_TRUE (manager().attachGenerator ("JACK: other", &generator, &outputs));
    openAndStart ("JACK: other", {}, outputs);
    EXPECT_FALSE (manager().canOpenDevice ("JACK: system")) << "the generator plays there";
    // Detaching comes first; the stop then finds no user left and halts the device without closing
    // it.
    manager().detachGenerator ("JACK: other");
    manager().stopDevice ("JACK: other", true);
    ASSERT_TRUE (manager().getDevice ("JACK: other", false)->isOpen());
    EXPECT_TRUE (manager().canOpenDevice ("JACK: system"));

    // A passive listener (a sound-level meter that logs) is someone on it.
    int id = -1;
    // The second argument makes the listener passive. Passive listeners do count here, unlike in
    // isDeviceInUse(), which ignores them: taking the device away would silence the meter, whereas
    // stopping it is allowed.
    ASSERT_TRUE (manager().addDeviceListener ("JACK: other", &makeListener ({}, true), id));
    EXPECT_FALSE (manager().canOpenDevice ("JACK: system"));
    manager().removeDeviceListener ("JACK: other", id);
    EXPECT_TRUE (manager().canOpenDevice ("JACK: system"));

    // Opening the one asked for closes the idle one.
    const auto inputs = channelSet ({ 0 });
    ASSERT_TRUE (manager().openDevice ("JACK: system", &inputs, nullptr, true, true, 48000, 24));
    // The idle device is not just closed; its object is gone, so that a single JACK object
    // remains.
    EXPECT_EQ (manager().getDevice ("JACK: other", false), nullptr);
}

TEST_F (DeviceManagerTest, OnlyAWaveDeviceIsReopenedForItsBitDepth)
{
    struct Case
    {
        const char* typeName;
        int askedDepth;
        int expectedOpens;
    };
    // Each case opens three times with the same channels and rate. For Wave at 16 the running
    // depth of 24 never matches the request, giving 3 opens; at 24 the first open satisfies the
    // other two, giving 1. For JACK the depth is not compared, so asking for 16 also gives 1.
    const Case cases[] = {
        { "Wave", 16, 3 },   // runs at 24 bits, so every open asking for 16 re-opens
        { "Wave", 24, 1 },
        { "JACK", 16, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.typeName) + " " + juce::String (c.askedDepth));
        install ({ { c.typeName, { quadDescription() } } });
        const auto name = juce::String (c.typeName) + ": Quad";
        const auto inputs = channelSet ({ 0 });
        // The probe's own opens are subtracted below, leaving those made by the loop.
        const auto probeOpens = types.back()->getOpenLog ("Quad").opens;

        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE (manager().openDevice (name, &inputs, nullptr, true, true, 48000, c.askedDepth));
        EXPECT_EQ (types.back()->getOpenLog ("Quad").opens - probeOpens, c.expectedOpens);

        CDAMgr::closeAll();
    }
}

TEST_F (DeviceManagerTest, StartTellsListenersTheActiveInputsAndStopKeepsADeviceThatIsStillNeeded)
{
    install ({ { "Scripted", { quadDescription() } } });
    // Channel 1 is wanted by an active listener and channel 4 by a passive one, so the checks
    // below can tell whose channel survives.
    auto& measurement = makeListener (channelSet ({ 1 }));
    auto& meter = makeListener (channelSet ({ 4 }), true);
    int measurementId = 0, meterId = 0;
    ASSERT_TRUE (manager().addDeviceListener (quad, &measurement, measurementId));
    ASSERT_TRUE (manager().addDeviceListener (quad, &meter, meterId));

    openAndStart (quad, channelSet ({ 1, 4 }));
    // Both listeners are told the whole open set, not just the channel each asked for, so they can
    // find their own channel among the delivered ones.
    EXPECT_EQ (measurement.getActiveNotices().back(), channelSet ({ 1, 4 }));
    EXPECT_EQ (meter.getActiveNotices().back(), channelSet ({ 1, 4 }));
    EXPECT_TRUE (manager().isDeviceInUse (quad, false));

    // A non-passive listener remains: the device is re-opened with its channels only.
    manager().stopDevice (quad, false);
    EXPECT_TRUE (manager().getDevice (quad, false)->isPlaying());
    EXPECT_EQ (manager().getActiveInputChannels (quad), channelSet ({ 1 }));
    EXPECT_EQ (measurement.getActiveNotices().back(), channelSet ({ 1 }));

    // Only the passive meter remains: the device stops and stays open.
    manager().removeDeviceListener (quad, measurementId);
    EXPECT_FALSE (manager().isDeviceInUse (quad, false));
    manager().stopDevice (quad, false);
    EXPECT_FALSE (manager().getDevice (quad, false)->isPlaying());
    EXPECT_TRUE (manager().getDevice (quad, false)->isOpen());

    // Re-evaluating a device nobody needs closes and deletes its object.
    manager().reevaluateDevice (quad, false);
    EXPECT_EQ (manager().getDevice (quad, false), nullptr);
    // With the object gone the query returns an empty set instead of failing.
    EXPECT_TRUE (manager().getActiveInputChannels (quad).isZero());
}

TEST_F (DeviceManagerTest, TheGeneratorKeepsItsDeviceInUseUnlessIgnored)
{
    install ({ { "Scripted", { quadDescription() } } });
    RampGenerator generator;
    openAndStart (quad, {}, channelSet ({ 0 }));
    // The null output set leaves the generator on output 0, which the line above has already
    // opened.
    ASSERT_TRUE (manager().attachGenerator (quad, &generator, nullptr));

    EXPECT_TRUE (manager().isDeviceInUse (quad, false));
    // The flag leaves the generator out of the count, and there are no listeners, so nothing else
    // holds the device.
    EXPECT_FALSE (manager().isDeviceInUse (quad, true));

    manager().detachGenerator (quad);
    manager().stopDevice (quad, true);
    EXPECT_FALSE (manager().getDevice (quad, false)->isPlaying());
}

TEST_F (DeviceManagerTest, FailuresLeaveTheirText)
{
    auto busy = quadDescription ("Busy");
    install ({ { "Scripted", { quadDescription(), busy } } });
    RampGenerator generator;
    const auto inputs = channelSet ({ 0 });
    const juce::BigInteger none;

    // The device is not open either, but the text speaks of the generator: the null pointer is
    // checked before the device.
    EXPECT_FALSE (manager().attachGenerator (quad, nullptr, nullptr));
    EXPECT_EQ (manager().getLastError(), "Invalid ISignalGenerator*");

    EXPECT_FALSE (manager().attachGenerator ("Nope", &generator, nullptr));
    EXPECT_EQ (manager().getLastError(), "No open device by that name : Nope");

    EXPECT_FALSE (manager().openDevice ("Nope", &inputs, nullptr, true, true, 48000, 24));
    EXPECT_EQ (manager().getLastError(), "Failed to find device : Nope");

    // The record for this device exists, but nothing has created a device object yet, and starting
    // gives the same text as an unknown name.
    EXPECT_FALSE (manager().startDevice (quad));
    EXPECT_EQ (manager().getLastError(), "Failed to find device : " + quad);

    // An empty set with both keep flags false leaves no channel to open. With a flag set, channels
    // already open could still make up the set.
    EXPECT_FALSE (manager().openDevice (quad, &none, nullptr, false, false, 48000, 24));
    EXPECT_EQ (manager().getLastError(), "No open channels specified");

    // Nothing to open and nothing kept: refused without a new text.
    EXPECT_FALSE (manager().openDevice (quad, nullptr, &inputs, false, false, 48000, 24));
    EXPECT_EQ (manager().getLastError(), "No open channels specified");
}

TEST_F (DeviceManagerTest, ADeviceThatFailsToOpenIsClosedAndKeepsItsRecord)
{
    install ({ { "Scripted", { quadDescription() } } });
    // The failing description is put in place after install(), so the probe saw a working device
    // and made its record. No announce() follows, so the manager learns of the change by trying to
    // open.
    type().setDevices ({ [] { auto s = quadDescription(); s.openError = "device busy"; return s; }() });
    const auto inputs = channelSet ({ 0 });

    EXPECT_FALSE (manager().openDevice (quad, &inputs, nullptr, true, true, 48000, 24));
    EXPECT_EQ (manager().getLastError(), "device busy");
    // The failed device object still exists, closed; the record stays too, so a later attempt can
    // find the device by name.
    EXPECT_FALSE (manager().getDevice (quad, false)->isOpen());
    EXPECT_TRUE (manager().hasDevice (quad));
}

TEST_F (DeviceManagerTest, AJackDeviceTheServerRefusesIsMadeAfreshAndTriedOnceMore)
{
    struct Case
    {
        const char* type;
        int refusedOpens;
        bool opens;
        int creations;   // device objects made by the open
    };
    // With one refusal the first object fails and is replaced by a second that opens: 2 creations.
    // With two refusals the second fails as well and there is no third try: again 2. A Scripted
    // device fails on its single object: 1.
    const Case cases[] = {
        { "JACK", 1, true, 2 },        // refused once, as right after another client left
        { "JACK", 2, false, 2 },       // still refused: the failure is shown
        { "Scripted", 1, false, 1 },   // other types are not asked twice
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.type) + ", refused " + juce::String (c.refusedOpens));
        install ({ { c.type, { quadDescription() } } });
        type().setDevices ({ [&] { auto s = quadDescription(); s.openError = "No JACK client running"; s.refusedOpens = c.refusedOpens; return s; }() });
        const auto name = juce::String (c.type) + ": Quad";
        const auto inputs = channelSet ({ 0 });
        // The probe may have created objects too, so the count starts here.
        const auto creationsBefore = type().getOpenLog ("Quad").creations;

        EXPECT_EQ (manager().openDevice (name, &inputs, nullptr, true, true, 48000, 24), c.opens);
        EXPECT_EQ (type().getOpenLog ("Quad").creations - creationsBefore, c.creations);
        if (c.opens)
            EXPECT_EQ (manager().getActiveInputChannels (name), inputs);
        else
            EXPECT_EQ (manager().getLastError(), "No JACK client running");

        CDAMgr::closeAll();
        // The loop reaches its script through type(), so the list is emptied before the next
        // install() adds another one.
        types.clear();
    }
}

TEST_F (DeviceManagerTest, ACalibratedDeviceReportsItsLevelsAndTakesANewOne)
{
    install ({ { "USB", { meterDescription ("Meter #7", 101.5f, 102.25f, 70.0f) } }, { "Scripted", { quadDescription() } } });
    expectCalibration (manager(), "USB: Meter #7", 101.5f, 102.25f, 70.0f);

    {
        // The record pointers lead into the manager's own data, so the lock is held while they are
        // read and released before the calls that follow.
        const juce::ScopedLock sl (manager().getLock());
        EXPECT_EQ (manager().findDeviceRecord ("USB: Meter #7")->bitDepth, 16);

        const auto* plain = manager().findDeviceRecord (quad);
        ASSERT_NE (plain, nullptr);
        EXPECT_FALSE (plain->isCalibrated);
        EXPECT_EQ (plain->noiseFloor, 0.0f);
    }

    // Without a device object the level is not taken.
    manager().setCalibrationLevel ("Meter #7", 99.0f);
    // The call without a device object changed nothing: the level read by the probe, 101.5, is
    // still in the record.
    EXPECT_EQ (manager().findDeviceRecord ("Meter #7")->calibrationLevel, 101.5f);

    // Creates the device object without opening it, which is enough for the level to be accepted.
    ASSERT_NE (manager().getDevice ("Meter #7", true), nullptr);
    manager().setCalibrationLevel ("Meter #7", 99.0f);
    EXPECT_EQ (manager().findDeviceRecord ("Meter #7")->calibrationLevel, 99.0f);
    // The new level goes to the device as well as to the record; types[0] is the USB type,
    // installed first.
    EXPECT_EQ (types[0]->getOpenLog ("Meter #7").calibrationSetTo, 99.0f);
}

TEST_F (DeviceManagerTest, ListsNamesTypesChannelsAndRatesFromTheProbe)
{
    install ({ { "Scripted", { quadDescription(), outputDescription ("Speakers") } } });

    // Speakers has no inputs and the loopback has no outputs, so each is missing from one of the
    // two lists.
    EXPECT_EQ (manager().getDeviceNames (true), juce::StringArray ("Generator", quad));
    EXPECT_EQ (manager().getDeviceNames (false), juce::StringArray (quad, "Scripted: Speakers"));
    EXPECT_EQ (manager().getDeviceTypeNames(), juce::StringArray ("Loopback", "Scripted"));
    EXPECT_EQ (manager().getOutputChannelNames (quad), quadDescription().outputChannelNames);
    // Indexes count from 0, so "In 3" is 2. An empty name and the name of an output both give -1.
    EXPECT_EQ (manager().getInputChannelIndex (quad, "In 3"), 2);
    EXPECT_EQ (manager().getInputChannelIndex (quad, ""), -1);
    EXPECT_EQ (manager().getInputChannelIndex (quad, "Out 1"), -1);
    EXPECT_EQ (manager().getSampleRates (quad), (juce::Array<int> { 48000, 96000 }));
    EXPECT_TRUE (manager().getInputChannelNames ("Nope").isEmpty());
    EXPECT_EQ (manager().getCurrentSampleRate ("Nope"), 0);
    // Nothing has opened the device since install(), so the depth is the one recorded by the
    // probe.
    EXPECT_EQ (manager().getCurrentBitDepth (quad), 24);
}

TEST_F (DeviceManagerTest, ListsEachTypesDevicesInTheTypesOwnOrder)
{
    // The probe finds "Null" in its input pass and the output-only "Card" after it; the type
    // lists the card first, and so does every list of the manager.
    auto null = quadDescription ("Null");
    // Types keep their order of installation, and devices their order within the type. Listing in
    // order of discovery would put "Null" before "Card".
    install ({ { "JACK", { quadDescription ("system") } },
               { "Wave", { outputDescription ("Card"), null, outputDescription ("HDMI") } } });

    EXPECT_EQ (manager().getDeviceNames (false), juce::StringArray ("JACK: system", "Wave: Card", "Wave: Null", "Wave: HDMI"));
    EXPECT_EQ (manager().getDeviceNames (true), juce::StringArray ("Generator", "JACK: system", "Wave: Null"));
}

TEST_F (DeviceManagerTest, AnInputTheDeviceDoesNotOfferIsNotOpened)
{
    install ({ { "Scripted", { quadDescription(), outputDescription ("Speakers") } } });
    const int probeOpens = type().getOpenLog ("Speakers").opens;

    struct Case { juce::String device; int input; bool opens; };
    // The quad device has six inputs, so index 5 is the last valid one and 6 the first refused.
    for (const auto& c : { Case { "Scripted: Speakers", 0, false }, Case { quad, 6, false }, Case { quad, 5, true } })
    {
        SCOPED_TRACE (c.device + " input " + juce::String (c.input));
        juce::BigInteger inputs;
        inputs.setBit (c.input);
        // The error text counts channels from 1: index 6 is reported as "No input channel 7".
        EXPECT_EQ (manager().openDevice (c.device, &inputs, nullptr, true, true, 48000, 24), c.opens);
        if (! c.opens)
            EXPECT_EQ (manager().getLastError(), "No input channel " + juce::String (c.input + 1) + " on device : " + c.device);
    }
    // The device was turned down on its channel list, without being opened to find out.
    EXPECT_EQ (type().getOpenLog ("Speakers").opens, probeOpens);
}
