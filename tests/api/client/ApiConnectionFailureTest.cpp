// A server's replies are outside input: a server that never answers, replies whose lengths
// lie, and a connection that was never made.

#include "ScriptedApiServer.h"
#include "../server/ApiServerTestSupport.h"

#include "AllocationCounter.h"
#include "api/client/ApiConnection.h"
#include "api/client/ApiReplyReader.h"

#include <gtest/gtest.h>

namespace vantor::test
{
namespace
{
// Exercises the client connection against a scripted server that stays silent or sends malformed
// bytes, and with no server at all. It separates three outcomes: a failed exchange that marks the
// connection lost and tells the listener, one that merely fails, and one that closes the socket
// because no listener is registered. Oversized length fields are also checked for the memory they
// cause to be allocated. Where a listener is used, it is removed before the test ends, because it
// is destroyed before the connection.
class CountingListener : public IApiConnection::Listener
{
public:
    void connectionLost() override { ++lost; }
    std::atomic<int> lost { 0 };
};

juce::uint32 elapsedSince (juce::uint32 start)
{
    // Unsigned subtraction stays right when the millisecond counter wraps: from 0xFFFFFFF0 to 0x10
    // gives 32.
    return juce::Time::getMillisecondCounter() - start;
}

TEST (ApiConnectionFailures, AnUnconnectedConnectionWritesNothingAndFails)
{
    std::unique_ptr<IApiConnection> connection (createApiConnection (0));
    EXPECT_FALSE (connection->isConnected());
    EXPECT_EQ (connection->getServerName(), "");
    EXPECT_EQ (connection->getDefaultSpectrumAveraging(), -1);
    // Each call has its own failure value: 2 here, -1 for the averaging, an empty string for the
    // name, and true for the generator question below.
    EXPECT_EQ (connection->startMeasurement ("R:Tab", "Mic"), 2);
    EXPECT_TRUE (connection->requiresSignalGenerator ("R:Tab", "Mic"));
    EXPECT_FALSE (connection->ping());
    EXPECT_FALSE (connection->connect ("127.0.0.1", 0));
    // The address given to connect is kept even though the attempt failed.
    EXPECT_EQ (connection->getHostName(), "127.0.0.1");
}

TEST (ApiConnectionFailures, AServerThatNeverAnswersLosesTheConnectionWithinItsTime)
{
    ScriptedApiServer server (ApiWire::frameMagicOwn, [] (const ReceivedRequest&) { return ScriptedAnswer::silence(); });
    std::unique_ptr<ApiConnection> connection (static_cast<ApiConnection*> (createApiConnection (0)));
    CountingListener listener;
    connection->addListener (&listener);
    connection->addListener (&listener);
    ASSERT_TRUE (connection->connect ("127.0.0.1", server.getPort()));

    const auto start = juce::Time::getMillisecondCounter();
    EXPECT_EQ (connection->getServerName(), "");
    const auto elapsed = elapsedSince (start);
    // The lower bound shows that the call really waited for a reply; the upper one shows that it
    // gave up after about three seconds.
    EXPECT_GE (elapsed, 2900u);
    EXPECT_LT (elapsed, 3200u);
    EXPECT_TRUE (connection->isLost());
    EXPECT_EQ (listener.lost.load(), 1) << "a listener registered twice is told once";

    // Nothing more goes out, not even after a new connection.
    ASSERT_TRUE (waitUntil ([&] { return server.getRequests().size() == 1; }));
    // Taken once the first request has been recorded, so any growth after this would come from a
    // later call.
    const auto bytes = server.getBytesReceived();
    EXPECT_FALSE (connection->setWindow ("Main"));
    // The socket connects again, yet the lost mark outlives it: the next call returns its failure
    // value without writing a byte.
    ASSERT_TRUE (connection->connect ("127.0.0.1", server.getPort()));
    EXPECT_EQ (connection->startMeasurement ("Tab", "Mic"), 2);
    // Gives stray bytes time to reach the server before the count is compared.
    juce::Thread::sleep (100);
    EXPECT_EQ (server.getBytesReceived(), bytes);
    EXPECT_EQ (listener.lost.load(), 1);
    connection->removeListener (&listener);
}

TEST (ApiConnectionFailures, PingIsBoundedAndMarksNothing)
{
    ScriptedApiServer server (ApiWire::frameMagicOwn, [] (const ReceivedRequest&) { return ScriptedAnswer::silence(); });
    std::unique_ptr<ApiConnection> connection (static_cast<ApiConnection*> (createApiConnection (0)));
    CountingListener listener;
    connection->addListener (&listener);
    ASSERT_TRUE (connection->connect ("127.0.0.1", server.getPort()));

    const auto start = juce::Time::getMillisecondCounter();
    // A listener is registered here too, but unlike an ordinary request an unanswered ping neither
    // marks the connection lost nor notifies anyone.
    EXPECT_FALSE (connection->ping());
    EXPECT_LT (elapsedSince (start), 3200u);
    EXPECT_FALSE (connection->isLost());
    EXPECT_EQ (listener.lost.load(), 0);

    ASSERT_TRUE (waitUntil ([&] { return server.getRequests().size() == 1; }));
    // Pins the ping's request field by field, including its empty payload.
    const auto liveness = server.getRequests().front();
    EXPECT_EQ (liveness.code, 0u);
    EXPECT_EQ (liveness.echo, 14u);
    EXPECT_EQ (liveness.reserved, 45u);
    EXPECT_EQ (liveness.payload, "");
    connection->removeListener (&listener);
}

TEST (ApiConnectionFailures, WithoutAListenerAFailedExchangeClosesTheSocket)
{
    // A late reply must never be read as the answer to the next request.
    ScriptedApiServer server (ApiWire::frameMagicOwn, [] (const ReceivedRequest&) { return ScriptedAnswer::silence(); });
    std::unique_ptr<ApiConnection> connection (static_cast<ApiConnection*> (createApiConnection (0)));
    ASSERT_TRUE (connection->connect ("127.0.0.1", server.getPort()));
    // The same silence as in the earlier test, but with no listener: the connection is not marked
    // lost, its socket is closed instead.
    EXPECT_EQ (connection->getWindow(), "");
    EXPECT_FALSE (connection->isLost());
    EXPECT_FALSE (connection->isConnected());
}

//==============================================================================
juce::MemoryBlock words (std::initializer_list<juce::uint32> values)
{
    juce::MemoryBlock bytes;
    for (auto value : values)
        ApiWire::appendWord (bytes, value);
    return bytes;
}

/** A whole stream: the frame header announcing the body's length (or another), then the body. */
juce::MemoryBlock frameOf (const juce::MemoryBlock& body, juce::int64 announcedLength = -1)
{
    // A negative length stands for the body's real size, which leaves 0 free as a length to
    // announce. The parameter is 64 bits wide so that 0x80000000 stays positive before it becomes
    // an unsigned word.
    auto stream = words ({ ApiWire::frameMagicOwn, (juce::uint32) (announcedLength >= 0 ? announcedLength : (juce::int64) body.getSize()) });
    stream.append (body.getData(), body.getSize());
    return stream;
}

// One malformed reply and how to provoke it: code 600 is fetched with captureTrace, any other code
// with getData. A non-negative announcedLength puts the lie in the frame header instead of the
// body.
struct HostileReply
{
    const char* name;
    juce::uint32 code;
    juce::MemoryBlock body;
    juce::int64 announcedLength = -1;
};

TEST (ApiConnectionFailures, RepliesWhoseLengthsLieAreUnreadable)
{
    // A quarter of a mebibyte makes the body outweigh small allocations, so the measured peak can
    // be compared with the body's size.
    constexpr juce::uint32 padding = 256 * 1024;
    const juce::MemoryBlock filler (padding, true);
    const auto withFiller = [&filler] (juce::MemoryBlock bytes) { bytes.append (filler.getData(), filler.getSize()); return bytes; };
    // Four bytes: the three characters and their terminating zero.
    const auto text = juce::MemoryBlock ("A:1", 4);
    const auto headerWithText = [&text] (juce::uint32 code)
    {
        // Six words, 24 bytes, with the text's length last; the text follows directly, so the body
        // is 28 bytes before any filler.
        auto body = words ({ 1, 2, 42, code, 0, (juce::uint32) text.getSize() });
        body.append (text.getData(), text.getSize());
        return body;
    };
    const auto blocksAfterText = [&] (juce::uint32 code, std::initializer_list<juce::uint32> blockWords)
    {
        auto body = headerWithText (code);
        const auto more = words (blockWords);
        body.append (more.getData(), more.getSize());
        return withFiller (body);
    };

    // Each row has one false or cut-off length. In "a second block beyond the body" the words
    // after the text read: 2 blocks; block 1 with 8 bytes, which are the two zero words; then
    // block 2 claiming 0x40000000 bytes, 1 GiB, of which only the filler is there. The first block
    // is sound, so the check has to be made for each block and not just once.
    const std::vector<HostileReply> replies {
        { "body length 2 GiB", 203, withFiller (headerWithText (203)), 0x80000000LL },
        { "text length beyond the body", 203, withFiller (words ({ 1, 2, 42, 203, 0, 0x40000000 })) },
        { "a block beyond the body", 203, blocksAfterText (203, { 1, 1, 0x40000000 }) },
        { "a billion blocks", 203, blocksAfterText (203, { 1000000000 }) },
        { "a second block beyond the body", 203, blocksAfterText (203, { 2, 1, 8, 0, 0, 2, 0x40000000 }) },
        { "a file length beyond the body", 600, blocksAfterText (600, { 1, 16, 0x40000000 }) },
        { "a block count word cut off", 203, [&] {
              // Text of the filler's length, then two bytes: too few for the count word.
              auto body = words ({ 1, 2, 42, 203, 0, padding });
              // The zero after "A:1" ends the string early, while the announced text length still
              // covers the whole filler. That leaves exactly two bytes where a four-byte count is
              // due.
              auto textBytes = filler;
              textBytes.copyFrom ("A:1", 0, 4);
              body.append (textBytes.getData(), textBytes.getSize());
              body.append ("\x01\x02", 2);
              return body;
          }() },
    };

    for (const auto& reply : replies)
    {
        SCOPED_TRACE (reply.name);
        const auto stream = frameOf (reply.body, reply.announcedLength);
        ScriptedApiServer server (ApiWire::frameMagicOwn, [&stream] (const ReceivedRequest&) { return ScriptedAnswer::bytes (stream); });
        std::unique_ptr<IApiConnection> connection (createApiConnection (0));
        ASSERT_TRUE (connection->connect ("127.0.0.1", server.getPort()));

        // Starts as true, so the expectation below fails unless the call itself reports failure.
        bool succeeded = true;
        long long peak = 0;
        {
            // The scope holds little but the call under test, and the peak is read before it
            // closes.
            const ScopedAllocationPeak allocations;
            if (reply.code == 600)
            {
                CapturedTraceFile file;
                succeeded = connection->captureTrace ("Tab", "Mic", {}, file);
            }
            else
            {
                RemoteTraceData data;
                succeeded = connection->getData ("Tab", "Mic", {}, 15, data);
            }
            peak = allocations.getPeakBytes();
        }
        EXPECT_FALSE (succeeded);
        // The 8 bytes taken off are the frame header. For "text length beyond the body" the body
        // has 24 + 262144 = 262168 bytes, so the peak must stay below 524336; allocating the
        // claimed 1 GiB would exceed that by far.
        EXPECT_LT (peak, 2 * (long long) (stream.getSize() - 8)) << "bytes at once, against the body's size";
        if (reply.announcedLength < 0)
        {
            EXPECT_GE (peak, (long long) (stream.getSize() - 8)) << "a whole body was read, so it was counted";
        }

        // Read alone, the body gives result 1 (a body above the limit is not read at all).
        const auto* bytes = static_cast<const juce::uint8*> (stream.getData()) + 8;
        // Copies the body without its frame header, the form in which the reader takes it.
        const std::vector<juce::uint8> body (bytes, bytes + stream.getSize() - 8);
        if (reply.announcedLength < 0)
        {
            RemoteTraceData data;
            CapturedTraceFile file;
            // Both parsers get the body whatever its code, so each must refuse the lengths on its
            // own, without a connection around it.
            EXPECT_EQ (ApiReplyReader::parseReply (body, nullptr, &data), ApiReplyReader::unreadable);
            EXPECT_FALSE (ApiReplyReader::parseReplyWithFile (body, nullptr, file));
        }
    }
}

TEST (ApiConnectionFailures, FramesThatCannotBeReadLeaveTheConnectionOutOfStep)
{
    // Each stream carries six words, 24 bytes, after its frame header. The first announces them
    // rightly, so the magic is its only fault; the second announces 67108865, one byte above the
    // limit; the third announces 100, so 76 bytes never come.
    const std::vector<std::pair<const char*, juce::MemoryBlock>> streams {
        { "another magic", [] { auto s = words ({ ApiWire::frameMagicSibling, 24, 1, 2, 42, 10, 0, 0 }); return s; }() },
        { "a body above 64 MiB", words ({ ApiWire::frameMagicOwn, 64 * 1024 * 1024 + 1, 1, 2, 42, 10, 0, 0 }) },
        { "a body cut short", words ({ ApiWire::frameMagicOwn, 100, 1, 2, 42, 10, 0, 0 }) },
    };
    for (const auto& [name, stream] : streams)
    {
        SCOPED_TRACE (name);
        // The init-capture gives the handler its own copy; before C++20 a structured binding
        // cannot be captured directly.
        ScriptedApiServer server (ApiWire::frameMagicOwn, [stream = stream] (const ReceivedRequest&) { return ScriptedAnswer::bytes (stream); });
        std::unique_ptr<ApiConnection> connection (static_cast<ApiConnection*> (createApiConnection (0)));
        CountingListener listener;
        connection->addListener (&listener);
        ASSERT_TRUE (connection->connect ("127.0.0.1", server.getPort()));
        const auto start = juce::Time::getMillisecondCounter();
        EXPECT_EQ (connection->getServerName(), "");
        // Only an upper bound, since a bad header can be refused without waiting for more bytes.
        EXPECT_LT (elapsedSince (start), 3200u);
        EXPECT_TRUE (connection->isLost());
        EXPECT_EQ (listener.lost.load(), 1);
        connection->removeListener (&listener);
    }
}

TEST (ApiConnectionFailures, AShortOrEmptyReplyIsUnreadableButKeepsTheConnectionInStep)
{
    // A body shorter than a reply header, an empty frame among them, is read whole and refused;
    // the next reply is still read in step and the connection is not lost.
    std::atomic<int> asked { 0 };
    // The handler picks its reply by the number of requests so far, so the order of the three
    // getServerName calls below matters.
    ScriptedApiServer server (ApiWire::frameMagicOwn, [&asked] (const ReceivedRequest&)
    {
        switch (++asked)
        {
            case 1:  return ScriptedAnswer::bytes (words ({ ApiWire::frameMagicOwn, 0 }), false);
            // One word of body against the six of a reply header. The announced length is true, so
            // the client can consume exactly 8 + 4 bytes and stand at the start of the next frame.
            case 2:  return ScriptedAnswer::bytes (words ({ ApiWire::frameMagicOwn, 4, 7 }), false);
            default: return ScriptedAnswer::reply (0, "Name:Studio");
        }
    });
    std::unique_ptr<ApiConnection> connection (static_cast<ApiConnection*> (createApiConnection (0)));
    CountingListener listener;
    connection->addListener (&listener);
    ASSERT_TRUE (connection->connect ("127.0.0.1", server.getPort()));
    EXPECT_EQ (connection->getServerName(), "") << "the empty frame";
    EXPECT_EQ (connection->getServerName(), "") << "the 4-byte body";
    EXPECT_EQ (connection->getServerName(), "Studio");
    // A sound frame with unusable content costs one answer, not the connection, in contrast to the
    // broken frames of the test before.
    EXPECT_FALSE (connection->isLost());
    EXPECT_EQ (listener.lost.load(), 0);
    connection->removeListener (&listener);
}
}
}
