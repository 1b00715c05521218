/*
 * Converts between string arrays and one semicolon-separated text by plain scanning, with nothing
 * escaped.
 */
#include "data/SemicolonLists.h"

juce::String joinWithSemicolons (const juce::StringArray& elements)
{
    juce::String text;
    for (const auto& element : elements)
    {
        if (text.isNotEmpty())
            text << ';';
        text << element;
    }
    return text;
}

juce::StringArray splitAtSemicolons (const juce::String& text)
{
    juce::StringArray elements;
    if (text.isEmpty())
        return elements;

    for (int start = 0;;)
    {
        const auto end = text.indexOfChar (start, ';');
        // What follows the last separator counts as an element even when empty: "a;" gives "a" and
        // "".
        if (end < 0)
        {
            elements.add (text.substring (start));
            return elements;
        }
        elements.add (text.substring (start, end));
        start = end + 1;
    }
}
