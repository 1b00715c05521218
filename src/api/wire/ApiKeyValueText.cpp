/*
 * Turns key/value text into pairs and back, and quoted lists into arrays and back. Reading is a
 * single pass: parse cuts the text at line feeds outside quotes and hands each piece to a
 * collector, which splits, filters and merges by key before one final copy into the caller's
 * array. Both scanners follow quotes with a flag that every quote character flips, so there is no
 * escaped form of a quote.
 */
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
    explicit PairCollector (Reading readingToUse) : reading (readingToUse) {}

    void addLine (juce::String::CharPointerType start, juce::String::CharPointerType end)
    {
        const juce::String line (start, end);
        // Only the first colon separates: "Time: 12:30" gives the key "Time" and the value
        // "12:30".
        const auto colon = line.indexOfChar (':');
        if (colon < 0 && reading == Reading::server)
            return;

        auto key = (colon < 0 ? line : line.substring (0, colon)).trim();
        auto value = colon < 0 ? juce::String() : line.substring (colon + 1).trim();
        if (key.isEmpty() || (value.isEmpty() && reading == Reading::server))
            return;

        // The map holds indexes into ordered, and the size before the append is the new pair's
        // index. For "Gain:1", "Mode:a", "gain:2" the third line finds index 0 and replaces the
        // value there, leaving Gain:2, Mode:a with the first spelling and position.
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
    const Reading reading;
    std::vector<std::pair<juce::String, juce::String>> ordered;
    std::unordered_map<juce::String, size_t> positions;
};
}

void parse (const juce::String& text, juce::StringPairArray& pairs, Reading reading)
{
    pairs.clear();
    PairCollector collector (reading);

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
    // The last line has no line feed to end it, and after an unclosed quote it holds all the
    // remaining text. If the text ends in a line feed this piece is empty, and addLine drops it
    // for its empty key.
    collector.addLine (lineStart, text.getCharPointer().findTerminatingNull());
    collector.copyTo (pairs);
}

juce::String write (const juce::StringPairArray& pairs)
{
    juce::StringArray lines;
    const auto& keys = pairs.getAllKeys();
    const auto& values = pairs.getAllValues();
    // Values go out unchanged, so a line feed within one must stand inside double quotes to be
    // read back as part of the same line.
    for (int i = 0; i < keys.size(); ++i)
        lines.add (keys[i] + ":" + values[i]);
    return lines.joinIntoString ("\n");
}

}

juce::String joinQuotedList (const juce::StringArray& items)
{
    juce::StringArray quoted;
    for (const auto& item : items)
        quoted.add ("\"" + item + "\"");
    return quoted.joinIntoString (",");
}

juce::StringArray splitQuotedList (const juce::String& value)
{
    juce::StringArray items;
    // Without this exit the closing addItem would turn an empty value into a list of one empty
    // item.
    if (value.isEmpty())
        return items;

    auto itemStart = value.getCharPointer();
    bool insideQuotes = false;
    const auto addItem = [&items] (juce::String::CharPointerType start, juce::String::CharPointerType end)
    {
        // Removes every quote, not just the outer pair, but trims no spaces: "a,b", "c" with a
        // space after the separating comma gives a,b and then c with a leading space.
        items.add (juce::String (start, end).removeCharacters ("\""));
    };
    for (auto p = value.getCharPointer(); ! p.isEmpty(); ++p)
    {
        if (*p == '"')
            insideQuotes = ! insideQuotes;
        else if (*p == ',' && ! insideQuotes)
        {
            addItem (itemStart, p);
            itemStart = p + 1;
        }
    }
    // Adds the item after the last comma, so a trailing comma yields an empty last item.
    addItem (itemStart, value.getCharPointer().findTerminatingNull());
    return items;
}
