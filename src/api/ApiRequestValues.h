#pragma once

#include "api/wire/ApiKeyValueText.h"

#include <juce_core/juce_core.h>

/** Typed reading of request values and writing of list values, shared by the request
    handlers. Keys are looked up without regard to letter case. */

/** True and out := the value when the request has the key; false and out unchanged otherwise. */
bool getRequestValue (const juce::StringPairArray& request, const juce::String& key, juce::String& out);

/** As getRequestValue, the value read as an integer: an optional sign and decimal digits,
    reading stops at the first other character, 0 when it starts with no digit; values beyond
    the int range are clamped to it. */
bool getRequestInt (const juce::StringPairArray& request, const juce::String& key, int& out);

/** As getRequestValue, the value read as a decimal number (point as decimal mark, optional
    exponent). */
bool getRequestFloat (const juce::StringPairArray& request, const juce::String& key, float& out);

/** Reads an integer value as getRequestInt does. */
int readRequestInteger (const juce::String& text);

/** False for the requests anybody may send before logging in (1, 2, 3, 4 and 10), true for
    every other code. Code 0 (echo) is let through by the handler itself. */
bool isProtectedRequest (int code);
