#pragma once

#include <juce_core/juce_core.h>

namespace vantor::test
{
/** Runs a JACK tool (jack_connect, jack_disconnect) on two ports; true when it succeeded. */
inline bool runJackTool (const juce::String& tool, const juce::String& from, const juce::String& to)
{
    juce::ChildProcess process;
    return process.start (juce::StringArray { tool, from, to }) && process.waitForProcessToFinish (10000)
        && process.getExitCode() == 0;
}

/** Our client's port whose name ends with the suffix (the server may have renamed the client
    "Vantor" when another of that name was there). */
inline juce::String findOwnPort (const juce::String& suffix)
{
    juce::ChildProcess process;
    if (! process.start (juce::StringArray { "jack_lsp" }))
        return {};
    for (const auto& port : juce::StringArray::fromLines (process.readAllProcessOutput()))
        if (! port.startsWith ("system:") && port.endsWith (suffix))
            return port.trim();
    return {};
}

/** The first port jack_lsp lists that begins with `start` and contains `part`; empty when
    none does. */
inline juce::String findJackPort (const juce::String& start, const juce::String& part)
{
    juce::ChildProcess process;
    if (! process.start (juce::StringArray { "jack_lsp" }))
        return {};
    for (const auto& port : juce::StringArray::fromLines (process.readAllProcessOutput()))
        if (port.startsWith (start) && port.contains (part))
            return port.trim();
    return {};
}

/** Wires our first output port to our first input port and takes the server's capture off
    that input, so that it carries nothing but what we play; true when the ports exist and
    are connected. */
inline bool loopOwnOutputToInput()
{
    const auto ourOutput = findOwnPort (":out_1");
    const auto ourInput = findOwnPort (":in_1");
    if (ourOutput.isEmpty() || ourInput.isEmpty() || ! runJackTool ("jack_connect", ourOutput, ourInput))
        return false;
    runJackTool ("jack_disconnect", "system:capture_1", ourInput);
    return true;
}

/** Each port of the client ("Vantor:in_1") with what it is connected to (sorted), as
    `jack_lsp -c` shows it: one port or peer a line. */
inline juce::String ourWiring (const juce::String& client = "Vantor")
{
    juce::ChildProcess process;
    if (! process.start (juce::StringArray { "jack_lsp", "-c" }))
        return {};
    juce::StringArray lines, kept, peers;
    lines.addLines (process.readAllProcessOutput());
    const auto flush = [&] { peers.sort (false); kept.addArray (peers); peers.clear(); };
    bool ours = false;
    for (const auto& line : lines)
    {
        if (! line.startsWithChar (' '))
        {
            flush();
            ours = line.startsWith (client + ":");
            if (ours)
                kept.add (line.trim());
        }
        else if (ours && line.trim().isNotEmpty())
        {
            peers.add ("  " + line.trim());
        }
    }
    flush();
    return kept.joinIntoString ("\n");
}

inline bool isConnected (const juce::String& from, const juce::String& to)
{
    juce::ChildProcess process;
    if (! process.start (juce::StringArray { "jack_lsp", "-c", from }))
        return false;
    return process.readAllProcessOutput().contains ("   " + to);
}

/** Every port the server lists, one a line (for failure messages). */
inline juce::String listJackPorts()
{
    juce::ChildProcess process;
    return process.start (juce::StringArray { "jack_lsp" }) ? process.readAllProcessOutput() : juce::String();
}

/** A JACK server (dummy driver) of the test's own, which the test may kill and start again;
    point JACK_DEFAULT_SERVER at its name to use it. */
struct OwnJackServer
{
    OwnJackServer() : name ("vantor-own-" + juce::String (juce::Random::getSystemRandom().nextInt (1000000))) {}
    ~OwnJackServer() { stop(); }

    /** True once the server lists its ports. */
    bool start()
    {
        if (! process.start (juce::StringArray { "jackd", "--no-realtime", "-t", "10000", "-n", name, "-d", "dummy", "-r", "48000", "-p", "1024" }, 0))
            return false;
        const auto deadline = juce::Time::getMillisecondCounter() + 20000;
        while (juce::Time::getMillisecondCounter() < deadline)
        {
            juce::ChildProcess lsp;
            if (lsp.start (juce::StringArray { "jack_lsp", "-s", name }) && lsp.readAllProcessOutput().contains ("system:capture_1"))
                return true;
            juce::Thread::sleep (50);
        }
        return false;
    }

    /** As `kill -9` would: the server says goodbye to nobody. */
    void stop()
    {
        process.kill();
        process.waitForProcessToFinish (10000);
    }

    juce::String name;
    juce::ChildProcess process;
};

/** jack_simple_client (a sine on its two outputs) running for the scope's life. */
struct RunningSineClient
{
    RunningSineClient() { started = process.start (juce::StringArray { "jack_simple_client" }); }
    ~RunningSineClient() { process.kill(); }

    juce::ChildProcess process;
    bool started = false;
};

/** Wires jack_simple_client's first output to our first input in place of the server's
    capture; false while either port is missing (our device may not be open yet). */
inline bool wireSineToOwnInput()
{
    const auto ourInput = findJackPort ("", ":in_1");
    const auto sineOutput = findJackPort ("jack_simple_client:", "output1");
    if (ourInput.isEmpty() || ourInput.startsWith ("system:") || sineOutput.isEmpty())
        return false;
    runJackTool ("jack_disconnect", "system:capture_1", ourInput);
    return runJackTool ("jack_connect", sineOutput, ourInput);
}
}
