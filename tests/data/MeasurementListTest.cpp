/*
 * Exercises an owning list that keeps spectra ahead of transfer functions whatever the order of
 * appending, and the tab and manager code built upon it. A fake measurement lets a test choose the
 * running state and notice the deletion. Searches and operations by name are handed to the list as
 * callbacks, which makes null callbacks, null arguments and family borders the main edge cases.
 * The last test covers the semicolon text form of string lists, where joining and splitting are
 * not exact opposites.
 */
#include "DataManagerFixture.h"

#include "data/SemicolonLists.h"

namespace vantor::test
{
namespace
{
/** A measurement whose running state the test sets; it notes its own deletion. */
class FakeMeasurement : public CMeasurement
{
public:
    // The flag is written from the destructor, so it must outlive the measurement.
    FakeMeasurement (const juce::String& id, const juce::String& name, int kind, bool* deleted = nullptr)
        : CMeasurement (id, name, kind), deletedFlag (deleted) {}
    ~FakeMeasurement() override
    {
        if (deletedFlag != nullptr)
            *deletedFlag = true;
    }

    bool isRunning() override { return running; }
    // Gives nothing, so this fake is of no use where a measurement gets copied.
    std::unique_ptr<CMeasurement> clone() const override { return nullptr; }
    bool running = false;

private:
    bool* deletedFlag;
};

std::unique_ptr<FakeMeasurement> make (const juce::String& id, const juce::String& name, int kind, bool running = false)
{
    auto measurement = std::make_unique<FakeMeasurement> (id, name, kind);
    measurement->running = running;
    return measurement;
}

juce::StringArray namesInOrder (const MeasurementList& list)
{
    juce::StringArray names;
    // The list answers null behind its last member, which ends the loop. That works because
    // positions run from 0 without gaps across both families.
    for (int i = 0; auto* measurement = list.getMeasurement (i); ++i)
        names.add (measurement->getName());
    return names;
}

/** Spectrum family S1, S2; transfer-function family T1, T2 (appended mixed). */
void fill (MeasurementList& list)
{
    list.append (make ("1:Spectrum", "S1", CMeasurement::spectrum));
    list.append (make ("2:Response", "T1", CMeasurement::transferFunction));
    list.append (make ("3:SpectrumAvg", "S2", CMeasurement::spectrumAverage));
    list.append (make ("4:ResponseAvg", "T2", CMeasurement::transferFunctionAverage));
}

TEST (MeasurementList, PositionsCountTheSpectrumFamilyFirst)
{
    MeasurementList list;
    list.append (make ("1:Spectrum", "S1", CMeasurement::spectrum));
    list.append (make ("2:Response", "T1", CMeasurement::transferFunction));
    list.append (make ("3:SpectrumAvg", "S2", CMeasurement::spectrumAverage));

    // "S2" was appended last but stands at position 1. "T1" is at 2, behind the two spectra, and
    // at 0 when only transfer functions are counted.
    EXPECT_EQ (namesInOrder (list), juce::StringArray ({ "S1", "S2", "T1" }));
    EXPECT_EQ (list.getMeasurement (2)->getName(), "T1");
    EXPECT_EQ (list.getMeasurement (3), nullptr);
    EXPECT_EQ (list.getMeasurement (-1), nullptr);
    EXPECT_EQ (list.getTransferFunctionMember (0)->getName(), "T1");
    EXPECT_EQ (list.getTransferFunctionMember (1), nullptr);
}

TEST (MeasurementList, OnlyTheFourMeasurementKindsAreMembers)
{
    MeasurementList list;
    // Refused entries return false and leave no gap: only the average from the last call is in the
    // list. Averages count as members, impulse responses and unknown kinds do not.
    EXPECT_FALSE (list.append (nullptr));
    EXPECT_FALSE (list.append (make ("1:Impulse", "I", CMeasurement::impulse)));
    EXPECT_FALSE (list.append (make ("2:", "X", -1)));
    EXPECT_TRUE (list.append (make ("3:ResponseAvg", "T", CMeasurement::transferFunctionAverage)));
    EXPECT_EQ (namesInOrder (list), juce::StringArray ("T"));
}

TEST (MeasurementList, FindsTheFirstMemberThatMatches)
{
    MeasurementList list;
    fill (list);
    list.append (make ("5:Spectrum", "t1", CMeasurement::spectrum));   // same name in the other family

    struct Case { MeasurementList::Predicate predicate; const char* argument; const char* expectedName; };
    // Names and ids match regardless of case but only as a whole, so "4:Response" does not find
    // "4:ResponseAvg". A null predicate finds nothing.
    const Case cases[] = {
        { matchesMeasurementName, "T1", "t1" },   // the spectrum family is searched first
        { matchesMeasurementName, "s2", "S2" },
        { matchesMeasurementName, "T3", nullptr },
        { matchesMeasurementId, "4:RESPONSEAVG", "T2" },
        { matchesMeasurementId, "4:Response", nullptr },
        { nullptr, "S1", nullptr },
    };
    for (const auto& c : cases)
    {
        // The predicate is given a pointer to a juce::String, so the table's C string needs a
        // local object that lives through the call.
        const juce::String argument (c.argument);
        const auto* found = list.findIf (c.predicate, &argument);
        if (c.expectedName == nullptr)
            EXPECT_EQ (found, nullptr) << c.argument;
        else
        {
            ASSERT_NE (found, nullptr) << c.argument;
            EXPECT_EQ (found->getName(), c.expectedName) << c.argument;
        }
    }

    // A missing argument matches no member, not even the first.
    EXPECT_EQ (list.findIf (matchesMeasurementName, nullptr), nullptr);
    EXPECT_EQ (list.findIf (matchesMeasurementId, nullptr), nullptr);
}

TEST (MeasurementList, MovesStayInsideTheFamilyAndStopAtItsEnds)
{
    struct Case { const char* name; MeasurementList::Operation operation; juce::StringArray expected; };
    // "S2" cannot move down and "T1" cannot move up, although each has a neighbour there: it
    // belongs to the other family. "s2" moving up swaps with "S1". An unknown name, an empty name
    // and a null operation leave the order alone.
    const Case cases[] = {
        { "S1", MeasurementList::moveUp, { "S1", "S2", "T1", "T2" } },
        { "S2", MeasurementList::moveDown, { "S1", "S2", "T1", "T2" } },
        { "T1", MeasurementList::moveUp, { "S1", "S2", "T1", "T2" } },
        { "s2", MeasurementList::moveUp, { "S2", "S1", "T1", "T2" } },
        { "T1", MeasurementList::moveDown, { "S1", "S2", "T2", "T1" } },
        { "T9", MeasurementList::moveDown, { "S1", "S2", "T1", "T2" } },
        { "", MeasurementList::moveDown, { "S1", "S2", "T1", "T2" } },
        { "S1", nullptr, { "S1", "S2", "T1", "T2" } },
    };

    for (const auto& c : cases)
    {
        // Each row gets a new list, so moves do not add up.
        MeasurementList list;
        fill (list);
        list.applyToName (c.name, c.operation);
        EXPECT_EQ (namesInOrder (list), c.expected) << c.name;
    }
}

TEST (MeasurementList, RemovingDeletesTheMeasurement)
{
    MeasurementList list;
    bool deleted = false;
    list.append (make ("1:Spectrum", "S1", CMeasurement::spectrum));
    // Built directly, because the helper has no parameter for the deletion flag.
    list.append (std::make_unique<FakeMeasurement> ("2:Response", "T1", CMeasurement::transferFunction, &deleted));

    list.applyToName ("t1", MeasurementList::removeAndDelete);
    // The deletion happens within the call, so a pointer to the removed measurement is invalid
    // from here on.
    EXPECT_TRUE (deleted);
    EXPECT_EQ (namesInOrder (list), juce::StringArray ("S1"));
}

//==============================================================================
TEST (MeasurementGroup, RunningNumbersGrowAndUuidsAreKept)
{
    const juce::Uuid stored;
    // A given uuid text is kept, while the empty text of the second group leads to a different
    // one.
    MeasurementGroup first ("Default Tab", "Vantor", stored.toString());
    MeasurementGroup second ("Other", "Vantor", {});

    EXPECT_EQ (first.getUuidString(), stored.toString());
    EXPECT_NE (second.getUuidString(), stored.toString());
    EXPECT_TRUE (first.getIdString().startsWith ("GroupId:"));
    // Only the difference is compared, so it does not matter where the numbering stands when this
    // test begins. No other group may be created between these two.
    EXPECT_EQ (second.getIdString().fromFirstOccurrenceOf (":", false, false).getIntValue(),
               first.getIdString().fromFirstOccurrenceOf (":", false, false).getIntValue() + 1);
    EXPECT_EQ (first.getName(), "Default Tab");
    EXPECT_EQ (first.getWindowName(), "Vantor");
}

class RunningMeasurements : public DataManagerTest {};

TEST_F (RunningMeasurements, LiveMeasurementsThatRunAreListedTabByTab)
{
    // Appended with the transfer function first, yet "1:Spectrum" is expected ahead of
    // "3:Response": the result follows the list order within each tab. The idle spectrum is left
    // out for not running, and both averages are left out although they run.
    auto first = std::make_unique<MeasurementGroup> ("One", "Vantor", juce::String());
    first->getMeasurementList().append (make ("3:Response", "T", CMeasurement::transferFunction, true));
    first->getMeasurementList().append (make ("1:Spectrum", "S", CMeasurement::spectrum, true));
    first->getMeasurementList().append (make ("2:Spectrum", "Idle", CMeasurement::spectrum, false));
    first->getMeasurementList().append (make ("4:SpectrumAvg", "Avg", CMeasurement::spectrumAverage, true));
    auto second = std::make_unique<MeasurementGroup> ("Two", "Vantor", juce::String());
    second->getMeasurementList().append (make ("5:ResponseAvg", "TAvg", CMeasurement::transferFunctionAverage, true));
    second->getMeasurementList().append (make ("6:Response", "T2", CMeasurement::transferFunction, true));

    {
        // The tabs are added under the manager's lock, and the inner scope releases it before the
        // ids are requested. Both local pointers are empty afterwards.
        const juce::ScopedLock sl (manager().getLock());
        manager().getGroups().push_back (std::move (first));
        manager().getGroups().push_back (std::move (second));
    }

    EXPECT_EQ (manager().getRunningMeasurementIds(), juce::StringArray ({ "1:Spectrum", "3:Response", "6:Response" }));
}

//==============================================================================
TEST (SemicolonLists, JoinAndSplit)
{
    struct Case { juce::StringArray elements; const char* text; };
    // Empty elements at the front vanish, as in "a;b" from three elements, while one in the middle
    // is kept as "a;;b".
    const Case joins[] = {
        { {}, "" }, { { "a" }, "a" }, { { "a", "b" }, "a;b" }, { { "", "a", "b" }, "a;b" },
        { { "", "" }, "" }, { { "a", "", "b" }, "a;;b" }, { { "a b", "c" }, "a b;c" },
    };
    for (const auto& c : joins)
        EXPECT_EQ (joinWithSemicolons (c.elements), c.text) << c.elements.joinIntoString ("|");

    // Splitting keeps every empty element: one semicolon gives two elements, two give three. Only
    // the empty text gives none. So ";a" splits into two elements that would join to "a".
    const Case splits[] = {
        { {}, "" }, { { "a" }, "a" }, { { "a", "", "b" }, "a;;b" }, { { "", "a" }, ";a" },
        { { "a", "" }, "a;" }, { { "", "" }, ";" }, { { "Meas 1", "Meas 2" }, "Meas 1;Meas 2" },
    };
    for (const auto& c : splits)
        EXPECT_EQ (splitAtSemicolons (c.text), c.elements) << c.text;
}
}
}
