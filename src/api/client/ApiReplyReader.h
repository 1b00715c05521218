#pragma once

#include "api/client/CapturedTraceFile.h"
#include "api/client/RemoteTraceData.h"

#include <juce_core/juce_core.h>

#include <vector>

/** Reads a server's reply from a connected socket and takes it apart. A reply is outside input:
    every length in it is checked against the bytes that came, and memory grows only with the
    bytes received, never with a length a peer announces.

    A reply is one frame (magic, body length, body) of at most maxBodySize bytes, read within
    one deadline. Its body is the reply header (marker, version, echo word, request code, result,
    text length P), P bytes of text closed by a NUL, and for data and capture replies a count N
    of blocks, each a tag, a byte length and its bytes. A reply whose lengths do not fit its body
    is unreadable: result 1. */
namespace ApiReplyReader
{
inline constexpr size_t maxBodySize = 64 * 1024 * 1024;
inline constexpr int replyTimeoutMs = 3000;
/** The result of a reply that could not be read. */
inline constexpr int unreadable = 1;

enum class FrameStatus
{
    complete,   // the body is in
    unreadable, // a short body (below 24 bytes): read and dropped, the stream is still in step
    failed      // time-out, closed, read error, another magic or a body above the limit: the
                // stream is out of step
};

/** Appends exactly count bytes from the socket descriptor to out before the deadline (a
    juce::Time::getMillisecondCounter value); false on time-out, close or error. */
bool readBytes (int socketHandle, size_t count, juce::uint32 deadline, std::vector<juce::uint8>& out);

/** Reads one frame of that magic from the socket descriptor, all of it before the deadline
    (a juce::Time::getMillisecondCounter value). */
FrameStatus readFrame (int socketHandle, juce::uint32 frameMagic, juce::uint32 deadline, std::vector<juce::uint8>& body);

/** The result code of a body, with its pairs (when given: the client's reading of the text)
    and, for a data reply, its float blocks into data (when given). */
int parseReply (const std::vector<juce::uint8>& body, juce::StringPairArray* pairs, RemoteTraceData* data);

/** As parseReply, and for a successful capture reply the first block's bytes into out.bytes;
    true on result 0. The trace id is left to the caller (it is one of the pairs). */
bool parseReplyWithFile (const std::vector<juce::uint8>& body, juce::StringPairArray* pairs, CapturedTraceFile& out);
}
