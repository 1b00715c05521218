/*
 * Appends log rows to parallel arrays, where one index, or one run of stride floats, is one row.
 */
#include "spl/LogRows.h"

void LogRows::setValueColumns (int count)
{
    stride = count;
    times.clear();
    values.clear();
    marks.clear();
    columnIds.clear();
}

void LogRows::append (juce::int64 time, const float* rowValues, std::uint8_t rowMarks, int columnId)
{
    times.push_back (time);
    values.insert (values.end(), rowValues, rowValues + stride);
    marks.push_back (rowMarks);
    // Ids are stored from the first nonzero one on; the rows before it get 0.
    if (columnId != 0 || ! columnIds.empty())
    {
        columnIds.resize (times.size() - 1, 0);
        columnIds.push_back (columnId);
    }
}

void LogRows::shrinkToFit()
{
    times.shrink_to_fit();
    values.shrink_to_fit();
    marks.shrink_to_fit();
    columnIds.shrink_to_fit();
}
