/*
 * Looks up request values by key and converts them to numbers. The typed getters go through
 * getRequestValue() and touch their output only when the key is present; integers are then read by
 * readRequestInteger(), which saturates instead of overflowing.
 */
#include "ApiRequestValues.h"

#include <limits>

bool getRequestValue (const juce::StringPairArray& request, const juce::String& key, juce::String& out)
{
    const auto index = request.getAllKeys().indexOf (key, true);
    if (index < 0)
        return false;
    out = request.getAllValues()[index];
    return true;
}

int readRequestInteger (const juce::String& text)
{
    auto p = text.getCharPointer();
    bool negative = false;
    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }

    // Accumulated as a 64-bit magnitude that stops growing at the int range's edge.
    constexpr juce::int64 limit = (juce::int64) std::numeric_limits<int>::max() + 1;
    juce::int64 magnitude = 0;
    for (; juce::CharacterFunctions::isDigit (*p); ++p)
        magnitude = std::min (limit, magnitude * 10 + (*p - '0'));

    // The limit is one above the largest int because the negative range reaches one further:
    // 2147483648 stays whole after a minus sign and becomes 2147483647 without one.
    const auto value = negative ? -magnitude : std::min (magnitude, limit - 1);
    return (int) value;
}

bool getRequestInt (const juce::StringPairArray& request, const juce::String& key, int& out)
{
    juce::String text;
    if (! getRequestValue (request, key, text))
        return false;
    // A present key whose text has no leading number still succeeds, with 0.
    out = readRequestInteger (text);
    return true;
}

bool getRequestFloat (const juce::StringPairArray& request, const juce::String& key, float& out)
{
    juce::String text;
    if (! getRequestValue (request, key, text))
        return false;
    out = (float) text.getDoubleValue();
    return true;
}

bool isProtectedRequest (int code)
{
    return ! (code == 1 || code == 2 || code == 3 || code == 4 || code == 10);
}
