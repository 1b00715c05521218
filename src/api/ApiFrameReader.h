#pragma once

#include "api/wire/ApiWire.h"

/** Cuts a stream of received bytes into frames (magic, length, message).

    Memory grows only with the bytes that arrive: an announced length is checked against the
    limit but nothing is reserved for it. A frame of another magic or a longer announced length
    is a fault that ends the stream; a zero-length frame carries nothing and is skipped.

    Usage: feed the bytes of each receive through consume() until all are taken, and take each
    complete message as it appears:

        while (size > 0 && ! reader.hasFailed())
        {
            const auto used = reader.consume (data, size);
            data += used; size -= used;
            if (reader.hasMessage()) handle (reader.takeMessage());
        }

    Not thread-safe: one reader belongs to one connection's thread. */
class ApiFrameReader
{
public:
    enum class Fault { none, wrongMagic, tooLong };

    ApiFrameReader (juce::uint32 frameMagic, size_t maxMessageSize = ApiWire::maxMessageSize);

    /** Takes bytes until a message is complete, the bytes run out or a fault appears; returns
        how many it took. Takes nothing while a completed message waits or after a fault. */
    size_t consume (const void* data, size_t size);

    bool hasMessage() const noexcept { return messageComplete; }
    /** The completed message; the reader then starts on the next frame. */
    juce::MemoryBlock takeMessage();

    bool hasFailed() const noexcept { return fault != Fault::none; }
    Fault getFault() const noexcept { return fault; }

    /** True when part of a frame has arrived and the rest has not. */
    bool isMidFrame() const noexcept;

private:
    const juce::uint32 magic;
    const size_t maxSize;
    juce::uint8 header[ApiWire::frameHeaderSize] {};
    size_t headerBytes = 0;
    size_t messageLength = 0;
    juce::MemoryBlock message;
    bool messageComplete = false;
    Fault fault = Fault::none;
};
