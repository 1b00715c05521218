#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** The rows of a parsed SPL log, kept compact: per row a 64-bit time, one float per value
    column and the four marks (Overloads, Alarm 1, Alarm 2, Leq Reset) as bits; for the old
    format the metric column id of the row instead of marks. A week of rows at 1 s (604,800 rows
    of 16 values) takes about 45 MB. Not thread-safe: the parser guards it. */
class LogRows
{
public:
    enum Mark { overload = 1, alarm1 = 2, alarm2 = 4, leqReset = 8 };

    /** The number of value cells per row; clears the rows. */
    void setValueColumns (int count);
    int getValueColumns() const noexcept { return stride; }

    void append (juce::int64 time, const float* values, std::uint8_t marks, int columnId = 0);
    int size() const noexcept { return (int) times.size(); }
    /** Gives back the room kept for more rows (a finished file gets none). */
    void shrinkToFit();

    juce::int64 getTime (int row) const { return times[(size_t) row]; }
    float getValue (int row, int column) const { return values[(size_t) row * (size_t) stride + (size_t) column]; }
    bool hasMark (int row, Mark mark) const { return (marks[(size_t) row] & mark) != 0; }
    int getColumnId (int row) const { return columnIds[(size_t) row]; }

private:
    int stride = 0;
    std::vector<juce::int64> times;
    std::vector<float> values;
    std::vector<std::uint8_t> marks;
    std::vector<int> columnIds;
};
