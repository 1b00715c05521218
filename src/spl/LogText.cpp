/*
 * Builds the text pieces of an SPL log: level numbers, durations, headings, line ends and times.
 * The functions share no state; the column row takes its weighting letter from weightingLetter,
 * and row times go through LogTimes.
 */
#include "spl/LogText.h"

#include "app/Numbers.h"
#include "spl/LogTimes.h"

#include <cmath>

juce::String LogText::level (float dB)
{
    // Rounded half away from zero first; a negative value keeps its "-" even when it rounds to 0.
    const double hundredths = std::floor (std::abs ((double) dB) * 100.0 + 0.5);
    // The sign comes from dB, not from the rounded number: -0.125 gives 12.5 + 0.5, floored to 13,
    // so "-0.13", and -0.001 gives "-0.00".
    return (dB < 0.0f ? "-" : "") + vantor::Numbers::formatFixed (hundredths / 100.0, 2);
}

juce::String LogText::duration (int seconds)
{
    const int hours = seconds / 3600, minutes = seconds % 3600 / 60, rest = seconds % 60;
    juce::String text;
    // Once a larger unit is written the smaller ones follow even when they are 0, so 3600 s reads
    // "1h:0m:0s".
    if (hours > 0)
        text << hours << "h:";
    if (minutes > 0 || hours > 0)
        text << minutes << "m:";
    if (rest > 0 || minutes > 0 || hours > 0)
        text << rest << "s";
    return text;
}

juce::String LogText::weightingLetter (int code)
{
    switch (code)
    {
        case 0: return "Unknown";
        case 2: return "A";
        case 3: return "C";
        default: return {};
    }
}

juce::String LogText::columnRow (int leqMinutes, bool calibrated, int calibratedWeighting, int calibratedLeqMinutes)
{
    // Written as "ime ..." so that only the "T"s of the Leq T columns take the minutes.
    auto row = juce::String ("ime\tPeak C Max\tSPL Fast Max\tSPL A Fast Max\tSPL C Fast Max\tSPL Slow Max\tSPL A Slow Max\t"
                             "SPL C Slow Max\tLeq 1\tLAeq 1\tLCeq 1\tLeq 1 C-A\tLeq T\tLAeq T\tLCeq T\tLeq T C-A\tdB FS Max\t"
                             "Overloads\tAlarm 1\tAlarm 2\tLeq Reset\r\n")
                   .replace ("T", juce::String (leqMinutes));
    row = "T" + row;
    // Only the first cell is exchanged; what follows the first tab is kept. The unweighted code 1
    // adds no letter, giving "10EaZy Leq 15" for 15 minutes.
    if (calibrated)
        row = "Time\t10EaZy L" + weightingLetter (calibratedWeighting) + "eq " + juce::String (calibratedLeqMinutes) + "\t"
            + row.fromFirstOccurrenceOf ("\t", false, false);
    return row;
}

juce::String LogText::withCrLf (const juce::String& text)
{
    juce::String out;
    out.preallocateBytes (text.getNumBytesAsUTF8() + 16);
    juce::juce_wchar previous = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        // A pair already in the text passes unchanged, since the carriage return is remembered in
        // previous.
        if (c == '\n' && previous != '\r')
            out << "\r";
        out << juce::String::charToString (c);
        previous = c;
    }
    return out;
}

juce::String LogText::rowTime (juce::int64 ms)
{
    return LogTimes::format (ms, "%m/%d/%Y %H:%M:%S");
}
