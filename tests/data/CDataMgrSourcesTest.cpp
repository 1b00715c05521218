/*
 * Checks how the data manager keeps its audio sources: adding, finding, listing and removing them,
 * saving and restoring them, and fitting stored records to the devices a scan finds. Tests that
 * need devices script them with scan, which must come before init or loadSources, because those
 * two match sources with the devices found. Tests of stored data write their keys into the store
 * first and then load. The second fixture goes down to the signal: it opens a scripted device,
 * delivers a block of samples and compares what the listener got with what was sent.
 */
#include "AudioTestSupport.h"
#include "DataManagerFixture.h"
#include "StartStopFixture.h"

#include "app/ChangeMessageHub.h"
#include "data/CMeasurementLive.h"

#include <atomic>
#include <future>

namespace vantor::test
{
namespace
{
class Sources : public DataManagerTest {};

/** The 32-bit hash h = 31 h + c over the code points, wrapping. */
int referenceHash (const juce::String& text)
{
    // Unsigned, because unsigned arithmetic wraps by definition while signed overflow is
    // undefined. For "ab" the loop gives 31 * 97 + 98 = 3105, the number expected in the table
    // below.
    juce::uint32 hash = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        hash = 31u * hash + (juce::uint32) p.getAndAdvance();
    return (int) hash;
}

TEST_F (Sources, TheSourceIdIsTheTextHashOfTheDeviceName)
{
    struct Case { juce::String deviceName; int expected; };
    // Long enough for the hash to pass 32 bits, so the id matches only if both sides wrap in the
    // same way.
    const juce::String longName = "JACK: A very long device name that wraps the hash round";
    const Case cases[] = {
        { "ab", 3105 },
        { "", 0 },
        { juce::String (juce::CharPointer_UTF8 ("\xc3\xa9")), 233 },   // one code point, é
        { longName, referenceHash (longName) },
        { "Generator", referenceHash ("Generator") },
    };

    for (const auto& c : cases)
    {
        // The prefix gives each source a name of its own, even where the device name is empty.
        // That empty name hashes to 0, so 0 is an id that can be found and not a mark for "no
        // source".
        ASSERT_TRUE (manager().addSource (makeSource ("Source " + c.deviceName, c.deviceName)));
        const auto* found = manager().findSourceById (c.expected);
        ASSERT_NE (found, nullptr) << c.deviceName;
        EXPECT_EQ (found->getDeviceName(), c.deviceName);
        EXPECT_EQ (found->getSourceId(), c.expected);
    }
    EXPECT_EQ (manager().findSourceById (12345), nullptr);
}

TEST_F (Sources, ActiveSourceIdsGoFromTheLastSourceAndSkipIgnoredOnes)
{
    manager().addSource (makeSource ("A", "Scripted: A"));
    auto ignored = makeSource ("B", "Scripted: B");
    ignored->setIgnored (true);
    manager().addSource (std::move (ignored));
    manager().addSource (makeSource ("C", "Scripted: C"));

    // The sources were added as A, B, C, so walking from the end gives C, then A, with the ignored
    // B left out.
    EXPECT_EQ (manager().getActiveSourceIds(), juce::Array<int> ({ juce::String ("Scripted: C").hashCode(),
                                                                  juce::String ("Scripted: A").hashCode() }));
}

TEST_F (Sources, NameListsAreSortedIgnoringCaseAndLeaveIgnoredSourcesOut)
{
    manager().addSource (makeSource ("beta", "Scripted: b"));
    manager().addSource (makeSource ("ALPHA 2", "Scripted: A2"));
    auto ignored = makeSource ("gamma", "Scripted: G");
    ignored->setIgnored (true);
    manager().addSource (std::move (ignored));
    manager().addSource (makeSource ("Alpha", "Scripted: a"));

    // A comparison by character code would put "ALPHA 2" first, since "L" sorts before "l".
    // Ignoring case, "Alpha" is the shorter beginning of "ALPHA 2" and goes first.
    EXPECT_EQ (manager().getSourceNames(), juce::StringArray ({ "Alpha", "ALPHA 2", "beta" }));
    EXPECT_EQ (manager().getSourceDeviceNames (false), juce::StringArray ({ "Scripted: a", "Scripted: A2", "Scripted: b" }));
    // The flag asks for ignored sources as well, which adds "Scripted: G" at its sorted place.
    EXPECT_EQ (manager().getSourceDeviceNames (true),
               juce::StringArray ({ "Scripted: a", "Scripted: A2", "Scripted: b", "Scripted: G" }));
}

TEST_F (Sources, LookUpsIgnoreCase)
{
    manager().addSource (makeSource ("mic", "Scripted: Quad", { 0, 1 }));

    // Two failed look-ups would also compare equal, so the next check makes sure that a source was
    // found at all.
    EXPECT_EQ (manager().findSourceByName ("MIC"), manager().findSourceByDeviceName ("scripted: quad"));
    ASSERT_NE (manager().findSourceByName ("Mic"), nullptr);
    EXPECT_EQ (manager().findSourceByName (""), nullptr);
    // The whole name has to match: "mic" is not found by a longer text that starts with it.
    EXPECT_EQ (manager().findSourceByName ("mic 2"), nullptr);
    EXPECT_EQ (manager().findSourceByDeviceName ("Scripted: Duo"), nullptr);
    EXPECT_EQ (manager().getSourceChannelNames ("MiC"), juce::StringArray ({ "In 1", "In 2" }));
    EXPECT_TRUE (manager().getSourceChannelNames ("other").isEmpty());
}

TEST_F (Sources, SourceNamesAreNewOnlyWhenNoSourceHasThemIgnoringCase)
{
    manager().addSource (makeSource ("mic", "Scripted: Quad"));

    // Names are trimmed before they are compared, so "  mic  " collides with "mic". A name that is
    // empty after trimming is never new, while "  Desk " counts as "Desk" and is free.
    const std::pair<const char*, bool> cases[] = {
        { "MIC", false }, { "  mic  ", false }, { "Mic", false }, { "", false }, { "   ", false },
        { "mic 2", true }, { "  Desk ", true },
    };
    for (const auto& [name, isNew] : cases)
        EXPECT_EQ (manager().isNewSourceName (name), isNew) << "'" << name << "'";
}

TEST_F (Sources, ADeviceHasOneSourceAtMost)
{
    EXPECT_TRUE (manager().addSource (makeSource ("One", "Scripted: Quad")));
    // The source name is free, but the device differs from the first one only in case, so the
    // source is refused. A null source is refused as well, and the list keeps its one entry.
    EXPECT_FALSE (manager().addSource (makeSource ("Two", "SCRIPTED: quad")));
    EXPECT_FALSE (manager().addSource (nullptr));
    EXPECT_EQ (manager().getSourceNames(), juce::StringArray ("One"));
}

TEST_F (Sources, RemovingASourceIgnoresCaseAndAnnouncesNothing)
{
    struct Counter : IChangeMessageListener
    {
        void changeMessageReceived (const CChangeMsg&) override { ++messages; }
        int messages = 0;
    } counter;
    // The hub gets the address of a local object, so the listener has to be removed again before
    // the test ends. It is added first, so the count of 0 covers adding and clearing sources as
    // well as removing them.
    ChangeMessageHub::getInstance()->addListener (&counter);

    manager().addSource (makeSource ("Desk", "Scripted: Desk"));
    manager().addSource (makeSource ("Stage", "Scripted: Stage"));
    // An empty name matches no source, so both sources are still there for the next call.
    manager().removeSource ("");
    manager().removeSource ("DESK");
    EXPECT_EQ (manager().getSourceNames(), juce::StringArray ("Stage"));

    manager().clearSources();
    EXPECT_TRUE (manager().getSourceDeviceNames (true).isEmpty());
    ChangeMessageHub::getInstance()->removeListener (&counter);
    EXPECT_EQ (counter.messages, 0);
}

TEST_F (Sources, ListsAskedFromAnotherThreadWhileSourcesComeAndGoAreWhole)
{
    // A remote-API thread reads the lists while the message thread edits the sources.
    manager().addSource (makeSource ("Fixed", "Scripted: Fixed"));
    std::atomic<bool> done { false };
    // The launch policy forces a thread of its own. With the default policy the task could be
    // deferred until get() is called, when done is already true, and nothing would run side by
    // side.
    auto reader = std::async (std::launch::async, [this, &done]
    {
        // Broken readings are counted and returned through the future, so the check itself is made
        // on the test's thread.
        int broken = 0;
        while (! done.load())
        {
            const auto names = manager().getSourceNames();
            const auto ids = manager().getActiveSourceIds();
            // These hold at any moment of the edits: "Fixed" is listed and its name is taken, one
            // id at least is active, and there are one or two names, depending on whether
            // "Passing" is in.
            if (! names.contains ("Fixed") || ids.isEmpty() || names.size() > 2 || manager().isNewSourceName ("fixed"))
                ++broken;
        }
        return broken;
    });

    for (int round = 0; round < 300; ++round)
    {
        manager().addSource (makeSource ("Passing", "Scripted: Passing"));
        manager().removeSource ("passing");
    }
    // Set before get(), which waits for the reader; the reader leaves its loop only when it sees
    // this flag.
    done = true;
    EXPECT_EQ (reader.get(), 0);
}

//==============================================================================
TEST_F (Sources, SourcesAndTheirDescriptionsSurviveARestart)
{
    scan ({ deviceWithInputs ("Quad", 4) });
    manager().init();

    // init has made this source from the scanned device. New sources start ignored, which is why
    // the flag is cleared below along with the other changes.
    auto* source = manager().findSourceByDeviceName ("Scripted: Quad");
    ASSERT_NE (source, nullptr);
    source->setName ("Desk");
    source->setDescription ("front of house");
    source->setIgnored (false);
    // Positions count from 0, so this is "In 2". In the store the same channel is "Channel2",
    // because element names count from 1.
    source->renameChannel (1, "Vocal");
    source->setChannelCalibrationOffset (1.25f, 1, true);
    source->setChannelMicName (1, "Mic A");
    source->setChannelCurveName (1, "Flat");
    source->setChannelSensitivities ({ 0.0f, 12.5f });
    source->setChannelCalculatedSensitivities ({ 0.0f, 3.25f });
    source->setChannelIgnored ("In 4", true);
    source->setChannelInverted (2, true);
    // Kept because the time is not a value the test can write down beforehand. It is compared with
    // the stored text and again after the restart.
    const auto stamped = source->getChannelCalibrationTime (1);
    manager().saveConfiguration();

    // The stored forms: offsets with two decimals, times in milliseconds.
    juce::String text;
    // "Source2" is the device's source; the other source that init makes is the generator's.
    store().getValue ({ "Sources", "Source2", "Channels", "Channel2" }, "Offset", text, {});
    EXPECT_EQ (text, "1.25");
    store().getValue ({ "Sources", "Source2", "Channels", "Channel2" }, "calibrationTime", text, {});
    EXPECT_EQ (text, juce::String (stamped));
    store().getValue ({ "Sources", "Source2" }, "Desc", text, {});
    EXPECT_EQ (text, "front of house");

    // From here the old source pointer must not be used: the new manager builds its own sources
    // from the store.
    restartManager().init();
    const auto* restored = manager().findSourceByName ("desk");
    ASSERT_NE (restored, nullptr);
    EXPECT_EQ (restored->getDescription(), "front of house");
    EXPECT_FALSE (restored->isIgnored());
    EXPECT_EQ (restored->getSourceId(), juce::String ("Scripted: Quad").hashCode());
    EXPECT_EQ (restored->getSampleRate(), 48000);
    EXPECT_EQ (restored->getBitDepth(), 24);
    // The renamed channel keeps its place, and the others still carry the names the device gave
    // them.
    EXPECT_EQ (restored->getChannelNames(), juce::StringArray ({ "In 1", "Vocal", "In 3", "In 4" }));
    EXPECT_EQ (restored->getDeviceChannelIndices(), juce::Array<int> ({ 0, 1, 2, 3 }));
    EXPECT_EQ (restored->getChannelCalibrationOffsets(), juce::Array<float> ({ 0.0f, 1.25f, 0.0f, 0.0f }));
    EXPECT_EQ (restored->getChannelCalibrationTime (1), stamped);
    EXPECT_EQ (restored->getChannelMicNames(), juce::StringArray ({ "", "Mic A", "", "" }));
    EXPECT_EQ (restored->getChannelCurveNames(), juce::StringArray ({ "", "Flat", "", "" }));
    EXPECT_EQ (restored->getChannelSensitivities()[1], 12.5f);
    EXPECT_EQ (restored->getChannelCalculatedSensitivities()[1], 3.25f);
    EXPECT_TRUE (restored->isChannelIgnored ("In 4"));
    EXPECT_FALSE (restored->isChannelIgnored ("In 3"));
    // The flag was set at position 2 before the restart and comes back there, so inversion belongs
    // to a position and not to a name.
    EXPECT_EQ (restored->getChannelInvertFlags(), juce::Array<bool> ({ false, false, true, false }));
}

struct StoredKey
{
    const char* element;
    const char* key;
    const char* value;
};

struct StoredSourcesCase
{
    const char* name;
    std::vector<StoredKey> keys;
    juce::StringArray expectedNames;   // sorted, every source made visible
};

TEST_F (Sources, StoredSourcesThatCannotBeToldApartAreSkipped)
{
    const StoredSourcesCase cases[] = {
        { "an element without a name is named after the element",
          { { "Desk", "Device", "Scripted: Desk" } },
          { "Desk" } },
        { "a second source for the same device, ignoring case, is dropped",
          { { "Source1", "Name", "One" }, { "Source1", "Device", "Scripted: Desk" },
            { "Source2", "Name", "Two" }, { "Source2", "Device", "scripted: DESK" } },
          { "One" } },
        { "a second source whose name differs only in case is dropped",
          { { "Source1", "Name", "mic" }, { "Source1", "Device", "Scripted: A" },
            { "Source2", "Name", "Mic" }, { "Source2", "Device", "Scripted: B" } },
          { "mic" } },
    };

    for (const auto& c : cases)
    {
        // All cases use the same store, so what an earlier case wrote has to go first. The
        // manager's own list needs no clearing, since loadSources replaces it: "Desk" from the
        // first case is not expected in the second.
        store().removePath ({ "Sources" });
        for (const auto& stored : c.keys)
            storeSourceKey (stored.element, stored.key, stored.value);

        manager().loadSources();
        // getSourceNames leaves ignored sources out, and the stored records have no "Ignore" key.
        // Clearing the flag on each source makes sure that a missing name means a dropped source
        // and not a hidden one.
        for (const auto& deviceName : manager().getSourceDeviceNames (true))
            manager().findSourceByDeviceName (deviceName)->setIgnored (false);
        juce::StringArray names = manager().getSourceNames();
        // Loading adds the generator's source by itself, so it is taken out before the comparison.
        names.removeString ("Generator");
        EXPECT_EQ (names, c.expectedNames) << c.name;
    }
}

// One channel as it stands in the store. An index of -1 or an empty name makes the record
// unusable.
struct StoredChannel
{
    juce::String name;
    int index;
};

// The two expected lists run in parallel: position i of the source has the name expectedNames[i]
// and reads device channel expectedIndices[i].
struct ChannelFitCase
{
    const char* name;
    int deviceInputs;   // -1: the device manager does not know the device; 0: it has outputs only
    std::vector<StoredChannel> stored;
    juce::StringArray expectedNames;
    juce::Array<int> expectedIndices;
};

TEST_F (Sources, StoredChannelsAreFittedToTheDeviceByDeviceChannel)
{
    // Usable stored channels keep their order, and device inputs that none of them covers are
    // appended. With "A" on 0, "C" on 2 and three inputs, input 1 is missing, so "In 2" goes to
    // the end and the indices are 0, 2, 1. Completion needs at least one usable channel: if all
    // are dropped, the source stays empty.
    const ChannelFitCase cases[] = {
        { "a longer list keeps the channels the device does not offer now", 2,
          { { "A", 0 }, { "B", 1 }, { "C", 2 }, { "D", 3 } }, { "A", "B", "C", "D" }, { 0, 1, 2, 3 } },
        { "a device without inputs keeps the stored channels", 0,
          { { "A", 0 }, { "B", 1 } }, { "A", "B" }, { 0, 1 } },
        { "a shorter list is completed from the device", 3,
          { { "A", 0 } }, { "A", "In 2", "In 3" }, { 0, 1, 2 } },
        { "a gap is filled with the missing input, not with a second channel 2", 3,
          { { "A", 0 }, { "C", 2 } }, { "A", "C", "In 2" }, { 0, 2, 1 } },
        { "channels without an index or a name are dropped", 2,
          { { "X", -1 }, { "B", 1 }, { "", 0 } }, { "B", "In 1" }, { 1, 0 } },
        { "a source whose channels are all dropped keeps none", 2,
          { { "", 0 }, { "X", -1 } }, {}, {} },
        { "an unknown device keeps the stored channels", -1,
          { { "A", 5 }, { "B", 7 } }, { "A", "B" }, { 5, 7 } },
    };

    // "Dev0" to "Dev3" have as many inputs as their number says, and two outputs each, so that
    // "Dev0" is a known device without inputs. One scan serves all cases.
    std::vector<ScriptedDeviceDescription> devices;
    for (int inputs = 0; inputs <= 3; ++inputs)
        devices.push_back (deviceWithInputs ("Dev" + juce::String (inputs), inputs, 2));
    scan (devices);

    for (const auto& c : cases)
    {
        store().removePath ({ "Sources" });
        // A negative count selects a device name the scan did not produce.
        const auto deviceName = c.deviceInputs >= 0 ? "Scripted: Dev" + juce::String (c.deviceInputs) : juce::String ("Gone: Dev");
        storeSourceKey ("Source1", "Name", "Stored");
        storeSourceKey ("Source1", "Device", deviceName);
        for (size_t i = 0; i < c.stored.size(); ++i)
        {
            // The last argument is the number of the stored channel, counted from 1, and makes the
            // key one of that channel. The value of "Index" is the device channel, counted from 0.
            storeSourceKey ("Source1", "Name", c.stored[i].name, (int) i + 1);
            storeSourceKey ("Source1", "Index", juce::String (c.stored[i].index), (int) i + 1);
        }

        manager().loadSources();
        const auto* source = manager().findSourceByName ("Stored");
        ASSERT_NE (source, nullptr) << c.name;
        EXPECT_EQ (source->getChannelNames(), c.expectedNames) << c.name;
        EXPECT_EQ (source->getDeviceChannelIndices(), c.expectedIndices) << c.name;
    }
}

TEST_F (Sources, ASourceWhoseDeviceLacksItsInputsKeepsThemAndItsMeasurementsAndStartsOnceTheyAreThere)
{
    const ScopedRecordingLocaliser localiser;
    const auto failedToStart = Localiser::getInstance()->getText ("FailedToStartDevice", Localiser::alertDefault);
    // startMeasurement returns an empty text on success, so an empty failure text would make the
    // two outcomes look the same.
    ASSERT_TRUE (failedToStart.isNotEmpty());
    // A JACK server without capture ports: the device is there, with outputs only.
    scan ({ deviceWithInputs ("Desk", 0, 2) });
    const juce::String device = "Scripted: Desk";
    storeSourceKey ("Source1", "Name", "Desk");
    storeSourceKey ("Source1", "Device", device);
    // Stored as not ignored, so the source is in use right after loading.
    storeSourceKey ("Source1", "Ignore", "0");
    for (int channel = 1; channel <= 2; ++channel)
    {
        storeSourceKey ("Source1", "Name", "In " + juce::String (channel), channel);
        storeSourceKey ("Source1", "Index", juce::String (channel - 1), channel);
        storeSourceKey ("Source1", "Offset", "1.25", channel);
    }
    const ConfigStore::Path tab { "Groups", "Group-1" };
    store().setValue (tab, "Name", "Room");
    // Each call extends its own copy of the tab's path, so the second measurement does not end up
    // below the first.
    const auto storeMeasurement = [&] (const char* element, std::vector<std::pair<const char*, juce::String>> keys)
    {
        auto path = tab;
        path.addArray ({ "Measurements", element });
        for (const auto& [key, value] : keys)
            store().setValue (path, key, value);
    };
    // A stored measurement names its source by the hash of the device name. The id must be the one
    // loading derives, or the measurements would not find their source.
    const auto sourceId = juce::String (device.hashCode());
    storeMeasurement ("Measurement1", { { "Name", "Level" }, { "Type", "0" }, { "FFT", "16384" },
                                        { "SourceMea", sourceId }, { "ChMea", "1" } });
    storeMeasurement ("Measurement2", { { "Name", "Response" }, { "Type", "1" }, { "FFT", "16384" }, { "SourceMea", sourceId },
                                        { "SourceRef", sourceId }, { "ChMea", "1" }, { "ChRef", "0" } });

    // Adds two entries for each measurement: the text that starting returned, then whether it
    // runs. It returns false for a missing measurement, so that the caller can end the test there.
    const auto startAll = [this] (juce::StringArray& errors)
    {
        for (const auto* name : { "Level", "Response" })
        {
            auto* measurement = manager().findGroup ("Room")->findMeasurementByName (name);
            if (measurement == nullptr)
                return false;
            errors.add (manager().startMeasurement (measurement->getId()));
            errors.add (dynamic_cast<CMeasurementLive&> (*measurement).isRunning() ? "running" : "stopped");
        }
        return true;
    };

    // The sources are loaded first, because the restored measurements refer to them by id.
    manager().init();
    manager().restoreGroups();
    const auto* source = manager().findSourceByName ("Desk");
    ASSERT_NE (source, nullptr);
    EXPECT_EQ (source->getChannelNames(), juce::StringArray ({ "In 1", "In 2" }));
    EXPECT_EQ (source->getChannelCalibrationOffsets(), juce::Array<float> ({ 1.25f, 1.25f }));

    // Not startable while the device offers no inputs, like a device that is not there.
    juce::StringArray errors;
    ASSERT_TRUE (startAll (errors)) << "a measurement was not restored";
    ASSERT_EQ (errors.size(), 4);
    // Steps by two because texts and states alternate: 0 and 2 are the texts, 1 and 3 the states.
    for (int i = 0; i < errors.size(); i += 2)
    {
        EXPECT_EQ (errors[i], failedToStart) << i;
        EXPECT_EQ (errors[i + 1], "stopped") << i;
    }
    // The starts were refused before they reached the device; an attempt to open it would have
    // raised this count.
    EXPECT_EQ (types[0]->getOpenLog ("Desk").opens, 1) << "only the probe opened the device";

    // Saving in this state is the risky moment: channels or measurements dropped as unusable would
    // now be lost from the store too.
    manager().saveConfiguration();
    juce::StringArray channels, measurements;
    store().getChildNames ({ "Sources", "Source1", "Channels" }, channels);
    EXPECT_EQ (channels, juce::StringArray ({ "Channel1", "Channel2" }));
    juce::String offset;
    store().getValue ({ "Sources", "Source1", "Channels", "Channel2" }, "Offset", offset, {});
    EXPECT_EQ (offset, "1.25");
    store().getChildNames ({ "Groups", "Group-1", "Measurements" }, measurements);
    EXPECT_EQ (measurements, juce::StringArray ({ "Measurement1", "Measurement2" }));

    // The next run meets the device with its inputs: both start.
    CDataMgr::deleteInstance();
    // The manager is gone by now, so the devices can close, and only then are the scripted types
    // dropped. The new scan describes a device of the same name, so the source id in the store
    // still fits.
    CDAMgr::closeAll();
    types.clear();
    scan ({ deviceWithInputs ("Desk", 2, 2) });
    restartManager().init();
    manager().restoreGroups();
    // startAll appends, so the texts of the first run have to go.
    errors.clear();
    ASSERT_TRUE (startAll (errors));
    EXPECT_EQ (errors, juce::StringArray ({ "", "running", "", "running" }));
    for (const auto* name : { "Level", "Response" })
        manager().stopMeasurement (manager().findGroup ("Room")->findMeasurementByName (name)->getId());
}

TEST_F (Sources, AMetersOwnCalibrationWinsOverTheStoredOffsets)
{
    ScriptedDeviceDescription meter;
    meter.name = "Meter";
    meter.inputChannelNames = { "Mic" };
    meter.calibrated = true;
    meter.calibrationLevel = 2.5f;
    meter.factoryCalibrationLevel = 1.5f;
    meter.noiseFloor = 28.0f;
    scan ({ meter });

    // The first offset differs from the meter's 2.5 and the second equals it, which decides what
    // happens to the stored time. Both values are exact in binary, so they survive the two-decimal
    // text unchanged.
    for (const auto storedOffset : { 0.0f, 2.5f })
    {
        store().removePath ({ "Sources" });
        storeSourceKey ("Source1", "Name", "SPL");
        storeSourceKey ("Source1", "Device", "Scripted: Meter");
        // A value unlike the meter's own 1.5, to show that the meter's is taken.
        storeSourceKey ("Source1", "factoryCalibrationOffset", "9.00");
        storeSourceKey ("Source1", "Name", "Mic", 1);
        storeSourceKey ("Source1", "Index", "0", 1);
        storeSourceKey ("Source1", "Offset", juce::String (storedOffset, 2), 1);
        storeSourceKey ("Source1", "calibrationTime", "1000", 1);

        // Read before loading, as the lower bound for a new time. When 0.00 gives way to 2.5, the
        // stored 1000 must be replaced by the time of loading.
        const auto before = juce::Time::currentTimeMillis();
        manager().loadSources();
        const auto* source = manager().findSourceByName ("SPL");
        ASSERT_NE (source, nullptr);
        EXPECT_EQ (source->getFactoryCalibrationOffset(), 1.5f);
        EXPECT_EQ (source->getNoiseFloor(), 28.0f);
        EXPECT_EQ (source->getChannelCalibrationOffset (0), 2.5f);
        if (storedOffset == 2.5f)
            EXPECT_EQ (source->getChannelCalibrationTime (0), 1000) << "an equal offset keeps its time";
        else
            EXPECT_GE (source->getChannelCalibrationTime (0), before);
    }
}

TEST_F (Sources, DevicesWithoutASourceGetOneWhenTheSourcesLoad)
{
    scan ({ deviceWithInputs ("Quad", 2), deviceWithInputs ("Duo", 2) });
    storeSourceKey ("Source1", "Name", "Desk");
    storeSourceKey ("Source1", "Device", "Scripted: Quad");

    // Only "Quad" has a stored record, so loading adds a source for "Duo" and one for the
    // generator and leaves "Desk" its name.
    EXPECT_TRUE (manager().loadSources());
    EXPECT_EQ (manager().getSourceDeviceNames (true), juce::StringArray ({ "Generator", "Scripted: Duo", "Scripted: Quad" }));
    EXPECT_EQ (manager().findSourceByDeviceName ("Scripted: Quad")->getName(), "Desk");

    // The section was written anew, in source order.
    juce::StringArray elements;
    store().getChildNames ({ "Sources" }, elements);
    EXPECT_EQ (elements, juce::StringArray ({ "Source1", "Source2", "Source3" }));
    juce::String first;
    store().getValue ({ "Sources", "Source1" }, "Name", first, {});
    // Stored sources stay ahead of the added ones, so "Desk" is still the first element.
    EXPECT_EQ (first, "Desk");
}

//==============================================================================
TEST_F (Sources, DefaultSourcesAreNamedAfterTheirDevices)
{
    scan ({ deviceWithInputs ("Quad", 4, 2), deviceWithInputs ("Twelve", 12), deviceWithInputs ("Speaker", 0, 2) });
    manager().init();

    // "Speaker" has outputs only and therefore gets no source.
    EXPECT_EQ (manager().getSourceDeviceNames (true), juce::StringArray ({ "Generator", "Scripted: Quad", "Scripted: Twelve" }));
    EXPECT_TRUE (manager().getSourceNames().isEmpty()) << "new sources wait to be enabled";

    // Look-ups by name find ignored sources too, unlike the list of names, which is still empty
    // here.
    const auto* quad = manager().findSourceByName ("Quad");
    ASSERT_NE (quad, nullptr);
    EXPECT_EQ (quad->getDeviceName(), "Scripted: Quad");
    EXPECT_EQ (quad->getChannelNames(), juce::StringArray ({ "In 1", "In 2", "In 3", "In 4" }));
    EXPECT_EQ (quad->getDeviceChannelIndices(), juce::Array<int> ({ 0, 1, 2, 3 }));
    EXPECT_EQ (quad->getSampleRate(), 48000);
    EXPECT_FALSE (quad->isCalibratedDevice());
    EXPECT_NE (manager().findSourceByName ("Generator"), nullptr);

    const auto* twelve = manager().findSourceByName ("Twelve");
    ASSERT_NE (twelve, nullptr);
    // A new source shows its first eight channels: "In 8" is visible, while "In 9" to "In 12"
    // start ignored.
    for (int channel = 1; channel <= 12; ++channel)
        EXPECT_EQ (twelve->isChannelIgnored ("In " + juce::String (channel)), channel > 8) << channel;
}

TEST_F (Sources, DevicesOfTwoTypesWithOneNameGetSourcesThatCanBeFound)
{
    scan (std::vector<DeviceTypeDescription> { { "JACK", { deviceWithInputs ("system", 2, 2) } },
                                         { "ALSA", { deviceWithInputs ("system", 2, 2) } } });
    manager().init();

    // The first device takes the short name. The second cannot repeat it, so its source is named
    // with the type in front, the same text as its device name.
    EXPECT_EQ (manager().findSourceByName ("system")->getDeviceName(), "JACK: system");
    ASSERT_NE (manager().findSourceByName ("ALSA: system"), nullptr);
    EXPECT_EQ (manager().findSourceByName ("ALSA: system")->getDeviceName(), "ALSA: system");
}

TEST_F (Sources, AMetersDefaultSourceCarriesTheMetersCalibration)
{
    ScriptedDeviceDescription meter;
    meter.name = "Meter";
    meter.inputChannelNames = { "Mic" };
    meter.calibrated = true;
    meter.calibrationLevel = -3.5f;
    meter.factoryCalibrationLevel = 1.5f;
    meter.noiseFloor = 28.0f;
    scan ({ meter });
    manager().init();

    const auto* source = manager().findSourceByName ("Meter");
    ASSERT_NE (source, nullptr);
    EXPECT_TRUE (source->isCalibratedDevice());
    EXPECT_EQ (source->getFactoryCalibrationOffset(), 1.5f);
    EXPECT_EQ (source->getNoiseFloor(), 28.0f);
    EXPECT_EQ (source->getChannelCalibrationOffset (0), -3.5f);
    // A new source takes the offset over without a time, whereas loading a stored source with a
    // different offset stamps the current one.
    EXPECT_EQ (source->getChannelCalibrationTime (0), 0);
}

//==============================================================================
TEST_F (Sources, AUsbInterfaceReportsItsGainsByDeviceChannel)
{
    FakeInterface usb;
    usb.gains = { { 0, 10.0f }, { 1, 20.0f } };
    usb.fullScale = 900.0f;
    // Entered under the full device name. "Scripted: Other" has no entry, so its source reports no
    // gains.
    interfaces["Scripted: Quad"] = &usb;

    // Position 0 is device channel 1 and position 1 is device channel 0, so "In 2" must report 20
    // and "In 1" 10. Gains looked up by position would come out swapped.
    manager().addSource (makeSource ("Quad", "Scripted: Quad", { 1, 0, 5 }));
    const auto* source = manager().findSourceByName ("Quad");
    EXPECT_TRUE (source->isGainReporter());
    EXPECT_EQ (source->getReportedGain ("In 2"), 20.0f);
    EXPECT_EQ (source->getReportedGain ("In 1"), 10.0f);
    EXPECT_FALSE (source->isChannelGainReported (2)) << "the interface has no channel 5";
    EXPECT_EQ (source->getChannelSensitivity ("In 2"), 900.0f);

    manager().addSource (makeSource ("Other", "Scripted: Other"));
    EXPECT_FALSE (manager().findSourceByName ("Other")->isGainReporter());
}

//==============================================================================
class SourceDevices : public DataManagerTest
{
protected:
    // The devices close before the listener goes.
    ~SourceDevices() override { CDAMgr::closeAll(); }

    const juce::String quad { "Scripted: Quad" };

    /** Device "Quad" with 4 inputs open on inputs 0 and 2, with a listener; one block delivered. */
    ReceivedBlock deliverBlock()
    {
        // Compared with the count after the delivery, to show that the returned block is the one
        // just sent.
        const auto before = listener.getBlocks().size();
        EXPECT_TRUE (types[0]->findDevice ("Quad")->deliver (input, 64).delivered);
        const auto blocks = listener.getBlocks();
        EXPECT_EQ (blocks.size(), before + 1);
        // An empty block stands for a missing one, so that a caller's check of the channel count
        // fails instead of reading from an empty list.
        return blocks.empty() ? ReceivedBlock() : blocks.back();
    }

    void openQuad()
    {
        scan ({ deviceWithInputs ("Quad", 4) });
        int id = 0;
        auto& devices = *CDAMgr::getInstance();
        ASSERT_TRUE (devices.addDeviceListener (quad, &listener, id));
        // A delivered block holds only the open inputs: its channel 0 is device input 0, and its
        // channel 1 is device input 2.
        const auto inputs = channelSet ({ 0, 2 });
        ASSERT_TRUE (devices.openDevice (quad, &inputs, nullptr, false, false, 48000, 24)) << devices.getLastError();
        ASSERT_TRUE (devices.startDevice (quad)) << devices.getLastError();
    }

    std::vector<std::vector<float>> input = makeInputBlock (4, 64);
    RecordingListener listener;
};

TEST_F (SourceDevices, InvertingAChannelInvertsItsDeviceChannel)
{
    openQuad();
    // Position 0 of the source is device input 2.
    manager().addSource (makeSource ("Quad", quad, { 2, 0 }));
    // The position has to be translated to device input 2, the second channel of the block. Taken
    // directly as a device channel, it would invert input 0 and fail the first comparison.
    manager().findSourceByName ("Quad")->setChannelInverted (0, true);

    auto block = deliverBlock();
    ASSERT_EQ (block.channels.size(), (size_t) 2);
    EXPECT_TRUE (bitIdentical (block.channels[0], input[0]));
    EXPECT_TRUE (bitIdentical (block.channels[1], negated (input[2])));

    // The device is still open, so the change must take effect with the next block.
    manager().findSourceByName ("Quad")->setChannelInverted (0, false);
    block = deliverBlock();
    EXPECT_TRUE (bitIdentical (block.channels[1], input[2]));
}

TEST_F (SourceDevices, AStoredInversionIsAppliedWhenTheSourceIsAdded)
{
    openQuad();
    auto record = makeSource ("Quad", quad, { 2, 0 });
    // The flags follow positions: the second one is set, and position 1 is device input 0. They
    // are set before the manager has the source, so nothing but addSource can pass them on.
    record->rebuildChannels ({ "Far", "Near" }, { 2, 0 }, {}, {}, { false, true });
    manager().addSource (std::move (record));

    const auto block = deliverBlock();
    ASSERT_EQ (block.channels.size(), (size_t) 2);
    EXPECT_TRUE (bitIdentical (block.channels[0], negated (input[0])));
    EXPECT_TRUE (bitIdentical (block.channels[1], input[2]));
}

TEST_F (Sources, AMetersOffsetIsHandedToTheMeter)
{
    ScriptedDeviceDescription meter;
    meter.name = "Meter";
    meter.inputChannelNames = { "Mic" };
    meter.calibrated = true;
    // "Quad" is not calibrated and serves as the counterpart: its offset must not reach the
    // device.
    scan ({ meter, deviceWithInputs ("Quad", 1) });
    manager().init();

    auto& devices = *CDAMgr::getInstance();
    const auto first = channelSet ({ 0 });
    for (const auto* device : { "Scripted: Meter", "Scripted: Quad" })
        ASSERT_TRUE (devices.openDevice (device, &first, nullptr, false, false, 48000, 24)) << devices.getLastError();

    manager().findSourceByName ("Meter")->setChannelCalibrationOffset (4.25f, 0, true);
    manager().findSourceByName ("Quad")->setChannelCalibrationOffset (7.0f, 0, true);

    EXPECT_EQ (types[0]->getOpenLog ("Meter").calibrationSetTo, 4.25f);
    // The record belongs to the device manager, so its lock is held while the pointers are in use.
    const juce::ScopedLock sl (devices.getLock());
    EXPECT_EQ (devices.findDeviceRecord ("Scripted: Meter")->calibrationLevel, 4.25f);
    // The 7.0 stays in the source, and the record of the uncalibrated device keeps its 0.
    EXPECT_EQ (devices.findDeviceRecord ("Scripted: Quad")->calibrationLevel, 0.0f);
}
}
}
