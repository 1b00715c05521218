// The program serving a running spectrum on "JACK: system" to 64 clients at once for a minute,
// each mixing valid requests with frames no peer should send. Its memory and its threads come
// back, and it still answers as before.

#include "ApiServerRequestsFixture.h"

#include "app/ConfigStore.h"
#include "audio/CDAMgr.h"
#include "data/CDataMgr.h"

#include <atomic>
#include <csignal>
#include <fstream>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>

// Handed to the program when it is started, so the home, the port offset and the JACK server's
// name set for this process reach it too. They have to be set before the spawn.
extern char** environ;

namespace vantor::test
{
namespace
{
constexpr int clients = 64;
constexpr int loadSeconds = 60;
// 100 MiB, in the unit /proc uses for VmRSS, so the two can be compared directly. It limits the
// growth during the load, not the total.
constexpr long memoryAllowanceKiB = 100 * 1024;
const juce::String spectrum = "Group:Load\nMeas:Analyser";

/** A field of /proc/<pid>/status ("VmRSS", "Threads") as a number; -1 when unreadable. */
long statusField (pid_t pid, const std::string& field)
{
    // For "VmRSS:   5120 kB" the text after the colon is parsed: stol skips the spaces and stops
    // at the unit, giving 5120. When the process is gone the file cannot be opened and the result
    // is -1.
    std::ifstream status ("/proc/" + std::to_string (pid) + "/status");
    for (std::string line; std::getline (status, line);)
        if (line.rfind (field + ":", 0) == 0)
            return std::stol (line.substr (field.size() + 1));
    return -1;
}

/** The tab "Load" with the spectrum "Analyser" on the first input of "JACK: system", and the API
    on the port, stored where the program reads its configuration. */
bool storeConfiguration (int port)
{
    // The devices are scanned first, as the channel names of "system" are asked for next.
    CDAMgr::getInstance()->scanDevices();
    auto& manager = *CDataMgr::getInstance();
    manager.init();
    const auto channels = manager.getSourceChannelNames ("system");
    const bool made = ! channels.isEmpty() && manager.createGroup ("Vantor", "Load", {}) != nullptr
                   && manager.createMeasurement ("Load", 0, 16384, "Analyser", "system", channels[0], {}, {});
    if (made)
        manager.saveConfiguration();
    // Deleted after saving, and the devices are closed, so this process does not hold them when
    // the program opens its own.
    CDataMgr::deleteInstance();
    CDAMgr::closeAll();

    auto* store = ConfigStore::getInstance();
    store->setValue ({ "API" }, "Port", juce::String (port));
    store->setValue ({ "API" }, "ApiPassword", {});
    store->setValue ({ "API" }, "Enabled", "1");
    // Written to disk before the instance is deleted, because the other process can read the
    // settings only from there.
    const bool saved = store->save();
    ConfigStore::deleteInstance();
    return made && saved;
}

// The length is passed separately from the body, so a frame can claim more or less than it
// carries.
juce::MemoryBlock frameWithMagic (juce::uint32 magic, juce::uint32 length, const juce::MemoryBlock& body)
{
    juce::MemoryBlock frame;
    ApiWire::appendWord (frame, magic);
    ApiWire::appendWord (frame, length);
    frame.append (body.getData(), body.getSize());
    return frame;
}

/** One client's minute: connections that ask valid questions, then end with one kind of
    abuse, again and again. */
void runClient (int port, int seed, const std::atomic<bool>& stop, std::atomic<long>& answered)
{
    // A fixed seed for each client repeats the same choices in every run, although the timing
    // between the threads still varies.
    std::mt19937 random ((unsigned) seed);
    ApiRequest valid[] = { {}, {}, {}, {} };
    const std::pair<juce::uint32, juce::String> questions[] = { { 1, {} }, { 101, "Group:Load" }, { 202, spectrum },
                                                                  { 203, spectrum + "\nType:1" } };
    for (size_t i = 0; i < 4; ++i)
    {
        valid[i].code = questions[i].first;
        valid[i].payload = questions[i].second;
    }

    while (! stop)
    {
        ApiTestClient client (port);
        // A refused connection is tried again after a short pause, which keeps the thread from
        // spinning.
        if (! client.isConnected())
        {
            juce::Thread::sleep (20);
            continue;
        }
        // Counts from 0 to 3 down to 0, so a connection asks one to four questions; an answer with
        // content adds to the shared total.
        for (int n = (int) (random() % 4); n >= 0 && ! stop; --n)
            if (client.ask (valid[random() % 4]).size > 0)
                ++answered;

        juce::MemoryBlock noise ((size_t) (1 + random() % 64));
        for (size_t i = 0; i < noise.getSize(); ++i)
            noise[i] = (char) random();
        // The five kinds are equally likely, with 4 falling to the default. The client is
        // destroyed at the end of the pass, so the connection closes right after the abuse.
        switch (random() % 5)
        {
            case 0: client.sendBytes (frameWithMagic (ApiWire::frameMagicSibling, 24, noise)); break;   // another magic
            // Claims 2,147,483,648 bytes and sends at most 64, so a server that took memory by the
            // claimed length would show it in the peak.
            case 1: client.sendBytes (frameWithMagic (ApiWire::frameMagicOwn, 0x80000000u, noise)); break; // 2 GiB
            case 2: client.sendBytes (juce::MemoryBlock (valid[0].toFrame().getData(), 5)); break;          // cut header
            case 3: client.sendBytes (noise); break;                                                         // random bytes
            default:
            {
                // One byte a second of a valid request, for a few seconds.
                const auto frame = valid[2].toFrame();
                // At most four bytes go out, half of the 8-byte frame header, so the server is
                // kept waiting for a header that never completes. The stop flag is looked at
                // between the bytes.
                for (size_t i = 0; i < 4 && i < frame.getSize() && ! stop; ++i)
                {
                    client.sendBytes (juce::MemoryBlock (static_cast<const char*> (frame.getData()) + i, 1));
                    juce::Thread::sleep (1000);
                }
            }
        }
    }
}

TEST (ApiLoad, SixtyFourClientsForAMinuteLeaveTheServerAsItWas)
{
    if (std::getenv ("JACK_DEFAULT_SERVER") == nullptr)
        GTEST_SKIP() << "needs the JACK server that scripts/test.sh starts";

    // The configuration is stored in a home of its own, which has to last as long as the program
    // uses it.
    ScopedFreshHome home;
    ::setenv (ApiWire::portOffsetVariable, "-13000", 1);   // beside the other suites' ports
    const auto port = findFreePort();
    ASSERT_GT (port, 0);
    // Stored before the program is started, since it finds its port and its measurement there.
    ASSERT_TRUE (storeConfiguration (port));

    pid_t pid = -1;
    char* argv[] = { const_cast<char*> (VANTOR_APP_EXECUTABLE), nullptr };
    ASSERT_EQ (::posix_spawn (&pid, VANTOR_APP_EXECUTABLE, nullptr, nullptr, argv, environ), 0);
    // Asks the program to end and gives it 15 seconds before it is killed. waitpid() also collects
    // the ended process, so no zombie is left behind.
    const auto quit = [pid]
    {
        ::kill (pid, SIGTERM);
        int status = 0;
        if (! waitUntil ([&] { return ::waitpid (pid, &status, WNOHANG) == pid; }, 15000))
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, nullptr, 0);
        }
    };

    ApiAnswer started, members, served;
    EXPECT_TRUE (waitUntil ([&]
    {
        // A new connection for each attempt, because the program may not be listening yet. The
        // request that gets through also starts the measurement.
        ApiTestClient client (port);
        started = client.isConnected() ? askServer (client, 201, spectrum) : ApiAnswer();
        return started.arrived;
    }, 30000)) << "the program never answered on port " << port;
    EXPECT_EQ (started.result, 0);
    {
        // The block closes this connection before the threads are counted, so it is not part of
        // the starting number.
        ApiTestClient client (port);
        members = askServer (client, 101, "Group:Load");
        // Waits until the spectrum has data, so that the load begins with the measurement in full
        // work.
        EXPECT_TRUE (waitUntil ([&] { served = askServer (client, 203, spectrum + "\nType:1"); return served.result == 0; }, 20000));
    }
    EXPECT_EQ (members["Running"], "\"Analyser\"");
    ASSERT_TRUE (waitUntil ([&] { return statusField (pid, "Threads") > 0; }));
    juce::Thread::sleep (1000);   // the connection threads of the questions above are released
    // Taken after the program has started and answered, so what it needs for that does not count
    // as growth.
    const auto startMemory = statusField (pid, "VmRSS");
    const auto startThreads = statusField (pid, "Threads");

    // Shared with the clients by reference. Both stay alive until the threads have been joined.
    std::atomic<bool> stop { false };
    std::atomic<long> answered { 0 };
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i)
        threads.emplace_back (runClient, port, 1000 + i, std::cref (stop), std::ref (answered));

    long peakMemory = startMemory;
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) loadSeconds * 1000;
    while (juce::Time::getMillisecondCounter() < end)
    {
        // Sampled every 250 ms, about 240 times in the minute, because a figure taken at the end
        // would miss memory that had been given back. An unreadable value of -1 cannot lower the
        // maximum.
        peakMemory = std::max (peakMemory, statusField (pid, "VmRSS"));
        juce::Thread::sleep (250);
    }
    stop = true;
    // A client in its slow frame looks at the flag after each sleep, so joining can take about a
    // second or more.
    for (auto& thread : threads)
        thread.join();

    RecordProperty ("startRssKiB", (int) startMemory);
    RecordProperty ("peakRssKiB", (int) peakMemory);
    RecordProperty ("startThreads", (int) startThreads);
    RecordProperty ("answered", (int) answered.load());
    // At least 64 * 10 = 640 answers are exceeded, which shows that the abuse did not crowd out
    // the valid requests.
    EXPECT_GT (answered.load(), clients * 10L) << "the valid requests were answered all along";
    EXPECT_LE (peakMemory - startMemory, memoryAllowanceKiB) << "KiB: from " << startMemory << " to " << peakMemory;
    // The connections' threads may take a moment to end after their clients have gone, so the
    // count gets 5 seconds to fall back.
    EXPECT_TRUE (waitUntil ([&] { return statusField (pid, "Threads") <= startThreads; }, 5000))
        << statusField (pid, "Threads") << " threads, " << startThreads << " before";

    // A new peer after the load: the measurement must still be running, and the group must have
    // the same members as before.
    ApiTestClient fresh (port);
    EXPECT_EQ (askServer (fresh, 202, spectrum)["State"], "1");
    EXPECT_EQ (askServer (fresh, 101, "Group:Load")["Members"], members["Members"]);
    quit();
}
}
}
