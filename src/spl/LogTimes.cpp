/*
 * Converts between log time texts and milliseconds since 1970, in the system's local time zone.
 * Both parsers split the text into fields and hand them to localTime, which leaves the calendar
 * work to mktime; 0 stands for failure throughout. The format function goes the other way and
 * drops the milliseconds.
 */
#include "spl/LogTimes.h"

#include <ctime>

namespace
{
const char* const monthNames[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
const char* const dayNames[] = { "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat" };

// mktime carries out-of-range fields over instead of refusing them, so February 30 becomes March 1
// or 2.
juce::int64 localTime (int year, int month, int day, int hours, int minutes, int seconds)
{
    std::tm fields {};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hours;
    fields.tm_min = minutes;
    fields.tm_sec = seconds;
    fields.tm_isdst = -1;   // the system decides daylight saving
    const auto seconds1970 = std::mktime (&fields);
    return seconds1970 == (std::time_t) -1 ? 0 : (juce::int64) seconds1970 * 1000;
}

bool splitNumbers (const juce::String& text, const char* separator, int count, int* out)
{
    // Consecutive separators yield empty tokens, which count as parts; a part that is no number
    // becomes 0.
    const auto parts = juce::StringArray::fromTokens (text, separator, "");
    if (parts.size() != count)
        return false;
    for (int i = 0; i < count; ++i)
        out[i] = parts[i].getIntValue();
    return true;
}
}

juce::int64 LogTimes::parseLogTime (const juce::String& text)
{
    const auto halves = juce::StringArray::fromTokens (text.trim(), " ", "");
    int date[3], clock[3];
    if (halves.size() != 2 || ! splitNumbers (halves[0], "/", 3, date) || ! splitNumbers (halves[1], ":", 3, clock))
        return 0;
    return localTime (date[2], date[0], date[1], clock[0], clock[1], clock[2]);
}

juce::int64 LogTimes::parseOldLogTime (const juce::String& text)
{
    const auto parts = juce::StringArray::fromTokens (text, " ", "");
    if (parts.size() != 5 && parts.size() != 6)
        return 0;
    int month = 0;
    for (int m = 0; m < 12 && month == 0; ++m)
        if (parts[1] == monthNames[m])
            month = m + 1;
    // An extra blank yields an empty token at index 2: "Mon Jan  5 10:00:00 2015" has six parts,
    // with the day at index 3.
    const int first = parts.size() == 5 ? 2 : 3;
    if (parts.size() == 6 && parts[2].isNotEmpty())
        return 0;
    int clock[3];
    const int day = parts[first].getIntValue(), year = parts[first + 2].getIntValue();
    if (month == 0 || day < 1 || year == 0 || ! splitNumbers (parts[first + 1], ":", 3, clock))
        return 0;
    const auto ms = localTime (year, month, day, clock[0], clock[1], clock[2]);
    // The time is converted back to get the weekday of the date mktime settled on; a text naming
    // another day is refused.
    const auto seconds = (std::time_t) (ms / 1000);
    std::tm fields {};
    localtime_r (&seconds, &fields);
    return parts[0] == dayNames[fields.tm_wday] ? ms : 0;
}

juce::String LogTimes::format (juce::int64 ms, const char* strftimeFormat)
{
    const auto seconds = (std::time_t) (ms / 1000);
    std::tm fields {};
    localtime_r (&seconds, &fields);
    // The formatted text must fit in 63 characters plus the terminator.
    char text[64] = {};
    std::strftime (text, sizeof text, strftimeFormat, &fields);
    return text;
}
