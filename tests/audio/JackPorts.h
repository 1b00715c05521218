#pragma once

#include <juce_core/juce_core.h>

namespace vantor::test
{
/** How long a JACK tool may take: a server that stopped answering (a loaded machine, a server
    killed half way) would otherwise hold the test for ever. */
constexpr int jackToolTimeoutMs = 10000;

/** Runs a JACK tool to its end within the deadline (killed after it); its exit code, or -1 when
    it did not start or did not end in time. What it printed goes to output when given: a few
    lines, which the pipe holds while the tool runs. */
inline int runJackCommand (const juce::StringArray& command, juce::String* output = nullptr)
{
    juce::ChildProcess process;
    if (! process.start (command))
        return -1;
    if (! process.waitForProcessToFinish (jackToolTimeoutMs))
    {
        process.kill();
        return -1;
    }
    if (output != nullptr)
        *output = process.readAllProcessOutput();
    return (int) process.getExitCode();
}

/** What a JACK tool (jack_lsp) printed; empty when it failed to start or to end in time. */
inline juce::String jackToolOutput (const juce::StringArray& command)
{
    juce::String output;
    runJackCommand (command, &output);
    return output;
}

/** Runs a JACK tool (jack_connect, jack_disconnect) on two ports; true when it succeeded. */
inline bool runJackTool (const juce::String& tool, const juce::String& from, const juce::String& to)
{
    return runJackCommand ({ tool, from, to }) == 0;
}

/** Our client's port whose name ends with the suffix (the server may have renamed the client
    "Vantor" when another of that name was there). */
inline juce::String findOwnPort (const juce::String& suffix)
{
    for (const auto& port : juce::StringArray::fromLines (jackToolOutput ({ "jack_lsp" })))
        if (! port.startsWith ("system:") && port.endsWith (suffix))
            return port.trim();
    return {};
}

/** The first port jack_lsp lists that begins with `start` and contains `part`; empty when
    none does. */
inline juce::String findJackPort (const juce::String& start, const juce::String& part)
{
    for (const auto& port : juce::StringArray::fromLines (jackToolOutput ({ "jack_lsp" })))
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
    juce::StringArray lines, kept, peers;
    lines.addLines (jackToolOutput ({ "jack_lsp", "-c" }));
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
    return jackToolOutput ({ "jack_lsp", "-c", from }).contains ("   " + to);
}

/** Every port the server lists, one a line (for failure messages). */
inline juce::String listJackPorts()
{
    return jackToolOutput ({ "jack_lsp" });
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
            if (jackToolOutput ({ "jack_lsp", "-s", name }).contains ("system:capture_1"))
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
