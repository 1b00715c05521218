// A trace dragged from another program on the desktop (over XDND, as from a file manager) into
// the running program's data bar: it is copied into the folder under the mouse, and the file
// dragged stays where it was.

#include "RunningApp.h"
#include "TraceFileHeader.h"
#include "XDriver.h"

namespace
{
using namespace vantor::test;

const juce::File artefacts { juce::File (VANTOR_ARTEFACT_DIR).getSiblingFile ("desktopDrop") };
const juce::Colour colourA (0xff12c456), colourDropped (0xffc45612);
constexpr juce::uint32 folderTint = 0xffd78c06;

bool moveMouse (juce::Point<int> to)
{
    return XDriver::xdotool ({ "mousemove", juce::String (to.x), juce::String (to.y) });
}

TEST (Application, ATraceDraggedFromAnotherProgramIsCopiedIntoTheFolderUnderTheMouse)
{
    ScopedFreshHome home;
    const auto session = home.getDataFolder().getChildFile ("Traces/Spectrum/Session Data");
    writeSpectrumTrace (session.getChildFile ("A.srf"), colourA);
    const auto day = session.getChildFile ("Day 1");
    ASSERT_TRUE (day.createDirectory());
    const auto outside = home.getHome().getChildFile ("Desktop/Dropped.srf");
    writeSpectrumTrace (outside, colourDropped);

    RunningApp app;
    ASSERT_TRUE (app.started());
    const auto mainWindow = waitForMainWindow();
    ASSERT_TRUE (mainWindow.isNotEmpty()) << "no main window";

    juce::Image screen;
    std::optional<juce::Point<int>> folder;
    ASSERT_TRUE (waitFor ([&] {
        screen = screenshotOfWindow ("root", artefacts, "before");
        // The first folder-coloured pixel is the session strip's icon; the folder row follows.
        auto strip = screen.isValid() && firstPixelOf (screen, colourA) ? firstPixelOf (screen, juce::Colour (folderTint)) : std::nullopt;
        folder = strip ? firstPixelOf (screen, juce::Colour (folderTint), strip->y + 26) : std::nullopt;
        return folder.has_value();
    }, 30000)) << "the session tree shows no folder row";
    const auto folderName = *folder + juce::Point<int> (50, 7);
    const auto before = screen;
    const juce::Rectangle<int> folderRow (folder->x - 4, folder->y - 2, 120, 20);

    juce::ChildProcess source;
    ASSERT_TRUE (source.start (juce::StringArray { VANTOR_DRAG_SOURCE_EXECUTABLE, outside.getFullPathName() }, 0));
    const auto sourceWindow = waitForShownWindowTitled ("Drag Source", 20000);
    ASSERT_TRUE (sourceWindow.isNotEmpty()) << "the drag source did not open its window";
    const auto from = windowGeometry (sourceWindow).getCentre();

    // Mouse down in the source, a few steps over to the folder's row, a rest there, up.
    ASSERT_TRUE (moveMouse (from));
    ASSERT_TRUE (XDriver::xdotool ({ "mousedown", "1" }));
    for (int step = 1; step <= 8; ++step)
        ASSERT_TRUE (moveMouse (from + (folderName - from) * step / 8));
    // The row under the mouse is selected while the drag hovers over it.
    EXPECT_TRUE (waitFor ([&] {
        moveMouse (folderName + juce::Point<int> (0, 1));
        moveMouse (folderName);
        const auto hovering = screenshotOfWindow ("root", artefacts, "hovering");
        return hovering.isValid() && changedPixels (before, hovering, folderRow) > 200;
    }, 10000)) << "the folder row is not highlighted under the drag";
    ASSERT_TRUE (XDriver::xdotool ({ "mouseup", "1" }));

    const auto copied = day.getChildFile ("Dropped.srf");
    EXPECT_TRUE (waitFor ([&] { return copied.existsAsFile(); }, 15000)) << "the dropped trace is not in Day 1";
    EXPECT_EQ (copied.loadFileAsString(), outside.loadFileAsString());
    EXPECT_TRUE (outside.existsAsFile()) << "a drop from the desktop copies, it never moves";
    EXPECT_TRUE (waitFor ([&] { return ! source.isRunning(); }, 20000));
    EXPECT_EQ (source.getExitCode(), 0u) << "the drag source saw no end of its drag";
    screenshotOfWindow ("root", artefacts, "after");

    app.requestQuit();
    EXPECT_EQ (app.waitForExit (10000), 0);
}
}
