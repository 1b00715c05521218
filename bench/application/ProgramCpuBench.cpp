// The whole program's processor cost as a user runs it: the built executable with a stored tab of
// one live 16k transfer function on the generator's loopback, pink noise on, the measurement
// started from the control bar, the window at 1600 x 1000. After 10 s of warm-up the processor
// time of every thread of the process (/proc/<pid>/task/*/stat, user + system) is summed over
// three 20 s windows; the median window gives the share of one core, split by thread, and the X
// server's share over the same windows. Needs the display and JACK server of the test command
// (see README).

#include "RunningApp.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <unistd.h>

namespace
{
using namespace vantor::test;

const juce::File artefacts { juce::File (VANTOR_ARTEFACT_DIR) };

// In the 900 x 600 window the program opens first: the view block's "Transfer" button, and the
// transfer-function panel's start arrow for the whole tab.
const juce::Point<int> transferButton { 795, 490 }, tabStartArrow { 744, 337 };
const juce::Colour traceColour { 0xffff00ff };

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
    if (name.startsWith ("Response") || name.startsWith ("Spectrum") || name.startsWith ("DelayFinder") || name == "ISoundLevel")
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

/** The X server of this display: the Xvfb process whose command line names it. */
pid_t xServerOfDisplay()
{
    const auto display = juce::SystemStats::getEnvironmentVariable ("DISPLAY", ":0");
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
        if (arguments.size() > 1 && arguments[0].endsWith ("Xvfb") && arguments.contains (display))
            return (pid_t) process.getFileName().getIntValue();
    }
    return -1;
}

/** A tab "Main" with one live 16k transfer function "TF 1" drawn in the trace colour: reference
    and measurement on the generator's loopback (its two channels when it has two), the
    generator's pink noise at -12 dB. */
bool prepareTransferFunctionTab (const juce::File& working)
{
    return prepareTabWithGeneratorSpectrum (working, "Main", "TF 1", [] (juce::XmlElement& configuration)
    {
        auto* measurement = configuration.getChildByName ("Groups")->getChildByName ("Group-1")
                                ->getChildByName ("Measurements")->getChildByName ("Measurement1");
        const auto source = measurement->getChildElementAllSubText ("SourceMea", {});
        int generatorChannels = 0;
        for (auto* stored : configuration.getChildByName ("Sources")->getChildIterator())
            if (stored->getChildElementAllSubText ("Device", {}).contains ("Generator") && stored->getChildByName ("Channels") != nullptr)
                generatorChannels = stored->getChildByName ("Channels")->getNumChildElements();
        for (auto [key, value] : { std::pair<const char*, juce::String> { "Type", "1" }, { "SourceRef", source },
                                   { "ChRef", generatorChannels > 1 ? "1" : "0" },
                                   { "TraceColor", traceColour.toString() } })
        {
            measurement->deleteAllChildElementsWithTagName (key);
            measurement->createNewChildElement (key)->addTextElement (value);
        }
        // Pink noise at -12 dB: the reference stands well above the default magnitude threshold
        // in every bin, so the whole curve is drawn each frame.
        if (auto* generator = configuration.getChildByName ("SignalGenerator"))
        {
            generator->deleteAllChildElementsWithTagName ("Level");
            generator->createNewChildElement ("Level")->addTextElement ("-12");
        }
    });
}

/** Whether the graph shows the transfer function's curves: the measurement runs. */
bool curvesDrawn (const juce::String& window)
{
    const auto shot = screenshotOfWindow (window, artefacts, "curvesDrawn");
    return shot.isValid() && countPixelsOfColour (shot, graphArea, traceColour) > 100;
}

void liveTransferFunctionProgram (benchmark::State& state)
{
    ScopedFreshHome home;
    if (! prepareTransferFunctionTab (home.getDataFolder().getChildFile ("Config/VantorConfig.xml")))
        return state.SkipWithError ("the program did not write its configuration");

    RunningApp app;
    const auto window = waitForMainWindow();
    if (window.isEmpty() || ! waitFor ([&] { return windowGeometry (window).getWidth() == 900; }, 10000))
        return state.SkipWithError ("no main window");

    // The view block's "Transfer", the generator on (its button turns red), then the tab's start
    // arrow, until the graph draws the curves.
    const auto generatorIsOn = [&] {
        const auto shot = screenshotOfWindow (window, artefacts, "generatorButton");
        // Left of the button's white "On" text.
        const auto colour = shot.isValid() ? shot.getPixelAt (generatorOnButton.x - 20, generatorOnButton.y - 4) : juce::Colour();
        return colour.getRed() > 150 && colour.getGreen() < 80;
    };
    const bool started = waitFor ([&] {
            XDriver::xdotool ({ "windowfocus", "--sync", window });
            clickInWindow (window, transferButton);
            if (! generatorIsOn())
                clickInWindow (window, generatorOnButton);
            return waitFor (generatorIsOn, 8000);   // a click too soon would switch it off again
        }, 30000)
        && XDriver::xdotool ({ "windowfocus", "--sync", window })
        && clickInWindow (window, tabStartArrow)   // a second click would stop the tab again
        && waitFor ([&] { return curvesDrawn (window); }, 20000);
    if (! started)
    {
        screenshotOfWindow ("root", artefacts, "measurementNotStarted");
        return state.SkipWithError ("the measurement did not start");
    }

    XDriver::xdotool ({ "windowsize", "--sync", window, "1600", "1000" });
    XDriver::xdotool ({ "windowmove", "--sync", window, "0", "0" });
    if (! waitFor ([&] { return windowGeometry (window).getWidth() == 1600; }, 10000))
        return state.SkipWithError ("the window kept its size");

    const auto xServer = xServerOfDisplay();
    const auto xServerSeconds = [&] { return xServer > 0 ? totalOf (threadSeconds (xServer)) : 0.0; };

    juce::Thread::sleep (10000);   // warm-up: the view's caches and the averager filled
    screenshotOfWindow ("root", artefacts, "programRunning");

    struct Window { double process, xServer; std::map<juce::String, double> threads; };
    std::vector<Window> windows;
    for (auto _ : state)
    {
        for (int i = 0; i < 3; ++i)
        {
            const auto threadsBefore = threadSeconds (app.getPid());
            const auto xBefore = xServerSeconds();
            const auto start = juce::Time::getMillisecondCounterHiRes();
            juce::Thread::sleep (20000);
            const auto wall = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
            auto threadsAfter = threadSeconds (app.getPid());
            Window measured { 0, (xServerSeconds() - xBefore) / wall, {} };
            for (auto& [name, seconds] : threadsAfter)
            {
                const auto before = threadsBefore.count (name) != 0 ? threadsBefore.at (name) : 0.0;
                measured.threads[name] = (seconds - before) / wall;
                measured.process += (seconds - before) / wall;
            }
            windows.push_back (measured);
        }
    }
    screenshotOfWindow ("root", artefacts, "programMeasured");

    std::sort (windows.begin(), windows.end(), [] (const Window& a, const Window& b) { return a.process < b.process; });
    const auto& median = windows[windows.size() / 2];
    state.counters["process_pct"] = 100.0 * median.process;
    state.counters["xvfb_pct"] = 100.0 * median.xServer;
    std::map<juce::String, double> parts;
    for (const auto& [name, share] : median.threads)
    {
        parts[partOfThread (name)] += share;
        std::printf ("  %-24s %-8s %6.2f %% of one core\n", name.toRawUTF8(), partOfThread (name).toRawUTF8(), 100.0 * share);
    }
    for (const auto& [part, share] : parts)
        state.counters[(part + "_pct").toStdString()] = 100.0 * share;

    app.requestQuit();
    app.waitForExit (20000);
}
BENCHMARK (liveTransferFunctionProgram)->Iterations (1)->Unit (benchmark::kSecond);
}

BENCHMARK_MAIN();
