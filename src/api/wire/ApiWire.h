#pragma once

#include <juce_core/juce_core.h>

/** What travels between the API server and its clients: frame and discovery magics, ports,
    result codes, the request and reply headers, and the little-endian 32-bit words they are
    made of.

    Every integer on the wire is an unsigned 32-bit little-endian word, written and read one
    by one (never as a struct). Text is UTF-8.

    Frame: magic, message length M, then M message bytes.
    Request message: marker 1, API version (1 or 2), echo word, request code, reserved word,
    payload length P, then P bytes of key/value text.
    Reply message: marker, version, echo word and request code copied from the request, the
    result code, text length P (counting one closing NUL, 0 without text), the text, and for
    some requests binary blocks.

    Discovery: a UDP datagram of two words (magic, reply port) to a discovery port is answered
    by a TCP connection to the asker's reply port carrying two words (the asked magic, the API
    server's TCP port). */
namespace ApiWire
{
/** Four characters in one word, the first in the most significant byte; on the wire the
    bytes therefore appear in reverse order. */
constexpr juce::uint32 packMagic (char a, char b, char c, char d) noexcept
{
    return ((juce::uint32) (juce::uint8) a << 24) | ((juce::uint32) (juce::uint8) b << 16)
         | ((juce::uint32) (juce::uint8) c << 8) | (juce::uint32) (juce::uint8) d;
}

/** Frame magic of this program's server ("Vosk") and of the sibling edition's ("kapi"). */
inline constexpr juce::uint32 frameMagicOwn = packMagic ('V', 'o', 's', 'k');
inline constexpr juce::uint32 frameMagicSibling = packMagic ('k', 'a', 'p', 'i');

/** Discovery magics of this program's server: "IPAT" for API version 2, "ping" for version 1. */
inline constexpr juce::uint32 discoveryMagicVersion2 = 0x49504154;
inline constexpr juce::uint32 discoveryMagicVersion1 = 0x70696E67;

/** Discovery magics of the sibling edition's server: "ZIRG" for API version 2; for version 1
    the edition names none of its own, and this program asks with "kpng". */
inline constexpr juce::uint32 discoveryMagicSiblingVersion2 = 0x5A495247;
inline constexpr juce::uint32 discoveryMagicSiblingVersion1 = packMagic ('k', 'p', 'n', 'g');

/** The API server's TCP port when its setting has none. */
inline constexpr int defaultServerPort = 26000;

/** The fixed discovery ports, before the test offset (portOffset). */
inline constexpr int discoveryPortVersion2 = 25052;
inline constexpr int discoveryPortVersion1 = 25000;
inline constexpr int clientDatagramPort = 25521;
inline constexpr int discoveryAnswerPort = 25333;

/** The environment variable that moves the four fixed discovery ports together, so that
    tests run beside a real server. Unset or invalid: 0. */
inline constexpr const char* portOffsetVariable = "VANTOR_API_PORT_OFFSET";
int portOffset();
/** A fixed port above moved by portOffset(). */
int withPortOffset (int fixedPort);

/** The environment variable that sets where discovery datagrams go (tests use the loopback).
    Unset or empty: the limited broadcast address 255.255.255.255. */
inline constexpr const char* broadcastAddressVariable = "VANTOR_API_BROADCAST_ADDRESS";
juce::String broadcastAddress();

/** True for 1 .. 65535. */
constexpr bool isValidPort (int port) noexcept { return port > 0 && port <= 65535; }

/** Word 4 of every reply. */
enum ResultCode
{
    success = 0,
    notServed = 1,           // understood, but nothing active, a command failed, no usable kind
    malformedMessage = 100,  // never sent: the answer is an empty message
    unknownVersion = 101,    // never sent: the answer is an empty message
    unknownRequest = 102,
    badRequest = 103,        // key missing or out of range, nothing found, no pair, wrong login
    commandFailed = 104,
    notRunning = 105,
    generatorOff = 106,
    loginRequired = 107
};

inline constexpr size_t frameHeaderSize = 8;
inline constexpr size_t requestHeaderSize = 24;
inline constexpr size_t replyHeaderSize = 24;
/** The longest message the server takes; a longer announced length closes the connection. */
inline constexpr size_t maxMessageSize = 1 << 20;

/** Words 0 to 3 of a request, copied into its reply. All 0 until a request was taken over. */
struct RequestHeader
{
    juce::uint32 marker = 0;
    juce::uint32 version = 0;
    juce::uint32 echo = 0;
    juce::uint32 code = 0;
};

/** The little-endian word at that word index; the caller checks the size. */
juce::uint32 readWord (const void* bytes, size_t wordIndex) noexcept;
void appendWord (juce::MemoryBlock& out, juce::uint32 word);

/** A discovery answer: the asked magic as received and the server's TCP port. */
juce::MemoryBlock makeDiscoveryAnswer (juce::uint32 askedMagic, int serverPort);
}
