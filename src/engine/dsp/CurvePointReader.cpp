#include "engine/dsp/CurvePointReader.h"

#include "app/Numbers.h"

#include <algorithm>

bool CurvePointReader::isBlankOrComment (const juce::String& trimmedLine)
{
    return trimmedLine.isEmpty() || trimmedLine.startsWithChar (';') || trimmedLine.startsWithChar ('*');
}

void CurvePointReader::addRow (const juce::String& trimmedLine)
{
    juce::StringArray fields;
    fields.addTokens (trimmedLine, "\t,", "");
    if (fields.size() < 2)
        return;

    const auto frequencyField = fields[0].trim();
    const auto levelField = fields[1].trim();
    if (frequencyField.isEmpty() || levelField.isEmpty())
        return;

    const auto frequency = (float) vantor::Numbers::parseLeadingDouble (frequencyField);
    const auto level = (float) vantor::Numbers::parseLeadingDouble (levelField);
    if (frequency < 0.0f || ! seenFrequencies.insert (frequency).second)
        return;
    points.push_back ({ frequency, level });
}

void CurvePointReader::clear()
{
    points.clear();
    seenFrequencies.clear();
}

std::vector<CurvePointReader::Point> CurvePointReader::sortedPoints() const
{
    auto sorted = points;
    std::stable_sort (sorted.begin(), sorted.end(), [] (const Point& a, const Point& b) { return a.frequency < b.frequency; });
    return sorted;
}
