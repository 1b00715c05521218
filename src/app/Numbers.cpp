#include "app/Numbers.h"

#include <iomanip>
#include <locale>
#include <sstream>

namespace vantor::Numbers
{
namespace
{
std::ostringstream makeClassicStream()
{
    std::ostringstream stream;
    stream.imbue (std::locale::classic());
    return stream;
}
}

juce::String formatFixed (double value, int decimals)
{
    auto stream = makeClassicStream();
    stream << std::fixed << std::setprecision (decimals) << value;
    return juce::String (stream.str());
}

juce::String formatSignificant (double value)
{
    auto stream = makeClassicStream();
    stream << std::setprecision (6) << value;
    return juce::String (stream.str());
}

int parseLeadingInt (const juce::String& text)
{
    auto p = text.getCharPointer();
    while (juce::CharacterFunctions::isWhitespace (*p))
        ++p;

    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = (p.getAndAdvance() == '-');

    juce::int64 value = 0;
    while (juce::CharacterFunctions::isDigit (*p))
    {
        value = value * 10 + (p.getAndAdvance() - '0');
        if (value > std::numeric_limits<int>::max())
            value = (juce::int64) std::numeric_limits<int>::max() + 1;
    }
    value = negative ? -value : value;
    return (int) juce::jlimit<juce::int64> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), value);
}

double parseLeadingDouble (const juce::String& text)
{
    auto p = text.getCharPointer();
    while (juce::CharacterFunctions::isWhitespace (*p))
        ++p;

    auto start = p;
    if (*p == '-' || *p == '+')
        ++p;
    if (! juce::CharacterFunctions::isDigit (*p) && ! (*p == '.' && juce::CharacterFunctions::isDigit (p[1])))
        return 0.0;

    // The framework's reader is locale-independent and stops at the first character that
    // cannot belong to the number.
    return juce::CharacterFunctions::readDoubleValue (start);
}

juce::String formatDateTimeC (std::time_t when)
{
    std::tm local {};
    localtime_r (&when, &local);
    auto stream = makeClassicStream();
    stream << std::put_time (&local, "%c");
    return juce::String (stream.str());
}
}
