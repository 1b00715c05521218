#pragma once

#include <juce_core/juce_core.h>

#include <ctime>
#include <optional>
#include <string>

/** Locale-independent number and date texts: a dot is the decimal mark whatever
    LC_NUMERIC says, and dates use the C locale's forms. */
namespace vantor::Numbers
{
/** printf's "%.<decimals>f" with a dot: formatFixed (0.126, 2) is "0.13". */
juce::String formatFixed (double value, int decimals);

/** Appends formatFixed's text to a byte string; long exports build their text with it in
    time linear in their length. */
void appendFixed (std::string& out, double value, int decimals);

/** Six significant digits, as printf's "%g" with a dot. */
juce::String formatSignificant (double value);

/** C atoi: leading white space, an optional sign, then digits; 0 when there are none.
    Values beyond an int's range are held at its ends. */
int parseLeadingInt (const juce::String& text);

/** The same for a 64-bit integer. */
juce::int64 parseLeadingInt64 (const juce::String& text);

/** C atof with a dot as decimal mark, whatever LC_NUMERIC says: the leading decimal number
    (optional white space and sign, digits with an optional point, an optional exponent),
    0 when there is none. A number beyond a double's range, "inf" or "nan" reads as 0 too:
    no caller can use a value that is not finite. */
double parseLeadingDouble (const juce::String& text);

/** The leading number as parseLeadingDouble reads it, but nothing for a number that is not
    finite ("1e400", "inf", "nan"), so that the caller can refuse it; 0 when there is none. */
std::optional<double> parseFiniteLeadingDouble (const juce::String& text);

/** The same for the UTF-8 bytes from first up to last, for readers that walk a long text
    without making a String of each field. */
std::optional<double> parseFiniteLeadingDouble (const char* first, const char* last);

/** A byte count written as plain decimal digits (surrounding white space allowed); -1 for
    anything else, an empty text or a count beyond 2^62. */
juce::int64 parseByteCount (const juce::String& text);

/** The C library's "%c" date and time in the C locale, e.g. "Wed Dec 16 19:48:43 2026". */
juce::String formatDateTimeC (std::time_t when);
}
