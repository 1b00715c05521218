// Two positions averaged into one in the running program, as a user does it from the data bar:
// both traces selected, "Average" from the context menu, a name, OK; then the average's
// information sheet renames it.

#include "RunningApp.h"
#include "TraceFileHeader.h"
#include "XDriver.h"

#include "traces/CTraceInfo.h"

namespace
{
using namespace vantor::test;

const juce::File artefacts { juce::File (VANTOR_ARTEFACT_DIR).getSiblingFile ("traceAverage") };
const juce::Colour colourA (0xff12c456), colourB (0xffc45612);

/** Right-clicks at the point, then clicks the item of that index in the menu that opens, a
    menu of that many items (no separators). */
bool chooseFromContextMenu (const juce::String& mainWindow, juce::Point<int> at, int index, int itemCount)
{
    const auto before = viewableTopWindows();
    XDriver::xdotool ({ "windowfocus", "--sync", mainWindow });
    if (! XDriver::xdotool ({ "mousemove", juce::String (at.x), juce::String (at.y), "click", "3" }))
        return false;
    const auto menu = waitForNewTopWindow (before, 10000);
    return menu.isNotEmpty() && chooseFromOpenMenu (menu, index, itemCount, artefacts);
}

/** The content's top left of a dialog window with the framework's title bar and a one-pixel
    border, its content of that size. */
juce::Point<int> contentOrigin (const juce::String& window, juce::Point<int> contentSize)
{
    const auto area = windowGeometry (window);
    const int border = (area.getWidth() - contentSize.x) / 2;
    return { area.getX() + border, area.getBottom() - border - contentSize.y };
}

/** Gives the window X's focus, asked again until it takes: right after a dialog has gone the
    program may still be handing the focus back. */
bool focusWindow (const juce::String& window)
{
    return waitFor ([&] { return XDriver::xdotool ({ "windowfocus", "--sync", window }, 3000); }, 15000);
}

bool clickAt (juce::Point<int> point)
{
    return XDriver::xdotool ({ "mousemove", juce::String (point.x), juce::String (point.y), "click", "1" });
}

/** Pixels of that colour right of the data bar: the trace's curve in the graph. */
int curvePixels (const juce::Image& screen, juce::Colour colour, int graphLeft)
{
    return countPixelsOfColour (screen, { graphLeft, 0, screen.getWidth() - graphLeft, screen.getHeight() }, colour);
}

/** The first pixel of that colour in the data bar (left of the graph): a row's icon. */
std::optional<juce::Point<int>> iconInDataBar (const juce::Image& screen, juce::Colour colour, int graphLeft)
{
    return screen.isValid() ? firstPixelOf (screen.getClippedImage ({ 0, 0, graphLeft, screen.getHeight() }), colour)
                            : std::nullopt;
}

/** A point inside a row's icon, below its first coloured pixel. */
juce::Point<int> iconOf (juce::Point<int> firstPixel)
{
    return firstPixel + juce::Point<int> (0, 4);
}

/** The row's icon in the data bar once the tree has stopped moving it: a file the program
    adds or renames shows at once, and the tree's next pass over the folder may move its row. */
std::optional<juce::Point<int>> settledIconInDataBar (juce::Colour colour, int graphLeft, const char* shot)
{
    std::optional<juce::Point<int>> row, previous;
    int sameFor = 0;
    waitFor ([&] {
        const auto screen = screenshotOfWindow ("root", artefacts, shot);
        row = iconInDataBar (screen, colour, graphLeft);
        sameFor = row.has_value() && row == previous ? sameFor + 1 : 0;
        previous = row;
        juce::Thread::sleep (400);
        return sameFor >= 3;
    }, 20000);
    return sameFor >= 3 ? row : std::nullopt;
}

// The context menu of a selected trace: "Info", "Rename", "Average" and eight more.
constexpr int contextMenuItems = 11, infoItem = 0, averageItem = 2;

TEST (Application, TwoTracesAveragedFromTheDataBarAreFiledShownAndRenamed)
{
    ScopedFreshHome home;
    const auto session = home.getDataFolder().getChildFile ("Traces/Spectrum/Session Data");
    writeSpectrumTrace (session.getChildFile ("A.srf"), colourA);
    writeSpectrumTrace (session.getChildFile ("B.srf"), colourB);

    RunningApp app;
    ASSERT_TRUE (app.started());
    const auto mainWindow = waitForMainWindow();
    ASSERT_TRUE (mainWindow.isNotEmpty()) << "no main window";

    juce::Image screen;
    std::optional<juce::Point<int>> a, b;
    ASSERT_TRUE (waitFor ([&] {
        screen = screenshotOfWindow ("root", artefacts, "rows");
        a = screen.isValid() ? firstPixelOf (screen, colourA) : std::nullopt;
        b = screen.isValid() ? firstPixelOf (screen, colourB) : std::nullopt;
        return a && b;
    }, 30000)) << "the session tree shows no rows of A and B";
    // A row's icon: its first coloured pixel lies near its top; the name is right of it.
    const auto nameOf = [] (juce::Point<int> icon) { return icon + juce::Point<int> (50, 7); };
    // The data bar, 150 pixels wide, stands left of the graph.
    const int graphLeft = a->x + 150;

    // A, then B with Ctrl, until both rows show as selected (the window has the focus first:
    // without a window manager a click on an unfocused window only focuses it).
    const auto rowBand = [] (juce::Point<int> icon) { return juce::Rectangle<int> (icon.x - 4, icon.y - 2, 120, 20); };
    const auto unselected = screen;
    ASSERT_TRUE (waitFor ([&] {
        XDriver::xdotool ({ "windowfocus", "--sync", mainWindow });
        clickAt (nameOf (*a));
        XDriver::xdotool ({ "keydown", "ctrl" });
        clickAt (nameOf (*b));
        XDriver::xdotool ({ "keyup", "ctrl" });
        return waitFor ([&] {
            const auto now = screenshotOfWindow ("root", artefacts, "bothSelected");
            return now.isValid() && changedPixels (unselected, now, rowBand (*a)) > 200
                   && changedPixels (unselected, now, rowBand (*b)) > 200;
        }, 3000);
    }, 30000)) << "A and B are not both selected";

    // "Average" from the context menu.
    juce::String dialog;
    ASSERT_TRUE (waitFor ([&] {
        if ((dialog = findWindowTitled ("Trace Average")).isNotEmpty())
            return true;
        chooseFromContextMenu (mainWindow, nameOf (*b), averageItem, contextMenuItems);
        return (dialog = waitForWindowTitled ("Trace Average", 3000)).isNotEmpty();
    }, 30000)) << "no Trace Average dialog";
    ASSERT_TRUE ((dialog = waitForShownWindowTitled ("Trace Average", 10000)).isNotEmpty());
    ASSERT_LT (windowGeometry (dialog).getWidth(), 300) << "not the dialog of two handed-over files";

    // The dialog for two handed-over files is 240 x 150: "Name:" at (80, 40), OK at the bottom
    // right. The name and OK again until the file is there: a click can be lost on a busy machine.
    const auto origin = contentOrigin (dialog, { 240, 150 });
    const auto average = session.getChildFile ("Avg FOH.srf");
    ASSERT_TRUE (waitFor ([&] {
        if (findWindowTitled ("Trace Average").isNotEmpty())
        {
            XDriver::xdotool ({ "windowfocus", "--sync", dialog });
            clickAt (origin + juce::Point<int> (150, 50));
            XDriver::xdotool ({ "key", "ctrl+a" });
            typeText ("Avg FOH");
            settledScreenshotOfWindow (dialog, artefacts, "averageDialog");
            clickAt (origin + juce::Point<int> (150, 130));
        }
        return waitFor ([&] { return average.existsAsFile(); }, 5000);
    }, 30000)) << "no Avg FOH.srf in the session folder";
    // The file is there before the dialog has gone: the main window takes clicks once it has.
    ASSERT_TRUE (waitFor ([] { return findWindowTitled ("Trace Average").isEmpty(); }, 10000)) << "OK left the dialog open";
    EXPECT_EQ (session.findChildFiles (juce::File::findFiles, false, "*.srf").size(), 3) << "one average, no other file";
    CTraceInfo info;
    ASSERT_TRUE (CTraceFile::readTraceFileInfo (average, info));
    EXPECT_EQ (info.traceName, "Avg FOH");
    const juce::Colour colour (info.colour);

    // Its row in the tree and its curve in the graph, both in the average's colour.
    std::optional<juce::Point<int>> row;
    EXPECT_TRUE (waitFor ([&] {
        screen = screenshotOfWindow ("root", artefacts, "averageFiled");
        row = iconInDataBar (screen, colour, graphLeft);
        return row && curvePixels (screen, colour, graphLeft) > 20;
    }, 10000)) << "no row or no curve of the average";
    ASSERT_TRUE (row.has_value());

    // Its information sheet: select it alone, "Info" from the context menu, a new name, OK.
    ASSERT_TRUE ((row = settledIconInDataBar (colour, graphLeft, "averageRowSettled")).has_value()) << "the row keeps moving";
    ASSERT_TRUE (focusWindow (mainWindow));
    ASSERT_TRUE (clickAt (nameOf (*row)));
    juce::String sheet;
    ASSERT_TRUE (waitFor ([&] {
        if ((sheet = findWindowTitled ("Trace Info")).isNotEmpty())
            return true;
        chooseFromContextMenu (mainWindow, nameOf (*row), infoItem, contextMenuItems);
        return (sheet = waitForWindowTitled ("Trace Info", 3000)).isNotEmpty();
    }, 30000)) << "no Trace Info sheet";
    ASSERT_TRUE ((sheet = waitForShownWindowTitled ("Trace Info", 10000)).isNotEmpty());
    // The sheet of the average: its colour swatch.
    const auto sheetShot = settledScreenshotOfWindow (sheet, artefacts, "traceInfo");
    ASSERT_GT (countPixelsOfColour (sheetShot, sheetShot.getBounds(), colour), 50) << "the sheet of another trace";
    const auto sheetOrigin = contentOrigin (sheet, { 340, 460 });
    const auto renamed = session.getChildFile ("Avg FOH 2.srf");
    EXPECT_TRUE (waitFor ([&] {
        if (findWindowTitled ("Trace Info").isNotEmpty())
        {
            XDriver::xdotool ({ "windowfocus", "--sync", sheet });
            clickAt (sheetOrigin + juce::Point<int> (200, 230));   // "Name:"
            XDriver::xdotool ({ "key", "ctrl+a" });
            typeText ("Avg FOH 2");
            settledScreenshotOfWindow (sheet, artefacts, "traceInfoRenamed");
            clickAt (sheetOrigin + juce::Point<int> (250, 440));   // OK
        }
        return waitFor ([&] { return renamed.existsAsFile() && ! average.exists(); }, 5000);
    }, 30000)) << "the file was not renamed";
    EXPECT_TRUE (waitFor ([&] { return findWindowTitled ("Trace Info").isEmpty(); }, 10000)) << "OK left the sheet open";

    // A click on its icon hides its curve; another shows it again. The tree takes the new name
    // when its next pass over the folder finds the file renamed: until then the row still
    // stands for the old file, and a click on it is lost. The row is looked for again before
    // each click, once it stays in place, and the click repeated until the curve follows.
    ASSERT_TRUE (focusWindow (mainWindow));
    const auto clickIconUntil = [&] (const char* shot, const std::function<bool (int)>& drawn)
    {
        return waitFor ([&] {
            if ((row = settledIconInDataBar (colour, graphLeft, "beforeIconClick")).has_value())
                clickAt (iconOf (*row));
            return waitFor ([&] { screen = screenshotOfWindow ("root", artefacts, shot);
                                  return drawn (curvePixels (screen, colour, graphLeft)); }, 4000);
        }, 30000);
    };
    EXPECT_TRUE (clickIconUntil ("curveHidden", [] (int pixels) { return pixels == 0; })) << "the curve stayed";
    EXPECT_TRUE (clickIconUntil ("curveShown", [] (int pixels) { return pixels > 20; })) << "the curve did not come back";

    app.requestQuit();
    EXPECT_EQ (app.waitForExit (10000), 0);
}
}
