/*
 * Drives the I/O link from both ends in one process: the link opens a pair of named pipes in a
 * private folder, a client connects to them and sends text frames, and a recording listener keeps
 * what was parsed. The pipe has to be open before a client connects, and a listener has to be
 * registered for reports to be parsed. Results arrive asynchronously, so the tests run the message
 * loop until a report shows up or a time limit passes. The remaining tests cover the text format,
 * the ownership and mode of the pipe nodes, damaged frames, and the sleep and end of the notify
 * thread.
 */
#include "PipeTestSupport.h"
#include "TestSupport.h"

#include <chrono>
#include <mutex>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Callbacks may arrive on another thread than the test that reads the results, so the counters are
// atomic and the list is guarded by a mutex.
class RecordingListener : public IIOIPCListener
{
public:
    void connectionMade() override { ++made; }
    void connectionLost() override { ++lost; }

    void gainReported (const juce::String& deviceName, int channel, float gain, float fullScale) override
    {
        const std::lock_guard<std::mutex> guard (lock);
        reports.push_back ({ deviceName, channel, gain, fullScale });
    }

    // Returns a copy made under the lock, so a caller can walk through it while new reports are
    // still being added.
    std::vector<CVantorIOIPC::GainReport> getReports()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return reports;
    }

    bool hasReportFor (const juce::String& name)
    {
        for (const auto& report : getReports())
            if (report.deviceName == name)
                return true;
        return false;
    }

    std::atomic<int> made { 0 }, lost { 0 };

private:
    std::mutex lock;
    std::vector<CVantorIOIPC::GainReport> reports;
};

/** A link with a recording listener over a private runtime folder. */
struct LinkFixture
{
    // Registered before any test opens the pipe, so the first connectionMade is counted.
    LinkFixture() { link.addListener (&listener); }
    // Members are destroyed in reverse order, the listener before the link. Removing it here keeps
    // the link from holding a pointer to a dead listener.
    ~LinkFixture() { link.removeListener (&listener); }

    // Declared first, so the folder is there before the link is built and outlives it.
    ScopedRuntimeDir runtime;
    CVantorIOIPC link;
    RecordingListener listener;
};
}

TEST (CVantorIOIPC, ParsesGainReports)
{
    struct Case { const char* text; bool accepted; const char* name = ""; int channel = 0; float gain = 0.0f; float fullScale = 0.0f; };
    // A text has exactly five fields: kind, name, channel, gain and full scale. Quotes are
    // stripped and protect a semicolon inside the name, and "01" counts as kind 1. Numbers too
    // large for their type are refused, while one too small, such as 1e-9999999999, is accepted as
    // 0.
    const Case cases[] = {
        { "1;Desk IO;0;24.998745;1679.0", true, "Desk IO", 0, 24.998745f, 1679.0f },
        { "01;IO;1;12.0;1679", true, "IO", 1, 12.0f, 1679.0f },
        { "1;\"Main;Desk\";0;0;1679", true, "Main;Desk", 0, 0.0f, 1679.0f },
        { "1;'Stage';0;50.030315;900", true, "Stage", 0, 50.030315f, 900.0f },
        { "1;IO;0;12.0", false },                   // four fields
        { "1;IO;0;12.0;1679;", false },             // six fields
        { "2;IO;0;12.0;1679", false },              // another kind of message
        { "1;;0;12.0;1679", false },
        { "1;\"\";0;12.0;1679", false },
        { "1;IO;2;12.0;1679", false },              // the interface has inputs 0 and 1
        { "1;IO;-1;12.0;1679", false },
        { "1;IO;x;12.0;1679", false },
        { "1;IO;0;nan;1679", false },
        { "1;IO;0;inf;1679", false },
        { "1;IO;0;1e39;1679", false },              // infinite in single precision
        { "1;IO;0;50.1;1679", false },              // above the gain table
        { "1;IO;0;-0.5;1679", false },
        { "1;IO;0;loud;1679", false },
        { "1;IO;0;12.0;0", false },
        { "1;IO;0;12.0;-1679", false },
        { "1;IO;0;12.0;", false },
        { "1;IO;0;1e9999999999;1679", false },      // an exponent beyond an int
        { "1;IO;0;12.0;1e400", false },             // beyond a double
        { "1;IO;0;1e-9999999999;1679", true, "IO", 0, 0.0f, 1679.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        CVantorIOIPC::GainReport report;
        ASSERT_EQ (CVantorIOIPC::parseGainReport (c.text, report), c.accepted);
        if (! c.accepted)
            continue;
        EXPECT_EQ (report.deviceName, c.name);
        EXPECT_EQ (report.channel, c.channel);
        // Compared exactly: the parsed text must round to the same float as the literal in the
        // table.
        EXPECT_EQ (report.gain, c.gain);
        EXPECT_EQ (report.fullScale, c.fullScale);
    }
}

TEST (CVantorIOIPC, PipeNodesArePrivate)
{
    LinkFixture fixture;
    ASSERT_TRUE (fixture.link.openPipe()) << fixture.link.getLastError();
    EXPECT_TRUE (fixture.link.isConnected());

    for (const auto* suffix : { "_in", "_out" })
    {
        struct stat info {};
        // lstat looks at the node itself, so a symbolic link to a FIFO would not pass.
        ASSERT_EQ (::lstat ((fixture.runtime.getPipePath() + suffix).toRawUTF8(), &info), 0);
        EXPECT_TRUE (S_ISFIFO (info.st_mode));
        // The mask strips the file type bits. What remains must be read and write for the owner
        // and nothing for group or others.
        EXPECT_EQ (info.st_mode & 0777, 0600u);
        EXPECT_EQ (info.st_uid, ::geteuid());
    }
    EXPECT_TRUE (vantor::test::runMessageLoopUntil ([&] { return fixture.listener.made.load() == 1; }));

    fixture.link.closePipe();
    EXPECT_FALSE (fixture.link.isConnected());
    // Closing the pipe also removes its node from the folder.
    EXPECT_FALSE (juce::File (fixture.runtime.getPipePath() + "_in").exists());
}

TEST (CVantorIOIPC, ForeignOrOddNodesAreRefused)
{
    struct Case { const char* what; std::function<void (const juce::String& node)> prepare; bool needsRoot; };
    // The plain file gets mode 0600, so its type alone is wrong. The writable FIFO gets its mode
    // through chmod, because the umask could take the write bits out of the mode given to mkfifo.
    const Case cases[] = {
        { "a plain file", [] (const juce::String& node) { juce::File (node).replaceWithText ("x"); ::chmod (node.toRawUTF8(), 0600); }, false },
        { "a FIFO others may write", [] (const juce::String& node) { ::mkfifo (node.toRawUTF8(), 0600); ::chmod (node.toRawUTF8(), 0622); }, false },
        { "a FIFO of another user", [] (const juce::String& node) { ::mkfifo (node.toRawUTF8(), 0600); [[maybe_unused]] auto r = ::chown (node.toRawUTF8(), 65534, 65534); }, true },
        { "a symbolic link", [] (const juce::String& node) { [[maybe_unused]] auto r = ::symlink ("/tmp", node.toRawUTF8()); }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Giving a node to another user takes root, so this case is left out for ordinary users.
        if (c.needsRoot && ::geteuid() != 0)
            continue;

        LinkFixture fixture;
        // One bad node is enough: "_out" is not prepared, yet openPipe must refuse as a whole.
        c.prepare (fixture.runtime.getPipePath() + "_in");
        EXPECT_FALSE (fixture.link.openPipe());
        EXPECT_FALSE (fixture.link.isConnected());
        EXPECT_TRUE (fixture.link.getLastError().contains ("not a private pipe"));
    }
}

TEST (CVantorIOIPC, RuntimeFolderOthersCanEnterIsNotUsed)
{
    ScopedRuntimeDir runtime;
    ::chmod (runtime.getFolder().getFullPathName().toRawUTF8(), 0755);
    // Mode 0755 lets others enter the runtime folder, so a different one must be chosen. It must
    // already exist, belong to this user and have no bits for group or others.
    const auto folder = CVantorIOIPC::getPipeFolder();
    EXPECT_NE (folder, runtime.getFolder());

    struct stat info {};
    ASSERT_EQ (::lstat (folder.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 077, 0u);
    EXPECT_EQ (info.st_uid, ::geteuid());
}

TEST (CVantorIOIPC, ClientReportsReachListenersAndReconnectsWork)
{
    LinkFixture fixture;
    ASSERT_TRUE (fixture.link.openPipe()) << fixture.link.getLastError();

    // Each pass connects a new client under a new name, so the second report can't be mistaken for
    // the first and proves that the link accepts a client again after a disconnect.
    for (const auto* name : { "Desk IO", "Desk IO 2" })
    {
        SCOPED_TRACE (name);
        ServiceClient client;
        ASSERT_TRUE (client.connectToPipe (fixture.runtime.getPipePath(), -1));
        ASSERT_TRUE (client.send (juce::String ("1;") + name + ";0;24.998745;1679.0"));

        // Parsed as soon as it arrives: the notify thread is woken for it.
        EXPECT_TRUE (vantor::test::runMessageLoopUntil ([&] { return fixture.listener.hasReportFor (name); }, 5000));
        client.disconnect();
    }

    const auto reports = fixture.listener.getReports();
    // Two texts were sent, so exactly two reports are expected: none lost, none delivered twice.
    ASSERT_EQ (reports.size(), 2u);
    EXPECT_EQ (reports[0].channel, 0);
    EXPECT_EQ (reports[0].gain, 24.998745f);
    EXPECT_EQ (reports[0].fullScale, 1679.0f);
}

TEST (CVantorIOIPC, BadFramesAreDroppedAndTheLinkGoesOn)
{
    LinkFixture fixture;
    ASSERT_TRUE (fixture.link.openPipe()) << fixture.link.getLastError();

    ServiceClient client;
    ASSERT_TRUE (client.connectToPipe (fixture.runtime.getPipePath(), -1));

    // Valid reports, were they delivered: one too long for a frame, one with another magic.
    ASSERT_TRUE (client.send ("1;Big;0;12.0;1679" + juce::String::repeatedString (" ", 5000)));
    ServiceClient stranger (0x12345678);
    ASSERT_TRUE (stranger.connectToPipe (fixture.runtime.getPipePath(), -1));
    ASSERT_TRUE (stranger.send ("1;Stranger;0;12.0;1679"));

    // The next frames are read from their start again.
    EXPECT_TRUE (vantor::test::runMessageLoopUntil ([&]
    {
        // Sent again on each poll, so the test does not depend on one particular frame getting
        // through after the bad ones.
        client.send ("1;Good;1;6.932415;1679");
        return fixture.listener.hasReportFor ("Good");
    }, 10000));

    // Leaves time for a late report from a bad frame to arrive before its absence is checked.
    vantor::test::runMessageLoopFor (400);
    EXPECT_FALSE (fixture.listener.hasReportFor ("Big"));
    EXPECT_FALSE (fixture.listener.hasReportFor ("Stranger"));
    EXPECT_TRUE (fixture.link.isConnected());
}

TEST (CVantorIOIPC, FramesThatAreNotUtf8AreDroppedAndTheLinkGoesOn)
{
    LinkFixture fixture;
    ASSERT_TRUE (fixture.link.openPipe()) << fixture.link.getLastError();

    ServiceClient client;
    ASSERT_TRUE (client.connectToPipe (fixture.runtime.getPipePath(), -1));

    // One byte 0xBB (a lone continuation byte), and a report whose name ends in a cut sequence.
    const char loneByte[] = { (char) 0xbb };
    // The bytes E2 82 begin a three-byte sequence, but a semicolon follows in place of the third
    // byte. Apart from the name, the report is well formed.
    const char cutName[] = "1;Bad\xe2\x82;0;12.0;1679";
    ASSERT_TRUE (client.sendMessage (juce::MemoryBlock (loneByte, sizeof (loneByte))));
    // The size is reduced by one to leave out the literal's terminating zero.
    ASSERT_TRUE (client.sendMessage (juce::MemoryBlock (cutName, sizeof (cutName) - 1)));

    EXPECT_TRUE (vantor::test::runMessageLoopUntil ([&]
    {
        client.send ("1;Good;1;6.932415;1679");
        return fixture.listener.hasReportFor ("Good");
    }, 10000));

    vantor::test::runMessageLoopFor (400);
    // Checks every report, not just the name "Bad", since a wrongly accepted frame could show up
    // under a changed name.
    for (const auto& report : fixture.listener.getReports())
        EXPECT_EQ (report.deviceName, "Good");
    EXPECT_TRUE (fixture.link.isConnected());
}

TEST (CVantorIOIPC, TheNotifyThreadSleepsUntilATextComesAndEndsAtOnce)
{
    auto fixture = std::make_unique<LinkFixture>();
    ASSERT_TRUE (fixture->link.openPipe()) << fixture->link.getLastError();
    ServiceClient client;
    ASSERT_TRUE (client.connectToPipe (fixture->runtime.getPipePath(), -1));

    // Each text is parsed while the thread is otherwise idle, and between texts it sleeps.
    for (const auto* name : { "Desk IO", "Desk IO 2" })
    {
        SCOPED_TRACE (name);
        ASSERT_TRUE (client.send (juce::String ("1;") + name + ";0;24.998745;1679.0"));
        EXPECT_TRUE (vantor::test::runMessageLoopUntil ([&] { return fixture->listener.hasReportFor (name); }, 5000));
        // Read after the report has arrived, so the wake-up for this text is normally counted
        // already; the limit of one below allows for a straggler.
        const auto before = vantor::test::wakeUpsOfThread ("I/O notify");
        ASSERT_GE (before, 0);
        std::this_thread::sleep_for (std::chrono::milliseconds (1000));
        // A thread that looked every 300 ms would have woken three or four times.
        EXPECT_LE (vantor::test::wakeUpsOfThread ("I/O notify") - before, 1);
    }

    client.disconnect();
    const auto stopStarted = std::chrono::steady_clock::now();
    // Removing the last listener ends the notify thread. It has to be woken for this: the limit of
    // 250 ms is shorter than a 300 ms polling interval.
    fixture->link.removeListener (&fixture->listener);
    EXPECT_LT (std::chrono::steady_clock::now() - stopStarted, std::chrono::milliseconds (250))
        << "the last listener's removal waits for the sleeping thread";
    // -1 means that no thread of this name exists any more.
    EXPECT_EQ (vantor::test::wakeUpsOfThread ("I/O notify"), -1);
    fixture->link.addListener (&fixture->listener);   // as the fixture expects to remove it
}

TEST (CVantorIOIPC, WithoutListenersNothingIsParsed)
{
    ScopedRuntimeDir runtime;
    CVantorIOIPC link;
    RecordingListener listener;
    // Adding and removing a listener first also covers a link that once had one, not just a link
    // that never did.
    link.addListener (&listener);
    link.removeListener (&listener);
    ASSERT_TRUE (link.openPipe());

    ServiceClient client;
    ASSERT_TRUE (client.connectToPipe (runtime.getPipePath(), -1));
    ASSERT_TRUE (client.send ("1;Desk IO;0;24.998745;1679.0"));
    // A report would have arrived well within this time, as the send itself succeeded.
    vantor::test::runMessageLoopFor (500);
    EXPECT_TRUE (listener.getReports().empty());
}
