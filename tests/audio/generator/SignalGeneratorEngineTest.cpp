// The generator engine over scripted devices: the kind, binding and level built from the
// settings, the level and listener rules, turning on and off, the output reaching the device
// and the "Generator" loopback, and the faults around the engine lock and the binding.

#include "DeviceManagerFixture.h"
#include "SignalMeasures.h"

#include "app/ConfigKeys.h"
#include "app/ConfigStore.h"
#include "app/Localiser.h"
#include "audio/CSignalGeneratorFile.h"
#include "audio/CSignalGeneratorPinkNoise.h"
#include "audio/CSignalGeneratorPinkNoiseBanded.h"
#include "audio/CSignalGeneratorPinkNoiseSpeech.h"
#include "audio/CSignalGeneratorPinkSweep.h"
#include "audio/CSignalGeneratorPinkSync.h"
#include "audio/CSignalGeneratorSine.h"
#include "audio/DeviceDestinations.h"
#include "audio/ISignalGeneratorListener.h"
#include "audio/SignalGeneratorPinkSMPTE.h"

#include <atomic>
#include <thread>
#include <typeinfo>

using namespace vantor::test;

namespace
{
namespace Keys = ConfigKeys::SignalGenerator;

/** The device manager's destinations, with some device names left out as if ignored, and a
    record of what the engine told about the running state. */
class RecordingDestinations : public DeviceDestinations
{
public:
    // The list is built again from the base on each call, so a name added to ignored in the middle
    // of a test counts from the engine's next query on.
    juce::StringArray getDestinationDeviceNames() override
    {
        auto names = DeviceDestinations::getDestinationDeviceNames();
        for (const auto& name : ignored)
            names.removeString (name);
        return names;
    }

    // The base version is not called: the state is only noted, in order, so a run that starts and
    // then stops reads as { true, false }.
    void setGeneratorRunning (bool running) override { runningStates.push_back (running); }

    juce::StringArray ignored;
    std::vector<bool> runningStates;
};

class RecordingGeneratorListener : public ISignalGeneratorListener
{
public:
    // One call of the listener, kept for later checks. The output is held by value, while the
    // generator is a bare pointer that is only valid as long as the engine keeps that object, so
    // compare it rather than use it after a reload.
    struct Notice
    {
        bool isOn;
        SignalGeneratorEngine::Output output;
        ISignalGenerator* generator;
        bool onMessageThread;
    };

    void signalGeneratorChanged (bool isOn, const SignalGeneratorEngine::Output& output, ISignalGenerator* generator) override
    {
        notices.push_back ({ isOn, output, generator, juce::MessageManager::getInstance()->isThisTheMessageThread() });
    }

    std::vector<Notice> notices;
};

/** Records alerts, and whether another thread could use the engine while one was shown. */
class AlertRecorder : public Localiser::Presenter
{
public:
    // The probe is called while an alert is being recorded, not here, so it may refer to an engine
    // that does not exist yet.
    explicit AlertRecorder (std::function<bool()> engineIsFree) : probe (std::move (engineIsFree)) {}

    void showAlert (const juce::String& text) override { record (text); }
    // The alert counts as closed as soon as it is recorded, so whoever waits for onClosed goes on
    // without a user.
    void showAlertAsync (const juce::String& text, std::function<void()> onClosed) override
    {
        record (text);
        if (onClosed)
            onClosed();
    }
    bool askYesNo (const juce::String&) override { return true; }
    void askYesNoAsync (const juce::String&, std::function<void (bool)> onAnswer) override { onAnswer (true); }

    struct Alert
    {
        juce::String text;
        bool onMessageThread, engineFree;
    };
    // Points at the fixture's vector, which lets a test read the alerts after the presenter has
    // been moved into the localiser. It must be set before the first alert, because record() uses
    // it unchecked.
    std::vector<Alert>* alerts = nullptr;

private:
    void record (const juce::String& text)
    {
        // The probe runs on the thread that shows the alert and before the alert is stored. If
        // that thread held the engine lock, the probe would wait its full two seconds and
        // engineFree would be false.
        alerts->push_back ({ text, juce::MessageManager::getInstance()->isThisTheMessageThread(), probe() });
    }

    std::function<bool()> probe;
};

class SignalGeneratorEngineTest : public DeviceManagerTest
{
protected:
    void SetUp() override
    {
        auto* localiser = new Localiser();
        localiser->loadFile (juce::File (VANTOR_RESOURCES_DIR).getChildFile (Localiser::fileName));
        // The lambda captures the fixture and reads the engine pointer when an alert arrives, so
        // the recorder can be made here, before installWith() has created an engine.
        auto recorder = std::make_unique<AlertRecorder> ([this] { return engineIsFreeForAnotherThread(); });
        recorder->alerts = &alerts;
        localiser->setPresenter (std::move (recorder));
        localiser->setClock ([this] { return clockMs; });
        Localiser::setInstance (localiser);
    }

    // Tests that loop over cases call this at the end of each case, and GoogleTest calls it once
    // more after the test, so each step must bear being run twice. SetUp() does not run again in
    // between, so a test that expects alerts in each case, such as the JACK one, must not tear
    // down inside its loop.
    void TearDown() override
    {
        DeviceManagerTest::TearDown();   // the devices close before the generators go
        engine.reset();
        ConfigStore::deleteInstance();
        Localiser::setInstance (nullptr);
    }

    /** Installs the devices and an engine whose data manager records what it is told. */
    void installWith (std::vector<ScriptedTypeDescription> typeDescriptions)
    {
        install (std::move (typeDescriptions));
        engine = std::make_unique<SignalGeneratorEngine>();
        auto recording = std::make_unique<RecordingDestinations>();
        // The bare pointer is taken before the move, since the engine owns the object afterwards.
        // It dangles once TearDown() has reset the engine, until the next installWith().
        destinations = recording.get();
        engine->setDataManager (std::move (recording));
        // The listener belongs to the fixture, not to the engine, so its notices last through
        // several installs in one test unless they are cleared.
        engine->addListener (&listener);
    }

    void installQuadAndSpeakers() { installWith ({ { "Scripted", { quadDescription(), outputDescription ("Speakers") } } }); }

    // Writes text to the store only. The engine takes no notice until loadFromSettings() is
    // called.
    static void setting (const char* key, const juce::String& value)
    {
        ConfigStore::getInstance()->setValue ({ Keys::section }, key, value);
    }

    // A key that was never written reads as "(absent)", so it cannot be confused with a stored
    // "0", "-1" or empty text.
    static juce::String storedSetting (const char* key)
    {
        juce::String value;
        ConfigStore::getInstance()->getValue ({ Keys::section }, key, value, "(absent)");
        return value;
    }

    static juce::BigInteger channels (std::initializer_list<int> indices) { return channelSet (indices); }

    /** The notices that arrived once the message loop has run. */
    const std::vector<RecordingGeneratorListener::Notice>& deliveredNotices()
    {
        // Notices arrive through the message loop, so without this run the list would still lack
        // the latest change. The reference returned is to the live list: clearing the listener or
        // running the loop again changes it. Tests also call this just to drain old notices before
        // clearing them.
        runMessageLoopFor (50);
        return listener.notices;
    }

    /** Whether another thread gets through the engine's lock within two seconds. The asking
        thread is left to finish on its own, so that a lock held here cannot block the test. */
    bool engineIsFreeForAnotherThread()
    {
        // The flag is shared with the thread because a detached thread may still be waiting for
        // the lock after this function has given up and returned.
        auto done = std::make_shared<std::atomic<bool>> (false);
        // Only the bare engine pointer is captured, so the engine has to outlive the call to
        // getLevel(). The level itself is thrown away; what counts is that the call returns.
        std::thread ([e = engine.get(), done]
        {
            float level;
            e->getLevel (level);
            done->store (true);
        }).detach();
        // 200 waits of 10 ms make up the two seconds; the loop ends early once the thread has got
        // through.
        for (int i = 0; i < 200 && ! done->load(); ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        return done->load();
    }

    /** A sine of peak level levelDb at hz on the engine's output, played at 0 dB. */
    void storeSine (double levelDb, int hz)
    {
        // A level of 0 dB is a gain of 1, so level1 alone decides the peak: -6 dB gives about
        // 0.501.
        setting (Keys::type, "2");
        setting (Keys::level, "0");
        setting (Keys::level1, juce::String (levelDb));
        setting (Keys::freq1, juce::String (hz));
    }

    std::unique_ptr<SignalGeneratorEngine> engine;
    RecordingDestinations* destinations = nullptr;
    RecordingGeneratorListener listener;
    std::vector<AlertRecorder::Alert> alerts;
    juce::int64 clockMs = 1'000'000;   // the localiser's clock: moved on to let a repeated alert through
};

// A destination is identified by the hash of its full "type: device" name, such as "Scripted:
// Quad". The settings hold this number as text, which is why the tests wrap it in a juce::String.
int destinationId (const juce::String& deviceName)
{
    return deviceName.hashCode();
}
}

// Each case gets a new engine and an emptied settings section, then checks the kind built, the
// binding written back and the level. The noise cases leave the type unset and so rest on pink
// noise being the default.
TEST_F (SignalGeneratorEngineTest, LoadingFromTheSettingsBuildsTheStoredKind)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, juce::String>> settings;
        std::function<bool (ISignalGenerator*)> isKind;
        const char* kindName;
    };
    // The null pointer passed in only carries the type: decltype turns it into the target of the
    // cast, and its value is never used. A null generator fails the check too, because
    // dynamic_cast of null gives null. A class derived from the named one would pass.
    const auto kind = [] (auto* typed) { return [] (ISignalGenerator* g) { return dynamic_cast<decltype (typed)> (g) != nullptr; }; };
    // The speech case sets banded as well, which shows that speech weighting wins over the band
    // when both are on.
    const Case cases[] = {
        { "defaults", {}, kind ((CSignalGeneratorPinkNoise*) nullptr), "Pink Noise" },
        { "periodic", { { Keys::random, "0" }, { Keys::cycles, "65536" } }, kind ((CSignalGeneratorPinkSync*) nullptr), "Pink Noise" },
        { "speech", { { Keys::random, "0" }, { Keys::speechWeighted, "1" }, { Keys::banded, "1" }, { Keys::cycles, "65536" } },
          kind ((CSignalGeneratorPinkNoiseSpeech*) nullptr), "Pink Noise" },
        { "banded", { { Keys::random, "0" }, { Keys::banded, "1" }, { Keys::cycles, "65536" } },
          kind ((CSignalGeneratorPinkNoiseBanded*) nullptr), "Pink Noise" },
        { "sine", { { Keys::type, "2" } }, kind ((CSignalGeneratorSine*) nullptr), "Sine" },
        { "dual sine", { { Keys::type, "3" } }, kind ((CSignalGeneratorSine*) nullptr), "Dual Sine" },
        { "sweep", { { Keys::type, "4" }, { Keys::sweep, "32768" } }, kind ((CSignalGeneratorPinkSweep*) nullptr), "Pink Sweep" },
        { "SMPTE", { { Keys::type, "6" } }, kind ((SignalGeneratorPinkSMPTE*) nullptr), "Pink SMPTE" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        installQuadAndSpeakers();
        // Removes what earlier runs may have stored, so keys a case does not set are read as
        // defaults.
        ConfigStore::getInstance()->removePath ({ Keys::section });
        for (const auto& [key, value] : c.settings)
            setting (key, value);

        engine->loadFromSettings();
        EXPECT_TRUE (c.isKind (engine->getGenerator()));
        juce::String name, device;
        EXPECT_TRUE (engine->getName (name));
        EXPECT_EQ (name, c.kindName);
        // "Device" 0 names no destination: the first by name, " Quad", on its channel 0.
        EXPECT_TRUE (engine->getDeviceName (device));
        EXPECT_EQ (device, "Scripted: Quad");
        // Loading also writes the binding it settled on back to the store, so the device and
        // channel are now stored although no case set them.
        EXPECT_EQ (storedSetting (Keys::device), juce::String (destinationId ("Scripted: Quad")));
        EXPECT_EQ (storedSetting (Keys::ch1), "0");
        // A second channel of -1 means that there is none.
        EXPECT_EQ (storedSetting (Keys::ch2), "-1");
        float level = 0.0f;
        EXPECT_TRUE (engine->getLevel (level));
        // The default level is -48 dB, a gain of 10^(-2.4), or about 0.004.
        EXPECT_FLOAT_EQ (level, std::pow (10.0f, -48.0f / 20.0f));
        EXPECT_FLOAT_EQ (engine->getGenerator()->getGain(), level);

        TearDown();
    }
}

TEST_F (SignalGeneratorEngineTest, AnUnknownTypeBuildsNothingAndABandUpsideDownBecomes100To1000Hz)
{
    installQuadAndSpeakers();
    setting (Keys::type, "7");
    engine->loadFromSettings();
    EXPECT_EQ (engine->getGenerator(), nullptr);
    // Starts out non-empty so the check below can tell that a failed getName() clears the text
    // rather than leaving it alone.
    juce::String name = "x";
    EXPECT_FALSE (engine->getName (name));
    EXPECT_TRUE (name.isEmpty());

    setting (Keys::type, "5");
    setting (Keys::random, "0");
    setting (Keys::banded, "1");
    setting (Keys::cycles, "65536");
    // The start lies above the stop. The two are not swapped: a band of 1000 to 2000 Hz would put
    // its power outside the range measured below and fail the test.
    setting (Keys::startFreq, "2000");
    setting (Keys::stopFreq, "1000");
    setting (Keys::level, "0");
    engine->loadFromSettings();

    auto* banded = dynamic_cast<CSignalGeneratorPinkNoiseBanded*> (engine->getGenerator());
    ASSERT_NE (banded, nullptr);
    // The length equals the stored cycles, so exactly one period is transformed. A periodic signal
    // then falls on whole bins without leakage, which is what makes the tight limit on the power
    // outside the band possible.
    const auto period = renderSignal (*banded, 65536, 48000);
    const auto power = powerSpectrum (period.data(), 65536);
    const double binWidth = 48000.0 / 65536.0;
    double inside = 0.0, outside = 0.0;
    // Bin 0, the constant part, is left out of both sums.
    for (size_t k = 1; k < power.size(); ++k)
        ((double) k * binWidth >= 100.0 && (double) k * binWidth <= 1000.0 ? inside : outside) += power[k];
    EXPECT_GT (inside, 0.0);
    // A power ratio of 1e-10 is -100 dB.
    EXPECT_LT (outside, inside * 1.0e-10);
    // Bins are about 0.732 Hz wide, so 100 Hz lies at bin 136.5 and the first one inside is 137,
    // at about 100.3 Hz. Power there shows that the band really starts at 100 Hz and not somewhere
    // above it.
    EXPECT_GT (power[(size_t) std::ceil (100.0 / binWidth)], 0.0);
}

TEST_F (SignalGeneratorEngineTest, TheStoredLevelDeviceAndChannelsAreTakenWithinTheirRules)
{
    struct Case
    {
        const char* name;
        juce::String level, device, ch1, ch2;
        float expectedLevelDb;
        juce::String expectedDevice;
        juce::BigInteger expectedChannels;
        juce::String storedCh1, storedCh2;
    };
    const auto speakers = juce::String (destinationId ("Scripted: Speakers"));
    // The channels are kept as a set, so the lower one is stored first: "1" and "0" come back as
    // "0" and "1". In the last case only the device is replaced; channels 3 and 2 are kept because
    // Quad has both.
    const Case cases[] = {
        { "a level above 0 dB plays at -48 dB", "3", speakers, "1", "", -48.0f, "Scripted: Speakers", channels ({ 1 }), "1", "-1" },
        { "-6 dB", "-6", speakers, "1", "0", -6.0f, "Scripted: Speakers", channels ({ 0, 1 }), "0", "1" },
        { "a first channel the device lacks becomes 0", "-20", speakers, "3", "", -20.0f, "Scripted: Speakers", channels ({ 0 }), "0", "-1" },
        { "a second channel the device lacks is left out", "-20", speakers, "1", "5", -20.0f, "Scripted: Speakers", channels ({ 1 }), "1", "-1" },
        { "an unknown device becomes the first the device manager lists", "-20", "12345", "3", "2", -20.0f, "Scripted: Quad", channels ({ 2, 3 }), "2", "3" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        installQuadAndSpeakers();
        setting (Keys::level, c.level);
        setting (Keys::device, c.device);
        setting (Keys::ch1, c.ch1);
        // An empty ch2 stands for a key that is not written at all, not for stored empty text.
        if (c.ch2.isNotEmpty())
            setting (Keys::ch2, c.ch2);

        engine->loadFromSettings();
        float level = 0.0f;
        EXPECT_TRUE (engine->getLevel (level));
        // Compared in decibels with a small tolerance, since the level passes through a float gain
        // on its way back.
        EXPECT_NEAR (decibels (level), c.expectedLevelDb, 1.0e-4);
        juce::String device;
        EXPECT_TRUE (engine->getDeviceName (device));
        EXPECT_EQ (device, c.expectedDevice);
        EXPECT_EQ (storedSetting (Keys::ch1), c.storedCh1);
        EXPECT_EQ (storedSetting (Keys::ch2), c.storedCh2);

        const auto& notices = deliveredNotices();
        ASSERT_FALSE (notices.empty());
        // The listener is not cleared between cases, so only the last notice is sure to belong to
        // this one.
        EXPECT_EQ (notices.back().output.channels, c.expectedChannels);
        EXPECT_EQ (notices.back().output.name, "Global");
        TearDown();
    }
}

TEST_F (SignalGeneratorEngineTest, AFreshRunPlaysIntoTheFirstInterfaceNotIntoTheFirstNameOrThePseudoDevices)
{
    // "Discard ..." comes first by name; the sound card is found after it by the probe, which
    // takes devices with inputs first.
    const juce::String discard = "Discard all samples (playback) or generate zero samples (capture)";
    // Made from the quad description so that it has inputs, which lets the probe take it ahead of
    // the sound card. The sound card therefore has to be chosen for what it is, not for its place
    // in the list.
    auto pseudo = quadDescription (discard);
    struct Case { const char* name; std::vector<ScriptedTypeDescription> types; juce::String expectedDevice; };
    const Case cases[] = {
        { "with a JACK server: JACK",
          { { "JACK", { outputDescription ("system") } }, { "Wave", { outputDescription ("HDA Intel PCH"), pseudo } } },
          "JACK: system" },
        { "without one: the sound card",
          { { "Wave", { outputDescription ("HDA Intel PCH"), pseudo } } },
          "Wave: HDA Intel PCH" },
        { "with nothing else: the pseudo device", { { "Wave", { pseudo } } }, "Wave: " + discard },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        installWith (c.types);
        // No setting is written first, so the engine has to choose the device itself. The check of
        // the stored id below shows that the choice is saved.
        engine->loadFromSettings();
        juce::String device;
        EXPECT_TRUE (engine->getDeviceName (device));
        EXPECT_EQ (device, c.expectedDevice);
        EXPECT_EQ (storedSetting (Keys::device), juce::String (destinationId (c.expectedDevice)));
        TearDown();
    }
}

TEST_F (SignalGeneratorEngineTest, AReloadThatBuildsNothingKeepsTheGeneratorItsBindingAndItsLevel)
{
    installQuadAndSpeakers();
    setting (Keys::level, "-10");
    engine->loadFromSettings();
    // Kept only to compare addresses: the same pointer afterwards means that the generator was not
    // rebuilt.
    auto* before = engine->getGenerator();
    ASSERT_NE (before, nullptr);

    const std::vector<std::pair<const char*, juce::String>> unbuildable[] = {
        { { Keys::type, "1" }, { Keys::file, "/no/such/file.wav" } },
        { { Keys::type, "4" }, { Keys::sweep, "100" } },   // no room for the quarter second of lead-in
        { { Keys::type, "9" } },
    };
    // The settings pile up from one entry to the next, but each entry sets the type anew, so the
    // earlier file or sweep value plays no part in a later one.
    for (const auto& settings : unbuildable)
    {
        for (const auto& [key, value] : settings)
            setting (key, value);
        // The new level is valid in itself. That -10 dB stays in force shows that the level is
        // only taken over together with a generator that could be built.
        setting (Keys::level, "-30");
        engine->loadFromSettings();

        EXPECT_EQ (engine->getGenerator(), before);
        float level = 0.0f;
        engine->getLevel (level);
        EXPECT_NEAR (decibels (level), -10.0, 1.0e-4);
    }
}

TEST_F (SignalGeneratorEngineTest, AFileRestoredFromTheSettingsPlaysWithoutNormalisation)
{
    installQuadAndSpeakers();
    const juce::TemporaryFile file (".wav");
    {
        juce::AudioBuffer<float> quiet (1, 1000);
        // Both values are powers of two that 16-bit samples hold exactly (8192 and -4096 steps of
        // 1/32768), so the peak can be compared for equality below.
        for (int i = 0; i < 1000; ++i)
            quiet.setSample (0, i, i % 2 == 0 ? 0.25f : -0.125f);
        auto stream = file.getFile().createOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (stream.get(), 48000.0, 1, 16, {}, 0));
        // The writer has taken over the stream and will delete it, so the unique_ptr must let go
        // or it would be deleted twice. The writer is destroyed at the end of this block, which
        // completes the file before the engine opens it.
        stream.release();
        writer->writeFromAudioSampleBuffer (quiet, 0, 1000);
    }
    setting (Keys::type, "1");
    setting (Keys::file, file.getFile().getFullPathName());
    // Asks for normalisation, which would raise the peak of 0.25; the check below expects it
    // unchanged.
    setting (Keys::normalize, "1");
    setting (Keys::level, "0");
    engine->loadFromSettings();

    auto* generator = dynamic_cast<CSignalGeneratorFile*> (engine->getGenerator());
    ASSERT_NE (generator, nullptr);
    EXPECT_EQ (peakOf (renderSignal (*generator, 1000, 48000)), 0.25f);
}

TEST_F (SignalGeneratorEngineTest, OnlyALevelAboveZeroAndUpToFullScaleIsTaken)
{
    installQuadAndSpeakers();
    engine->loadFromSettings();

    struct Case
    {
        float level;
        bool accepted;
    };
    // The accepted 1.0 comes first, so the three refusals after it must each leave 1.0 in place,
    // and the NaN at the end must leave 0.25.
    const Case cases[] = { { 1.0f, true }, { 0.0f, false }, { 1.01f, false }, { -0.5f, false }, { 0.25f, true }, { std::nanf (""), false } };
    float expected = std::pow (10.0f, -48.0f / 20.0f);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.level);
        EXPECT_EQ (engine->setLevel (c.level), c.accepted);
        if (c.accepted)
            expected = c.level;
        float level = 0.0f;
        EXPECT_TRUE (engine->getLevel (level));
        EXPECT_EQ (level, expected);
        // The generator's gain has to follow the engine's level exactly, after a refusal as well
        // as after a change.
        EXPECT_EQ (engine->getGenerator()->getGain(), expected);
    }
}

TEST_F (SignalGeneratorEngineTest, ListenersAreToldOnTheMessageThreadAfterTheChangeOncePerRegistration)
{
    installQuadAndSpeakers();
    engine->loadFromSettings();
    RecordingGeneratorListener twice;
    engine->addListener (&twice);
    // Registering twice is deliberate: one change then brings this listener two notices. The null
    // listener added next must have no effect.
    engine->addListener (&twice);
    engine->addListener (nullptr);
    deliveredNotices();
    listener.notices.clear();
    twice.notices.clear();

    EXPECT_TRUE (engine->setLevel (0.5f));
    // setLevel() has returned, but the message loop has not run yet, so the notice is still
    // waiting.
    EXPECT_TRUE (listener.notices.empty());   // not while the engine is changing

    EXPECT_EQ (deliveredNotices().size(), 1u);
    EXPECT_EQ (twice.notices.size(), 2u);
    for (const auto& notice : twice.notices)
    {
        EXPECT_TRUE (notice.onMessageThread);
        EXPECT_FALSE (notice.isOn);
        EXPECT_EQ (notice.output.level, 0.5f);
        EXPECT_EQ (notice.generator, engine->getGenerator());
    }

    // One removal ends both registrations: the count for this listener stays at 2 after the next
    // change, while the fixture's listener goes from 1 to 2.
    engine->removeListener (&twice);
    EXPECT_TRUE (engine->setLevel (0.25f));
    EXPECT_EQ (deliveredNotices().size(), 2u);
    EXPECT_EQ (twice.notices.size(), 2u);
}

TEST_F (SignalGeneratorEngineTest, TurningOnNeedsAGeneratorChannelsAndAnOfferedDeviceAndTellsNobodyWhenRefused)
{
    installQuadAndSpeakers();
    EXPECT_FALSE (engine->turnOn());   // nothing built yet
    // The device is known and a generator is supplied, so the empty channel set is the only ground
    // for refusal.
    EXPECT_FALSE (engine->setOutput (destinationId ("Scripted: Quad"), {}, std::make_unique<CSignalGeneratorPinkNoise>()));

    engine->loadFromSettings();
    deliveredNotices();
    listener.notices.clear();

    // Withdrawn after the binding was made, so turnOn() has to look at the offered devices itself
    // and cannot rely on the check made while loading.
    destinations->ignored.add ("Scripted: Quad");
    EXPECT_FALSE (engine->turnOn());
    EXPECT_FALSE (engine->isRunning());
    EXPECT_TRUE (deliveredNotices().empty());
    // A refusal at this stage does not even report false, unlike a device that fails to open,
    // where the engine turns itself off and says so.
    EXPECT_TRUE (destinations->runningStates.empty());
}

TEST_F (SignalGeneratorEngineTest, TheOutputPlaysOnEveryBoundChannelAndReachesGeneratorListenersAtItsLevel)
{
    installQuadAndSpeakers();
    storeSine (-12.5, 1000);
    setting (Keys::device, juce::String (destinationId ("Scripted: Quad")));
    setting (Keys::ch1, "1");
    setting (Keys::ch2, "2");
    engine->loadFromSettings();

    auto& loopback = makeListener();
    int id = 0;
    ASSERT_TRUE (manager().addDeviceListener ("Generator", &loopback, id));
    // The loopback is opened before the engine is turned on, so it has a block to compare from the
    // first delivery on.
    openAndStart ("Generator", channelSet ({ 0 }));

    ASSERT_TRUE (engine->turnOn());
    EXPECT_TRUE (engine->isRunning());
    EXPECT_EQ (destinations->runningStates, std::vector<bool> { true });
    EXPECT_TRUE (deliveredNotices().back().isOn);

    auto* quad = type().findDevice ("Quad");
    ASSERT_NE (quad, nullptr);
    EXPECT_EQ (quad->getActiveOutputChannels(), channelSet ({ 1, 2 }));
    std::vector<float> played;
    // Integer division gives 187 blocks, or 47872 samples. At 1000 Hz and 48 kHz that is 997 and a
    // third cycles, not a whole number, so the tone is measured with a tolerance.
    for (int block = 0; block < 48000 / 256; ++block)
    {
        const auto result = quad->deliver ({}, 256);
        ASSERT_TRUE (result.delivered);
        // Only the two bound channels are active, so outputs[0] and outputs[1] stand for device
        // channels 1 and 2.
        ASSERT_EQ (result.outputs.size(), 2u);
        EXPECT_EQ (result.outputs[0], result.outputs[1]);
        // The loopback receives its block within the same deliver() call, so its latest block must
        // match this one bit for bit.
        EXPECT_TRUE (bitIdentical (loopback.getBlocks().back().channels.at (0), result.outputs[0]));
        played.insert (played.end(), result.outputs[0].begin(), result.outputs[0].end());
    }

    EXPECT_NEAR (decibels (toneAmplitude (played.data(), played.size(), 1000.0, 48000.0)), -12.5, 0.001);
    // A pure sine has an RMS value 3.01 dB below its peak, here about -15.51 dB. Noise or
    // distortion beside the tone would raise the RMS and show up here, though the tone's amplitude
    // might still look right.
    EXPECT_NEAR (decibels (rmsOf (played)), -12.5 - 10.0 * std::log10 (2.0), 0.001);

    engine->turnOff();
    EXPECT_FALSE (engine->isRunning());
    EXPECT_EQ (destinations->runningStates, (std::vector<bool> { true, false }));
    EXPECT_FALSE (deliveredNotices().back().isOn);
    EXPECT_FALSE (quad->deliver ({}, 256).delivered);   // stopped: nobody else uses it
}

TEST_F (SignalGeneratorEngineTest, AnotherOpenJackDeviceRefusesTheOutputWithAnAlertShownLaterOnTheMessageThread)
{
    installWith ({ { "JACK", { quadDescription ("system"), quadDescription ("other") } } });
    auto& measurement = makeListener (channelSet ({ 0 }));
    int id = 0;
    ASSERT_TRUE (manager().addDeviceListener ("JACK: other", &measurement, id));
    openAndStart ("JACK: other", channelSet ({ 0 }));

    // Binding to the second JACK device succeeds while the first is open; the conflict only
    // matters when the output is turned on.
    setting (Keys::device, juce::String (destinationId ("JACK: system")));
    engine->loadFromSettings();

    struct Caller
    {
        const char* name;
        std::function<bool (SignalGeneratorEngine&)> turnOn;
    };
    const Caller callers[] = {
        { "an API connection's thread", [] (SignalGeneratorEngine& e)
          {
              bool result = true;
              // The join blocks the message thread until turnOn() returns. Were turnOn() to wait
              // for the message thread, to show the alert for instance, the two would deadlock.
              std::thread connection ([&] { result = e.turnOn(); });
              connection.join();
              return result;
          } },
        { "the message thread", [] (SignalGeneratorEngine& e) { return e.turnOn(); } },
    };

    for (const auto& caller : callers)
    {
        SCOPED_TRACE (caller.name);
        // Without this step the second caller's alert would be held back as a repeat of the first.
        clockMs += 5000;
        alerts.clear();
        deliveredNotices();
        listener.notices.clear();
        destinations->runningStates.clear();

        EXPECT_FALSE (caller.turnOn (*engine));
        EXPECT_TRUE (alerts.empty());   // nothing shown on the caller's thread, under the engine lock
        EXPECT_TRUE (listener.notices.empty());

        ASSERT_TRUE (runMessageLoopUntil ([&] { return ! alerts.empty(); }));
        EXPECT_EQ (alerts.size(), 1u);
        EXPECT_EQ (alerts[0].text, "Another ASIO device is open. Close it first.");
        EXPECT_TRUE (alerts[0].onMessageThread);
        // Another thread could use the engine while the alert was up, so it was not shown under
        // the engine lock.
        EXPECT_TRUE (alerts[0].engineFree);

        const auto& notices = deliveredNotices();
        ASSERT_EQ (notices.size(), 1u);   // the turn-off that follows the refusal
        EXPECT_FALSE (notices[0].isOn);
        EXPECT_TRUE (notices[0].onMessageThread);
        EXPECT_FALSE (engine->isRunning());
        // The engine reports false although it never reported true, so whoever receives the state
        // must accept an off without an on before it.
        EXPECT_EQ (destinations->runningStates, std::vector<bool> { false });
    }
}

TEST_F (SignalGeneratorEngineTest, ABindingToAnUnknownDestinationChangesNothingAndARunningOutputKeepsPlaying)
{
    installQuadAndSpeakers();
    storeSine (-6.0, 1000);
    engine->loadFromSettings();
    ASSERT_TRUE (engine->turnOn());
    deliveredNotices();
    listener.notices.clear();

    // The call brings a valid generator of another kind, so the sine still being there below shows
    // that the destination is checked before anything is replaced.
    EXPECT_FALSE (engine->setOutput (12345, channels ({ 1 }), std::make_unique<CSignalGeneratorPinkNoise>()));

    EXPECT_TRUE (engine->isRunning());
    EXPECT_TRUE (dynamic_cast<CSignalGeneratorSine*> (engine->getGenerator()) != nullptr);
    EXPECT_EQ (storedSetting (Keys::device), juce::String (destinationId ("Scripted: Quad")));
    const auto result = type().findDevice ("Quad")->deliver ({}, 256);
    ASSERT_TRUE (result.delivered);
    // A peak of -6 dB is about 0.501. At 48 samples a cycle the block of 256 holds more than five
    // cycles, so it is sure to contain samples close to the peak.
    EXPECT_NEAR (peakOf (result.outputs.at (0)), 0.5f, 0.01f);   // still the sine, still attached
    EXPECT_TRUE (deliveredNotices().empty());
}

TEST_F (SignalGeneratorEngineTest, ARunningOutputMovedToADeviceThatFailsToOpenIsReportedOff)
{
    installWith ({ { "Scripted", { quadDescription(), outputDescription ("Busy") } } });
    auto busy = outputDescription ("Busy");
    busy.openError = "Device is busy";   // from now on, after the probe kept it
    // The probe has already listed Busy as a destination, so the binding is accepted and the
    // failure comes only when the device is opened.
    type().setDevices ({ quadDescription(), busy });
    setting (Keys::device, juce::String (destinationId ("Scripted: Quad")));
    engine->loadFromSettings();
    ASSERT_TRUE (engine->turnOn());
    deliveredNotices();
    listener.notices.clear();

    // No new generator is passed: the call only moves the running output.
    EXPECT_FALSE (engine->setOutput (destinationId ("Scripted: Busy"), channels ({ 0 }), nullptr));

    EXPECT_FALSE (engine->isRunning());
    EXPECT_EQ (destinations->runningStates, (std::vector<bool> { true, false }));
    // After the failure the generator must be attached to neither device: not to Busy, which did
    // not open, nor to Quad, which it was leaving.
    EXPECT_FALSE (manager().getCallback ("Scripted: Busy")->hasGenerator());
    EXPECT_FALSE (manager().getCallback ("Scripted: Quad")->hasGenerator());
    const auto& notices = deliveredNotices();
    ASSERT_FALSE (notices.empty());
    EXPECT_FALSE (notices.back().isOn);
    // The notice names the new device, so the binding has moved even though nothing plays on it;
    // the engine does not fall back to Quad.
    EXPECT_EQ (notices.back().output.deviceName, "Scripted: Busy");
}
