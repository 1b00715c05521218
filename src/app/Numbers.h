#pragma once

#include <juce_core/juce_core.h>

#include <ctime>

/** Locale-independent number and date texts: a dot is the decimal mark whatever
    LC_NUMERIC says, and dates use the C locale's forms. */
namespace vantor::Numbers
{
/** printf's "%.<decimals>f" with a dot: formatFixed (0.126, 2) is "0.13". */
juce::String formatFixed (double value, int decimals);

/** Six significant digits, as printf's "%g" with a dot. */
juce::String formatSignificant (double value);

/** C atoi: leading white space, an optional sign, then digits; 0 when there are none. */
int parseLeadingInt (const juce::String& text);

/** C atof with a dot as decimal mark: the leading decimal number, 0 when there is none. */
double parseLeadingDouble (const juce::String& text);

/** The C library's "%c" date and time in the C locale, e.g. "Wed Dec 16 19:48:43 2026". */
juce::String formatDateTimeC (std::time_t when);
}
