// The whole program as a user runs it. First its processor cost: the program as it opens on a
// fresh home with nothing measuring; then the built executable with a stored tab of one live 16k
// transfer function on the generator's loopback, pink noise on, the measurement started from the
// control bar, the window at 1600 x 1000; then the same measurement stopped, its curve still
// shown; then the live transfer function with a live spectrograph of a live 16k spectrum beside
// its magnitude. After 10 s of warm-up the processor time of every thread of the process
// (/proc/<pid>/task/*/stat, user + system) is summed over 20 s or 30 s windows; the median window
// gives the share of one core, split by thread, and the X server's share over the same windows.
// Then how soon the first curve shows after the start arrow, for the multi-time window and a 16k
// FFT. Needs the display and JACK server of the test command (see README).

#include "ProgramSetup.h"

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <map>
#include <unistd.h>

namespace
{
using namespace vantor::test;
using namespace vantor::bench;

/** Processor seconds (user + system) of each thread of a process, by the thread's name; the
    process's first thread is the message thread. */
std::map<juce::String, double> threadSeconds (pid_t pid)
{
    std::map<juce::String, double> seconds;
    const auto ticksPerSecond = (double) ::sysconf (_SC_CLK_TCK);
    for (const auto& task : juce::File ("/proc/" + juce::String (pid) + "/task").findChildFiles (juce::File::findDirectories, false))
    {
        const auto stat = task.getChildFile ("stat").loadFileAsString();
        // "tid (name) state ppid ...": the name may hold spaces and brackets, the fields follow the last ')'.
        const auto name = stat.fromFirstOccurrenceOf ("(", false, false).upToLastOccurrenceOf (")", false, false);
        const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false), " ", {});
        if (fields.size() < 13)
            continue;
        const auto key = task.getFileName() == juce::String (pid) ? juce::String ("message (main)") : name;
        seconds[key] += (fields[11].getLargeIntValue() + fields[12].getLargeIntValue()) / ticksPerSecond;
    }
    return seconds;
}

/** The part of the program a thread belongs to, by its name: the OpenGL renderer and the software
    rasteriser's threads draw; the analysis modules and the level meter compute; the threads the
    JACK library starts carry the program's own name. */
juce::String partOfThread (const juce::String& name)
{
    if (name == "message (main)")
        return "message";
    if (name.startsWith ("OpenGL") || name.startsWith ("llvmpipe"))
        return "render";
    if (name.startsWith ("TF ") || name.startsWith ("RTA ") || name.startsWith ("DelayFinder") || name == "ISoundLevel")
        return "module";
    if (name == "Vantor")
        return "audio";
    return "other";
}

double totalOf (const std::map<juce::String, double>& seconds)
{
    double total = 0;
    for (const auto& [name, value] : seconds)
        total += value;
    return total;
}

/** The X server of this display: the Xvfb process whose command line names it, else the only
    Xvfb there is (the test rig's, started with -displayfd, names none). */
pid_t xServerOfDisplay()
{
    const auto display = juce::SystemStats::getEnvironmentVariable ("DISPLAY", ":0");
    std::vector<pid_t> servers;
    for (const auto& process : juce::File ("/proc").findChildFiles (juce::File::findDirectories, false))
    {
        if (! process.getFileName().containsOnly ("0123456789"))
            continue;
        // The arguments are separated by NUL characters.
        juce::MemoryBlock bytes;
        process.getChildFile ("cmdline").loadFileAsData (bytes);
        juce::StringArray arguments;
        for (size_t start = 0, i = 0; i < bytes.getSize(); ++i)
            if (bytes[i] == 0)
            {
                arguments.add (juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()) + start, (int) (i - start)));
                start = i + 1;
            }
        if (arguments.size() > 1 && arguments[0].endsWith ("Xvfb"))
        {
            if (arguments.contains (display))
                return (pid_t) process.getFileName().getIntValue();
            servers.push_back ((pid_t) process.getFileName().getIntValue());
        }
    }
    return servers.size() == 1 ? servers.front() : -1;
}

/** The processor seconds of the process's threads whose names start so. */
double secondsOfThreadsNamed (pid_t pid, const juce::String& prefix)
{
    double total = 0;
    for (const auto& [name, seconds] : threadSeconds (pid))
        if (name.startsWith (prefix))
            total += seconds;
    return total;
}

/** Whether the process runs a thread whose name starts so. */
bool hasThreadNamed (pid_t pid, const juce::String& prefix)
{
    for (const auto& [name, seconds] : threadSeconds (pid))
        if (name.startsWith (prefix))
            return true;
    return false;
}

/** The processor share of the running program over windows of that length: the median window's
    share of one core for the whole process and the X server, each part's, and each thread's
    printed. */
void measureProgram (benchmark::State& state, RunningApp& app, int windowCount, int windowSeconds, const juce::String& name)
{
    const auto xServer = xServerOfDisplay();
    const auto xServerSeconds = [&] { return xServer > 0 ? totalOf (threadSeconds (xServer)) : 0.0; };

    struct Window { double process, xServer; std::map<juce::String, double> threads; };
    std::vector<Window> windows;
    for (auto _ : state)
    {
        for (int i = 0; i < windowCount; ++i)
        {
            const auto threadsBefore = threadSeconds (app.getPid());
            const auto xBefore = xServerSeconds();
            const auto start = juce::Time::getMillisecondCounterHiRes();
            juce::Thread::sleep (1000 * windowSeconds);
            const auto wall = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
            auto threadsAfter = threadSeconds (app.getPid());
            Window measured { 0, (xServerSeconds() - xBefore) / wall, {} };
            for (auto& [thread, seconds] : threadsAfter)
            {
                const auto before = threadsBefore.count (thread) != 0 ? threadsBefore.at (thread) : 0.0;
                measured.threads[thread] = (seconds - before) / wall;
                measured.process += (seconds - before) / wall;
            }
            windows.push_back (measured);
        }
    }
    screenshotOfWindow ("root", artefacts, name + "Measured");

    std::sort (windows.begin(), windows.end(), [] (const Window& a, const Window& b) { return a.process < b.process; });
    const auto& median = windows[windows.size() / 2];
    state.counters["process_pct"] = 100.0 * median.process;
    state.counters["xvfb_pct"] = 100.0 * median.xServer;
    std::map<juce::String, double> parts;
    for (const auto& [thread, share] : median.threads)
    {
        parts[partOfThread (thread)] += share;
        std::printf ("  %-24s %-8s %6.2f %% of one core\n", thread.toRawUTF8(), partOfThread (thread).toRawUTF8(), 100.0 * share);
    }
    for (const auto& [part, share] : parts)
        state.counters[(part + "_pct").toStdString()] = 100.0 * share;
}

/** The program as it first opens on a fresh home: the main window shown, nothing measuring; one
    30 s window after 10 s of warm-up. */
void idleProgram (benchmark::State& state)
{
    ScopedFreshHome home;
    RunningApp app;
    if (waitForFirstMainWindow().isEmpty())
        return state.SkipWithError ("no main window");
    juce::Thread::sleep (10000);
    screenshotOfWindow ("root", artefacts, "idleRunning");
    measureProgram (state, app, 1, 30, "idle");
    app.quit();
}
BENCHMARK (idleProgram)->Iterations (1)->Unit (benchmark::kSecond);

/** In the program just started: the main window, the tab's start arrow until the graph draws
    the transfer function's curves, then the window at the screen's top left at 1600 x 1000.
    The window's id; empty, with the benchmark's error set, when a step failed. */
juce::String startTransferTabAt1600x1000 (benchmark::State& state)
{
    const auto window = startTransferTab (state);
    if (window.isEmpty())
        return {};
    XDriver::xdotool ({ "windowsize", "--sync", window, "1600", "1000" });
    XDriver::xdotool ({ "windowmove", "--sync", window, "0", "0" });
    if (! waitFor ([&] { return windowGeometry (window).getWidth() == 1600; }, 10000))
    {
        state.SkipWithError ("the window kept its size");
        return {};
    }
    return window;
}

/** Adds a live 16k spectrum "RTA 1" of the transfer function's measurement channel to the tab
    prepareTransferFunctionTab wrote, and makes the first user view a spectrograph above the
    magnitude. */
bool addSpectrumAndSpectrographView (const juce::File& working)
{
    auto document = juce::parseXML (working);
    auto* configuration = document != nullptr ? document->getChildByName ("Vantor-Config") : nullptr;
    auto* measurements = configuration != nullptr ? configuration->getChildByName ("Groups")->getChildByName ("Group-1")->getChildByName ("Measurements") : nullptr;
    auto* transfer = measurements != nullptr ? measurements->getChildByName ("Measurement1") : nullptr;
    if (transfer == nullptr)
        return false;
    auto* spectrum = measurements->createNewChildElement ("Measurement2");
    for (auto [key, value] : { std::pair<const char*, juce::String> { "Name", "RTA 1" }, { "Type", "0" }, { "FFT", "16384" },
                               { "SourceMea", transfer->getChildElementAllSubText ("SourceMea", {}) },
                               { "ChMea", transfer->getChildElementAllSubText ("ChMea", "0") },
                               { "TraceColor", juce::Colours::lime.toString() } })
        spectrum->createNewChildElement (key)->addTextElement (value);
    configuration->deleteAllChildElementsWithTagName ("Views");
    auto* view = configuration->createNewChildElement ("Views")->createNewChildElement ("View1");
    for (auto [key, value] : { std::pair<const char*, juce::String> { "Name", "Spectrograph/Magnitude" }, { "Index", "0" },
                               { "Plots", "1;2" }, { "Mode", "0" } })
        view->createNewChildElement (key)->addTextElement (value);
    return document->writeTo (working);
}

/** One live 16k transfer function drawn at 1600 x 1000: three 20 s windows after 10 s of warm-up
    (the view's caches and the averager filled). Stopped: the same transfer function stopped
    again from the tab's start arrow, its last curve left on screen, so that there is nothing new
    to draw; one 30 s window after 10 s. */
void transferFunctionProgram (benchmark::State& state, bool stopped)
{
    ScopedFreshHome home;
    if (! prepareTransferFunctionTab (workingConfiguration (home)))
        return state.SkipWithError ("the program did not write its configuration");

    RunningApp app;
    const auto window = startTransferTabAt1600x1000 (state);
    if (window.isEmpty())
        return;

    if (stopped)
    {
        // A stop takes the live curves off: the command bar's "Capture" keeps a copy on screen.
        juce::Thread::sleep (3000);
        XDriver::xdotool ({ "windowfocus", "--sync", window });
        clickInWindow (window, { 250, 963 });
        const auto named = waitForWindowTitled ("Capture Trace", 10000);
        if (named.isEmpty())
            return state.SkipWithError ("no capture");
        XDriver::xdotool ({ "windowfocus", "--sync", named });
        XDriver::xdotool ({ "key", "Return" });   // the name offered
        if (! waitFor ([&] { return findWindowTitled ("Capture Trace").isEmpty(); }, 10000))
            return state.SkipWithError ("the capture stayed open");
        // The tab's stop square, left of its start arrow.
        const auto tabStopSquare = inControlBar (window, tabStartArrow - juce::Point<int> (22, 0));
        // The module's thread stays; stopped, it takes no more processor time.
        const auto moduleIdle = [&]
        {
            const auto before = secondsOfThreadsNamed (app.getPid(), "TF ");
            juce::Thread::sleep (3000);   // running, it takes a few clock ticks in that time
            return secondsOfThreadsNamed (app.getPid(), "TF ") == before;
        };
        if (! waitFor ([&]
            {
                XDriver::xdotool ({ "windowfocus", "--sync", window });
                clickInWindow (window, tabStopSquare);
                return waitFor (moduleIdle, 7000);
            }, 30000))
        {
            screenshotOfWindow ("root", artefacts, "measurementNotStopped");
            return state.SkipWithError ("the measurement did not stop");
        }
    }
    juce::Thread::sleep (10000);
    if (stopped)
    {
        // The captured copy's colour is the program's choice: any curve pixel of the magnitude plot.
        const auto shot = screenshotOfWindow (window, artefacts, "stoppedCurve");
        int curvePixels = 0;
        for (int y = 620; y < 900; ++y)
            for (int x = 230; x < 1360; ++x)
                if (const auto c = shot.getPixelAt (x, y); c.getSaturation() > 0.5f && c.getBrightness() > 0.5f)
                    ++curvePixels;
        state.counters["curve_pixels"] = curvePixels;
    }
    screenshotOfWindow ("root", artefacts, stopped ? "stoppedRunning" : "programRunning");
    if (stopped)
        measureProgram (state, app, 1, 30, "stopped");
    else
        measureProgram (state, app, 3, 20, "program");
    app.quit();
}

void liveTransferFunctionProgram (benchmark::State& state) { transferFunctionProgram (state, false); }
BENCHMARK (liveTransferFunctionProgram)->Iterations (1)->Unit (benchmark::kSecond);

void stoppedTransferFunctionProgram (benchmark::State& state) { transferFunctionProgram (state, true); }
BENCHMARK (stoppedTransferFunctionProgram)->Iterations (1)->Unit (benchmark::kSecond);

/** The tab of liveTransferFunctionProgram with a live 16k spectrum of the same loopback beside
    its transfer function, and the first user view a spectrograph above the magnitude: the
    measurements started, the view chosen with its key ("1"), the window at 1600 x 1000, the
    spectrograph taking a row of the spectrum per frame while the magnitude draws the
    transfer function. */
void liveSpectrographBesideTransferFunction (benchmark::State& state)
{
    ScopedFreshHome home;
    const auto working = workingConfiguration (home);
    if (! prepareTransferFunctionTab (working) || ! addSpectrumAndSpectrographView (working))
        return state.SkipWithError ("the program did not write its configuration");

    RunningApp app;
    const auto window = startTransferTabAt1600x1000 (state);
    if (window.isEmpty())
        return;

    // The view's key until the control bar shows the spectrum panel (the spectrograph became
    // the active plot), then the panel's start arrow for the tab until the spectrograph (below
    // the live impulse response) shows the spectrum's rows.
    const auto controlBar = juce::Rectangle<int> (186, 200).withPosition (inControlBar (window, { 704, 150 }));
    const juce::Rectangle<int> spectrograph { 230, 300, 1100, 250 };
    const auto before = screenshotOfWindow (window, artefacts, "transferView");
    const auto panelSwitched = [&] { return changedPixels (before, screenshotOfWindow (window, artefacts, "spectrographView"), controlBar) > 2000; };
    if (! waitFor ([&] { keysToWindow (window, "1"); return waitFor (panelSwitched, 3000); }, 30000))
        return state.SkipWithError ("the view key showed no spectrograph");
    const auto rowsShown = [&]
    {
        const auto shot = screenshotOfWindow (window, artefacts, "spectrographView");
        int coloured = 0;
        for (int y = spectrograph.getY(); y < spectrograph.getBottom(); y += 4)
            for (int x = spectrograph.getX(); x < spectrograph.getRight(); x += 4)
            {
                const auto pixel = shot.getPixelAt (x, y);
                coloured += pixel.getSaturation() > 0.5f && pixel.getBrightness() > 0.4f ? 1 : 0;
            }
        return coloured > spectrograph.getWidth() * spectrograph.getHeight() / 16 / 4;
    };
    if (! waitFor ([&] { clickInWindow (window, inControlBar (window, spectrumTabStartArrow)); return waitFor (rowsShown, 15000); }, 40000))
        return state.SkipWithError ("the spectrograph showed no rows");

    juce::Thread::sleep (10000);   // warm-up: the view's caches and the averager filled
    screenshotOfWindow ("root", artefacts, "spectrographRunning");
    measureProgram (state, app, 3, 20, "spectrograph");
    app.quit();
}
BENCHMARK (liveSpectrographBesideTransferFunction)->Iterations (1)->Unit (benchmark::kSecond);

/** Counts the pixels of one colour in an area of a window, read straight from the X server: a
    read takes a few milliseconds, so the moment a curve first shows is found to within them. */
class WindowAreaProbe
{
public:
    WindowAreaProbe (const juce::String& window, juce::Rectangle<int> area)
        : display (XOpenDisplay (nullptr)), id ((::Window) window.getLargeIntValue()), area (area)
    {
    }

    ~WindowAreaProbe()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    /** The colour's pixels in the area now; -1 when X gave no image. */
    int count (juce::Colour colour) const
    {
        if (display == nullptr)
            return -1;
        auto* image = XGetImage (display, id, area.getX(), area.getY(), (unsigned) area.getWidth(), (unsigned) area.getHeight(),
                                 AllPlanes, ZPixmap);
        if (image == nullptr)
            return -1;
        const auto wanted = (unsigned long) (colour.getARGB() & 0xffffff);
        int found = 0;
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
                found += (XGetPixel (image, x, y) & 0xffffff) == wanted ? 1 : 0;
        XDestroyImage (image);
        return found;
    }

private:
    Display* display;
    ::Window id;
    juce::Rectangle<int> area;
};

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

/** The time from the tab's start arrow to the first transfer-function curve on screen, in a
    program started afresh each round (the device opens with the measurement, as for a user): the
    start arrow's click, the module's thread running ("TF" thread seen in /proc), the first
    curve's pixels in the graph. The module waits for its input rings to hold one second plus a
    frame (plus nothing more when the frame is at least the 8k live impulse length) before its
    first frame; "ring_wait_ms" is that wait at the generator's rate, so the rest is the path's own
    time: the device start, the module's schedule, the trace's fetch and the drawing. */
void firstCurveAfterStart (benchmark::State& state)
{
    const int fftSize = (int) state.range (0);
    ScopedFreshHome home;
    const auto working = workingConfiguration (home);
    if (! prepareTransferFunctionTab (working, fftSize))
        return state.SkipWithError ("the program did not write its configuration");

    constexpr double rate = 48000.0;
    constexpr int multiTimeWindowFrame = 49152, liveImpulseLength = 8192;
    const int frame = fftSize == 1 ? multiTimeWindowFrame : fftSize;

    std::vector<double> toModule, toCurve;
    for (auto _ : state)
    {
        for (int round = 0; round < 5; ++round)
        {
            RunningApp app;
            const auto window = waitForFirstMainWindow();
            if (window.isEmpty() || ! showTransferViewWithGeneratorOn (window))
                return state.SkipWithError ("no main window with the transfer view and the generator on");
            WindowAreaProbe graph (window, graphArea);
            if (graph.count (traceColour) != 0 || hasThreadNamed (app.getPid(), "TF "))
                return state.SkipWithError ("a curve or a module before the start");

            XDriver::xdotool ({ "windowfocus", "--sync", window });
            XDriver::xdotool ({ "mousemove", "--window", window, juce::String (tabStartArrow.x), juce::String (tabStartArrow.y) });
            const auto clicked = juce::Time::getMillisecondCounterHiRes();
            XDriver::xdotool ({ "click", "1" });
            double moduleAfter = -1.0, curveAfter = -1.0;
            int polls = 0;
            while (curveAfter < 0.0 && juce::Time::getMillisecondCounterHiRes() - clicked < 15000.0)
            {
                ++polls;
                const auto now = juce::Time::getMillisecondCounterHiRes() - clicked;
                if (moduleAfter < 0.0 && hasThreadNamed (app.getPid(), "TF "))
                    moduleAfter = now;
                if (graph.count (traceColour) > 100)
                    curveAfter = juce::Time::getMillisecondCounterHiRes() - clicked;
            }
            if (curveAfter < 0.0)
            {
                screenshotOfWindow ("root", artefacts, "firstCurveMissing");
                return state.SkipWithError ("no curve within 15 s of the start arrow");
            }
            screenshotOfWindow ("root", artefacts, "firstCurve-" + juce::String (fftSize));
            toModule.push_back (moduleAfter);
            toCurve.push_back (curveAfter);
            std::printf ("  round %d: module thread %.0f ms, first curve %.0f ms after the click (screen read every %.1f ms)\n",
                         round + 1, moduleAfter, curveAfter, curveAfter / polls);
            app.quit();
        }
    }
    const auto ringWait = 1000.0 * (rate + std::max (frame, liveImpulseLength)) / rate;
    state.counters["module_ms"] = median (toModule);
    state.counters["curve_ms"] = median (toCurve);
    state.counters["ring_wait_ms"] = ringWait;
    state.counters["path_ms"] = median (toCurve) - ringWait;
}
BENCHMARK (firstCurveAfterStart)->Arg (1)->Arg (16384)->Iterations (1)->Unit (benchmark::kMillisecond);
}

BENCHMARK_MAIN();
