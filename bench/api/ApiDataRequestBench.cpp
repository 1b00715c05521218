// Request 203 of a live 64k-FFT transfer function (32768 points after the first bin, four
// blocks, 512 KiB): the handler with the reply's encoding, on the calling thread, and the same
// request's round trip over a TCP connection on 127.0.0.1 to our server. The transfer function
// runs on the generator's loopback (pink noise) of a JACK server's device. The ratio of the two
// times is what the connection adds.
//
// Needs a JACK server, e.g.
//     jackd --no-realtime -n bench -d dummy -r 48000 -p 1024 &
//     JACK_DEFAULT_SERVER=bench build-release/bin/vantor_bench_api_data

#include "FixedWindows.h"
#include "JackBenchSession.h"
#include "TemporaryHomeMain.h"

#include "api/ApiClientDiscriminator.h"
#include "api/CAPIMgr.h"
#include "api/wire/ApiWire.h"
#include "data/MeasurementGroup.h"
#include "commands/IWindowController.h"

#include <benchmark/benchmark.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// The group's name. dataRequest below spells it out again, so a change here must be made there
// too.
constexpr const char* tab = "Bench";
const juce::String dataRequest = "Group:Bench\nMeas:TF\nType:4";

/** One window with the tab. */
struct OneWindow : FixedWindows
{
    OneWindow()
    {
        windowNames.add ("Vantor");
        tabs["Vantor"].add (tab);
    }
};

// Builds the request: six 32-bit words (1, 2, 7, the code, 0, the payload's length), then the
// payload. With dataRequest that is 24 + 26 = 50 bytes.
juce::MemoryBlock makeMessage (juce::uint32 code, const juce::String& payload)
{
    juce::MemoryBlock message;
    for (auto word : { 1u, 2u, 7u, code, 0u })
        ApiWire::appendWord (message, word);
    // The length counts UTF-8 bytes, not characters, and leaves out the terminating zero, which is
    // not sent either.
    ApiWire::appendWord (message, (juce::uint32) payload.getNumBytesAsUTF8());
    message.append (payload.toRawUTF8(), payload.getNumBytesAsUTF8());
    return message;
}

/** The devices, the data manager with the running transfer function, the generator: once. */
class Session
{
public:
    // The first call does the whole set-up. A failed set-up is not tried again: later callers find
    // the same text in error.
    static Session& get()
    {
        static Session session;
        made = true;
        return session;
    }

    static void shutDown()
    {
        // made is tested first, since get() would otherwise build a session only to take it down
        // when no benchmark had asked for one.
        if (! made || ! get().ready)
            return;
        get().server.reset();
        closeJackBenchSession();
    }

    // Empty when the set-up succeeded; each benchmark checks it before it uses the rest.
    juce::String error;
    // Declared before the server, which holds its address, so that it is destroyed after it.
    OneWindow window;
    std::unique_ptr<CAPIMgr> server;
    int port = 0;

private:
    Session()
    {
        error = openJackBenchSession();
        if (error.isNotEmpty())
            return;
        // Set as soon as the JACK session is open, not at the end: when a later step fails,
        // shutDown() still closes that session.
        ready = true;
        auto& manager = *CDataMgr::getInstance();
        auto* engine = SignalGeneratorEngine::getInstance();

        const auto source = manager.getGeneratorSourceName();
        const auto channel = manager.getSourceChannelNames (source)[0];
        // Both inputs of the transfer function are the same loopback channel. The 65536-point FFT
        // gives the 32768 points after the first bin.
        if (manager.createGroup ("Vantor", tab, {}) == nullptr
            || ! manager.createMeasurement (tab, 1, 65536, "TF", source, channel, source, channel))
        {
            error = "no transfer function on the generator's loopback";
            return;
        }
        if (! engine->turnOn())
        {
            error = "the generator did not start";
            return;
        }
        // Nothing else runs the message loop during the set-up, so messages posted so far are
        // delivered here, before the start.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (500);
        const auto refusal = manager.startMeasurement (manager.findGroup (tab)->findMeasurementByName ("TF")->getId());
        if (refusal.isNotEmpty())
        {
            error = "start refused: " + refusal;
            return;
        }

        // A free port of the loopback, then our server on it.
        const int probe = ::socket (AF_INET, SOCK_STREAM, 0);
        // Zeroed, so the port is 0: bind then picks a free one, and getsockname reads back which.
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        socklen_t length = sizeof (address);
        ::bind (probe, reinterpret_cast<sockaddr*> (&address), sizeof (address));
        ::getsockname (probe, reinterpret_cast<sockaddr*> (&address), &length);
        port = ntohs (address.sin_port);
        ::close (probe);
        server = std::make_unique<CAPIMgr> (&window);
        if (! server->setPort (port) || ! server->start())
            error = "the server did not start";
    }

    inline static bool made = false;
    bool ready = false;
};

/** Waits until the handler serves the data (the module's first frames). */
bool waitForData (ApiClientDiscriminator& handlers, const juce::MemoryBlock& request)
{
    // 200 attempts with 50 ms between them: about 10 s, plus the handler's own time.
    for (int attempt = 0; attempt < 200; ++attempt)
    {
        const auto reply = handlers.answer (request);
        // 24 bytes are the six header words alone, so a reply without data does not count. The
        // size test also has to come before word 4 is read.
        if (reply.getSize() > 24 && ApiWire::readWord (reply.getData(), 4) == ApiWire::success)
            return true;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }
    return false;
}

void handlerAndEncoding (benchmark::State& state)
{
    auto& session = Session::get();
    if (session.error.isNotEmpty())
    {
        state.SkipWithError (session.error.toRawUTF8());
        return;
    }
    ApiClientDiscriminator handlers (nullptr);
    handlers.createHandlers (&session.window);
    const auto request = makeMessage (203, dataRequest);
    // Waits before the timed loop, so that replies without data are not measured.
    if (! waitForData (handlers, request))
    {
        state.SkipWithError ("no data arrived");
        return;
    }
    size_t bytes = 0;
    for (auto _ : state)
    {
        const auto reply = handlers.answer (request);
        bytes = reply.getSize();
        benchmark::DoNotOptimize (reply.getData());
    }
    state.counters["replyBytes"] = (double) bytes;
}

// TCP keeps no message boundaries, so a read may bring only part of what was asked for. False when
// the connection closes or fails first.
bool readAll (juce::StreamingSocket& socket, void* buffer, int size)
{
    for (int got = 0; got < size;)
    {
        const auto count = socket.read (static_cast<char*> (buffer) + got, size - got, true);
        if (count <= 0)
            return false;
        got += count;
    }
    return true;
}

void roundTripOnTheLoopback (benchmark::State& state)
{
    auto& session = Session::get();
    if (session.error.isNotEmpty())
    {
        state.SkipWithError (session.error.toRawUTF8());
        return;
    }
    juce::StreamingSocket socket;
    if (! socket.connect ("127.0.0.1", session.port, 3000))
    {
        state.SkipWithError ("no connection");
        return;
    }
    const auto message = makeMessage (203, dataRequest);
    juce::MemoryBlock frame;
    // On the connection a message follows two words, the magic and its length: 8 + 50 = 58 bytes
    // here.
    ApiWire::appendWord (frame, ApiWire::frameMagicOwn);
    ApiWire::appendWord (frame, (juce::uint32) message.getSize());
    frame.append (message.getData(), message.getSize());

    juce::MemoryBlock reply;
    const auto ask = [&]
    {
        juce::uint8 header[8];
        if (socket.write (frame.getData(), (int) frame.getSize()) != (int) frame.getSize() || ! readAll (socket, header, 8))
            return false;
        // Word 1 of the reply's frame header is the length of the message that follows.
        reply.setSize (ApiWire::readWord (header, 1));
        return readAll (socket, reply.getData(), (int) reply.getSize());
    };
    // Every iteration uses the one connection opened above, so connecting is not timed.
    for (auto _ : state)
        if (! ask())
        {
            state.SkipWithError ("the round trip failed");
            return;
        }
    // Without the 8 bytes of frame header, so the figure compares directly with the handler's.
    state.counters["replyBytes"] = (double) reply.getSize();
}

BENCHMARK (handlerAndEncoding)->Unit (benchmark::kMicrosecond)->MinTime (3.0);
BENCHMARK (roundTripOnTheLoopback)->Unit (benchmark::kMicrosecond)->MinTime (3.0);
}

int main (int argc, char** argv)
{
    return runBenchmarksInTemporaryHome (argc, argv, "vantor-bench-api", [] { Session::shutDown(); });
}
