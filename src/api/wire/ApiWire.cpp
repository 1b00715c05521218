#include "ApiWire.h"

#include <cstdlib>
#include <string>

namespace ApiWire
{
int portOffset()
{
    const char* text = std::getenv (portOffsetVariable);
    if (text == nullptr)
        return 0;

    // Every moved port must stay a valid port: the lowest fixed one is 25000, the highest 25521.
    const auto offset = juce::String (text).trim().getLargeIntValue();
    if (offset <= -25000 || offset > 65535 - clientDatagramPort)
        return 0;
    return (int) offset;
}

int withPortOffset (int fixedPort)
{
    return fixedPort + portOffset();
}

juce::String broadcastAddress()
{
    const char* text = std::getenv (broadcastAddressVariable);
    const auto address = text != nullptr ? juce::String (text).trim() : juce::String();
    return address.isNotEmpty() ? address : juce::String ("255.255.255.255");
}

juce::uint32 readWord (const void* bytes, size_t wordIndex) noexcept
{
    return juce::ByteOrder::littleEndianInt (static_cast<const char*> (bytes) + 4 * wordIndex);
}

void appendWord (juce::MemoryBlock& out, juce::uint32 word)
{
    const juce::uint8 bytes[4] { (juce::uint8) word, (juce::uint8) (word >> 8),
                                 (juce::uint8) (word >> 16), (juce::uint8) (word >> 24) };
    out.append (bytes, sizeof (bytes));
}

juce::String textFromUtf8 (const void* bytes, size_t numBytes)
{
    const auto* data = static_cast<const juce::uint8*> (bytes);
    size_t length = 0;
    while (length < numBytes && data[length] != 0)
        ++length;

    if (length == 0)
        return {};
    if (juce::CharPointer_UTF8::isValidString (reinterpret_cast<const char*> (data), (int) length))
        return juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) length);

    // Decoded by hand into valid UTF-8 (one string built once: appending to a juce::String
    // character by character copies it every time). Overlong forms, surrogates and values
    // above U+10FFFF are refused too.
    std::string valid;
    valid.reserve (length + 16);
    for (size_t i = 0; i < length;)
    {
        const auto lead = data[i];
        const int extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
        juce::uint32 value = extra == 0 ? lead : extra == 1 ? (lead & 0x1Fu) : extra == 2 ? (lead & 0x0Fu) : (lead & 0x07u);
        bool ok = extra >= 0 && i + (size_t) extra < length;
        for (int k = 1; ok && k <= extra; ++k)
        {
            const auto next = data[i + (size_t) k];
            ok = (next & 0xC0) == 0x80;
            value = (value << 6) | (next & 0x3Fu);
        }
        static constexpr juce::uint32 smallest[] { 0, 0x80, 0x800, 0x10000 };
        ok = ok && value >= smallest[extra] && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);

        if (ok)
            valid.append (reinterpret_cast<const char*> (data + i), (size_t) extra + 1);
        else
            valid.append ("\xEF\xBF\xBD");  // U+FFFD
        i += ok ? (size_t) extra + 1 : 1;
    }
    return juce::String::fromUTF8 (valid.data(), (int) valid.size());
}

juce::MemoryBlock makeDiscoveryAnswer (juce::uint32 askedMagic, int serverPort)
{
    juce::MemoryBlock answer;
    appendWord (answer, askedMagic);
    appendWord (answer, (juce::uint32) serverPort);
    return answer;
}
}
