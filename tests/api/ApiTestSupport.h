/*
 * Lets a test write a request byte for byte, wrong header words included, and take a reply apart.
 * toMessage() lays out a header of six 4-byte words and the payload after it; toFrame() puts the
 * frame magic and the message's length in front for tests over a stream. ApiReply::read() goes the
 * other way and reports no errors: what a reply does not hold stays zero or empty.
 */
#pragma once

#include "api/wire/ApiWire.h"
#include "WindowListFake.h"

#include <juce_core/juce_core.h>

#include <map>

namespace vantor::test
{
/** Request messages as a client writes them, and replies as a client reads them. */
struct ApiRequest
{
    juce::uint32 marker = 1, version = 2, echo = 42, code = 0, reserved = 0;
    juce::String payload;
    /** The payload length word; -1 writes the payload's real length. */
    juce::int64 payloadLengthWord = -1;

    juce::MemoryBlock toMessage() const
    {
        juce::MemoryBlock message;
        for (auto word : { marker, version, echo, code, reserved })
            ApiWire::appendWord (message, word);
        const auto bytes = payload.getNumBytesAsUTF8();
        // Counts the payload's bytes without a NUL, unlike a reply's length word.
        ApiWire::appendWord (message, payloadLengthWord >= 0 ? (juce::uint32) payloadLengthWord : (juce::uint32) bytes);
        message.append (payload.toRawUTF8(), bytes);
        return message;
    }

    juce::MemoryBlock toFrame() const
    {
        const auto message = toMessage();
        juce::MemoryBlock frame;
        ApiWire::appendWord (frame, ApiWire::frameMagicOwn);
        ApiWire::appendWord (frame, (juce::uint32) message.getSize());
        frame.append (message.getData(), message.getSize());
        return frame;
    }
};

struct ApiReply
{
    size_t size = 0;
    juce::uint32 words[6] {};
    juce::String text;          // without its NUL
    bool textEndsWithNul = false;

    juce::uint32 result() const { return words[4]; }

    static ApiReply read (const juce::MemoryBlock& message)
    {
        ApiReply reply;
        reply.size = message.getSize();
        // Takes whole words only: 23 bytes fill five and leave the length word 0.
        for (size_t i = 0; i < 6 && (i + 1) * 4 <= message.getSize(); ++i)
            reply.words[i] = ApiWire::readWord (message.getData(), i);
        // A length word of 16 means 15 bytes of text and the NUL. A length past the message's end
        // leaves the text empty.
        if (message.getSize() > 24 && reply.words[5] > 0 && 24 + reply.words[5] <= message.getSize())
        {
            const auto* text = static_cast<const char*> (message.getData()) + 24;
            reply.textEndsWithNul = text[reply.words[5] - 1] == 0;
            reply.text = juce::String::fromUTF8 (text, (int) reply.words[5] - 1);
        }
        return reply;
    }
};

/** Windows and their tabs as a test sets them. */
using FakeWindowController = WindowListFake;
}
