// The table of a tab's measurements in a real top-level window, driven with xdotool: its rows
// and separator, the keyboard passing the separator, the arrows kept within a family,
// "Delete" after its question, a double click that opens without editing, the slow second
// click that edits a name under the name rules, and the "New" shortcuts.

#include "DialogFixture.h"

#include "data/MeasurementGroup.h"
#include "ui/configurator/CNewMeasDlg.h"
#include "ui/configurator/ConfigMeasurementGroupTable.h"
#include "ui/configurator/ConfigMeasurementNameHandler.h"

namespace vantor::test
{
namespace
{
// Takes the place of the page as the table's listener and writes each call down as one string, in
// the order of the calls, such as "opened " followed by the id. The strings pile up until a test
// clears them, so a test clears them before the step it wants to look at.
struct RecordingPage : ConfigMeasurementGroupTable::Listener
{
    void groupTableChanged() override { events.add ("changed"); }
    void groupTableOrderChanged() override { events.add ("order"); }
    void groupTableMeasurementSelected (const juce::String& id) override { events.add ("selected " + id); }
    void groupTableMeasurementOpened (const juce::String& id) override { events.add ("opened " + id); }
    juce::StringArray events;
};

// Shows the table alone, without the page around it, so what it reports is read from the recorded
// events. The "Stage" tab gives rows 0 and 1 to transfer functions, row 2 to the separator and
// rows 3 to 5 to spectra; the tests use these numbers directly, so a change to the measurements
// made in SetUp shifts them all.
class MeasurementGroupTable : public ConfigDialogTest
{
protected:
    void SetUp() override
    {
        ConfigDialogTest::SetUp();
        // The base SetUp can skip the test, but that returns from the base function alone.
        if (IsSkipped())
            return;
        scan ({ deviceWithInputs ("Quad", 4) });
        manager().init();
        ASSERT_NE (manager().createGroup ("Vantor", "Stage", {}), nullptr);
        ASSERT_NE (manager().createGroup ("Vantor", "Spectra", {}), nullptr);
        // Type 1 with a reference channel makes a transfer function; type 0 below, with an empty
        // reference, makes a spectrum.
        for (const auto& [name, channel, reference] : { std::tuple { "Main L", "In 1", "In 2" }, std::tuple { "Main R", "In 3", "In 2" } })
            ASSERT_TRUE (manager().createMeasurement ("Stage", 1, 16384, name, "Quad", channel, "Quad", reference));
        for (const auto* name : { "Kick", "Snare", "Hat" })
            ASSERT_TRUE (manager().createMeasurement ("Stage", 0, 16384, name, "Quad", "In 4", {}, {}));
        // A tab with a single family, for the case without a separator.
        ASSERT_TRUE (manager().createMeasurement ("Spectra", 0, 16384, "Vocal", "Quad", "In 1", {}, {}));

        table = std::make_unique<ConfigMeasurementGroupTable>();
        table->setListener (&page);
        table->setGroupNumber (group ("Stage").getRunningNumber());
        table->setSize (584, 300);
        window = std::make_unique<ShowingWindow> ("Group Table", *table);
        driver = &drive (*window);
    }

    void TearDown() override
    {
        // The window was handed the table by reference, so it has to go first.
        window.reset();
        table.reset();
        // The dialog's last choices outlive the dialog itself, so they are dropped here to keep
        // one test from changing what the next one opens with.
        CNewMeasDlg::forgetLastChoices();
        ConfigDialogTest::TearDown();
    }

    // The group has to exist, as the result is dereferenced unchecked.
    MeasurementGroup& group (const juce::String& name) { return *manager().findGroup (name); }
    // Looks in "Stage" alone. An id stays with its measurement when the row moves or is renamed,
    // which is why the events are compared by id.
    juce::String idOf (const juce::String& name) { return group ("Stage").getMeasurementIdForName (name); }
    juce::TableListBox& list() { return table->getList(); }

    juce::Point<int> cell (int row, int column)
    {
        // JUCE takes the column before the row, the other way round from this helper. The cell is
        // relative to the list and is converted to the window, where the driver clicks.
        return window->getLocalArea (&list(), list().getCellPosition (column, row, true)).getCentre();
    }

    // Puts the table's rows into one string, with "-" for the separator, whose id is empty: "Main
    // L,Main R,-,Kick,Snare,Hat". The ids are looked up in "Stage", so the table has to be showing
    // that tab.
    juce::String rowNames()
    {
        juce::StringArray names;
        for (int row = 0; row < list().getNumRows(); ++row)
        {
            const auto id = table->getMeasurementIdForRow (row);
            names.add (id.isEmpty() ? "-" : group ("Stage").findMeasurementById (id)->getName());
        }
        return names.joinIntoString (",");
    }

    juce::Button& button (const juce::String& text)
    {
        for (auto* child : table->getChildren())
            if (auto* found = dynamic_cast<juce::Button*> (child); found != nullptr && found->getButtonText() == text)
                return *found;
        // The arrows are found by direction instead of text, so the tests ask for them as "up" and
        // "down".
        for (auto* child : table->getChildren())
            if (auto* arrow = dynamic_cast<DirectionButton*> (child))
                if ((text == "up") == (arrow->getDirection() == DirectionButton::up))
                    return *arrow;
        throw std::runtime_error ("no button " + text.toStdString());
    }

    /** Clicks the row's cell until the row is the only one selected. */
    void selectByClick (int row)
    {
        // A row that is already the sole selection gets no click; a row selected along with others
        // does, to reduce the selection to it.
        for (int attempt = 0; attempt < 3 && ! (list().getNumSelectedRows() == 1 && list().isRowSelected (row)); ++attempt)
        {
            // Clicks the type column, because a second click in the name column would start
            // editing the name.
            driver->click (cell (row, ConfigMeasurementGroupTable::typeColumn));
            runMessageLoopUntil ([&] { return list().isRowSelected (row); }, 2000);
        }
        ASSERT_TRUE (list().isRowSelected (row));
    }

    RecordingPage page;
    std::unique_ptr<ConfigMeasurementGroupTable> table;
    std::unique_ptr<ShowingWindow> window;
    XDriver* driver = nullptr;
};
}

//==============================================================================
TEST_F (MeasurementGroupTable, RowsShowTransferFunctionsThenSpectraWithOneSeparator)
{
    EXPECT_EQ (rowNames(), "Main L,Main R,-,Kick,Snare,Hat");
    // Two transfer functions take rows 0 and 1, so the separator is row 2.
    EXPECT_EQ (table->getSeparatorRow(), 2);
    driver->screenshot (artefacts, "groupTableRows");

    // Only spectra: no separator; an unknown tab: no rows.
    table->setGroupNumber (group ("Spectra").getRunningNumber());
    EXPECT_EQ (list().getNumRows(), 1);
    EXPECT_EQ (table->getSeparatorRow(), -1);
    // A number that none of the tabs made here is expected to have.
    table->setGroupNumber (9999);
    EXPECT_EQ (list().getNumRows(), 0);
}

TEST_F (MeasurementGroupTable, TheKeyboardPassesTheSeparatorAndTheArrowsKeepAFamily)
{
    selectByClick (1);
    EXPECT_FALSE (button ("down").isEnabled()) << "the last transfer function stays in its family";
    EXPECT_TRUE (button ("up").isEnabled());

    // Row 1 is the last transfer function; the next row, 2, is the separator, so the selection has
    // to land on 3. "Up" further down makes the same jump back, from 3 to 1.
    ASSERT_TRUE (driver->key ("Down"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return list().isRowSelected (3); }));
    EXPECT_FALSE (list().isRowSelected (2));
    EXPECT_FALSE (button ("up").isEnabled()) << "the first spectrum";
    EXPECT_TRUE (button ("down").isEnabled());
    EXPECT_TRUE (page.events.contains ("selected " + idOf ("Kick")));

    ASSERT_TRUE (driver->key ("Up"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return list().isRowSelected (1); }));
    EXPECT_EQ (list().getNumSelectedRows(), 1);

    // Down arrow on "Kick": it changes place with "Snare" and stays selected.
    selectByClick (3);
    page.events.clear();
    // The condition names the exact order, so the clicking stops after one step; another click
    // would move "Kick" past "Hat" too.
    ASSERT_TRUE (driver->clickUntil (button ("down"), [&] { return rowNames() == "Main L,Main R,-,Snare,Kick,Hat"; }));
    // The selection goes with the measurement, from row 3 to row 4.
    EXPECT_TRUE (list().isRowSelected (4));
    EXPECT_TRUE (page.events.contains ("order"));

    // Two rows selected: no arrows.
    ASSERT_TRUE (driver->key ("shift+Down"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return list().getNumSelectedRows() == 2; }));
    EXPECT_FALSE (button ("up").isEnabled());
    EXPECT_FALSE (button ("down").isEnabled());
    EXPECT_TRUE (button ("Delete").isEnabled());
}

TEST_F (MeasurementGroupTable, DeleteRemovesTheSelectedRowsOnlyAfterOk)
{
    selectByClick (0);
    ASSERT_TRUE (driver->key ("shift+Down"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return list().getNumSelectedRows() == 2; }));

    // "Escape" comes first, as it has to leave both rows for the "Return" pass. Once the two
    // transfer functions are gone one family is left, so the separator goes as well.
    for (const auto& [answer, expected] : { std::pair { "Escape", "Main L,Main R,-,Kick,Snare,Hat" }, std::pair { "Return", "Kick,Snare,Hat" } })
    {
        // Cleared on each pass, so the check for "changed" sees the events of this answer alone.
        page.events.clear();
        ASSERT_TRUE (driver->clickUntil (button ("Delete"), [] { return findAlertWindow() != nullptr; }));
        auto* alert = findAlertWindow();
        EXPECT_TRUE (lookAndFeel.alerts.contains ("Vantor v8|" + ConfigMeasurementGroupTable::deleteQuestion + "|2"));
        XDriver alertDriver (*alert);
        ASSERT_TRUE (alertDriver.focus());
        ASSERT_TRUE (alertDriver.key (answer));
        ASSERT_TRUE (runMessageLoopUntil ([] { return findAlertWindow() == nullptr; }));
        EXPECT_EQ (rowNames(), expected) << answer;
        // Checks both directions: a report after "Return" and none after "Escape". The
        // juce::String makes this a comparison of text; two plain char pointers would be compared
        // by address.
        EXPECT_EQ (page.events.contains ("changed"), juce::String (answer) == "Return");
        driver->focus();
    }
}

TEST_F (MeasurementGroupTable, ADoubleClickOpensWithoutEditingAndASlowSecondClickEditsTheName)
{
    selectByClick (3);
    // From here on the events are not cleared again: the rename check below reads the id from the
    // first one.
    page.events.clear();
    ASSERT_TRUE (driver->doubleClick (cell (3, ConfigMeasurementGroupTable::nameColumn)));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return page.events.contains ("opened " + idOf ("Kick")); }));
    // Waits past the edit delay, so an edit started by one of the two clicks would be open by now.
    runMessageLoopFor (ConfigMeasurementGroupTable::editDelayMs + 300);
    EXPECT_FALSE (table->isEditingName());

    // A second click on the name of the row clicked last: the editor after the delay.
    for (int attempt = 0; attempt < 3 && ! table->isEditingName(); ++attempt)
    {
        // Row 3 is still the row clicked last, so one click on its name is enough to start the
        // delay.
        driver->click (cell (3, ConfigMeasurementGroupTable::nameColumn));
        runMessageLoopUntil ([&] { return table->isEditingName(); }, 2000);
    }
    ASSERT_TRUE (table->isEditingName());
    auto* editor = findNamed<juce::TextEditor> (*table, "TxtMeasName");
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getText(), "Kick");
    driver->screenshot (artefacts, "groupTableNameEditor");

    // The name of another row of the tab in other letters: refused, the editor stays.
    ASSERT_TRUE (driver->key ("ctrl+a"));
    ASSERT_TRUE (driver->type ("snare"));
    ASSERT_TRUE (driver->key ("Return"));
    ASSERT_TRUE (runMessageLoopUntil ([] { return bubbleShows (ConfigMeasurementNameHandler::takenNameText); }));
    EXPECT_TRUE (table->isEditingName());
    EXPECT_EQ (rowNames(), "Main L,Main R,-,Kick,Snare,Hat");

    // Blanks around a new name are not kept.
    ASSERT_TRUE (driver->key ("ctrl+a"));
    ASSERT_TRUE (driver->type ("  Sub  "));
    ASSERT_TRUE (driver->key ("Return"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! table->isEditingName(); }));
    // "Kick" is no longer a name in the tab, so the id comes from the first event, "opened " plus
    // the id, with the prefix cut off.
    EXPECT_EQ (group ("Stage").findMeasurementById (page.events[0].fromFirstOccurrenceOf ("opened ", false, false))->getName(), "Sub");
    EXPECT_TRUE (page.events.contains ("changed"));

    // Escape leaves the name as it was.
    for (int attempt = 0; attempt < 3 && ! table->isEditingName(); ++attempt)
    {
        driver->click (cell (3, ConfigMeasurementGroupTable::nameColumn));
        runMessageLoopUntil ([&] { return table->isEditingName(); }, 2000);
    }
    ASSERT_TRUE (table->isEditingName());
    // No Ctrl+A is needed: whatever the editor holds is dropped by Escape.
    ASSERT_TRUE (driver->type ("Other"));
    ASSERT_TRUE (driver->key ("Escape"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! table->isEditingName(); }));
    EXPECT_EQ (rowNames(), "Main L,Main R,-,Sub,Snare,Hat");
}

TEST_F (MeasurementGroupTable, TheNewShortcutsOpenTheDialogOfTheirKindForTheTab)
{
    for (const auto& [keys, title] : { std::pair { "ctrl+t", "New TF Measurement" }, std::pair { "ctrl+s", "New Spectrum Measurement" } })
    {
        page.events.clear();
        CNewMeasDlg* dialog = nullptr;
        // Stops once a dialog is found, so the shortcut is not sent again while one is open.
        for (int attempt = 0; attempt < 3 && dialog == nullptr; ++attempt)
        {
            driver->focus();
            driver->key (keys);
            // The condition also stores the dialog, so the pointer is set when the wait ends well.
            runMessageLoopUntil ([&] {
                dialog = dynamic_cast<CNewMeasDlg*> (juce::Component::getCurrentlyModalComponent());
                return dialog != nullptr && dialog->isShowing();
            }, 2000);
        }
        ASSERT_NE (dialog, nullptr) << keys;
        EXPECT_EQ (dialog->getName(), title);
        XDriver dialogDriver (*dialog);
        ASSERT_TRUE (dialogDriver.focus());
        // The first Escape may only close the name field's suggestions.
        auto gone = [] { return juce::Component::getCurrentlyModalComponent() == nullptr; };
        // Looks before each key whether the dialog has gone, so no Escape is sent after it has
        // closed.
        for (int attempt = 0; attempt < 3 && ! gone(); ++attempt)
            if (dialogDriver.key ("Escape"))
                runMessageLoopUntil (gone, 1500);
        ASSERT_TRUE (gone());
        // The dialog was cancelled, and the table still reports a change: the listener hears of
        // the dialog's end, not of a new measurement.
        EXPECT_TRUE (page.events.contains ("changed")) << "the dialog's end is reported";
    }
}
}
