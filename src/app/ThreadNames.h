#pragma once

#include <juce_core/juce_core.h>

/** The names the system shows for our threads (top -H, ps -L, gdb, perf).

    Linux keeps at most 15 bytes of a thread's name and refuses a longer one outright, and the
    thread then shows under the program's name: every thread of ours is named with a short
    text that says what it does, and a name built at run time (a module or device name) is
    cut to fit through `fitted`.
*/
namespace ThreadNames
{
    constexpr int maximumBytes = 15;

    /** The name cut to at most 15 bytes of UTF-8, never inside a character. */
    juce::String fitted (const juce::String& name);

    /** Names the calling thread for the system; for threads not started through juce::Thread. */
    void nameCurrentThread (const juce::String& name);
}
