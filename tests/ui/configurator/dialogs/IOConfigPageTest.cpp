// The "I-O Config" page in a real top-level window over scripted devices, driven with xdotool:
// the device table (names, status, "Use" clicks and what they report), the channel panel
// (names, offsets, microphones, "Use" and its header, meters) and the page's measurements and
// sample rate.

#include "DialogFixture.h"

#include "XScreen.h"
#include "app/ConfigKeys.h"
#include "audio/SignalGeneratorEngine.h"
#include "data/CMeasurementLive.h"
#include "traces/CComboBox.h"
#include "ui/configurator/ConfigIO.h"
#include "ui/configurator/Configurator.h"
#include "ui/configurator/DeviceTableCells.h"
#include "ui/configurator/MeterContainer.h"
#include "WindowListFake.h"

namespace vantor::test
{
namespace
{
/** One main window "Vantor" whose tab in front is "Main". */
class OneWindow : public WindowListFake
{
public:
    // The window and tab named here match the group that the page fixture creates, so spectra made
    // by the page land in "Main".
    juce::String getActiveWindowName() override { return "Vantor"; }
    juce::String getActiveTab() override { return "Main"; }
    void bringToFront (const juce::String&) override {}
    juce::StringArray getWindowNames (bool) override { return { "Vantor" }; }
    juce::StringArray getTabNames (const juce::String&) override { return { "Main" }; }
};

// Tables: a 1-pixel outline, a 26-pixel header, rows of 22 pixels.
constexpr int headerHeight = 26, rowHeight = 22;

/** The middle of a row at that x of a table, in the coordinates of the window's content. */
juce::Point<int> cellPoint (juce::Component& table, int x, int row)
{
    // The difference of the screen positions turns table coordinates into window coordinates. For
    // row 1 the y within the table is 1 + 26 + 22 + 11 = 60.
    return table.getScreenPosition() - table.getTopLevelComponent()->getScreenPosition()
           + juce::Point<int> (1 + x, 1 + headerHeight + row * rowHeight + rowHeight / 2);
}

/** A popup menu (of a combo box) is open: it is the modal component in front. */
bool menuOpen()
{
    // Counts every modal component, so an open alert box would also give true.
    return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0;
}

/** The x of the middle of a column of the table. */
int columnMiddle (juce::TableListBox& table, int columnId)
{
    // The flag asks for the index among the visible columns, which is how getColumnPosition
    // counts.
    return table.getHeader().getColumnPosition (table.getHeader().getIndexOfColumnId (columnId, true)).getCentreX();
}

// Fixture for the page tests. A test first adds its source records, then calls showPage, and after
// that drives the window through driver() and clickUntil. Tests that need another window content
// build the window themselves and call drive.
class IOConfigPage : public ConfigDialogTest
{
protected:
    void SetUp() override
    {
        ConfigDialogTest::SetUp();
        if (IsSkipped())
            return;
        // Scanning makes the devices present but the tests add the records themselves, so the
        // tables list just the devices a test asks for.
        scan ({ deviceWithInputs ("Desk", 2, 2), deviceWithInputs ("Wall", 3, 2), deviceWithInputs ("Side", 1),
                deviceWithInputs ("Eight", 8) });
        manager().setGlobalSampleRate (48000, 24);
        // The page puts new spectra into the tab in front, "Main", so that group has to exist
        // before a device is enabled.
        ASSERT_NE (manager().createGroup ("Vantor", "Main", {}), nullptr);
    }

    void TearDown() override
    {
        // The window shows the page without owning it and therefore goes first. The generator
        // engine follows once the page is gone.
        window.reset();
        page.reset();
        SignalGeneratorEngine::deleteInstance();
        ConfigDialogTest::TearDown();
    }

    // Adds an input record whose channels get the indices 0, 1, 2 and so on. The manager takes
    // ownership, and the returned reference is to its record, valid until the source is removed.
    SourceRecord& addSource (const juce::String& name, const juce::String& device, const juce::StringArray& channels,
                             bool ignored = false)
    {
        juce::Array<int> indices;
        for (int i = 0; i < channels.size(); ++i)
            indices.add (i);
        auto record = std::make_unique<SourceRecord> (name, "Scripted: " + device);
        record->rebuildChannels (channels, indices, {}, {}, {});
        // Set before the record is handed over, so a device added as ignored is never in the
        // manager as an enabled one.
        record->setIgnored (ignored);
        EXPECT_TRUE (manager().addSource (std::move (record)));
        return *manager().findSourceByDeviceName ("Scripted: " + device);
    }

    // Builds the page and waits until its window is on the screen. Records should be added before
    // this call. The ASSERT leaves this function but not the calling test.
    void showPage()
    {
        page = std::make_unique<ConfigIO> (windows);
        page->setSize (811, 543);
        window = std::make_unique<ShowingWindow> ("I-O Config", *page);
        ASSERT_TRUE (runMessageLoopUntil ([&] { return window->isShowing() && window->getPeer() != nullptr; }));
        drive (*window);
    }

    // The driver made last, which belongs to the window under test. It needs an earlier showPage
    // or drive, since the list is empty before that.
    XDriver& driver() { return *drivers.back(); }

    /** Clicks there and waits for the effect, clicking again when a click was lost. */
    bool clickUntil (juce::Point<int> point, const std::function<bool()>& effect)
    {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            // The focus is taken again at every attempt, since an alert box may have had it in
            // between. A repeat is a real second click, so on a toggle the effect has to show
            // within the 3 s.
            driver().focus();
            if (driver().click (point) && runMessageLoopUntil (effect, 3000))
                return true;
        }
        return false;
    }

    /** Types into whatever has the focus and takes it with Return. */
    bool typeAndReturn (const juce::String& text)
    {
        // There is no target of its own: the caller must have put the focus into the right editor.
        // Select-all makes the text replace what was there.
        return driver().key ("ctrl+a") && driver().type (text) && driver().key ("Return");
    }

    juce::TextEditor* editorIn (juce::TableListBox& table, int columnId, int row)
    {
        // Looks inside the cell's component, because the editor may be wrapped in another one. The
        // column is given by its id, not its position.
        return DeviceTableCells::contained<juce::TextEditor> (table.getCellComponent (columnId, row));
    }

    juce::StringArray spectraIn (const juce::String& tab)
    {
        juce::StringArray names;
        // An unknown tab gives an empty list. The loop ends at the null after the last
        // measurement, and other kinds are skipped. The names keep the group's order, which the
        // tests compare too.
        if (auto* group = manager().findGroupByName (tab))
            for (int i = 0; auto* member = group->getMeasurementList().getMeasurement (i); ++i)
                if (member->getKind() == CMeasurement::spectrum)
                    names.add (member->getName());
        return names;
    }

    // The page is built on a reference to this list, so it is declared first and destroyed last.
    OneWindow windows;
    std::unique_ptr<ConfigIO> page;
    std::unique_ptr<ShowingWindow> window;
};

//==============================================================================
TEST_F (IOConfigPage, TheDeviceTableShowsStatusAndRefusesAClashingOrEmptyFriendlyName)
{
    addSource ("Desk", "Desk", { "In 1", "In 2" });
    // "Wall" is ignored, yet its name still counts as taken when "wall" is typed for the other
    // device.
    addSource ("Wall", "Wall", { "In 1", "In 2" }, true);
    showPage();
    auto& devices = page->getInputTable();
    ASSERT_EQ (devices.getNumDevices(), 2);
    auto& table = devices.getTable();
    const int nameX = columnMiddle (table, CConfigDevices::friendlyNameColumn);

    // Another device's name in another case, then an empty one: the alert, nothing renamed.
    for (const juce::String typed : { "wall", "   " })
    {
        // Emptied for each name, so that an alert from the first round cannot satisfy the check in
        // the second.
        lookAndFeel.alerts.clear();
        now += 2000;   // the same alert text is not shown twice within a second
        ASSERT_TRUE (clickUntil (cellPoint (table, nameX, 0), [&] { return editorIn (table, 3, 0)->hasKeyboardFocus (true); }));
        ASSERT_TRUE (typeAndReturn (typed));
        ASSERT_TRUE (answerAlertWithReturn()) << "no alert for \"" << typed << "\"";
        EXPECT_TRUE (alerted ("InvalidDeviceName")) << typed;
        // Looked up by the device name, which a change of the friendly name leaves alone.
        EXPECT_EQ (manager().findSourceByDeviceName ("Scripted: Desk")->getName(), "Desk") << typed;
        // The alert leaves the name selected for the next try.
        ASSERT_TRUE (runMessageLoopUntil ([&] { return editorIn (table, 3, 0)->hasKeyboardFocus (true); }));
        EXPECT_EQ (editorIn (table, 3, 0)->getHighlightedText(), editorIn (table, 3, 0)->getText());
    }
    // The focus and the selection are left from the last refusal, so typing goes on without a
    // click.
    ASSERT_TRUE (typeAndReturn ("Stage Box"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return manager().findSourceByDeviceName ("Scripted: Desk")->getName() == "Stage Box"; }));
    // One tab, under the new name: the ignored "Wall" has none.
    EXPECT_EQ (page->getDeviceTabs().getTabNames(), juce::StringArray ("Stage Box"));

    // Both connected: "OK", and nothing to remove.
    const auto statusOf = [&] (int row) {
        // A fresh screenshot at every call lets the function be polled until the table has been
        // repainted.
        auto shot = driver().screenshot (artefacts, "deviceTable");
        const auto cell = cellPoint (table, columnMiddle (table, CConfigDevices::statusColumn), row);
        // Counts pixels of the "missing" colour in 36 x 20 pixels around the middle of the status
        // cell. An "OK" gives 0.
        return countPixelsOfColour (shot, juce::Rectangle<int> (cell.x - 18, cell.y - 10, 36, 20), DeviceTableCells::missingColour);
    };
    EXPECT_EQ (statusOf (1), 0);
    EXPECT_FALSE (devices.getRemoveButton().isEnabled());

    // "Wall" unplugged: a red "N/C", and "Remove" for it alone.
    types[0]->setDevices ({ deviceWithInputs ("Desk", 2, 2), deviceWithInputs ("Side", 1), deviceWithInputs ("Eight", 8) });
    // setDevices only changes what the script offers. The announcement is what makes the program
    // look again.
    types[0]->announce();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! CDAMgr::getInstance()->hasDevice ("Scripted: Wall"); }));
    // More than 10 pixels are asked for, so that a stray one does not pass for the text.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return statusOf (1) > 10; })) << "no red N/C";
    EXPECT_EQ (statusOf (0), 0);
    // x = 100 lies clear of the "Use" box near x = 15, so the click selects the row without
    // switching the device.
    ASSERT_TRUE (clickUntil (cellPoint (table, 100, 1), [&] { return devices.getSelectedDeviceName() == "Scripted: Wall"; }));
    EXPECT_TRUE (devices.getRemoveButton().isEnabled());
    ASSERT_TRUE (clickUntil (cellPoint (table, 100, 0), [&] { return devices.getSelectedDeviceName() == "Scripted: Desk"; }));
    EXPECT_FALSE (devices.getRemoveButton().isEnabled());
    driver().screenshot (artefacts, "deviceTableUnplugged");

    // "Remove" on the unplugged device, "Yes": its record goes.
    ASSERT_TRUE (clickUntil (cellPoint (table, 100, 1), [&] { return devices.getRemoveButton().isEnabled(); }));
    ASSERT_TRUE (driver().clickUntil (devices.getRemoveButton(), [] { return findAlertWindow() != nullptr; }));
    // Searched as a part of the recorded alerts, not with alerted(), which wants the text to fill
    // a whole field between two bars.
    EXPECT_TRUE (lookAndFeel.alerts.joinIntoString ("\n").contains (text ("RemoveDevicePrompt")));
    // Return presses the first button, which is "Yes" here.
    ASSERT_TRUE (answerAlertWithReturn());
    ASSERT_TRUE (runMessageLoopUntil ([&] { return manager().findSourceByDeviceName ("Scripted: Wall") == nullptr; }));
    EXPECT_EQ (devices.getNumDevices(), 1);
}

// Long friendly names stand whole, from their first letter, in the device table and the channel
// table, in a smaller font where the column is too narrow; a short one keeps the full font, and
// so does a name too long even for the smallest font, shown from its start.
TEST_F (IOConfigPage, LongFriendlyNamesShowWholeFromTheirStart)
{
    const juce::String longDevice = "Generate zero samples (capture)", longChannel = "Front of house left",
                       longestChannel = "Discard all samples (playback)";
    addSource (longDevice, "Desk", { longChannel, longestChannel, "In 3" });
    addSource ("Wall", "Wall", { "In 1", "In 2" });
    showPage();
    auto& devices = page->getInputTable().getTable();
    auto& channels = page->getChannelPanel().getTable();
    // A plain editor's font height serves as the measure of the full size, so the test does not
    // fix a number.
    const float fullHeight = juce::TextEditor().getFont().getHeight();
    struct Case
    {
        juce::TableListBox& table;
        int column, row;
        juce::String text;
        bool whole;
        float height;   // 0: any readable size
    };
    // The second channel is the exception: it does not fit even in the smallest font, so it is
    // expected at full height and is not checked for its width.
    const Case cases[] { { devices, CConfigDevices::friendlyNameColumn, 0, longDevice, true, 0.0f },
                         { devices, CConfigDevices::friendlyNameColumn, 1, "Wall", true, fullHeight },
                         { channels, CConfigDevice::friendlyNameColumn, 0, longChannel, true, 0.0f },
                         { channels, CConfigDevice::friendlyNameColumn, 1, longestChannel, false, fullHeight },
                         { channels, CConfigDevice::friendlyNameColumn, 2, "In 3", true, fullHeight } };
    driver().screenshot (artefacts, "friendlyNamesWhole");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        auto* editor = editorIn (c.table, c.column, c.row);
        ASSERT_NE (editor, nullptr);
        ASSERT_EQ (editor->getText(), c.text);
        const auto font = editor->getFont();
        // What is left for text once the left indent and both borders are taken from the editor's
        // width.
        const float room = (float) (editor->getWidth() - editor->getLeftIndent() - editor->getBorder().getLeftAndRight());
        if (c.whole)
        {
            EXPECT_LE (font.getStringWidthFloat (c.text), room) << "cut at a width of " << editor->getWidth();
        }
        EXPECT_GE (font.getHeight(), DeviceTableCells::minimumFontHeight);
        if (c.height > 0.0f)
        {
            EXPECT_EQ (font.getHeight(), c.height);
        }
        // Asks which character lies one pixel right of the indent. Index 0 means the first letter
        // is there; a scrolled text would give a higher index.
        EXPECT_EQ (editor->getTextIndexAt (editor->getLeftIndent() + 1, editor->getHeight() / 2), 0) << "its start is scrolled away";
    }
}

/** Records what a device table reports. */
struct RecordingDevicesListener : CConfigDevices::Listener
{
    // The events are kept as text in the order they came, so a test can compare the whole
    // sequence. A selection also carries its kind, as in "selected Scripted: Wall 1".
    void deviceSelected (const juce::String& name, int kind) override { events.add ("selected " + name + " " + juce::String (kind)); }
    void deviceEnabled (const juce::String& name) override { events.add ("enabled " + name); }
    void deviceDisabled (const juce::String& name) override { events.add ("disabled " + name); }
    void deviceRemoved (const juce::String& name) override { events.add ("removed " + name); }
    void deviceRenamed (const juce::String& name) override { events.add ("renamed " + name); }
    juce::StringArray events;
};

TEST_F (IOConfigPage, QuickUseClicksReportOnlyTheFinalStateOfTheDeviceClicked)
{
    addSource ("Desk", "Desk", { "In 1", "In 2" });
    addSource ("Wall", "Wall", { "In 1", "In 2" });
    // The table stands alone here, without the page, so the recorder is its listener and nothing
    // else reacts to the reports.
    CConfigDevices devices ("Input Devices", true);
    devices.setSize (520, 175);
    RecordingDevicesListener heard;
    devices.setListener (&heard);
    window = std::make_unique<ShowingWindow> ("Device Table", devices);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return window->isShowing() && window->getPeer() != nullptr; }));
    drive (*window);
    auto& table = devices.getTable();
    auto* wall = manager().findSourceByDeviceName ("Scripted: Wall");

    // Two clicks within 250 ms: the device as it was, one report of that state.
    heard.events.clear();
    ASSERT_TRUE (XDriver::xdotool ({ "mousemove", "--window", driver().getWindowId(), juce::String (cellPoint (table, 15, 1).x),
                                     juce::String (cellPoint (table, 15, 1).y) }));
    // Two clicks 40 ms apart toggle "Use" twice, well within the 250 ms, and so end where they
    // began.
    ASSERT_TRUE (XDriver::xdotool ({ "click", "--repeat", "2", "--delay", "40", "1" }));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return heard.events.contains ("enabled Scripted: Wall"); }));
    // Waits longer than the 250 ms, so that a second report would have arrived before the list is
    // compared.
    runMessageLoopFor (400);
    EXPECT_FALSE (wall->isIgnored());
    EXPECT_EQ (heard.events, juce::StringArray ({ "selected Scripted: Wall 1", "enabled Scripted: Wall", "selected Scripted: Wall 1" }));

    // A reload between the click and its report moves the rows: the report still names the
    // device clicked.
    heard.events.clear();
    ASSERT_TRUE (driver().click (cellPoint (table, 15, 1)));
    // The record changes at the click, while the report comes later. The reload below has to fall
    // between the two.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return wall->isIgnored(); }, 3000));
    // With "Desk" gone "Wall" moves from row 1 to row 0. A report that remembered the row would
    // now name the wrong device or none.
    manager().removeSource ("Desk");
    devices.reloadDevices();
    ASSERT_EQ (devices.getDeviceName (0), "Scripted: Wall");
    ASSERT_TRUE (runMessageLoopUntil ([&] { return heard.events.contains ("disabled Scripted: Wall"); }));
    EXPECT_FALSE (heard.events.joinIntoString ("|").contains ("disabled Scripted: Desk"));
    // The table and its listener are locals and end with this test, before TearDown. The listener
    // is removed and the window released while both still exist.
    devices.setListener (nullptr);
    window.reset();
}

TEST_F (IOConfigPage, EnablingADeviceRenamesItsChannelsThatAnotherEnabledInputHas)
{
    addSource ("Desk", "Desk", { "In 1", "In 2" });
    addSource ("Side", "Side", { "In 1-1" });
    auto& wall = addSource ("Wall", "Wall", { "In 1", "In 2", "Ch3" }, true);
    showPage();
    auto& table = page->getInputTable().getTable();
    ASSERT_EQ (page->getInputTable().getDeviceName (2), "Scripted: Wall");
    ASSERT_TRUE (clickUntil (cellPoint (table, 15, 2), [&] { return ! wall.isIgnored(); }));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return wall.getChannelName (0) != "In 1"; }));
    // "In 1" is taken by "Desk" and "In 1-1" by "Side", so the first free name is "In 1-2". "In 2"
    // is taken once and becomes "In 2-1", while "Ch3" is free and stays.
    EXPECT_EQ (wall.getChannelNames(), juce::StringArray ({ "In 1-2", "In 2-1", "Ch3" }));
    // The enabled device makes a spectrum per channel in the tab in front, and gets a tab.
    EXPECT_EQ (spectraIn ("Main"), juce::StringArray ({ "In 1-2", "In 2-1", "Ch3" }));
    EXPECT_TRUE (page->getDeviceTabs().getTabNames().contains ("Wall"));
}

TEST_F (IOConfigPage, DisablingTheGeneratorsOutputMovesItToTheFirstEnabledOutputsFirstActiveChannel)
{
    // Builds an output with two channels. The third argument tells which are active, and on "Desk"
    // that is just the second, index 1.
    auto makeDestination = [] (const juce::String& name, const juce::String& device, juce::Array<bool> active)
    {
        DestinationRecord record (name, "Scripted: " + device);
        record.channelNames = { "Out 1", "Out 2" };
        record.channelIndices = { 0, 1 };
        record.channelActive = active;
        return record;
    };
    manager().clearDestinations();
    ASSERT_TRUE (manager().addDestination (makeDestination ("Desk", "Desk", { false, true })));
    ASSERT_TRUE (manager().addDestination (makeDestination ("Wall", "Wall", { true, true })));
    // The ids are read back from the manager after adding, since the generator's setting stores
    // the id and not the name.
    const int deskId = manager().findDestinationByDeviceName ("Scripted: Desk")->destinationId;
    const int wallId = manager().findDestinationByDeviceName ("Scripted: Wall")->destinationId;
    const ConfigStore::Path generator { ConfigKeys::SignalGenerator::section };
    // The generator starts on both channels of "Wall", so disabling that device takes away the
    // output in use.
    store().setValue (generator, ConfigKeys::SignalGenerator::device, juce::String (wallId));
    store().setValue (generator, ConfigKeys::SignalGenerator::ch1, "0");
    store().setValue (generator, ConfigKeys::SignalGenerator::ch2, "1");
    showPage();

    auto& outputsButton = *findNamed<juce::TextButton> (*page, "Output Devices");
    ASSERT_TRUE (driver().clickUntil (outputsButton, [&] { return page->getOutputTable().isVisible(); }));
    EXPECT_FALSE (page->getChannelPanel().showsInput());
    auto& table = page->getOutputTable().getTable();
    ASSERT_EQ (page->getOutputTable().getDeviceName (1), "Scripted: Wall");
    const int groupsBefore = manager().getGroupNumbers().size();
    ASSERT_TRUE (clickUntil (cellPoint (table, 15, 1), [&] { return manager().findDestinationByDeviceName ("Scripted: Wall")->ignored; }));

    juce::String device, ch1, ch2;
    store().getValue (generator, ConfigKeys::SignalGenerator::device, device, {});
    store().getValue (generator, ConfigKeys::SignalGenerator::ch1, ch1, {});
    store().getValue (generator, ConfigKeys::SignalGenerator::ch2, ch2, {});
    EXPECT_EQ (device, juce::String (deskId));
    EXPECT_EQ (ch1, "1");   // "Out 1" of the desk is not active
    // The generator moves to a single channel, and -1 marks the second as unused.
    EXPECT_EQ (ch2, "-1");
    // Outputs make no measurements.
    runMessageLoopFor (400);
    // The wait before this gives a delayed report time to arrive, so the empty list means that no
    // spectrum was made.
    EXPECT_TRUE (spectraIn ("Main").isEmpty());
    EXPECT_EQ (manager().getGroupNumbers().size(), groupsBefore);
}

//==============================================================================
TEST_F (IOConfigPage, TheUseHeaderSwitchesEveryChannelAndNamesAreTypedRowAfterRow)
{
    juce::StringArray names;
    for (int i = 1; i <= 8; ++i)
        names.add ("In " + juce::String (i));
    auto& eight = addSource ("Eight", "Eight", names);
    // Channels 5 to 8 start unused, which gives the header a mixed state of 4 used out of 8.
    for (int i = 5; i <= 8; ++i)
        eight.setChannelIgnored ("In " + juce::String (i), true);
    showPage();
    auto& panel = page->getChannelPanel();
    ASSERT_EQ (panel.getNumChannels(), 8);
    auto& table = panel.getTable();
    // Counts what the panel shows. The record is checked separately below, so the two cannot drift
    // apart unnoticed.
    const auto usedCount = [&] { int used = 0; for (int row = 0; row < 8; ++row) used += panel.isChannelUsed (row) ? 1 : 0; return used; };
    ASSERT_EQ (usedCount(), 4);

    // The header of "Use": 4 of 8 used switches all off, then all on; it never keeps a sort mark.
    const auto header = table.getScreenPosition() - window->getScreenPosition() + juce::Point<int> (16, 13);
    ASSERT_TRUE (clickUntil (header, [&] { return usedCount() == 0; }));
    for (int i = 1; i <= 8; ++i)
        EXPECT_TRUE (eight.isChannelIgnored ("In " + juce::String (i)));
    ASSERT_TRUE (clickUntil (header, [&] { return usedCount() == 8; }));
    // Sort column 0 means none: the click on the header is taken as a switch and not as a wish to
    // sort.
    EXPECT_EQ (table.getHeader().getSortColumnId(), 0);
    EXPECT_EQ (spectraIn ("Main"), names);   // every channel switched on made its spectrum

    // Return in a name goes on to the next row's name with all of it selected.
    const int nameX = columnMiddle (table, CConfigDevice::friendlyNameColumn);
    ASSERT_TRUE (clickUntil (cellPoint (table, nameX, 0), [&] { return editorIn (table, 3, 0)->hasKeyboardFocus (true); }));
    ASSERT_TRUE (typeAndReturn ("Kick"));
    ASSERT_TRUE (runMessageLoopUntil ([&] {
        auto* next = editorIn (table, 3, 1);
        return next != nullptr && next->hasKeyboardFocus (true) && next->getHighlightedText() == "In 2";
    })) << "the next name is not ready to type";
    // Typed without a click or select-all, because the next name is already focused and selected.
    // This is the way a user fills the column row after row.
    ASSERT_TRUE (driver().type ("Snare") && driver().key ("Return"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return eight.getChannelName (1) == "Snare"; }));
    EXPECT_EQ (eight.getChannelName (0), "Kick");
    // The spectra follow their channel's name.
    EXPECT_EQ (spectraIn ("Main")[0], "Kick");
    EXPECT_EQ (spectraIn ("Main")[1], "Snare");

    // A name another channel has (in another case) is refused, the name stays.
    now += 2000;
    // The clock was moved by 2 s above, so an alert is not held back as a repeat.
    ASSERT_TRUE (clickUntil (cellPoint (table, nameX, 2), [&] { return editorIn (table, 3, 2)->hasKeyboardFocus (true); }));
    ASSERT_TRUE (typeAndReturn ("KICK"));
    ASSERT_TRUE (answerAlertWithReturn());
    EXPECT_TRUE (alerted ("InvalidChName"));
    EXPECT_EQ (eight.getChannelName (2), "In 3");

    // The last row's Return opens no further editor.
    ASSERT_TRUE (clickUntil (cellPoint (table, nameX, 7), [&] { return editorIn (table, 3, 7)->hasKeyboardFocus (true); }));
    ASSERT_TRUE (typeAndReturn ("Room"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return eight.getChannelName (7) == "Room"; }));
    // Gives an editor opened by mistake the time to take the focus before the check.
    runMessageLoopFor (100);
    EXPECT_FALSE (editorIn (table, 3, 7)->hasKeyboardFocus (true));
    driver().screenshot (artefacts, "channelPanel");
}

TEST_F (IOConfigPage, AnOffsetIsTypedAndNoMicrophoneOrClearSettingsResetsIt)
{
    MicrophoneList::getInstance()->add ("MKE 2", 12.5f);
    auto& desk = addSource ("Desk", "Desk", { "In 1", "In 2" });
    desk.setGainReporter (true);
    // Set before the page is built, so the microphone column starts with "MKE 2" selected.
    desk.setChannelMicName (1, "MKE 2");
    showPage();
    auto& panel = page->getChannelPanel();
    auto& table = panel.getTable();

    // "3.5" on the first channel shows "3.50" and reaches the source.
    const int offsetX = columnMiddle (table, CConfigDevice::offsetColumn);
    ASSERT_TRUE (clickUntil (cellPoint (table, offsetX, 0), [&] { return editorIn (table, 4, 0)->hasKeyboardFocus (true); }));
    ASSERT_TRUE (typeAndReturn ("3.5"));
    // The source is checked before the display: the value has to arrive there first, and then the
    // row is shown again with two decimals.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return desk.getChannelCalibrationOffset (0) == 3.5f; }));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return editorIn (table, 4, 0)->getText() == "3.50"; }));

    // The microphone of the second channel set to "None": its offset becomes 0.00.
    manager().setChannelCalibrationOffset ("Desk", "In 2", true, 6.0f);
    // The offset was set at the manager, not typed. Waiting for "6.00" makes sure the row has
    // caught up, so that the later "0.00" is a real change.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return editorIn (table, 4, 1)->getText() == "6.00"; }));
    auto* box = DeviceTableCells::contained<CComboBox> (table.getCellComponent (CConfigDevice::microphoneColumn, 1));
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getText(), "MKE 2");
    ASSERT_TRUE (clickUntil (cellPoint (table, columnMiddle (table, CConfigDevice::microphoneColumn), 1),
                             [] { return menuOpen(); }));
    // "None" is the first item: Down highlights it, Return takes it.
    ASSERT_TRUE (driver().key ("Down") && driver().key ("Return"));
    // An empty name in the record stands for "None".
    ASSERT_TRUE (runMessageLoopUntil ([&] { return desk.getChannelMicName (1).isEmpty(); })) << "the microphone stayed";
    ASSERT_TRUE (runMessageLoopUntil ([&] { return editorIn (table, 4, 1)->getText() == "0.00"; }));
    EXPECT_EQ (desk.getChannelCalibrationOffset (1), 0.0f);
    driver().screenshot (artefacts, "channelOffsets");

    // "Clear Settings" on a device without a factory calibration leaves no offset (each rename
    // is echoed back into the rows before the offset is written).
    auto& clear = *findNamed<juce::TextButton> (*page, "Clear Settings");
    ASSERT_TRUE (driver().clickUntil (clear, [] { return findAlertWindow() != nullptr; }));
    ASSERT_TRUE (answerAlertWithReturn());
    // Read straight after the alert has closed, without a further wait. The row's text below may
    // follow later.
    EXPECT_EQ (desk.getChannelCalibrationOffset (0), 0.0f);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return editorIn (table, 4, 0)->getText() == "0.00"; }));
}

TEST_F (IOConfigPage, ACalibratedDeviceShowsNoMicrophoneOrCurveAndKeepsItsOffsets)
{
    auto& desk = addSource ("Desk", "Desk", { "In 1", "In 2" });
    desk.setCalibratedDevice (true);
    // A value that is neither 0 nor a typed one, so that both a reset and an overwrite would be
    // noticed.
    desk.setChannelCalibrationOffset (94.0f, 0, false);
    showPage();
    auto& table = page->getChannelPanel().getTable();
    // Null means the cell holds no combo box at all, not merely a disabled one.
    EXPECT_EQ (DeviceTableCells::contained<CComboBox> (table.getCellComponent (CConfigDevice::microphoneColumn, 0)), nullptr);
    EXPECT_EQ (DeviceTableCells::contained<CComboBox> (table.getCellComponent (CConfigDevice::curveColumn, 0)), nullptr);
    ASSERT_NE (editorIn (table, 4, 0), nullptr);
    EXPECT_FALSE (editorIn (table, 4, 0)->isEnabled());
    EXPECT_EQ (editorIn (table, 4, 0)->getText(), "94.00");
    // " NA" drawn in both cells: dark text pixels on the white row.
    const auto shot = driver().screenshot (artefacts, "calibratedDevice");
    for (const int column : { (int) CConfigDevice::microphoneColumn, (int) CConfigDevice::curveColumn })
    {
        const auto x = table.getHeader().getColumnPosition (table.getHeader().getIndexOfColumnId (column, true));
        const auto cell = cellPoint (table, x.getX(), 1);
        int dark = 0;
        // Looks at 28 x 16 pixels from the left edge of the cell in row 1, where the text begins.
        // More than 10 darker ones count as drawn text.
        for (int y = cell.y - 8; y < cell.y + 8; ++y)
            for (int px = cell.x + 2; px < cell.x + 30; ++px)
                dark += shot.getPixelAt (px, y).getBrightness() < 0.6f ? 1 : 0;
        EXPECT_GT (dark, 10) << "column " << column;
    }

    // "Clear Settings" keeps a calibrated device's offsets.
    auto& clear = *findNamed<juce::TextButton> (*page, "Clear Settings");
    ASSERT_TRUE (driver().clickUntil (clear, [] { return findAlertWindow() != nullptr; }));
    ASSERT_TRUE (answerAlertWithReturn());
    // The same button sets the offset of a device without calibration to 0; here the 94 has to
    // survive it.
    EXPECT_EQ (desk.getChannelCalibrationOffset (0), 94.0f);
}

//==============================================================================
TEST_F (IOConfigPage, A96000RateAsksFirstAndNoKeepsTheOldRateWhile44100AppliesAtOnce)
{
    addSource ("Desk", "Desk", { "In 1", "In 2" });
    showPage();
    auto& rates = *findNamed<juce::ComboBox> (*page, "CboSR");
    ASSERT_EQ (rates.getSelectedId(), 48000);

    // 96000 (one up from 48000): the question; "No" restores the box and the rate.
    ASSERT_TRUE (driver().clickUntil (rates, [] { return menuOpen(); }));
    ASSERT_TRUE (driver().key ("Escape"));
    // The menu has to be gone first, or the arrow key would move its highlight and not the box.
    ASSERT_TRUE (runMessageLoopUntil ([] { return ! menuOpen(); }));
    ASSERT_TRUE (driver().key ("Up"));
    // Turns null by itself when the box is deleted, which is how the test sees that it was
    // answered.
    juce::Component::SafePointer<juce::AlertWindow> question;
    ASSERT_TRUE (runMessageLoopUntil ([&] { return (question = findAlertWindow()) != nullptr && question->isShowing(); }));
    EXPECT_TRUE (lookAndFeel.alerts.joinIntoString ("\n").contains (text ("MTWSRWarning")));
    // The question is a window of its own and needs its own driver. Escape answers "No", whereas
    // Return would press the first button.
    XDriver answer (*question);
    ASSERT_TRUE (answer.focus() && answer.key ("Escape"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return question == nullptr; }));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return rates.getSelectedId() == 48000; }));
    EXPECT_EQ (manager().getAnalysisSettings().sampleRate, 48000);

    // 44100 (one down from 48000): at once.
    driver().focus();
    ASSERT_TRUE (driver().clickUntil (rates, [] { return menuOpen(); }));
    ASSERT_TRUE (driver().key ("Escape"));
    ASSERT_TRUE (runMessageLoopUntil ([] { return ! menuOpen(); }));
    ASSERT_TRUE (driver().key ("Down"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return manager().getAnalysisSettings().sampleRate == 44100; }));
    // No question is open for 44100, and the rate was already taken above without any answer.
    EXPECT_EQ (findAlertWindow(), nullptr);
}

TEST_F (IOConfigPage, AnEnabledDeviceMakesOneSpectrumPerUsedChannelAndDisablingKeepsTheRenamedOnes)
{
    auto& wall = addSource ("Wall", "Wall", { "In 1", "In 2" }, true);
    // With "In 2" unused and "In 1" already measured, enabling the device has nothing to add.
    wall.setChannelIgnored ("In 2", true);
    addSource ("Desk", "Desk", { "Desk 1", "Desk 2" });
    // "In 1" is there already: none twice.
    ASSERT_TRUE (manager().createMeasurement ("Main", CMeasurement::spectrum, 16384, "In 1", "Wall", "In 1", {}, {}));
    showPage();
    auto& table = page->getInputTable().getTable();
    // The row is looked up, so the test does not depend on the order in which the table lists the
    // two devices.
    const int wallRow = page->getInputTable().getDeviceName (0) == "Scripted: Wall" ? 0 : 1;
    ASSERT_TRUE (clickUntil (cellPoint (table, 15, wallRow), [&] { return ! wall.isIgnored(); }));
    // Leaves time for the delayed report and the spectra it makes, so a duplicate would be in the
    // list by now.
    runMessageLoopFor (400);
    EXPECT_EQ (spectraIn ("Main"), juce::StringArray ("In 1"));   // "In 2" is not used

    // A renamed spectrum is the user's: disabling the device keeps it.
    auto* group = manager().findGroupByName ("Main");
    ASSERT_TRUE (manager().setMeasurementName (group->getMeasurementIdForName ("In 1"), "Lead Vocal", false));
    // This one still bears its channel's name, unlike "Lead Vocal", so it is the one that goes
    // when the device is disabled.
    ASSERT_TRUE (manager().createMeasurement ("Main", CMeasurement::spectrum, 16384, "In 2", "Wall", "In 2", {}, {}));
    ASSERT_TRUE (clickUntil (cellPoint (table, 15, wallRow), [&] { return wall.isIgnored(); }));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! spectraIn ("Main").contains ("In 2"); }));
    EXPECT_EQ (spectraIn ("Main"), juce::StringArray ("Lead Vocal"));
}

//==============================================================================
TEST_F (IOConfigPage, AMeterShowsItsChannelsLevelAndEmptiesWhenTheChannelIsSwitchedOff)
{
    addSource ("Desk", "Desk", { "In 1", "In 2" });
    showPage();
    auto& panel = page->getChannelPanel();
    auto* feeder = panel.getMeterFeeder();
    ASSERT_NE (feeder, nullptr);
    // Blocks delivered before the feeder has started might not be measured, so the test waits for
    // it.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return feeder->isStarted(); }));
    auto& table = panel.getTable();
    auto* meter = dynamic_cast<MeterContainer*> (table.getCellComponent (CConfigDevice::levelColumn, 0));
    ASSERT_NE (meter, nullptr);

    // A sine of amplitude 10^(-30/20): its peak, -30 dB, on the meter.
    const float amplitude = std::pow (10.0f, -30.0f / 20.0f);
    // Two channels, as the device has: the sine goes into the first and the second stays silent.
    std::vector<std::vector<float>> block (2, std::vector<float> (1024, 0.0f));
    // 1000 Hz at 48000 samples per second is 48 samples a cycle, so the 1024 samples hold about 21
    // cycles and reach the peak many times.
    for (int i = 0; i < 1024; ++i)
        block[0][(size_t) i] = amplitude * std::sin (2.0f * juce::MathConstants<float>::pi * 1000.0f * (float) i / 48000.0f);
    ASSERT_TRUE (runMessageLoopUntil ([&] {
        // A new block is delivered at every poll, so the level has a steady signal to settle on,
        // within 0.5 dB of -30.
        types[0]->findDevice ("Desk")->deliver (block, 1024);
        return std::abs (meter->getMeter().getLevel() + 30.0f) < 0.5f;
    }, 5000)) << meter->getMeter().getLevel();
    // Leaves the meter time to repaint, since the screenshot shows the screen and not the stored
    // level.
    runMessageLoopFor (120);
    const auto shot = driver().screenshot (artefacts, "channelMeter");
    const auto origin = meter->getScreenPosition() - window->getScreenPosition();
    // The middle half of the height, 10 pixels in from both ends, keeps the meter's edges out of
    // the count.
    const auto bar = juce::Rectangle<int> (origin.x + 10, origin.y + meter->getHeight() / 4, meter->getWidth() - 20, meter->getHeight() / 2);
    EXPECT_GT (countPixelsOfColour (shot, bar, juce::Colour (0xff04b104)), 10);

    // Switched off: an empty bar at once.
    ASSERT_TRUE (clickUntil (cellPoint (table, 15, 0), [&] { return ! panel.isChannelUsed (0); }));
    // Read without waiting: the level has to be at the bottom as soon as the channel counts as
    // unused.
    EXPECT_EQ (meter->getMeter().getLevel(), meter->getMeter().getBottom());
}

//==============================================================================
TEST (ConfiguratorLocation, AStoredPlaceIsTakenOnlyWhenItLiesWhollyOnTheScreens)
{
    juce::RectangleList<int> screens;
    screens.addWithoutMerging ({ 0, 0, 1600, 1000 });
    // The second screen adjoins the first, so together they reach to x = 1600 + 1280 = 2880.
    screens.addWithoutMerging ({ 1600, 0, 1280, 1024 });
    struct Case { juce::String stored; std::optional<juce::Rectangle<int>> taken; };
    // From x = 1500 the window ends at 2313 and is covered by the two screens together. From 2400
    // it would end at 3213, beyond 2880. Too few numbers, a width of 0, letters and an empty text
    // give no place at all.
    const Case cases[] {
        { "10 20 813 597", juce::Rectangle<int> (10, 20, 813, 597) },
        { "1500 100 813 597", juce::Rectangle<int> (1500, 100, 813, 597) },   // across two screens
        { "2400 100 813 597", std::nullopt },                                  // a monitor since removed
        { "-50 0 813 597", std::nullopt },
        { "10 20 813", std::nullopt },
        { "10 20 0 597", std::nullopt },
        { "a b c d", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ (Configurator::boundsOnScreens (c.stored, screens), c.taken) << c.stored;
}
}
}
