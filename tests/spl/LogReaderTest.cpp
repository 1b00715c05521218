/*
 * Feeds log texts to LogInterpreter and compares the metrics, values, alarms, intervals and times
 * it gives back with known numbers. Small logs are written into a fresh home folder by writeLog,
 * opened with openFile and read through metric iterators, mostly by way of valuesOf. One test uses
 * openLive instead, adding rows to a running parser and waiting for its thread to answer. Log rows
 * hold local time without a zone, so a ScopedUtc must be alive before times are parsed, or the
 * expected milliseconds would shift with the machine's zone.
 */
#include "LoggerFixture.h"

#include "spl/LogInterpreter.h"
#include "spl/LogRowParser.h"
#include "spl/LogText.h"
#include "spl/LogTimes.h"

#include <atomic>

using namespace vantor::test;

namespace
{
// Replaces the whole file, so a name can be used again within a test. The texts are written here
// with plain \n and reach the disk with \r\n line ends.
juce::File writeLog (const juce::File& folder, const juce::String& name, const juce::String& text)
{
    auto file = folder.getChildFile (name);
    file.replaceWithText (text, false, false, "\r\n");
    return file;
}

// Collects one metric from the first row to the last. The iterator starts before the first row, so
// next() comes ahead of getValue(). A metric the log doesn't have gives a null iterator and so an
// empty vector, and the null is passed to the release call as well.
std::vector<float> valuesOf (LogInterpreter& parser, int metricId)
{
    std::vector<float> values;
    auto* iterator = parser.createMetricIterator (metricId);
    while (iterator != nullptr && iterator->next())
        values.push_back (iterator->getValue());
    parser.releaseMetricIterator (iterator);
    return values;
}
}

TEST (LogReader, TheStandardGoldenLogOffersItsThirteenMetrics)
{
    ScopedUtc utc;
    auto parser = LogInterpreter::openFile (testDataFile (VANTOR_TEST_DATA_DIR, "standard_log.txt").getFullPathName());
    ASSERT_NE (parser, nullptr);
    const juce::StringArray expected { "Peak C", "SPL Fast", "SPL A Fast", "SPL C Fast", "SPL Slow", "SPL A Slow", "SPL C Slow",
                                       "Leq 1", "LAeq 1", "LCeq 1", "Leq 10", "LAeq 10", "LCeq 10" };
    ASSERT_EQ (parser->getNumMetrics(), 13);
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ (parser->getMetricName (i), expected[i]);
    // Ids can't be worked out from the index: 1 << 12 would be 4096, but the last metric has 8192.
    // One index past the end gives 0 as its id.
    EXPECT_EQ (parser->getMetricId (12), 8192);
    EXPECT_EQ (parser->getMetricId (13), 0);
    EXPECT_EQ (valuesOf (*parser, SPLMetricId::splAFast), (std::vector<float> { 95.23f, -4.5f }));   // read with its decimal comma
    auto* iterator = parser->createMetricIterator (SPLMetricId::laeq1);
    ASSERT_TRUE (iterator->next());
    EXPECT_TRUE (iterator->isOverload());
    // One second after 2026/12/12 12:00:00 UTC, which is 1797076800000.
    EXPECT_EQ (iterator->getTime(), 1797076801000);
    // A metric that isn't among the thirteen gives null, not an iterator without rows.
    EXPECT_EQ (parser->createMetricIterator (SPLMetricId::fsPeak), nullptr);
}

TEST (LogReader, TimesOfBothFormats)
{
    ScopedUtc utc;
    EXPECT_EQ (LogTimes::parseLogTime ("12/12/2026 12:00:01"), 1797076801000);
    // 0 stands for a text that isn't a log time, here one without its time of day and below one
    // with the wrong separators.
    EXPECT_EQ (LogTimes::parseLogTime ("12/12/2026"), 0);
    EXPECT_EQ (LogTimes::parseLogTime ("12-12-2026 12:00:01"), 0);
    EXPECT_EQ (LogTimes::parseOldLogTime ("Sat Dec 12 12:00:01 2026"), 1797076801000);
    // 11 days, 2 hours and 1 second before the time above: 957601 s less.
    EXPECT_EQ (LogTimes::parseOldLogTime ("Tue Dec  1 10:00:00 2026"), 1796119200000);   // first of the month, blank doubled
    EXPECT_EQ (LogTimes::parseOldLogTime ("Mon Dec 12 12:00:01 2026"), 0);   // wrong weekday
    EXPECT_EQ (LogTimes::parseOldLogTime ("Sat Dez 12 12:00:01 2026"), 0);
    EXPECT_TRUE (isOldLogLine ("Sat Dec 12 12:00:01 2026\t95.5\tdBA LEQ 15"));
    // The same line with a level of 0 isn't taken for an old log line.
    EXPECT_FALSE (isOldLogLine ("Sat Dec 12 12:00:01 2026\t0\tdBA LEQ 15"));
    // The weighting letter moves into the Leq name and the period stays as it is. A name without a
    // translation comes back unchanged, as "odd" does.
    EXPECT_EQ (LogRowParserOld::translateName ("dBA LEQ 15"), "LAeq 15");
    EXPECT_EQ (LogRowParserOld::translateName ("dBC LEQ 1"), "LCeq 1");
    EXPECT_EQ (LogRowParserOld::translateName ("dB SPL Slow"), "SPL Slow");
    EXPECT_EQ (LogRowParserOld::translateName ("odd"), "odd");
}

TEST (LogReader, OldFormatFilesAreReadOneValuePerLine)
{
    ScopedUtc utc;
    ScopedFreshHome home;
    // The third line has two cells too many and still counts as a row; the last one has no time
    // and doesn't.
    const auto file = writeLog (home.getHome(), "old.txt",
                                "Sat Dec 12 12:00:01 2026\t95.5\tdBA LEQ 15\n"
                                "Sat Dec 12 12:00:01 2026\t80\tdB SPL Fast\n"
                                "Sat Dec 12 12:00:04 2026\t96.5\tdBA LEQ 15\tx\ty\n"
                                "garbage\n");
    auto parser = LogInterpreter::openFile (file.getFullPathName());
    ASSERT_NE (parser, nullptr);
    EXPECT_EQ (parser->getNumRows(), 3);
    ASSERT_EQ (parser->getNumMetrics(), 3);   // a new column whenever the name changes
    EXPECT_EQ (parser->getMetricName (0), "LAeq 15");
    EXPECT_EQ (parser->getMetricName (1), "SPL Fast");
    // The name goes LAeq 15, SPL Fast, LAeq 15, which makes three columns. The 96.5 of the third
    // line therefore lands in the third column, and the first holds 95.5 alone although both have
    // the same name.
    EXPECT_EQ (valuesOf (*parser, parser->getMetricId (0)), (std::vector<float> { 95.5f }));
}

// A clips file has no version line, so the number of columns and the name of the second one decide
// how it is read. Two of the cases have 21 columns and two have 22, which shows that the count
// alone isn't enough.
TEST (LogReader, ClipsFilesAreReadByTheirShape)
{
    ScopedUtc utc;
    ScopedFreshHome home;
    const juce::String v1 = "Time\tdB SPL Max (F)\tdBAmax(F)\tdBCmax(F)\tdB SPL Max (S)\tdBAmax(S)\tdBCmax(S)\tLeq 1\tLAeq 1\tLCeq 1\t"
                            "Leq 1 C-A\tLeq 10\tLAeq 10\tLCeq 10\tLeq 10 C-A\tdB FS Max\tClips\tAlarm 1\tAlarm 2\tLeq Reset";
    struct Case { juce::String columns; bool readable; };
    const Case cases[] = {
        { v1, true },                                                                   // 20: version 1
        { v1.replace ("Time\t", "Time\tPeak C Max\t"), true },                          // 21: version 2
        { v1.replace ("Time\t", "Time\t10EaZy LAeq 10\t"), true },                      // 21 with the meter: version 1
        { v1.replace ("Time\t", "Time\t10EaZy LAeq 10\tPeak C Max\t"), true },          // 22: version 2 with the meter
        { v1.replace ("Time\t", "Time\tPeak C Max\tX\t"), false },                      // 22 without the meter
        { v1.replace ("\tLeq Reset", ""), false },                                      // 19
    };
    for (const auto& c : cases)
    {
        const int cells = juce::StringArray::fromTokens (c.columns, "\t", "").size();
        juce::String row = "12/12/2026 12:00:01";
        // Cell 0 is the time. The extra columns are put in at the front, so the Clips cell is
        // counted from the end: 20 - 4 = 16 without them, 21 - 4 = 17 with one. Its star is what
        // isOverload() reports below.
        for (int i = 1; i < cells; ++i)
            row << "\t" << (i == cells - 4 ? "*" : "70.5");
        const auto file = writeLog (home.getHome(), "clips.txt", c.columns + "\n" + row + "\n");
        auto parser = LogInterpreter::openFile (file.getFullPathName());
        EXPECT_EQ (parser != nullptr, c.readable) << cells;
        if (parser != nullptr)
        {
            auto* iterator = parser->createMetricIterator (SPLMetricId::splAFast);
            ASSERT_NE (iterator, nullptr);
            ASSERT_TRUE (iterator->next());
            EXPECT_EQ (iterator->getValue(), 70.5f);
            EXPECT_TRUE (iterator->isOverload());
        }
    }
}

// The rows at :01 (overload) and :02 (Leq reset) fall outside the regular rhythm. Without them the
// times are :00, :05, :05 and :10, with gaps of 5, 0 and 5 s, so the interval is 5; the doubled
// time must not pull it down to 0.
TEST (LogReader, TheIntervalLeavesOutOverloadAndLeqResetRows)
{
    ScopedUtc utc;
    ScopedFreshHome home;
    juce::String text = "Log File Version:\t4\nAlarm 1:\t95 LAeq 10\nAlarm 2:\tn/a\n" + LogText::columnRow (10, false, 0, 0);
    // Builds a row of 21 cells: the time, 16 values with a decimal comma, the overload mark, two
    // empty alarm cells and the Leq reset mark.
    auto row = [] (const char* time, bool overload, bool reset)
    {
        juce::String r = time;
        for (int i = 0; i < 16; ++i)
            r << "\t1,5";
        return r + "\t" + (overload ? "*" : "") + "\t\t\t" + (reset ? "*" : "") + "\n";
    };
    text << row ("12/12/2026 12:00:00", false, false) << row ("12/12/2026 12:00:01", true, false)
         << row ("12/12/2026 12:00:02", false, true) << row ("12/12/2026 12:00:05", false, false)
         << row ("12/12/2026 12:00:05", false, false) << row ("12/12/2026 12:00:10", false, false);
    const auto file = writeLog (home.getHome(), "log.txt", text);
    auto parser = LogInterpreter::openFile (file.getFullPathName());
    ASSERT_NE (parser, nullptr);
    EXPECT_EQ (parser->getInterval(), 5);
    EXPECT_EQ (valuesOf (*parser, SPLMetricId::leq1).front(), 1.5f);
    // "n/a" in the header makes no alarm, so the second one isn't counted and its level reads as
    // 0.
    ASSERT_EQ (parser->getNumAlarms(), 1);
    EXPECT_EQ (parser->getAlarmLevel (0), 95);
    EXPECT_EQ (parser->getAlarmMetricId (0), SPLMetricId::laeqT);
    EXPECT_EQ (parser->getAlarmLevel (1), 0);
}

TEST (LogReader, MissingOrEmptyFilesGiveNoParser)
{
    ScopedFreshHome home;
    EXPECT_EQ (LogInterpreter::openFile (home.getHome().getChildFile ("none.txt").getFullPathName()), nullptr);
    // A header and a column row without any data row are not enough for openFile, while openLive
    // accepts a column row alone.
    const auto file = writeLog (home.getHome(), "blocks.txt", "Operator:\tx\n" + LogText::columnRow (10, false, 0, 0));
    EXPECT_EQ (LogInterpreter::openFile (file.getFullPathName()), nullptr);
}

TEST (LogReader, ALiveParserMadeBeforeTheFirstRowTellsEachRow)
{
    ScopedUtc utc;
    // The callbacks arrive on the parser's thread while the test polls from its own, hence the
    // atomics. onParserThread can't become true again after one call from elsewhere. The counter
    // is declared before the parser and so outlives it.
    struct Counter : ISPLLogger::ILogParser::Listener
    {
        void rowsAdded() override
        {
            ++rows;
            onParserThread = onParserThread && juce::Thread::getCurrentThread() != nullptr
                          && juce::Thread::getCurrentThread()->getThreadName() == "SPL log reader";
        }
        void parserFinished() override { finished = true; }
        std::atomic<int> rows { 0 };
        std::atomic<bool> finished { false }, onParserThread { true };
    } counter;
    auto parser = LogInterpreter::openLive (juce::StringArray (LogText::columnRow (10, false, 0, 0)));
    ASSERT_NE (parser, nullptr);
    parser->addListener (&counter);
    EXPECT_EQ (parser->getNumRows(), 0);
    juce::String row = "12/12/2026 12:00:00";
    for (int i = 0; i < 16; ++i)
        row << "\t2.5";
    row << "\t\t\t\t";
    for (int i = 1; i <= 3; ++i)
    {
        // The next row is added after the last one has been told, so the count shows one call per
        // row and not one for a batch. The wait gives up after 5 s, and the check then fails
        // instead of hanging.
        parser->addRow (row);
        const auto end = juce::Time::getMillisecondCounter() + 5000;
        while (counter.rows.load() < i && juce::Time::getMillisecondCounter() < end)
            juce::Thread::sleep (1);
        EXPECT_EQ (counter.rows.load(), i);
    }
    EXPECT_EQ (parser->getNumRows(), 3);
    EXPECT_TRUE (counter.onParserThread.load());
    // Leaving live mode ends the parser, but parserFinished() comes later from its thread, so this
    // is awaited as well.
    parser->setLive (false);
    const auto end = juce::Time::getMillisecondCounter() + 5000;
    while (! counter.finished.load() && juce::Time::getMillisecondCounter() < end)
        juce::Thread::sleep (1);
    EXPECT_TRUE (counter.finished.load());
}
