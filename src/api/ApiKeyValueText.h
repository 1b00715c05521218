#pragma once

#include <juce_core/juce_core.h>

/** The key/value text that requests and replies carry.

    Lines end at a line feed, except inside double quotes (the quotes stay in the text). A line
    is a key, a colon and a value: the key is the text before the first colon, the value all
    after it, both trimmed of white space (so a carriage return before the line feed goes).
    Keys compare without regard to letter case; a repeated key keeps its last value. */
namespace ApiKeyValueText
{
/** The server's reading: clears the pairs (which should ignore key case) and sets every line
    whose key and value are both non-empty, in order. At most 1024 distinct keys are kept
    (the first ones); no request uses more than a handful. */
void parse (const juce::String& text, juce::StringPairArray& pairs);

/** "key:value" lines in the pairs' order, joined by single line feeds, none after the last. */
juce::String write (const juce::StringPairArray& pairs);
}
