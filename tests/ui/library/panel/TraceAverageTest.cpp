// The averaging panel as the trace control panel hands it files: the averaged levels of both
// ways of averaging, the shrunk layout for handed-over files, the table opened on one file's
// folder and ticked, the refusals, and the data manager's stored traces left as they were.

#include "TraceCtrlPanelFixture.h"

#include "TestSupport.h"
#include "TraceFileHeader.h"

#include "app/ConfigStore.h"
#include "app/Localiser.h"
#include "data/CDataMgr.h"
#include "traces/CTraceFile.h"
#include "traces/CTraceInfo.h"
#include "traces/CTraceSpectrum.h"
#include "ui/library/CTraceAverageCtrl.h"
#include "ui/widgets/IconFactory.h"

#include <gtest/gtest.h>

namespace
{
using vantor::test::runMessageLoopUntil;

// Stands in for the message boxes: it keeps each text and answers at once, so no test waits on a
// window. Closing callbacks run inside the call, and both yes/no questions are answered with no.
struct AlertKeeper : Localiser::Presenter
{
    void showAlert (const juce::String& text) override { alerts.add (text); }
    void showAlertAsync (const juce::String& text, std::function<void()> closed) override
    {
        alerts.add (text);
        if (closed)
            closed();
    }
    bool askYesNo (const juce::String&) override { return false; }
    void askYesNoAsync (const juce::String&, std::function<void (bool)> answered) override { answered (false); }
    juce::StringArray alerts;
};

class TraceAverage : public ::testing::Test
{
protected:
    // Puts in a localiser that reads the real string table, so the alerts can be compared with
    // their English wording. The session folder is made here because writeFlat writes straight
    // into it.
    TraceAverage()
    {
        auto* localiser = new Localiser();
        localiser->loadFile (juce::File (VANTOR_RESOURCES_DIR).getChildFile ("localization.xml"));
        auto presenter = std::make_unique<AlertKeeper>();
        // The plain pointer has to be taken before the move, which leaves the unique_ptr empty. It
        // only observes the presenter, so it is good for as long as the localiser keeps that
        // presenter.
        alerts = presenter.get();
        localiser->setPresenter (std::move (presenter));
        Localiser::setInstance (localiser);
        folder.createDirectory();
    }

    // Runs before the members are destroyed, so the data manager goes while the temporary home
    // still exists. Dropping it also keeps one test's stored traces out of the next test's counts.
    ~TraceAverage() override
    {
        CDataMgr::deleteInstance();
        Localiser::setInstance (nullptr);
    }

    /** A spectrum file flat at that level (dB) over five bins. */
    juce::File writeFlat (const juce::String& name, double levelDb, int fftSize = 8)
    {
        auto trace = vantor::test::makeSpectrumTrace (name, juce::Colours::red);
        auto set = std::dynamic_pointer_cast<CDataSetSpectrum> (trace->getDataSet());
        set->fftSize = fftSize;
        set->fftSizeLabel = juce::String (fftSize);
        // The buffer holds power, not decibels: 0 dB is written as 1 and 10 dB as 10. Five bins
        // match an FFT size of 8, as 8 / 2 + 1 = 5.
        for (int k = 0; k < 5; ++k)
            set->getLevelBuffer (true)[k] = std::pow (10.0, levelDb / 10.0);
        const auto file = folder.getChildFile (name + ".srf");
        EXPECT_TRUE (CTraceFile::writeTraceFile (*trace, file));
        return file;
    }

    // Finds the button among the panel's direct children by its component name; a name that
    // matches nothing changes nothing. The synchronous notification lets the panel's listeners run
    // before this returns, so a makeAverage straight afterwards works with the new choice.
    static void setToggle (CTraceAverageCtrl& panel, const juce::String& name, bool on)
    {
        for (auto* child : panel.getChildren())
            if (child->getName() == name)
                dynamic_cast<juce::Button*> (child)->setToggleState (on, juce::sendNotificationSync);
    }

    // Writes into every text editor that is a direct child of the panel, so it relies on the name
    // field being the one that matters.
    static void setName (CTraceAverageCtrl& panel, const juce::String& text)
    {
        for (auto* child : panel.getChildren())
            if (auto* editor = dynamic_cast<juce::TextEditor*> (child))
                editor->setText (text);
    }

    // The tests compare this count before and after an average, which shows whether a trace was
    // added without knowing its id.
    static size_t stored() { return CDataMgr::getInstance()->getStoredTraces().size(); }

    // Declared before the folder, because members are initialised in order and the folder's path
    // is built from this home.
    vantor::test::ScopedFreshHome home;
    const juce::File folder = home.getDataFolder().getChildFile ("Spectrum/Session Data");
    AlertKeeper* alerts = nullptr;
};

// Checks that the two toggles really average in different domains. As power, 0 dB and 10 dB are 1
// and 10, their mean is 5.5, and 10 * log10 (5.5) = 7.404 dB. As decibels the mean is (0 + 10) / 2
// = 5 dB.
TEST_F (TraceAverage, FlatSpectraAt0And10DbAverageTo7404PowerOr5000Db)
{
    const auto zero = writeFlat ("Zero", 0.0), ten = writeFlat ("Ten", 10.0);
    struct Case { bool asPower; double expectedDb; };
    for (const auto c : { Case { true, 7.404 }, Case { false, 5.000 } })
    {
        // Read afresh for each case, since the average made by the first case is still stored when
        // the second one starts.
        const auto before = stored();
        CTraceAverageCtrl panel (1, "Avg-1", 0xff2080ff);
        panel.setFiles ({ zero.getFullPathName(), ten.getFullPathName() });
        setToggle (panel, c.asPower ? "ChkPow" : "ChkDB", true);
        panel.makeAverage();

        // The modal result is 1 only after a successful average. If it is not, the collected
        // alerts are printed to show why the panel refused.
        ASSERT_EQ (panel.getModalResult(), 1) << alerts->alerts.joinIntoString ("|");
        auto average = std::dynamic_pointer_cast<CTraceSpectrum> (panel.getAveragedTrace());
        ASSERT_NE (average, nullptr);
        EXPECT_EQ (average->getName(), "Avg-1");
        EXPECT_EQ (average->getColour().toPixelARGB().getARGB(), 0xff2080ffu);
        int count = 0;
        // Plot data comes back in decibels although the file's buffer holds power, so the levels
        // compare directly with the expected figure. The count is filled in by the call and
        // checked before the loop indexes the array.
        const auto* levels = average->getPlotData (ITrace::levelData, count, false);
        ASSERT_EQ (count, 5);
        for (int k = 0; k < count; ++k)
            EXPECT_NEAR (levels[k], c.expectedDb, 0.001) << "bin " << k;
        // The average is stored; the files loaded for it are not.
        EXPECT_EQ (stored(), before + 1);
    }
}

TEST_F (TraceAverage, HandedOverFilesShrinkThePanelToTheirCount)
{
    // Three files are written and the fourth path names a file that does not exist, so the panel
    // has to arrive at a count of 3 and not 4.
    const juce::StringArray files { writeFlat ("A", 0).getFullPathName(), writeFlat ("B", 1).getFullPathName(),
                                    writeFlat ("C", 2).getFullPathName(), folder.getChildFile ("gone.srf").getFullPathName() };
    // The first constructor argument decides the shrunk width: 1 gives 240 and 2 gives 210. The
    // height is 150 for both.
    struct Case { int mode; int width; };
    for (const auto c : { Case { 1, 240 }, Case { 2, 210 } })
    {
        CTraceAverageCtrl panel (c.mode, "Avg-1", 0xffffffff);
        // The full layout comes first, so that the checks after setFiles prove a change and not
        // just a starting state.
        ASSERT_NE (panel.getTraceFileTable(), nullptr);
        EXPECT_EQ (panel.getBounds().getWidth(), 450);
        EXPECT_EQ (panel.getHeight(), 300);
        panel.setFiles (files);

        EXPECT_EQ (panel.getTraceFileTable(), nullptr);
        EXPECT_EQ (panel.getWidth(), c.width);
        EXPECT_EQ (panel.getHeight(), 150);
        juce::Label* count = nullptr;
        juce::Component *ok = nullptr, *cancel = nullptr, *name = nullptr;
        for (auto* child : panel.getChildren())
        {
            if (child->getName() == "AverageCount") count = dynamic_cast<juce::Label*> (child);
            if (child->getName() == "OK") ok = child;
            if (child->getName() == "Cancel") cancel = child;
            if (child->getName() == "TxtName") name = child;
        }
        ASSERT_TRUE (count != nullptr && ok != nullptr && cancel != nullptr && name != nullptr);
        EXPECT_EQ (count->getText(), "3 traces selected for averaging");
        EXPECT_TRUE (count->isVisible());
        // The buttons keep their distance from the right edge. At width 240 Cancel sits at x = 180
        // and OK at 125; at width 210 they sit at 150 and 95.
        EXPECT_EQ (cancel->getPosition(), juce::Point<int> (c.width - 60, 121));
        EXPECT_EQ (ok->getPosition(), juce::Point<int> (c.width - 115, 121));
        // The name field moves left by as much as the panel loses: 290 - (450 - 240) = 80 for the
        // first case and 290 - (450 - 210) = 50 for the second.
        EXPECT_EQ (name->getX(), 290 - (450 - c.width));
    }
}

TEST_F (TraceAverage, OneFileOpensTheTableOnItsFolderTickedAndAloneCannotBeAveraged)
{
    const auto one = writeFlat ("One", 3.0);
    writeFlat ("Other", 4.0);
    folder.getChildFile ("notes.txt").replaceWithText ("x");
    CTraceAverageCtrl panel (1, "Avg-1", 0xffffffff);
    // Starts the table on a different folder, so that finding it on the file's own folder later
    // can only be the work of setFiles.
    panel.getTraceFileTable()->setFolderAndFilter (home.getDataFolder().getFullPathName(), "*.srf");
    panel.setFiles ({ one.getFullPathName() });
    auto* table = dynamic_cast<TraceFileTable*> (panel.getTraceFileTable());
    ASSERT_NE (table, nullptr);
    // The folder alone is not enough to wait for, since it can already be right while the scan is
    // still filling in rows.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return table->getFolder() == folder && ! table->isScanning() && table->getNumRows() == 3; }))
        << table->getNumRows();   // "..", One, Other: not the text file

    // The tick lands once the rows are built.
    panel.setSize (450, 300);
    // The selection is asked for again on each turn of the message loop, because a request made
    // before the row exists would be lost.
    ASSERT_TRUE (runMessageLoopUntil ([&]
    {
        table->selectFile (one);
        return table->getSelectedFiles() == juce::StringArray { one.getFullPathName() };
    }));

    const auto before = stored();
    panel.makeAverage();
    EXPECT_EQ (panel.getModalResult(), 0);
    EXPECT_EQ (panel.getAveragedTrace(), nullptr);
    EXPECT_EQ (alerts->alerts, juce::StringArray { "The traces could not be averaged." });
    EXPECT_EQ (stored(), before);
}

// Each case leaves the panel open with modal result 0, no averaged trace and an unchanged store,
// whatever the reason for refusing.
TEST_F (TraceAverage, RefusalsMakeNothingAndLeaveTheStoredTracesAsTheyWere)
{
    // Wide has the same level as A and differs in its FFT size, 16 against 8, so it is the size
    // that makes the pair unfit to average.
    const auto a = writeFlat ("A", 0.0), b = writeFlat ("B", 10.0), other = writeFlat ("Wide", 0.0, 16);
    const auto missing = folder.getChildFile ("Broken.srf");
    missing.replaceWithText ("not a trace");
    // An empty alert list means that no alert may appear. A list whose entry is an empty string
    // means that some alert must appear, with its wording left open.
    struct Case { const char* what; juce::StringArray files; juce::String name; juce::StringArray alertsExpected; };
    const Case cases[] = {
        { "blank name", { a.getFullPathName(), b.getFullPathName() }, "   ", {} },
        { "no file", {}, "Avg", { "Select at least two traces of the same kind to average." } },
        { "a file that does not load", { a.getFullPathName(), missing.getFullPathName() }, "Avg", { juce::String() } },
        { "traces that do not match", { a.getFullPathName(), other.getFullPathName() }, "Avg", { "The traces could not be averaged." } },
    };
    for (const auto& c : cases)
    {
        // The keeper gathers texts across cases, so without this an earlier case's alert would be
        // taken for this one's.
        alerts->alerts.clear();
        const auto before = stored();
        CTraceAverageCtrl panel (1, "Avg-1", 0xffffffff);
        panel.setFiles (c.files);
        setName (panel, c.name);
        // Pressing repeatedly shows that a refusal leaves nothing behind that a later press could
        // turn into an average. Only the first alert is compared below, so repeats do no harm. A
        // new case that expects the same text as its neighbour could find its alert held back.
        for (int press = 0; press < 10; ++press)
            panel.makeAverage();
        EXPECT_EQ (panel.getAveragedTrace(), nullptr) << c.what;
        EXPECT_EQ (panel.getModalResult(), 0) << c.what;
        EXPECT_EQ (stored(), before) << c.what;
        // The same alert is not shown again within a second.
        if (c.alertsExpected.isEmpty())
            EXPECT_TRUE (alerts->alerts.isEmpty()) << c.what;
        else if (c.alertsExpected[0].isNotEmpty())
            EXPECT_EQ (alerts->alerts[0], c.alertsExpected[0]) << c.what;
        else
            EXPECT_FALSE (alerts->alerts.isEmpty()) << c.what;
    }
}

// Painting is what makes the table read headers, so the read counter is compared after each paint.
TEST_F (TraceAverage, TheTableReadsEachHeaderOnceUntilTheFileChanges)
{
    for (int i = 0; i < 4; ++i)
        writeFlat ("T" + juce::String (i), i);
    TraceFileTable table;
    IconFactory icons;
    table.setIconFactory (&icons);
    table.setFolderAndFilter (folder.getFullPathName(), "*.srf");
    table.setSize (200, 280);
    // Five rows are the ".." entry and the four files.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! table.isScanning() && table.getNumRows() == 5; }));

    table.updateContent();   // as the list's last change message does
    juce::Image image (juce::Image::ARGB, 200, 280, true);
    const auto paint = [&] { juce::Graphics g (image); table.paintEntireComponent (g, false); };
    paint();
    // One read for each of the four files; the ".." row has no header to read.
    EXPECT_EQ (table.getHeaderReads(), 4);
    paint();
    paint();
    EXPECT_EQ (table.getHeaderReads(), 4);

    // A file written again shows its new colour.
    const auto changed = folder.getChildFile ("T2.srf");
    // Only the time stamp is moved, by a clear five seconds, because a file rewritten at once
    // might keep the same time and look unchanged.
    changed.setLastModificationTime (changed.getLastModificationTime() + juce::RelativeTime::seconds (5));
    paint();
    // 4 + 1 = 5: the changed file is read again and the other three are not.
    EXPECT_EQ (table.getHeaderReads(), 5);
}
}

namespace
{
// Drives the same averaging through the real window, with mouse and keyboard. The singletons are
// dropped before the base fixture takes down what they may have worked on.
class TraceAverageFromPanel : public TraceCtrlPanelFixture
{
protected:
    void TearDown() override
    {
        CDataMgr::deleteInstance();
        ConfigStore::deleteInstance();
        TraceCtrlPanelFixture::TearDown();
    }
};

TEST_F (TraceAverageFromPanel, AverageOfTwoSelectedTracesIsWrittenToTheSessionFolderUnderItsName)
{
    using vantor::test::XDriver;
    vantor::test::writeSpectrumTrace (session.getChildFile ("a.srf"), juce::Colours::red);
    vantor::test::writeSpectrumTrace (session.getChildFile ("b.srf"), juce::Colours::green);
    openTracePanel();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return rowTexts (sessionTree()).size() == 2; }));
    ASSERT_TRUE (clickRow (sessionTree(), "a.srf"));
    // Ctrl is held down across the click so that the second row joins the selection instead of
    // replacing it, and is released before anything else is clicked.
    ASSERT_TRUE (XDriver::xdotool ({ "keydown", "ctrl" }));
    driver->click (hitPoint (sessionTree(), "b.srf", 0));
    XDriver::xdotool ({ "keyup", "ctrl" });
    ASSERT_TRUE (runMessageLoopUntil ([&] { return sessionTree().getNumSelectedItems() == 2; }));

    ASSERT_TRUE (driver->clickUntil (tracePanel->getOptionsButton(), [] { return menuTexts().contains ("Average"); }));
    ASSERT_TRUE (clickMenuItem ("Average"));
    // Becomes null by itself when the dialog is deleted, which is how the last check sees that OK
    // closed it.
    juce::Component::SafePointer<juce::DialogWindow> dialog;
    ASSERT_TRUE (runMessageLoopUntil ([&]
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* window = dynamic_cast<juce::DialogWindow*> (desktop.getComponent (i)); window != nullptr && window->getName() == "Trace Average")
                dialog = window;
        return dialog != nullptr && dialog->isShowing();
    }));
    auto* panel = dynamic_cast<CTraceAverageCtrl*> (dialog->getContentComponent());
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getWidth(), 240);
    auto* count = vantor::test::findNamed<juce::Label> (*panel, "AverageCount");
    auto* name = vantor::test::findNamed<juce::TextEditor> (*panel, "TxtName");
    ASSERT_TRUE (count != nullptr && name != nullptr);
    EXPECT_EQ (count->getText(), "2 traces selected for averaging");
    EXPECT_EQ (name->getText(), "Avg-1");

    XDriver typing (*dialog);
    typing.focus();
    ASSERT_TRUE (typing.click (*name));
    // Selects the proposed name first, so that the typed text replaces "Avg-1" instead of being
    // added to it.
    typing.key ("ctrl+a");
    typing.type ("Avg FOH");
    ASSERT_TRUE (runMessageLoopUntil ([&] { return name->getText() == "Avg FOH"; }));
    typing.screenshot (juce::File (VANTOR_ARTEFACT_DIR), "traceAverage");
    // Counted just before OK is clicked, so the difference afterwards is down to the averaging
    // alone.
    const auto stored = CDataMgr::getInstance()->getStoredTraces().size();
    ASSERT_TRUE (typing.click (*vantor::test::findNamed<juce::Component> (*panel, "OK")));

    const auto average = session.getChildFile ("Avg FOH.srf");
    ASSERT_TRUE (runMessageLoopUntil ([&] { return average.existsAsFile(); }));
    CTraceInfo info;
    ASSERT_TRUE (CTraceFile::readTraceFileInfo (average, info));
    EXPECT_EQ (info.traceName, "Avg FOH");
    EXPECT_TRUE (runMessageLoopUntil ([&] { return rowTexts (sessionTree()).contains ("Avg FOH.srf"); }));
    // Only the average joins the stored traces.
    EXPECT_EQ (CDataMgr::getInstance()->getStoredTraces().size(), stored + 1);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return dialog == nullptr; })) << "OK closes the dialog";
}
}
