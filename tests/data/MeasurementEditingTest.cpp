// Measurement editing: creating measurements, their inputs, shared names and colours,
// moving and copying them between tabs, and deleting them, with the messages each sends.

#include "ChangeRecorder.h"
#include "StartStopFixture.h"

#include "app/CColorPool.h"
#include "data/CMeasurementAvg.h"

namespace vantor::test
{
namespace
{
/** Sources "Quad" (In 1..In 4) and "Pair" (In 1, In 2) on scripted devices, tabs "Room"
    and "Stage". */
class MeasurementEditing : public StartStopTest
{
protected:
    void SetUp() override
    {
        // Four inputs against two is what several refusal cases lean on: "In 3" and "In 4" exist
        // on "Quad" but not on "Pair".
        scan ({ device ("Quad", 4), device ("Pair", 2) });
        addSource ("Quad", 4);
        addSource ("Pair", 2);
        ASSERT_NE (manager().createGroup ("Vantor", "Room", {}), nullptr);
        ASSERT_NE (manager().createGroup ("Vantor", "Stage", {}), nullptr);
    }

    /** The id of a new measurement (nothing when it was refused). */
    juce::String create (const juce::String& tab, int kind, const juce::String& name, const juce::String& channel,
                         const juce::String& referenceChannel = "In 4", const juce::String& source = "Quad")
    {
        // Size 1 is the multi-time window, which a transfer function accepts and a spectrum is
        // refused, so the size has to follow the kind.
        const auto fftSize = kind == 1 ? 1 : 4096;
        // Only kind 1 has a reference input, taken here from the same source as the measurement
        // channel. For kind 0 both reference texts are passed empty.
        if (! manager().createMeasurement (tab, kind, fftSize, name, source, channel,
                                           kind == 1 ? source : juce::String(), kind == 1 ? referenceChannel : juce::String()))
            return {};
        // createMeasurement reports success only, so the id comes from looking the new name up in
        // its tab.
        return tab_ (tab).findMeasurementByName (name)->getId();
    }

    // The average starts without contributors and gets them by name, so they must already be
    // members of the same tab. EXPECT is used because ASSERT cannot stand in a function that
    // returns a value; a refused contributor is reported and the next one is still tried.
    juce::String average (const juce::String& tab, int kind, const juce::String& name, const juce::StringArray& contributors)
    {
        EXPECT_TRUE (manager().createLiveAverage (kind, tab, name));
        for (const auto& contributor : contributors)
            EXPECT_TRUE (tab_ (tab).addContributor (name, contributor)) << contributor;
        return tab_ (tab).findMeasurementByName (name)->getId();
    }

    // The tab has to exist, because the pointer is dereferenced without a test.
    MeasurementGroup& tab_ (const juce::String& name) { return *manager().findGroup (name); }
    CMeasurement& member (const juce::String& id)
    {
        // Searching tab by tab lets a test hold on to an id without remembering where the
        // measurement was created.
        for (const auto& tab : manager().getGroupNames())
            if (auto* m = tab_ (tab).findMeasurementById (id))
                return *m;
        // A reference cannot be null, so an unknown id ends the test with an exception, which the
        // test framework reports as a failure.
        throw std::runtime_error ("no member " + id.toStdString());
    }
    // The cast to a reference throws std::bad_cast when the id belongs to an average.
    CMeasurementLive& live (const juce::String& id) { return dynamic_cast<CMeasurementLive&> (member (id)); }
};

TEST_F (MeasurementEditing, CreatingRefusesBeforeBuildingAnything)
{
    // "Main" has to be there first, as the row with "MAIN" needs a name to collide with.
    ASSERT_FALSE (create ("Room", 1, "Main", "In 1").isEmpty());

    // Each row is a valid request except for the one thing its text names. The reference row uses
    // "In 3", which "Quad" has and "Pair" lacks, so it fails only if the channel is looked up in
    // the reference source and not in the measurement source.
    struct Case { const char* what; juce::String tab; int kind, fftSize; juce::String name, source, channel, referenceSource, referenceChannel; };
    const Case refused[] = {
        { "channel the source lacks", "Room", 0, 4096, "S", "Quad", "In 9", {}, {} },
        { "unknown source", "Room", 0, 4096, "S", "Nowhere", "In 1", {}, {} },
        { "unknown tab", "Hall", 0, 4096, "S", "Quad", "In 1", {}, {} },
        { "average kind", "Room", 2, 4096, "S", "Quad", "In 1", {}, {} },
        { "name in other case", "Room", 1, 1, "MAIN", "Quad", "In 1", "Quad", "In 2" },
        { "reference channel the source lacks", "Room", 1, 1, "T", "Quad", "In 1", "Pair", "In 3" },
        { "multi-time window for a spectrum", "Room", 0, 1, "S", "Quad", "In 1", {}, {} },
    };

    // Created after "Main", so the message of that creation is not counted.
    ChangeRecorder recorder;
    for (const auto& c : refused)
        EXPECT_FALSE (manager().createMeasurement (c.tab, c.kind, c.fftSize, c.name, c.source, c.channel,
                                                   c.referenceSource, c.referenceChannel)) << c.what;
    // No message and an unchanged list together show that a refused call has neither announced nor
    // left anything.
    EXPECT_TRUE (recorder.messages.isEmpty());
    EXPECT_EQ (tab_ ("Room").getMeasurementNames(), juce::StringArray ("Main"));

    // The two inputs of a transfer function may come from different sources, and its size need not
    // be 1. One creation sends one message, which names the tab and not the new measurement.
    EXPECT_TRUE (manager().createMeasurement ("Room", 1, 8192, "Cross", "Pair", "In 2", "Quad", "In 1"));
    EXPECT_EQ (recorder.messages, juce::StringArray ("0 Group=Room"));
}

TEST_F (MeasurementEditing, ANewMeasurementHasMetersTheGlobalPeakHoldTypeAndTheColourOfItsPlace)
{
    // Peak hold is off globally, yet the type below is still handed to the new measurement: the
    // type does not depend on the switch.
    ASSERT_FALSE (manager().getAnalysisSettings().peakHoldEnabled);
    const auto first = create ("Room", 0, "Left", "In 1");
    const auto second = create ("Room", 0, "Right", "In 2");
    const auto response = create ("Room", 1, "TF", "In 3");

    auto& left = dynamic_cast<CMeasurementLive&> (member (first));
    EXPECT_EQ (left.getPeakHoldType(), manager().getAnalysisSettings().peakHoldType);
    // The fixed number keeps the comparison above from passing merely because both sides are
    // unset.
    EXPECT_EQ (left.getPeakHoldType(), 2);

    int listenerId = 0;
    juce::String device;
    // The first argument selects the input: true for the measurement channel, false for the
    // reference. A spectrum has no reference, hence null; the transfer function below has a meter
    // for both.
    EXPECT_NE (left.getSoundLevelMeter (true, listenerId, device), nullptr);
    EXPECT_EQ (left.getSoundLevelMeter (false, listenerId, device), nullptr);
    auto& tf = dynamic_cast<CMeasurementLive&> (member (response));
    EXPECT_NE (tf.getSoundLevelMeter (true, listenerId, device), nullptr);
    EXPECT_NE (tf.getSoundLevelMeter (false, listenerId, device), nullptr);

    auto* pool = CColorPool::getInstance();
    // The colour index counts within the family, not within the tab: "Left" is 0, "Right" is 1,
    // and "TF", created third, is 0 again.
    EXPECT_EQ (left.getColour(), pool->getTraceColour (0));
    EXPECT_EQ (member (second).getColour(), pool->getTraceColour (1));
    EXPECT_EQ (tf.getColour(), pool->getTraceColour (0)) << "first of the transfer-function family";
}

TEST_F (MeasurementEditing, NewInputsDismantleOnlyWhenTheyDiffer)
{
    const auto spectrum = create ("Room", 0, "Left", "In 1");
    const auto response = create ("Room", 1, "TF", "In 2", "In 3");
    // The spectrum has to run before the rows start, otherwise the last row would have nothing to
    // dismantle.
    ASSERT_EQ (manager().startMeasurement (spectrum), "");
    ASSERT_TRUE (live (spectrum).isRunning());

    // The rows run in order on the same two measurements, so what one row leaves behind is the
    // starting point of the next row with that id.
    struct Case { const char* what; juce::String id; juce::StringArray inputs; bool accepted; juce::StringArray messages; juce::StringArray after; };
    // An accepted change sends an empty "Meas" and then the id, identical names send the id alone,
    // and a refusal sends nothing. Two refused rows pair a valid new channel "In 1" with a bad
    // reference and expect "In 2" to remain, so both inputs are checked before either is changed.
    const Case cases[] = {
        { "the same names", spectrum, { "Quad", "In 1", "", "" }, true,
          { "0 Meas=" + spectrum }, { "Quad", "In 1", "", "" } },
        { "a channel the source lacks", spectrum, { "Quad", "In 7", "", "" }, false, {}, { "Quad", "In 1", "", "" } },
        { "an unknown source", response, { "Quad", "In 1", "Nowhere", "In 1" }, false, {}, { "Quad", "In 2", "Quad", "In 3" } },
        { "a reference channel the source lacks", response, { "Quad", "In 1", "Pair", "In 4" }, false, {}, { "Quad", "In 2", "Quad", "In 3" } },
        { "another reference", response, { "Quad", "In 2", "Pair", "In 1" }, true,
          { "0 Meas=", "0 Meas=" + response }, { "Quad", "In 2", "Pair", "In 1" } },
        { "another channel", spectrum, { "Pair", "In 2", "", "" }, true,
          { "0 Meas=", "0 Meas=" + spectrum }, { "Pair", "In 2", "", "" } },
    };

    for (const auto& c : cases)
    {
        // A recorder for each row keeps the messages of earlier rows out of the comparison.
        ChangeRecorder recorder;
        EXPECT_EQ (manager().setMeasurementInputs (c.id, c.inputs[0], c.inputs[1], c.inputs[2], c.inputs[3]), c.accepted) << c.what;
        EXPECT_EQ (recorder.messages, c.messages) << c.what;
        EXPECT_EQ (manager().getMeasurementInputNames (c.id), c.after) << c.what;
    }

    // Unchanged inputs left it running; the new channel dismantled it, and it stays stopped.
    EXPECT_EQ (live (spectrum).getMathModule(), nullptr);
    EXPECT_FALSE (live (spectrum).isRunning());
    // Only the spectrum was started, so once it is dismantled nothing may be left listening to the
    // device.
    EXPECT_EQ (listenerCount ("Scripted: Quad"), 0);
}

TEST_F (MeasurementEditing, ASharedNameBringsTheInputsAndColourOfThatMeasurement)
{
    const auto stageMain = create ("Stage", 1, "Main", "In 1", "In 2");
    // An explicit colour makes the comparison at the end independent of the palette.
    manager().setMeasurementColourById (stageMain, juce::Colours::orange);
    create ("Stage", 0, "Vocal", "In 3");
    average ("Stage", 0, "Spectra", { "Vocal" });
    const auto roomTf = create ("Room", 1, "Side", "In 3", "In 4");
    const auto roomSpectrum = create ("Room", 0, "Left", "In 4");

    struct Case { const char* what; juce::String id, name; bool allowShared, renamed; };
    // Sharing needs the permission and the same kind: a spectrum cannot take a transfer function's
    // name, nor a live spectrum an average's. Inside a tab, names clash across families and
    // regardless of case, so "LEFT" is refused to "Side" while "Left" exists, but "Left" itself
    // may become "LEFT". The order counts, since "Left" is renamed twice on the way to "Front".
    const Case cases[] = {
        { "shared without permission", roomTf, "Main", false, false },
        { "spectrum to a transfer function's name", roomSpectrum, "Main", true, false },
        { "live spectrum to an average's name", roomSpectrum, "Spectra", true, false },
        { "unknown id", "99:Spectrum", "New", false, false },
        { "a name the tab has", roomTf, "LEFT", false, false },
        { "a case change only", roomSpectrum, "LEFT", false, true },
        { "a new name", roomSpectrum, "Front", false, true },
        { "shared with permission", roomTf, "Main", true, true },
    };
    for (const auto& c : cases)
    {
        ChangeRecorder recorder;
        EXPECT_EQ (manager().setMeasurementName (c.id, c.name, c.allowShared), c.renamed) << c.what;
        // The "Meas" message with an empty value marks a rename that went through, so its presence
        // has to agree with the returned result.
        EXPECT_EQ (recorder.withKey ("Meas").contains ("0 Meas="), c.renamed) << c.what;
    }

    EXPECT_EQ (member (roomSpectrum).getName(), "Front");
    EXPECT_EQ (member (roomTf).getName(), "Main");
    EXPECT_EQ (member (roomTf).getColour(), juce::Colour (juce::Colours::orange));
    // "Side" was created with "In 3" and "In 4"; "In 1" and "In 2" can only have come from the
    // stage's "Main".
    EXPECT_EQ (manager().getMeasurementInputNames (roomTf), juce::StringArray ({ "Quad", "In 1", "Quad", "In 2" }));
    EXPECT_EQ (manager().countMeasurementsNamed ("Main"), 2);
    // This count respects letter case, unlike the clash test within a tab.
    EXPECT_EQ (manager().countMeasurementsNamed ("main"), 0);
}

TEST_F (MeasurementEditing, ASharedAverageNameBringsItsContributorsAcross)
{
    create ("Stage", 0, "Vocal", "In 1");
    create ("Stage", 0, "Guitar", "In 2");
    const auto stageAverage = average ("Stage", 0, "Band", { "Vocal", "Guitar" });
    // Set explicitly, because the averaging mode is one of the things the room's average has to
    // take over.
    ASSERT_TRUE (manager().setAverageAsPower (false, stageAverage));
    create ("Room", 0, "Drums", "In 3");
    const auto roomAverage = average ("Room", 0, "Mix", { "Drums" });

    ASSERT_TRUE (manager().setMeasurementName (roomAverage, "Band", true));
    auto& room = tab_ ("Room");
    // The contributors are replaced, not merged: "Drums" drops out of the average but stays a
    // member of the tab. "Mix" becomes "Band" in its place, and "Vocal" and "Guitar", which the
    // room lacked, are added after it.
    EXPECT_EQ (room.getContributors ("Band"), juce::StringArray ({ "Vocal", "Guitar" }));
    EXPECT_EQ (room.getMeasurementNames(), juce::StringArray ({ "Drums", "Band", "Vocal", "Guitar" }));
    EXPECT_FALSE (dynamic_cast<CMeasurementAvg&> (member (roomAverage)).isAvgAsPower());
    EXPECT_EQ (member (roomAverage).getColour(), member (stageAverage).getColour());
}

TEST_F (MeasurementEditing, ColoursByNameReachEveryTabAndAnnounceEachMember)
{
    const auto room = create ("Room", 0, "Left", "In 1");
    const auto stage = create ("Stage", 0, "Left", "In 1");

    ChangeRecorder recorder;
    // A name that no measurement has must not cause a message, since nothing was recoloured.
    manager().setMeasurementColour ("Nobody", juce::Colours::red);
    EXPECT_TRUE (recorder.messages.isEmpty());

    manager().setMeasurementColour ("Left", juce::Colours::red);
    // One message per member, with the stage ahead of the room although the room's tab was created
    // first. The comparison is exact, so a different walking order would fail here.
    EXPECT_EQ (recorder.messages, juce::StringArray ("0 Meas=" + stage, "0 Meas=" + room));
    EXPECT_EQ (member (room).getColour(), juce::Colour (juce::Colours::red));
    EXPECT_EQ (manager().getColourOfName ("Left"), juce::Colour (juce::Colours::red));
    EXPECT_EQ (manager().getColourOfName ("left"), juce::Colour (CMeasurement::defaultColour)) << "letter case counts";
    // An unknown name gives the default colour, so a caller cannot tell it from a measurement that
    // really has that colour.
    EXPECT_EQ (manager().getColourOfName ("Nobody"), juce::Colour (CMeasurement::defaultColour));
}

TEST_F (MeasurementEditing, MovingWithinTheFamilyAndRenamingEverywhere)
{
    const auto a = create ("Room", 0, "A", "In 1");
    create ("Room", 0, "B", "In 2");
    create ("Room", 1, "T", "In 3");
    create ("Stage", 0, "B", "In 2");

    ChangeRecorder recorder;
    manager().moveMeasurement (a, true);   // already first: stays
    manager().moveMeasurement (a, false);
    manager().moveMeasurement (a, false);  // the last spectrum: the transfer function stays after it
    EXPECT_EQ (tab_ ("Room").getMeasurementNames(), juce::StringArray ({ "B", "A", "T" }));
    // Every call announces the tab, also the two that moved nothing, so a message is no proof of a
    // changed order.
    EXPECT_EQ (recorder.messages, juce::StringArray ({ "0 Group=Room", "0 Group=Room", "0 Group=Room" }));

    // Renaming matches letter case, so "b" finds nothing and sends nothing.
    EXPECT_FALSE (manager().renameMeasurements ("b", "C"));
    // Both tabs have a "B" and both are renamed, yet only one message is sent: three from the
    // moves plus one makes four.
    EXPECT_TRUE (manager().renameMeasurements ("B", "C"));
    EXPECT_EQ (manager().countMeasurementsNamed ("C"), 2);
    EXPECT_EQ (recorder.messages.size(), 4);
    // The name is trimmed and compared without regard to case: " B " is free since the rename, " c
    // " meets "C". An unknown tab and a blank name both count as not free.
    EXPECT_TRUE (manager().isMeasurementNameFree ("Room", " B "));
    EXPECT_FALSE (manager().isMeasurementNameFree ("Room", " c "));
    EXPECT_FALSE (manager().isMeasurementNameFree ("Hall", "B"));
    EXPECT_FALSE (manager().isMeasurementNameFree ("Room", "  "));
}

TEST_F (MeasurementEditing, CopyingAnAverageCopiesTheContributorsTheTabLacks)
{
    const auto left = create ("Room", 0, "Left", "In 1");
    create ("Room", 0, "Right", "In 2");
    const auto both = average ("Room", 0, "Both", { "Left", "Right" });
    create ("Stage", 0, "Right", "In 3");   // the stage has its own "Right"
    // Kept from before the copy, to show afterwards that the original tab is unchanged and that no
    // id was reused.
    const auto roomIds = tab_ ("Room").getMeasurementIds();

    ChangeRecorder recorder;
    manager().copyMeasurementToGroup (both, "Stage");
    auto& stage = tab_ ("Stage");
    // Only "Left" travels with the average. "Right" is already a name on the stage, so that member
    // stays and no second one appears.
    EXPECT_EQ (stage.getMeasurementNames(), juce::StringArray ({ "Right", "Both", "Left" }));
    EXPECT_EQ (stage.getContributors ("Both"), juce::StringArray ({ "Left", "Right" }));
    // Two members arrived, the average and "Left", and two messages were sent.
    EXPECT_EQ (recorder.messages, juce::StringArray ({ "0 Group=Stage", "0 Group=Stage" }));
    for (const auto& id : stage.getMeasurementIds())
        EXPECT_FALSE (roomIds.contains (id)) << id;
    EXPECT_EQ (tab_ ("Room").getMeasurementIds(), roomIds);

    // A copy into a tab that has the name already gets a name of its own.
    manager().copyMeasurementToGroup (left, "Stage");
    manager().copyMeasurementToGroup (left, "Room");
    EXPECT_EQ (stage.getMeasurementNames(), juce::StringArray ({ "Right", "Both", "Left", "Left 2" }));
    EXPECT_EQ (tab_ ("Room").getMeasurementNames(), juce::StringArray ({ "Left", "Right", "Both", "Left 2" }));
}

TEST_F (MeasurementEditing, MovingToAnotherTabDeletesTheOriginal)
{
    const auto left = create ("Room", 0, "Left", "In 1");
    const auto both = average ("Room", 0, "Both", { "Left" });
    // The original runs while it is moved, so the move also has to release the device.
    ASSERT_EQ (manager().startMeasurement (left), "");
    create ("Stage", 0, "Left", "In 2");

    // A missing tab or member is told, and changes nothing.
    EXPECT_FALSE (manager().moveMeasurementToGroup ("Room", "Nobody", "Stage"));
    EXPECT_FALSE (manager().moveMeasurementToGroup ("Room", "Left", "Nowhere"));
    EXPECT_FALSE (manager().moveMeasurementToGroup ("Nowhere", "Left", "Stage"));
    EXPECT_EQ (tab_ ("Stage").getMeasurementNames(), juce::StringArray ({ "Left" }));

    // Tab and measurement are both found regardless of letter case.
    EXPECT_TRUE (manager().moveMeasurementToGroup ("room", "LEFT", "Stage"));
    // Only the average remains. It loses its single contributor but is not deleted with it.
    EXPECT_EQ (tab_ ("Room").getMeasurementIds(), juce::StringArray (both));
    EXPECT_TRUE (tab_ ("Room").getContributors ("Both").isEmpty());
    EXPECT_EQ (tab_ ("Stage").getMeasurementNames(), juce::StringArray ({ "Left", "Left 2" }));
    EXPECT_EQ (listenerCount ("Scripted: Quad"), 0);
    // "Left" was taken on the stage, so the moved measurement has to be looked up under its new
    // name.
    auto* moved = dynamic_cast<CMeasurementLive*> (tab_ ("Stage").findMeasurementByName ("Left 2"));
    ASSERT_NE (moved, nullptr);
    // What arrives is a new measurement: stopped, without traces and with another id. An id kept
    // from before the move no longer leads to it.
    EXPECT_FALSE (moved->isRunning());
    EXPECT_TRUE (moved->getTraceIds().isEmpty());
    EXPECT_NE (moved->getId(), left);
}

TEST_F (MeasurementEditing, DeletingAContributorLeavesTheOthersInTheAverage)
{
    const auto left = create ("Room", 0, "Left", "In 1");
    create ("Room", 0, "Right", "In 2");
    const auto both = average ("Room", 0, "Both", { "Left", "Right" });

    ChangeRecorder recorder;
    manager().deleteMeasurement (left);
    EXPECT_EQ (tab_ ("Room").getMeasurementNames(), juce::StringArray ({ "Right", "Both" }));
    EXPECT_EQ (tab_ ("Room").getContributors ("Both"), juce::StringArray ("Right"));
    EXPECT_EQ (recorder.withKey ("Group"), juce::StringArray ("0 Group=Room"));

    manager().deleteMeasurement (both);
    // An unknown id is ignored without a message, so the count below is two for three calls.
    manager().deleteMeasurement ("404:Spectrum");
    EXPECT_EQ (tab_ ("Room").getMeasurementNames(), juce::StringArray ("Right"));
    EXPECT_EQ (recorder.withKey ("Group").size(), 2);
}

TEST_F (MeasurementEditing, DeletingByIdLeavesARunningMemberOfTheSameNameRunning)
{
    const auto left = create ("Room", 0, "Left", "In 1");
    // A copy keeps its name without a test, so "Left" and "LEFT" can stand in one tab.
    manager().copyMeasurementToGroup (create ("Stage", 0, "LEFT", "In 2"), "Room");
    // The copy was appended behind "Left", so it is at index 1. Its id is read by position because
    // a search by name could meet the other one.
    const auto other = tab_ ("Room").getMeasurementIds()[1];
    ASSERT_NE (other, left);
    ASSERT_EQ (manager().startMeasurement (left), "");
    ASSERT_EQ (manager().startMeasurement (other), "");
    // Two measurements of the same kind listen to one device, so each accounts for half of the
    // listeners and half must remain after one is deleted.
    const int running = listenerCount ("Scripted: Quad");

    manager().deleteMeasurement (other);
    EXPECT_EQ (tab_ ("Room").getMeasurementIds(), juce::StringArray (left));
    EXPECT_TRUE (live (left).isRunning());
    EXPECT_EQ (listenerCount ("Scripted: Quad"), running / 2);
}
}
}

TEST (MeasurementFollowsGlobal, TheTextIsTheBitsAsADecimalNumber)
{
    CMeasurementLive spectrum (CMeasurement::spectrum, "Mic", 1, 0);
    juce::BigInteger bits;
    // The sum 19 is 16 + 2 + 1, so these three flags occupy bits 4, 1 and 0. Renumbering one of
    // them would change the text.
    bits.setBit (CMeasurement::followsAveraging);
    bits.setBit (CMeasurement::followsFFTSize);
    bits.setBit (CMeasurement::followsWeighting);
    spectrum.setFollowsBits (bits);
    EXPECT_EQ (spectrum.getFollowsGlobalText(), "19");
    spectrum.setFollowsBits ({});
    EXPECT_EQ (spectrum.getFollowsGlobalText(), "0") << "the single digit for none";
}

TEST (MeasurementWeighting, AnInvertedCurveIsNamedAsTheLibraryListsIt)
{
    CMeasurementLive spectrum (CMeasurement::spectrum, "Mic", 1, 0);
    auto inverted = std::make_unique<CWeightingA>();
    // Has to come before the move below, which leaves this pointer empty.
    inverted->setInverted (true);
    spectrum.setWeighting (std::move (inverted));
    EXPECT_EQ (spectrum.getWeightingName(), "A Inv");
}
