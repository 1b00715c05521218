// Dragging rows within and between the two trees with the mouse (xdotool), the phantom row,
// folders that open under a resting mouse, the overwrite question, trace files dropped from
// the desktop and traces dragged out to it.

#include "TraceCtrlPanelFixture.h"

#include "app/IFileDragAndDropSource.h"
#include "ui/library/PhantomTreeViewItem.h"

namespace
{
using vantor::test::runMessageLoopUntil;
using vantor::test::writeSpectrumTrace;
using vantor::test::XDriver;

// Sends real mouse events through xdotool to the panel's window and checks what the two trees make
// of them, on screen and on disk. A test writes its trace files first, opens the panel, waits for
// the rows, and then selects, drags, rests and releases. The tree handles X events while the
// message loop runs, so results are polled; fixed waits stand where nothing is expected to happen.
// The two desktop tests call the tree's drag callbacks directly instead, since no other program
// takes part in the drag.
const juce::File artefacts { VANTOR_ARTEFACT_DIR };
// Traces of the same file name get different colours, so a kept file and an overwriting one differ
// in content.
const juce::Colour red (0xffd02020), green (0xff20a040), blue (0xff2040d0);

class TraceDragAndDropTest : public TraceCtrlPanelFixture
{
protected:
    // The point is relative to the panel's window, as hitPoint() returns it. The driver exists
    // from openTracePanel() on, so the panel has to be open.
    bool moveTo (juce::Point<int> point)
    {
        return XDriver::xdotool ({ "mousemove", "--window", driver->getWindowId(), juce::String (point.x), juce::String (point.y) });
    }

    /** Presses on the row's name and moves far enough for the tree to start dragging it. */
    bool startDrag (TraceTreeView& tree, const juce::String& name)
    {
        auto start = hitPoint (tree, name, 0);
        // JUCE reports a drag after the mouse has moved with the button down. The two steps, 12
        // and 24 pixels to the right and at most one down, keep the pointer at the height of the
        // row. On success the button is still held, so the caller has to end the drag with
        // release().
        return moveTo (start) && XDriver::xdotool ({ "mousedown", "1" })
            && moveTo (start + juce::Point<int> (12, 0)) && moveTo (start + juce::Point<int> (24, 1))
            && runMessageLoopUntil ([&] { return tree.isDragAndDropActive(); });
    }

    // Sends just the button up. The drop is handled once the message loop runs again, so callers
    // wait for its outcome.
    bool release() { return XDriver::xdotool ({ "mouseup", "1" }); }

    /** Where the phantom row shows: "<folder name>:<index>", or "none". */
    static juce::String phantomPlace (TraceTreeView& tree)
    {
        // The phantom is a real item in the tree, so its parent is the folder that would take the
        // drop and its index the place in it. "none" also stands for a phantom whose parent is no
        // trace item.
        auto* phantom = tree.getPhantomItem();
        auto* parent = phantom != nullptr ? dynamic_cast<TraceTreeViewItem*> (phantom->getParentItem()) : nullptr;
        return parent == nullptr ? juce::String ("none") : parent->getFileName() + ":" + juce::String (phantom->getIndexInParent());
    }

    /** A point a quarter of a row below or above the row's middle. */
    juce::Point<int> lowerHalf (TraceTreeView& tree, const juce::String& name) { return hitPoint (tree, name, 6); }
    // The half decides the drop place: the upper one means before the row, the lower one after it
    // or, on an open folder, into it.
    juce::Point<int> upperHalf (TraceTreeView& tree, const juce::String& name) { return hitPoint (tree, name, -6); }
};

TEST_F (TraceDragAndDropTest, ARowOntoItsOwnPlaceMovesNothingAndBelowItsNeighbourReorders)
{
    for (auto name : { "a.srf", "b.srf", "c.srf" })
        writeSpectrumTrace (session.getChildFile (name), red);
    openTracePanel();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return rowTexts (sessionTree()).size() == 3; }));
    // The order the tree shows at first is read rather than assumed; the test then goes by
    // position.
    const auto before = rowTexts (sessionTree());
    const auto first = before[0], middle = before[1], last = before[2];
    ASSERT_TRUE (clickRow (sessionTree(), middle));

    ASSERT_TRUE (startDrag (sessionTree(), middle));
    // Just after itself (the top of the next row) or just before (the bottom of the row
    // above): its own place, no phantom.
    ASSERT_TRUE (moveTo (upperHalf (sessionTree(), last)));
    // "none" is also the answer before the tree has seen the move, so polling would succeed at
    // once and prove nothing. The wait gives a wrong phantom time to show.
    vantor::test::runMessageLoopFor (200);
    EXPECT_EQ (phantomPlace (sessionTree()), "none");
    ASSERT_TRUE (moveTo (lowerHalf (sessionTree(), first)));
    vantor::test::runMessageLoopFor (200);
    EXPECT_EQ (phantomPlace (sessionTree()), "none");

    // Below the last row: the phantom shows there, and the drop reorders.
    ASSERT_TRUE (moveTo (lowerHalf (sessionTree(), last)));
    // The dragged row stays in the tree during the drag, so the three rows hold indices 0 to 2 and
    // the place below them is 3.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return phantomPlace (sessionTree()) == "Session Data:3"; })) << phantomPlace (sessionTree());
    driver->screenshot (artefacts, "phantomRow");
    ASSERT_TRUE (release());
    EXPECT_TRUE (waitForRows (sessionTree(), { first, last, middle })) << rowTexts (sessionTree()).joinIntoString (",");
    // Reordering changes the order of rows and leaves the files in their folder.
    for (auto name : { "a.srf", "b.srf", "c.srf" })
        EXPECT_TRUE (session.getChildFile (name).existsAsFile());
}

TEST_F (TraceDragAndDropTest, ATreeOffersItsSelectionThroughTheOneDragSourceTheGraphsRead)
{
    // The graphs and the session strip take drags through this one interface.
    writeSpectrumTrace (session.getChildFile ("a.srf"), red);
    writeSpectrumTrace (session.getChildFile ("b.srf"), green);
    openTracePanel();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return rowTexts (sessionTree()).size() == 2; }));
    ASSERT_TRUE (clickRow (sessionTree(), "b.srf"));

    // Going through juce::Component first makes the cast the one a drop target has to do, which
    // gets the source as a plain component.
    auto* source = dynamic_cast<IFileDragAndDropSource*> (static_cast<juce::Component*> (&sessionTree()));
    ASSERT_NE (source, nullptr);
    EXPECT_EQ (source->getFilesToDrag(), juce::StringArray (session.getChildFile ("b.srf").getFullPathName()));
    // The extension is offered in upper case although the file's own is in lower case.
    EXPECT_EQ (source->getFileExtensions(), juce::StringArray (".SRF"));
}

TEST_F (TraceDragAndDropTest, TwoTracesIntoAFolderHoldingOneAskOnceAndSkipKeepsBothCopies)
{
    writeSpectrumTrace (session.getChildFile ("x.srf"), red);
    writeSpectrumTrace (session.getChildFile ("y.srf"), green);
    auto day = spectrum.getChildFile ("Day 1");
    // x.srf is in both folders and y.srf in one, so exactly one of the two dragged files clashes.
    writeSpectrumTrace (day.getChildFile ("x.srf"), blue);
    const auto oldBytes = day.getChildFile ("x.srf").loadFileAsString();
    openTracePanel (300, 600);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return rowTexts (sessionTree()).size() == 2; }));
    ASSERT_TRUE (waitForRows (libraryTree(), { "Day 1" }));

    ASSERT_TRUE (clickRow (sessionTree(), "x.srf"));
    // Ctrl adds y.srf to the selection instead of replacing it. clickRow() would not do here, as
    // it waits for a selection of one. The key goes up before the drag so that it cannot act as a
    // modifier there.
    ASSERT_TRUE (XDriver::xdotool ({ "keydown", "ctrl" }));
    driver->click (hitPoint (sessionTree(), "y.srf", 0));
    XDriver::xdotool ({ "keyup", "ctrl" });
    ASSERT_TRUE (runMessageLoopUntil ([&] { return sessionTree().getNumSelectedItems() == 2; }));

    // Dragging either of the selected rows takes both along.
    ASSERT_TRUE (startDrag (sessionTree(), "y.srf"));
    // Resting on the closed folder opens it after half a second.
    ASSERT_TRUE (moveTo (upperHalf (libraryTree(), "Day 1")));
    // The folder's x.srf appearing among the library rows shows that it is open; 3000 ms leave
    // ample room over the half second.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return rowTexts (libraryTree()).contains ("x.srf"); }, 3000)) << "the folder did not open";
    // The lower half of an open folder drops into it, at the top.
    ASSERT_TRUE (moveTo (lowerHalf (libraryTree(), "Day 1")));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return phantomPlace (libraryTree()) == "Day 1:0"; })) << phantomPlace (libraryTree());
    ASSERT_TRUE (release());

    ASSERT_TRUE (runMessageLoopUntil ([] { return alertText().isNotEmpty(); }));
    EXPECT_EQ (alertText(), "An existing trace (x.srf) is about to be overwritten.");
    driver->screenshot (artefacts, "overwriteQuestion");
    ASSERT_TRUE (clickAlertButton ("Skip"));
    ASSERT_TRUE (runMessageLoopUntil ([] { return alertText().isEmpty(); }));

    // "Skip" holds for the clashing file alone: y.srf is moved, so it leaves the session folder,
    // while x.srf stays there and the folder keeps its own.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return day.getChildFile ("y.srf").existsAsFile() && ! session.getChildFile ("y.srf").exists(); }));
    EXPECT_TRUE (session.getChildFile ("x.srf").existsAsFile());
    EXPECT_EQ (day.getChildFile ("x.srf").loadFileAsString(), oldBytes);
    EXPECT_TRUE (waitForRows (sessionTree(), { "x.srf" }));
    EXPECT_TRUE (runMessageLoopUntil ([&] { return rowTexts (libraryTree()).contains ("y.srf"); }));
    // The one answer settled the whole drop; no second question follows.
    EXPECT_EQ (alertText(), juce::String());
}

TEST_F (TraceDragAndDropTest, AFolderDroppedIntoItsOwnSubFolderStaysWhereItIs)
{
    auto outer = session.getChildFile ("F");
    writeSpectrumTrace (outer.getChildFile ("G/t.srf"), red);
    openTracePanel();
    ASSERT_TRUE (waitForRows (sessionTree(), { "F" }));
    // Folders are opened one level at a time, because G has no row to drop on until F is open.
    sessionTree().getRootItem()->getSubItem (0)->setOpen (true);
    ASSERT_TRUE (waitForRows (sessionTree(), { "F", "G" }));
    sessionTree().getRootItem()->getSubItem (0)->getSubItem (0)->setOpen (true);
    ASSERT_TRUE (waitForRows (sessionTree(), { "F", "G", "t.srf" }));
    ASSERT_TRUE (clickRow (sessionTree(), "F"));

    ASSERT_TRUE (startDrag (sessionTree(), "F"));
    ASSERT_TRUE (moveTo (lowerHalf (sessionTree(), "G")));
    // The phantom does show inside the dragged folder's own sub folder, so the refusal comes with
    // the drop and not while hovering.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return phantomPlace (sessionTree()) == "G:0"; })) << phantomPlace (sessionTree());
    ASSERT_TRUE (release());
    vantor::test::runMessageLoopFor (300);

    EXPECT_TRUE (outer.getChildFile ("G/t.srf").existsAsFile());
    // The count is not recursive: G is the one child of F, so nothing was moved or left behind
    // beside it.
    EXPECT_EQ (outer.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    EXPECT_EQ (alertText(), juce::String());
}

TEST_F (TraceDragAndDropTest, ADesktopDropCopiesTraceFilesOfTheTreesKindIntoTheFolderUnderTheMouse)
{
    auto desktop = home.getHome().getChildFile ("Desktop");
    writeSpectrumTrace (desktop.getChildFile ("a.srf"), red);
    // Each name fails in its own way: extension in upper case, another extension, no dot before
    // "srf", and the other trace kind.
    for (auto name : { "b.SRF", "x.txt", "xsrf", "t.trf" })
        desktop.getChildFile (name).replaceWithText ("not for this tree");
    auto day = spectrum.getChildFile ("Day 1");
    writeSpectrumTrace (day.getChildFile ("old.srf"), green);
    openTracePanel();
    ASSERT_TRUE (waitForRows (libraryTree(), { "Day 1" }));
    libraryTree().getRootItem()->getSubItem (0)->setOpen (true);
    ASSERT_TRUE (waitForRows (libraryTree(), { "Day 1", "old.srf" }));

    auto& tree = libraryTree();
    auto paths = [&] (std::initializer_list<const char*> names)
    {
        juce::StringArray list;
        for (auto name : names)
            list.add (desktop.getChildFile (name).getFullPathName());
        return list;
    };
    for (auto refused : { "b.SRF", "x.txt", "xsrf", "t.trf" })
        EXPECT_FALSE (tree.isInterestedInFileDrag (paths ({ refused }))) << refused;
    // One fitting file makes the drag welcome; filesDropped() then sorts out the others itself.
    EXPECT_TRUE (tree.isInterestedInFileDrag (paths ({ "x.txt", "a.srf" })));

    // Over the folder's trace row: the trace's folder is the target.
    auto overOld = tree.getLocalPoint (window.get(), hitPoint (tree, "old.srf", 0));
    // Hovering selects the row under the mouse, which shows the user where the drop would go.
    tree.fileDragMove (paths ({ "a.srf" }), overOld.x, overOld.y);
    EXPECT_EQ (tree.getSelectedFiles(), juce::StringArray { day.getChildFile ("old.srf").getFullPathName() });
    tree.filesDropped (paths ({ "a.srf", "b.SRF", "x.txt", "xsrf" }), overOld.x, overOld.y);

    EXPECT_TRUE (desktop.getChildFile ("a.srf").existsAsFile());   // copied, not moved
    // The copy is made within filesDropped() when nothing clashes, so no wait is needed.
    EXPECT_EQ (day.getChildFile ("a.srf").loadFileAsString(), desktop.getChildFile ("a.srf").loadFileAsString());
    for (auto refused : { "b.SRF", "x.txt", "xsrf" })
        EXPECT_FALSE (day.getChildFile (refused).exists()) << refused;
    EXPECT_TRUE (waitForRows (tree, { "Day 1", "a.srf", "old.srf" })) << rowTexts (tree).joinIntoString (",");

    // Dropped again onto a folder holding it: asked, and "Skip" keeps the old copy.
    writeSpectrumTrace (desktop.getChildFile ("old.srf"), blue);
    const auto oldBytes = day.getChildFile ("old.srf").loadFileAsString();
    // The new a.srf has pushed old.srf down a row, so this point now lies on a.srf. Both are in
    // "Day 1", so the target folder is the same.
    tree.filesDropped (paths ({ "old.srf" }), overOld.x, overOld.y);
    ASSERT_TRUE (runMessageLoopUntil ([] { return alertText() == "An existing trace (old.srf) is about to be overwritten."; }));
    ASSERT_TRUE (clickAlertButton ("Skip"));
    ASSERT_TRUE (runMessageLoopUntil ([] { return alertText().isEmpty(); }));
    EXPECT_EQ (day.getChildFile ("old.srf").loadFileAsString(), oldBytes);
    tree.filesDropped (paths ({ "old.srf" }), overOld.x, overOld.y);
    ASSERT_TRUE (runMessageLoopUntil ([] { return alertText().isNotEmpty(); }));
    ASSERT_TRUE (clickAlertButton ("Overwrite"));
    // The copying follows the answer to the alert and has to be waited for.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return day.getChildFile ("old.srf").loadFileAsString() == desktop.getChildFile ("old.srf").loadFileAsString(); }));
}

TEST_F (TraceDragAndDropTest, TracesDraggedOutToTheDesktopAreOfferedAsCopies)
{
    writeSpectrumTrace (session.getChildFile ("a.srf"), red);
    openTracePanel();
    ASSERT_TRUE (waitForRows (sessionTree(), { "a.srf" }));
    juce::StringArray files;
    // Starts as true so that the final check shows the tree has cleared it.
    bool canMove = true;
    juce::DragAndDropTarget::SourceDetails details ({}, &sessionTree(), {});
    // With nothing selected there is nothing to offer, and false tells JUCE not to start a drag to
    // the desktop.
    EXPECT_FALSE (sessionTree().shouldDropFilesWhenDraggedExternally (details, files, canMove));
    ASSERT_TRUE (clickRow (sessionTree(), "a.srf"));
    EXPECT_TRUE (sessionTree().shouldDropFilesWhenDraggedExternally (details, files, canMove));
    EXPECT_EQ (files, juce::StringArray { session.getChildFile ("a.srf").getFullPathName() });
    EXPECT_FALSE (canMove);
}
}
