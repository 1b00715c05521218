// The data library panel as a user meets it: a real window on the test display with the real
// trace directory model over a library in a fresh HOME, driven with xdotool; what counts is
// what the trees show, what the panel tells its listener and what lands in the screenshots.

#include "PanelFixture.h"

using namespace vantor::test;

namespace
{
const juce::File artefacts (VANTOR_ARTEFACT_DIR);
}

class LibraryOnScreen : public PanelFixture
{
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        if (IsSkipped())
            return;
        writeTraceHeader (spectrum.getChildFile ("Trace 1.srf"), juce::Colour (0xffe03030));
        writeTraceHeader (spectrum.getChildFile ("Alpha.srf"), juce::Colour (0xff30a030));
        writeTraceHeader (spectrum.getChildFile ("Beta.srf"), juce::Colour (0xff3030e0));
        spectrum.getChildFile ("Folder").createDirectory();
        writeTraceHeader (session.getChildFile ("Capture-1.srf"), juce::Colour (0xffe0e030));
    }

    TraceTreeView& libraryTree() { return panel->getLibraryTree(); }
    TraceTreeView& sessionTree() { return panel->getSessionTree(); }

    /** Puts the library's rows in a known user order: Beta, Trace 1, Folder, Alpha. */
    void orderLibrary()
    {
        auto path = [this] (const char* name) { return spectrum.getChildFile (name).getFullPathName(); };
        auto& traces = *models.traces;
        traces.moveInOrder (path ("Alpha.srf"), {});
        traces.moveInOrder (path ("Folder"), {});
        traces.moveInOrder (path ("Trace 1.srf"), {});
        traces.moveInOrder (path ("Beta.srf"), {});
    }
};

TEST_F (LibraryOnScreen, ShowsBothTreesInTheUsersOrderAndFollowsTheDisk)
{
    openPanel();
    // The library tree lists everything but the session folder, which the session tree shows.
    ASSERT_TRUE (runMessageLoopUntil ([this] { return rowTexts (libraryTree()).size() == 4; }, 5000))
        << rowTexts (libraryTree()).joinIntoString (",").toStdString();
    EXPECT_TRUE (waitForRows (sessionTree(), { "Capture-1.srf" }));

    orderLibrary();
    EXPECT_TRUE (waitForRows (libraryTree(), { "Beta.srf", "Trace 1.srf", "Folder", "Alpha.srf" }))
        << rowTexts (libraryTree()).joinIntoString (",").toStdString();

    // The trees stack 6 pixels apart, the separator 2 pixels high 4 pixels above the second.
    EXPECT_EQ (sessionTree().getY(), 0);
    EXPECT_EQ (libraryTree().getY(), sessionTree().getBottom() + 6);
    auto background = panel->getComposite().getBackground().createComponentSnapshot ({ 0, 0, 200, libraryTree().getY() + 2 }, false);
    auto line = juce::LookAndFeel::getDefaultLookAndFeel().findColour (0x630);
    auto lineY = libraryTree().getY() - 4;
    EXPECT_EQ (background.getPixelAt (100, lineY).getARGB(), line.getARGB());
    EXPECT_EQ (background.getPixelAt (100, lineY + 1).getARGB(), line.getARGB());
    EXPECT_NE (background.getPixelAt (100, lineY - 1).getARGB(), line.getARGB());
    EXPECT_NE (background.getPixelAt (100, lineY + 2).getARGB(), line.getARGB());

    // A trace copied in by another program shows up in its place at the end.
    auto started = juce::Time::getMillisecondCounter();
    ASSERT_TRUE (spectrum.getChildFile ("Beta.srf").copyFileTo (spectrum.getChildFile ("Copied.srf")));
    EXPECT_TRUE (waitForRows (libraryTree(), { "Beta.srf", "Trace 1.srf", "Folder", "Alpha.srf", "Copied.srf" }, 3000));
    RecordProperty ("copiedFileShownAfterMs", (int) (juce::Time::getMillisecondCounter() - started));

    // What the user sees: folder icons in the folder tint, each trace in its own colour.
    ASSERT_TRUE (driver->focus());
    runMessageLoopFor (300);
    auto shot = driver->screenshot (artefacts, "panel");
    ASSERT_TRUE (shot.isValid());
    auto iconOf = [&] (TraceTreeView& tree, const char* name)
    {
        auto centre = rowPoint (tree, name, 16);
        return juce::Rectangle<int> (centre.x - 14, centre.y - 9, 28, 18);
    };
    EXPECT_GT (countPixelsOfColour (shot, iconOf (libraryTree(), "Folder"), juce::Colour (0xffd78c06)), 30);
    EXPECT_EQ (countPixelsOfColour (shot, iconOf (libraryTree(), "Alpha.srf"), juce::Colour (0xffd78c06)), 0);
    EXPECT_GT (countPixelsOfColour (shot, iconOf (libraryTree(), "Trace 1.srf"), juce::Colour (0xffe03030)), 30);
    EXPECT_GT (countPixelsOfColour (shot, iconOf (sessionTree(), "Capture-1.srf"), juce::Colour (0xffe0e030)), 30);
    // The session strip's icon is the open folder in the same tint.
    auto strip = window->getLocalArea (&panel->getSessionLabel(), juce::Rectangle<int> (0, 0, 22, 22));
    EXPECT_GT (countPixelsOfColour (shot, strip, juce::Colour (0xffd78c06)), 20);
}

TEST_F (LibraryOnScreen, RenamesInPlaceAndRefusesASiblingsName)
{
    spectrum.getChildFile ("Archive").createDirectory();
    openPanel();
    ASSERT_TRUE (runMessageLoopUntil ([this] { return rowTexts (libraryTree()).size() == 5; }));
    ASSERT_TRUE (driver->focus());
    auto& editor = libraryTree().getRenameEditor();

    // A double click on a folder's name opens the editor over the row, the name selected.
    ASSERT_TRUE (driver->doubleClick (rowPoint (libraryTree(), "Folder", 60)));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return editor.isShowing() && editor.hasKeyboardFocus (false); }));
    EXPECT_EQ (editor.getText(), "Folder");

    // Onto the sibling folder's name: refused with the bubble, the editor stays.
    ASSERT_TRUE (driver->type ("Archive"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return editor.getText() == "Archive"; })) << editor.getText();
    ASSERT_TRUE (driver->key ("Return"));
    EXPECT_TRUE (runMessageLoopUntil ([] { return shownBubbleTexts().contains ("A folder exists with that name.  Please choose a unique name."); }))
        << shownBubbleTexts().joinIntoString ("|").toStdString();
    EXPECT_TRUE (editor.isShowing());
    EXPECT_TRUE (events.renames.isEmpty());
    // The bubble is a window of its own over the rows: the whole screen shows it.
    auto bubbleDrawn = [&] {
        auto shot = screenshotOfWindow ("root", artefacts, "renameRefused");
        auto centre = shownBubbles()[0]->getScreenBounds().getCentre();
        return shot.isValid() && shot.getPixelAt (centre.x, centre.y + 4) != juce::Colours::black;
    };
    EXPECT_TRUE (runMessageLoopUntil (bubbleDrawn, 5000));
    ASSERT_TRUE (driver->key ("Escape"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! editor.isShowing(); }));
    // The bubble hangs over the row below the folder's until its time is up and it has faded
    // out (a window of the animator's own): a click there meets the bubble, not the row.
    ASSERT_TRUE (runMessageLoopUntil ([] { return shownBubbles().isEmpty() && ! juce::Desktop::getInstance().getAnimator().isAnimating(); },
                                      10000));

    // A trace whose name changes only in letter case: accepted, the listener moves the file.
    ASSERT_TRUE (driver->doubleClick (rowPoint (libraryTree(), "Trace 1.srf", 60)));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return editor.isShowing() && editor.hasKeyboardFocus (false); }));
    EXPECT_EQ (editor.getText(), "Trace 1");
    ASSERT_TRUE (driver->type ("trace 1"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return editor.getText() == "trace 1"; })) << editor.getText();
    ASSERT_TRUE (driver->key ("Return"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return events.renames.size() == 1; }));
    EXPECT_EQ (events.renames[0], spectrum.getChildFile ("trace 1.srf").getFullPathName() + "<"
                                      + spectrum.getChildFile ("Trace 1.srf").getFullPathName());
    EXPECT_TRUE (runMessageLoopUntil ([&] { return ! editor.isShowing(); }));

    // The control panel moves the file; the row follows without being rebuilt.
    auto* row = libraryTree().findItemForFile (spectrum.getChildFile ("Trace 1.srf").getFullPathName());
    ASSERT_TRUE (spectrum.getChildFile ("Trace 1.srf").moveFileTo (spectrum.getChildFile ("trace 1.srf")));
    EXPECT_TRUE (runMessageLoopUntil ([&] { return rowTexts (libraryTree()).contains ("trace 1.srf"); }));
    runMessageLoopFor (1500);
    EXPECT_EQ (libraryTree().findItemForFile (spectrum.getChildFile ("trace 1.srf").getFullPathName()), row);
    EXPECT_FALSE (rowTexts (libraryTree()).contains ("Trace 1.srf"));
}

TEST_F (LibraryOnScreen, ACaseOnlyRenameOntoAnotherFileIsRefused)
{
    // On Linux "trace 1.srf" beside "Trace 1.srf" is a file of its own: moving onto it would
    // destroy it.
    writeTraceHeader (spectrum.getChildFile ("trace 1.srf"), juce::Colours::white);
    openPanel();
    ASSERT_TRUE (runMessageLoopUntil ([this] { return rowTexts (libraryTree()).contains ("Trace 1.srf"); }));
    ASSERT_TRUE (driver->focus());
    ASSERT_TRUE (driver->doubleClick (rowPoint (libraryTree(), "Trace 1.srf", 60)));
    auto& editor = libraryTree().getRenameEditor();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return editor.hasKeyboardFocus (false); }));
    ASSERT_TRUE (driver->type ("trace 1"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return editor.getText() == "trace 1"; }));
    ASSERT_TRUE (driver->key ("Return"));
    EXPECT_TRUE (runMessageLoopUntil ([] { return shownBubbleTexts().contains ("A trace exists with that name.  Please choose a unique name."); }));
    EXPECT_TRUE (editor.isShowing());
    EXPECT_TRUE (events.renames.isEmpty());
}

TEST_F (LibraryOnScreen, IconClicksShowTracesOrExplainWhyNot)
{
    openPanel();
    ASSERT_TRUE (runMessageLoopUntil ([this] { return rowTexts (libraryTree()).contains ("Alpha.srf"); }));
    ASSERT_TRUE (driver->focus());
    auto alpha = spectrum.getChildFile ("Alpha.srf").getFullPathName();

    ASSERT_TRUE (driver->click (rowPoint (libraryTree(), "Alpha.srf", 12)));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return models.view->isStaticTrace (alpha); }));
    EXPECT_TRUE (dynamic_cast<TraceTreeViewItem*> (libraryTree().findItemForFile (alpha))->isShownAsStaticTrace());

    // A click on the name only selects; the icon again hides the trace.
    ASSERT_TRUE (driver->click (rowPoint (libraryTree(), "Alpha.srf", 60)));
    runMessageLoopFor (200);
    EXPECT_TRUE (models.view->isStaticTrace (alpha));
    ASSERT_TRUE (driver->click (rowPoint (libraryTree(), "Alpha.srf", 12)));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! models.view->isStaticTrace (alpha); }));

    // Multi-spectrum layout: the click explains instead.
    models.view->setStandardLayout (false);
    ASSERT_TRUE (driver->click (rowPoint (libraryTree(), "Alpha.srf", 12)));
    EXPECT_TRUE (runMessageLoopUntil ([] { return shownBubbleTexts().contains ("Captured traces cannot be shown while in Multi Spectrum View"); }));
    EXPECT_FALSE (models.view->isStaticTrace (alpha));

    // A folder's icon opens it, its name does not.
    auto folder = spectrum.getChildFile ("Folder");
    writeTraceHeader (folder.getChildFile ("Inner.srf"), juce::Colours::orange);
    auto* folderItem = libraryTree().findItemForFile (folder.getFullPathName());
    ASSERT_TRUE (runMessageLoopUntil ([&] { return folderItem->getNumSubItems() == 1; }));
    ASSERT_TRUE (driver->click (rowPoint (libraryTree(), "Folder", 60)));
    runMessageLoopFor (200);
    EXPECT_FALSE (folderItem->isOpen());
    ASSERT_TRUE (driver->click (rowPoint (libraryTree(), "Folder", 12)));
    EXPECT_TRUE (runMessageLoopUntil ([&] { return rowTexts (libraryTree()).contains ("Inner.srf"); }));
}

class EmptyLibraryOnScreen : public PanelFixture {};

TEST_F (EmptyLibraryOnScreen, AnEmptySessionShowsNoDataAndAnEmptyLibraryNothing)
{
    openPanel();
    ASSERT_TRUE (waitForRows (panel->getSessionTree(), { "No Data" }));
    runMessageLoopFor (1500);   // the first scans have reported
    EXPECT_EQ (rowTexts (panel->getSessionTree()), juce::StringArray ({ "No Data" }));
    EXPECT_TRUE (rowTexts (panel->getLibraryTree()).isEmpty());
    EXPECT_EQ (panel->getSessionLabel().getText(), "Session Data");

    // A capture arrives: the placeholder goes; the capture deleted: it comes back.
    auto capture = session.getChildFile ("Capture-1.srf");
    writeTraceHeader (capture, juce::Colours::red);
    EXPECT_TRUE (waitForRows (panel->getSessionTree(), { "Capture-1.srf" }, 3000));
    ASSERT_TRUE (capture.deleteFile());
    EXPECT_TRUE (waitForRows (panel->getSessionTree(), { "No Data" }, 3000));
    ASSERT_TRUE (driver->focus());
    driver->screenshot (artefacts, "emptySession");
}
