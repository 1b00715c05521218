#include "DataManagerFixture.h"

#include "data/CMeasurementAvg.h"
#include "data/CMeasurementLive.h"

namespace vantor::test
{
namespace
{
class GroupsConfiguration : public DataManagerTest
{
protected:
    void SetUp() override
    {
        scan ({ deviceWithInputs ("Quad", 4), deviceWithInputs ("Pair", 2) });
        manager().init();
    }

    /** Three tabs: spectra with an average, transfer functions with an average, and the
        default tab with one transfer function across both devices. */
    void buildModel()
    {
        auto& m = manager();
        m.restoreGroups();   // nothing stored: "Default Tab"
        ASSERT_NE (m.createGroup ("Vantor", "Room", {}), nullptr);
        ASSERT_NE (m.createGroup ("Other", "Stage", {}), nullptr);
        ASSERT_TRUE (m.createMeasurement ("Room", 0, 32768, "Left", "Quad", "In 1", {}, {}));
        ASSERT_TRUE (m.createMeasurement ("Room", 0, 16384, "Right", "Quad", "In 2", {}, {}));
        ASSERT_TRUE (m.createLiveAverage (0, "Room", "Both"));
        ASSERT_TRUE (m.findGroup ("Room")->addContributor ("Both", "Left"));
        ASSERT_TRUE (m.findGroup ("Room")->addContributor ("Both", "Right"));
        ASSERT_TRUE (m.createMeasurement ("Stage", 1, 1, "Main", "Quad", "In 3", "Quad", "In 4"));
        ASSERT_TRUE (m.createLiveAverage (1, "Stage", "Avg TF"));
        ASSERT_TRUE (m.findGroup ("Stage")->addContributor ("Avg TF", "Main"));
        ASSERT_TRUE (m.createMeasurement ("Default Tab", 1, 8192, "Cross", "Pair", "In 2", "Quad", "In 1"));

        auto& main = dynamic_cast<CMeasurementLive&> (*m.findGroup ("Stage")->findMeasurementByName ("Main"));
        main.setDelay (2.5f);
        main.setFollowsGlobal (CMeasurement::followsMagnitudeSmoothing, false);
        main.setSmoothing (true, createSmoothing (4));
        main.setInverted (true);
    }

    /** Everything a restore must give back, one line per tab and measurement. */
    juce::StringArray describe()
    {
        juce::StringArray lines;
        for (const auto& groupName : manager().getGroupNames())
        {
            auto* group = manager().findGroup (groupName);
            lines.add (groupName + " @" + group->getWindowName() + " " + group->getUuidString());
            for (int i = 0; auto* m = group->getMeasurementList().getMeasurement (i); ++i)
            {
                juce::String line = "  " + m->getName() + " k" + juce::String (m->getKind()) + " "
                                  + m->getColour().toString() + " bits" + m->getFollowsBits().toString (10)
                                  + " sm" + juce::String (m->getSmoothingMenuId (true)) + (m->isInverted() ? " inv" : "");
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
    ASSERT_EQ (before.size(), 3 + 6) << before.joinIntoString ("\n");

    manager().saveConfiguration();
    auto& next = restartManager();
    next.init();
    next.restoreGroups();
    EXPECT_EQ (describe().joinIntoString ("\n"), before.joinIntoString ("\n"));
}

TEST_F (GroupsConfiguration, TheSectionsUseTheElementNamesAndKeyOrder)
{
    buildModel();
    manager().saveConfiguration();

    auto* sources = store().findElement ("Sources");
    ASSERT_NE (sources, nullptr);
    EXPECT_NE (sources->getChildByName ("Source1")->getChildByName ("Channels")->getChildByName ("Channel1"), nullptr);

    auto* groups = store().findElement ("Groups");
    ASSERT_NE (groups, nullptr);
    EXPECT_EQ (childTags (*groups), juce::StringArray ({ "Group-1", "Group-2", "Group-3" }));
    auto* stage = groups->getChildByName ("Group-3");
    EXPECT_EQ (childTags (*stage), juce::StringArray ({ "GroupUuid", "Name", "HostWindow", "SmoothMag", "SmoothPhase", "Measurements" }));

    struct Case { const char* group; const char* element; juce::StringArray keys; };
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
    EXPECT_EQ (main->getChildElementAllSubText ("TrackGroup", {}), "55") << "bits 0, 1, 2, 4, 5";
    EXPECT_EQ (groups->getChildByName ("Group-2")->getChildByName ("Measurements")->getChildByName ("Measurement3")
                   ->getChildElementAllSubText ("Contributors", {}), "Left;Right");
}

TEST_F (GroupsConfiguration, AMultiTimeWindowSpectrumAndAnUnknownSourceAreNotRestored)
{
    buildModel();
    manager().saveConfiguration();
    const ConfigStore::Path room { "Groups", "Group-2", "Measurements", "Measurement1" };
    store().setValue (room, "FFT", "MTW");                                  // Left
    const ConfigStore::Path right { "Groups", "Group-2", "Measurements", "Measurement2" };
    store().setValue (right, "SourceMea", "12345");                         // Right
    const ConfigStore::Path stage { "Groups", "Group-3", "Measurements", "Measurement1" };
    store().setValue (stage, "FFT", "MTW");                                 // Main stays

    auto& next = restartManager();
    next.init();
    next.restoreGroups();
    auto* restoredRoom = next.findGroup ("Room");
    EXPECT_EQ (restoredRoom->getMeasurementNames(), juce::StringArray ({ "Both" }));
    EXPECT_TRUE (restoredRoom->getContributors ("Both").isEmpty()) << "averages lose members that were not restored";
    EXPECT_NE (next.findGroup ("Stage")->findMeasurementByName ("Main"), nullptr);
}

TEST_F (GroupsConfiguration, ASecondRestoreKeepsTheStoredDefaultTabAndItsMeasurements)
{
    buildModel();
    manager().saveConfiguration();
    const auto saved = describe();

    manager().restoreGroups();
    manager().restoreGroups();
    EXPECT_EQ (manager().getGroupNames(), juce::StringArray ({ "Default Tab", "Room", "Stage" }));
    EXPECT_EQ (manager().findGroup ("Default Tab")->getMeasurementNames(), juce::StringArray ({ "Cross" }));
    EXPECT_EQ (describe().size(), saved.size());
}

TEST_F (GroupsConfiguration, AnEmptySectionGivesOneDefaultTabInTheMainWindow)
{
    manager().restoreGroups();
    manager().restoreGroups();
    EXPECT_EQ (manager().getGroupNames(), juce::StringArray ({ "Default Tab" }));
    EXPECT_EQ (manager().findGroup ("default tab")->getWindowName(), "Vantor");
}

TEST_F (GroupsConfiguration, MeasurementNamesAreUniqueIgnoringCase)
{
    manager().restoreGroups();
    ASSERT_TRUE (manager().createMeasurement ({}, 0, 16384, "Meas", "Quad", "In 1", {}, {}));
    ASSERT_TRUE (manager().createMeasurement ({}, 0, 16384, "meas 2", "Quad", "In 2", {}, {}));
    EXPECT_FALSE (manager().createMeasurement ({}, 0, 16384, "MEAS", "Quad", "In 3", {}, {}));

    auto* group = manager().findGroup ("Default Tab");
    struct Case { const char* wanted; const char* expected; };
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
    EXPECT_EQ (room->findMeasurementByName ("Left")->getFollowsBits().toString (10), "19") << "bits 0, 1, 4";
    EXPECT_EQ (room->findMeasurementByName ("Both")->getFollowsBits().toString (10), "28") << "bits 2, 3, 4";
    EXPECT_EQ (manager().findGroup ("Default Tab")->findMeasurementByName ("Cross")->getFollowsBits().toString (10), "63");

    stage->setSmoothing (false, createSmoothing (3));
    EXPECT_EQ (stage->findMeasurementByName ("Avg TF")->getSmoothingMenuId (false), 3);
    stage->setSmoothing (true, createSmoothing (5));
    EXPECT_EQ (stage->findMeasurementByName ("Main")->getSmoothingMenuId (true), 4) << "Main keeps its own";
    EXPECT_FALSE (room->setFFTSize (0, 1));
    EXPECT_EQ (room->getFFTSize (0), 16384);
}
}
}
