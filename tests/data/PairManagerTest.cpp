// Input pairs: a tab of one transfer function and the spectra of its two channels, which
// pair is active, and the default pair "Default TF".

#include "ChangeRecorder.h"
#include "DataManagerFixture.h"

#include "data/PairManager.h"

namespace vantor::test
{
namespace
{
// The pair manager is a single shared instance, so it is deleted before and after each test.
// Otherwise the active pair of one test would still be known to the next.
class PairManagerTest : public DataManagerTest
{
protected:
    void SetUp() override
    {
        PairManager::deleteInstance();
        scan ({ deviceWithInputs ("Quad", 4) });
        manager().init();
    }

    // A derived destructor runs before that of its base, so the pair manager goes before anything
    // the base fixture tears down.
    ~PairManagerTest() override { PairManager::deleteInstance(); }

    PairManager& pairs() { return *PairManager::getInstance(); }

    /** A pair on "Quad": measurement channel In <m>, reference In <r>. */
    void makePair (const juce::String& name, int m = 1, int r = 2)
    {
        // ASSERT leaves only this helper, not the calling test, which goes on after a failure.
        ASSERT_TRUE (pairs().createPair (name, "Quad", "In " + juce::String (m), "Quad", "In " + juce::String (r))) << name;
    }

    // Reads the name as it was stored, so that a test can compare it with what the pair manager
    // reports.
    juce::String activeSet()
    {
        juce::String value;
        store().getValue ({ "Global" }, "ActiveSet", value, {});
        return value;
    }
};

TEST_F (PairManagerTest, APairHasItsTransferFunctionAndTheSpectraOfBothChannels)
{
    makePair ("Stage", 3, 4);
    const auto* tab = manager().findGroup ("Stage");
    ASSERT_NE (tab, nullptr);
    EXPECT_EQ (tab->getWindowName(), PairManager::pairWindowName);
    // The spectra are named after their channels and the transfer function after the pair. It
    // comes last because a tab lists spectra first.
    EXPECT_EQ (tab->getMeasurementNames(), juce::StringArray ({ "In 3", "In 4", "Stage" }));

    // Filled by the call below. The measurements belong to the tab, so the pointers must not be
    // deleted or used after the pair is removed.
    CMeasurementLive *tf = nullptr, *first = nullptr, *second = nullptr;
    ASSERT_TRUE (pairs().getPairMeasurements ("Stage", tf, first, second));
    EXPECT_EQ (tf->getName(), "Stage");
    EXPECT_EQ (tf->getKind(), CMeasurement::transferFunction);
    EXPECT_EQ (tf->getFFTSize(), 1);
    EXPECT_EQ (manager().getMeasurementInputNames (tf->getId()), juce::StringArray ({ "Quad", "In 3", "Quad", "In 4" }));
    EXPECT_EQ (first->getFFTSize(), 16384);
    EXPECT_EQ (second->getFFTSize(), 16384);
    EXPECT_EQ (manager().getMeasurementInputNames (second->getId())[1], "In 4");
    EXPECT_EQ (second->getPreferredPlot(), 2) << "the reference spectrum";
    EXPECT_EQ (first->getPreferredPlot(), 0);
    // The tab's averaging is set at index 1 alone and equals that of the transfer function; index
    // 0 stays empty.
    EXPECT_EQ (tab->getAveragingName (0), "");
    EXPECT_EQ (tab->getAveragingName (1), createAverage (4)->getName());
    EXPECT_EQ (tf->getAveragingName(), createAverage (4)->getName());
    EXPECT_EQ (first->getAveragingMenuId(), 1);

    juce::StringArray ids;
    EXPECT_TRUE (pairs().getPairMeasurementIds ("Stage", ids));
    // The ids start with the transfer function, unlike the order in the tab. Later tests rely on
    // that when they take element 0.
    EXPECT_EQ (ids, juce::StringArray (tf->getId(), first->getId(), second->getId()));
}

TEST_F (PairManagerTest, CreatingRefusesEmptyTextsTakenNamesAndLeavesNothingWhenAMeasurementFails)
{
    makePair ("Taken");
    struct Case { juce::String name, ms, mc, rs, rc; };
    // The first five rows leave one text empty each, and "TAKEN" shows that names clash regardless
    // of case. The last three fail only because a measurement cannot be created, so the new tab
    // has to be withdrawn again.
    const Case refused[] = {
        { "", "Quad", "In 1", "Quad", "In 2" }, { "P", "", "In 1", "Quad", "In 2" }, { "P", "Quad", "", "Quad", "In 2" },
        { "P", "Quad", "In 1", "", "In 2" }, { "P", "Quad", "In 1", "Quad", "" }, { "TAKEN", "Quad", "In 1", "Quad", "In 2" },
        { "P", "Quad", "In 1", "Quad", "In 9" },   // no such channel
        { "P", "Quad", "In 1", "Quad", "In 1" },   // both spectra would have one name
        { PairManager::defaultPairName, "Quad", "In 1", "Quad", "In 9" },   // a failed default pair goes too
    };
    for (const auto& c : refused)
    {
        EXPECT_FALSE (pairs().createPair (c.name, c.ms, c.mc, c.rs, c.rc)) << c.name << c.ms << c.mc << c.rs << c.rc;
        // Checked after each row, so that a tab left by one failure is not blamed on the next.
        EXPECT_EQ (manager().getGroupNames(), juce::StringArray ("Taken"));
    }
}

TEST_F (PairManagerTest, ActivatingNeedsACompletePairAndAnnouncesOnlyAChange)
{
    makePair ("One");
    // This tab has the window name of a pair and both spectra, but no transfer function. That
    // alone has to keep it from being activated.
    ASSERT_NE (manager().createGroup (PairManager::pairWindowName, "Half", {}), nullptr);
    ASSERT_TRUE (manager().createMeasurement ("Half", 0, 16384, "In 1", "Quad", "In 1", {}, {}));
    ASSERT_TRUE (manager().createMeasurement ("Half", 0, 16384, "In 2", "Quad", "In 2", {}, {}));
    ChangeRecorder recorder;

    EXPECT_FALSE (pairs().activatePair ("Half"));
    EXPECT_FALSE (pairs().activatePair ("Nowhere"));
    EXPECT_EQ (pairs().getActivePairName(), "");
    // A refused activation neither announces anything nor changes the active name.
    EXPECT_TRUE (recorder.messages.isEmpty());

    EXPECT_TRUE (pairs().activatePair ("One"));
    // The first message names the activated pair as its source, and a general one for the tabs
    // follows.
    EXPECT_EQ (recorder.messages, juce::StringArray ({ "0 Groups=GroupActivated ChangeSource=One", "0 Groups=" }));
    EXPECT_EQ (activeSet(), "One");
    EXPECT_EQ (pairs().getActivePairName(), "One");

    EXPECT_TRUE (pairs().activatePair ("One"));
    EXPECT_EQ (recorder.messages.size(), 2) << "already active: nothing sent";
}

TEST_F (PairManagerTest, RemovingTheActivePairActivatesTheDefaultPairWhichStays)
{
    makePair (PairManager::defaultPairName);
    makePair ("Stage", 3, 4);
    ASSERT_TRUE (pairs().activatePair ("Stage"));

    // "Stage" is the active pair at this point, so the default pair is kept because of its name
    // and not because it is in use.
    pairs().removePair (PairManager::defaultPairName);
    EXPECT_TRUE (manager().hasGroup (PairManager::defaultPairName));

    // The pair in use disappears, so the default pair takes over, both in the manager and in the
    // stored setting.
    pairs().removePair ("Stage");
    EXPECT_EQ (pairs().getActivePairName(), PairManager::defaultPairName);
    EXPECT_EQ (activeSet(), PairManager::defaultPairName);
    EXPECT_EQ (manager().getGroupNames(), juce::StringArray (PairManager::defaultPairName));
}

TEST_F (PairManagerTest, TheDefaultPairMovesFirst)
{
    for (const auto& name : { "A", "B", "C" })
        ASSERT_NE (manager().createGroup ("Vantor", name, {}), nullptr);
    // Created last, so it starts at index 3 behind "A", "B" and "C".
    makePair (PairManager::defaultPairName);
    ChangeRecorder recorder;

    pairs().moveDefaultPairFirst();
    // Three messages match the three places from index 3 to 0, and the other tabs keep their
    // order.
    EXPECT_EQ (recorder.messages.size(), 3);
    EXPECT_EQ (manager().getGroupNames(), juce::StringArray (PairManager::defaultPairName, "A", "B", "C"));

    pairs().moveDefaultPairFirst();
    EXPECT_EQ (recorder.messages.size(), 3) << "first already";
}

TEST_F (PairManagerTest, CopiesAndRenames)
{
    makePair ("Stage");
    EXPECT_TRUE (pairs().copyPair ("Stage", "Monitor"));
    // The copied transfer function takes the name of the new pair, while the spectra keep their
    // channel names.
    EXPECT_EQ (manager().findGroup ("Monitor")->getMeasurementNames(), juce::StringArray ({ "In 1", "In 2", "Monitor" }));
    EXPECT_FALSE (pairs().copyPair ("Stage", "monitor"));
    EXPECT_FALSE (pairs().copyPair ("Nowhere", "Other"));
    // A copy that fails must not leave an empty tab under the new name.
    EXPECT_FALSE (manager().hasGroup ("Other"));

    EXPECT_TRUE (pairs().renamePair ("Monitor", "Wedge"));
    // Another pair's name is refused regardless of case.
    EXPECT_FALSE (pairs().renamePair ("Wedge", "STAGE"));
    EXPECT_FALSE (pairs().renamePair ("Nowhere", "Fill"));
    EXPECT_EQ (manager().getGroupNames(), juce::StringArray ({ "Stage", "Wedge" }));
}

TEST_F (PairManagerTest, EditingGivesAllThreeTheNewChannelsOfTheSource)
{
    makePair ("Stage");
    // Fetched once and used after the edits as well, so editing has to change the three
    // measurements in place and not replace them.
    CMeasurementLive *tf = nullptr, *first = nullptr, *second = nullptr;
    ASSERT_TRUE (pairs().getPairMeasurements ("Stage", tf, first, second));

    EXPECT_FALSE (pairs().editPair ("Stage", "Quad", "In 1", "In 2", false)) << "already these channels";
    // "In 3" is valid and could already have reached the first spectrum when "In 9" is refused,
    // hence the check below that it is back at "In 1".
    EXPECT_FALSE (pairs().editPair ("Stage", "Quad", "In 3", "In 9", false)) << "no such reference channel";
    EXPECT_EQ (manager().getMeasurementInputNames (tf->getId()), juce::StringArray ({ "Quad", "In 1", "Quad", "In 2" }));
    EXPECT_EQ (manager().getMeasurementInputNames (first->getId())[1], "In 1") << "put back";

    EXPECT_TRUE (pairs().editPair ("Stage", "Quad", "In 3", "In 4", false));
    EXPECT_EQ (manager().getMeasurementInputNames (tf->getId()), juce::StringArray ({ "Quad", "In 3", "Quad", "In 4" }));
    // All three follow one edit: the first spectrum takes the measurement channel, the second the
    // reference channel.
    EXPECT_EQ (manager().getMeasurementInputNames (first->getId())[1], "In 3");
    EXPECT_EQ (manager().getMeasurementInputNames (second->getId())[1], "In 4");
}

TEST_F (PairManagerTest, MakingDefaultReplacesTheDefaultPairOnlyWhenTheCopySucceeds)
{
    // The two pairs use different channels, so the inputs tell afterwards which of them is in
    // place.
    makePair ("Other");
    makePair (PairManager::defaultPairName, 3, 4);
    ASSERT_NE (manager().createGroup (PairManager::pairWindowName, "Broken", {}), nullptr);

    // An incomplete pair cannot be copied: the default pair stays as it was.
    EXPECT_FALSE (pairs().editPair ("Broken", "Quad", "In 1", "In 2", true));
    ASSERT_TRUE (manager().hasGroup (PairManager::defaultPairName));
    juce::StringArray ids;
    EXPECT_TRUE (pairs().getPairMeasurementIds (PairManager::defaultPairName, ids));
    EXPECT_EQ (manager().getMeasurementInputNames (ids[0]), juce::StringArray ({ "Quad", "In 3", "Quad", "In 4" }));

    // A complete pair is copied over it, moved first, activated and then edited.
    EXPECT_TRUE (pairs().editPair ("Other", "Quad", "In 2", "In 3", true));
    EXPECT_EQ (manager().getGroupNames(), juce::StringArray (PairManager::defaultPairName, "Other", "Broken"));
    EXPECT_EQ (pairs().getActivePairName(), PairManager::defaultPairName);
    // The default pair has been replaced by a copy, so the ids read earlier no longer apply and
    // are requested again.
    ASSERT_TRUE (pairs().getPairMeasurementIds (PairManager::defaultPairName, ids));
    // The spectra keep the names they had in "Other", although the edit has moved the inputs on to
    // "In 2" and "In 3": editing does not rename them.
    EXPECT_EQ (manager().findGroup (PairManager::defaultPairName)->getMeasurementNames(),
               juce::StringArray ("In 1", "In 2", PairManager::defaultPairName));
    EXPECT_EQ (manager().getMeasurementInputNames (ids[0]), juce::StringArray ({ "Quad", "In 2", "Quad", "In 3" }));
    juce::StringArray otherIds;
    ASSERT_TRUE (pairs().getPairMeasurementIds ("Other", otherIds));
    // The new channels go to the copy only, and the pair it was made from keeps "In 1" and "In 2".
    EXPECT_EQ (manager().getMeasurementInputNames (otherIds[0]), juce::StringArray ({ "Quad", "In 1", "Quad", "In 2" }));
}
}
}
