/*
 * Plays the server's side of the wire protocol from a script, so a client test can see what was
 * sent and choose what comes back. One thread accepts a client in run(), and serve() reads its
 * frames in turn until the conversation ends. Each accepted frame is logged as a request before
 * the script turns it into an answer, which goes out as a framed reply, as raw bytes or not at
 * all. The log, the byte count and the script are shared with the test's thread under one mutex.
 * The script runs on the server's thread, so what it captures must outlive the server.
 */
#pragma once

#include "api/wire/ApiWire.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <vector>

namespace vantor::test
{
/** A request as the scripted server received it. */
struct ReceivedRequest
{
    // Words 1 to 4 of the message. Word 0 is not kept, and word 5, the payload's length, serves
    // just to cut the payload out.
    juce::uint32 version = 0, echo = 0, code = 0, reserved = 0;
    juce::String payload;
};

/** What the scripted server does with one request: a reply (result, text, then raw block
    bytes), raw bytes in place of any reply, or nothing at all. */
struct ScriptedAnswer
{
    enum class Kind { reply, raw, silence };
    Kind kind = Kind::reply;
    juce::uint32 result = 0;
    juce::String text;          // sent with its closing NUL when not empty
    juce::MemoryBlock blocks;   // bytes after the text
    juce::MemoryBlock raw;      // Kind::raw: the stream to send, frame headers included
    bool closeAfterRaw = true;  // Kind::raw: end the conversation, so the client reads to its end

    static ScriptedAnswer reply (juce::uint32 result, const juce::String& text = {}, juce::MemoryBlock blocks = {})
    {
        ScriptedAnswer answer;
        answer.result = result;
        answer.text = text;
        answer.blocks = std::move (blocks);
        return answer;
    }
    // With closeAfter false the conversation stays open after the bytes, so a client given an
    // incomplete frame is left waiting instead of seeing the end of the stream.
    static ScriptedAnswer bytes (juce::MemoryBlock stream, bool closeAfter = true)
    {
        ScriptedAnswer answer;
        answer.kind = Kind::raw;
        answer.raw = std::move (stream);
        answer.closeAfterRaw = closeAfter;
        return answer;
    }
    static ScriptedAnswer silence()
    {
        ScriptedAnswer answer;
        answer.kind = Kind::silence;
        return answer;
    }
};

/** A server of either kind on 127.0.0.1 that records every request and answers as the test's
    script says; it serves one client at a time on its own thread. */
class ScriptedApiServer : private juce::Thread
{
public:
    using Script = std::function<ScriptedAnswer (const ReceivedRequest&)>;

    // Port 0 lets the system choose a free one. The listener is bound before the thread starts, so
    // getPort() is valid as soon as the constructor returns.
    explicit ScriptedApiServer (juce::uint32 frameMagic, Script scriptToUse = {})
        : juce::Thread ("ScriptedApiServer"), magic (frameMagic), script (std::move (scriptToUse))
    {
        listener.createListener (0, "127.0.0.1");
        startThread();
    }

    ~ScriptedApiServer() override
    {
        // The thread uses the members, so it must have ended before they are destroyed. It looks
        // at the exit flag between waits of 50 ms.
        signalThreadShouldExit();
        waitForThreadToExit (-1);
    }

    int getPort() const { return listener.getBoundPort(); }

    // Takes effect with the next request; one being answered keeps the copy of the script it
    // started with.
    void setScript (Script newScript)
    {
        const std::lock_guard<std::mutex> hold (mutex);
        script = std::move (newScript);
    }

    std::vector<ReceivedRequest> getRequests() const
    {
        // Returns a copy, which the test can walk through while the thread goes on adding
        // requests.
        const std::lock_guard<std::mutex> hold (mutex);
        return requests;
    }

    /** Every byte received since the server started, framing included. */
    size_t getBytesReceived() const
    {
        const std::lock_guard<std::mutex> hold (mutex);
        return bytesReceived;
    }

    /** A reply body's bytes: the six header words, the text with its NUL, then blocks. */
    static juce::MemoryBlock replyBody (const ReceivedRequest& request, const ScriptedAnswer& answer)
    {
        // Version, echo and code are copied from the request so the client can match the reply to
        // it. The frame's magic and length are not included; serve() adds them.
        juce::MemoryBlock body;
        // Counted in UTF-8 bytes plus the NUL: "Gain" gives 5. An empty text gives 0 and sends no
        // NUL.
        const auto textBytes = answer.text.isEmpty() ? 0u : (juce::uint32) answer.text.getNumBytesAsUTF8() + 1;
        for (auto word : { 1u, request.version, request.echo, request.code, answer.result, textBytes })
            ApiWire::appendWord (body, word);
        if (textBytes > 0)
            body.append (answer.text.toRawUTF8(), textBytes);
        body.append (answer.blocks.getData(), answer.blocks.getSize());
        return body;
    }

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            if (listener.waitUntilReady (true, 50) <= 0)
                continue;
            std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());
            if (client != nullptr)
                serve (*client);
        }
    }

    // A stream may deliver 8 bytes as 3 and then 5, so it reads until the size is reached. False
    // means the client has gone, the read failed or the server is stopping.
    bool readExactly (juce::StreamingSocket& client, void* buffer, size_t size)
    {
        size_t got = 0;
        while (got < size)
        {
            if (threadShouldExit())
                return false;
            pollfd entry { client.getRawSocketHandle(), POLLIN, 0 };
            if (::poll (&entry, 1, 50) <= 0)
                continue;
            const auto count = ::recv (client.getRawSocketHandle(), static_cast<char*> (buffer) + got, size - got, 0);
            if (count <= 0)
                return false;
            got += (size_t) count;
            // Added piece by piece, so bytes of a frame that is cut short or refused count as
            // well.
            const std::lock_guard<std::mutex> hold (mutex);
            bytesReceived += (size_t) count;
        }
        return true;
    }

    void serve (juce::StreamingSocket& client)
    {
        for (;;)
        {
            juce::uint8 header[8];
            if (! readExactly (client, header, 8))
                return;
            const auto length = ApiWire::readWord (header, 1);
            // The length must cover the six header words, 6 * 4 = 24 bytes, and stay within 1 MiB
            // before memory is taken for it. A frame that fails ends the conversation, as there is
            // no telling where the next one would begin.
            if (ApiWire::readWord (header, 0) != magic || length < 24 || length > (1u << 20))
                return;
            juce::MemoryBlock message (length);
            if (! readExactly (client, message.getData(), length))
                return;

            ReceivedRequest request;
            request.version = ApiWire::readWord (message.getData(), 1);
            request.echo = ApiWire::readWord (message.getData(), 2);
            request.code = ApiWire::readWord (message.getData(), 3);
            request.reserved = ApiWire::readWord (message.getData(), 4);
            // Cut to what really arrived: a message of 30 bytes that claims a payload of 100
            // yields 6. The subtraction cannot wrap, because length is at least 24 here.
            const auto payloadLength = std::min<size_t> (ApiWire::readWord (message.getData(), 5), length - 24);
            request.payload = juce::String::fromUTF8 (static_cast<const char*> (message.getData()) + 24, (int) payloadLength);

            Script current;
            {
                // The lock covers logging and copying, not the script's call. A script may
                // therefore call getRequests(), which would otherwise lock the same mutex twice.
                const std::lock_guard<std::mutex> hold (mutex);
                requests.push_back (request);
                current = script;
            }
            const auto answer = current ? current (request) : ScriptedAnswer::reply (0);
            // The connection stays open and the next request is read, so the client sees a server
            // that has gone quiet, not one that has left.
            if (answer.kind == ScriptedAnswer::Kind::silence)
                continue;

            juce::MemoryBlock stream;
            if (answer.kind == ScriptedAnswer::Kind::raw)
                stream = answer.raw;
            else
            {
                const auto body = replyBody (request, answer);
                // A reply without text or blocks has a body of 24 bytes, so 32 bytes go out.
                ApiWire::appendWord (stream, magic);
                ApiWire::appendWord (stream, (juce::uint32) body.getSize());
                stream.append (body.getData(), body.getSize());
            }
            // MSG_NOSIGNAL turns a client that has gone into an error return; otherwise SIGPIPE
            // could end the test process.
            if (::send (client.getRawSocketHandle(), stream.getData(), stream.getSize(), MSG_NOSIGNAL) < 0)
                return;
            // Returning lets run() destroy the socket, which closes the conversation.
            if (answer.kind == ScriptedAnswer::Kind::raw && answer.closeAfterRaw)
                return;
        }
    }

    const juce::uint32 magic;
    juce::StreamingSocket listener;
    mutable std::mutex mutex;
    Script script;
    std::vector<ReceivedRequest> requests;
    size_t bytesReceived = 0;
};
}
