#pragma once

#include <juce_core/juce_core.h>

/** The time texts of SPL logs, local time. */
namespace LogTimes
{
/** "%m/%d/%Y %H:%M:%S" as ms since 1970; 0 for any other shape (no range check). */
juce::int64 parseLogTime (const juce::String& text);

/** The old format's "Www Mmm d hh:mm:ss yyyy" (an extra blank before a one-digit day allowed)
    as ms since 1970; 0 unless the month is known, the day at least 1, the year not 0 and the
    weekday that of the date. */
juce::int64 parseOldLogTime (const juce::String& text);

/** The time formatted the way a log writes it, with strftime's format (local time). */
juce::String format (juce::int64 ms, const char* strftimeFormat);
}
