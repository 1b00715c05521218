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

/** Our client's port whose name ends with the suffix (the client is named by the framework). */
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

/** Every port the server lists, one a line (for failure messages). */
inline juce::String listJackPorts()
{
    juce::ChildProcess process;
    return process.start (juce::StringArray { "jack_lsp" }) ? process.readAllProcessOutput() : juce::String();
}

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
