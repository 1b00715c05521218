/*
 * Collects the answers that servers send back after one discovery broadcast, on a thread of its
 * own. Each accepted connection passes from run to takeAnswer, which checks its eight bytes, drops
 * repeats and calls the listener on that same thread. The answer window counts from construction,
 * not from start, so one object serves one broadcast.
 */
#include "ApiConnectionBroadcastListener.h"

#include "api/client/ApiReplyReader.h"
#include "api/wire/ApiNetwork.h"
#include "api/wire/ApiWire.h"

#include <fcntl.h>

// clock must stay declared before broadcastTime, which is initialised by calling it.
ApiConnection::BroadcastListener::BroadcastListener (int connectionKind, int version, juce::uint32 askedMagic,
                                                     IApiConnection::Listener& listenerToTell, std::function<juce::uint32()> clockToUse)
    : juce::Thread ("API discovery"),
      kind (connectionKind),
      apiVersion (version),
      listener (listenerToTell),
      magic (askedMagic),
      clock (std::move (clockToUse)),
      broadcastTime (clock())
{
}

ApiConnection::BroadcastListener::~BroadcastListener()
{
    stop();
}

bool ApiConnection::BroadcastListener::start()
{
    stop();
    if (! listeningSocket.createListener (ApiWire::withPortOffset (ApiWire::discoveryAnswerPort)))
        return false;
    // Non-blocking, so that an asker that leaves between the wake-up and accept() cannot keep
    // the thread waiting.
    const int handle = listeningSocket.getRawSocketHandle();
    ::fcntl (handle, F_SETFL, ::fcntl (handle, F_GETFL) | O_NONBLOCK);
    startThread();
    return true;
}

void ApiConnection::BroadcastListener::stop()
{
    // The port is closed only after the thread has ended, as run uses the socket until then.
    // Calling this from serverFound would make the thread wait for itself.
    signalThreadShouldExit();
    waitForThreadToExit (-1);
    listeningSocket.close();
}

// The unsigned difference survives a wrap of the clock: from 4294967000 to 704 it gives 1000.
void ApiConnection::BroadcastListener::run()
{
    // Waits in short steps, so that stop() and the end of the answer window are seen at once.
    while (! threadShouldExit() && clock() - broadcastTime <= answerWindowMs)
    {
        if (listeningSocket.waitUntilReady (true, 100) <= 0)
            continue;
        if (std::unique_ptr<juce::StreamingSocket> answer { listeningSocket.waitForNextConnection() })
            takeAnswer (*answer);
    }
}

void ApiConnection::BroadcastListener::takeAnswer (juce::StreamingSocket& answer)
{
    std::vector<juce::uint8> bytes;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) answerReadTimeoutMs;
    if (! ApiReplyReader::readBytes (answer.getRawSocketHandle(), 8, deadline, bytes))
        return;
    // Checked again because the read may take 2 s: an answer accepted at 4900 ms and complete at
    // 6000 ms is dropped.
    if (clock() - broadcastTime > answerWindowMs)
        return;

    const auto echoedMagic = ApiWire::readWord (bytes.data(), 0);
    const auto portWord = ApiWire::readWord (bytes.data(), 1);
    if (echoedMagic != magic || portWord == 0 || portWord > 65535)
        return;

    const auto address = answer.getHostName();
    const auto port = (int) portWord;
    if (ApiNetwork::isOwnAddress (address) && port == ApiNetwork::getOwnServerPort())
        return;
    // Keyed by address and port, so two servers on one machine are both reported. A server that
    // refuses the later name connection is still reported, with an empty name.
    if (! reported.insert (address + ":" + juce::String (port)).second)
        return;

    answer.close();
    listener.serverFound (address, askServerName (address, port), port);
}

juce::String ApiConnection::BroadcastListener::askServerName (const juce::String& address, int port)
{
    // A connection of its own: the owner's may be connecting for the user at this moment.
    std::unique_ptr<IApiConnection> query (createApiConnection (kind));
    if (query == nullptr)
        return {};
    query->setApiVersion (apiVersion);
    if (! query->connect (address, port))
        return {};
    return query->getServerName();
}
