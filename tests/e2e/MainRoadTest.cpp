// The main road as a new user walks it, through X input alone: a fresh HOME, the first-run
// guide's inputs alert leads to I-O Config, where the JACK interface is ticked; the window is
// made larger; the generator plays pink noise on the interface's first output, which JACK wires
// back to both inputs; Ctrl+T makes a transfer function of input 1 against input 2, "Transfer"
// shows it, the generator goes on at -12 dB and the tab starts. The magnitude must lie on 0 dB
// and the coherence at its top, read from the screen; Space captures a trace file that reads
// back flat; "Quit"; the restart shows the same window, the tab and its measurement stopped,
// and starting it draws again.

#include "JackPorts.h"
#include "MenuBarLayout.h"
#include "RunningApp.h"

#include "traces/CTraceFile.h"
#include "traces/CTraceInfo.h"
#include "traces/CTraceResponse.h"

#include <map>

namespace
{
using namespace vantor::test;

const juce::File artefacts { juce::File (VANTOR_ARTEFACT_DIR) };

// The window as the user leaves it, and where it shows (window pixels) the view block's
// "Transfer", the generator block's "On" and level, the tab's start arrow, the measurement
// row's own arrow (green while it runs) and the magnitude plot.
const juce::Rectangle<int> userBounds { 60, 20, 1400, 950 };
const juce::Point<int> transferButton { 1295, 840 }, generatorOn { 1348, 781 }, generatorLevel { 1257, 804 },
    tabStartArrow { 1245, 336 }, rowArrow { 1345, 376 };
const juce::Rectangle<int> magnitudePlot { 218, 574, 948, 280 };
// The live impulse plot above them, with its time-zero column; the faces of the view block's
// "Spectrum" (never on) and "Live IR".
const juce::Rectangle<int> liveImpulsePlot { 216, 115, 952, 128 };
constexpr int liveImpulseCentre = 692;
const juce::Rectangle<int> spectrumFace { 1218, 833, 40, 10 }, liveIrFace { 1334, 833, 40, 10 };
const juce::Rectangle<int> tabBar { 0, 43, 400, 22 };

// The I-O Config page: one pixel of border, the 22-pixel title bar, the 30-pixel tab bar and an
// outline; the device table below, rows of 22 pixels under a 26-pixel header.
juce::Point<int> deviceUseBox (int row) { return { 2 + 13 + 1 + 15, 54 + 38 + 1 + 26 + row * 22 + 11 }; }

// The data bar: the session folder's first trace row and the options button above the tree;
// the options menu holds 16 entries, "Save As" the fourth.
const juce::Point<int> firstTraceRow { 100, 149 }, dataBarOptions { 154, 95 };
const juce::Rectangle<int> dataBarRows { 12, 112, 140, 60 };
constexpr int optionsMenuEntries = 16, saveAsEntry = 3;

// The generator options: the output device's box and "OK".
const juce::Point<int> generatorOptionsOk { 410, 252 };

juce::Image shot (const juce::String& name)
{
    return screenshotOfWindow ("root", artefacts, name);
}

/** Only the magnitude plot, read off the screen (quicker than the whole screen), in a picture of
    the screen's size. */
juce::Image plotShot (const juce::String& name)
{
    const auto area = (magnitudePlot + userBounds.getPosition()).expanded (4);
    const auto file = artefacts.getChildFile (name + ".png");
    file.deleteFile();
    const auto crop = juce::String (area.getWidth()) + "x" + juce::String (area.getHeight()) + "+" + juce::String (area.getX()) + "+"
                      + juce::String (area.getY());
    if (! runProgram ({ "import", "-window", "root", "-crop", crop, file.getFullPathName() }, 20000))
        return {};
    const auto part = juce::ImageFileFormat::loadFrom (file);
    if (! part.isValid())
        return {};
    juce::Image screen (juce::Image::RGB, 1600, 1000, true);
    juce::Graphics (screen).drawImageAt (part, area.getX(), area.getY());
    return screen;
}

juce::Colour pixelOfWindow (const juce::Image& screen, juce::Point<int> inWindow)
{
    return screen.getPixelAt (userBounds.getX() + inWindow.x, userBounds.getY() + inWindow.y);
}

bool isReddish (juce::Colour c)
{
    return c.getRed() > 90 && c.getRed() > c.getGreen() + 40 && c.getRed() > c.getBlue() + 40;
}

/** The rows of the magnitude plot's horizontal grid, as seen before anything is drawn on it:
    the brightest is the 0 dB line, the others lie one level step apart. */
struct MagnitudeScale
{
    int zeroRow = -1;
    double pixelsPerDb = 0.0;
    bool isValid() const { return zeroRow >= 0 && pixelsPerDb > 1.0; }
};

MagnitudeScale readMagnitudeScale (const juce::Image& screen, double dbPerGridStep)
{
    const auto area = magnitudePlot + userBounds.getPosition();
    std::vector<std::pair<int, float>> gridRows;
    for (int y = area.getY() + 4; y < area.getBottom() - 4; ++y)
    {
        int lit = 0;
        float brightness = 0.0f;
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = screen.getPixelAt (x, y);
            const auto level = c.getBrightness();
            if (level > 0.12f && std::abs (c.getRed() - c.getBlue()) < 12)
            {
                ++lit;
                brightness += level;
            }
        }
        if (lit > area.getWidth() * 8 / 10)
            gridRows.emplace_back (y, brightness / (float) lit);
    }
    MagnitudeScale scale;
    if (gridRows.size() < 4)
        return scale;
    scale.zeroRow = std::max_element (gridRows.begin(), gridRows.end(),
                                      [] (const auto& a, const auto& b) { return a.second < b.second; })->first;
    scale.pixelsPerDb = (gridRows.back().first - gridRows.front().first) / (double) (gridRows.size() - 1) / dbPerGridStep;
    return scale;
}

/** The colour drawn most in the magnitude plot that is neither grey nor the coherence's red:
    the front transfer function's curve. */
juce::Colour curveColour (const juce::Image& screen)
{
    std::map<juce::uint32, int> counts;
    const auto area = magnitudePlot + userBounds.getPosition();
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = screen.getPixelAt (x, y);
            const int spread = std::max ({ c.getRed(), c.getGreen(), c.getBlue() }) - std::min ({ c.getRed(), c.getGreen(), c.getBlue() });
            if (spread > 80 && ! isReddish (c))
                ++counts[c.getARGB()];
        }
    if (counts.empty())
        return {};
    return juce::Colour (std::max_element (counts.begin(), counts.end(),
                                           [] (const auto& a, const auto& b) { return a.second < b.second; })->first);
}

/** How the curve of that colour lies in the magnitude plot: the share of the plot's columns it
    is drawn in and its furthest distance from 0 dB there. */
struct CurveReading
{
    double drawnShare = 0.0, worstDb = 1.0e9;
};

CurveReading readCurve (const juce::Image& screen, juce::Colour colour, const MagnitudeScale& scale)
{
    CurveReading reading;
    const auto area = magnitudePlot + userBounds.getPosition();
    int drawn = 0;
    double worst = 0.0;
    for (int x = area.getX(); x < area.getRight(); ++x)
    {
        int count = 0;
        double rows = 0.0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            if (screen.getPixelAt (x, y) == colour)
            {
                ++count;
                rows += y;
            }
        if (count == 0)
            continue;
        ++drawn;
        worst = std::max (worst, std::abs (scale.zeroRow - rows / count) / scale.pixelsPerDb);
    }
    reading.drawnShare = drawn / (double) area.getWidth();
    if (drawn > 0)
        reading.worstDb = worst;
    return reading;
}

/** The share of the plot's columns whose coherence (the red strip in the plot's top band) lies
    within a few pixels of its top, and the share with any red further down the band. */
std::pair<double, double> readCoherence (const juce::Image& screen, int zeroRow)
{
    const auto area = magnitudePlot + userBounds.getPosition();
    int atTop = 0, below = 0;
    for (int x = area.getX(); x < area.getRight(); ++x)
    {
        bool top = false, lower = false;
        for (int y = area.getY() - 2; y < zeroRow - 2; ++y)
            if (isReddish (screen.getPixelAt (x, y)))
                (y <= area.getY() + 6 ? top : lower) = true;
        atTop += top ? 1 : 0;
        below += lower ? 1 : 0;
    }
    return { atTop / (double) area.getWidth(), below / (double) area.getWidth() };
}

/** A pixel of the curve of that colour as the live impulse plot draws it: blended into the
    background and the grid, its hue stays the curve's. */
bool isCurveHue (juce::Colour pixel, juce::Colour curve)
{
    const float difference = std::abs (pixel.getHue() - curve.getHue());
    return std::min (difference, 1.0f - difference) < 0.04f && pixel.getSaturation() > 0.35f && pixel.getBrightness() > 0.12f;
}

/** The live impulse plot as drawn: how far (share of the plot's height) the curve stands at
    time zero, and the share of the other columns whose curve lies on one row (the zero row). */
std::pair<double, double> readLiveImpulse (const juce::Image& screen, juce::Colour colour)
{
    const auto area = liveImpulsePlot + userBounds.getPosition();
    const int centre = userBounds.getX() + liveImpulseCentre;
    int top = area.getBottom(), bottom = area.getY();
    std::map<int, int> restRows;
    int restColumns = 0;
    for (int x = area.getX() + 4; x < area.getRight() - 4; ++x)
    {
        int first = -1, last = -1;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            if (isCurveHue (screen.getPixelAt (x, y), colour))
            {
                first = first < 0 ? y : first;
                last = y;
            }
        if (first < 0)
            continue;
        if (std::abs (x - centre) <= 3)
        {
            top = std::min (top, first);
            bottom = std::max (bottom, last);
        }
        else if (std::abs (x - centre) > 8)
        {
            ++restColumns;
            if (last - first <= 2)
                ++restRows[(first + last) / 2];
        }
    }
    int onOneRow = 0;
    for (const auto& [row, count] : restRows)
        onOneRow = std::max (onOneRow, count + (restRows.count (row + 1) ? restRows.at (row + 1) : 0));
    const int usable = area.getWidth() - 8 - 17;
    return { std::max (0, bottom - top) / (double) area.getHeight(), restColumns > usable / 2 ? onOneRow / (double) restColumns : 0.0 };
}

/** Mean brightness (0 .. 255) of a button face given in window pixels. */
double faceBrightness (const juce::Image& screen, juce::Rectangle<int> face)
{
    double sum = 0.0;
    for (int y = face.getY(); y < face.getBottom(); ++y)
        for (int x = face.getX(); x < face.getRight(); ++x)
            sum += 255.0 * screen.getPixelAt (userBounds.getX() + x, userBounds.getY() + y).getBrightness();
    return sum / (face.getWidth() * face.getHeight());
}

bool rowRuns (const juce::Image& screen)
{
    const auto c = pixelOfWindow (screen, rowArrow);
    return c.getGreen() > 120 && c.getRed() < 90;
}

bool rowStopped (const juce::Image& screen)
{
    const auto c = pixelOfWindow (screen, rowArrow);
    return std::abs (c.getRed() - c.getGreen()) < 10 && std::abs (c.getGreen() - c.getBlue()) < 10;
}

bool generatorIsOn (const juce::Image& screen)
{
    const auto c = pixelOfWindow (screen, generatorOn - juce::Point<int> (20, 4));
    return c.getRed() > 150 && c.getGreen() < 80;
}

/** Our first output to both our inputs, the server's silent capture taken off them; true once
    both are wired. */
bool wireOutputToBothInputs()
{
    const auto out = findOwnPort (":out_1"), in1 = findOwnPort (":in_1"), in2 = findOwnPort (":in_2");
    if (out.isEmpty() || in1.isEmpty() || in2.isEmpty())
        return false;
    runJackTool ("jack_disconnect", "system:capture_1", in1);
    runJackTool ("jack_disconnect", "system:capture_2", in2);
    runJackTool ("jack_connect", out, in1);
    runJackTool ("jack_connect", out, in2);
    const auto connections = jackToolOutput ({ "jack_lsp", "-c", out });
    return connections.contains (in1) && connections.contains (in2);
}

/** The menu opened by a click on its title, then the keys (xdotool names) chosen in it, until a
    window of that title shows; its id or empty. */
juce::String fromMenu (const juce::String& window, const juce::String& menu, const juce::StringArray& keys, const juce::String& title)
{
    juce::String opened;
    waitFor ([&] {
        if ((opened = findWindowTitled (title)).isNotEmpty())
            return true;
        XDriver::xdotool ({ "windowfocus", "--sync", window });
        XDriver::xdotool ({ "key", "Escape" });
        clickInWindow (window, menuTitle (menu));
        XDriver::xdotool ({ "mousemove", "0", "0" });
        juce::Thread::sleep (700);
        auto command = juce::StringArray { "key", "--delay", "80" };
        command.addArray (keys);
        XDriver::xdotool (command);
        return (opened = waitForWindowTitled (title, 2000)).isNotEmpty();
    }, 30000);
    return opened.isNotEmpty() ? waitForShownWindowTitled (title, 10000) : juce::String();
}

/** Clicks the point of the window until the condition holds: a click is lost now and then on
    a loaded display. The condition is looked at before each click, and given waitMs to show,
    so that a slow answer is not clicked away again (a tick box, a start arrow). */
bool clickUntil (const juce::String& window, juce::Point<int> point, const std::function<bool()>& done, int waitMs = 3000)
{
    return waitFor ([&] {
        if (done())
            return true;
        XDriver::xdotool ({ "windowfocus", "--sync", window });
        clickInWindow (window, point);
        XDriver::xdotool ({ "mousemove", "0", "0" });
        return waitFor (done, waitMs);
    }, 10 * waitMs);
}

/** Opens the data bar's options menu and clicks its entry of that index (0 = the first); true
    once the menu has gone. */
bool chooseDataBarOption (const juce::String& window, int entry)
{
    return waitFor ([&] {
        const auto before = viewableTopWindows();
        XDriver::xdotool ({ "windowfocus", "--sync", window });
        XDriver::xdotool ({ "key", "Escape" });
        clickInWindow (window, dataBarOptions);
        const auto menu = waitForNewTopWindow (before, 3000);
        return menu.isNotEmpty() && chooseFromOpenMenu (menu, entry, optionsMenuEntries, artefacts);
    }, 30000);
}

/** Answers the framework's folder chooser of that title: the folder's path typed into its
    "file:" box and Return (which opens the folder), then "Open" until done says so. */
bool chooseFolder (const juce::String& title, const juce::File& folder, const std::function<bool()>& done)
{
    return waitFor ([&] {
        const auto chooser = findWindowTitled (title);
        if (chooser.isNotEmpty())
        {
            const auto size = windowGeometry (chooser);
            XDriver::xdotool ({ "windowfocus", "--sync", chooser });
            clickInWindow (chooser, { size.getWidth() / 2, size.getHeight() - 62 });
            XDriver::xdotool ({ "key", "ctrl+a" });
            XDriver::xdotool ({ "type", "--delay", "20", "--", folder.getFullPathName() });
            XDriver::xdotool ({ "key", "Return" });
            juce::Thread::sleep (500);
            settledScreenshotOfWindow (chooser, artefacts, "road-14-saveLocation", 2000);
            clickInWindow (chooser, { size.getWidth() - 55, size.getHeight() - 24 });
        }
        return waitFor (done, 3000);
    }, 30000);
}

/** Quits through File > Quit (the menu's last entry); true once the program has ended. */
bool quitFromFileMenu (RunningApp& app, const juce::String& window)
{
    int status = -1;
    waitFor ([&] {
        XDriver::xdotool ({ "windowfocus", "--sync", window });
        XDriver::xdotool ({ "key", "Escape" });
        clickInWindow (window, menuTitle ("File"));
        XDriver::xdotool ({ "mousemove", "0", "0" });
        juce::Thread::sleep (700);
        shot ("road-16-quitMenu");
        XDriver::xdotool ({ "key", "--delay", "80", "Up", "Return" });
        return (status = app.waitForExit (5000)) >= 0;
    }, 40000);
    return status == 0;
}

double msSince (double start)
{
    return juce::Time::getMillisecondCounterHiRes() - start;
}
}

TEST (EndToEnd, TheMainRoadMeasuresTheLoopbackFlatKeepsTheCaptureAndComesBackAsLeft)
{
    ScopedFreshHome home;
    const auto sessionFolder = home.getDataFolder().getChildFile ("Traces/Transfer Function/Session Data");
    const auto captured = sessionFolder.getChildFile ("Loop flat.trf");
    const auto saved = home.getHome().getChildFile ("Loop flat.trf");
    juce::Rectangle<int> boundsAtQuit;
    juce::Image tabBarAtQuit;
    juce::Colour liveColour;
    MagnitudeScale scale;

    {
        RunningApp app (true);
        ASSERT_TRUE (app.started());
        const auto window = waitForMainWindow();
        ASSERT_TRUE (window.isNotEmpty()) << "no main window";

        // 1. A fresh configuration: the guide asks for the inputs and opens I-O Config.
        const auto alert = waitForAlert (30000);
        ASSERT_TRUE (alert.isNotEmpty()) << "no inputs alert";
        shot ("road-01-inputsAlert");
        const auto configurator = pressUntilWindow (alert, "Return", "Configurator");
        ASSERT_TRUE (configurator.isNotEmpty()) << "the alert opened no I-O Config";
        const auto page = settledScreenshotOfWindow (configurator, artefacts, "road-02-ioConfig");

        // The JACK interface (the table's second row) ticked: its channels show below.
        const juce::Rectangle<int> channelPanel { 30, 340, 300, 60 };
        ASSERT_TRUE (clickUntil (configurator, deviceUseBox (1), [&] {
            return changedPixels (page, screenshotOfWindow (configurator, artefacts, "road-03-ioConfigJack"), channelPanel) > 500;
        })) << "ticking the JACK interface showed no channels";
        const auto size = windowGeometry (configurator);
        ASSERT_TRUE (clickUntil (configurator, { size.getWidth() - 34, size.getHeight() - 21 },
                                 [] { return findWindowTitled ("Configurator").isEmpty(); }))
            << "OK left I-O Config open";
        ASSERT_TRUE (waitFor ([] { return findWindowTitled (alertTitle).isEmpty(); }, 5000)) << "the guide asked again";

        // 2. The window made larger, as the user likes it.
        ASSERT_TRUE (waitFor ([&] {
            XDriver::xdotool ({ "windowsize", "--sync", window, juce::String (userBounds.getWidth()), juce::String (userBounds.getHeight()) });
            XDriver::xdotool ({ "windowmove", "--sync", window, juce::String (userBounds.getX()), juce::String (userBounds.getY()) });
            return waitFor ([&] { return windowGeometry (window) == userBounds; }, 2000);
        }, 20000)) << "the window kept its bounds";
        settledScreenshotOfWindow ("root", artefacts, "road-04-window");

        // 3. Options > Signal Generator: a fresh run already plays into the JACK interface
        //    "system" (the first real interface); OK keeps it. The curve below is drawn only
        //    if the generator reaches our JACK output.
        const auto generatorOptions = fromMenu (window, "Options", { "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Return" },
                                                "Signal Generator");
        ASSERT_TRUE (generatorOptions.isNotEmpty()) << "no generator options";
        settledScreenshotOfWindow (generatorOptions, artefacts, "road-05-generatorOptions");
        ASSERT_TRUE (clickUntil (generatorOptions, generatorOptionsOk, [] { return findWindowTitled ("Signal Generator").isEmpty(); }))
            << "OK left the generator options open";

        // 4. Ctrl+T: a transfer function "Loop" of the interface's first input against its second.
        const auto newTf = openWindowWithKeys (window, "ctrl+t", "New TF Measurement");
        ASSERT_TRUE (newTf.isNotEmpty()) << "Ctrl+T opened no New TF dialog";
        const auto emptyForm = settledScreenshotOfWindow (newTf, artefacts, "road-07-newTf");
        const juce::Rectangle<int> nameField { 76, 33, 180, 20 };
        ASSERT_TRUE (waitFor ([&] {
            XDriver::xdotool ({ "windowfocus", "--sync", newTf });
            XDriver::xdotool ({ "key", "ctrl+a" });
            typeText ("Loop");
            return waitFor ([&] { return changedPixels (emptyForm, screenshotOfWindow (newTf, artefacts, "road-07-newTf"), nameField) > 20; }, 3000);
        }, 20000)) << "the name did not show in the New TF dialog";
        settledScreenshotOfWindow (newTf, artefacts, "road-07-newTf");
        ASSERT_TRUE (waitFor ([&] {
            keysToWindow (newTf, "Return");
            return waitFor ([] { return findWindowTitled ("New TF Measurement").isEmpty(); }, 2000);
        }, 20000)) << "Return left the New TF dialog open";

        // 5. "Transfer" shows the transfer-function view with the row; the grid read before
        //    anything is drawn (3 dB a line, as its labels say).
        const auto spectrumView = shot ("road-08-beforeTransfer");
        ASSERT_TRUE (clickUntil (window, transferButton, [&] {
            return changedPixels (spectrumView, shot ("road-08-transferView"), magnitudePlot + userBounds.getPosition()) > 5000;
        })) << "Transfer showed no other view";
        juce::Thread::sleep (500);
        const auto transferView = settledScreenshotOfWindow ("root", artefacts, "road-08-transferView");
        scale = readMagnitudeScale (transferView, 3.0);
        ASSERT_TRUE (scale.isValid()) << "no level grid in the magnitude plot";
        ASSERT_TRUE (rowStopped (transferView)) << "the new row shows no stopped arrow";

        // 6. The generator's level typed in its block (-12 dB), then "On" until it shows red.
        const juce::Rectangle<int> levelField { generatorLevel.x - 40, generatorLevel.y - 8, 80, 16 };
        ASSERT_TRUE (waitFor ([&] {
            XDriver::xdotool ({ "windowfocus", "--sync", window });
            clickInWindow (window, generatorLevel);
            XDriver::xdotool ({ "key", "ctrl+a" });
            XDriver::xdotool ({ "type", "--delay", "40", "--", "-12" });
            XDriver::xdotool ({ "key", "Return" });
            XDriver::xdotool ({ "mousemove", "0", "0" });
            return waitFor ([&] { return changedPixels (transferView, shot ("road-09-level"), levelField + userBounds.getPosition()) > 20; }, 2000);
        }, 20000)) << "the typed level did not show";
        ASSERT_TRUE (clickUntil (window, generatorOn, [] { return generatorIsOn (shot ("road-09-generator")); }, 5000))
            << "the generator did not go on";
        ASSERT_TRUE (waitFor (wireOutputToBothInputs, 20000)) << listJackPorts();

        // 7. The tab's start arrow: within 2 s of the row running, the curve lies on 0 dB and
        //    the coherence at the top of its band.
        juce::Image running;
        const auto clicked = juce::Time::getMillisecondCounterHiRes();
        // A second click would stop the tab again: it comes only when the first shows nothing.
        ASSERT_TRUE (clickUntil (window, tabStartArrow, [&] { return rowRuns (running = shot ("road-10-running")); }, 8000))
            << "the tab did not start";
        const auto runsAfter = msSince (clicked);
        const auto runs = juce::Time::getMillisecondCounterHiRes();
        // The first frame drawn must already lie on 0 dB; the time it took is reported (a
        // loaded machine may take longer than a user's, so the wait is longer than 2 s).
        CurveReading curve, firstDrawn;
        double drawnAfter = -1.0;
        waitFor ([&] {
            running = plotShot ("road-10-curve");
            liveColour = curveColour (running);
            curve = readCurve (running, liveColour, scale);
            if (drawnAfter < 0.0 && curve.drawnShare > 0.0)
            {
                drawnAfter = msSince (runs);
                firstDrawn = curve;
            }
            return curve.drawnShare > 0.8 && curve.worstDb <= 1.0;
        }, 20000);
        const auto flatAfter = msSince (runs);
        running = settledScreenshotOfWindow ("root", artefacts, "road-10-running", 2000);
        std::cout << "[ timing   ] row running " << juce::roundToInt (runsAfter) << " ms after the click; curve first drawn "
                  << juce::roundToInt (drawnAfter) << " ms after that, on 0 dB in " << juce::roundToInt (100 * curve.drawnShare)
                  << " % of the columns after " << juce::roundToInt (flatAfter) << " ms" << std::endl;
        EXPECT_LE (firstDrawn.worstDb, 1.0) << "the first curve drawn strays from 0 dB";
        EXPECT_GT (curve.drawnShare, 0.8) << "the curve is drawn in too few columns";
        EXPECT_LE (curve.worstDb, 1.0) << "the magnitude strays from 0 dB";
        const auto [coherenceAtTop, coherenceLower] = readCoherence (running, scale.zeroRow);
        EXPECT_GT (coherenceAtTop, 0.8) << "the coherence is not at the top of its band";
        EXPECT_LT (coherenceLower, 0.05) << "the coherence falls in places";

        //    The live impulse plot above: the loopback's impulse, one spike at time zero on
        //    the zero line; "Live IR" is on, as the plot is shown.
        std::pair<double, double> impulse;
        waitFor ([&] {
            impulse = readLiveImpulse (running = shot ("road-10-liveImpulse"), liveColour);
            return impulse.first > 0.3 && impulse.second > 0.9;
        }, 10000);
        EXPECT_GT (impulse.first, 0.3) << "no spike at time zero in the live impulse plot";
        EXPECT_GT (impulse.second, 0.9) << "the live impulse away from time zero is not on its zero line";
        EXPECT_GT (faceBrightness (running, liveIrFace), faceBrightness (running, spectrumFace) + 20.0)
            << "\"Live IR\" shows off while its plot is shown";

        // 8. Space captures; the name typed, Return: the trace file in the session folder.
        const auto prompt = pressUntilWindow (window, "space", "Capture Trace");
        ASSERT_TRUE (prompt.isNotEmpty()) << "Space showed no Capture Trace prompt";
        XDriver::xdotool ({ "windowfocus", "--sync", prompt });
        XDriver::xdotool ({ "key", "ctrl+a" });
        typeText ("Loop flat");
        settledScreenshotOfWindow (prompt, artefacts, "road-11-capturePrompt");
        ASSERT_TRUE (waitFor ([&] {
            if (findWindowTitled ("Capture Trace").isNotEmpty())
                keysToWindow (prompt, "Return");
            return waitFor ([&] { return captured.existsAsFile(); }, 2000);
        }, 20000)) << "no trace file after the capture";
        shot ("road-12-captured");

        // "Save As" from the data bar's options, the captured row selected: the file is
        // copied into the folder chosen.
        const auto unselected = shot ("road-13-unselected");
        ASSERT_TRUE (clickUntil (window, firstTraceRow, [&] {
            return changedPixels (unselected, shot ("road-13-selected"), dataBarRows + userBounds.getPosition()) > 200;
        })) << "the captured row was not selected";
        ASSERT_TRUE (chooseDataBarOption (window, saveAsEntry)) << "no Save As in the data bar's options";
        ASSERT_TRUE (waitForWindowTitled ("Select Save Location", 10000).isNotEmpty()) << "Save As asked for no folder";
        ASSERT_TRUE (chooseFolder ("Select Save Location", home.getHome(), [&] { return saved.existsAsFile(); }))
            << "Save As wrote nothing";
        shot ("road-15-saved");

        // 9. "Quit" from the File menu.
        tabBarAtQuit = shot ("road-16-beforeQuit").getClippedImage (tabBar + userBounds.getPosition());
        boundsAtQuit = windowGeometry (window);
        ASSERT_TRUE (quitFromFileMenu (app, window)) << "Quit did not end the program";
    }

    // The saved copy is the capture, and reads back flat over 100 Hz - 10 kHz.
    {
        juce::MemoryBlock original, copy;
        ASSERT_TRUE (captured.loadFileAsData (original) && saved.loadFileAsData (copy));
        EXPECT_EQ (original, copy);
        CTraceInfo info;
        ASSERT_TRUE (CTraceFile::readTraceFileInfo (saved, info));
        EXPECT_EQ (info.measurementName, "Loop");
        EXPECT_EQ (info.groupName, "Default Tab");
        auto next = std::make_shared<int> (0);
        const auto trace = CTraceFile::readTraceFile (saved, [next] (int kind) { return juce::String (++*next) + ":Loaded" + juce::String (kind); });
        ASSERT_NE (trace, nullptr);
        auto* response = dynamic_cast<CTraceResponse*> (trace.get());
        ASSERT_NE (response, nullptr) << "the capture is no transfer function";
        int bins = 0;
        double worst = 0.0;
        for (int i = 0; i < trace->getNumBins(); ++i)
        {
            const auto hz = trace->getXValue (ITrace::magnitudeData, i);
            if (hz < 100.0 || hz > 10000.0)
                continue;
            ASSERT_TRUE (response->isBinValid (ITrace::magnitudeData, i, false)) << "no magnitude at " << hz << " Hz";
            worst = std::max (worst, std::abs (trace->getValue (ITrace::magnitudeData, i, false)));
            ++bins;
        }
        EXPECT_GT (bins, 100);
        EXPECT_LE (worst, 0.5) << "the captured magnitude strays from 0 dB";
        std::cout << "[ capture  ] " << bins << " bins over 100 Hz - 10 kHz, furthest " << worst << " dB from 0" << std::endl;
    }

    // 10. The restart: the same window, its tab, the row stopped; Start draws again.
    RunningApp again (true);
    ASSERT_TRUE (again.started());
    const auto window = waitForMainWindow();
    ASSERT_TRUE (window.isNotEmpty()) << "no main window after the restart";
    // The guide's configuration prompt, now that inputs and measurements exist: kept as it is.
    const auto prompt = waitForWindowTitled ("Configuration Prompt", 30000);
    ASSERT_TRUE (prompt.isNotEmpty()) << "no configuration prompt after the restart";
    shot ("road-17-restarted");
    ASSERT_TRUE (waitFor ([&] {
        keysToWindow (prompt, "Return");
        return waitFor ([] { return findWindowTitled ("Configuration Prompt").isEmpty(); }, 2000);
    }, 20000)) << "the prompt stayed";
    EXPECT_EQ (windowGeometry (window), boundsAtQuit) << "the window came back elsewhere";
    const auto restarted = settledScreenshotOfWindow ("root", artefacts, "road-18-restartedView");
    EXPECT_TRUE (sameImages (restarted.getClippedImage (tabBar + userBounds.getPosition()), tabBarAtQuit)) << "another tab bar";
    EXPECT_TRUE (rowStopped (restarted)) << "the row is not shown stopped";
    EXPECT_EQ (countPixelsOfColour (restarted, magnitudePlot + userBounds.getPosition(), liveColour), 0) << "a live curve before Start";

    ASSERT_TRUE (clickUntil (window, generatorOn, [] { return generatorIsOn (shot ("road-19-generator")); }, 5000))
        << "the generator did not go on after the restart";
    ASSERT_TRUE (waitFor (wireOutputToBothInputs, 20000)) << listJackPorts();
    juce::Image runningAgain;
    ASSERT_TRUE (clickUntil (window, tabStartArrow, [&] { return rowRuns (runningAgain = shot ("road-20-runningAgain")); }, 8000))
        << "the tab did not start after the restart";
    CurveReading again2;
    EXPECT_TRUE (waitFor ([&] {
        runningAgain = plotShot ("road-20-curveAgain");
        again2 = readCurve (runningAgain, liveColour, scale);
        return again2.drawnShare > 0.8 && again2.worstDb <= 1.0;
    }, 10000)) << "the curve was not drawn again on 0 dB (drawn in " << again2.drawnShare << " of the columns, " << again2.worstDb
               << " dB off)";
    settledScreenshotOfWindow ("root", artefacts, "road-21-drawnAgain", 2000);
    again.requestQuit();
    EXPECT_EQ (again.waitForExit (20000), 0);
}
