#include "ApiReplyReader.h"

#include "api/wire/ApiKeyValueText.h"
#include "api/wire/ApiWire.h"
#include "app/Numbers.h"
#include "app/OutsideText.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>

namespace ApiReplyReader
{
namespace
{
int millisecondsLeft (juce::uint32 deadline)
{
    const auto now = juce::Time::getMillisecondCounter();
    return (int) (deadline - now) > 0 ? (int) (deadline - now) : 0;
}

juce::uint32 wordAt (const std::vector<juce::uint8>& body, size_t offset)
{
    return juce::ByteOrder::littleEndianInt (body.data() + offset);
}

/** True when the bytes [offset, offset + length) lie inside the body. */
bool fits (const std::vector<juce::uint8>& body, juce::uint64 offset, juce::uint64 length)
{
    return offset <= body.size() && length <= body.size() - offset;
}

/** Checks the header's text length and reads the text; unreadable when it does not fit. */
int readHeaderAndText (const std::vector<juce::uint8>& body, juce::StringPairArray* pairs, juce::uint32& textLength)
{
    if (body.size() < ApiWire::replyHeaderSize)
        return unreadable;
    const auto result = (int) wordAt (body, 16);
    textLength = wordAt (body, 20);
    if (! fits (body, ApiWire::replyHeaderSize, textLength))
        return unreadable;

    if (result == ApiWire::success && textLength > 0 && pairs != nullptr)
        ApiKeyValueText::parse (vantor::OutsideText::fromUtf8Replacing (body.data() + ApiWire::replyHeaderSize, textLength), *pairs,
                                ApiKeyValueText::Reading::client);
    return result;
}

/** The blocks after the text: their count must fit the bytes present, and every block its own
    length. The offsets of the first maxBlocks blocks' bytes and their lengths go to blocks. */
struct Block
{
    size_t offset = 0;
    size_t length = 0;
};

bool readBlocks (const std::vector<juce::uint8>& body, size_t start, size_t maxBlocks, std::vector<Block>& blocks)
{
    if (! fits (body, start, 4))
        return false;
    const juce::uint64 count = wordAt (body, start);
    auto offset = (juce::uint64) start + 4;
    if (count > (body.size() - offset) / 8)
        return false;

    for (juce::uint64 i = 0; i < count; ++i)
    {
        if (! fits (body, offset, 8))
            return false;
        const juce::uint64 length = wordAt (body, (size_t) offset + 4);
        if (! fits (body, offset + 8, length))
            return false;
        if (blocks.size() < maxBlocks)
            blocks.push_back ({ (size_t) offset + 8, (size_t) length });
        offset += 8 + length;
    }
    return true;
}
}

bool readBytes (int socketHandle, size_t count, juce::uint32 deadline, std::vector<juce::uint8>& out)
{
    // Bytes land in a small chunk first and only then in the buffer: an announced length costs
    // nothing before its bytes are here. The buffer doubles up to half the final size and takes
    // the final size once half of it has come, so it never holds more than about twice the bytes
    // received, and a whole body costs at most 1.5 times its size while it grows.
    juce::uint8 chunk[16384];
    const auto finalSize = out.size() + count;
    while (out.size() < finalSize)
    {
        pollfd entry { socketHandle, POLLIN, 0 };
        const auto ready = ::poll (&entry, 1, millisecondsLeft (deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;

        const auto got = ::recv (socketHandle, chunk, std::min (finalSize - out.size(), sizeof (chunk)), MSG_DONTWAIT);
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            continue;
        if (got <= 0)
            return false;

        const auto newSize = out.size() + (size_t) got;
        if (out.capacity() < newSize)
        {
            const auto half = finalSize / 2;
            out.reserve (newSize > half ? finalSize : std::min (half, std::max (newSize, 2 * out.capacity())));
        }
        out.insert (out.end(), chunk, chunk + got);
    }
    return true;
}

FrameStatus readFrame (int socketHandle, juce::uint32 frameMagic, juce::uint32 deadline, std::vector<juce::uint8>& body)
{
    body.clear();
    std::vector<juce::uint8> header;
    if (socketHandle < 0 || ! readBytes (socketHandle, ApiWire::frameHeaderSize, deadline, header))
        return FrameStatus::failed;

    const auto length = (size_t) juce::ByteOrder::littleEndianInt (header.data() + 4);
    if (juce::ByteOrder::littleEndianInt (header.data()) != frameMagic || length > maxBodySize)
        return FrameStatus::failed;
    if (! readBytes (socketHandle, length, deadline, body))
        return FrameStatus::failed;
    return length < ApiWire::replyHeaderSize ? FrameStatus::unreadable : FrameStatus::complete;
}

int parseReply (const std::vector<juce::uint8>& body, juce::StringPairArray* pairs, RemoteTraceData* data)
{
    juce::uint32 textLength = 0;
    const auto result = readHeaderAndText (body, pairs, textLength);
    const auto blocksStart = ApiWire::replyHeaderSize + (size_t) textLength;
    if (result != ApiWire::success || data == nullptr || blocksStart >= body.size())
        return result;

    std::vector<Block> blocks;
    if (! readBlocks (body, blocksStart, 4, blocks))
        return unreadable;
    if (blocks.empty())
        return result;

    // Every float block of a reply has the first one's length; a shorter one cannot fill its array.
    const auto count = blocks.front().length / sizeof (float);
    for (const auto& block : blocks)
        if (block.length / sizeof (float) < count)
            return unreadable;

    if (pairs != nullptr)
    {
        data->timestamp = vantor::Numbers::parseLeadingInt64 ((*pairs)["Timestamp"]);
        data->invalidValue = (float) vantor::Numbers::parseLeadingDouble ((*pairs)["Invalid"]);
    }
    data->count = (int) count;
    for (int i = 0; i < 4; ++i)
        data->array (i).clear();
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        auto& values = data->array ((int) i);
        values.resize (count);
        for (size_t k = 0; k < count; ++k)
        {
            const auto bits = wordAt (body, blocks[i].offset + 4 * k);
            std::memcpy (&values[k], &bits, sizeof (float));
        }
    }
    return result;
}

bool parseReplyWithFile (const std::vector<juce::uint8>& body, juce::StringPairArray* pairs, CapturedTraceFile& out)
{
    juce::uint32 textLength = 0;
    const auto result = readHeaderAndText (body, pairs, textLength);
    if (result != ApiWire::success)
        return false;

    const auto blocksStart = ApiWire::replyHeaderSize + (size_t) textLength;
    if (blocksStart >= body.size())
        return true;

    std::vector<Block> blocks;
    if (! readBlocks (body, blocksStart, 1, blocks))
        return false;
    if (! blocks.empty())
        out.bytes.replaceAll (body.data() + blocks.front().offset, blocks.front().length);
    return true;
}
}
