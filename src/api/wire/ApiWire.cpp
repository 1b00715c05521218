/*
 * Reads the two test variables from the environment on each call, and packs and unpacks the words
 * of the wire format byte by byte, so that the result does not depend on the machine's byte order.
 */
#include "ApiWire.h"

#include <cstdlib>

namespace ApiWire
{
int portOffset()
{
    const char* text = std::getenv (portOffsetVariable);
    if (text == nullptr)
        return 0;

    // Every moved port must stay a valid port: the lowest fixed one is 25000, the highest 25521.
    const auto offset = juce::String (text).trim().getLargeIntValue();
    // The limits keep moved ports within 1 to 65535: -24999 turns 25000 into 1, and 40014 turns
    // 25521 into 65535. Text that is no number reads as 0, which means no offset.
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
    // Lowest byte first: 26000 is 0x6590 and goes out as 90 65 00 00.
    const juce::uint8 bytes[4] { (juce::uint8) word, (juce::uint8) (word >> 8),
                                 (juce::uint8) (word >> 16), (juce::uint8) (word >> 24) };
    out.append (bytes, sizeof (bytes));
}

juce::MemoryBlock makeDiscoveryAnswer (juce::uint32 askedMagic, int serverPort)
{
    juce::MemoryBlock answer;
    appendWord (answer, askedMagic);
    appendWord (answer, (juce::uint32) serverPort);
    return answer;
}
}
