// Feeds arbitrary bytes, as a peer would send them, through the API server's frame reader, its
// request parsing and reply building, and the key/value parser. Whatever the bytes, they must
// give messages, replies or a fault, never a crash, a sanitizer report or an allocation out
// of proportion to the bytes received.
#include "api/ApiClientDiscriminator.h"
#include "api/ApiFrameReader.h"
#include "api/wire/ApiKeyValueText.h"
#include "api/wire/ApiWire.h"
#include "app/OutsideText.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;

    // The first byte picks how the stream arrives (1 to 256 bytes a receive) and whether the
    // frame magic is put in front, so that the message paths are reached often.
    const size_t chunk = (size_t) data[0] + 1;
    std::vector<uint8_t> bytes;
    if ((data[0] & 1) != 0)
    {
        juce::MemoryBlock magic;
        ApiWire::appendWord (magic, ApiWire::frameMagicOwn);
        bytes.insert (bytes.end(), (const uint8_t*) magic.getData(), (const uint8_t*) magic.getData() + 4);
    }
    bytes.insert (bytes.end(), data + 1, data + size);

    ApiFrameReader reader (ApiWire::frameMagicOwn);
    for (size_t offset = 0; offset < bytes.size() && ! reader.hasFailed(); offset += chunk)
    {
        const auto* p = bytes.data() + offset;
        auto remaining = std::min (chunk, bytes.size() - offset);
        while (remaining > 0 && ! reader.hasFailed())
        {
            const auto used = reader.consume (p, remaining);
            p += used;
            remaining -= used;
            if (reader.hasMessage())
            {
                const auto message = reader.takeMessage();
                ApiWire::RequestHeader header;
                juce::StringPairArray request (true);
                const auto result = ApiClientDiscriminator::parseRequest (message, header, request);
                juce::MemoryBlock reply;
                ApiClientDiscriminator::buildReply (reply, header, result, request);
            }
        }
    }

    // The raw bytes as key/value text too.
    juce::StringPairArray pairs (true);
    ApiKeyValueText::parse (vantor::OutsideText::fromUtf8Replacing (data + 1, size - 1), pairs);
    return 0;
}
