#pragma once

#include <juce_core/juce_core.h>

#include <unordered_set>
#include <vector>

/** Collects the (frequency, dB) points of a curve file, one text line at a time, by the
    grammar shared by weighting, microphone-correction and target curves:

    - the caller trims each line and hands over the ones that are neither empty nor a ";" or
      "*" comment (isBlankOrComment), after taking out the header lines of its own kind;
    - a data row is cut at every TAB and comma (two separators in a row give an empty field);
      field 1 is the frequency in Hz, field 2 the level in dB, further fields are ignored; a
      row with an empty first or second field is skipped;
    - numbers are read by the leading-number rule with a dot as decimal mark, whatever the
      locale (a field that does not begin with a number reads as 0), and kept as floats; a row
      whose number is beyond a float's range (or "inf") is skipped;
    - a negative frequency is skipped, and so is a frequency already given by an earlier row:
      the first row wins.

    Each row costs one split and one hash look-up; sortedPoints() sorts once at the end. */
class CurvePointReader
{
public:
    struct Point
    {
        float frequency;
        float level;
    };

    /** Curve files are a few hundred rows; a file far larger than this is not one. */
    static constexpr juce::int64 maximumFileBytes = 16 * 1024 * 1024;

    /** True for a trimmed line that carries nothing: empty, or beginning with ";" or "*". */
    static bool isBlankOrComment (const juce::String& trimmedLine);

    /** Reads one trimmed data row; rows that give no point are ignored. */
    void addRow (const juce::String& trimmedLine);

    int size() const { return (int) points.size(); }
    void clear();

    /** The points in ascending frequency; equal frequencies cannot occur, so the order of
        the levels is the one the rows gave. */
    std::vector<Point> sortedPoints() const;

private:
    std::vector<Point> points;
    std::unordered_set<float> seenFrequencies;
};
