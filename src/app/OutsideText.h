#pragma once

#include <juce_core/juce_core.h>

/** Text made from bytes that came from outside the program (files a user was sent, a peer's
    pipe frames, a server's answer).

    The framework's String keeps an invalid UTF-8 sequence as it stands and later walks past
    its end, so outside bytes never reach a String unchecked: they are either proved valid
    UTF-8 or refused, or read one byte per character (Latin-1), which every byte is. */
namespace vantor::OutsideText
{
/** True when the bytes are complete, valid UTF-8 (shortest forms, no surrogates). A zero
    byte is valid and ends the text. */
bool isValidUtf8 (const void* data, size_t numBytes);

/** The bytes up to the first zero byte as UTF-8, each byte that starts no valid sequence
    (an overlong form, a surrogate, a cut sequence) read as U+FFFD; in time linear in the
    bytes. For a peer's text, where one bad byte must not turn the rest into other letters. */
juce::String fromUtf8Replacing (const void* data, size_t numBytes);

/** The bytes as UTF-8 when they are valid, else one character per byte (Latin-1); a leading
    UTF-8 byte-order mark is dropped. Never fails. */
juce::String fromUtf8OrLatin1 (const void* data, size_t numBytes);

/** Text from code points a device or library handed over (a USB string descriptor read as
    wchar_t): it ends at the first zero or after maxCharacters, and a value that is no Unicode
    scalar value (a surrogate, or above U+10FFFF) becomes U+FFFD. */
juce::String fromCodePoints (const juce::juce_wchar* codePoints, size_t maxCharacters);

/** Where the bytes' text lies when it is valid UTF-8: after a leading byte-order mark and up
    to the first zero byte, as fromUtf8OrLatin1 would read it; false when it is not. Lets a
    reader walk a long text in place instead of copying it into a String. */
bool findUtf8Text (const void* data, size_t numBytes, const char*& begin, const char*& end);

/** A whole file's bytes; false (and out empty) when it cannot be read or is larger than
    maximumBytes. */
bool readBytes (const juce::File& file, juce::int64 maximumBytes, juce::MemoryBlock& out);

/** A whole file read as fromUtf8OrLatin1 reads bytes; false (and out empty) when it cannot be
    read or is larger than maximumBytes. */
bool readFile (const juce::File& file, juce::int64 maximumBytes, juce::String& out);
}
