// The live control panels as a user meets them: the spectrum and the transfer-function panel
// with their strips and rows beside a real graph in one top-level window, the measurements on
// the JACK dummy server and the generator's loopback, driven with real clicks and keys.

#include "../ControlBarWindowFixture.h"

#include "app/CLookAndFeel.h"
#include "app/ColorSchemeController.h"
#include "data/CMeasurementLive.h"
#include "data/SourceRecord.h"
#include "graph/CGraph.h"
#include "graph/CGraphMgr.h"
#include "commands/CCommandAveraging.h"
#include "commands/CCommandSignalGenerator.h"
#include "ui/controlbar/CMeasurementCtrl.h"
#include "commands/CommandManager.h"
#include "ui/controlbar/panels/CCtrlPanel.h"
#include "ui/controlbar/panels/CFatChannelResponse.h"
#include "ui/controlbar/panels/CFatChannelSpectrum.h"
#include "ui/controlbar/panels/CGroupCtrl.h"
#include "ui/widgets/IconFactory.h"

using vantor::test::ConfigurationRecorder;
using vantor::test::ControlBarWindowFixture;
using vantor::test::GraphTestWindow;
using vantor::test::runMessageLoopUntil;

namespace
{
/** The tabs the data manager activates, and at each measurement message the ids that run. */
struct DataMessages : IChangeMessageListener
{
    // Listens for as long as the object lives. The tests keep it on the stack, so the destructor
    // has to take it out of the hub before the object is gone.
    DataMessages() { ChangeMessageHub::getInstance()->addListener (this); }
    ~DataMessages() override { ChangeMessageHub::getInstance()->removeListener (this); }
    void changeMessageReceived (const CChangeMsg& message) override
    {
        if (message.getKind() != CChangeMsg::kindMeasurement)
            return;
        if (message.getValue ("Groups") == "GroupActivated")
            activated.add (message.getValue ("ChangeSource"));
        // A snapshot taken while the message is being delivered, not at the end of the test. The
        // ids are joined with commas and an empty entry means that nothing ran, so the sequence of
        // entries tells in which order measurements were started.
        if (message.hasKey ("Meas"))
            running.add (CDataMgr::getInstance()->getRunningMeasurementIds().joinIntoString (","));
    }
    juce::StringArray activated, running;
};

/** Counts the notifications of a list: a user pick notifies, a refresh must not. */
struct ComboCounter : juce::ComboBox::Listener
{
    void comboBoxChanged (juce::ComboBox*) override { ++count; }
    int count = 0;
};

/** The graph on the left, the spectrum and the transfer-function panel beside it, as the
    control bar holds them (strips and group controls owned here, not by the panels). */
class PanelBench : public juce::Component
{
public:
    PanelBench()
    {
        addAndMakeVisible (graph);
        addAndMakeVisible (spectrumPanel);
        addAndMakeVisible (responsePanel);
    }

    void resized() override
    {
        graph.setBounds (0, 0, 560, getHeight());
        spectrumPanel.setBounds (570, 0, CCtrlPanel::width, getHeight());
        responsePanel.setBounds (766, 0, CCtrlPanel::width, getHeight());
    }

    // The order of these members matters. They are built from top to bottom and destroyed in
    // reverse, so the graph outlives the strips and rows that were given its address, and those
    // outlive the panels that point to them.
    CGraph graph { "GraphLive" };
    CFatChannelSpectrum spectrumStrip { &graph };
    CFatChannelResponse responseStrip { &graph };
    CGroupCtrl spectrumRows { 0, &graph };
    CGroupCtrl responseRows { 1, &graph };
    CCtrlPanel spectrumPanel { "Spectrum Control Panel", &spectrumStrip, &spectrumRows, 0 };
    CCtrlPanel responsePanel { "Response Control Panel", &responseStrip, &responseRows, 1 };
};

// Keeps the order, empty entries and duplicates, so list ({ "", desk, desk }) is compared as three
// entries.
juce::StringArray list (std::initializer_list<juce::String> items)
{
    juce::StringArray result;
    for (const auto& item : items)
        result.add (item);
    return result;
}

// A measurement or family without averaging reports an empty name where the list shows "None".
// Passing both through here makes them comparable.
juce::String shownAveraging (const juce::String& name)
{
    return name.isEmpty() ? juce::String ("None") : name;
}
}

class ControlPanels : public ControlBarWindowFixture
{
protected:
    void SetUp() override
    {
        ControlBarWindowFixture::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that call, so it has to be
        // asked for here before anything is built on a fixture that is not ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        auto content = std::make_unique<PanelBench>();
        bench = content.get();
        for (auto* rows : { &bench->spectrumRows, &bench->responseRows })
            rows->setIconFactory (&icons);
        for (auto* panel : panels())
            panel->addListener (&configurations);
        // The window takes the content over. The bench pointer only refers to it and is good for
        // as long as the window keeps its content.
        openWindow ("Control panels", std::move (content), bench->graph, 960, 620);
    }

    std::vector<CCtrlPanel*> panels() { return { &bench->spectrumPanel, &bench->responsePanel }; }

    /** A measurement of that tab on the loopback (a transfer function from the generator to
        it), or a live average of a family (kinds 2 and 3); its id. */
    juce::String add (int kind, const juce::String& name, const juce::String& tab = "Tab")
    {
        // Kinds 2 and 3 are turned into the family number by subtracting 2: kind 2 averages
        // spectra (family 0) and kind 3 transfer functions (family 1). Other kinds create a
        // measurement, and only kind 1 is given a reference input.
        bool made = false;
        if (kind >= 2)
            made = manager().createLiveAverage (kind - 2, tab, name);
        else
            made = manager().createMeasurement (tab, kind, kind == 1 ? 16384 : 4096, name, generatorSource, loopbackChannel,
                                                kind == 1 ? generatorSource : juce::String(),
                                                kind == 1 ? loopbackChannel : juce::String());
        // An empty id stands for a failed creation, which the tests can check before they use it.
        // The tab must already exist, because the group found here is used without a check.
        return made ? manager().findGroup (tab)->findMeasurementByName (name)->getId() : juce::String();
    }

    /** The window's tabs as the main component hands them to the panels, then tab "Tab" shown. */
    void showTabs (const juce::StringArray& tabs, const juce::String& shown = "Tab")
    {
        // The key is the tab's uuid and the value its name. Every name passed in must belong to an
        // existing tab, as the group is used unchecked.
        juce::StringPairArray list;
        for (const auto& tab : tabs)
            list.set (manager().findGroup (tab)->getUuidString(), tab);
        // Both panels get the same list, and each gets it before the selection, so that the tab to
        // be selected is already among its items.
        for (auto* panel : panels())
        {
            panel->setGroups (list);
            panel->selectGroup (uuidOf (shown));
        }
    }

    // Looks under the parent first and then under each direct child, because a strip or a row list
    // can sit one level further down. A component of the right name but another type does not
    // count, and a match in a later child replaces one in an earlier child.
    template <typename Type = juce::Component>
    static Type& child (juce::Component& parent, const juce::String& name)
    {
        auto* found = dynamic_cast<Type*> (ConfigurableComponent::findFirstChildByName (&parent, name));
        if (found == nullptr)
            for (auto* c : parent.getChildren())
                if (auto* inner = dynamic_cast<Type*> (ConfigurableComponent::findFirstChildByName (c, name)))
                    found = inner;
        EXPECT_NE (found, nullptr) << name.toStdString();
        return *found;
    }

    static juce::ComboBox& combo (juce::Component& strip, const juce::String& name) { return child<juce::ComboBox> (strip, name); }

    /** A user's pick in a list: the item of that text, with the notification a pick sends. */
    static void pick (juce::ComboBox& box, const juce::String& text)
    {
        // Takes the first item with that text. The notification is synchronous, so the listeners
        // have run before this returns and a test can read the result on its next line. Picking
        // the item that is already selected notifies nobody.
        for (int i = 0; i < box.getNumItems(); ++i)
            if (box.getItemText (i) == text)
                return box.setSelectedId (box.getItemId (i), juce::sendNotificationSync);
        ADD_FAILURE() << "no item " << text;
    }

    // A row's component name is its measurement's id, not the name the user sees. The result is
    // null when the list has no such row, and it must not be kept across a rebuild, which replaces
    // the rows.
    CMeasurementCtrl* row (CGroupCtrl& rows, const juce::String& id)
    {
        return dynamic_cast<CMeasurementCtrl*> (ConfigurableComponent::findFirstChildByName (rows.getViewport().getViewedComponent(), id));
    }

    ConfigurationRecorder configurations;
    PanelBench* bench = nullptr;
};

//==============================================================================
TEST_F (ControlPanels, StripsOfferTheListsInOrderWithTheirIdsAndSeparators)
{
    auto& spectrum = bench->spectrumStrip;
    auto& response = bench->responseStrip;
    // The strips differ in height by one list. Each list takes 25 pixels after a margin of 5: two
    // of them give 5 + 2 * 25 = 55, three give 5 + 3 * 25 = 80.
    EXPECT_EQ (spectrum.getBounds(), juce::Rectangle<int> (5, 40, 186, 55));
    EXPECT_EQ (response.getBounds(), juce::Rectangle<int> (5, 40, 186, 80));

    // Each list as (text, id), a separator written as ("-", 0).
    auto items = [] (juce::ComboBox& box) {
        // Walks the menu instead of asking the box for its items, because the box's item count
        // leaves separators out and their places are part of what is checked.
        std::vector<std::pair<juce::String, int>> list;
        for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu()); it.next();)
        {
            const auto& item = it.getItem();
            list.emplace_back (item.isSeparator ? juce::String ("-") : item.text, item.isSeparator ? 0 : item.itemID);
        }
        return list;
    };
    // The ids do not follow the order on the screen: "Inf" stands before "Fast" and "Slow" but has
    // the highest id. An averager's number is the id less 2, so 15 is "Slow" (17) and 16 is "Inf"
    // (18), the numbers the later tests pass to createAverage.
    const std::vector<std::pair<juce::String, int>> averaging {
        { "None", 1 }, { "2 FIFO", 2 }, { "4 FIFO", 3 }, { "8 FIFO", 4 }, { "16 FIFO", 5 }, { "-", 0 },
        { "1 Sec", 6 }, { "2 Sec", 7 }, { "3 Sec", 8 }, { "4 Sec", 9 }, { "5 Sec", 10 }, { "6 Sec", 11 },
        { "7 Sec", 12 }, { "8 Sec", 13 }, { "9 Sec", 14 }, { "10 Sec", 15 }, { "-", 0 },
        { "Inf", 18 }, { "Fast", 16 }, { "Slow", 17 },
    };
    EXPECT_EQ (items (combo (spectrum, "CboAvg")), averaging);
    EXPECT_EQ (items (combo (response, "CboAvg")), averaging);
    // Here the ids run backwards, from 7 for the finest smoothing down to 2 for "Octave", while
    // the banding ids below rise with resolution and leave out 2.
    const std::vector<std::pair<juce::String, int>> smoothing {
        { "None", 1 }, { "1/48 Oct", 7 }, { "1/24 Oct", 6 }, { "1/12 Oct", 5 }, { "1/6 Oct", 4 }, { "1/3 Oct", 3 }, { "Octave", 2 },
    };
    EXPECT_EQ (items (combo (response, "CboSmoothMag")), smoothing);
    EXPECT_EQ (items (combo (response, "CboSmoothPhase")), smoothing);
    const std::vector<std::pair<juce::String, int>> banding {
        { "None", 1 }, { "Oct", 3 }, { "1/3", 4 }, { "1/6", 5 }, { "1/12", 6 }, { "1/24", 7 }, { "1/48", 8 },
    };
    EXPECT_EQ (items (combo (spectrum, "CboScale")), banding);

    // Each item's averager (id - 2) reports the item's text, which is how a setting is shown.
    for (const auto& [text, id] : averaging)
        if (id >= 2)
            EXPECT_EQ (createAverage (id - 2)->getName(), text) << id;

    struct Place { juce::Component* strip; const char* name; int y; };
    for (const auto& p : { Place { &spectrum, "CboScale", 5 }, Place { &spectrum, "CboAvg", 30 },
                           Place { &response, "CboAvg", 5 }, Place { &response, "CboSmoothPhase", 30 },
                           Place { &response, "CboSmoothMag", 55 } })
        EXPECT_EQ (combo (*p.strip, p.name).getBounds(), juce::Rectangle<int> (100, p.y, 72, 20)) << p.name;

    // Names match without regard to case; an unknown name shows "None".
    response.selectComboByName ("CboAvg", "inf");
    EXPECT_EQ (combo (response, "CboAvg").getText(), "Inf");
    response.selectComboByName ("CboAvg", "Median");
    EXPECT_EQ (combo (response, "CboAvg").getSelectedId(), 1);
}

TEST_F (ControlPanels, AnAveragingPickReachesTheMeasurementOrItsWholeFamily)
{
    const auto pairId = add (1, "Pair");
    const auto spectrumId = add (0, "Spectrum");
    ASSERT_TRUE (pairId.isNotEmpty() && spectrumId.isNotEmpty());
    showTabs ({ "Tab" });

    // response chooses the strip and the measurement, and ownAveraging cuts the measurement loose
    // from its family's setting before the pick is made.
    struct Case { bool response; bool ownAveraging; const char* pick; };
    // The order is part of the test. The cases share two measurements, and nothing here makes a
    // measurement follow its family again, so the following cases of a family must come before its
    // own-averaging ones. Neighbouring picks for the same strip also differ, since choosing the
    // shown item again would send nothing.
    const Case cases[] {
        { true, false, "Inf" }, { true, false, "Fast" }, { true, false, "Slow" }, { true, false, "None" },
        { true, true, "Slow" }, { true, true, "Inf" }, { true, true, "None" },
        { false, false, "Fast" }, { false, false, "Inf" }, { false, true, "Slow" }, { false, true, "None" },
    };
    for (const auto& c : cases)
    {
        const auto id = c.response ? pairId : spectrumId;
        const auto name = c.response ? juce::String ("Pair") : juce::String ("Spectrum");
        // From here on the family's setting has to stay put. After the first four cases the
        // transfer-function family stands at "None", so the pick of "Slow" must show on the
        // measurement and leave the family at "None".
        if (c.ownAveraging)
            manager().clearFollowsGlobal (id, CMeasurement::followsAveraging);
        IFatChannel& strip = c.response ? static_cast<IFatChannel&> (bench->responseStrip) : bench->spectrumStrip;
        // The strip has to be told its measurement first, since the pick below acts on the one it
        // holds.
        strip.refresh (name);
        ASSERT_EQ (strip.getMeasurementName(), name);

        // The argument is true for the spectrum family and false for transfer functions. The value
        // is read before the pick, because the last check compares against it.
        const auto globalBefore = manager().getDefaultAveragingName (! c.response);
        pick (combo (strip, "CboAvg"), c.pick);
        // Only names the target in a failure message; the checks do not depend on it.
        const auto& where = c.ownAveraging ? id : (c.response ? "AllResponse" : "AllSpectrum");
        EXPECT_EQ (shownAveraging (live (id)->getAveragingName()), c.pick) << where << " " << c.pick;
        // The family's setting changes only when the measurement follows it.
        EXPECT_EQ (shownAveraging (manager().getDefaultAveragingName (! c.response)),
                   c.ownAveraging ? shownAveraging (globalBefore) : juce::String (c.pick)) << where << " " << c.pick;
    }
}

TEST_F (ControlPanels, SmoothingAndBandingPicksRunTheirCommandsAndARefreshRunsNone)
{
    const auto pairId = add (1, "Pair");
    ASSERT_TRUE (pairId.isNotEmpty());
    showTabs ({ "Tab" });
    bench->responseStrip.refresh ("Pair");

    pick (combo (bench->responseStrip, "CboSmoothMag"), "1/6 Oct");
    // True asks for the magnitude smoothing and false for the phase. The number is the menu id, so
    // "1/6 Oct" is 4.
    EXPECT_EQ (live (pairId)->getSmoothingMenuId (true), 4);
    EXPECT_EQ (manager().getDefaultSmoothingName (true), "1/6 Oct");
    pick (combo (bench->responseStrip, "CboSmoothPhase"), "Octave");
    EXPECT_EQ (live (pairId)->getSmoothingMenuId (false), 2);
    // The phase pick must leave the magnitude at its earlier 4, as the two are separate settings.
    EXPECT_EQ (live (pairId)->getSmoothingMenuId (true), 4);

    pick (combo (bench->spectrumStrip, "CboScale"), "1/3");
    // The banding type is the menu id itself, 4 for "1/3", unlike the averagers, whose number is
    // the id less 2.
    EXPECT_EQ (manager().getBandingType(), 4);
    pick (combo (bench->spectrumStrip, "CboScale"), "Oct");
    EXPECT_EQ (manager().getBandingType(), 3);

    // A change made elsewhere: the refresh shows it and notifies nobody, so no command runs.
    ComboCounter counter;
    auto& averaging = combo (bench->responseStrip, "CboAvg");
    averaging.addListener (&counter);
    // Detaches the measurement from its family first, so that the averaging set by its id below
    // belongs to it alone.
    manager().clearFollowsGlobal (pairId, CMeasurement::followsAveraging);
    CCommandAveraging command;
    command.set (createAverage (15), pairId);
    ASSERT_TRUE (command.execute());
    bench->responseStrip.refresh ("Pair");
    EXPECT_EQ (averaging.getText(), "Slow");
    // Had the refresh notified listeners, the strip would have taken it for a user's pick and run
    // a command of its own.
    EXPECT_EQ (counter.count, 0);
    EXPECT_EQ (live (pairId)->getAveragingName(), "Slow");
    // The counter is local to the test and the list lives on in the window, so it has to be taken
    // out before the test ends.
    averaging.removeListener (&counter);

    // The banding shown is always the program's; a type without an item selects none.
    CDataMgr::getInstance()->setBandingScale (6, createBanding (6));
    bench->spectrumStrip.refresh ({});
    // Type 6 set in the data manager is item 6, "1/12". The refresh had an empty measurement name,
    // so the banding shown does not depend on a measurement being there.
    EXPECT_EQ (combo (bench->spectrumStrip, "CboScale").getText(), "1/12");
}

TEST_F (ControlPanels, TheStripsFollowTheFrontTraceButNotALiveAverageOrAnotherTabs)
{
    const auto pairId = add (1, "Pair");
    const auto averageId = add (3, "Pair Avg");
    ASSERT_TRUE (manager().createGroup ("Vantor", "Other", {}) != nullptr);
    const auto farId = add (1, "Far", "Other");
    ASSERT_TRUE (pairId.isNotEmpty() && averageId.isNotEmpty() && farId.isNotEmpty());
    ASSERT_TRUE (group->addContributor ("Pair Avg", "Pair"));

    // The tab keeps "Slow"; the measurement its own "Inf".
    group->setAveraging (1, createAverage (15));
    // Without this the measurement would still follow the tab's "Slow", and the checks below could
    // not tell its own setting from the family's.
    manager().clearFollowsGlobal (pairId, CMeasurement::followsAveraging);
    CCommandAveraging own;
    own.set (createAverage (16), pairId);
    ASSERT_TRUE (own.execute());

    showTabs ({ "Tab", "Other" });
    // Must come before the rows are started, because a measurement on the loopback is refused
    // while the generator is off.
    ASSERT_TRUE (switchGenerator (true));
    ASSERT_EQ (bench->responseRows.getRowNames(), list ({ pairId, averageId }));
    bench->responseRows.startStopAll (true);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return live (pairId)->isRunning(); }, 10000));
    auto& averaging = combo (bench->responseStrip, "CboAvg");

    // The measurement's trace in front: its own averaging.
    row (bench->responseRows, pairId)->bringTraceToFront();
    // With an empty name the strip finds its measurement from the trace in front, which is what
    // this test is about.
    bench->responseStrip.refresh ({});
    EXPECT_EQ (bench->responseStrip.getMeasurementName(), "Pair");
    EXPECT_EQ (averaging.getText(), "Inf");

    // The live average in front: the tab's names stay on show.
    auto* averageRow = row (bench->responseRows, averageId);
    ASSERT_NE (averageRow, nullptr);
    ASSERT_TRUE (averageRow->attachTraceToGraph());
    averageRow->bringTraceToFront();
    bench->responseStrip.refresh ({});
    // "Inf" here would mean that the strip still showed the averaging of "Pair".
    EXPECT_EQ (averaging.getText(), "Slow");

    // A trace of another tab in front: the transfer-function strip ignores it.
    CMeasurementCtrl farRow (CMeasurementCtrl::liveResponse, uuidOf ("Other"), farId, &bench->graph);
    // start() returns the error text, so an empty string means that the measurement started. This
    // row is made by the test itself and belongs to neither panel's list.
    EXPECT_EQ (farRow.start(), "");
    farRow.bringTraceToFront();
    // Moving to the other tab and back makes the strip choose again. With "Tab" set last, the
    // front trace belongs to a different tab, so no name is left and the averaging shown falls
    // back to the tab's "Slow".
    bench->responseStrip.setGroup (uuidOf ("Other"));
    bench->responseStrip.setGroup (uuidOf ("Tab"));
    EXPECT_EQ (bench->responseStrip.getMeasurementName(), "");
    EXPECT_EQ (averaging.getText(), "Slow");
    // The spectrum strip takes any front trace's name.
    bench->spectrumStrip.refresh ({});
    EXPECT_EQ (bench->spectrumStrip.getMeasurementName(), "Far");
    farRow.stop();
}

//==============================================================================
TEST_F (ControlPanels, EachGroupControlShowsItsFamilyInListOrderAndKeepsTheActiveRow)
{
    const auto a = add (0, "Spectrum A");
    const auto b = add (0, "Spectrum B");
    const auto average = add (2, "Spectrum Avg");
    const auto pair = add (1, "Pair");
    const auto pairTwo = add (1, "Pair Two");
    showTabs ({ "Tab" });
    EXPECT_EQ (bench->spectrumRows.getName(), "groupCtrl_0");
    EXPECT_EQ (bench->responseRows.getName(), "groupCtrl_1");
    // The two families were added to one tab, and each list picks out its own, live averages
    // included, in the order of adding.
    EXPECT_EQ (bench->spectrumRows.getRowNames(), list ({ a, b, average }));
    EXPECT_EQ (bench->responseRows.getRowNames(), list ({ pair, pairTwo }));
    EXPECT_EQ (bench->spectrumRows.getViewport().getWidth(), 170);

    // A tab of spectra only: none in the transfer-function panel.
    ASSERT_TRUE (manager().createGroup ("Vantor", "Spectra", {}) != nullptr);
    const auto c = add (0, "C", "Spectra");
    const auto d = add (0, "D", "Spectra");
    const auto e = add (2, "E", "Spectra");
    showTabs ({ "Tab", "Spectra" }, "Spectra");
    EXPECT_EQ (bench->spectrumRows.getRowNames(), list ({ c, d, e }));
    EXPECT_TRUE (bench->responseRows.getRowNames().isEmpty());
    showTabs ({ "Tab", "Spectra" }, "Tab");

    // Rows 7 pixels apart; an active transfer-function row pushes the next one 22 pixels down.
    auto* first = row (bench->responseRows, pair);
    auto* second = row (bench->responseRows, pairTwo);
    ASSERT_TRUE (first != nullptr && second != nullptr);
    // Settles both rows first, so that the position read next is a true inactive baseline.
    for (auto* r : { first, second })
        r->updateActiveState();
    const int inactiveY = second->getY();
    // The first row starts at the top of the list, so the second one's position is just the first
    // one's height and the gap.
    EXPECT_EQ (inactiveY, first->getHeight() + 7);
    ASSERT_TRUE (switchGenerator (true));
    EXPECT_EQ (first->start(), "");
    first->setActive();
    // Waits for the height as well as the state, since the positions checked next depend on the
    // row having grown.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return first->isActive() && first->getHeight() == 73; }, 10000));
    // Active, the first row ends at 73 and the second starts at 80. Moving by 22 means that it
    // stood at 58 before, which makes an inactive first row 51 pixels high.
    EXPECT_EQ (second->getY() - inactiveY, 22);
    // Every row is followed by its gap, the last one too, hence the second 7.
    EXPECT_EQ (bench->responseRows.getViewport().getViewedComponent()->getHeight(), 73 + 7 + second->getHeight() + 7);
    EXPECT_EQ (bench->responseRows.getActiveRowName(), pair);

    // A rebuild makes new rows (marked, since a new row may take the old one's address);
    // the same measurement's row is the active one.
    first->getProperties().set ("madeBeforeRebuild", true);
    // After this call the pointers first and second must not be used any more, so the row is
    // looked up again by its id.
    bench->responsePanel.refreshRows();
    auto* rebuilt = row (bench->responseRows, pair);
    ASSERT_NE (rebuilt, nullptr);
    EXPECT_FALSE (rebuilt->getProperties().contains ("madeBeforeRebuild"));
    EXPECT_TRUE (rebuilt->isActive());
    EXPECT_EQ (bench->responseRows.getActiveRowName(), pair);
    // An unknown id activates the first row.
    bench->responseRows.selectActiveRow ("99:Response");
    EXPECT_EQ (bench->responseRows.getActiveRowName(), pair);
}

TEST_F (ControlPanels, StartShowsEveryRowsErrorOnceTheLastRowsFirstAndStopNever)
{
    // Row 1 on a device that is not there, row 2 on the server's device, row 3 on the loopback
    // while the generator is off.
    auto absent = std::make_unique<SourceRecord> ("Absent", "JACK: Absent");
    absent->rebuildChannels ({ "In 1" }, { 0 }, {}, {}, {});
    absent->setIgnored (false);
    // The data manager takes the source over, and it has to know the source before a measurement
    // can name it as its input.
    ASSERT_TRUE (manager().addSource (std::move (absent)));
    ASSERT_TRUE (manager().createMeasurement ("Tab", 0, 4096, "Gone", "Absent", "In 1", {}, {}));
    const auto gone = group->findMeasurementByName ("Gone")->getId();
    ASSERT_TRUE (manager().createMeasurement ("Tab", 0, 4096, "Desk", "system", manager().getSourceChannelNames ("system")[0], {}, {}));
    const auto desk = group->findMeasurementByName ("Desk")->getId();
    const auto loop = add (0, "Loop");
    showTabs ({ "Tab" });
    ASSERT_EQ (bench->spectrumRows.getRowNames(), list ({ gone, desk, loop }));

    // The texts are taken from the localiser so that the test holds in whatever language is
    // loaded. They must not be empty, or the comparison of the alert below would prove little.
    const auto textA = Localiser::getInstance()->getText ("FailedToStartDevice");
    const auto textB = Localiser::getInstance()->getText ("SignalGeneratorMustBeRunning");
    ASSERT_TRUE (textA.isNotEmpty() && textB.isNotEmpty());

    // Has to exist before the click, or the first start's message would be missed.
    DataMessages messages;
    auto& start = child (bench->spectrumPanel, "BtnStart");
    ASSERT_TRUE (driver->click (start));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! alerts.isEmpty(); }, 10000));
    // The condition can never hold, so this simply lets the message loop run for a while. A second
    // alert, which must not come, would have time to appear.
    runMessageLoopUntil ([] { return false; }, 200);
    // Both errors arrive in one alert. The rows are started from the last to the first, so the
    // loopback's complaint about the generator comes before the absent device's, and the server's
    // device between them adds nothing.
    EXPECT_EQ (alerts, juce::StringArray (textB + "\n" + textA));
    // One measurement message per start: the loop first (refused), the desk, then the absent one.
    EXPECT_EQ (messages.running, list ({ "", desk, desk }));
    // A row that fails does not stop the walk or undo the others: the server's device keeps
    // running between the two refusals.
    EXPECT_EQ (manager().getRunningMeasurementIds(), juce::StringArray (desk));

    alerts.clear();
    ASSERT_TRUE (driver->clickUntil (child (bench->spectrumPanel, "BtnStop"), [&] { return manager().getRunningMeasurementIds().isEmpty(); }, 6000));
    // Again a plain wait, this time so that an alert raised by stopping would be seen.
    runMessageLoopUntil ([] { return false; }, 200);
    EXPECT_TRUE (alerts.isEmpty());
}

TEST_F (ControlPanels, StartWalksRowsByIdAndSkipsRowsARebuildRemoved)
{
    const auto a = add (0, "A");
    const auto b = add (0, "B");
    showTabs ({ "Tab" });
    ASSERT_TRUE (switchGenerator (true));

    // While the walk runs, a measurement's start message rebuilds the list and deletes "A".
    struct Rebuilder : IChangeMessageListener
    {
        Rebuilder (CGroupCtrl& r, const juce::String& id) : rows (r), victim (id) { ChangeMessageHub::getInstance()->addListener (this); }
        ~Rebuilder() override { ChangeMessageHub::getInstance()->removeListener (this); }
        void changeMessageReceived (const CChangeMsg& message) override
        {
            // Acts once, on the first message about a measurement, and ignores those that follow.
            if (done || ! message.hasKey ("Meas"))
                return;
            // Set before the deletion, so that a message sent from inside it cannot enter this
            // branch a second time.
            done = true;
            // Deleted before the rebuild, so that the new list is made without the victim's row.
            CDataMgr::getInstance()->deleteMeasurement (victim);
            rows.rebuildRows();
        }
        CGroupCtrl& rows;
        juce::String victim;
        bool done = false;
    } rebuilder (bench->spectrumRows, a);

    // The walk begins at the last row, so the start message of "B" is the one that deletes "A" and
    // replaces the rows. The walk then comes to the id of "A", finds no row for it and must pass
    // over it without an error.
    bench->spectrumRows.startStopAll (true);
    EXPECT_TRUE (rebuilder.done);
    EXPECT_EQ (bench->spectrumRows.getRowNames(), juce::StringArray (b));
    // Its row was replaced in the middle of the walk, yet the measurement itself goes on running.
    EXPECT_TRUE (live (b)->isRunning());
    EXPECT_TRUE (alerts.isEmpty());
}

//==============================================================================
TEST_F (ControlPanels, PanelButtonsAskForTheirPagesAndTheTabListActivatesTabs)
{
    ASSERT_TRUE (manager().createGroup ("Vantor", "Other", {}) != nullptr);
    ASSERT_TRUE (manager().createGroup ("Vantor", "R:x", {}) != nullptr);
    showTabs ({ "Tab", "Other", "R:x" });
    auto& spectrum = bench->spectrumPanel;
    auto& response = bench->responsePanel;

    // The second panel's tab list sits 25 pixels lower than the first's, at 135 instead of 110,
    // because its strip has one more list.
    struct Expected { CCtrlPanel* panel; const char* name; juce::Rectangle<int> bounds; };
    for (const auto& e : { Expected { &spectrum, "BtnOptions", { 7, 10, 170, 19 } }, Expected { &spectrum, "Lbl", { 7, 110, 50, 20 } },
                           Expected { &spectrum, "CboGroup", { 54, 110, 100, 20 } }, Expected { &spectrum, "BtnConfig", { 157, 110, 20, 20 } },
                           Expected { &spectrum, "MeasCtrls", { 7, 135, 186, 24 } }, Expected { &response, "CboGroup", { 54, 135, 100, 20 } },
                           Expected { &spectrum, "BtnStop", { 2, 0, 84, 18 } }, Expected { &spectrum, "BtnStart", { 86, 0, 84, 18 } },
                           Expected { &response, "BtnStop", { 2, 0, 20, 18 } }, Expected { &response, "BtnStart", { 22, 0, 26, 18 } },
                           Expected { &response, "All Track", { 48, 0, 61, 18 } }, Expected { &response, "No Track", { 109, 0, 61, 18 } } })
        EXPECT_EQ (child (*e.panel, e.name).getBounds(), e.bounds) << e.name;
    // The row tools end at 135 + 24 = 159, and the rows begin 10 pixels below them.
    EXPECT_EQ (bench->spectrumRows.getPosition(), juce::Point<int> (5, 169));
    EXPECT_EQ (bench->responseRows.getBottom(), response.getHeight() - 5);
    EXPECT_EQ (child<juce::Button> (spectrum, "BtnOptions").getButtonText(), "Spectrum");
    EXPECT_EQ (child<juce::Button> (response, "BtnOptions").getButtonText(), "Transfer Function");
    EXPECT_TRUE (child<juce::Button> (response, "BtnStart").isConnectedOnLeft());
    EXPECT_TRUE (child<juce::Button> (response, "BtnStart").isConnectedOnRight());
    EXPECT_FALSE (child<juce::Button> (spectrum, "BtnStart").isConnectedOnRight());

    ASSERT_TRUE (driver->click (child (spectrum, "BtnOptions")));
    ASSERT_TRUE (driver->click (child (response, "BtnOptions")));
    ASSERT_TRUE (driver->click (child (response, "BtnConfig")));
    // Waits for all three requests, because the checks below read them by position, in the order
    // of the clicks.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return configurations.requests.size() == 3; }, 5000));
    EXPECT_EQ (configurations.requests[0]["optionsTab"], "2");
    EXPECT_EQ (configurations.requests[1]["optionsTab"], "3");
    EXPECT_EQ (configurations.requests[2]["groupName"], "Tab");

    // Filling the same list again keeps the selection and activates nothing.
    DataMessages messages;
    auto& tabs = child<juce::ComboBox> (response, "CboGroup");
    showTabs ({ "Tab", "Other", "R:x" });
    runMessageLoopUntil ([] { return false; }, 200);
    EXPECT_EQ (tabs.getText(), "Tab");
    EXPECT_TRUE (messages.activated.isEmpty());

    // A user picks "Other" in the list: the data manager activates it.
    ASSERT_TRUE (driver->click (tabs));
    // Gives the popup time to open and take the keyboard; keys sent earlier would not reach the
    // list.
    runMessageLoopUntil ([] { return false; }, 300);
    ASSERT_TRUE (driver->key ("Down"));
    ASSERT_TRUE (driver->key ("Return"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! messages.activated.isEmpty(); }, 5000));
    EXPECT_EQ (messages.activated, juce::StringArray ("Other"));

    // A local tab named "R:x" is shown and activated as it is called.
    EXPECT_EQ (tabs.getItemText (2), "R:x");
    // An item's id is its position plus one, so the third tab has id 3. The notification is
    // synchronous, so the activation can be read without running the message loop.
    tabs.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (messages.activated[messages.activated.size() - 1], "R:x");

    // A remote tab is shown without its prefix and activated with it.
    auto* remote = manager().createGroup ("Vantor", "R:far", {});
    ASSERT_NE (remote, nullptr);
    // Set before the tabs are shown again, because this flag and not the name decides whether the
    // prefix is cut off: the local "R:x" keeps its own.
    remote->setRemote (true);
    showTabs ({ "Tab", "Other", "R:x", "R:far" });
    EXPECT_EQ (tabs.getItemText (3), "far");
    tabs.setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (messages.activated[messages.activated.size() - 1], "R:far");
    // Choosing the tab already shown does nothing.
    const int before = messages.activated.size();
    tabs.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (messages.activated.size(), before);

    // With notifications off the configure button is disabled and options clicks are ignored.
    for (auto* panel : panels())
        panel->setNotificationsEnabled (false);
    EXPECT_FALSE (child (response, "BtnConfig").isEnabled());
    ASSERT_TRUE (driver->click (child (response, "BtnOptions")));
    runMessageLoopUntil ([] { return false; }, 200);
    // Still the three requests from before, so the click on the options button has added none.
    EXPECT_EQ (configurations.requests.size(), 3);
}

TEST_F (ControlPanels, AllTrackTurnsTrackingOnForTheTabsTransferFunctions)
{
    const auto pair = add (1, "Pair");
    const auto pairTwo = add (1, "Pair Two");
    ASSERT_TRUE (manager().createGroup ("Vantor", "Empty", {}) != nullptr);
    showTabs ({ "Tab", "Empty" });
    auto& response = bench->responsePanel;

    ASSERT_TRUE (driver->click (child (response, "All Track")));
    // Both measurements must change, so a panel that reached only its active row would fail here.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return live (pair)->isDelayTracking() && live (pairTwo)->isDelayTracking(); }, 5000));
    ASSERT_TRUE (driver->click (child (response, "No Track")));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! live (pair)->isDelayTracking() && ! live (pairTwo)->isDelayTracking(); }, 5000));

    // A tab of no measurements: nothing to track, nothing changes elsewhere.
    showTabs ({ "Tab", "Empty" }, "Empty");
    // Created after the tab change, so that only messages caused by the call below are counted.
    DataMessages messages;
    response.setDelayTrackingForGroup (true);
    runMessageLoopUntil ([] { return false; }, 100);
    EXPECT_TRUE (messages.running.isEmpty());
    // Tracking was left off by "No Track", so a call that reached into the tab not on show would
    // turn this true.
    EXPECT_FALSE (live (pair)->isDelayTracking());
}

TEST_F (ControlPanels, StartAndStopImagesTakeTheSchemesColours)
{
    showTabs ({ "Tab" });
    for (const auto& scheme : { ColorSchemeController::defaultDarkName, ColorSchemeController::defaultLightName })
    {
        ASSERT_TRUE (schemes.selectScheme (scheme));
        // Tells the open window's components that the colours have changed; the wait after it lets
        // them repaint before the screenshot is taken.
        window->getWindow().sendLookAndFeelChange();
        runMessageLoopUntil ([] { return false; }, 200);
        const auto shot = screenshot ((scheme == ColorSchemeController::defaultDarkName ? "PanelsDark" : "PanelsLight"));
        for (auto* panel : panels())
        {
            // The points tested follow the button's width. In the spectrum panel Start is 84 wide,
            // so its pixel is (39, 9); in the transfer-function panel it is 26 wide and the pixel
            // is (10, 9). Stop is sampled at (42, 9) and (10, 9).
            auto& start = child (*panel, "BtnStart");
            auto& stop = child (*panel, "BtnStop");
            // Inside the triangle from (w/2 - 6, 5) to (w/2 + 6, 9), and the 8 x 8 square's centre.
            EXPECT_EQ (pixelAt (shot, start, { start.getWidth() / 2 - 3, 9 }), lookAndFeel.findColour (CCtrlPanel::startColourId)) << scheme;
            EXPECT_EQ (pixelAt (shot, stop, { stop.getWidth() / 2, 9 }), lookAndFeel.findColour (CCtrlPanel::stopColourId)) << scheme;
            // The frame's rim and the fill inside it.
            EXPECT_EQ (pixelAt (shot, *panel, { 0, 60 }), lookAndFeel.findColour (CCtrlPanel::frameColourId)) << scheme;
            // At a height of 60 the strip lies alongside, but it starts at x = 5, so x = 3 still
            // shows the panel's own fill.
            EXPECT_EQ (pixelAt (shot, *panel, { 3, 60 }), lookAndFeel.findColour (CCtrlPanel::fillColourId)) << scheme;
        }
    }
    // The light scheme was selected last, so this is its start colour.
    EXPECT_EQ (lookAndFeel.findColour (CCtrlPanel::startColourId), juce::Colour (0xFF1E1E1E));
}

TEST_F (ControlPanels, StartAndStopRunTheTabsTransferFunctionsWithTheirTracesInTheGraph)
{
    const auto pair = add (1, "Pair");
    const auto pairTwo = add (1, "Pair Two");
    showTabs ({ "Tab" });
    ASSERT_TRUE (switchGenerator (true));

    // Running and having a trace in the graph are checked separately, and for both rows, since a
    // measurement could run without its curve being on show.
    ASSERT_TRUE (driver->clickUntil (child (bench->responsePanel, "BtnStart"), [&] {
        return live (pair)->isRunning() && live (pairTwo)->isRunning()
            && bench->graph.hasTrace (live (pair)->getTraceId()) && bench->graph.hasTrace (live (pairTwo)->getTraceId());
    }, 6000));
    EXPECT_TRUE (bench->graph.isTraceVisible (live (pair)->getTraceId()));
    EXPECT_TRUE (alerts.isEmpty());
    // Leaves time for curves to be drawn. The screenshot that follows is kept for looking at and
    // is not checked.
    runMessageLoopUntil ([] { return false; }, 500);
    screenshot ("ResponsePanelRunning");

    ASSERT_TRUE (driver->clickUntil (child (bench->responsePanel, "BtnStop"), [&] { return manager().getRunningMeasurementIds().isEmpty(); }, 6000));
    // Asks the row as well as the data manager, as the row keeps its own view of whether it runs.
    EXPECT_FALSE (row (bench->responseRows, pair)->isRunning());
    EXPECT_TRUE (alerts.isEmpty());
}
