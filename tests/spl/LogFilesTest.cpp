/*
 * Checks the log files LevelLogger writes, from the text helpers to the finished file. Switching
 * logging on opens a log with a "_data.txt" side file for a logged channel; passes add rows to it,
 * and notes go into a "_notes.txt" beside it. Ending the log, by switching off, removing the
 * device or deleting the logger, builds the final file and drops the side files, unless the write
 * fails. The clock moves when a test moves it and passes are run by hand, so names and rows can be
 * compared with stored texts.
 */
#include "CountingPresenter.h"
#include "LoggerFixture.h"

#include "spl/LogText.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace vantor::test;

namespace
{
juce::String golden (const char* name)
{
    return testDataFile (VANTOR_TEST_DATA_DIR, name).loadFileAsString();
}
}

TEST (LogText, LevelsDurationsAndColumnRows)
{
    const std::pair<float, const char*> levels[] = { { 95.23f, "95.23" }, { 0.125f, "0.13" }, { -0.001f, "-0.00" },
                                                     { -999.9f, "-999.90" }, { 100.0f, "100.00" }, { -12.345f, "-12.35" } };
    // 0.125 is an exact tie and goes away from zero to 0.13, where rounding to even would give
    // 0.12. The sign survives when the digits vanish: -0.001 reads -0.00.
    for (const auto& [value, text] : levels)
        EXPECT_EQ (LogText::level (value), text) << value;
    // 3725 s is 1 * 3600 + 2 * 60 + 5. Leading units of zero are left out, as 65 s shows, but
    // those after the first are kept, so 3600 s still names 0m and 0s; zero itself gives an empty
    // text.
    EXPECT_EQ (LogText::duration (3725), "1h:2m:5s");
    EXPECT_EQ (LogText::duration (65), "1m:5s");
    EXPECT_EQ (LogText::duration (0), "");
    EXPECT_EQ (LogText::duration (3600), "1h:0m:0s");
    // The first argument is the long Leq time and ends up in the column names, Leq 10 here. With
    // the second argument true, the meter's column follows Time and takes its own time, 15, from
    // the last argument.
    EXPECT_EQ (LogText::columnRow (10, false, 0, 0),
               "Time\tPeak C Max\tSPL Fast Max\tSPL A Fast Max\tSPL C Fast Max\tSPL Slow Max\tSPL A Slow Max\tSPL C Slow Max\t"
               "Leq 1\tLAeq 1\tLCeq 1\tLeq 1 C-A\tLeq 10\tLAeq 10\tLCeq 10\tLeq 10 C-A\tdB FS Max\tOverloads\tAlarm 1\t"
               "Alarm 2\tLeq Reset\r\n");
    EXPECT_TRUE (LogText::columnRow (10, true, 2, 15).startsWith ("Time\t10EaZy LAeq 15\tPeak C Max\t"));
    // A lone line feed gains a carriage return, an existing pair is not doubled, and a carriage
    // return at the very end stays as it is.
    EXPECT_EQ (LogText::withCrLf ("a\nb\r\nc\r"), "a\r\nb\r\nc\r");
}

TEST_F (LoggerTest, StandardLogWithTwoRowsANoteAndTheDecimalComma)
{
    logger->setOperator ("Ann");
    logger->setCompany ("Sound Co");
    logger->setVenue ("Hall");
    logger->setDecimalComma (true);
    logChannel (1);
    logger->setEnabled (true);
    auto files = finalLogs();
    ASSERT_EQ (files.size(), 1);   // the data side file only
    EXPECT_EQ (files[0].getFileName(), "20261212.1200.Quad.In 2_data.txt");

    assess (1, 95.23f);
    clock += 1000;
    // Two assessments a second apart come before the first pass, which gathers them into one row.
    assess (1, 90.0f, true);
    logger->runPasses();
    logger->addNote (deviceId, 1, juce::Time (clock), "first line\nsecond line");
    clock += 3000;
    assess (1, -4.5f);
    logger->runPasses();
    clock += 3000;
    logger->runPasses();   // nothing new: no row
    logger->setEnabled (false);

    files = finalLogs();
    ASSERT_EQ (files.size(), 1);
    EXPECT_EQ (files[0].getFileName(), "20261212.1200.Quad.In 2.txt");
    EXPECT_EQ (files[0].loadFileAsString(), golden ("standard_log.txt"));
}

TEST_F (LoggerTest, ALogClosedBeforeAnyRowHasItsBlocksOnly)
{
    logChannel (0);
    logger->setEnabled (true);
    logger->runPasses();
    logger->setEnabled (false);
    const auto files = finalLogs();
    ASSERT_EQ (files.size(), 1);
    EXPECT_EQ (files[0].loadFileAsString(), golden ("empty_log.txt"));
}

TEST_F (LoggerTest, ARemovedDeviceEndsItsLogWithTheLine)
{
    logChannel (0);
    logger->setEnabled (true);
    assess (0, 70.0f);
    logger->runPasses();
    // Removing the device closes its log by itself; logging as a whole has not been switched off
    // when the final file is read.
    logger->deviceRemoved (deviceId);
    const auto files = finalLogs();
    ASSERT_EQ (files.size(), 1);
    EXPECT_TRUE (files[0].loadFileAsString().endsWith ("\r\nDevice Removed\r\n"));
    EXPECT_EQ (files[0].loadFileAsString(), golden ("removed_log.txt"));
}

TEST_F (LoggerTest, TwoLogsInOneMinuteTakeTheNextFreeName)
{
    logChannel (0);
    logger->setEnabled (true);
    // The clock does not move, so both logs want the same name. When the second opens, the first
    // is already a final file and its side files are gone, so the search for a free name has to
    // look at final files too.
    logger->setEnabled (false);
    logger->setEnabled (true);
    logger->addNote (deviceId, 0, juce::Time (clock), "n");
    EXPECT_TRUE (logs.getChildFile ("20261212.1200.Quad.In 1(1)_data.txt").existsAsFile());
    EXPECT_TRUE (logs.getChildFile ("20261212.1200.Quad.In 1(1)_notes.txt").existsAsFile());
    logger->setEnabled (false);
    EXPECT_TRUE (logs.getChildFile ("20261212.1200.Quad.In 1.txt").existsAsFile());
    EXPECT_TRUE (logs.getChildFile ("20261212.1200.Quad.In 1(1).txt").existsAsFile());
    EXPECT_EQ (finalLogs().size(), 2);
}

TEST_F (LoggerTest, ANameWithASlashStaysInsideTheLogFolder)
{
    manager().findSourceByName ("Quad")->setName ("In 1/2");
    logChannel (0);
    logger->setEnabled (true);
    logger->setEnabled (false);
    const auto files = finalLogs();
    ASSERT_EQ (files.size(), 1);
    // The slash becomes an underscore in the file name, since as a path separator it would send
    // the log into a subfolder; inside the file the device keeps its real name.
    EXPECT_EQ (files[0].getFileName(), "20261212.1200.In 1_2.In 1.txt");
    EXPECT_EQ (files[0].getParentDirectory(), logs);
    EXPECT_TRUE (files[0].loadFileAsString().contains ("Input Device:\tIn 1/2\r\n"));
}

TEST_F (LoggerTest, AWriteFailureKeepsTheSideFilesAndLeavesNoHalfFile)
{
    juce::StringArray alerts;
    Localiser::getInstance()->setPresenter (std::make_unique<CountingPresenter> (alerts));
    logChannel (0);
    logger->setEnabled (true);
    assess (0, 70.0f);
    logger->runPasses();
    logger->addNote (deviceId, 0, juce::Time (clock), "kept");

    /** Writes the first 100 bytes, then fails. */
    struct FailingStream : juce::OutputStream
    {
        explicit FailingStream (const juce::File& f) : file (f) {}
        void flush() override {}
        bool setPosition (juce::int64) override { return false; }
        juce::int64 getPosition() override { return written; }
        bool write (const void* data, size_t size) override
        {
            // A block that would pass 100 bytes is refused whole: with 60 written, 50 more are
            // turned away and 60 stay on disk. Those bytes are real, so a half file left behind
            // would show in the listing below.
            if (written + (juce::int64) size > 100)
                return false;
            file.appendData (data, size);
            written += (juce::int64) size;
            return true;
        }
        juce::File file;
        juce::int64 written = 0;
    };
    auto* deviceLogger = logger->findDeviceLogger (deviceId);
    ASSERT_NE (deviceLogger, nullptr);
    {
        // The channel belongs to the device logger, so that logger's lock is held while the
        // factory is swapped. It must be in place before logging goes off, when the final file is
        // written.
        const juce::ScopedLock sl (deviceLogger->getLock());
        deviceLogger->findChannel (0)->setStreamFactory ([] (const juce::File& f) { return std::make_unique<FailingStream> (f); });
    }
    logger->setEnabled (false);

    EXPECT_TRUE (logs.getChildFile ("20261212.1200.Quad.In 1_data.txt").existsAsFile());
    EXPECT_TRUE (logs.getChildFile ("20261212.1200.Quad.In 1_notes.txt").existsAsFile());
    EXPECT_FALSE (logs.getChildFile ("20261212.1200.Quad.In 1.txt").exists());
    EXPECT_EQ (logs.findChildFiles (juce::File::findFiles, false, "*").size(), 2);   // no temporary file left
    EXPECT_EQ (alerts.size(), 1);
    // The presenter writes into alerts, a local, while the Localiser outlives the test, so it is
    // taken out here.
    Localiser::getInstance()->setPresenter (nullptr);
}

/** A small file system of its own mounted over a folder (the test command runs the tests as
    root in a mount namespace of their own), filled on purpose. */
class SmallDisk
{
public:
    SmallDisk (const juce::File& folder, int kilobytes) : mountPoint (folder)
    {
        const auto options = "size=" + juce::String (kilobytes) + "k";
        mounted = ::mount ("vantor-test-full", folder.getFullPathName().toRawUTF8(), "tmpfs", 0, options.toRawUTF8()) == 0;
    }
    ~SmallDisk()
    {
        // MNT_DETACH takes the file system off the folder at once, even while a file there is
        // still open; a plain unmount would fail as busy.
        if (mounted)
            ::umount2 (mountPoint.getFullPathName().toRawUTF8(), MNT_DETACH);
    }
    bool isMounted() const { return mounted; }

    /** Fills the disk, then frees bytes of it again: room for a short write only. */
    bool fillLeaving (off_t bytes)
    {
        const auto filler = mountPoint.getChildFile ("filler.bin").getFullPathName();
        const int fd = ::open (filler.toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0)
            return false;
        char block[4096] = {};
        off_t filled = 0;
        for (ssize_t n; (n = ::write (fd, block, sizeof (block))) > 0;)
            filled += n;
        // Cutting the filler back frees the room: a filler of 81920 bytes with 4096 asked for is
        // cut to 77824. If the filler is no larger than the room wanted, nothing is cut and the
        // call fails.
        const bool ok = filled > bytes && ::ftruncate (fd, filled - bytes) == 0;
        ::close (fd);
        return ok;
    }

private:
    juce::File mountPoint;
    bool mounted = false;
};

TEST_F (LoggerTest, ADiskFullAtCloseKeepsTheSideFilesLeavesNoCutFileAndSaysWhereTheRowsAreOnce)
{
    SmallDisk disk (logs, 128);
    if (! disk.isMounted())
        GTEST_SKIP() << "needs the private mount namespace that scripts/test.sh runs the tests in";
    juce::StringArray alerts;
    Localiser::getInstance()->setPresenter (std::make_unique<CountingPresenter> (alerts));

    logChannel (0);
    logChannel (1);
    logger->setEnabled (true);
    constexpr int rows = 60;
    for (int row = 0; row < rows; ++row)
    {
        assess (0, 70.0f + (float) row * 0.01f);
        assess (1, 80.0f);
        logger->runPasses();
        clock += 1000;
    }
    logger->addNote (deviceId, 0, juce::Time (clock), "kept");
    const auto data0 = logs.getChildFile ("20261212.1200.Quad.In 1_data.txt");
    const auto data1 = logs.getChildFile ("20261212.1200.Quad.In 2_data.txt");
    const auto rows0 = data0.loadFileAsString();
    ASSERT_EQ (juce::StringArray::fromLines (rows0.trimEnd()).size(), rows);
    ASSERT_GT (rows0.length(), 6000) << "each final file must be larger than the room left";

    // One page of room: the final file's write is cut short rather than refused.
    ASSERT_TRUE (disk.fillLeaving (4096));
    // Two logs close here with one page free, and neither final file can be completed. The two
    // failures must still lead to one alert.
    logger->setEnabled (false);
    runMessageLoopFor (50);

    EXPECT_EQ (data0.loadFileAsString(), rows0) << "every row kept";
    EXPECT_TRUE (data1.existsAsFile());
    EXPECT_TRUE (logs.getChildFile ("20261212.1200.Quad.In 1_notes.txt").existsAsFile());
    auto left = logs.findChildFiles (juce::File::findFiles, false, "*");
    left.removeIf ([] (const juce::File& f) { return f.getFileName() == "filler.bin"; });
    EXPECT_EQ (left.size(), 3) << "no final file cut in the middle, no temporary file";
    ASSERT_EQ (alerts.size(), 1) << alerts.joinIntoString ("\n");
    EXPECT_TRUE (alerts[0].contains ("\"_data.txt\"")) << alerts[0];
    EXPECT_TRUE (alerts[0].contains (logs.getFullPathName())) << alerts[0];
    Localiser::getInstance()->setPresenter (nullptr);
}

// The log ends either when logging is switched off or when the program quits with logging on
// (the loggers are deleted): both close it with the meter's column row over the meter's rows.
TEST_F (LoggerTest, TenEaZyLogHasTheMetersBlockAndColumn)
{
    const auto start = clock;
    for (const bool endedByQuit : { false, true })
    {
        SCOPED_TRACE (endedByQuit ? "quit" : "logging off");
        if (endedByQuit)
        {
            // The second round needs the start of the first: an empty folder, so the name gets no
            // "(1)", a new logger, and the clock set back, because both rounds are compared with
            // the same stored text.
            logs.deleteRecursively();
            logs.createDirectory();
            logger = std::make_unique<LevelLogger> (devices, [this] { return clock; });
            logger->setManualPasses (true);
            logger->setRootPath (logs.getFullPathName());
            clock = start;
        }
        manager().findSourceByName ("Quad")->setCalibratedDevice (true);
        {
            const juce::ScopedLock sl (devices.lock);
            devices.devices.clear();
            // The new DeviceData is made after the source has been marked as calibrated, and
            // carries no levels over from the round before.
            devices.devices.push_back (std::make_unique<DeviceData> (deviceId));
        }
        logger->setCalibratedLimit (85.0f);
        logger->setCalibratedLeqTime (15);
        logChannel (0);
        logger->setCalibrationStatus (deviceId, 0, "Factory Calibration");
        logger->setEnabled (true);

        // One pass a second; the meter's Leq is above the limit for 4 s of them.
        const float meterLeq[] = { 80.0f, 86.0f, 87.5f, 88.0f, 86.0f, 84.0f, 83.0f };
        for (float leq : meterLeq)
        {
            clock += 1000;
            ILevelAssessor::CalibratedAssessment a;
            // The metric ids are single bits, so shifting visits 1, 2, 4 and on up to last. These
            // levels lie 10 dB under the meter's Leq and leq10s 1 dB under it: for 88 they are 78
            // and 87, so a value in the wrong column changes the text.
            for (int id = 1; id <= SPLMetricId::last; id <<= 1)
                a.setLevel (id, leq - 10.0f);
            a.leqLong = leq;
            a.leq10s = leq - 1.0f;
            a.time = clock;
            data().update (0, a);
            logger->runPasses();
        }
        if (endedByQuit)
            logger.reset();
        else
            logger->setEnabled (false);
        const auto files = finalLogs();
        ASSERT_EQ (files.size(), 1);
        EXPECT_EQ (files[0].loadFileAsString(), golden ("calibrated_log.txt"));
    }
}

TEST_F (LoggerTest, AnOpenLogIsFoundByItsDataFileAndReadLive)
{
    /** An active alarm 1 on LAeq T at 95 dB for channel 0 of the device. */
    struct Alarm : ISPLAlarm
    {
        explicit Alarm (int device) : device (device) {}
        bool isActive() const override { return true; }
        void setActive (bool) override {}
        int getDeviceId() const override { return device; }
        void setDeviceId (int) override {}
        int getChannelIndex() const override { return 0; }
        void setChannelIndex (int) override {}
        int getMetricId() const override { return SPLMetricId::laeqT; }
        void setMetricId (int) override {}
        int getLevel() const override { return 95; }
        void setLevel (int) override {}
        int getDuration() const override { return 0; }
        void setDuration (int) override {}
        int getNumber() const override { return 1; }
        int device;
    } alarm (deviceId);

    // A folder with a dot, and the second log of the minute: "(1)".
    logs = logs.getChildFile ("night.one");
    logs.createDirectory();
    logger->setRootPath (logs.getFullPathName());
    logChannel (0);
    logger->setEnabled (true);
    // Switching off and on within the same minute is what gives the second log its "(1)".
    logger->setEnabled (false);
    logger->setEnabled (true);
    logger->setAlarm (&alarm);
    logger->clearAlarm (deviceId, 0, 3);   // no such alarm number: nothing changes
    const auto dataFile = logs.getChildFile ("20261212.1200.Quad.In 1(1)_data.txt");
    ASSERT_TRUE (dataFile.existsAsFile());

    auto* parser = logger->openLogParser (dataFile.getFullPathName());
    ASSERT_NE (parser, nullptr);
    EXPECT_TRUE (parser->isLive());
    EXPECT_EQ (parser->getChannelIndex(), 0);
    ASSERT_EQ (parser->getNumAlarms(), 1);
    EXPECT_EQ (parser->getAlarmMetricId (0), SPLMetricId::laeqT);
    EXPECT_EQ (parser->getAlarmLevel (0), 95);

    assess (0, 71.25f);
    logger->runPasses();
    auto* iterator = parser->createMetricIterator (SPLMetricId::laeq1);
    ASSERT_NE (iterator, nullptr);
    const auto deadline = juce::Time::getMillisecondCounter() + 5000;
    bool found = false;
    // The row reaches the parser some time after the pass, so next() answers false until then; the
    // loop polls for up to 5 s.
    while (! (found = iterator->next()) && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (5);
    ASSERT_TRUE (found);
    // 71.25 is exact in binary and has two decimals, so it survives being written as text and read
    // back, and plain equality holds.
    EXPECT_EQ (iterator->getValue(), 71.25f);
    parser->releaseMetricIterator (iterator);

    logger->setEnabled (false);
    const auto finalFile = logs.getChildFile ("20261212.1200.Quad.In 1(1).txt");
    // The open parser follows the log through its close: it stops being live and names the final
    // file instead of the data file.
    EXPECT_FALSE (parser->isLive());
    EXPECT_EQ (parser->getFileName(), finalFile.getFullPathName());
    // The alarm's LAeq T is written with the time filled in, LAeq 10; alarm 2 was not set and
    // reads n/a.
    EXPECT_TRUE (finalFile.loadFileAsString().contains ("\r\nAlarm 1:\t95 LAeq 10\r\nAlarm 2:\tn/a\r\n"));
    logger->releaseLogParser (parser);
    EXPECT_EQ (logger->openLogParser (dataFile.getFullPathName()), nullptr);   // the log is closed
}
