#include "dsp/CurvePointReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace
{
/** The leading decimal number of a field with a dot as decimal mark, whatever the locale;
    0 when the field does not begin with a number, nothing when the number is not finite
    as a float (a point at "1e400" Hz is no point). */
std::optional<float> readLeadingNumber (const juce::String& field)
{
    const auto text = field.trimStart().toStdString();
    auto first = text.data();
    const auto last = text.data() + text.size();
    if (first != last && *first == '+')
        ++first;

    double value = 0.0;
    const auto [end, error] = std::from_chars (first, last, value, std::chars_format::general);
    if (error == std::errc::result_out_of_range)
        return std::nullopt;
    if (error != std::errc() || end == first)
        return 0.0f;

    const auto single = (float) value;
    if (! std::isfinite (single))
        return std::nullopt;
    return single;
}
}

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

    const auto frequency = readLeadingNumber (frequencyField);
    const auto level = readLeadingNumber (levelField);
    if (! frequency || ! level)
        return;
    if (*frequency < 0.0f || ! seenFrequencies.insert (*frequency).second)
        return;
    points.push_back ({ *frequency, *level });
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
