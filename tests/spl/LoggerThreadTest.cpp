/*
 * Runs the LevelLogger of the LoggerTest fixture through whole logs and reads the results back
 * from the log folder. Passes come either from the logger's own thread, after setManualPasses
 * (false), or from runPasses() with the clock moved by hand. The order is the same in both: log a
 * channel, enable the logger, supply assessments, then disable it so that the final log can be
 * read. Where a second thread is running, assessments are made under devices.lock because the
 * logger shares that data.
 */
#include "LoggerFixture.h"

#include "spl/LogInterpreter.h"

#include <atomic>
#include <malloc.h>
#include <thread>

using namespace vantor::test;

namespace
{
/** Heap in use: small blocks and the large ones the allocator maps on their own. */
std::size_t heapInUse()
{
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
}
}

TEST_F (LoggerTest, TheThreadWritesARowEverySecond)
{
    logger->setManualPasses (false);
    logger->setInterval (1);
    logChannel (0);
    logger->setEnabled (true);
    // The name takes its date and time from the fixture's clock, which stands still in this test;
    // the rows are paced by real time.
    const auto dataFile = logs.getChildFile ("20261212.1200.Quad.In 1_data.txt");
    ASSERT_TRUE (dataFile.existsAsFile());
    // The first pass, at once, finds nothing new; then 5 s of assessments give 5 rows.
    const auto start = juce::Time::getMillisecondCounter();
    // Half a second puts the loop's end between two passes: with passes at about 1, 2, 3, 4 and 5
    // s, stopping at 5.5 s leaves room for a late one on either side.
    juce::Thread::sleep (500);
    while (juce::Time::getMillisecondCounter() - start < 5500)
    {
        {
            // The lock is let go before the sleep, or the logger's thread would hardly get its
            // turn.
            const juce::ScopedLock sl (devices.lock);
            assess (0, 70.0f);
        }
        juce::Thread::sleep (50);
    }
    logger->setEnabled (false);
    const auto files = finalLogs();
    ASSERT_EQ (files.size(), 1);
    auto parser = LogInterpreter::openFile (files[0].getFullPathName());
    ASSERT_NE (parser, nullptr);
    EXPECT_EQ (parser->getNumRows(), 5);
}

TEST_F (LoggerTest, ALeqResetWritesAMarkedRowAndMarksTheClearedMaxima)
{
    logChannel (0);
    logger->setEnabled (true);
    assess (0, 80.0f);
    logger->runPasses();
    clock += 2000;
    // Clears the Leq maxima and no others: Max LAeq 10 falls to 0.00 with a star, while Max SPL A
    // Fast keeps its 80.00.
    logger->leqReset (deviceId, 0, SPLMetricId::leqMetrics);
    logger->setEnabled (false);
    const auto text = finalLogs()[0].loadFileAsString();
    EXPECT_TRUE (text.contains ("Max LAeq 10:\t0.00*\r\n"));
    EXPECT_TRUE (text.contains ("Max SPL A Fast:\t80.00\r\n"));
    // Without trimEnd() the line break at the end could leave an empty last line. The reset star
    // closes the row, so no cells are trimmed away with it.
    const auto lines = juce::StringArray::fromLines (text.trimEnd());
    EXPECT_TRUE (lines[lines.size() - 1].startsWith ("12/12/2026 12:00:02\t"));
    EXPECT_TRUE (lines[lines.size() - 1].endsWith ("\t*"));
    EXPECT_EQ (juce::StringArray::fromTokens (lines[lines.size() - 1], "\t", "").size(), 21);
}

TEST_F (LoggerTest, IntervalsInSecondsAndTheSettingsElement)
{
    logger->setInterval (7);
    EXPECT_EQ (logger->getInterval(), 7);
    logger->setInterval (0);   // an emptied editor: kept
    EXPECT_EQ (logger->getInterval(), 7);
    logger->setOperator ("Op");
    logger->setDecimalComma (true);
    const auto xml = logger->createXml();
    // The interval is stored in milliseconds, 7 s as 7000, and empty texts stay as empty elements.
    // The decimal comma isn't part of the element.
    EXPECT_EQ (xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<levelLogger><enabled>0</enabled><rootPath>" + logs.getFullPathName() + "</rootPath><interval>7000</interval>"
               "<operant>Op</operant><company/><venue/></levelLogger>");
    // There is no rootPath in this element, so the path falls back to one ending in "Logs" and the
    // test's folder is not kept.
    logger->restoreFromXml (juce::parseXML ("<levelLogger><enabled>1</enabled><interval>0</interval><operant>X</operant></levelLogger>").get());
    EXPECT_EQ (logger->getInterval(), 3);   // a stored 0 falls back to 3 s
    EXPECT_TRUE (logger->isEnabled());
    EXPECT_EQ (logger->getOperator(), "X");
    EXPECT_TRUE (logger->getDecimalComma());   // kept across the restore
    EXPECT_TRUE (logger->getRootPath().endsWith ("Logs"));
}

TEST_F (LoggerTest, TurningTheLastChannelOffWhileRowsAreWrittenNeverDeadlocks)
{
    logger->setManualPasses (false);
    logger->setInterval (1);
    logChannel (0);
    logger->setEnabled (true);
    std::atomic<bool> done { false };
    // Two paths meet here: logChannel() calls the logger while holding devices.lock, and
    // writeRowNow() enters the logger without it. If they took their locks in opposite orders, the
    // test would hang rather than fail a check.
    std::thread writer ([&]
    {
        while (! done.load())
        {
            {
                const juce::ScopedLock sl (devices.lock);
                assess (0, 75.0f, true);
            }
            logger->writeRowNow (deviceId, 0);
        }
    });
    for (int i = 0; i < 500; ++i)
    {
        logChannel (0, false);
        logChannel (0, true);
    }
    // Must come before join(), as the writer loops until it sees this.
    done = true;
    writer.join();
    logger->setEnabled (false);
    // How many logs the switching leaves depends on timing, so just one is asked for.
    EXPECT_GE (finalLogs().size(), 1);
}

TEST_F (LoggerTest, ASimulatedDayOfRowsAtOneSecond)
{
    logger->setInterval (1);
    logChannel (2);
    logger->setEnabled (true);
    auto runHours = [this] (int hours)
    {
        for (int s = 0; s < hours * 3600; ++s)
        {
            // The clock moves first because assess() stamps the level with it.
            clock += 1000;
            assess (2, 60.0f + (float) (s % 40));
            logger->runPasses();
        }
    };
    // The first hour lets buffers reach their working size. The 23 hours after it add 82800 rows
    // and may change the heap by 1 MiB at most, about 12 bytes a row, so rows can't be piling up
    // in memory.
    runHours (1);
    const auto afterOneHour = heapInUse();
    runHours (23);
    const auto afterADay = heapInUse();
    RecordProperty ("heapGrowthAfterHourOneBytes", (int) ((long long) afterADay - (long long) afterOneHour));
    EXPECT_LT (std::abs ((double) afterADay - (double) afterOneHour), 1024.0 * 1024.0);
    logger->setEnabled (false);

    const auto files = finalLogs();
    // The day runs from noon to noon, and passing midnight doesn't start a second file.
    ASSERT_EQ (files.size(), 1);
    const auto before = heapInUse();
    auto parser = LogInterpreter::openFile (files[0].getFullPathName());
    ASSERT_NE (parser, nullptr);
    const auto held = heapInUse() - before;
    RecordProperty ("parserHeapBytes", (int) held);
    EXPECT_EQ (parser->getNumRows(), 86400);
    // 16 MiB for 86400 rows is about 194 bytes a row.
    EXPECT_LT ((double) held, 16.0 * 1024.0 * 1024.0);
    EXPECT_EQ (parser->getInterval(), 1);
}
