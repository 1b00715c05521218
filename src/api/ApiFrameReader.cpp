/*
 * Assembles length-prefixed messages from bytes that arrive in pieces of any size. consume() fills
 * the header first, checks it once it is whole, then appends the body to the message;
 * takeMessage() hands that out and resets the counters for the next frame. A fault is not reset,
 * so the reader stays stopped after one.
 */
#include "ApiFrameReader.h"

ApiFrameReader::ApiFrameReader (juce::uint32 frameMagic, size_t maxMessageSize)
    : magic (frameMagic), maxSize (maxMessageSize)
{
}

size_t ApiFrameReader::consume (const void* data, size_t size)
{
    if (messageComplete || hasFailed())
        return 0;

    const auto* bytes = static_cast<const juce::uint8*> (data);
    size_t used = 0;

    while (used < size && ! messageComplete)
    {
        if (headerBytes < ApiWire::frameHeaderSize)
        {
            const auto count = std::min (size - used, ApiWire::frameHeaderSize - headerBytes);
            std::memcpy (header + headerBytes, bytes + used, count);
            headerBytes += count;
            used += count;
            if (headerBytes < ApiWire::frameHeaderSize)
                break;

            if (ApiWire::readWord (header, 0) != magic)
            {
                fault = Fault::wrongMagic;
                break;
            }
            messageLength = ApiWire::readWord (header, 1);
            if (messageLength > maxSize)
            {
                fault = Fault::tooLong;
                break;
            }
            // A header left full would make isMidFrame() report an unfinished frame, or the next
            // pass complete an empty message.
            if (messageLength == 0)
                headerBytes = 0;  // an empty frame carries nothing
            continue;
        }

        // Bytes of a following frame stay with the caller: with length 10, 6 held and 9 offered, 4
        // are taken.
        const auto count = std::min (size - used, messageLength - message.getSize());
        message.append (bytes + used, count);
        used += count;
        messageComplete = message.getSize() == messageLength;
    }
    return used;
}

juce::MemoryBlock ApiFrameReader::takeMessage()
{
    juce::MemoryBlock taken;
    taken.swapWith (message);
    messageComplete = false;
    headerBytes = 0;
    messageLength = 0;
    return taken;
}

bool ApiFrameReader::isMidFrame() const noexcept
{
    return headerBytes > 0 && ! messageComplete;
}
