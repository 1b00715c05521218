#pragma once

#include <juce_core/juce_core.h>

/** The texts of SPL log files: level numbers, durations, the column row, line ends. */
namespace LogText
{
/** A level with two decimals rounded half away from zero ("-999.90" for no value). */
juce::String level (float dB);

/** "1h:2m:5s" for 3725 s, "1m:5s" for 65 s, "" for 0 s. */
juce::String duration (int seconds);

/** "A" for 2, "C" for 3, "Unknown" for 0, "" otherwise (1 is unweighted). */
juce::String weightingLetter (int code);

/** The column row with its "T"s replaced by the Leq T minutes and, for a 10EaZy channel, the
    calibrated meter's column after "Time"; ends in "\r\n". */
juce::String columnRow (int leqMinutes, bool calibrated, int calibratedWeighting, int calibratedLeqMinutes);

/** Every line feed not after a carriage return becomes "\r\n": what a text-mode write does. */
juce::String withCrLf (const juce::String& text);

/** "%m/%d/%Y %H:%M:%S" local time, the rows' and notes' time cells. */
juce::String rowTime (juce::int64 ms);
}
