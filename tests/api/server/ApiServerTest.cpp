// The API server as clients meet it on 127.0.0.1: who may connect, what closes a connection,
// how many it serves, and its settings.

#include "ApiServerTestSupport.h"

#include "api/APIClient.h"
#include "api/ApiPasswordStore.h"
#include "api/CAPIMgr.h"
#include "app/ConfigStore.h"

#include <sys/stat.h>

#include <future>

namespace vantor::test
{
namespace
{
// Drives a CAPIMgr over real loopback sockets and checks admission, logins, framing, time limits,
// connection counts and stored settings. The fixture builds a server but does not start it, so
// that a test can set limits or replace the loopback check before startServer() picks a free port.
// Clients then connect by that port, and refusals are seen either as a result code in a reply or
// as a connection closed by the server. Settings go through the ConfigStore singleton, which is
// deleted after each test so that the next one starts from its own home.
const ConfigStore::Path apiSection { "API" };

class ApiServerTest : public ::testing::Test
{
protected:
    ApiServerTest()
    {
        // The discovery ports move out of a real server's way.
        ::setenv (ApiWire::portOffsetVariable, "-15000", 1);
    }

    ~ApiServerTest() override
    {
        // The server goes first, while the store and the fresh home it works with are still there.
        server.reset();
        ConfigStore::deleteInstance();
    }

    /** The server started on a free port. */
    void startServer (const juce::String& password = {})
    {
        port = findFreePort();
        // A failed assertion here leaves only this helper, not the test that called it; the test
        // goes on with a server that is not running.
        ASSERT_GT (port, 0);
        ASSERT_TRUE (server->setPort (port));
        if (password.isNotEmpty())
            server->setPassword (password);
        ASSERT_TRUE (server->start());
    }

    juce::String stored (const juce::String& key)
    {
        juce::String value;
        // The default "<missing>" tells a key that was never written from one stored as an empty
        // text.
        ConfigStore::getInstance()->getValue (apiSection, key, value, "<missing>");
        return value;
    }

    // Declared before the server, so the fresh home is in place when the server is built and is
    // removed after it.
    ScopedFreshHome home;
    std::unique_ptr<CAPIMgr> server = std::make_unique<CAPIMgr> (nullptr);
    int port = -1;
};

TEST_F (ApiServerTest, ServesARequestAndCountsItsClient)
{
    startServer();
    ApiTestClient client (port);
    ASSERT_TRUE (client.isConnected());
    const auto reply = client.ask (1);
    EXPECT_EQ (reply.text, "Version:\"1\",\"2\"");
    EXPECT_TRUE (waitUntil ([&] { return server->getNumConnections() == 1; }));
}

TEST_F (ApiServerTest, WithoutAPasswordOnlyThisMachineMayConnect)
{
    // This machine's clients are served; a client the server takes for a network peer is
    // closed before anything is read.
    startServer();
    {
        ApiTestClient local (port);
        EXPECT_EQ (local.ask (1).result(), 0u);
    }

    // The replaced check calls every address foreign, which makes a loopback client look like a
    // network peer to the running server.
    server->setLoopbackTest ([] (const juce::String&) { return false; });
    ApiTestClient remote (port);
    // The system completes the TCP handshake by itself, so a refused peer still sees a connection
    // first and then its end.
    ASSERT_TRUE (remote.isConnected());
    EXPECT_TRUE (remote.isClosedByServer());
}

TEST_F (ApiServerTest, WithAPasswordTheNetworkConnectsAndMustLogIn)
{
    server->setLoopbackTest ([] (const juce::String&) { return false; });
    startServer ("secret");

    ApiTestClient remote (port);
    ASSERT_TRUE (remote.isConnected());
    EXPECT_EQ (remote.ask (1).result(), 0u);
    // Before the login an unknown code gives 107 and not 102: the login is checked before the code
    // is looked up, so a stranger cannot find out which codes exist.
    EXPECT_EQ (remote.ask (999).result(), 107u);
    EXPECT_EQ (remote.ask (50).result(), 107u);
    EXPECT_EQ (remote.ask (4, "Data:secret").result(), 0u);
    EXPECT_EQ (remote.ask (999).result(), 102u);
}

TEST_F (ApiServerTest, FiveWrongLoginsRefuseTheirAddressOnEveryConnectionForAWhile)
{
    // In order: 100 ms pause for the address and 10 ms for all addresses after a wrong login, five
    // wrong logins allowed, then 2000 ms of refusal.
    server->setLoginLimits ({ 100, 10, 5, 2000 });
    startServer ("secret");
    {
        ApiTestClient client (port);
        for (int attempt = 1; attempt <= 3; ++attempt)
            EXPECT_EQ (client.ask (4, "Data:wrong").result(), 103u) << attempt;
    }
    // A new connection does not start the count again.
    ApiTestClient client (port);
    for (int attempt = 4; attempt <= 5; ++attempt)
        EXPECT_EQ (client.ask (4, "Data:wrong").result(), 103u) << attempt;
    // The fifth wrong login is still answered with 103, and only then is the connection closed.
    EXPECT_TRUE (client.isClosedByServer());

    ApiTestClient sameAddress (port);
    EXPECT_EQ (sameAddress.ask (4, "Data:secret").result(), 103u) << "refused, whatever it offers";
    EXPECT_TRUE (sameAddress.isClosedByServer());

    // The client binds another loopback address as its source, which shows that the count belongs
    // to the address and not to the server as a whole.
    ApiTestClient otherAddress (port, "127.0.0.2");
    EXPECT_EQ (otherAddress.ask (4, "Data:secret").result(), 0u);

    // The refusal lasts its time after the last wrong login, then the right password is taken.
    EXPECT_TRUE (waitUntil ([&] {
        juce::Thread::sleep (100);
        // Each attempt is a new connection, since a refused one is closed. Attempts during the
        // refusal must not prolong it, or this loop would never succeed.
        return ApiTestClient (port).ask (4, "Data:secret").result() == 0u;
    }, 6000));
}

/** Wrong logins sent at once, one on each of the clients; the milliseconds until the last
    answer came, and every answer's result in results. */
juce::uint32 guessInParallel (std::vector<std::unique_ptr<ApiTestClient>>& clients, std::vector<juce::uint32>& results)
{
    const auto start = juce::Time::getMillisecondCounter();
    std::vector<std::future<juce::uint32>> answers;
    // Without launch::async the calls could be deferred and run one by one in get(), and the
    // guesses would no longer be parallel.
    for (auto& client : clients)
        answers.push_back (std::async (std::launch::async, [&client] { return client->ask (4, "Data:wrong").result(); }));
    for (auto& answer : answers)
        results.push_back (answer.get());
    // The subtraction is unsigned, so the result stays right even if the millisecond counter wraps
    // in between.
    return juce::Time::getMillisecondCounter() - start;
}

TEST_F (ApiServerTest, ParallelGuessesFromOneAddressWaitForItsPause)
{
    // 10 connections guess at once: the address gets one check per 500 ms and five in all,
    // so the last answer comes after the fifth check's pause, not after one pause.
    server->setLoginLimits ({ 500, 10, 5, 60000 });
    startServer ("secret");
    std::vector<std::unique_ptr<ApiTestClient>> clients;
    for (int i = 0; i < 10; ++i)
        clients.push_back (std::make_unique<ApiTestClient> (port));

    std::vector<juce::uint32> results;
    const auto elapsed = guessInParallel (clients, results);
    EXPECT_EQ (results, std::vector<juce::uint32> (10, 103u));
    // Five checks at 500 ms make 2500 ms; 100 ms are left for timer tolerance. A pause kept per
    // connection would finish after about 500 ms.
    EXPECT_GE (elapsed, 2400u);
    EXPECT_EQ (ApiTestClient (port).ask (4, "Data:secret").result(), 103u) << "the address has had its five";
}

TEST_F (ApiServerTest, GuessesFromManyAddressesShareOneBound)
{
    // One guess from each of six addresses: after a wrong login every address waits 400 ms.
    server->setLoginLimits ({ 100, 400, 5, 60000 });
    startServer ("secret");
    std::vector<std::unique_ptr<ApiTestClient>> clients;
    // On Linux the whole 127 block is loopback, so these sources need no set-up. Each address
    // guesses once and stays far below its own limit of five.
    for (const auto* address : { "127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5", "127.0.0.6", "127.0.0.7" })
    {
        clients.push_back (std::make_unique<ApiTestClient> (port, address));
        ASSERT_TRUE (clients.back()->isConnected()) << address;
    }

    std::vector<juce::uint32> results;
    const auto elapsed = guessInParallel (clients, results);
    EXPECT_EQ (results, std::vector<juce::uint32> (6, 103u));
    // Six guesses have five gaps of 400 ms between them, 2000 ms in all. With only the 100 ms
    // pause of each address they would be done much sooner.
    EXPECT_GE (elapsed, 2000u);
}

TEST_F (ApiServerTest, ClientsThatNeverSendAFrameLeaveTheirSlotsAtTheAdmissionLimit)
{
    // Only the last value, the 2000 ms for admission, is short. The 30 seconds allowed for a
    // silent peer keep that limit from closing the half-sent headers first.
    server->setConnectionLimits ({ 30000, 10000, ApiWire::maxMessageSize, 2000 });
    startServer();
    ApiTestClient served (port);
    ASSERT_EQ (served.ask (0).result(), 0u);

    // Every other slot taken by a client that sends nothing, or half a frame header.
    std::vector<std::unique_ptr<ApiTestClient>> idle;
    // Starts at 1 because the served client already holds a slot.
    for (int i = 1; i < CAPIMgr::maxConnections; ++i)
    {
        idle.push_back (std::make_unique<ApiTestClient> (port));
        // Every second client sends 4 of the 8 header bytes: having begun a frame must not count
        // as having sent one.
        if (i % 2 == 0)
            idle.back()->sendBytes (juce::MemoryBlock ("ksoV", 4));
    }
    // The full count is awaited first; otherwise the later drop to 1 could be mistaken for clients
    // that had not been accepted yet.
    EXPECT_TRUE (waitUntil ([&] { return server->getNumConnections() == CAPIMgr::maxConnections; }));
    EXPECT_TRUE (waitUntil ([&] { return server->getNumConnections() == 1; }, 5000));
    EXPECT_TRUE (idle.front()->isClosedByServer (100));

    EXPECT_EQ (served.ask (0).result(), 0u) << "a client that sent a frame stays";
    ApiTestClient next (port);
    EXPECT_EQ (next.ask (0).result(), 0u);
}

TEST_F (ApiServerTest, WithAPasswordAClientThatDoesNotLogInIsClosedAtTheAdmissionLimit)
{
    server->setConnectionLimits ({ 30000, 10000, ApiWire::maxMessageSize, 500 });
    startServer ("secret");
    ApiTestClient loggedIn (port), onlyAsking (port);
    ASSERT_EQ (loggedIn.ask (4, "Data:secret").result(), 0u);
    // This client has sent a complete frame and got its answer, which is enough without a
    // password; with one, only a login ends the admission time.
    ASSERT_EQ (onlyAsking.ask (1).result(), 0u);

    EXPECT_TRUE (onlyAsking.isClosedByServer (5000));
    EXPECT_EQ (loggedIn.ask (1).result(), 0u);
}

TEST_F (ApiServerTest, AnOverlongNulInAPayloadIsNoCharacter)
{
    // C0 80 is not UTF-8 (the shortest form of a NUL is one byte); read as a NUL it cut the
    // key/value reader's lines in the middle and it read past the text.
    startServer();
    ApiTestClient client (port);
    // The bytes are kept in a char array so that no string class can repair them on the way;
    // sizeof - 1 leaves out the literal's closing NUL.
    const char payload[] = "\n:\xC0\x80:*~:\xC0\x80:*A\n";
    auto message = ApiRequest().toMessage();
    // The first 20 bytes of a normal message are kept, and the payload's length and raw bytes are
    // then appended by hand.
    message.setSize (20);
    ApiWire::appendWord (message, (juce::uint32) (sizeof (payload) - 1));
    message.append (payload, sizeof (payload) - 1);
    juce::MemoryBlock frame;
    ApiWire::appendWord (frame, ApiWire::frameMagicOwn);
    ApiWire::appendWord (frame, (juce::uint32) message.getSize());
    frame.append (message.getData(), message.getSize());
    ASSERT_TRUE (client.sendBytes (frame));

    juce::MemoryBlock reply;
    ASSERT_TRUE (client.readMessage (reply));
    const auto answer = ApiReply::read (reply);
    EXPECT_EQ (answer.result(), 103u) << "no line has a key";
    EXPECT_EQ (answer.text, "");
    // The bad payload spoils only its own request; the same connection goes on being served.
    EXPECT_EQ (client.ask (1).result(), 0u);
}

TEST_F (ApiServerTest, ABadFrameClosesOnlyItsOwnConnection)
{
    startServer();
    ApiTestClient bystander (port);
    ASSERT_EQ (bystander.ask (0).result(), 0u);

    struct BadFrame { const char* what; juce::uint32 magic; juce::uint32 length; };
    // Each case breaks one rule. 0x80000000 would be negative as a signed 32-bit number, the wrong
    // magic comes with a harmless length of 24, and 1048577 is a single byte over 1 MiB.
    for (const auto& bad : { BadFrame { "2 GiB announced", ApiWire::frameMagicOwn, 0x80000000u },
                             BadFrame { "wrong magic", ApiWire::frameMagicSibling, 24 },
                             BadFrame { "1 MiB + 1", ApiWire::frameMagicOwn, (1u << 20) + 1 } })
    {
        ApiTestClient attacker (port);
        juce::MemoryBlock header;
        ApiWire::appendWord (header, bad.magic);
        ApiWire::appendWord (header, bad.length);
        // Nothing follows the header, so the server has to decide from these 8 bytes instead of
        // waiting for a body.
        ASSERT_TRUE (attacker.sendBytes (header));
        EXPECT_TRUE (attacker.isClosedByServer()) << bad.what;

        const auto start = juce::Time::getMillisecondCounter();
        EXPECT_EQ (bystander.ask (1).result(), 0u) << bad.what;
        const auto elapsed = juce::Time::getMillisecondCounter() - start;
        std::cout << "bystander answered after " << bad.what << " in " << elapsed << " ms\n";
        // 50 ms on an idle machine; the bound leaves room for a loaded test machine.
        EXPECT_LT (elapsed, 1000u) << bad.what;
    }
}

TEST_F (ApiServerTest, APeerSilentInTheMiddleOfAFrameIsClosed)
{
    // The first value is the time a peer may stay silent inside a frame; the admission time is not
    // given and keeps its default.
    server->setConnectionLimits ({ 300, 10000, ApiWire::maxMessageSize });
    startServer();
    ApiTestClient client (port);
    auto frame = ApiRequest().toFrame();
    // 10 bytes are the whole 8-byte header and 2 bytes of the message, so the server is already
    // waiting for the body.
    ASSERT_TRUE (client.sendBytes (juce::MemoryBlock (frame.getData(), 10)));
    EXPECT_TRUE (client.isClosedByServer (5000));
}

TEST_F (ApiServerTest, APeerThatDoesNotReadItsRepliesIsClosed)
{
    server->setConnectionLimits ({ 30000, 300, ApiWire::maxMessageSize });
    startServer();

    // A client with a small receive buffer that sends echo requests and never reads.
    const int fd = ::socket (AF_INET, SOCK_STREAM, 0);
    // The small buffer is set before connecting, so that unread replies soon fill it and the
    // server's sends come to a halt.
    const int small = 4096;
    ::setsockopt (fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof (small));
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons ((uint16_t) port);
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    ASSERT_EQ (::connect (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);

    ApiRequest echo;
    // The 1000 lines make 27890 bytes, so up to 200 frames ask for about 5.5 MB of echoes, while
    // each frame stays well under the size limit.
    for (int i = 0; i < 1000; ++i)
        echo.payload << "Key" << i << ":" << juce::String::repeatedString ("x", 20) << "\n";
    const auto frame = echo.toFrame();
    // MSG_DONTWAIT keeps the test from blocking once the server stops reading, and MSG_NOSIGNAL
    // turns a connection already closed into an error instead of a SIGPIPE that would end the
    // process.
    for (int i = 0; i < 200; ++i)
        if (::send (fd, frame.getData(), frame.getSize(), MSG_NOSIGNAL | MSG_DONTWAIT) <= 0)
            break;

    EXPECT_TRUE (waitUntil ([&] { return server->getNumConnections() == 0; }, 10000));
    ::close (fd);
}

TEST_F (ApiServerTest, ClientsThatLeaveAreReleased)
{
    startServer();
    {
        std::vector<std::unique_ptr<ApiTestClient>> clients;
        for (int i = 0; i < 100; ++i)
        {
            clients.push_back (std::make_unique<ApiTestClient> (port));
            // Waiting for each answer proves that the client is being served, not merely queued by
            // the system.
            ASSERT_EQ (clients.back()->ask (0).result(), 0u) << i;
        }
        // Leaving this scope destroys all 100 clients together.
        EXPECT_TRUE (waitUntil ([&] { return server->getNumConnections() == 100; }));
    }
    EXPECT_TRUE (waitUntil ([&] { return server->getNumConnections() == 0; }));
}

TEST_F (ApiServerTest, NoMoreThan128ClientsAtOnce)
{
    startServer();
    std::vector<std::unique_ptr<ApiTestClient>> clients;
    for (int i = 0; i < CAPIMgr::maxConnections; ++i)
    {
        clients.push_back (std::make_unique<ApiTestClient> (port));
        ASSERT_EQ (clients.back()->ask (0).result(), 0u) << i;
    }
    ApiTestClient oneTooMany (port);
    EXPECT_TRUE (oneTooMany.isClosedByServer());

    clients.pop_back();
    // The server notices a closed client only after a while, so the free slot is awaited before
    // the next client tries.
    EXPECT_TRUE (waitUntil ([&] { return server->getNumConnections() == CAPIMgr::maxConnections - 1; }));
    ApiTestClient nowServed (port);
    EXPECT_EQ (nowServed.ask (0).result(), 0u);
}

TEST_F (ApiServerTest, StopClosesEveryClientAndStoresTheChoice)
{
    startServer();
    ApiTestClient client (port);
    ASSERT_EQ (client.ask (0).result(), 0u);
    EXPECT_EQ (stored ("Enabled"), "1");

    server->stop();
    EXPECT_TRUE (client.isClosedByServer());
    EXPECT_FALSE (server->isRunning());
    EXPECT_FALSE (server->isEnabled());
    // Read without polling: stop() has to have let go of its clients by the time it returns.
    EXPECT_EQ (server->getNumConnections(), 0);
    EXPECT_EQ (stored ("Enabled"), "0");
    EXPECT_FALSE (ApiTestClient (port).isConnected());
}

TEST_F (ApiServerTest, ShutdownKeepsTheUsersChoice)
{
    startServer();
    ApiTestClient client (port);
    ASSERT_EQ (client.ask (0).result(), 0u);

    server->shutdown();
    EXPECT_TRUE (client.isClosedByServer());
    EXPECT_FALSE (server->isRunning());
    // Unlike stop(), shutdown() ends the running server but leaves it enabled, in memory and in
    // the store.
    EXPECT_TRUE (server->isEnabled());
    EXPECT_EQ (stored ("Enabled"), "1");
}

TEST_F (ApiServerTest, ANewPortRestartsARunningServer)
{
    startServer();
    ApiTestClient client (port);
    ASSERT_EQ (client.ask (0).result(), 0u);

    EXPECT_TRUE (server->setPort (port)) << "the port in force changes nothing";
    EXPECT_EQ (client.ask (0).result(), 0u);

    const auto newPort = findFreePort();
    // A real change of port restarts the server, so clients of the old port lose their connection
    // and have to come back on the new one.
    EXPECT_TRUE (server->setPort (newPort));
    EXPECT_TRUE (client.isClosedByServer());
    EXPECT_EQ (ApiTestClient (newPort).ask (1).result(), 0u);

    // Both values lie just outside 0 to 65535; a refused port leaves the one in force untouched.
    EXPECT_FALSE (server->setPort (-1));
    EXPECT_FALSE (server->setPort (65536));
    EXPECT_EQ (server->getPort(), newPort);
}

TEST_F (ApiServerTest, AMissingZeroOrImpossibleStoredPortServes26000AndIsWrittenBack)
{
    for (const juce::String storedPort : { "<none>", "0", "-5", "70000" })
    {
        auto* store = ConfigStore::getInstance();
        // The round before wrote 26000 back, which would hide the missing port this round may be
        // about.
        store->removePath (apiSection);
        store->setValue (apiSection, "Enabled", "1");
        if (storedPort != "<none>")
            store->setValue (apiSection, "Port", storedPort);

        // The new server is built before the old one is destroyed, which works because the old one
        // was shut down and no longer holds the port.
        server = std::make_unique<CAPIMgr> (nullptr);
        server->loadSettingsAndStart();
        EXPECT_EQ (server->getPort(), 26000) << storedPort;
        EXPECT_EQ (stored ("Port"), "26000") << storedPort;
        ASSERT_TRUE (server->isRunning()) << storedPort;
        // This test listens on the real default port, so nothing else on the machine may be using
        // 26000.
        EXPECT_EQ (ApiTestClient (26000).ask (1).result(), 0u) << storedPort;
        server->shutdown();
    }
}

TEST_F (ApiServerTest, ThePasswordIsStoredProtectedAndReadBack)
{
    // Holds letters outside ASCII and an inner space: trimming may remove only the outer spaces,
    // and the encoding has to survive the store.
    const auto password = juce::String::fromUTF8 ("p\xc3\xa4ss w\xc3\xb6rd \xc3\xa9");
    server->setPassword ("  " + password + "  ");
    EXPECT_EQ (server->getPassword(), password) << "trimmed";

    const auto protectedText = stored ("ApiPassword");
    EXPECT_FALSE (protectedText.isEmpty());
    // "ss w" is a plain ASCII stretch of the password, so it would show up if the text were stored
    // readably in any common encoding.
    EXPECT_FALSE (protectedText.contains ("ss w"));

    CAPIMgr next (nullptr);
    next.loadSettings();
    EXPECT_EQ (next.getPassword(), password);

    const auto keyFile = ApiPasswordStore::getDefaultKeyFile();
    ASSERT_TRUE (keyFile.existsAsFile());
    struct stat status {};
    ASSERT_EQ (::stat (keyFile.getFullPathName().toRawUTF8(), &status), 0);
    // The mask removes the file type bits; what remains must allow reading and writing to the
    // owner alone.
    EXPECT_EQ (status.st_mode & 0777, 0600u);

    server->setPassword ({});
    // Clearing leaves the key in place with an empty text; a removed key would read as
    // "<missing>".
    EXPECT_EQ (stored ("ApiPassword"), "");
    CAPIMgr cleared (nullptr);
    cleared.loadSettings();
    EXPECT_EQ (cleared.getPassword(), "");
}

TEST_F (ApiServerTest, AStoredPasswordNeedsTheKeysThatWroteIt)
{
    ApiPasswordStore keys (home.getHome().getChildFile ("one"));
    ApiPasswordStore otherKeys (home.getHome().getChildFile ("two"));
    ASSERT_TRUE (keys.isValid());
    const auto text = keys.protect ("secret");
    // A second store object on the same path reads the text, so the keys come from the file and
    // not from the object's memory.
    EXPECT_EQ (ApiPasswordStore (home.getHome().getChildFile ("one")).reveal (text), "secret");
    // Compared with "secret" and not with an empty text, because other keys need only fail to give
    // the password back.
    EXPECT_NE (otherKeys.reveal (text), "secret");
    EXPECT_NE (keys.protect ("secret"), text) << "random filling: the same password is never stored alike";
    EXPECT_EQ (keys.reveal ("not base 64 at all"), "");
    EXPECT_EQ (keys.protect (""), "");
}
}
}
