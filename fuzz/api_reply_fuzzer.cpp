// Feeds arbitrary bytes, as a server would send them, through the client's reply reading: the
// frame read from a socket, the reply header, its key/value text, the float blocks of a data
// reply and the file block of a capture reply. Whatever the bytes, they must give a result,
// never a crash, a sanitizer report or an allocation out of proportion to the bytes received.
#include "api/client/ApiReplyReader.h"
#include "api/wire/ApiWire.h"

#include <cstddef>
#include <cstdint>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace
{
/** The bytes as the peer's whole stream: written into one end of a socket pair, which is
    then closed, so that reading ends at the bytes' end instead of waiting. */
std::vector<juce::uint8> readBody (const std::vector<uint8_t>& bytes, juce::uint32 magic, bool& complete)
{
    int ends[2];
    std::vector<juce::uint8> body;
    complete = false;
    if (::socketpair (AF_UNIX, SOCK_STREAM, 0, ends) != 0)
        return body;

    int size = 1 << 20;
    ::setsockopt (ends[1], SOL_SOCKET, SO_SNDBUF, &size, sizeof (size));
    ::setsockopt (ends[0], SOL_SOCKET, SO_RCVBUF, &size, sizeof (size));
    if (! bytes.empty())
        ::send (ends[1], bytes.data(), bytes.size(), MSG_NOSIGNAL);
    ::close (ends[1]);

    const auto deadline = juce::Time::getMillisecondCounter() + 1000;
    complete = ApiReplyReader::readFrame (ends[0], magic, deadline, body) == ApiReplyReader::FrameStatus::complete;
    ::close (ends[0]);
    return body;
}
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;

    // The first byte's low bit puts the frame magic in front, so that the reply paths are
    // reached often; its second bit picks the sibling kind's magic.
    const auto magic = (data[0] & 2) != 0 ? ApiWire::frameMagicSibling : ApiWire::frameMagicOwn;
    std::vector<uint8_t> bytes;
    if ((data[0] & 1) != 0)
        for (int i = 0; i < 4; ++i)
            bytes.push_back ((uint8_t) (magic >> (8 * i)));
    bytes.insert (bytes.end(), data + 1, data + size);

    bool complete = false;
    const auto body = readBody (bytes, magic, complete);
    if (! complete)
        return 0;

    juce::StringPairArray pairs (true);
    RemoteTraceData trace;
    ApiReplyReader::parseReply (body, &pairs, &trace);
    ApiReplyReader::parseReply (body, nullptr, &trace);

    CapturedTraceFile file;
    ApiReplyReader::parseReplyWithFile (body, &pairs, file);
    return 0;
}
