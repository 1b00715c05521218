/*
 * Checks that tabs, measurements, averages and sources come back unchanged when one manager writes
 * them to the configuration store and a new one reads them, and that names, followed settings and
 * graph links keep their rules. The round-trip tests save, restart the manager, call init and then
 * restoreGroups, in that order, because the tabs refer to sources that must be known first.
 * Several tests edit the store between the save and the restart, so the new manager meets entries
 * the running model did not write. The model is compared as text, one line per tab and
 * measurement.
 */
#include "DataManagerFixture.h"

#include "data/CMeasurementAvg.h"
#include "data/CMeasurementLive.h"
#include "traces/CTraceSpectrum.h"

namespace vantor::test
{
namespace
{
// After SetUp the manager is initialised but the tests have made no tabs yet; each test gets them
// from buildModel or from its own call of restoreGroups.
class GroupsConfiguration : public DataManagerTest
{
protected:
    void SetUp() override
    {
        // The input counts are the least the model needs: buildModel uses "In 1" to "In 4" of
        // "Quad" and "In 2" of "Pair".
        scan ({ deviceWithInputs ("Quad", 4), deviceWithInputs ("Pair", 2) });
        manager().init();
    }

    /** Three tabs: spectra with an average, transfer functions with an average, and the
        default tab with one transfer function across both devices. */
    void buildModel()
    {
        auto& m = manager();
        // This has to come first: the default tab then takes the first place in the list and is
        // stored as "Group-1", with "Room" as "Group-2" and "Stage" as "Group-3". The tests that
        // build store paths rely on these numbers.
        m.restoreGroups();   // nothing stored: "Default Tab"
        ASSERT_NE (m.createGroup ("Vantor", "Room", {}), nullptr);
        ASSERT_NE (m.createGroup ("Other", "Stage", {}), nullptr);
        // The second argument is the kind, 0 for a spectrum and 1 for a transfer function. The
        // last two strings name the reference source and channel, which a spectrum leaves empty.
        ASSERT_TRUE (m.createMeasurement ("Room", 0, 32768, "Left", "Quad", "In 1", {}, {}));
        ASSERT_TRUE (m.createMeasurement ("Room", 0, 16384, "Right", "Quad", "In 2", {}, {}));
        ASSERT_TRUE (m.createLiveAverage (0, "Room", "Both"));
        // Contributors are given by name, and their order counts: the layout test expects them
        // stored as "Left;Right".
        ASSERT_TRUE (m.findGroup ("Room")->addContributor ("Both", "Left"));
        ASSERT_TRUE (m.findGroup ("Room")->addContributor ("Both", "Right"));
        // Size 1 is the multi-time-window setting, not a length in samples. A transfer function
        // may use it, a spectrum may not.
        ASSERT_TRUE (m.createMeasurement ("Stage", 1, 1, "Main", "Quad", "In 3", "Quad", "In 4"));
        ASSERT_TRUE (m.createLiveAverage (1, "Stage", "Avg TF"));
        ASSERT_TRUE (m.findGroup ("Stage")->addContributor ("Avg TF", "Main"));
        ASSERT_TRUE (m.createMeasurement ("Default Tab", 1, 8192, "Cross", "Pair", "In 2", "Quad", "In 1"));

        // The values set from here on differ from those of a new measurement, so a restore that
        // dropped one of them would show up as a changed line in describe.
        auto& main = dynamic_cast<CMeasurementLive&> (*m.findGroup ("Stage")->findMeasurementByName ("Main"));
        main.setDelay (2.5f);
        // Clearing this bit detaches Main from the magnitude smoothing of its tab, so the value
        // set next stays its own when the tab's changes.
        main.setFollowsGlobal (CMeasurement::followsMagnitudeSmoothing, false);
        main.setSmoothing (true, createSmoothing (4));
        main.setInverted (true);
        m.findGroup ("Room")->findMeasurementByName ("Left")->setDescription ("Left of the desk");
        m.findGroup ("Room")->findMeasurementByName ("Both")->setDescription ("Both sides");
    }

    /** Everything a restore must give back, one line per tab and measurement. */
    juce::StringArray describe()
    {
        // Tabs and measurements are listed in the manager's order, so a restore that only shuffles
        // them also changes the text.
        juce::StringArray lines;
        for (const auto& groupName : manager().getGroupNames())
        {
            auto* group = manager().findGroup (groupName);
            // The UUID is part of the line: a restored tab has to be the same tab, not a new one
            // with the same name.
            lines.add (groupName + " @" + group->getWindowName() + " " + group->getUuidString());
            // The pointer declared in the condition ends the loop: getMeasurement gives null for
            // the first index past the last measurement.
            for (int i = 0; auto* m = group->getMeasurementList().getMeasurement (i); ++i)
            {
                // The measurement's id is left out on purpose, since ids are counted from 1 again
                // in each run and need not match after a restart.
                juce::String line = "  " + m->getName() + " k" + juce::String (m->getKind()) + " "
                                  + m->getColour().toString() + " bits" + m->getFollowsBits().toString (10)
                                  + " sm" + juce::String (m->getSmoothingMenuId (true)) + (m->isInverted() ? " inv" : "")
                                  + " \"" + m->getDescription() + "\"";
                // Each of the two casts gives null for the other class, so a live measurement adds
                // its size, sources and delay, and an average adds its contributors.
                if (auto* live = dynamic_cast<CMeasurementLive*> (m))
                    line << " fft" << live->getFFTSize() << " " << live->getMeasurementSourceId() << "/" << live->getMeasurementChannelIndex()
                         << " " << live->getReferenceSourceId() << "/" << live->getReferenceChannelIndex() << " d" << live->getDelay();
                if (auto* average = dynamic_cast<CMeasurementAvg*> (m))
                    line << " [" << average->getContributors().joinIntoString (";") << "]";
                lines.add (line);
            }
        }
        return lines;
    }

    // Lists the tags in document order, so comparing the result with a fixed list catches a
    // missing, an added and a moved element alike.
    static juce::StringArray childTags (const juce::XmlElement& element)
    {
        juce::StringArray tags;
        for (auto* child : element.getChildIterator())
            tags.add (child->getTagName());
        return tags;
    }
};

TEST_F (GroupsConfiguration, SaveThenReloadGivesTheSameTabsAndMeasurements)
{
    buildModel();
    const auto before = describe();
    // Three tabs plus Left, Right, Both, Main, Avg TF and Cross make nine lines. Without this
    // check two empty models would compare as equal.
    ASSERT_EQ (before.size(), 3 + 6) << before.joinIntoString ("\n");

    manager().saveConfiguration();
    // From here on manager() gives the new manager, which is why describe can be called again
    // below. Pointers into the old model must not be used any more.
    auto& next = restartManager();
    next.init();
    next.restoreGroups();
    EXPECT_EQ (describe().joinIntoString ("\n"), before.joinIntoString ("\n"));
}

// Pins the stored layout. Whoever adds, renames or moves a key has to change the lists here as
// well, since each is compared as a whole.
TEST_F (GroupsConfiguration, TheSectionsUseTheElementNamesAndKeyOrder)
{
    buildModel();
    manager().saveConfiguration();

    auto* sources = store().findElement ("Sources");
    ASSERT_NE (sources, nullptr);
    // Sources and channels are numbered from 1 in the store, while the channel indices in the code
    // start at 0.
    EXPECT_NE (sources->getChildByName ("Source1")->getChildByName ("Channels")->getChildByName ("Channel1"), nullptr);

    auto* groups = store().findElement ("Groups");
    ASSERT_NE (groups, nullptr);
    EXPECT_EQ (childTags (*groups), juce::StringArray ({ "Group-1", "Group-2", "Group-3" }));
    auto* stage = groups->getChildByName ("Group-3");
    EXPECT_EQ (childTags (*stage), juce::StringArray ({ "GroupUuid", "Name", "HostWindow", "SmoothMag", "SmoothPhase", "Measurements" }));

    // The keys are in the order in which they are stored, not sorted.
    struct Case { const char* group; const char* element; juce::StringArray keys; };
    // One row for each type of measurement: live spectrum, spectrum average, live transfer
    // function and transfer-function average. Only transfer functions have SmoothMag, SmoothPhase
    // and Inverted; only live ones have FFT, sources, channels, Delay and Avg; averages have
    // Contributors instead, with AvgAsPower or CohWeighted before them. "Measurement3" is Both, as
    // Left and Right were made before it.
    const Case cases[] = {
        { "Group-2", "Measurement1", { "Name", "Desc", "Type", "TraceColor", "PreferredPlot", "TrackGroup", "Weighting",
                                       "FFT", "SourceMea", "ChMea", "Delay", "Avg" } },
        { "Group-2", "Measurement3", { "Name", "Desc", "Type", "TraceColor", "PreferredPlot", "TrackGroup", "Weighting",
                                       "AvgAsPower", "Contributors" } },
        { "Group-3", "Measurement1", { "Name", "Desc", "Type", "TraceColor", "PreferredPlot", "TrackGroup", "SmoothMag",
                                       "SmoothPhase", "Inverted", "Weighting", "FFT", "SourceMea", "SourceRef", "ChMea",
                                       "ChRef", "Delay", "Avg", "MagAvgPolar" } },
        { "Group-3", "Measurement2", { "Name", "Desc", "Type", "TraceColor", "PreferredPlot", "TrackGroup", "SmoothMag",
                                       "SmoothPhase", "Inverted", "Weighting", "CohWeighted", "Contributors" } },
    };
    for (const auto& c : cases)
    {
        auto* element = groups->getChildByName (c.group)->getChildByName ("Measurements")->getChildByName (c.element);
        ASSERT_NE (element, nullptr) << c.group << "/" << c.element;
        EXPECT_EQ (childTags (*element), c.keys) << c.group << "/" << c.element;
    }
    auto* main = stage->getChildByName ("Measurements")->getChildByName ("Measurement1");
    EXPECT_EQ (main->getChildElementAllSubText ("FFT", {}), "1");
    EXPECT_EQ (main->getChildElementAllSubText ("Delay", {}), "2.50");
    // All six bits would give 63, as Cross has. buildModel cleared bit 3, worth 8, for magnitude
    // smoothing, and 63 - 8 = 55 = 1 + 2 + 4 + 16 + 32.
    EXPECT_EQ (main->getChildElementAllSubText ("TrackGroup", {}), "55") << "bits 0, 1, 2, 4, 5";
    EXPECT_EQ (groups->getChildByName ("Group-2")->getChildByName ("Measurements")->getChildByName ("Measurement3")
                   ->getChildElementAllSubText ("Contributors", {}), "Left;Right");
}

// A stored measurement that cannot work is left out on restore, without stopping the others from
// loading. The edits are made after the save and before the restart, so that the new manager is
// the one that reads them.
TEST_F (GroupsConfiguration, AMultiTimeWindowSpectrumAndAnUnknownSourceAreNotRestored)
{
    buildModel();
    manager().saveConfiguration();
    const ConfigStore::Path room { "Groups", "Group-2", "Measurements", "Measurement1" };
    store().setValue (room, "FFT", "MTW");                                  // Left
    const ConfigStore::Path right { "Groups", "Group-2", "Measurements", "Measurement2" };
    // No scanned device has this source id, so the measurement has nothing to read from.
    store().setValue (right, "SourceMea", "12345");                         // Right
    const ConfigStore::Path stage { "Groups", "Group-3", "Measurements", "Measurement1" };
    // The same text that rules out Left is valid here, because Main is a transfer function. This
    // shows that the check depends on the kind and not on the text alone.
    store().setValue (stage, "FFT", "MTW");                                 // Main stays

    auto& next = restartManager();
    next.init();
    next.restoreGroups();
    auto* restoredRoom = next.findGroup ("Room");
    // Both is restored although neither of its contributors is: an average may stand with an empty
    // list.
    EXPECT_EQ (restoredRoom->getMeasurementNames(), juce::StringArray ({ "Both" }));
    EXPECT_TRUE (restoredRoom->getContributors ("Both").isEmpty()) << "averages lose members that were not restored";
    EXPECT_NE (next.findGroup ("Stage")->findMeasurementByName ("Main"), nullptr);
}

TEST_F (GroupsConfiguration, ASecondRestoreKeepsTheStoredDefaultTabAndItsMeasurements)
{
    buildModel();
    manager().saveConfiguration();
    const auto saved = describe();

    // Each restore replaces the tabs in memory with the stored ones. If it added to them, the
    // second call would give more than three tabs, or a second default tab beside the stored one.
    manager().restoreGroups();
    manager().restoreGroups();
    EXPECT_EQ (manager().getGroupNames(), juce::StringArray ({ "Default Tab", "Room", "Stage" }));
    EXPECT_EQ (manager().findGroup ("Default Tab")->getMeasurementNames(), juce::StringArray ({ "Cross" }));
    // Nine lines again, so no measurement was doubled or dropped on the way.
    EXPECT_EQ (describe().size(), saved.size());
}

TEST_F (GroupsConfiguration, AnEmptySectionGivesOneDefaultTabInTheMainWindow)
{
    // The second call finds a default tab made by the first and must not add another.
    manager().restoreGroups();
    manager().restoreGroups();
    EXPECT_EQ (manager().getGroupNames(), juce::StringArray ({ "Default Tab" }));
    // The lower-case spelling is deliberate: tabs are found by name whatever the case.
    EXPECT_EQ (manager().findGroup ("default tab")->getWindowName(), "Vantor");
}

TEST_F (GroupsConfiguration, MeasurementNamesAreUniqueIgnoringCase)
{
    manager().restoreGroups();
    // An empty tab name puts the measurement in "Default Tab", the only tab here.
    ASSERT_TRUE (manager().createMeasurement ({}, 0, 16384, "Meas", "Quad", "In 1", {}, {}));
    ASSERT_TRUE (manager().createMeasurement ({}, 0, 16384, "meas 2", "Quad", "In 2", {}, {}));
    EXPECT_FALSE (manager().createMeasurement ({}, 0, 16384, "MEAS", "Quad", "In 3", {}, {}));

    auto* group = manager().findGroup ("Default Tab");
    struct Case { const char* wanted; const char* expected; };
    // "MEAS" is taken by "Meas" and "MEAS 2" by "meas 2", so the first free number is 3. For "Meas
    // 2" the number at the end is replaced, which gives "Meas 3" and not "Meas 2 2". "meas2" has
    // no space before its digit, so it is a different name and free. The spelling asked for is
    // kept in the result.
    const Case cases[] = { { "Free", "Free" }, { "MEAS", "MEAS 3" }, { "Meas 2", "Meas 3" }, { "meas2", "meas2" } };
    for (const auto& c : cases)
        EXPECT_EQ (group->makeUniqueMeasurementName (c.wanted), c.expected) << c.wanted;
    EXPECT_FALSE (group->isMeasurementNameFree ("mEaS"));
}

TEST_F (GroupsConfiguration, NewMeasurementsFollowTheGroupInTheirSettings)
{
    buildModel();
    auto* room = manager().findGroup ("Room");
    auto* stage = manager().findGroup ("Stage");
    // Which bits a new measurement starts with depends on its type: 1 + 2 + 16 = 19 for a live
    // spectrum, 4 + 8 + 16 = 28 for a spectrum average and all six, 63, for a live transfer
    // function.
    EXPECT_EQ (room->findMeasurementByName ("Left")->getFollowsBits().toString (10), "19") << "bits 0, 1, 4";
    EXPECT_EQ (room->findMeasurementByName ("Both")->getFollowsBits().toString (10), "28") << "bits 2, 3, 4";
    EXPECT_EQ (manager().findGroup ("Default Tab")->findMeasurementByName ("Cross")->getFollowsBits().toString (10), "63");

    // False selects the phase smoothing, true the magnitude smoothing. Avg TF follows its tab, so
    // the new value reaches it at once.
    stage->setSmoothing (false, createSmoothing (3));
    EXPECT_EQ (stage->findMeasurementByName ("Avg TF")->getSmoothingMenuId (false), 3);
    stage->setSmoothing (true, createSmoothing (5));
    EXPECT_EQ (stage->findMeasurementByName ("Main")->getSmoothingMenuId (true), 4) << "Main keeps its own";
    // A spectrum cannot use size 1, the multi-time-window setting. The call is refused and the tab
    // keeps the size it had, which is separate from the 32768 given to Left alone.
    EXPECT_FALSE (room->setFFTSize (0, 1));
    EXPECT_EQ (room->getFFTSize (0), 16384);
}

// The check for a clash has to pass over the measurement being renamed: "LEFT" equals "Left" when
// case is ignored, so the name would otherwise clash with itself. A refused rename leaves the
// whole list as it was.
TEST_F (GroupsConfiguration, ARenameKeepsNamesUniqueInATabIgnoringCaseAndBothSurviveARestart)
{
    buildModel();
    // "Right" may not become "LEFT" where "Left" lives: refused, nothing renamed.
    EXPECT_FALSE (manager().renameMeasurements ("Right", "LEFT"));
    EXPECT_EQ (manager().findGroup ("Room")->getMeasurementNames().joinIntoString (","), "Left,Right,Both");
    // A change of case of the name itself is a rename like any other.
    EXPECT_TRUE (manager().renameMeasurements ("Left", "LEFT"));
    EXPECT_EQ (manager().findGroup ("Room")->getMeasurementNames().joinIntoString (","), "LEFT,Right,Both");

    manager().saveConfiguration();
    auto& next = restartManager();
    next.init();
    next.restoreGroups();
    EXPECT_EQ (next.findGroup ("Room")->getMeasurementNames().joinIntoString (","), "LEFT,Right,Both");
}

TEST_F (GroupsConfiguration, CorrectionCurvesTheLibraryLacksReadNoneAfterLoadAndSave)
{
    // The library is set on one manager object, so the restarted manager needs it again.
    const auto installLibrary = [] (CDataMgr& m)
    {
        // The finder gives null for every name, even "Known". The results below therefore depend
        // on the list of names and not on a curve being found.
        m.setMicCorrectionFinder ([] (const juce::String&) { return std::unique_ptr<CWeighting>(); },
                                  [] { return juce::StringArray { "None", "Known" }; });
    };
    installLibrary (manager());
    auto* quad = manager().findSourceByName ("Quad");
    ASSERT_NE (quad, nullptr);
    quad->setChannelCurveName (0, "Known");
    // "Gone" is not in the list, so the save writes "None" in its place.
    quad->setChannelCurveName (1, "Gone");
    manager().saveConfiguration();
    // The sources are stored in the manager's order: find the entry of "Quad".
    juce::StringArray entries;
    ASSERT_TRUE (store().getChildNames ({ "Sources" }, entries));
    juce::String quadEntry, stored;
    for (const auto& entry : entries)
        if (store().getValue ({ "Sources", entry }, "Name", stored, {}) && stored == "Quad")
            quadEntry = entry;
    // With an empty entry name the paths below would not lead to the entry of "Quad".
    ASSERT_TRUE (quadEntry.isNotEmpty());
    const ConfigStore::Path firstChannel { "Sources", quadEntry, "Channels", "Channel1" };
    const ConfigStore::Path secondChannel { "Sources", quadEntry, "Channels", "Channel2" };
    ASSERT_TRUE (store().getValue (firstChannel, "CalFile", stored, {}));
    EXPECT_EQ (stored, "Known");
    ASSERT_TRUE (store().getValue (secondChannel, "CalFile", stored, {}));
    EXPECT_EQ (stored, "None");

    // A name stored by hand (a curve deleted since) reads "None" once the sources load.
    store().setValue (secondChannel, "CalFile", "Deleted Since");
    auto& next = restartManager();
    // This must come before init, which loads the sources and compares their stored curve names
    // with the list. Without the list, "Known" could not be told from a deleted curve.
    installLibrary (next);
    next.init();
    EXPECT_EQ (next.findSourceByName ("Quad")->getChannelCurveName (0), "Known");
    EXPECT_EQ (next.findSourceByName ("Quad")->getChannelCurveName (1), "None");
}

TEST_F (GroupsConfiguration, TheBandingChoicesExistAfterStartUpWithoutARateChange)
{
    // 1/3 octave stored; the start-up reads the rate once and changes it no more.
    manager().setBandingScale (4, createBanding (4));
    manager().restoreGroups();
    ASSERT_TRUE (manager().createMeasurement ({}, 0, 16384, "Third", "Quad", "In 1", {}, {}));
    manager().saveConfiguration();

    auto& next = restartManager();
    next.init();
    next.restoreGroups();
    for (int index = 3; index <= 8; ++index)
    {
        const auto* choice = next.getBandingChoice (index);
        ASSERT_NE (choice, nullptr) << index;
        // No rate was stored by the test, so the default of 48000 Hz applies to the choices as
        // well.
        EXPECT_EQ (choice->getSampleRate(), 48000.0f);
    }
    // The measurement was created without a banding of its own, so the 4 comes from the scale set
    // at the top and has to survive the restart.
    EXPECT_EQ (next.findGroup ("Default Tab")->findMeasurementByName ("Third")->getBandingIndex(), 4);
}

TEST_F (GroupsConfiguration, ALiveMeasurementLooksUpItsSourcesAndATabCountsItsMembers)
{
    buildModel();
    auto* stage = manager().findGroup ("Stage");
    auto& main = dynamic_cast<CMeasurementLive&> (*stage->findMeasurementByName ("Main"));
    const auto* quad = manager().findSourceByName ("Quad");
    EXPECT_EQ (main.getMeasurementSourceName(), "Quad");
    EXPECT_EQ (main.getReferenceSourceName(), "Quad");
    // The source's short name, "Quad", and its device name are two different texts, so the latter
    // is compared with what the source itself reports.
    EXPECT_EQ (main.getMeasurementDeviceName(), quad->getDeviceName());
    EXPECT_EQ (main.getReferenceDeviceName(), quad->getDeviceName());
    EXPECT_EQ (main.getMeasurementChannelName(), "In 3");
    EXPECT_EQ (main.getReferenceChannelName(), "In 4");
    EXPECT_EQ (main.getSourceSampleRate(), 48000);
    EXPECT_EQ (main.getSourceBitDepth(), 24);

    // A measurement whose source is gone reads empty names and no format.
    CMeasurementLive orphan (CMeasurement::spectrum, "Orphan", 12345, 0);
    // The orphan holds just a source id and a channel index. Its names and format come from
    // looking up that id, and 12345 finds nothing.
    EXPECT_EQ (orphan.getMeasurementDeviceName(), juce::String());
    EXPECT_EQ (orphan.getSourceSampleRate(), 0);

    auto* room = manager().findGroup ("Room");
    // Only live measurements count: Room has three members, but Both is an average. Likewise Stage
    // counts Main and not Avg TF.
    EXPECT_EQ (room->getLiveSpectrumCount(), 2);
    EXPECT_EQ (room->getLiveResponseCount(), 0);
    EXPECT_EQ (stage->getLiveResponseCount(), 1);
    EXPECT_EQ (room->getRunningSpectrumCount(), 0);
    EXPECT_TRUE (room->getRunningMeasurementNames().isEmpty());
    // Finding a measurement by name ignores case, while hasContributor below compares exactly, so
    // "left" is not found among the contributors.
    EXPECT_EQ (room->getMeasurementIdForName ("right"), room->findMeasurementByName ("Right")->getId());
    EXPECT_EQ (room->getMeasurementIdForName ("Nobody"), juce::String());
    EXPECT_TRUE (room->hasContributor ("Both", "Left"));
    EXPECT_FALSE (room->hasContributor ("Both", "left"));

    // True moves the measurement towards the front. At the front the call changes nothing and does
    // not wrap round to the end.
    room->moveMeasurement ("Right", true);
    EXPECT_EQ (room->getMeasurementNames().joinIntoString (","), "Right,Left,Both");
    room->moveMeasurement ("Right", true);   // at the front already
    EXPECT_EQ (room->getMeasurementNames().joinIntoString (","), "Right,Left,Both");

    // Averages report no running contributors before they run, and a transfer-function
    // average no calibration offset.
    auto& both = dynamic_cast<CMeasurementAvg&> (*room->findMeasurementByName ("Both"));
    EXPECT_TRUE (both.getRunningContributors().isEmpty());
    EXPECT_EQ (dynamic_cast<CMeasurementAvg&> (*stage->findMeasurementByName ("Avg TF")).getCalibrationOffset(), 0.0f);
}

TEST_F (GroupsConfiguration, TracesLeaveTheGraphsWhenTheirMeasurementOrStoredTraceGoes)
{
    buildModel();
    // Stands in for the graph registry: records the traces it is told to take out.
    struct RecordingGraphs : CDataMgr::GraphLink
    {
        juce::StringArray removed;
        void removeTraceFromGraphs (const juce::String& traceId) override { removed.add (traceId); }
        void recolourTraceInGraphs (const juce::String&, const CColorF&) override {}
    } graphs;
    auto& detached = graphs.removed;
    CDataMgr::setGraphLink (&graphs);
    // The link is static and would outlive the test, pointing at a local object that is gone. The
    // destructor clears it even when an ASSERT leaves early, and as unlink is declared after
    // graphs it is destroyed first.
    struct Unlink { ~Unlink() { CDataMgr::setGraphLink (nullptr); } } unlink;

    auto* room = manager().findGroup ("Room");
    auto* left = room->findMeasurementByName ("Left");
    left->addTrace (std::make_shared<CTraceSpectrum> ("7:SpectrumTrace", "Left"));
    // The trace belongs to the measurement, so deleting the measurement has to report the trace's
    // id to the link.
    manager().deleteMeasurement (left->getId());
    EXPECT_EQ (detached.joinIntoString (","), "7:SpectrumTrace");

    auto stored = std::make_shared<CTraceSpectrum> ("8:SpectrumTrace", "Kept");
    manager().addStoredTrace (false, stored);
    // This trace was never stored, and nothing in the store of traces has its id.
    manager().removeTrace (std::make_shared<CTraceSpectrum> ("9:SpectrumTrace", "Unknown"));
    EXPECT_EQ (detached.size(), 1);   // no stored trace of that id: no graph is touched
    manager().removeTrace (stored);
    EXPECT_EQ (detached.joinIntoString (","), "7:SpectrumTrace,8:SpectrumTrace");

    // Deleting a tab dismantles its members, which takes their traces off the graphs.
    auto* right = room->findMeasurementByName ("Right");
    right->addTrace (std::make_shared<CTraceSpectrum> ("10:SpectrumTrace", "Right"));
    manager().deleteGroup ("Room");
    // Only this id is looked for, so the order in which the tab takes its members apart does not
    // matter.
    EXPECT_TRUE (detached.contains ("10:SpectrumTrace"));
}
}
}
