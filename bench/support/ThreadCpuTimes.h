#pragma once

#include <juce_core/juce_core.h>

#include <ctime>
#include <map>
#include <sys/types.h>
#include <unistd.h>

/** Processor seconds of each thread of this process, by the thread's name, to the nanosecond:
    each thread's own processor clock (the clock id Linux gives a thread of the calling process,
    as pthread_getcpuclockid makes it). Threads of one name are summed. The first thread is named
    "message (main)": the threads a library starts without naming them inherit the process's own
    name, and would otherwise be counted with it. */
inline std::map<juce::String, double> ownThreadSeconds()
{
    std::map<juce::String, double> seconds;
    const auto pid = ::getpid();
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
    {
        const auto tid = (unsigned) task.getFileName().getIntValue();
        const auto name = task.getChildFile ("comm").loadFileAsString().trimEnd();
        const auto clock = (clockid_t) ((~tid << 3) | 6u);   // per thread, scheduler time
        timespec t {};
        if (name.isEmpty() || clock_gettime (clock, &t) != 0)
            continue;   // the thread has ended
        const auto key = tid == (unsigned) pid ? juce::String ("message (main)") : name;
        seconds[key] += (double) t.tv_sec + 1e-9 * (double) t.tv_nsec;
    }
    return seconds;
}

/** Each thread's share of one core between two readings of ownThreadSeconds over wallSeconds; a
    thread that ended in between is left out, one that began counts from zero. */
inline std::map<juce::String, double> threadShares (const std::map<juce::String, double>& before,
                                                    const std::map<juce::String, double>& after, double wallSeconds)
{
    std::map<juce::String, double> shares;
    for (const auto& [name, seconds] : after)
    {
        const auto earlier = before.count (name) != 0 ? before.at (name) : 0.0;
        shares[name] = (seconds - earlier) / wallSeconds;
    }
    return shares;
}
