// Measurement rows as a user meets them: two lists of rows beside a real graph in one
// top-level window, the measurements on the generator's loopback of the JACK dummy server,
// driven with real clicks and keys through xdotool.

#include "../ControlBarWindowFixture.h"

#include "app/CLookAndFeel.h"
#include "app/ColorSchemeController.h"
#include "data/CMeasurementLive.h"
#include "graph/CGraph.h"
#include "graph/CGraphMgr.h"
#include "commands/CCommandSignalGenerator.h"
#include "ui/controlbar/CMeasurementCtrl.h"
#include "commands/CommandManager.h"
#include "ui/widgets/IconFactory.h"

#include <atomic>
#include <cmath>
#include <thread>

using vantor::test::ConfigurationRecorder;
using vantor::test::ControlBarWindowFixture;
using vantor::test::GraphTestWindow;
using vantor::test::XDriver;
using vantor::test::runMessageLoopUntil;

namespace
{
/** A spectrum fed by a peer: the row shows no meter for it. */
struct RemoteSpectrum : CMeasurementLive
{
    // The four constructor arguments carry no real source, since no local channel feeds this one.
    // The id comes from the caller because the object goes straight into the group, past the
    // manager's create calls that the fixture uses elsewhere.
    explicit RemoteSpectrum (const juce::String& id) : CMeasurementLive (0, "Remote", 0, 0)
    {
        // Set in the constructor so that the flag is in place before a row is built for the
        // measurement. The test below expects such a row to be 30 high, where an ordinary spectrum
        // row is 40.
        remoteFed = true;
        setId (id);
    }
};

/** The graph on the left, two lists of rows beside it (as two control panels would hold). */
class RowBench : public juce::Component
{
public:
    RowBench()
    {
        // The children are members, and addAndMakeVisible takes no ownership of them. The rows
        // added to the lists later belong to the fixture instead.
        addAndMakeVisible (graph);
        addAndMakeVisible (lists[0]);
        addAndMakeVisible (lists[1]);
    }

    void resized() override
    {
        // With the 970 wide window the graph ends at 620, and the lists span 630 to 790 and 800 to
        // 960, so 10 pixels stay free between neighbours and at the right edge.
        graph.setBounds (0, 0, 620, getHeight());
        lists[0].setBounds (630, 0, 160, getHeight());
        lists[1].setBounds (800, 0, 160, getHeight());
    }

    /** Stacks each list's rows from the top, as the group control places them. */
    void layoutRows()
    {
        // Rows change their own height when they become active or settle, but nothing here moves
        // the rows below them. Tests therefore call this again after a height change and before
        // the next click. Rows of 40, 54 and 30 land at y = 5, 47 and 103.
        for (auto& list : lists)
        {
            int y = 5;
            for (auto* row : list.getChildren())
            {
                row->setTopLeftPosition (5, y);
                y += row->getHeight() + 2;
            }
        }
    }

    CGraph graph { "GraphLive" };
    juce::Component lists[2];
};
}

class MeasurementRow : public ControlBarWindowFixture
{
protected:
    void SetUp() override
    {
        ControlBarWindowFixture::SetUp();
        // A skip or fatal failure in the base set-up returns from that function alone, so it has
        // to be checked here before a window is opened on a half-built fixture.
        if (IsSkipped() || HasFatalFailure())
            return;
        auto content = std::make_unique<RowBench>();
        // The plain pointer is taken before the content is moved into the window. After the move
        // the unique_ptr is empty, so the graph has to be reached through bench.
        bench = content.get();
        openWindow ("Measurement rows", std::move (content), bench->graph, 970, 480);
    }

    void TearDown() override
    {
        // Rows hold a pointer to the bench's graph and sit in its lists, so they are deleted while
        // the bench still exists, ahead of the base class's own clean-up.
        rows.clear();
        ControlBarWindowFixture::TearDown();
    }

    /** A measurement of the tab on the loopback (both sides), or an average of a family. */
    juce::String add (int kind, const juce::String& name)
    {
        // Kinds 0 and 1 are live measurements, and kind 1 also gets the loopback as its second
        // source. Kinds 2 and 3 are averages of those two families, found by subtracting 2: kind 3
        // averages family 1.
        bool made = false;
        if (kind >= 2)
            made = manager().createLiveAverage (kind - 2, "Tab", name);
        else
            made = manager().createMeasurement ("Tab", kind, kind == 1 ? 16384 : 4096, name, generatorSource, loopbackChannel,
                                                kind == 1 ? generatorSource : juce::String(),
                                                kind == 1 ? loopbackChannel : juce::String());
        // The new id is looked up by name, so tests give each measurement a name of its own. A
        // refused creation yields an empty string, which callers test with isNotEmpty().
        return made ? group->findMeasurementByName (name)->getId() : juce::String();
    }

    CMeasurementLive* live (const juce::String& id)
    {
        // Gives null for an unknown id or for a measurement that is not live. The tests
        // dereference the result directly, so they pass ids of live measurements.
        return dynamic_cast<CMeasurementLive*> (group->findMeasurementById (id));
    }

    /** A row as the group control makes it: icons given, placed in the list, refreshed. */
    CMeasurementCtrl& addRow (int list, int mode, const juce::String& id)
    {
        // The array owns the row and the list merely shows it. The row is given the address of the
        // bench's graph, the same one for both lists, so rows of either list compete for the front
        // trace.
        auto* row = rows.add (new CMeasurementCtrl (mode, juce::Uuid (group->getUuidString()), id, &bench->graph));
        row->getSwatch().setIcons (icons);
        bench->lists[list].addAndMakeVisible (row);
        row->refresh();
        // Stacking comes last, so that it works with the height the row has after its refresh.
        bench->layoutRows();
        return *row;
    }

    static juce::Component& child (juce::Component& row, const juce::String& name)
    {
        auto* found = ConfigurableComponent::findFirstChildByName (&row, name);
        // An ASSERT cannot be used in a function that returns a value. The failure is recorded
        // here, and the row itself stands in for the missing child so that no null reference is
        // formed.
        EXPECT_NE (found, nullptr) << name.toStdString();
        return found != nullptr ? *found : row;
    }

    static CMeterCtrl& meter (CMeasurementCtrl& row, const juce::String& name)
    {
        // The name has to belong to a meter the row was built with: averages and remote rows have
        // no "MeterMea".
        return *dynamic_cast<CMeterCtrl*> (&child (row, name));
    }

    static juce::TextEditor& delayField (CMeasurementCtrl& row)
    {
        // For transfer-function rows, since a spectrum row is built without this field.
        return *dynamic_cast<juce::TextEditor*> (&child (row, "TxtDelay"));
    }

    // Counts over the rows of both lists, because the rule under test is one active row in the
    // whole window and not one per list.
    int countActiveRows() const
    {
        int active = 0;
        for (auto* row : rows)
            active += row->isActive() ? 1 : 0;
        return active;
    }

    // Not owned: the window holds the content. Valid from openWindow until the base class's
    // TearDown.
    RowBench* bench = nullptr;
    juce::OwnedArray<CMeasurementCtrl> rows;
};

// Follows the rows through their life: built, settled, started, activated in turn, double-clicked
// and deleted. The steps depend on each other, since every height and active-row check assumes the
// state the previous click left behind.
TEST_F (MeasurementRow, EachModeBuildsItsControlsAndOneRowIsActiveAcrossTwoLists)
{
    const auto spectrumId = add (0, "Spectrum");
    const auto pairId = add (1, "Pair");
    const auto otherPairId = add (1, "Pair Two");
    const auto spectrumAverageId = add (2, "Spectrum Avg");
    const auto responseAverageId = add (3, "Pair Avg");
    for (const auto& id : { spectrumId, pairId, otherPairId, spectrumAverageId, responseAverageId })
        ASSERT_TRUE (id.isNotEmpty());

    auto& spectrum = addRow (0, 0, spectrumId);
    auto& pair = addRow (0, 1, pairId);
    auto& spectrumAverage = addRow (0, 2, spectrumAverageId);
    auto& otherPair = addRow (1, 1, otherPairId);
    auto& responseAverage = addRow (1, 3, responseAverageId);
    // This measurement bypasses the manager's creation, so a fresh id is requested for it, and it
    // has to be in the group before its row looks it up.
    const auto remoteId = manager().makeMeasurementId (0);
    ASSERT_TRUE (group->addMeasurement (std::make_unique<RemoteSpectrum> (remoteId)));
    auto& remote = addRow (1, 0, remoteId);

    // Heights as built, and the children where a user finds them.
    EXPECT_EQ (spectrum.getBounds().getHeight(), 40);
    // These are the heights straight after building. The settled heights of 51 and 73 appear once
    // the active state has been worked out further down.
    EXPECT_EQ (pair.getHeight(), 54);
    EXPECT_EQ (otherPair.getHeight(), 54);
    EXPECT_EQ (spectrumAverage.getHeight(), 30);
    EXPECT_EQ (responseAverage.getHeight(), 30);
    EXPECT_EQ (remote.getHeight(), 30);
    EXPECT_EQ (ConfigurableComponent::findFirstChildByName (&remote, "MeterMea"), nullptr);
    EXPECT_EQ (dynamic_cast<juce::Label&> (child (remote, "LblMeas")).getText(), "Remote");
    EXPECT_EQ (spectrum.getWidth(), CMeasurementCtrl::rowWidth);
    EXPECT_EQ (spectrum.getName(), spectrumId);

    struct Expected { CMeasurementCtrl* row; const char* name; juce::Rectangle<int> bounds; };
    // Bounds are relative to the row. The button ends at 124 + 20 = 144, the same right edge as
    // the spectrum meter at 5 + 139. The four delay buttons at y = 49 end at 69, beyond the built
    // height of 54, and fit only into the 73 of an active row.
    const Expected table[] {
        { &spectrum, "LblMeas", { 28, 5, 100, 20 } },      { &spectrum, "On", { 124, 5, 20, 20 } },
        { &spectrum, "MeterMea", { 5, 30, 139, 5 } },      { &pair, "Label Measurement", { 5, 26, 20, 10 } },
        { &pair, "MeterMea", { 17, 30, 55, 5 } },          { &pair, "Label Response", { 5, 36, 20, 12 } },
        { &pair, "MeterRef", { 17, 40, 55, 5 } },          { &pair, "TxtDelay", { 76, 29, 48, 17 } },
        { &pair, "BtnDelayTrack", { 129, 32, 10, 10 } },   { &pair, "DelayFind", { 11, 49, 40, 20 } },
        { &pair, "BtnDelayTrackToggle", { 48, 49, 40, 20 } }, { &pair, "DelayDec", { 91, 49, 20, 20 } },
        { &pair, "DelayInc", { 111, 49, 20, 20 } },        { &spectrumAverage, "On", { 124, 5, 20, 20 } },
    };
    for (const auto& e : table)
        EXPECT_EQ (child (*e.row, e.name).getBounds(), e.bounds) << e.name;
    EXPECT_EQ (spectrum.getSwatch().getBounds(), juce::Rectangle<int> (5, 5, 20, 20));
    EXPECT_EQ (ConfigurableComponent::findFirstChildByName (&spectrumAverage, "MeterMea"), nullptr);
    EXPECT_EQ (ConfigurableComponent::findFirstChildByName (&spectrum, "TxtDelay"), nullptr);
    EXPECT_EQ (meter (spectrum, "MeterMea").getZone (1).startColour, juce::Colour (0xFF04B104));
    EXPECT_EQ (meter (pair, "MeterRef").getFirstZone().startColour, juce::Colour (0xFF568CE5));
    EXPECT_EQ (dynamic_cast<juce::Label&> (child (pair, "LblMeas")).getText(), "Pair");

    // The group control settles every row: transfer-function rows shrink to 51.
    for (auto* row : rows)
        row->updateActiveState();
    // The pair rows have just gone from 54 to 51, so whatever lies below them has to move up
    // before anything is clicked.
    bench->layoutRows();
    ASSERT_TRUE (liveView->setActivePlot ("Magnitude1"));
    EXPECT_EQ (pair.getHeight(), 51);
    EXPECT_EQ (otherPair.getHeight(), 51);
    EXPECT_FALSE (child (pair, "DelayInc").isVisible());

    // A row without a trace ignores a click for activation.
    ASSERT_TRUE (driver->click (window->getWindow().getLocalPoint (&pair, juce::Point<int> (70, 12))));
    // Something that must not happen cannot be waited for. The condition never holds, so messages
    // are handled for the full 100 ms and the click has time to arrive before the check.
    runMessageLoopUntil ([] { return false; }, 100);
    EXPECT_EQ (countActiveRows(), 0);

    // Starting a transfer-function row puts its trace in front: it becomes the active row.
    ASSERT_TRUE (switchGenerator (true));
    ASSERT_TRUE (driver->click (child (pair, "On")));
    // Waits for the new height as well as the active flag, since the restacking that follows needs
    // the final size.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return pair.isActive() && pair.getHeight() == 73; }, 10000));
    bench->layoutRows();
    EXPECT_TRUE (child (pair, "DelayInc").isVisible());
    EXPECT_EQ (bench->graph.getFrontTraceName (false), pair.getTraceId());

    // The other list's row takes over; the first shrinks back.
    ASSERT_TRUE (driver->click (child (otherPair, "On")));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return otherPair.isActive(); }, 10000));
    bench->layoutRows();
    EXPECT_EQ (otherPair.getHeight(), 73);
    EXPECT_EQ (pair.getHeight(), 51);
    EXPECT_EQ (countActiveRows(), 1);
    // The active row is kept once for the class and not per list, which is how a row in the second
    // list can displace one in the first.
    EXPECT_EQ (CMeasurementCtrl::getActiveRow(), &otherPair);

    // A click on the first row's body activates it again and brings its trace to the front.
    ASSERT_TRUE (driver->click (window->getWindow().getLocalPoint (&pair, juce::Point<int> (70, 12))));
    // Both conditions are needed: the row has to take over as the active one, and the graph has to
    // bring the matching trace forward.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return pair.isActive() && bench->graph.getFrontTraceName (false) == pair.getTraceId(); }, 10000));
    bench->layoutRows();
    EXPECT_EQ (pair.getHeight(), 73);
    EXPECT_EQ (otherPair.getHeight(), 51);
    EXPECT_EQ (countActiveRows(), 1);
    // Keeps handling messages for 200 ms so that pending repaints reach the screen before the
    // picture is taken.
    runMessageLoopUntil ([] { return false; }, 200);
    screenshot ("RowsTwoLists");

    // A double click asks for the measurement's configuration page.
    ConfigurationRecorder recorder;
    pair.addListener (&recorder);
    ASSERT_TRUE (driver->doubleClick (window->getWindow().getLocalPoint (&pair, juce::Point<int> (70, 12))));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return recorder.requests.size() > 0; }, 5000));
    EXPECT_EQ (recorder.requests[0]["groupName"], "Tab");
    EXPECT_EQ (recorder.requests[0]["measurementName"], "Pair");

    // Deleting the active row leaves no active row behind.
    rows.removeObject (&pair);
    EXPECT_EQ (CMeasurementCtrl::getActiveRow(), nullptr);
}

// Checks the start and the stop at three levels: the manager's list of running measurements, the
// row with its trace, and the pixels on the screen.
TEST_F (MeasurementRow, OnStartsASpectrumRowItsMeterFollowsTheLevelAndASecondClickStopsIt)
{
    const auto id = add (0, "Spectrum");
    ASSERT_TRUE (id.isNotEmpty());
    auto& row = addRow (0, 0, id);
    auto& meterMea = meter (row, "MeterMea");
    ASSERT_TRUE (liveView->setActivePlot ("Spectrum1"));
    ASSERT_TRUE (switchGenerator (true));

    ASSERT_TRUE (driver->click (child (row, "On")));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return manager().getRunningMeasurementIds().contains (id); }, 10000));
    EXPECT_TRUE (row.isRunning());
    ASSERT_TRUE (row.getTraceId().isNotEmpty());
    EXPECT_TRUE (bench->graph.hasTrace (row.getTraceId()));
    EXPECT_EQ (bench->graph.getFrontTraceName (false), row.getTraceId());
    EXPECT_TRUE (bench->graph.isTraceVisible (row.getTraceId()));
    EXPECT_TRUE (dynamic_cast<juce::Button&> (child (row, "On")).getToggleState());

    // Pink noise at -10 dB: the level reaches the meter's zones, drawn on the screen.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return meterMea.getLevel() > meterMea.getBottom(); }, 10000));
    EXPECT_LT (meterMea.getLevel(), 0.0f);
    juce::Image shot;
    // The level changes before the meter is repainted, so a new picture is taken on each try until
    // the colour shows. The point (1, 2) lies at the left end of the 5 pixel high bar, where the
    // first zone is drawn.
    ASSERT_TRUE (runMessageLoopUntil ([&] {
        shot = screenshot ("SpectrumRowRunning");
        return pixelAt (shot, meterMea, { 1, 2 }) == juce::Colour (0xFF006400);
    }, 5000)) << "the meter's first zone on the screen";

    ASSERT_TRUE (driver->click (child (row, "On")));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! manager().getRunningMeasurementIds().contains (id); }, 10000));
    EXPECT_FALSE (row.isRunning());
    EXPECT_EQ (meterMea.getLevel(), meterMea.getBottom());
    EXPECT_FALSE (bench->graph.isTraceVisible (row.getTraceId()));
    EXPECT_FALSE (dynamic_cast<juce::Button&> (child (row, "On")).getToggleState());
    shot = screenshot ("SpectrumRowStopped");
    // The same pixel as before: it has to lose the zone colour, which shows that the emptied meter
    // was also repainted.
    EXPECT_NE (pixelAt (shot, meterMea, { 1, 2 }), juce::Colour (0xFF006400));
}

// The generator is deliberately left off here, so the start is refused and the fixture collects
// the message in alerts.
TEST_F (MeasurementRow, OnWithoutTheGeneratorWarnsOnceAndASecondClickWithinASecondShowsNothing)
{
    const auto id = add (0, "Loop");
    ASSERT_TRUE (id.isNotEmpty());
    auto& row = addRow (0, 0, id);
    auto& on = dynamic_cast<juce::Button&> (child (row, "On"));

    ASSERT_TRUE (driver->click (on));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return alerts.size() == 1; }, 5000));
    EXPECT_EQ (alerts[0], Localiser::getInstance()->getText ("SignalGeneratorMustBeRunning"));
    EXPECT_TRUE (alerts[0].isNotEmpty());
    EXPECT_FALSE (on.getToggleState());
    EXPECT_FALSE (row.isRunning());

    // Clicked as soon as the first warning is in, to stay within the second during which a repeat
    // is held back. After 200 ms of message handling the count must still be 1.
    ASSERT_TRUE (driver->click (on));
    runMessageLoopUntil ([] { return false; }, 200);
    EXPECT_EQ (alerts.size(), 1);
    EXPECT_FALSE (manager().getRunningMeasurementIds().contains (id));
}

TEST_F (MeasurementRow, TheDelayFieldTakesATypedDelayAndTheStepButtonsAddSamples)
{
    const auto id = add (1, "Pair");
    ASSERT_TRUE (id.isNotEmpty());
    auto& row = addRow (0, 1, id);
    ASSERT_TRUE (liveView->setActivePlot ("Magnitude1"));
    ASSERT_TRUE (switchGenerator (true));
    // start() returns an error text, and an empty one means success. The row must then become
    // active, because the step buttons are hidden in an inactive row.
    ASSERT_TRUE (row.start().isEmpty());
    ASSERT_TRUE (runMessageLoopUntil ([&] { return row.isActive(); }, 10000));
    bench->layoutRows();
    auto& field = delayField (row);
    EXPECT_EQ (field.getText(), "0.00");

    // Return commits the text, which is then rewritten with two decimals, and gives up the
    // keyboard focus.
    ASSERT_TRUE (typeInto (field, "12.5"));
    ASSERT_TRUE (driver->key ("Return"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return field.getText() == "12.50"; }));
    EXPECT_FLOAT_EQ (live (id)->getDelay(), 12.5f);
    EXPECT_FALSE (field.hasKeyboardFocus (false));

    // Escape puts back what the measurement has; the field keeps at most 7 characters.
    ASSERT_TRUE (driver->click (field));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return field.hasKeyboardFocus (false); }));
    ASSERT_TRUE (driver->key ("ctrl+a"));
    // The selected text is replaced, and the letter is filtered out while typing, so "3x" leaves
    // "3".
    ASSERT_TRUE (driver->type ("3x"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return field.getText() == "3"; }));
    ASSERT_TRUE (driver->key ("Escape"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return field.getText() == "12.50"; }));
    ASSERT_TRUE (driver->click (field));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return field.hasKeyboardFocus (false); }));
    ASSERT_TRUE (driver->key ("ctrl+a"));
    // Eight digits are sent and the eighth is dropped, leaving "1234567". Escape then discards the
    // text, and the measurement still has its 12.5.
    ASSERT_TRUE (driver->type ("12345678"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return field.getText() == "1234567"; }));
    screenshot ("DelayFieldTyped");
    ASSERT_TRUE (driver->key ("Escape"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return field.getText() == "12.50"; }));
    EXPECT_FLOAT_EQ (live (id)->getDelay(), 12.5f);

    // One click on "+" adds the configured number of samples at 48 kHz (0 counts as 1).
    ASSERT_EQ (manager().getSampleRate(), 48000);
    struct Step { int spinnerInc; float ms; };
    for (const auto& step : { Step { 4, 0.0833f }, Step { 0, 0.0208f }, Step { 1, 0.0208f } })
    {
        // Written while the row already exists, so the button has to read the setting at the click
        // and not when the row is built.
        ConfigStore::getInstance()->setValue ({ "DelaySettings" }, "SpinnerInc", juce::String (step.spinnerInc));
        const float before = live (id)->getDelay();
        ASSERT_TRUE (driver->click (child (row, "DelayInc")));
        ASSERT_TRUE (runMessageLoopUntil ([&] { return live (id)->getDelay() != before; }));
        EXPECT_NEAR (live (id)->getDelay() - before, step.ms, 1e-4) << step.spinnerInc;
    }
    const float up = live (id)->getDelay();
    ASSERT_TRUE (driver->click (child (row, "DelayDec")));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return live (id)->getDelay() < up; }));
    // The last value stored in the loop was 1, so this click takes off a single sample.
    EXPECT_NEAR (up - live (id)->getDelay(), 1000.0f / 48000.0f, 1e-4);

    // Held for a second (one xdotool run presses, waits and releases): a step on the press,
    // then one every 20 ms after 300 ms, 36 in all; checked also against the hold as the
    // button saw it.
    struct PressTimes : juce::MouseListener
    {
        void mouseDown (const juce::MouseEvent& e) override { down = e.eventTime; }
        void mouseUp (const juce::MouseEvent& e) override { up = e.eventTime; }
        // Both times start out equal, and a press makes down the later one. The condition up >
        // down therefore becomes true only when the release has been seen.
        juce::Time down, up;
    } times;
    auto& increase = child (row, "DelayInc");
    // Passing false limits the listener to the button itself. It is removed again below, before
    // times goes out of scope.
    increase.addMouseListener (&times, false);
    const float held = live (id)->getDelay();
    const auto at = window->getWindow().getLocalPoint (&increase, juce::Point<int> (10, 10));
    ASSERT_TRUE (XDriver::xdotool ({ "mousemove", "--window", driver->getWindowId(), juce::String (at.x), juce::String (at.y),
                                     "mousedown", "1", "sleep", "1", "mouseup", "1" }));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return times.up > times.down; }));
    increase.removeMouseListener (&times);
    const double holdMs = (double) (times.up - times.down).inMilliseconds();
    // Turns the gained delay back into samples. The increment is still 1, so samples equal steps,
    // and rounding removes the error left by many float additions.
    const float steps = std::round ((live (id)->getDelay() - held) / (1000.0f / 48000.0f));
    EXPECT_NEAR (steps, 36.0f, 3.0f) << "held " << holdMs << " ms";
    // For a hold of exactly 1000 ms this gives 1 + floor(700 / 20) = 36. The margin of 3 steps
    // allows for about 60 ms of timer drift.
    EXPECT_NEAR (steps, 1.0 + std::floor ((holdMs - 300.0) / 20.0), 3.0) << "held " << holdMs << " ms";
    ASSERT_TRUE (runMessageLoopUntil ([&] { return field.getText() == CMeasurementCtrl::formatDelay (live (id)->getDelay()); }));
}

TEST_F (MeasurementRow, TheSwatchHidesALiveTraceAndTakesAnAveragedTraceOutOfTheGraph)
{
    const auto spectrumId = add (0, "Spectrum");
    const auto averageId = add (2, "Spectrum Avg");
    // The average needs a contributor to have anything to average, and the spectrum is started
    // first so that data is flowing.
    ASSERT_TRUE (group->addContributor ("Spectrum Avg", "Spectrum"));
    auto& spectrum = addRow (0, 0, spectrumId);
    auto& average = addRow (0, 2, averageId);
    ASSERT_TRUE (switchGenerator (true));
    ASSERT_TRUE (spectrum.start().isEmpty());
    ASSERT_TRUE (average.start().isEmpty());
    ASSERT_TRUE (runMessageLoopUntil ([&] { return average.getTraceId().isNotEmpty(); }, 10000));
    // Kept as a copy, because the later checks ask about this very trace after the row has dropped
    // it. Once the trace is back, the id is read from the row again.
    const auto averageTrace = average.getTraceId();
    ASSERT_TRUE (bench->graph.hasTrace (averageTrace));

    auto& swatch = spectrum.getSwatch();
    ASSERT_TRUE (driver->click (swatch));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! bench->graph.isTraceVisible (spectrum.getTraceId()); }));
    EXPECT_TRUE (swatch.getToggleState());
    ASSERT_TRUE (runMessageLoopUntil ([&] { return swatch.getToggleState(); }, 1000)) << "a refresh keeps the cross";
    // Moves the pointer away from the swatch to an empty part of the second list, so that the
    // picture shows the swatch without the mouse over it.
    driver->xdotool ({ "mousemove", "--window", driver->getWindowId(), "900", "460" });
    runMessageLoopUntil ([] { return false; }, 150);
    auto shot = screenshot ("SwatchHidden");
    // The swatch is 20 by 20, so (10, 10) is its centre, where the two strokes of the cross meet.
    const auto centre = pixelAt (shot, swatch, { 10, 10 });
    EXPECT_GT (centre.getBrightness(), 0.9f) << "the white cross over the circle";

    ASSERT_TRUE (driver->click (swatch));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return bench->graph.isTraceVisible (spectrum.getTraceId()); }));
    EXPECT_FALSE (swatch.getToggleState());

    ASSERT_TRUE (driver->click (average.getSwatch()));
    // For an average the trace leaves the graph altogether, whereas the live trace above stayed in
    // it and was merely made invisible.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! bench->graph.hasTrace (averageTrace); }));
    runMessageLoopUntil ([] { return false; }, 100);
    EXPECT_FALSE (bench->graph.hasTrace (averageTrace)) << "a refresh does not bring it back";
    EXPECT_FALSE (average.getSwatch().getToggleState()) << "an averaged row's swatch never shows the cross";
    ASSERT_TRUE (driver->click (average.getSwatch()));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return average.getTraceId().isNotEmpty() && bench->graph.hasTrace (average.getTraceId()); }));
    screenshot ("SwatchAverageBack");
}

TEST_F (MeasurementRow, ADelayFromAnotherThreadShowsAtTheNextTickAndAStoppedRowKeepsEmptyMeters)
{
    const auto id = add (1, "Pair");
    ASSERT_TRUE (id.isNotEmpty());
    auto& row = addRow (0, 1, id);
    auto& field = delayField (row);

    // The measurement tells its delay listeners on the reporting thread (no module: directly).
    std::thread reporter ([this, id] { live (id)->setDelay (3.25f); });
    // The message thread is blocked in join and handles no messages before the check, so a changed
    // field could only have been written by the reporter thread.
    reporter.join();
    EXPECT_EQ (field.getText(), "0.00") << "nothing is drawn on the reporting thread";
    ASSERT_TRUE (runMessageLoopUntil ([&] { return field.getText() == "3.25"; }, 2000));

    // A change message handed to the row on another thread is re-posted, not handled there.
    live (id)->setName ("Renamed");
    auto& label = dynamic_cast<juce::Label&> (child (row, "LblMeas"));
    std::thread messenger ([&row] { row.changeMessageReceived (CChangeMsg (CChangeMsg::kindMeasurement)); });
    messenger.join();
    // The old name is still shown after the join, and the new one appears once the message loop
    // runs and delivers the re-posted message.
    EXPECT_EQ (label.getText(), "Pair");
    ASSERT_TRUE (runMessageLoopUntil ([&] { return label.getText() == "Renamed"; }, 2000));

    // Late levels of the row's channels while it is stopped.
    auto& meterMea = meter (row, "MeterMea");
    auto& meterRef = meter (row, "MeterRef");
    // Both sides of the pair use the same loopback channel, so reports for this one device and
    // channel concern both meters.
    const auto device = live (id)->getMeasurementDeviceName();
    const int channel = live (id)->getMeasurementChannelIndex();
    std::atomic<bool> done { false };
    std::thread levels ([&] {
        while (! done)
            row.soundLevel (device, channel, -10.0f, false);
    });
    row.updateActiveState();   // one tick
    runMessageLoopUntil ([] { return false; }, 300);
    done = true;
    // The thread uses the row and these locals by reference, so it is joined before the meters are
    // read and before any of them goes out of scope.
    levels.join();
    EXPECT_EQ (meterMea.getLevel(), meterMea.getBottom());
    EXPECT_EQ (meterRef.getLevel(), meterRef.getBottom());
}

/** The rows' threads alone: no window and no graph, whose render thread shares the
    framework's fonts with the message thread and would be reported too. */
class MeasurementRowThreads : public GeneratorLoopbackFixture
{
protected:
    void TearDown() override
    {
        // The engine may be absent when the set-up ended early. Otherwise measurements are stopped
        // before the engine that feeds them is turned off.
        if (engine != nullptr)
        {
            manager().stopAllMeasurements();
            engine->turnOff();
        }
        CommandManager::deleteInstance();
        GeneratorLoopbackFixture::TearDown();
    }

    CMeasurementLive* live (const juce::String& id)
    {
        return dynamic_cast<CMeasurementLive*> (group->findMeasurementById (id));
    }
};

// Creates and destroys rows 200 times while other threads keep reporting to them. A row has to
// take itself off the listener lists during its destruction, or a report could reach a deleted
// object.
TEST_F (MeasurementRowThreads, RowsRebuiltWhileLevelsAndDelaysArriveLeaveTheListsFirst)
{
    ASSERT_TRUE (manager().createMeasurement ("Tab", 0, 4096, "Spectrum", generatorSource, loopbackChannel, {}, {}));
    ASSERT_TRUE (manager().createMeasurement ("Tab", 1, 16384, "Pair", generatorSource, loopbackChannel, generatorSource, loopbackChannel));
    const auto spectrumId = group->findMeasurementByName ("Spectrum")->getId();
    const auto pairId = group->findMeasurementByName ("Pair")->getId();
    CCommandSignalGenerator generator;
    generator.switchOnOff = true;
    generator.on = true;
    ASSERT_TRUE (generator.execute());
    // The command returns before the engine is running, so the measurements are started only after
    // this wait.
    ASSERT_TRUE (runMessageLoopUntil ([this] { return engine->isRunning(); }, 10000));
    ASSERT_TRUE (manager().startMeasurement (spectrumId).isEmpty());
    ASSERT_TRUE (manager().startMeasurement (pairId).isEmpty());

    // The level threads of both measurements report on their own; this one tracks delays.
    std::atomic<bool> done { false };
    // Looked up once on this thread, so the tracker does not search the group while it runs. The
    // measurement stays in the group until the tracker has been joined.
    auto* pair = live (pairId);
    std::thread tracker ([&done, pair] {
        float delay = 0.0f;
        while (! done)
        {
            pair->setDelay (delay);
            // Climbs in steps of 0.01 to about 5 ms and starts again at 0, so successive calls
            // pass different values.
            delay = delay < 5.0f ? delay + 0.01f : 0.0f;
        }
    });
    // Ends the tracker also when a check below fails.
    const std::unique_ptr<std::thread, std::function<void (std::thread*)>> joiner (&tracker, [&done] (std::thread* t) {
        // This deleter frees nothing, since the thread is a local. It runs when joiner goes out of
        // scope, ahead of tracker and done, which were declared earlier. Destroying a thread that
        // is still joinable would terminate the program.
        done = true;
        t->join();
    });

    const juce::Uuid tab (group->getUuidString());
    juce::Component list;
    for (int rebuild = 0; rebuild < 200; ++rebuild)
    {
        // The null graph is intended: the rows have to refresh, listen and go away without one.
        auto spectrumRow = std::make_unique<CMeasurementCtrl> (0, tab, spectrumId, nullptr);
        auto pairRow = std::make_unique<CMeasurementCtrl> (1, tab, pairId, nullptr);
        list.addAndMakeVisible (*spectrumRow);
        list.addAndMakeVisible (*pairRow);
        spectrumRow->refresh();
        pairRow->refresh();
        ASSERT_TRUE (spectrumRow->isRunning() && pairRow->isRunning());
        ASSERT_TRUE (live (pairId)->hasListener (pairRow.get()));
        ASSERT_TRUE (live (spectrumId)->hasLevelListener (spectrumRow.get()));
        // Rounds 0, 20, 40 and so on last 60 ms, the others 2 ms, so rows are destroyed both just
        // after they are built and after they have been in use for a while.
        runMessageLoopUntil ([] { return false; }, rebuild % 20 == 0 ? 60 : 2);
        // The listener identities, kept to look for after the rows are gone.
        const IDelayListener* pairDelay = pairRow.get();
        const ISoundLevelListener* pairLevels = pairRow.get();
        const ISoundLevelListener* spectrumLevels = spectrumRow.get();
        spectrumRow.reset();
        pairRow.reset();
        ASSERT_FALSE (live (pairId)->hasListener (pairDelay));
        ASSERT_FALSE (live (pairId)->hasLevelListener (pairLevels));
        ASSERT_FALSE (live (spectrumId)->hasLevelListener (spectrumLevels));
    }
    // Removing rows must not stop what they showed: the measurement runs on without a listener
    // row.
    EXPECT_TRUE (manager().getRunningMeasurementIds().contains (pairId));
}

TEST (TextEditorExOnScreen, ADragSelectsOnlyWhileTheTextCanBeChanged)
{
    // Checked before the window is created, because without a display there is nothing to open it
    // on.
    if (std::getenv ("DISPLAY") == nullptr || ! vantor::test::canDriveDisplay())
        GTEST_SKIP() << "needs the display and xdotool that scripts/test.sh provides";
    GraphTestWindow window ("Text editor", std::make_unique<TextEditorEx> ("TxtDelay"), 200, 40);
    auto& editor = static_cast<TextEditorEx&> (window.getContent());
    editor.setFont (juce::Font (14.0f));
    editor.setText ("1234.56", false);

    XDriver driver (window.getWindow());
    ASSERT_TRUE (driver.focus());
    struct Case { bool readOnly, enabled, selects; };
    for (const auto& c : { Case { false, true, true }, Case { true, true, false }, Case { false, false, false } })
    {
        editor.setReadOnly (c.readOnly);
        editor.setEnabled (c.enabled);
        // Clears the selection left by the previous case, which would otherwise count as a result
        // of this drag.
        editor.setHighlightedRegion ({});
        // Along the text line, from its start past its end.
        const auto id = driver.getWindowId();
        // The drag goes in two moves with short pauses, so that the editor sees separate drag
        // events between the press and the release.
        ASSERT_TRUE (XDriver::xdotool ({ "mousemove", "--window", id, "4", "8", "mousedown", "1", "sleep", "0.1",
                                         "mousemove", "--window", id, "60", "8", "sleep", "0.1",
                                         "mousemove", "--window", id, "120", "8", "sleep", "0.1", "mouseup", "1" }));
        // A selecting case ends as soon as a selection appears. The other cases wait the full 300
        // ms, to show that none comes.
        runMessageLoopUntil ([&] { return ! editor.getHighlightedRegion().isEmpty(); }, c.selects ? 5000 : 300);
        EXPECT_EQ (! editor.getHighlightedRegion().isEmpty(), c.selects) << c.readOnly << c.enabled;
    }

    // A new font reaches only new text; a new look-and-feel gives it to all the text.
    const int narrow = editor.getTextIndexAt (40, 10);
    editor.setFont (juce::Font (20.0f));
    EXPECT_EQ (editor.getTextIndexAt (40, 10), narrow);
    CLookAndFeel other;
    editor.setLookAndFeel (&other);
    EXPECT_LT (editor.getTextIndexAt (40, 10), narrow) << "wider characters: fewer of them left of x = 40";
    EXPECT_EQ (editor.getText(), "1234.56");
    // The look-and-feel was declared after the window and is destroyed before it, so the editor
    // has to let go of it first.
    editor.setLookAndFeel (nullptr);
}

TEST (MeasurementRowText, DelaysAreWrittenAndReadWithADotWhateverTheLocale)
{
    // In effect for the whole test. Under a decimal comma, a locale-dependent conversion would
    // stop at the dot and read "12.5" as 12.
    const vantor::test::ScopedDecimalCommaLocale decimalComma;
    struct Case { const char* text; float ms; };
    // Text without digits gives 0 instead of an error, and reading stops at a second dot, so
    // "1.2.3" gives 1.2.
    for (const auto& c : { Case { "12.5", 12.5f }, Case { "-0.75", -0.75f }, Case { "", 0.0f }, Case { "-", 0.0f },
                           Case { ".", 0.0f }, Case { "1.2.3", 1.2f } })
        EXPECT_FLOAT_EQ (CMeasurementCtrl::parseDelay (c.text), c.ms) << c.text;
    EXPECT_EQ (CMeasurementCtrl::formatDelay (12.5f), "12.50");
    // Rounding to two decimals keeps the sign, so a tiny negative delay shows as "-0.00". The next
    // result, "1234.57", is exactly as long as the 7 characters the field accepts.
    EXPECT_EQ (CMeasurementCtrl::formatDelay (-0.004f), "-0.00");
    EXPECT_EQ (CMeasurementCtrl::formatDelay (1234.567f), "1234.57");
}
