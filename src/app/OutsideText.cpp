/*
 * Checks bytes from outside before a String is made of them. Decoding rests on
 * validSequenceLength, which judges one UTF-8 sequence at a time; on bad input the callers either
 * put in a replacement character, report failure or read the bytes as Latin-1. The file readers
 * add a size limit in front of that decoding.
 */
#include "app/OutsideText.h"

#include <algorithm>
#include <string>
#include <vector>

namespace vantor::OutsideText
{
namespace
{
/** Steps over a leading UTF-8 byte-order mark. */
void skipByteOrderMark (const char*& bytes, size_t& numBytes)
{
    // The casts matter where char is signed: there 0xef would be a negative number and never
    // match.
    if (numBytes >= 3 && (uint8_t) bytes[0] == 0xef && (uint8_t) bytes[1] == 0xbb && (uint8_t) bytes[2] == 0xbf)
    {
        bytes += 3;
        numBytes -= 3;
    }
}

/** The length of the valid UTF-8 sequence that starts at bytes[i] (shortest form only, no
    surrogates, nothing above U+10FFFF: RFC 3629), or 0 when none starts there. */
size_t validSequenceLength (const uint8_t* bytes, size_t i, size_t numBytes)
{
    const auto lead = bytes[i];
    if (lead < 0x80)
        return 1;

    int trailing = 0;
    uint32_t lowest = 0;
    uint32_t code = 0;
    // The lead byte tells how many bytes follow and supplies the top bits of the code. lowest is
    // the smallest code that needs this length, so the overlong pair c0 af, code 0x2f, fails
    // against 0x80 below.
    if ((lead & 0xe0) == 0xc0)      { trailing = 1; lowest = 0x80;    code = lead & 0x1fu; }
    else if ((lead & 0xf0) == 0xe0) { trailing = 2; lowest = 0x800;   code = lead & 0x0fu; }
    else if ((lead & 0xf8) == 0xf0) { trailing = 3; lowest = 0x10000; code = lead & 0x07u; }
    else
        return 0;

    // Keeps the loop inside the buffer: with two bytes left, a lead that wants two more is a cut
    // sequence.
    if (numBytes - i <= (size_t) trailing)
        return 0;
    for (int k = 1; k <= trailing; ++k)
    {
        const auto next = bytes[i + (size_t) k];
        if ((next & 0xc0) != 0x80)
            return 0;
        // Each following byte adds six bits: e2 82 ac grows from 0x2 to 0x82 to 0x20ac.
        code = (code << 6) | (next & 0x3fu);
    }
    if (code < lowest || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
        return 0;
    return (size_t) trailing + 1;
}
}

bool isValidUtf8 (const void* data, size_t numBytes)
{
    const auto* bytes = static_cast<const uint8_t*> (data);
    for (size_t i = 0; i < numBytes;)
    {
        const auto length = validSequenceLength (bytes, i, numBytes);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

juce::String fromUtf8Replacing (const void* data, size_t numBytes)
{
    const auto* bytes = static_cast<const uint8_t*> (data);
    // Only the part before the first zero byte is judged, so bad bytes after it have no effect
    // here.
    const auto end = std::find (bytes, bytes + numBytes, (uint8_t) 0);
    const auto length = (size_t) (end - bytes);
    if (length == 0)
        return {};
    if (isValidUtf8 (bytes, length))
        return juce::String (juce::CharPointer_UTF8 ((const char*) bytes), juce::CharPointer_UTF8 ((const char*) end));

    // Built once as bytes: appending to a String character by character copies it every time.
    std::string valid;
    // A replacement turns one byte into three, so the spare 16 bytes cover eight of them before
    // the string has to grow.
    valid.reserve (length + 16);
    for (size_t i = 0; i < length;)
    {
        const auto sequence = validSequenceLength (bytes, i, length);
        if (sequence > 0)
            valid.append ((const char*) bytes + i, sequence);
        else
            valid.append ("\xef\xbf\xbd");  // U+FFFD
        // A bad byte is stepped over alone, so that a valid character right after it is kept: e2
        // 82 41 gives two replacement characters and then "A".
        i += sequence > 0 ? sequence : 1;
    }
    return juce::String (juce::CharPointer_UTF8 (valid.data()), juce::CharPointer_UTF8 (valid.data() + valid.size()));
}

bool findUtf8Text (const void* data, size_t numBytes, const char*& begin, const char*& end)
{
    const auto* bytes = static_cast<const char*> (data);
    skipByteOrderMark (bytes, numBytes);
    // The whole range must be valid, including what follows a zero byte. On failure begin and end
    // are left untouched.
    if (! isValidUtf8 (bytes, numBytes))
        return false;
    begin = bytes;
    end = std::find (bytes, bytes + numBytes, '\0');
    return true;
}

juce::String fromUtf8OrLatin1 (const void* data, size_t numBytes)
{
    const char* begin = nullptr;
    const char* end = nullptr;
    if (findUtf8Text (data, numBytes, begin, end))
        return begin == end ? juce::String() : juce::String (juce::CharPointer_UTF8 (begin), juce::CharPointer_UTF8 (end));

    // Every byte is one Latin-1 character; the text ends at a zero byte as it does in UTF-8.
    const auto* bytes = static_cast<const char*> (data);
    // findUtf8Text moved only its own copies of the pointer and length, so the mark is skipped
    // again here.
    skipByteOrderMark (bytes, numBytes);
    // The extra element stays zero and ends the text, since the UTF-32 pointer carries no length.
    // A byte e9 becomes U+00E9.
    std::vector<juce::juce_wchar> characters (numBytes + 1, 0);
    for (size_t i = 0; i < numBytes; ++i)
        characters[i] = (juce::juce_wchar) (uint8_t) bytes[i];
    return juce::String (juce::CharPointer_UTF32 (characters.data()));
}

juce::String fromCodePoints (const juce::juce_wchar* codePoints, size_t maxCharacters)
{
    std::vector<juce::juce_wchar> characters;
    // The count is tested before the element is read, so the source needs no terminator when
    // maxCharacters is its length.
    for (size_t i = 0; i < maxCharacters && codePoints[i] != 0; ++i)
    {
        const auto c = codePoints[i];
        characters.push_back (c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff) ? (juce::juce_wchar) 0xfffd : c);
    }
    characters.push_back (0);
    return juce::String (juce::CharPointer_UTF32 (characters.data()));
}

bool readBytes (const juce::File& file, juce::int64 maximumBytes, juce::MemoryBlock& out)
{
    // Emptied first, so that the early returns leave nothing of an earlier read behind.
    out.reset();
    if (! file.existsAsFile() || file.getSize() > maximumBytes)
        return false;

    juce::FileInputStream stream (file);
    if (! stream.openedOk())
        return false;
    // Read with a bound: the file may have grown since its size was asked.
    if (stream.readIntoMemoryBlock (out, (ssize_t) maximumBytes + 1) > (size_t) maximumBytes)
    {
        // One byte more than the limit was asked for: with a limit of 10, getting 11 proves the
        // file too long, while exactly 10 is accepted. The partial content is dropped.
        out.reset();
        return false;
    }
    return true;
}

bool readFile (const juce::File& file, juce::int64 maximumBytes, juce::String& out)
{
    out.clear();
    juce::MemoryBlock bytes;
    if (! readBytes (file, maximumBytes, bytes))
        return false;
    // An empty file gives an empty text and true, so callers must tell failure by the return value
    // and not by the text.
    out = fromUtf8OrLatin1 (bytes.getData(), bytes.getSize());
    return true;
}
}
