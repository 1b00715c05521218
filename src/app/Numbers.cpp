/*
 * Turns numbers and dates into text and back without depending on the process locale. Formatting
 * uses streams set to the classic locale, or to_chars where text is appended to a byte string.
 * Integer parsing saturates in parseLeadingInt64, which the narrower readers build on; the parsing
 * of doubles meets in the pointer version of parseFiniteLeadingDouble, whose empty result marks a
 * number that is not finite.
 */
#include "app/Numbers.h"

#include <charconv>
#include <clocale>
#include <cstdlib>
#include <cmath>
#include <iomanip>
#include <limits>
#include <string>
#include <locale>
#include <sstream>

namespace vantor::Numbers
{
namespace
{
// A new stream takes the global locale, which could bring a decimal comma or grouped digits, hence
// the imbue.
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

void appendFixed (std::string& out, double value, int decimals)
{
    // The largest double has 309 integer digits; to_chars never looks at the locale.
    char buffer[400];
    // With at most 60 decimals the longest text is a sign, 309 digits, a point and 60 digits, 371
    // characters, so the buffer suffices.
    const auto [end, error] = std::to_chars (buffer, buffer + sizeof (buffer), value, std::chars_format::fixed,
                                             juce::jlimit (0, 60, decimals));
    if (error == std::errc())
        out.append (buffer, end);
}

juce::String formatSignificant (double value)
{
    auto stream = makeClassicStream();
    stream << std::setprecision (6) << value;
    return juce::String (stream.str());
}

juce::int64 parseLeadingInt64 (const juce::String& text)
{
    auto p = text.getCharPointer();
    while (juce::CharacterFunctions::isWhitespace (*p))
        ++p;

    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = (p.getAndAdvance() == '-');

    // Accumulated as a negative number, whose range reaches one further than the positive's.
    constexpr auto lowest = std::numeric_limits<juce::int64>::min();
    juce::int64 value = 0;
    while (juce::CharacterFunctions::isDigit (*p))
    {
        const auto digit = (juce::int64) (p.getAndAdvance() - '0');
        // The division rounds towards zero, which gives the smallest value that still has room for
        // the digit. At -922337203685477580 a digit 8 fits exactly and gives the lowest value,
        // while a 9 saturates. Once there, the value stays there for all further digits.
        value = value < (lowest + digit) / 10 ? lowest : value * 10 - digit;
    }
    // The lowest value has no positive counterpart, so negating it would overflow.
    if (! negative)
        return value == lowest ? std::numeric_limits<juce::int64>::max() : -value;
    return value;
}

int parseLeadingInt (const juce::String& text)
{
    return (int) juce::jlimit<juce::int64> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                                            parseLeadingInt64 (text));
}

std::optional<double> parseFiniteLeadingDouble (const juce::String& text)
{
    const auto* utf8 = text.toRawUTF8();
    return parseFiniteLeadingDouble (utf8, utf8 + text.getNumBytesAsUTF8());
}

std::optional<double> parseFiniteLeadingDouble (const char* first, const char* const last)
{
    // from_chars reads the C locale's form whatever the process locale, and reports a
    // number beyond range instead of overflowing on a long exponent.
    while (first != last && juce::CharacterFunctions::isWhitespace ((juce::juce_wchar) (uint8_t) *first))
        ++first;
    // from_chars accepts a minus but no plus, so the sign is taken off here.
    bool negative = false;
    if (first != last && (*first == '+' || *first == '-'))
        negative = (*first++ == '-');

    // Without this, from_chars would take the second sign of "+-5" and return -5.
    if (first != last && (*first == '+' || *first == '-'))
        return 0.0;   // a second sign: no number, as for atof

    double value = 0.0;
    const auto [end, error] = std::from_chars (first, last, value, std::chars_format::general);
    if (error == std::errc::result_out_of_range)
    {
        // Tiny numbers underflow towards zero as they do in strtod; only huge ones are refused.
        static const auto cLocale = newlocale (LC_ALL_MASK, "C", nullptr);
        // strtod_l needs a terminated string, hence the copy. "1e400" becomes infinite and is
        // refused; "1e-400" gives 0.
        value = strtod_l (std::string (first, end).c_str(), nullptr, cLocale);
        if (! std::isfinite (value))
            return std::nullopt;
        return negative ? -value : value;
    }
    if (error != std::errc() || end == first)
        return 0.0;
    // from_chars reads "inf" and "nan" without an error, so they are caught here.
    if (! std::isfinite (value))
        return std::nullopt;
    return negative ? -value : value;
}

double parseLeadingDouble (const juce::String& text)
{
    return parseFiniteLeadingDouble (text).value_or (0.0);
}

juce::int64 parseByteCount (const juce::String& text)
{
    const auto trimmed = text.trim();
    // Eighteen digits stay below 2^63, so the parse can't saturate; leading zeros count towards
    // the eighteen.
    if (trimmed.isEmpty() || trimmed.length() > 18 || ! trimmed.containsOnly ("0123456789"))
        return -1;
    return parseLeadingInt64 (trimmed);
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
