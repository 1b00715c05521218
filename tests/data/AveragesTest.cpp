// Averaged measurements: creating them, which live measurements may contribute, taking
// members out of averages and out of their tab, and the follows-global bits.

#include "ChangeRecorder.h"
#include "DataManagerFixture.h"

#include "app/CColorPool.h"
#include "data/CMeasurementAvg.h"

namespace vantor::test
{
namespace
{
class Averages : public DataManagerTest
{
protected:
    void SetUp() override
    {
        // The scan comes before init so that the manager finds the device and makes the source
        // "Quad", which the spectra below read from.
        scan ({ deviceWithInputs ("Quad", 4) });
        manager().init();
        ASSERT_NE (manager().createGroup ("Vantor", "Room", {}), nullptr);
        ASSERT_NE (manager().createGroup ("Vantor", "Stage", {}), nullptr);
    }

    juce::String spectrum (const juce::String& tab, const juce::String& name, const juce::String& channel, int fftSize = 4096)
    {
        // createMeasurement only reports success, so the id the manager gave is read back from the
        // tab by name. The name must therefore be the only one of its kind there.
        EXPECT_TRUE (manager().createMeasurement (tab, 0, fftSize, name, "Quad", channel, {}, {}));
        return room (tab).findMeasurementByName (name)->getId();
    }

    juce::String average (const juce::String& tab, int kind, const juce::String& name)
    {
        EXPECT_TRUE (manager().createLiveAverage (kind, tab, name));
        return room (tab).findMeasurementByName (name)->getId();
    }

    MeasurementGroup& room (const juce::String& tab = "Room") { return *manager().findGroupByName (tab); }
};

TEST_F (Averages, CreatingTakesAnIdAndTheColourOfItsPlace)
{
    spectrum ("Room", "Left", "In 1");
    ChangeRecorder recorder;

    // Kind 0 is a spectrum and kind 1 a response, so 2 is refused, as is a tab that does not
    // exist. A refused call must also stay silent.
    EXPECT_FALSE (manager().createLiveAverage (2, "Room", "X"));
    EXPECT_FALSE (manager().createLiveAverage (0, "Hall", "X"));
    EXPECT_TRUE (recorder.messages.isEmpty());

    const auto first = average ("Room", 0, "Avg 1");
    const auto second = average ("Room", 0, "Avg 2");
    const auto response = average ({}, 1, "TF Avg");   // an empty tab name is the first tab
    // An id starts with a number, and getIntValue stops at the colon, so the check compares the
    // counters only: after "7:SpectrumAvg" comes "8:SpectrumAvg".
    EXPECT_EQ (first.getIntValue() + 1, second.getIntValue());
    EXPECT_TRUE (first.endsWith (":SpectrumAvg"));
    EXPECT_TRUE (response.endsWith (":ResponseAvg"));
    EXPECT_EQ (recorder.messages, juce::StringArray ({ "0 Group=Room", "0 Group=Room", "0 Group=Room" }));

    auto* pool = CColorPool::getInstance();
    // The place counts within a family. "Left" holds place 0 of the spectra, so the averages get 1
    // and 2, while "TF Avg" is the first response and starts again at 0.
    EXPECT_EQ (room().findMeasurementById (first)->getColour(), pool->getTraceColour (1));
    EXPECT_EQ (room().findMeasurementById (second)->getColour(), pool->getTraceColour (2));
    EXPECT_EQ (room().findMeasurementById (response)->getColour(), pool->getTraceColour (0));
}

TEST_F (Averages, ContributorsMustShareTheFirstOnesSizeAndBelongToTheTab)
{
    const auto left = spectrum ("Room", "Left", "In 1");
    const auto right = spectrum ("Room", "Right", "In 2", 8192);
    const auto tf = average ("Room", 1, "TF Avg");
    const auto avg = average ("Room", 0, "Avg");
    const auto stage = spectrum ("Stage", "Far", "In 3");

    struct Case { const char* what; juce::String averageId, liveId; bool can; };
    // Asking adds nothing: the 4096 spectrum is accepted in the first case and the 8192 one still
    // in the second, because no size is fixed until something contributes.
    const Case beforeAny[] = {
        { "a spectrum", avg, left, true },
        { "another size while none contributes", avg, right, true },
        { "a member of another tab", avg, stage, false },
        { "the other family", tf, left, false },
        { "an average as contributor", avg, tf, false },
        { "an unknown average", "99:SpectrumAvg", left, false },
    };
    for (const auto& c : beforeAny)
        EXPECT_EQ (manager().canAddContributor (c.averageId, c.liveId), c.can) << c.what;

    // The first contributor fixes the size at 4096, which turns the answer for "Right" with its
    // 8192 from yes to no.
    ASSERT_TRUE (room().addContributor ("Avg", "Left"));
    EXPECT_TRUE (manager().isContributor (left));
    EXPECT_FALSE (manager().isContributor (right));
    EXPECT_FALSE (manager().canAddContributor (avg, right)) << "8k beside a 4k contributor";

    // With the last contributor gone the average takes any size again.
    manager().removeFromAverages (left);
    EXPECT_TRUE (room().getContributors ("Avg").isEmpty());
    EXPECT_FALSE (manager().isContributor (left));
    EXPECT_TRUE (manager().canAddContributor (avg, right));
}

TEST_F (Averages, RemovingFromAveragesIgnoresAverages)
{
    spectrum ("Room", "Left", "In 1");
    const auto inner = average ("Room", 0, "Inner");
    average ("Room", 0, "Outer");
    // "Left" goes in through the tab. The next step calls the average object itself, because
    // canAddContributor refuses an average.
    ASSERT_TRUE (room().addContributor ("Inner", "Left"));
    // An average named as a contributor (as a stored configuration may name it) stays named.
    ASSERT_TRUE (dynamic_cast<CMeasurementAvg*> (room().findMeasurementByName ("Outer"))->addContributor ("Inner"));

    // The id belongs to an average, so the call changes nothing in either direction: "Outer" still
    // names it, and it keeps its own contributor.
    manager().removeFromAverages (inner);
    EXPECT_EQ (room().getContributors ("Outer"), juce::StringArray ("Inner"));
    EXPECT_EQ (room().getContributors ("Inner"), juce::StringArray ("Left"));
}

TEST_F (Averages, RemovingTakesTheMemberOfThatIdWhateverNamesRepeat)
{
    // Averages are made without a test of their name, so a tab can hold "Avg" and "AVG".
    const auto first = average ("Room", 0, "Avg");
    // The helper is not used here because it finds the id by name, which may give the first
    // average. The id is taken by position instead.
    ASSERT_TRUE (manager().createLiveAverage (0, "Room", "AVG"));
    const auto second = room().getMeasurementIds()[1];
    ASSERT_NE (second, first);
    ChangeRecorder recorder;

    manager().removeMeasurement (second);
    EXPECT_EQ (room().getMeasurementIds(), juce::StringArray (first));
    EXPECT_EQ (recorder.withKey ("Group"), juce::StringArray ("0 Group=Room"));

    manager().removeMeasurement ("77:SpectrumAvg");
    EXPECT_EQ (recorder.withKey ("Group").size(), 1);
}

TEST_F (Averages, PowerModeAndFollowsBits)
{
    const auto left = spectrum ("Room", "Left", "In 1");
    const auto avg = average ("Room", 0, "Avg");
    const auto tf = average ("Room", 1, "TF Avg");

    // Of the ids tried here only the spectrum average has a power mode. The response average, the
    // live spectrum and the unknown id are refused with false.
    EXPECT_TRUE (manager().setAverageAsPower (false, avg));
    EXPECT_FALSE (dynamic_cast<CMeasurementAvg*> (room().findMeasurementById (avg))->isAvgAsPower());
    EXPECT_FALSE (manager().setAverageAsPower (false, tf));
    EXPECT_FALSE (manager().setAverageAsPower (false, left));
    EXPECT_FALSE (manager().setAverageAsPower (false, "5:SpectrumAvg"));

    auto* live = room().findMeasurementById (left);
    // Both bits are set on a new measurement, so clearing one must leave the other. The call for
    // "nobody" in between shows that an unknown id is ignored.
    ASSERT_TRUE (live->followsGlobal (CMeasurement::followsFFTSize));
    manager().clearFollowsGlobal (left, CMeasurement::followsFFTSize);
    manager().clearFollowsGlobal ("nobody", CMeasurement::followsAveraging);
    EXPECT_FALSE (live->followsGlobal (CMeasurement::followsFFTSize));
    EXPECT_TRUE (live->followsGlobal (CMeasurement::followsAveraging));
}
}
}
