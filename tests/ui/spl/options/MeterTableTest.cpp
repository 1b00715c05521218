// The meter table as a user edits it: row numbers, names typed cell after cell, calibration
// entries that skip a calibrated meter and never erase an offset, and a device chosen in a row.

#include "OptionsFixture.h"

#include "ui/spl/BroadbandMeterMeterTable.h"

using BroadbandMeter::TableList;

namespace vantor::test
{
namespace
{
class MeterTableTest : public SplOptionsTest
{
protected:
    /** Row 0 on the desk's "Mic", row 1 on the 10EaZy meter, row 2 on the desk's "In 2". */
    MeterTableTest()
    {
        controller.setMeterGrid (3, 1);
        controller.setMeterDevice (0, deskId, false);
        controller.setMeterDevice (1, meterId, false);
        controller.setMeterDevice (2, deskId, false);
        controller.setMeterChannel (2, 1, false);
    }

    void SetUp() override
    {
        list = std::make_unique<BroadbandMeter::MeterTable> (controller);
        list->setSize (791, 155);
        show (*list, "Meter Table");
        ASSERT_TRUE (runMessageLoopUntil ([this] { return table().getCellComponent (TableList::deviceColumn, 2) != nullptr; }));
    }

    ~MeterTableTest() override
    {
        driver.reset();
        window.reset();
        list.reset();
    }

    TableList& table() { return list->getTable(); }
    juce::Point<int> cellCentre (int row, int column)
    {
        return window->getLocalPoint (&table(), table().getCellPosition (column, row, true).getCentre());
    }
    bool editorOpenOn (int row, int column)
    {
        auto& editor = table().getEditor();
        return editor.isOpen() && editor.getEditingRow() == row && editor.getEditingColumn() == column;
    }

    std::unique_ptr<BroadbandMeter::MeterTable> list;
};

TEST_F (MeterTableTest, RowsShowTheirNumberNameAndCalibration)
{
    EXPECT_EQ (table().getCellText (0, TableList::meterColumn), "1  ");
    EXPECT_EQ (table().getCellText (2, TableList::meterColumn), "3  ");
    EXPECT_EQ (table().getCellText (0, TableList::nameColumn), "Mic");
    EXPECT_EQ (table().getCellText (0, TableList::calibrateColumn), "94.00");
    driver->screenshot (artefacts, "meter-table");
}

TEST_F (MeterTableTest, ReturnInANameCellStoresAndMovesDownThenClosesOnTheLastRow)
{
    ASSERT_TRUE (driver->click (cellCentre (0, TableList::nameColumn)));
    ASSERT_TRUE (runMessageLoopUntil ([this] { return editorOpenOn (0, TableList::nameColumn); }));
    ASSERT_TRUE (driver->key ("ctrl+a") && driver->type ("Front") && driver->key ("Return"));
    ASSERT_TRUE (runMessageLoopUntil ([this] { return editorOpenOn (1, TableList::nameColumn); }));
    EXPECT_EQ (controller.getMeterName (0), "Front");
    ASSERT_TRUE (driver->key ("Return"));
    ASSERT_TRUE (runMessageLoopUntil ([this] { return editorOpenOn (2, TableList::nameColumn); }));
    ASSERT_TRUE (driver->key ("ctrl+a") && driver->type ("Back") && driver->key ("Return"));
    ASSERT_TRUE (runMessageLoopUntil ([this] { return ! table().getEditor().isOpen(); }));
    EXPECT_EQ (controller.getMeterName (2), "Back");
}

TEST_F (MeterTableTest, CalibrationEntriesSkipTheMeterAndNeverEraseAnOffset)
{
    // The 10EaZy keeps its own calibration: no editor on its cell.
    ASSERT_TRUE (driver->click (cellCentre (1, TableList::calibrateColumn)));
    runMessageLoopFor (600);   // longer than a double click: the next click is one of its own
    EXPECT_FALSE (table().getEditor().isOpen());

    // An emptied cell stores nothing (0 would end the channel's calibration and its logging),
    // and Return moves past the meter's row.
    ASSERT_TRUE (driver->click (cellCentre (0, TableList::calibrateColumn)));
    ASSERT_TRUE (runMessageLoopUntil ([this] { return editorOpenOn (0, TableList::calibrateColumn); }));
    ASSERT_TRUE (driver->key ("ctrl+a") && driver->key ("BackSpace") && driver->key ("Return"));
    ASSERT_TRUE (runMessageLoopUntil ([this] { return editorOpenOn (2, TableList::calibrateColumn); }));
    EXPECT_FLOAT_EQ (controller.getMeterCalibrationOffset (0), 94.0f);

    ASSERT_TRUE (driver->key ("ctrl+a") && driver->type (".") && driver->key ("Return"));
    ASSERT_TRUE (runMessageLoopUntil ([this] { return ! table().getEditor().isOpen(); }));
    EXPECT_FLOAT_EQ (controller.getMeterCalibrationOffset (2), 0.0f);

    ASSERT_TRUE (driver->click (cellCentre (0, TableList::calibrateColumn)));
    ASSERT_TRUE (runMessageLoopUntil ([this] { return editorOpenOn (0, TableList::calibrateColumn); }));
    ASSERT_TRUE (driver->key ("ctrl+a") && driver->type ("96.5") && driver->key ("Return"));
    ASSERT_TRUE (runMessageLoopUntil ([this] { return std::abs (controller.getMeterCalibrationOffset (0) - 96.5f) < 0.001f; }));
}

TEST_F (MeterTableTest, ChoosingADeviceRefillsTheRowsChannels)
{
    auto* devices = dynamic_cast<BroadbandMeter::ComboBoxContainer*> (table().getCellComponent (TableList::deviceColumn, 1));
    auto* channels = dynamic_cast<BroadbandMeter::ComboBoxContainer*> (table().getCellComponent (TableList::channelColumn, 1));
    ASSERT_NE (devices, nullptr);
    ASSERT_NE (channels, nullptr);
    EXPECT_EQ (channels->getComboBox().getText(), "SPL");
    devices->getComboBox().setSelectedId (deskId, juce::sendNotificationSync);
    EXPECT_EQ (controller.getMeterDevice (1), deskId);
    EXPECT_EQ (channels->getComboBox().getNumItems(), 2);
    EXPECT_EQ (channels->getComboBox().getText(), "Mic");   // the desk's first enabled channel
}
}
}
