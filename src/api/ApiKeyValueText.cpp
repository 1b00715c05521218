#include "ApiKeyValueText.h"

#include <unordered_map>
#include <utility>
#include <vector>

namespace ApiKeyValueText
{
namespace
{
/** The pairs of one text in order of first appearance, found by lower-case key in constant
    time: a megabyte of distinct keys must not cost a search of all earlier ones per line. */
class PairCollector
{
public:
    void addLine (juce::String::CharPointerType start, juce::String::CharPointerType end)
    {
        const juce::String line (start, end);
        const auto colon = line.indexOfChar (':');
        if (colon < 0)
            return;

        auto key = line.substring (0, colon).trim();
        auto value = line.substring (colon + 1).trim();
        if (key.isEmpty() || value.isEmpty())
            return;

        const auto [found, inserted] = positions.try_emplace (key.toLowerCase(), ordered.size());
        if (inserted)
            ordered.emplace_back (std::move (key), std::move (value));
        else
            ordered[found->second].second = std::move (value);
    }

    void copyTo (juce::StringPairArray& pairs) const
    {
        // No request has more than a handful of keys; the rest of a flood is left out before
        // the pair array's own linear look-up could make it quadratic.
        const auto count = std::min (ordered.size(), maxPairs);
        for (size_t i = 0; i < count; ++i)
            pairs.set (ordered[i].first, ordered[i].second);
    }

private:
    static constexpr size_t maxPairs = 1024;
    std::vector<std::pair<juce::String, juce::String>> ordered;
    std::unordered_map<juce::String, size_t> positions;
};
}

void parse (const juce::String& text, juce::StringPairArray& pairs)
{
    pairs.clear();
    PairCollector collector;

    auto lineStart = text.getCharPointer();
    bool insideQuotes = false;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c == '"')
            insideQuotes = ! insideQuotes;
        else if (c == '\n' && ! insideQuotes)
        {
            collector.addLine (lineStart, p);
            lineStart = p + 1;
        }
    }
    collector.addLine (lineStart, text.getCharPointer().findTerminatingNull());
    collector.copyTo (pairs);
}

juce::String write (const juce::StringPairArray& pairs)
{
    juce::StringArray lines;
    const auto& keys = pairs.getAllKeys();
    const auto& values = pairs.getAllValues();
    for (int i = 0; i < keys.size(); ++i)
        lines.add (keys[i] + ":" + values[i]);
    return lines.joinIntoString ("\n");
}
}
