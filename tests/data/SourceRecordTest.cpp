/*
 * Checks how a source record keeps its channels' names, device indices, calibration offsets,
 * microphones and gains, and which events its listeners receive. Most tests build a fixture
 * record, change it through its setters, and compare the stored values with the event list, where
 * "offset@0" means an offset event for channel position 0. The later tests follow the chain from a
 * reported gain through a microphone's sensitivity to the calibration offset, and back from an
 * offset to an implied sensitivity. The microphone lookup is static and shared by all records, so
 * tests that install one also reset it.
 */
#include "DataManagerFixture.h"

#include <cmath>
#include <future>

namespace vantor::test
{
namespace
{
/** A record with channels "In 1" to "In <n>" at device channels 0 to n - 1, with a listener. */
struct RecordFixture
{
    // The listener is added after the channels are built, so a test's event list starts empty.
    explicit RecordFixture (int channels = 2)
    {
        juce::StringArray names;
        juce::Array<int> indices;
        for (int i = 0; i < channels; ++i)
        {
            names.add ("In " + juce::String (i + 1));
            indices.add (i);
        }
        record.rebuildChannels (names, indices, {}, {}, {});
        record.addListener (&listener);
    }

    // Members are destroyed in reverse order, the listener before the record, so it is detached
    // here while both still exist.
    ~RecordFixture() { record.removeListener (&listener); }

    SourceRecord record { "Desk", "Scripted: Desk" };
    RecordingSourceListener listener;
};

/** Installs a microphone list for the test's lifetime. */
struct ScopedMicrophones
{
    // The lookup is static and outlives any single record, which is why it is tied to a scope:
    // declared at the top of a test, it is in place for each later call on a record.
    explicit ScopedMicrophones (std::map<juce::String, float> sensitivities)
    {
        // The map is captured by value, so the lookup does not depend on the constructor's
        // argument. A result of 0 means that the list does not know the name.
        SourceRecord::setMicrophoneLookup ([sensitivities] (const juce::String& name)
        {
            const auto found = sensitivities.find (name);
            return found != sensitivities.end() ? found->second : 0.0f;
        });
    }
    // An empty function means that there is no list at all, which records treat differently from a
    // list that lacks a name.
    ~ScopedMicrophones() { SourceRecord::setMicrophoneLookup ({}); }
};

// The relation between full scale S (mV), gain G (dB), offset O (dB) and a microphone's
// sensitivity M (mV/Pa): O = 20 log10 (S * 1.4142 / M) + 94 - G.
double expectedOffset (double fullScale, double micSensitivity, double gain)
{
    // With a full scale of 1000 mV, 12.5 mV/Pa and 20 dB of gain: 1000 * 1.4142 / 12.5 = 113.136,
    // which is 41.07 dB, and 41.07 + 94 - 20 gives an offset of about 115.07 dB.
    return 20.0 * std::log10 (fullScale * 1.4142 / micSensitivity) + 94.0 - gain;
}

struct OffsetCase
{
    float stored;
    float requested;
    bool changes;
};

// The cases sit on both sides of the tolerance: a step of 0.0009 keeps the stored value, a step of
// 0.001 replaces it. They are repeated around 0, below 0 and at 140 because the spacing of float
// values grows with their size.
TEST (SourceRecord, OffsetChangesOfAtMostTheToleranceAreNoChange)
{
    const OffsetCase cases[] = {
        { 94.0f, 94.0009f, false }, { 94.0f, 93.9991f, false }, { 94.0f, 94.0f, false },
        { 94.0f, 94.001f, true },   { 94.0f, 93.9f, true },     { 0.0f, 0.0009f, false },
        { 0.0f, -0.0009f, false },  { 0.0f, 0.001f, true },     { -20.0f, -20.0009f, false },
        { 140.0f, 140.0009f, false }, { 140.0f, 140.001f, true },
    };

    for (const auto& c : cases)
    {
        RecordFixture f;
        // Stored without a stamp, so the calibration time is still 0 and a nonzero time later can
        // only come from the second call.
        f.record.setChannelCalibrationOffset (c.stored, 0, false);
        f.listener.events.clear();

        f.record.setChannelCalibrationOffset (c.requested, 0, true);
        // A request within the tolerance must leave the stored value itself, not the slightly
        // different requested one, so that small steps cannot add up unnoticed.
        const auto expected = c.changes ? c.requested : c.stored;
        EXPECT_EQ (f.record.getChannelCalibrationOffset (0), expected) << c.stored << " -> " << c.requested;
        EXPECT_EQ (f.listener.events, c.changes ? juce::StringArray ("offset@0") : juce::StringArray())
            << c.stored << " -> " << c.requested;
        EXPECT_EQ (f.record.getChannelCalibrationTime (0) != 0, c.changes) << "only a change is stamped";
    }
}

TEST (SourceRecord, StampsTheCalibrationTimeOnlyWhenAsked)
{
    RecordFixture f;
    // The two clock readings bracket the calls, so the stamp can be checked without knowing the
    // exact millisecond.
    const auto before = juce::Time::currentTimeMillis();
    f.record.setChannelCalibrationOffset (3.0f, 0, true);
    f.record.setChannelCalibrationOffset (4.0f, 1, false);
    const auto after = juce::Time::currentTimeMillis();

    EXPECT_GE (f.record.getChannelCalibrationTime (0), before);
    EXPECT_LE (f.record.getChannelCalibrationTime (0), after);
    EXPECT_EQ (f.record.getChannelCalibrationTime (1), 0);
    EXPECT_EQ (f.record.getChannelCalibrationOffset (1), 4.0f);
}

TEST (SourceRecord, NoMicrophoneNamesClearTheNameAndTheCalculatedSensitivity)
{
    for (const juce::String placeholder : { "NA", "None" })
    {
        RecordFixture f;
        // Both values are filled first, so that the cleared name and the zero sensitivity below
        // are visible changes.
        f.record.setChannelMicName (0, "Mic A");
        f.record.setChannelCalculatedSensitivities ({ 12.5f });
        f.listener.events.clear();

        f.record.setChannelMicName (0, placeholder);
        EXPECT_EQ (f.record.getChannelMicName (0), "") << placeholder;
        EXPECT_EQ (f.record.getChannelCalculatedSensitivities()[0], 0.0f) << placeholder;
        EXPECT_EQ (f.listener.events, juce::StringArray ("mic@0")) << placeholder;
    }
}

TEST (SourceRecord, TheSameMicrophoneNameAgainTellsNobody)
{
    RecordFixture f;
    f.record.setChannelMicName (1, "Mic A");
    f.record.setChannelMicName (1, "Mic A");
    EXPECT_EQ (f.listener.events, juce::StringArray ("mic@1"));
    // Channel lookup by name ignores case: "in 2" finds "In 2".
    EXPECT_EQ (f.record.getChannelMicNameByName ("in 2"), "Mic A");
}

TEST (SourceRecord, FindsTheFirstOfChannelsWhoseNamesDifferInCase)
{
    SourceRecord record ("Desk", "Scripted: Desk");
    // The device indices 4, 5 and 6 differ from the positions 0, 1 and 2, so a mix-up of position
    // and index would show. For "left" the first match is position 0 with index 4, although "LEFT"
    // matches too.
    record.rebuildChannels ({ "Left", "LEFT", "Right" }, { 4, 5, 6 }, {}, {}, {});

    EXPECT_EQ (record.findChannelPosition ("left"), 0);
    EXPECT_EQ (record.findChannelIndex ("lEfT"), 4);
    EXPECT_EQ (record.findChannelIndex ("Right"), 6);
    EXPECT_EQ (record.findChannelPosition ("Centre"), -1);
    EXPECT_EQ (record.findChannelIndex ("Centre"), -1);
}

TEST (SourceRecord, RebuildNeedsANameAndAnIndexForEveryChannel)
{
    RecordFixture f (2);
    // Three names with two indices reject the whole call, and the channels from before remain.
    f.record.rebuildChannels ({ "A", "B", "C" }, { 0, 1 }, {}, {}, {});
    EXPECT_EQ (f.record.getChannelNames(), juce::StringArray ({ "In 1", "In 2" }));

    // Empty lists agree in length but are ignored as well, so a rebuild cannot leave the record
    // without channels.
    f.record.rebuildChannels ({}, {}, {}, {}, {});
    EXPECT_EQ (f.record.getNumChannels(), 2);

    // Shorter value lists read as 0 and false.
    f.record.rebuildChannels ({ "A", "B", "C" }, { 7, 8, 9 }, { 1.5f }, { 1234 }, { false, true });
    EXPECT_EQ (f.record.getDeviceChannelIndices(), juce::Array<int> ({ 7, 8, 9 }));
    EXPECT_EQ (f.record.getChannelCalibrationOffsets(), juce::Array<float> ({ 1.5f, 0.0f, 0.0f }));
    EXPECT_EQ (f.record.getChannelCalibrationTimes(), juce::Array<juce::int64> ({ 1234, 0, 0 }));
    EXPECT_EQ (f.record.getChannelInvertFlags(), juce::Array<bool> ({ false, true, false }));
    EXPECT_EQ (f.record.getChannelMicNames(), juce::StringArray ({ "", "", "" }));
}

TEST (SourceRecord, PositionsOutOfRangeChangeNothing)
{
    RecordFixture f (1);
    // With one channel only position 0 is valid; 1 is the first position past the end.
    for (int position : { -1, 1, 99 })
    {
        EXPECT_FALSE (f.record.renameChannel (position, "X"));
        f.record.setChannelCalibrationOffset (5.0f, position, true);
        f.record.setChannelMicName (position, "Mic");
        f.record.setChannelGain (10.0f, 100.0f, position);
        f.record.setChannelInverted (position, true);
        EXPECT_FALSE (f.record.getChannel (position).has_value());
        EXPECT_EQ (f.record.getChannelName (position), "");
        EXPECT_EQ (f.record.getChannelCalibrationOffset (position), 0.0f);
        EXPECT_FALSE (f.record.isChannelInverted (position));
    }
    EXPECT_TRUE (f.listener.events.isEmpty());
    // A gain for a position that does not exist must not turn the record into a gain reporter
    // either.
    EXPECT_FALSE (f.record.isGainReporter());
}

TEST (SourceRecord, TellsListenersOnceEachAndInOrder)
{
    RecordFixture f;
    RecordingSourceListener second;
    f.record.addListener (&second);
    // The fixture has already added this listener, so a second entry would show up as doubled
    // events below.
    f.record.addListener (&f.listener);   // kept once

    f.record.setName ("Stage");
    EXPECT_TRUE (f.record.renameChannel (1, "Vocal"));
    f.record.setChannelInverted (0, true);
    f.record.setChannelInverted (0, true);   // no change

    // A rename of the source as a whole concerns no channel and carries position -1. The repeated
    // polarity call adds no event.
    const juce::StringArray expected { "renamed@-1", "channelRenamed@1", "polarity@0" };
    EXPECT_EQ (f.listener.events, expected);
    EXPECT_EQ (second.events, expected);
    EXPECT_EQ (f.record.getName(), "Stage");
    EXPECT_EQ (f.record.getChannelName (1), "Vocal");
    EXPECT_TRUE (f.record.isChannelInverted (0));

    f.record.removeListener (&second);
    f.record.setName ("Desk");
    // Still the three events from before the removal, although the name has changed again.
    EXPECT_EQ (second.events.size(), 3);
}

TEST (SourceRecord, ListenersMayReadTheRecordFromAnotherThreadWhileTold)
{
    // A notification must not hold the record's lock: the SPL and remote-API threads read
    // sources while listeners on the message thread are told.
    struct Reader : CSignalSrc::Listener
    {
        void calibrationOffsetChanged (SourceRecord& source, int position) override
        {
            // The read runs on a thread of its own because a re-entrant lock would let the
            // notifying thread read again and hide the problem. If the record were locked during
            // the notification, the read could not finish within the two seconds.
            auto read = std::async (std::launch::async, [&source, position] { return source.getChannelCalibrationOffset (position); });
            readWhileTold = read.wait_for (std::chrono::seconds (2)) == std::future_status::ready;
            offsetSeen = readWhileTold ? read.get() : 0.0f;
        }
        bool readWhileTold = false;
        float offsetSeen = 0.0f;
    } reader;

    RecordFixture f;
    f.record.addListener (&reader);
    f.record.setChannelCalibrationOffset (2.5f, 1, false);
    f.record.removeListener (&reader);

    EXPECT_TRUE (reader.readWhileTold);
    EXPECT_EQ (reader.offsetSeen, 2.5f);
}

TEST (SourceRecord, ACopyHasNoSourceIdAndNoListeners)
{
    RecordFixture f;
    f.record.setSourceId (42);
    f.record.setDescription ("front of house");
    f.record.setFormat (96000, 24);
    f.record.setChannelMicName (1, "Mic A");

    // The copy takes over names, device, description, format and microphones, but not the
    // identity: its source id is 0 and its changes reach none of the original's listeners.
    SourceRecord copy (f.record);
    EXPECT_EQ (copy.getSourceId(), 0);
    EXPECT_EQ (copy.getName(), "Desk");
    EXPECT_EQ (copy.getDeviceName(), "Scripted: Desk");
    EXPECT_EQ (copy.getDescription(), "front of house");
    EXPECT_EQ (copy.getSampleRate(), 96000);
    EXPECT_EQ (copy.getChannelMicNames(), juce::StringArray ({ "", "Mic A" }));

    f.listener.events.clear();
    copy.setName ("Copy");
    EXPECT_TRUE (f.listener.events.isEmpty());
}

//==============================================================================
// Gain-reporting sources (the maker's USB interface): full scale 1000 mV, gain 20 dB.
TEST (SourceRecord, AReportedGainGivesTheOffsetOfTheNamedMicrophone)
{
    ScopedMicrophones microphones ({ { "Mic A", 12.5f } });
    RecordFixture f;
    f.record.setChannelMicName (0, "Mic A");
    f.listener.events.clear();

    // The arguments are gain, full scale and position. The microphone is already named, so this
    // report completes the formula's inputs and the offset is calculated at once, about 115.07 dB
    // here.
    f.record.setChannelGain (20.0f, 1000.0f, 0);

    EXPECT_TRUE (f.record.isGainReporter());
    EXPECT_TRUE (f.record.isChannelGainReported (0));
    EXPECT_FALSE (f.record.isChannelGainReported (1));
    EXPECT_EQ (f.record.getReportedGain ("In 1"), 20.0f);
    EXPECT_EQ (f.record.getReportedGain ("In 2"), 0.0f);
    EXPECT_EQ (f.record.getChannelSensitivity ("in 1"), 1000.0f);
    EXPECT_NEAR (f.record.getChannelCalibrationOffset (0), expectedOffset (1000.0, 12.5, 20.0), 1e-4);
    EXPECT_EQ (f.listener.events, juce::StringArray ("offset@0"));
}

TEST (SourceRecord, AMicrophoneTheListDoesNotKnowIsDroppedAndTheOffsetStays)
{
    ScopedMicrophones microphones ({ { "Mic A", 12.5f } });
    RecordFixture f;
    f.record.setChannelCalibrationOffset (7.0f, 0, false);
    // The gain arrives while neither a microphone nor a calculated sensitivity is known, so the
    // offset of 7 stays.
    f.record.setChannelGain (20.0f, 1000.0f, 0);
    f.listener.events.clear();

    // The lookup returns 0 for "Mic Z", so the name is cleared instead of stored. Listeners still
    // get the mic event, although the name was empty before too.
    f.record.setChannelMicName (0, "Mic Z");
    EXPECT_EQ (f.record.getChannelMicName (0), "");
    EXPECT_EQ (f.record.getChannelCalibrationOffset (0), 7.0f);
    EXPECT_EQ (f.listener.events, juce::StringArray ("mic@0"));

    f.listener.events.clear();
    f.record.setChannelMicName (0, "Mic A");
    EXPECT_NEAR (f.record.getChannelCalibrationOffset (0), expectedOffset (1000.0, 12.5, 20.0), 1e-4);
    // The offset event comes before the mic event, so a listener told of the microphone already
    // finds the matching offset.
    EXPECT_EQ (f.listener.events, juce::StringArray ({ "offset@0", "mic@0" }));
}

TEST (SourceRecord, WithoutTheMicrophoneListANamedMicrophoneIsKept)
{
    // Without any list a name cannot be judged unknown, so it is kept, and with no sensitivity to
    // calculate from the offset stays at 7.
    SourceRecord::setMicrophoneLookup ({});
    RecordFixture f;
    f.record.setChannelCalibrationOffset (7.0f, 0, false);
    f.record.setChannelMicName (0, "Mic A");
    f.record.setChannelGain (20.0f, 1000.0f, 0);

    EXPECT_EQ (f.record.getChannelMicName (0), "Mic A");
    EXPECT_EQ (f.record.getChannelCalibrationOffset (0), 7.0f);
}

TEST (SourceRecord, WithoutAMicrophoneTheOffsetAndTheCalculatedSensitivityFollowEachOther)
{
    RecordFixture f;
    f.record.setChannelGain (20.0f, 1000.0f, 0);
    EXPECT_EQ (f.record.getChannelCalibrationOffset (0), 0.0f) << "no sensitivity known yet";

    // A calibration gives the sensitivity that this offset implies ...
    f.record.setChannelCalibrationOffset (63.0f, 0, true);
    // The offset formula solved for the sensitivity: the exponent is (20 + 63 - 94) / 20 = -0.55,
    // so 1414.2 / 0.2818 gives about 5018.
    const auto implied = 1000.0 * 1.4142 / std::pow (10.0, (20.0 + 63.0 - 94.0) / 20.0);
    EXPECT_NEAR (f.record.getChannelCalculatedSensitivities()[0], implied, implied * 1e-6);

    // ... and a new gain report keeps the level right with it.
    f.listener.events.clear();
    f.record.setChannelGain (30.0f, 1000.0f, 0);
    // The sensitivity found above is held fixed, so 10 dB more gain lowers the offset by 10 dB,
    // from 63 to 53.
    EXPECT_NEAR (f.record.getChannelCalibrationOffset (0), 53.0, 1e-3);
    EXPECT_EQ (f.listener.events, juce::StringArray ("offset@0"));

    // An offset of 0 counts as no calibration, so it clears the calculated sensitivity instead of
    // implying one.
    f.record.setChannelCalibrationOffset (0.0f, 0, false);
    EXPECT_EQ (f.record.getChannelCalculatedSensitivities()[0], 0.0f);
}

TEST (SourceRecord, AnOffsetOfAChannelWithoutReportedGainLeavesTheSensitivities)
{
    RecordFixture f;
    f.record.setChannelSensitivities ({ 50.0f, 60.0f });
    f.record.setChannelCalculatedSensitivities ({ 5.0f, 6.0f });
    // The back calculation needs a reported gain. Without one the offset is stored alone and both
    // sensitivity lists keep their values.
    f.record.setChannelCalibrationOffset (10.0f, 0, false);
    EXPECT_EQ (f.record.getChannelCalculatedSensitivities(), juce::Array<float> ({ 5.0f, 6.0f }));
    EXPECT_EQ (f.record.getChannelSensitivities(), juce::Array<float> ({ 50.0f, 60.0f }));
}

TEST (SourceRecord, ChannelFlagsByName)
{
    RecordFixture f;
    f.record.setChannelIgnored ("IN 2", true);
    EXPECT_TRUE (f.record.isChannelIgnored ("in 2"));
    EXPECT_FALSE (f.record.isChannelIgnored ("In 1"));
    EXPECT_FALSE (f.record.isChannelIgnored ("No such"));

    f.record.setChannelCurveNames ({ "Flat", "B&K 4007" });
    // For curve names "None" is stored as given, unlike for microphone names, where it clears the
    // entry.
    f.record.setChannelCurveName (0, "None");
    EXPECT_EQ (f.record.getChannelCurveNames(), juce::StringArray ({ "None", "B&K 4007" }));
}
}
}
