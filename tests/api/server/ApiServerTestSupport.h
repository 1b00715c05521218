#pragma once

#include "../ApiTestSupport.h"
#include "TestSupport.h"

#include "api/CAPIMgr.h"
#include "api/wire/ApiKeyValueText.h"
#include "api/wire/ApiNetwork.h"
#include "app/ConfigStore.h"

#include <arpa/inet.h>
#include <cstring>
#include <map>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace vantor::test
{
/** A TCP port nobody listens on now (the system picks it). */
inline int findFreePort()
{
    const int fd = ::socket (AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    socklen_t length = sizeof (address);
    int port = -1;
    if (::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0
        && ::getsockname (fd, reinterpret_cast<sockaddr*> (&address), &length) == 0)
        port = ntohs (address.sin_port);
    ::close (fd);
    return port;
}

/** Our server for these windows, started on a free port of 127.0.0.1 (in port), with the
    password when one is given; null when it could not start. */
inline std::unique_ptr<CAPIMgr> startServerOnFreePort (IWindowController& windows, const juce::String& password, int& port)
{
    auto server = std::make_unique<CAPIMgr> (&windows);
    port = findFreePort();
    if (! server->setPort (port))
        return nullptr;
    if (password.isNotEmpty())
        server->setPassword (password);
    return server->start() ? std::move (server) : nullptr;
}

/** A client of the API server on 127.0.0.1, reading frames with deadlines. It connects from
    the given address of the loopback (127.0.0.2 is another peer to the server). */
class ApiTestClient
{
public:
    explicit ApiTestClient (int port, const char* fromAddress = "127.0.0.1")
    {
        handle = ::socket (AF_INET, SOCK_STREAM, 0);
        sockaddr_in local {};
        local.sin_family = AF_INET;
        sockaddr_in server = local;
        server.sin_port = htons ((uint16_t) port);
        server.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        const timeval connectTime { 2, 0 };   // bounds a connect to a full backlog
        ::setsockopt (handle, SOL_SOCKET, SO_SNDTIMEO, &connectTime, sizeof (connectTime));
        connected = handle >= 0 && ::inet_pton (AF_INET, fromAddress, &local.sin_addr) == 1
                    && ::bind (handle, reinterpret_cast<sockaddr*> (&local), sizeof (local)) == 0
                    && ::connect (handle, reinterpret_cast<sockaddr*> (&server), sizeof (server)) == 0;
    }

    ~ApiTestClient()
    {
        if (handle >= 0)
            ::close (handle);
    }

    ApiTestClient (const ApiTestClient&) = delete;
    ApiTestClient& operator= (const ApiTestClient&) = delete;

    bool isConnected() const { return connected; }

    bool sendBytes (const juce::MemoryBlock& bytes)
    {
        return ::send (handle, bytes.getData(), bytes.getSize(), MSG_NOSIGNAL) == (ssize_t) bytes.getSize();
    }

    /** Exactly that many bytes within the time, or false (also when the server closed). */
    bool readBytes (void* buffer, size_t size, int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        size_t got = 0;
        while (got < size)
        {
            const auto now = juce::Time::getMillisecondCounter();
            if (now >= end)
                return false;
            pollfd entry { handle, POLLIN, 0 };
            if (::poll (&entry, 1, (int) (end - now)) <= 0)
                continue;
            const auto count = ::recv (handle, static_cast<char*> (buffer) + got, size - got, 0);
            if (count <= 0)
                return false;
            got += (size_t) count;
        }
        return true;
    }

    /** The next frame's message; false after the time, on another magic or when closed. */
    bool readMessage (juce::MemoryBlock& message, int timeoutMs = 5000)
    {
        juce::uint8 header[8];
        if (! readBytes (header, 8, timeoutMs) || ApiWire::readWord (header, 0) != ApiWire::frameMagicOwn)
            return false;
        const auto length = ApiWire::readWord (header, 1);
        if (length > (1u << 24))
            return false;
        message.setSize (length);
        return length == 0 || readBytes (message.getData(), length, timeoutMs);
    }

    /** Sends the request and reads its reply; a reply with size 0 when none came. */
    ApiReply ask (const ApiRequest& request, int timeoutMs = 5000)
    {
        juce::MemoryBlock message;
        if (! sendBytes (request.toFrame()) || ! readMessage (message, timeoutMs))
            return {};
        return ApiReply::read (message);
    }

    ApiReply ask (juce::uint32 code, const juce::String& payload = {}, juce::uint32 version = 2)
    {
        ApiRequest request;
        request.code = code;
        request.payload = payload;
        request.version = version;
        return ask (request);
    }

    /** True when the server closes the connection within the time (nothing more arrives). */
    bool isClosedByServer (int timeoutMs = 3000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (juce::Time::getMillisecondCounter() < end)
        {
            pollfd entry { handle, POLLIN, 0 };
            if (::poll (&entry, 1, 50) > 0)
            {
                char byte;
                const auto count = ::recv (handle, &byte, 1, MSG_DONTWAIT);
                if (count == 0 || (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
                    return true;
            }
        }
        return false;
    }

private:
    int handle = -1;
    bool connected = false;
};

/** One reply as a peer reads it: the result, the pairs in order and the blocks by tag. */
struct ApiAnswer
{
    bool arrived = false;
    int result = -1;
    juce::StringPairArray pairs { true };
    juce::StringArray keys;
    int blockCount = 0;
    std::vector<juce::uint32> tags;
    std::map<juce::uint32, juce::MemoryBlock> blocks;

    juce::String operator[] (const juce::String& key) const { return pairs[key]; }

    /** The block's bytes as little-endian float32 values. */
    std::vector<float> floats (juce::uint32 tag) const
    {
        std::vector<float> values;
        const auto found = blocks.find (tag);
        if (found == blocks.end())
            return values;
        const auto* bytes = static_cast<const juce::uint8*> (found->second.getData());
        for (size_t i = 0; i + 4 <= found->second.getSize(); i += 4)
        {
            const auto word = (juce::uint32) bytes[i] | ((juce::uint32) bytes[i + 1] << 8)
                            | ((juce::uint32) bytes[i + 2] << 16) | ((juce::uint32) bytes[i + 3] << 24);
            float value;
            std::memcpy (&value, &word, 4);
            values.push_back (value);
        }
        return values;
    }

    static ApiAnswer read (const juce::MemoryBlock& message)
    {
        ApiAnswer answer;
        const auto reply = ApiReply::read (message);
        if (reply.size < 24)
            return answer;
        answer.arrived = true;
        answer.result = (int) reply.result();
        ApiKeyValueText::parse (reply.text, answer.pairs, ApiKeyValueText::Reading::client);
        answer.keys = answer.pairs.getAllKeys();

        const auto* bytes = static_cast<const char*> (message.getData());
        size_t offset = 24 + reply.words[5];
        if (offset + 4 > message.getSize())
            return answer;
        answer.blockCount = (int) ApiWire::readWord (bytes + offset, 0);
        offset += 4;
        for (int i = 0; i < answer.blockCount && offset + 8 <= message.getSize(); ++i)
        {
            const auto tag = ApiWire::readWord (bytes + offset, 0);
            const auto length = ApiWire::readWord (bytes + offset, 1);
            offset += 8;
            if (offset + length > message.getSize())
                break;
            answer.tags.push_back (tag);
            answer.blocks[tag] = juce::MemoryBlock (bytes + offset, length);
            offset += length;
        }
        return answer;
    }
};

/** The request's reply, read with a deadline of 20 s; not arrived when none came. */
inline ApiAnswer askServer (ApiTestClient& client, juce::uint32 code, const juce::String& payload)
{
    ApiRequest request;
    request.code = code;
    request.payload = payload;
    juce::MemoryBlock message;
    if (! client.sendBytes (request.toFrame()) || ! client.readMessage (message, 20000))
        return {};
    return ApiAnswer::read (message);
}

/** Polls the condition until it holds or the time has passed. */
inline bool waitUntil (const std::function<bool()>& condition, int timeoutMs = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
        juce::Thread::sleep (10);
    }
    return true;
}

/** Shuts the server down and deletes it; nothing when there is none. */
inline void shutDown (std::unique_ptr<CAPIMgr>& server)
{
    if (server != nullptr)
        server->shutdown();
    server.reset();
}

/** Discovery on the loopback with the offset ports while it lives; afterwards no own server
    port is published and the configuration store is gone. Shut the servers down first. */
class ScopedLoopbackDiscovery
{
public:
    ScopedLoopbackDiscovery()
    {
        ::setenv (ApiWire::portOffsetVariable, "-15000", 1);
        ::setenv (ApiWire::broadcastAddressVariable, "127.0.0.1", 1);
    }

    ~ScopedLoopbackDiscovery()
    {
        ApiNetwork::setOwnServerPort (0);
        ::unsetenv (ApiWire::broadcastAddressVariable);
        ConfigStore::deleteInstance();
    }
};
}
