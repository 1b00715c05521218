// "Target Curves" as a user meets it: the table of the library's curves, Show and Size edited
// and cancelled or applied into the curve files and the graphs, deleting with the question,
// importing through the file chooser, and the alert for curves that could not be saved.
#include "CurveDialogFixture.h"
#include "GraphTestWindow.h"

#include "dsp/CBandingFractionalOctave.h"
#include "graph/CGraph.h"
#include "graph/CGraphAxisLabel.h"
#include "graph/CGraphView.h"
#include "traces/CComboBox.h"
#include "traces/CGridToggleBtn.h"
#include "traces/CTargetCurvesDlg.h"
#include "traces/CurveDialogLinks.h"
#include "traces/CurveFileChooser.h"

using namespace vantor::test;

namespace
{
/** A curve file as the program writes it, so that saving it unchanged gives the same bytes. */
juce::String curveText (int lineWidth, const juce::String& colour, bool show, float level)
{
    // The point lines carry six decimals for frequency and level because tests compare files byte
    // for byte: a curve that is loaded and saved unchanged must come out exactly like this.
    juce::String text;
    // The order of these lines matters to the tests, which pick them by index: 0 is Line, 1 is
    // Color, 2 is Show.
    text << "Line:" << lineWidth << "\r\nColor:" << colour << "\r\nShow:" << (show ? 1 : 0) << "\r\nBand:3\r\n";
    // One level for all five frequencies gives a flat line. The curves use different levels (-40,
    // -60 and -30), so no line covers another when pixels are counted by colour.
    for (const char* f : { "20.000000", "100.000000", "1000.000000", "10000.000000", "20000.000000" })
        text << f << "\t" << juce::String (level, 6) << "\r\n";
    return text;
}

// These must agree with the Color lines written to the curve files (ffff00ff, ff00ff00, ff0000ff),
// since the tests find a curve in a screenshot by its colour alone.
const juce::Colour houseColour (0xffff00ff), wideColour (0xff00ff00), importedColour (0xff0000ff);

// Adds two curve files, a live graph and mouse helpers for the table to the base fixture. A test
// that looks at the graph calls openGraph() first, then open(), because graph() and activeView()
// dereference the window that openGraph() makes.
class TargetCurvesDialog : public CurveDialogFixture
{
protected:
    void SetUp() override
    {
        CurveDialogFixture::SetUp();
        // GTEST_SKIP in the base returns from the base's SetUp only. Without this check the code
        // below would go on with targetFolder still unset.
        if (IsSkipped())
            return;
        // The base has already constructed the library over this folder, so the files arrive after
        // the library object but before any dialog or graph is opened.
        house = write (targetFolder.getChildFile ("House.crv"), curveText (4, "ffff00ff", true, -40.0f));
        // Width 7 lies outside the five sizes the box offers, which lets a test check that such a
        // width survives Apply.
        wide = write (targetFolder.getChildFile ("Wide.crv"), curveText (7, "ff00ff00", true, -60.0f));
        // Read back from the disk rather than taken from curveText, so later comparisons are
        // between file contents read in the same way.
        houseBytes = bytesOf (house);
        wideBytes = bytesOf (wide);
    }

    void TearDown() override
    {
        // The graph window must go while the managers and the look-and-feel are still in place.
        // Left to the fixture's destructor, it would outlive the singletons that the base deletes
        // in its TearDown.
        graphWindow.reset();
        CurveDialogFixture::TearDown();
    }

    /** A graph at the screen's top left, beside the centred dialog, whose active view shows
        the target curves over a third-octave spectrum plot; it is the "ActiveGraph". */
    CGraph& openGraph()
    {
        CDataMgr::getInstance()->setBandingScale (4, createBanding (4));
        // The window takes ownership of the graph; the cast below, and the one in graph(), are
        // valid because its content is the CGraph passed here.
        graphWindow = std::make_unique<GraphTestWindow> ("Target Curve Graph", std::make_unique<CGraph> ("GraphLive"), 560, 360);
        auto& graph = static_cast<CGraph&> (graphWindow->getContent());
        auto view = std::make_unique<CGraphView> ("ViewLive");
        auto plot = std::make_unique<CGraphPlot> ("Spectrum1");
        plot->setPlotKind (CGraphPlot::spectrumKind);
        plot->setAxisLabel (std::make_unique<CGraphAxisLabel> (nullptr, CGraphAxisLabel::left, 35.0f));
        plot->setAxisLabel (std::make_unique<CGraphAxisLabel> (nullptr, CGraphAxisLabel::bottom, 24.0f));
        // The plot is moved into the view here, so the lines below reach it by its index 0 and its
        // name instead of the pointer.
        view->addPlot (std::move (plot));
        view->setPlotKindAt (CGraphPlot::spectrumKind, 0);
        view->setActivePlot ("Spectrum1");
        view->setTargetCurvesShown (true);
        // Takes the curves as the library has them now, so the curve files must be written before
        // openGraph() is called.
        view->loadTargetCurvesFromLibrary();
        graph.addView (std::move (view));
        // The manager gets the address only; the graph still belongs to graphWindow.
        CGraphMgr::getInstance()->addGraph (&graph);
        return graph;
    }

    CGraph& graph() { return static_cast<CGraph&> (graphWindow->getContent()); }
    // "ActiveView" is a role that findView resolves, not the view's own name, which is "ViewLive"
    // here.
    CGraphView& activeView() { return *graph().findView ("ActiveView"); }

    /** Draws a frame and returns what the screen shows of the graph's window. */
    juce::Image graphShot (const juce::String& name)
    {
        // Read before the repaint is asked for, so that a frame drawn at once still counts as a
        // new one. The shot then shows the graph's state after the change under test.
        const int before = graph().getFrameCount();
        graph().repaintGraph();
        EXPECT_TRUE (runMessageLoopUntil ([&] { return graph().getFrameCount() > before; }, 20000));
        return XDriver (graphWindow->getWindow()).screenshot (artefacts(), name);
    }

    static int pixelsOf (const juce::Image& shot, juce::Colour colour)
    {
        // A failed screenshot gives -1, which fails both kinds of check used here, "more than 100"
        // and "equal to 0". A missing picture therefore cannot pass for a curve that is no longer
        // drawn.
        return shot.isValid() ? countPixelsOfColour (shot, shot.getBounds(), colour) : -1;
    }

    CTargetCurvesDlg& open()
    {
        // May be called again once the previous dialog has closed: the safe pointer is set anew
        // and drive() replaces the driver, which is bound to one window.
        dialog = showTargetCurvesDialog();
        drive (*dialog);
        return *dialog;
    }

    /** Where a cell of the table is, in the dialog window. */
    juce::Point<int> cell (int row, int column)
    {
        auto& table = dialog->getTable();
        // Passing true gives the position within the table as it is scrolled now. The row needs no
        // curve behind it: cell (5, ...) is used to click an empty row.
        const auto rowArea = table.getRowPosition (row, true);
        // The column constants count from 1 and getColumnPosition takes an index from 0. This
        // holds as long as the columns stand in the order of their ids.
        const auto columnArea = table.getHeader().getColumnPosition (column - 1);
        return dialog->getLocalPoint (&table, juce::Point<int> (columnArea.getCentreX(), rowArea.getCentreY()));
    }

    /** Clicks a cell until the condition holds (a click X delivered during a relayout is lost). */
    void clickCellUntil (int row, int column, const std::function<bool()>& condition)
    {
        ASSERT_TRUE (runMessageLoopUntil ([&]
        {
            // The inner wait gives each click a second to take effect before the next. That
            // matters for the Show cell, where a second click would turn the tick back again.
            driver->click (cell (row, column));
            return runMessageLoopUntil (condition, 1000);
        }, 10000));
    }

    /** Opens a row's size box and picks the item with the mouse. */
    void chooseSize (int row, int size)
    {
        // A cell's component exists only for a row that is on the screen, hence the check for
        // null.
        auto* box = dynamic_cast<CComboBox*> (dialog->getTable().getCellComponent (CTargetCurvesDlg::sizeColumn, row));
        ASSERT_NE (box, nullptr);
        ASSERT_TRUE (runMessageLoopUntil ([&]
        {
            driver->click (*box);
            // An active popup may not be on the screen yet; both conditions must hold before its
            // items can be clicked.
            return runMessageLoopUntil ([box] { return box->isPopupActive() && isTopModalShowing(); }, 1000);
        }, 10000));
        // The open menu is the modal component, and its items are its children. They are collected
        // from there because the box offers no access to them.
        auto* menu = juce::Component::getCurrentlyModalComponent();
        ASSERT_NE (menu, nullptr);
        juce::Array<juce::Component*> items;
        for (auto* child : menu->getChildren())
            if (child->isVisible() && child->getHeight() > 0)
                items.add (child);
        // Sorted from top to bottom, so the position in the array is the position on the screen:
        // size 3 is items[2]. The count of 5 checked next keeps the index in range for sizes 1 to
        // 5.
        std::sort (items.begin(), items.end(), [] (auto* a, auto* b) { return a->getY() < b->getY(); });
        ASSERT_EQ (items.size(), 5);
        ASSERT_TRUE (runMessageLoopUntil ([&]
        {
            // Once an item has been taken the menu may be deleted, so its pointer is used only
            // while the box still reports an open popup.
            if (box->isPopupActive())
                XDriver (*menu).click (*items[size - 1]);
            return runMessageLoopUntil ([&] { return box->getSelectedId() == size; }, 1000);
        }, 10000));
    }

    // The safe pointer becomes null when the dialog is deleted, so this means deleted and not
    // merely hidden.
    bool dialogClosed() const { return dialog == nullptr; }

    /** Clicks the button of that name in another window until that window has gone. */
    static void clickButtonOf (XDriver& windowDriver, juce::Component& window, const juce::String& name)
    {
        // The click can delete the window, so the wait below asks the safe pointer and not the
        // reference.
        juce::Component::SafePointer<juce::Component> safe (&window);
        juce::Button* button = nullptr;
        // Compares the component's name, unlike clickButton(), which looks for the component id.
        // If several buttons share the name, the last one found is clicked.
        for (auto* b : findButtons (window))
            if (b->getName() == name)
                button = b;
        ASSERT_NE (button, nullptr) << name;
        ASSERT_TRUE (runMessageLoopUntil ([&]
        {
            raise (windowDriver);
            windowDriver.click (*button);
            return runMessageLoopUntil ([&] { return safe == nullptr || ! safe->isShowing(); }, 1000);
        }, 10000));
    }

    // Collects buttons at every depth, each before the buttons inside it, whether they are showing
    // or not.
    static juce::Array<juce::Button*> findButtons (juce::Component& root)
    {
        juce::Array<juce::Button*> buttons;
        for (auto* child : root.getChildren())
        {
            if (auto* button = dynamic_cast<juce::Button*> (child))
                buttons.add (button);
            buttons.addArray (findButtons (*child));
        }
        return buttons;
    }

    juce::File house, wide;
    juce::String houseBytes, wideBytes;
    // The dialog deletes itself on closing, so the fixture watches it without owning it.
    juce::Component::SafePointer<CTargetCurvesDlg> dialog;
    std::unique_ptr<GraphTestWindow> graphWindow;
};
}

// Goes through both ways of leaving without saving, Cancel and then Escape, each after unticking
// Show on a different row.
TEST_F (TargetCurvesDialog, ShowTickedThenCancelLeavesCurvesAndFilesAsTheyWere)
{
    open();
    EXPECT_EQ (dialog->getName(), "Target Curves");
    // Only the size of the content is checked; its offset inside the window depends on the title
    // bar and border.
    EXPECT_EQ (dialog->getContentComponent()->getBounds().withZeroOrigin(), juce::Rectangle<int> (350, 375));
    EXPECT_EQ (dialog->getTable().getBounds(), juce::Rectangle<int> (10, 10, 330, 285));
    EXPECT_EQ (find (*dialog, "Import")->getBounds(), juce::Rectangle<int> (113, 302, 60, 19));
    EXPECT_EQ (find (*dialog, "Delete")->getBounds(), juce::Rectangle<int> (178, 302, 60, 19));
    EXPECT_EQ (find (*dialog, "OK")->getBounds(), juce::Rectangle<int> (80, 346, 60, 19));
    EXPECT_EQ (find (*dialog, "Cancel")->getBounds(), juce::Rectangle<int> (145, 346, 60, 19));
    EXPECT_EQ (find (*dialog, "Apply")->getBounds(), juce::Rectangle<int> (210, 346, 60, 19));
    EXPECT_EQ (dialog->getNames(), juce::StringArray ({ "House", "Wide" }));
    EXPECT_EQ (dialog->getSelectedRow(), 0);
    EXPECT_GT (dialog->getTable().getNumRows(), 2) << "the rows that fit, empty beyond the curves";

    // Both files start with Show:1, so one click unticks the row. isShownAt reads the dialog's own
    // state, which differs from the library's until the edit is applied.
    clickCellUntil (0, CTargetCurvesDlg::showColumn, [&] { return ! dialog->isShownAt (0); });
    auto* toggle = dynamic_cast<CGridToggleBtn*> (dialog->getTable().getCellComponent (CTargetCurvesDlg::showColumn, 0));
    ASSERT_NE (toggle, nullptr);
    EXPECT_FALSE (toggle->getToggleState());
    // A click on an empty row selects nothing: the selection stays on the first curve.
    driver->click (cell (5, CTargetCurvesDlg::nameColumn));
    // Expected to time out: the full 500 ms gives the click the chance to move the selection
    // wrongly.
    EXPECT_FALSE (runMessageLoopUntil ([&] { return dialog->getTable().getSelectedRow() != 0; }, 500));
    EXPECT_EQ (dialog->getSelectedRow(), 0);
    driver->screenshot (artefacts(), "target-show-unticked");

    clickButton (*dialog, "Cancel");
    ASSERT_TRUE (runMessageLoopUntil ([&] { return dialogClosed(); }));
    EXPECT_EQ (bytesOf (house), houseBytes);
    EXPECT_EQ (bytesOf (wide), wideBytes);
    // The library is asked as well as the files, since an edit could reach the curve in memory
    // without being written.
    EXPECT_TRUE (TargetCurveLibrary::getInstance()->findByName ("House")->isShown());

    // Escape closes it too, keeping nothing.
    open();
    clickCellUntil (1, CTargetCurvesDlg::showColumn, [&] { return ! dialog->isShownAt (1); });
    ASSERT_TRUE (runMessageLoopUntil ([&]
    {
        driver->key ("Escape");
        return runMessageLoopUntil ([&] { return dialogClosed(); }, 1000);
    }, 10000));
    EXPECT_EQ (bytesOf (wide), wideBytes);
}

// Follows one edit of the House curve from the row through Apply to the file, the library and the
// pixels of the graph, with the Wide curve as the untouched control.
TEST_F (TargetCurvesDialog, ApplyWritesShowAndSizeToTheFileAndTheGraphStopsDrawingTheCurve)
{
    openGraph();
    const auto before = graphShot ("target-graph-before");
    // Shows that the colours can be found at all; without this the count of 0 after Apply would
    // prove nothing.
    EXPECT_GT (pixelsOf (before, houseColour), 100) << "the House curve is drawn";
    EXPECT_GT (pixelsOf (before, wideColour), 100) << "the Wide curve is drawn";

    open();
    // A width of 7 is no item: the box shows nothing and the row keeps 7.
    auto* wideBox = dynamic_cast<CComboBox*> (dialog->getTable().getCellComponent (CTargetCurvesDlg::sizeColumn, 1));
    ASSERT_NE (wideBox, nullptr);
    EXPECT_EQ (wideBox->getSelectedId(), 0);
    EXPECT_EQ (wideBox->getText(), "");
    EXPECT_EQ (dialog->getLineWidthAt (1), 7);

    clickCellUntil (0, CTargetCurvesDlg::showColumn, [&] { return ! dialog->isShownAt (0); });
    chooseSize (0, 3);
    EXPECT_EQ (dialog->getLineWidthAt (0), 3);
    driver->screenshot (artefacts(), "target-size-chosen");
    clickButton (*dialog, "Apply");
    // Waits for the file itself to change, because the click is handled later by the message loop.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return bytesOf (house) != houseBytes; }));

    juce::StringArray expected, written;
    // The expected text is the old file with two lines replaced: "Line:4" becomes "Line:3" and
    // "Show:1" becomes "Show:0". The colour, the band and the points must come back unchanged.
    expected.addLines (houseBytes);
    expected.set (0, "Line:3");
    expected.set (2, "Show:0");
    written.addLines (bytesOf (house));
    EXPECT_EQ (written, expected) << "only Line and Show changed";
    EXPECT_EQ (bytesOf (wide), wideBytes) << "written again as it was: width 7 kept";
    EXPECT_FALSE (TargetCurveLibrary::getInstance()->findByName ("House")->isShown());
    EXPECT_FALSE (dialogClosed()) << "Apply keeps the dialog open";

    const auto after = graphShot ("target-graph-after-apply");
    EXPECT_EQ (pixelsOf (after, houseColour), 0) << "the graph shows the curve no more";
    EXPECT_GT (pixelsOf (after, wideColour), 100);

    clickButton (*dialog, "OK");
    ASSERT_TRUE (runMessageLoopUntil ([&] { return dialogClosed(); }));
    // Covers both saves, by Apply and by OK: neither may have raised an alert.
    EXPECT_TRUE (alertMessages().isEmpty());
}

TEST_F (TargetCurvesDialog, DeleteAsksThenRemovesTheCurveItsFileAndItsLineInTheActiveGraph)
{
    openGraph();
    ASSERT_GT (pixelsOf (graphShot ("target-graph-before-delete"), wideColour), 100);
    // The deletion is expected to reach the graph found under this name, so the test first makes
    // sure that it is the one being photographed.
    ASSERT_EQ (CGraphMgr::getInstance()->findGraph ("ActiveGraph"), &graph());
    open();

    // Delete works on the selected row, so the selection must have arrived before the button is
    // clicked.
    clickCellUntil (1, CTargetCurvesDlg::nameColumn, [&] { return dialog->getSelectedRow() == 1; });
    clickButton (*dialog, "Delete");
    ASSERT_NE (waitForAlert(), nullptr);
    EXPECT_EQ (alertMessages(), juce::StringArray (text ("TargetCurveDeletePrompt")));
    XDriver (*findAlertWindow()).screenshot (artefacts(), "target-delete-question");
    ASSERT_TRUE (answerAlert ("Yes"));
    // The row goes only after the question is answered, so the file and the selection are checked
    // once the list has shrunk from two names to one.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return dialog->getNames().size() == 1; }));
    EXPECT_FALSE (wide.exists());
    EXPECT_TRUE (house.existsAsFile());
    EXPECT_EQ (dialog->getSelectedRow(), 0) << "the new last row";
    EXPECT_EQ (dialog->getTable().getSelectedRow(), 0);
    EXPECT_EQ (activeView().getTargetCurves().size(), 1u);
    settledShot (*dialog, "target-after-delete");
    EXPECT_EQ (pixelsOf (graphShot ("target-graph-after-delete"), wideColour), 0);

    // The last curve too; then there is nothing to delete and nothing is asked.
    clickButton (*dialog, "Delete");
    ASSERT_TRUE (answerAlert ("Yes"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return dialog->getNames().isEmpty(); }));
    // -1 is the table's value for no selected row.
    EXPECT_EQ (dialog->getTable().getSelectedRow(), -1);
    clickButton (*dialog, "Delete");
    // No alert is the expected result, so the whole timeout is spent; 800 ms replaces the usual 5
    // seconds.
    EXPECT_EQ (waitForAlert (800), nullptr);
    // Two curves were deleted with one question each; the third click added none.
    EXPECT_EQ (alertMessages().size(), 2);
    EXPECT_TRUE (filesUnder (targetFolder).isEmpty());
}

TEST_F (TargetCurvesDialog, ImportingAValidAndAnInvalidFileImportsOneRefreshesEveryGraphAndAlertsOnce)
{
    openGraph();
    // A second graph, not on the screen, whose active view is refreshed too.
    CGraph hidden ("GraphOther");
    // This view gets no curves here, so the names found in it at the end must come from the
    // refresh after the import.
    hidden.addView (std::make_unique<CGraphView> ("ViewOther"));
    CGraphMgr::getInstance()->addGraph (&hidden);

    // Lies outside the target folder, so a file found there later was put there by the import.
    const auto incoming = home.getHome().getChildFile ("incoming");
    // Extensions in capitals: the chooser matches them ignoring case.
    write (incoming.getChildFile ("Bad.TXT"), "Line:2\r\n100\t-10\r\n1000\t-10\r\n");   // no band: no curve
    write (incoming.getChildFile ("Good.CRV"), curveText (2, "ff0000ff", true, -30.0f));
    write (incoming.getChildFile ("notes.pdf"), "not offered");

    open();
    clickButton (*dialog, "Import");
    ASSERT_TRUE (runMessageLoopUntil ([] { return findChooser() != nullptr; }));
    auto* chooser = findChooser();
    EXPECT_EQ (chooser->getName(), "Import Target Curve");
    XDriver chooserDriver (*chooser);
    raise (chooserDriver);
    ASSERT_TRUE (chooserDriver.focus());

    // The folder typed into the path box, then both files selected in the list.
    auto* browser = findOfType<juce::FileBrowserComponent> (*chooser);
    ASSERT_NE (browser, nullptr);
    // The path box is a combo box whose text editor exists only while it is being edited. The loop
    // below therefore waits for the editor before typing.
    auto* pathBox = findOfType<juce::ComboBox> (*browser);
    ASSERT_NE (pathBox, nullptr);
    // Typed again when a key went astray while the chooser settled.
    ASSERT_TRUE (runMessageLoopUntil ([&]
    {
        raise (chooserDriver);
        chooserDriver.click (*pathBox);
        if (! runMessageLoopUntil ([&] { return findOfType<juce::TextEditor> (*pathBox) != nullptr; }, 1000))
            return false;
        chooserDriver.key ("ctrl+a");
        chooserDriver.type (incoming.getFullPathName());
        chooserDriver.key ("Return");
        // The typed text alone proves little; the browser's root shows that Return was taken and
        // the folder opened.
        return runMessageLoopUntil ([&] { return browser->getRoot() == incoming; }, 2000);
    }, 30000));
    auto* list = findOfType<juce::FileListComponent> (*browser);
    ASSERT_NE (list, nullptr);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return static_cast<juce::ListBox*> (list)->getModel()->getNumRows() == 2; })) << "the pdf is not offered";
    ASSERT_TRUE (runMessageLoopUntil ([&]
    {
        // The click selects the first row alone and shift+Down extends the selection to the
        // second. Starting each attempt with the click brings a half-finished one back to a known
        // state.
        chooserDriver.click (chooser->getLocalPoint (list, list->getRowPosition (0, true).getCentre()));
        chooserDriver.key ("shift+Down");
        return runMessageLoopUntil ([&] { return list->getNumSelectedFiles() == 2; }, 1000);
    }, 10000));
    raise (chooserDriver);
    settledShot (*chooser, "target-import-chooser");
    juce::Button* openButton = nullptr;
    for (auto* child : chooser->getContentComponent()->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == "Open")
            openButton = button;
    ASSERT_NE (openButton, nullptr);
    ASSERT_TRUE (chooserDriver.click (*openButton));

    ASSERT_NE (waitForAlert(), nullptr);
    EXPECT_EQ (alertMessages(), juce::StringArray (text ("TargetCurveImportFail")));
    XDriver (*findAlertWindow()).screenshot (artefacts(), "target-import-failed");
    ASSERT_TRUE (answerAlert ("OK"));
    EXPECT_EQ (dialog->getNames(), juce::StringArray ({ "Good", "House", "Wide" }));
    // "Good.CRV" is stored as "Good.crv", and nothing is left behind from "Bad.TXT".
    EXPECT_EQ (juce::StringArray (filesUnder (targetFolder)), juce::StringArray ({ "Good.crv", "House.crv", "Wide.crv" }));
    // Looks at the graph on the screen and the hidden one alike, as an import must reach the
    // active view of both.
    for (auto* view : { &activeView(), hidden.findView ("ActiveView") })
    {
        juce::StringArray shown;
        for (const auto& curve : view->getTargetCurves())
            shown.add (curve->getName());
        EXPECT_EQ (shown, juce::StringArray ({ "Good", "House", "Wide" }));
    }
    EXPECT_GT (pixelsOf (graphShot ("target-graph-after-import"), importedColour), 50);
    settledShot (*dialog, "target-after-import");
    EXPECT_EQ (alertMessages().size(), 1) << "one alert for the batch";
    // The hidden graph lives on this function's stack while the manager lasts until TearDown, so
    // its address must be taken out before the function returns.
    CGraphMgr::getInstance()->removeGraph (&hidden);
}

TEST_F (TargetCurvesDialog, ACurveFileThatCannotBeWrittenIsNamedInOneAlert)
{
    open();
    // Only Wide is edited, yet the alert is expected to name House too: Apply writes the unchanged
    // curves as well.
    clickCellUntil (1, CTargetCurvesDlg::showColumn, [&] { return ! dialog->isShownAt (1); });
    // The folder turns into a plain file (a read-only folder does not stop root, who may run
    // the tests): no curve file can be written now.
    ASSERT_TRUE (targetFolder.deleteRecursively());
    // write() finds the parent folder in place and creates a plain file at the path where the
    // curve folder was.
    write (targetFolder, "in the way");
    clickButton (*dialog, "Apply");
    ASSERT_NE (waitForAlert(), nullptr);
    ASSERT_EQ (alertMessages().size(), 1);
    EXPECT_TRUE (alertMessages()[0].startsWith (text ("TargetCurveSaveFail")));
    // The names of the failed curves follow the localised text, joined by a comma and a space in
    // the order of the table.
    EXPECT_TRUE (alertMessages()[0].endsWith ("House, Wide"));
    XDriver (*findAlertWindow()).screenshot (artefacts(), "target-save-failed");
    ASSERT_TRUE (answerAlert ("OK"));
    // After a failed save the dialog stays open, so the edits are not lost.
    EXPECT_FALSE (dialogClosed());
}

TEST_F (TargetCurvesDialog, AColourPickedInTheColourDialogGoesToItsRowAndOnApplyToTheFile)
{
    open();
    // The click counts as received once the colour dialog is the modal component.
    clickCellUntil (1, CTargetCurvesDlg::colourColumn, [] { return dynamic_cast<CColorSelectorDlg*> (juce::Component::getCurrentlyModalComponent()) != nullptr; });
    auto* picker = dynamic_cast<CColorSelectorDlg*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (picker, nullptr);
    // The index ties the picker to the row it was opened from; the chosen colour must go back to
    // that row.
    EXPECT_EQ (picker->getIndex(), 1);
    EXPECT_EQ (picker->getSelectedColour(), wideColour) << "opened on the row's colour";
    XDriver pickerDriver (*picker);
    raise (pickerDriver);
    ASSERT_TRUE (pickerDriver.focus());

    // The last swatch of the trace colours, "Use this swatch as the current colour" in its
    // menu, then "Apply".
    auto* selector = findOfType<juce::ColourSelector> (*picker);
    ASSERT_NE (selector, nullptr);
    // Relies on the selector adding its swatches after its other children, so that the last child
    // is the last swatch and matches the last trace colour.
    auto* swatch = selector->getChildren().getLast();
    const auto swatchColour = CColorPool::getInstance()->getTraceColour (CColorPool::getInstance()->getNumTraceColours() - 1);
    // If the two colours were equal, the checks below would pass without anything having been
    // picked.
    ASSERT_NE (swatchColour, wideColour);
    ASSERT_TRUE (runMessageLoopUntil ([&]
    {
        // The swatch is clicked only while the picker is the modal component; if the menu is still
        // open from an earlier attempt, the loop goes straight on to its items.
        if (juce::Component::getCurrentlyModalComponent() == picker)
            pickerDriver.click (*swatch);
        if (! runMessageLoopUntil ([&] { return juce::Component::getCurrentlyModalComponent() != picker && isTopModalShowing(); }, 1000))
            return false;
        auto* menu = juce::Component::getCurrentlyModalComponent();
        juce::Array<juce::Component*> items;
        for (auto* child : menu->getChildren())
            if (child->isVisible() && child->getHeight() > 0)
                items.add (child);
        std::sort (items.begin(), items.end(), [] (auto* a, auto* b) { return a->getY() < b->getY(); });
        if (! items.isEmpty())
            XDriver (*menu).click (*items.getFirst());
        return runMessageLoopUntil ([&] { return selector->getCurrentColour() == swatchColour; }, 1000);
    }, 15000));
    raise (pickerDriver);
    settledShot (*picker, "target-colour-picked");
    clickButtonOf (pickerDriver, *picker, "Apply");
    ASSERT_TRUE (runMessageLoopUntil ([&] { return dialog->getColourAt (1).toPixelARGB() == swatchColour; }));
    // There are two steps of applying: the picker's Apply changes the row only, and the file is
    // written by the OK of the curves dialog below.
    EXPECT_EQ (bytesOf (wide), wideBytes) << "not written before Apply";
    settledShot (*dialog, "target-colour-in-row");

    clickButton (*dialog, "OK");
    ASSERT_TRUE (runMessageLoopUntil ([&] { return dialogClosed(); }));
    juce::StringArray lines;
    lines.addLines (bytesOf (wide));
    // An opaque colour gives eight lower-case hex digits with the alpha first, the form used in
    // the curve files; green would be "ff00ff00".
    EXPECT_EQ (lines[1], "Color:" + juce::String::toHexString (swatchColour.getARGB()));
}

// A plain TEST, as the function works on text alone and needs neither the display nor the fixture.
TEST (CurveFileChooser, DesktopPatternsMatchEveryCaseOfTheExtensions)
{
    // Each letter becomes a pair in brackets, so "crv" turns into "[cC][rR][vV]". The star, the
    // dot and the semicolons, the trailing one included, stay as they are.
    EXPECT_EQ (CurveFileChooser::patternsIgnoringCase ("*.crv;*.txt;"), "*.[cC][rR][vV];*.[tT][xX][tT];");
    EXPECT_EQ (CurveFileChooser::patternsIgnoringCase ("*.csv"), "*.[cC][sS][vV]");
}
