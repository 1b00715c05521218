// The data bar of the running program as a user sorts a day's traces: a trace deleted to the
// desktop's trash (and put back from it), a trace renamed in place, a trace dragged into a
// folder; each checked on disk and on the screen.

#include "RunningApp.h"
#include "TraceFileHeader.h"
#include "XDriver.h"

#include "app/FreedesktopTrash.h"

#include <cstdlib>

namespace
{
using namespace vantor::test;

const juce::File artefacts { juce::File (VANTOR_ARTEFACT_DIR).getSiblingFile ("library") };
const juce::Colour colourA (0xff12c456), colourB (0xffc45612);
constexpr juce::uint32 folderTint = 0xffd78c06;

juce::String innerName (const juce::File& file)
{
    CTraceInfo info;
    return CTraceFile::readTraceFileInfo (file, info) ? info.traceName : juce::String ("<unreadable>");
}

class ScopedNoDataHome
{
public:
    ScopedNoDataHome()
    {
        if (auto* old = ::getenv ("XDG_DATA_HOME"))
            previous = old, had = true;
        ::unsetenv ("XDG_DATA_HOME");
    }
    ~ScopedNoDataHome()
    {
        if (had)
            ::setenv ("XDG_DATA_HOME", previous.c_str(), 1);
    }

private:
    std::string previous;
    bool had = false;
};

TEST (Application, TheDataBarDeletesToTheTrashRenamesAndMovesTraces)
{
    ScopedFreshHome home;
    ScopedNoDataHome dataHome;
    const auto session = home.getDataFolder().getChildFile ("Traces/Spectrum/Session Data");
    const auto traceA = session.getChildFile ("A.srf"), traceB = session.getChildFile ("B.srf");
    const auto day = session.getChildFile ("Day 1");
    writeSpectrumTrace (traceA, colourA);
    writeSpectrumTrace (traceB, colourB);
    day.createDirectory();
    const auto trash = home.getHome().getChildFile (".local/share/Trash");

    RunningApp app;
    ASSERT_TRUE (app.started());
    const auto mainWindow = waitForMainWindow();
    ASSERT_TRUE (mainWindow.isNotEmpty()) << "no main window";
    const auto programWindows = windowsTitled ("Vantor v8");

    juce::Image screen;
    std::optional<juce::Point<int>> a, b;
    ASSERT_TRUE (waitFor ([&] {
        screen = screenshotOfWindow ("root", artefacts, "appLibrary");
        a = screen.isValid() ? firstPixelOf (screen, colourA) : std::nullopt;
        b = screen.isValid() ? firstPixelOf (screen, colourB) : std::nullopt;
        return a && b;
    }, 30000)) << "the session tree shows no rows of A and B";
    // A row is 22 pixels high; its icon's first coloured pixel lies near its top.
    auto nameOf = [] (juce::Point<int> icon) { return icon + juce::Point<int> (50, 7); };
    const auto textPixelsIn = [] (const juce::Image& shot, juce::Rectangle<int> area)
    {
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += shot.getPixelAt (x, y).getBrightness() > 0.8f ? 1 : 0;
        return count;
    };

    // Select "A", Delete, "Yes" (the window has the focus first: without a window manager a
    // click on an unfocused window only focuses it).
    ASSERT_TRUE (XDriver::xdotool ({ "windowfocus", "--sync", mainWindow }));
    ASSERT_TRUE (XDriver::xdotool ({ "mousemove", juce::String (nameOf (*a).x), juce::String (nameOf (*a).y), "click", "1" }));
    juce::String question;
    const auto findQuestion = [&]
    {
        for (auto& id : windowsTitled ("Vantor v8"))
            if (! programWindows.contains (id))
                return (question = id).isNotEmpty();
        return false;
    };
    ASSERT_TRUE (waitFor ([&] {
        if (findQuestion())
            return true;
        XDriver::xdotool ({ "windowfocus", "--sync", mainWindow });
        XDriver::xdotool ({ "key", "Delete" });
        return waitFor (findQuestion, 1000);
    }, 20000)) << "no question after Delete";
    screenshotOfWindow ("root", artefacts, "appDeleteQuestion");
    ASSERT_TRUE (XDriver::xdotool ({ "windowfocus", "--sync", question }));
    ASSERT_TRUE (XDriver::xdotool ({ "key", "Return" }));   // "Yes"

    ASSERT_TRUE (waitFor ([&] { return ! traceA.exists() && trash.getChildFile ("files/A.srf").existsAsFile(); }, 10000));
    const auto info = trash.getChildFile ("info/A.srf.trashinfo").loadFileAsString();
    EXPECT_TRUE (info.contains ("\nPath=" + vantor::FreedesktopTrash::encodePath (traceA.getFullPathName()) + "\n")) << info;
    EXPECT_TRUE (waitFor ([&] { screen = screenshotOfWindow ("root", artefacts, "appDeleted");
                                return screen.isValid() && ! firstPixelOf (screen, colourA); }, 5000)) << "the row of A stayed";

    // Put back as a file manager does: the row returns within 3 s.
    ASSERT_TRUE (trash.getChildFile ("files/A.srf").moveFileTo (traceA));
    trash.getChildFile ("info/A.srf.trashinfo").deleteFile();
    EXPECT_TRUE (waitFor ([&] { screen = screenshotOfWindow ("root", artefacts, "appRestored");
                                return screen.isValid() && (a = firstPixelOf (screen, colourA)).has_value(); }, 3000))
        << "the restored trace did not come back";

    // Double-click "B", type "Stage left", Return.
    b = firstPixelOf (screen, colourB);
    ASSERT_TRUE (b.has_value());
    ASSERT_TRUE (XDriver::xdotool ({ "windowfocus", "--sync", mainWindow }));
    ASSERT_TRUE (XDriver::xdotool ({ "mousemove", juce::String (nameOf (*b).x), juce::String (nameOf (*b).y), "click", "1" }));
    ASSERT_TRUE (XDriver::xdotool ({ "click", "--repeat", "2", "--delay", "60", "1" }));
    ASSERT_TRUE (XDriver::xdotool ({ "key", "--delay", "30", "ctrl+a" }));
    ASSERT_TRUE (XDriver::xdotool ({ "type", "--delay", "30", "--", "Stage left" }));
    ASSERT_TRUE (XDriver::xdotool ({ "key", "Return" }));
    const auto stageLeft = session.getChildFile ("Stage left.srf");
    ASSERT_TRUE (waitFor ([&] { return stageLeft.existsAsFile() && ! traceB.exists(); }, 10000)) << "the file was not renamed";
    // The name inside follows just after the move (the program writes the file again).
    EXPECT_TRUE (waitFor ([&] { return innerName (stageLeft) == "Stage left"; }, 5000)) << innerName (stageLeft);

    // Drag "Stage left" onto folder "Day 1": mouse down, move, up.
    std::optional<juce::Point<int>> stage, folder;
    ASSERT_TRUE (waitFor ([&] {
        screen = screenshotOfWindow ("root", artefacts, "appBeforeDrag");
        stage = screen.isValid() ? firstPixelOf (screen, colourB) : std::nullopt;
        // The first folder-coloured pixel is the session strip's icon; the folder row follows.
        auto strip = screen.isValid() ? firstPixelOf (screen, juce::Colour (folderTint)) : std::nullopt;
        folder = strip ? firstPixelOf (screen, juce::Colour (folderTint), strip->y + 26) : std::nullopt;
        // The row reads the new name, as the user sees it before dragging: "Stage left.srf"
        // runs on far past where "B.srf" ends.
        return stage && folder && textPixelsIn (screen, { stage->x + 70, stage->y, 50, 14 }) > 10;
    }, 10000));
    const auto from = nameOf (*stage), to = nameOf (*folder) + juce::Point<int> (0, 5);   // the folder's lower half
    ASSERT_TRUE (XDriver::xdotool ({ "mousemove", juce::String (from.x), juce::String (from.y), "mousedown", "1" }));
    for (int step = 1; step <= 6; ++step)
        ASSERT_TRUE (XDriver::xdotool ({ "mousemove", juce::String (from.x + 4 * step), juce::String (from.y + (to.y - from.y) * step / 6) }));
    // The closed folder opens under the resting mouse, then the drop goes into it.
    juce::Thread::sleep (800);
    ASSERT_TRUE (XDriver::xdotool ({ "mousemove", juce::String (to.x), juce::String (to.y + 1) }));
    ASSERT_TRUE (XDriver::xdotool ({ "mouseup", "1" }));

    const auto moved = day.getChildFile ("Stage left.srf");
    EXPECT_TRUE (waitFor ([&] { return moved.existsAsFile() && ! stageLeft.exists(); }, 10000)) << "the trace was not moved into Day 1";
    // The tree shows it inside the open folder: its row below the folder's and indented. The
    // folder row is looked for again: it moves up when the dragged row above it leaves.
    EXPECT_TRUE (waitFor ([&] { screen = screenshotOfWindow ("root", artefacts, "appMoved");
                                auto row = screen.isValid() ? firstPixelOf (screen, colourB) : std::nullopt;
                                auto strip = screen.isValid() ? firstPixelOf (screen, juce::Colour (folderTint)) : std::nullopt;
                                folder = strip ? firstPixelOf (screen, juce::Colour (folderTint), strip->y + 26) : std::nullopt;
                                return row && folder && row->y > folder->y && row->x > folder->x; }, 5000));

    app.requestQuit();
    EXPECT_EQ (app.waitForExit (10000), 0);
}
}
