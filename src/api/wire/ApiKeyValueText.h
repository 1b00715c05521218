#pragma once

#include <juce_core/juce_core.h>

/** The key/value text that requests and replies carry.

    Lines end at a line feed, except inside double quotes (the quotes stay in the text). A line
    is a key, a colon and a value: the key is the text before the first colon, the value all
    after it, both trimmed of white space (so a carriage return before the line feed goes).
    Keys compare without regard to letter case; a repeated key keeps its last value. */
namespace ApiKeyValueText
{
/** Which lines a reader keeps: the server only lines with both a key and a value; a client
    also a line with an empty value, or without a colon (the whole line is then the key). */
enum class Reading { server, client };

/** Clears the pairs (which should ignore key case) and sets every kept line, in order. Lines
    with an empty key are never kept. At most 1024 distinct keys are kept (the first ones);
    no request or reply uses more than a handful. */
void parse (const juce::String& text, juce::StringPairArray& pairs, Reading reading = Reading::server);

/** "key:value" lines in the pairs' order, joined by single line feeds, none after the last. */
juce::String write (const juce::StringPairArray& pairs);
}

/** A list value: each item in double quotes, joined by single commas: {"1", "2"} gives
    "1","2"; nothing for an empty array. */
juce::String joinQuotedList (const juce::StringArray& items);

/** The reverse: splits at commas outside double quotes and removes the quotes of each item;
    an empty value is an empty list. */
juce::StringArray splitQuotedList (const juce::String& value);
