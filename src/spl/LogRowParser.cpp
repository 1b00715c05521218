/*
 * Splits log lines into cells and stores them as rows of numbers and marks. The current format
 * takes its layout from the column row: setColumns matches the names against a table of rules, and
 * parseRow then goes by position alone. Old logs have no column row; a line names its own metric,
 * and columns are added as names appear. createLogRowParser picks the parser, and prepareRows has
 * to come after the column setup and before the first row is appended. Each parser owns the
 * iterators it creates until they are released.
 */
#include "spl/LogRowParser.h"

#include "app/Numbers.h"
#include "spl/ISPLMetric.h"
#include "spl/LogMetricIterator.h"
#include "spl/LogTimes.h"

#include <algorithm>
#include <cstring>

namespace
{
enum class Rule { equal, wildcard, leqWildcard, difference, trimmedEqual };

struct ColumnRule
{
    const char* pattern;
    int id;
    const char* keptName;   // nullptr: the column's own name
    Rule rule;
};

// The first matching row wins, so order matters: "Leq 1" has to stand before "Leq *", or it would
// get the general id. Several spellings share one id and kept name, so "dBAmax(F)" and "SPL A Fast
// Max" both become "SPL A Fast"; with nullptr, a name such as "LAeq 10" keeps its number.
const ColumnRule columnRules[] = {
    { "Time", ILogRowParser::timeColumn, "", Rule::equal },
    { "10EaZy L?eq *", ILogRowParser::calibratedColumn, nullptr, Rule::wildcard },
    { "Peak C Max", SPLMetricId::peakC, "Peak C", Rule::equal },
    { "SPL Fast Max", SPLMetricId::splFast, "SPL Fast", Rule::equal },
    { "dB SPL Max (F)", SPLMetricId::splFast, "SPL Fast", Rule::equal },
    { "SPL A Fast Max", SPLMetricId::splAFast, "SPL A Fast", Rule::equal },
    { "dBAmax(F)", SPLMetricId::splAFast, "SPL A Fast", Rule::equal },
    { "SPL C Fast Max", SPLMetricId::splCFast, "SPL C Fast", Rule::equal },
    { "dBCmax(F)", SPLMetricId::splCFast, "SPL C Fast", Rule::equal },
    { "SPL Slow Max", SPLMetricId::splSlow, "SPL Slow", Rule::equal },
    { "dB SPL Max (S)", SPLMetricId::splSlow, "SPL Slow", Rule::equal },
    { "SPL A Slow Max", SPLMetricId::splASlow, "SPL A Slow", Rule::equal },
    { "dBAmax(S)", SPLMetricId::splASlow, "SPL A Slow", Rule::equal },
    { "SPL C Slow Max", SPLMetricId::splCSlow, "SPL C Slow", Rule::equal },
    { "dBCmax(S)", SPLMetricId::splCSlow, "SPL C Slow", Rule::equal },
    { "Leq 1", SPLMetricId::leq1, "Leq 1", Rule::equal },
    { "LAeq 1", SPLMetricId::laeq1, "LAeq 1", Rule::equal },
    { "LCeq 1", SPLMetricId::lceq1, "LCeq 1", Rule::equal },
    { "Leq 1 C-A", ILogRowParser::leq1DifferenceColumn, "Leq 1 C-A", Rule::difference },
    { "Leq *", SPLMetricId::leqT, nullptr, Rule::leqWildcard },
    { "LAeq *", SPLMetricId::laeqT, nullptr, Rule::leqWildcard },
    { "LCeq *", SPLMetricId::lceqT, nullptr, Rule::leqWildcard },
    { "Leq * C-A", ILogRowParser::leqTDifferenceColumn, "Leq T C-A", Rule::difference },
    { "dB FS Max", ILogRowParser::fsPeakColumn, "", Rule::equal },
    { "Overloads", ILogRowParser::overloadsColumn, "Overloads", Rule::equal },
    { "Clips", ILogRowParser::overloadsColumn, "Overloads", Rule::equal },
    { "Alarm 1", ILogRowParser::alarm1Column, "", Rule::equal },
    { "Alarm 2", ILogRowParser::alarm2Column, "", Rule::equal },
    { "Leq Reset", ILogRowParser::leqResetColumn, "Leq Reset", Rule::trimmedEqual },
};

bool matches (const ColumnRule& rule, const juce::String& name)
{
    switch (rule.rule)
    {
        case Rule::equal: return name == rule.pattern;
        case Rule::wildcard: return name.matchesWildcard (rule.pattern, true);
        case Rule::leqWildcard:
            // "Leq Reset" also fits the pattern "Leq *", so it is kept out here and falls through
            // to its own rule at the end of the table. Wildcards ignore case; the equal rules
            // don't.
            return name.matchesWildcard (rule.pattern, true) && ! name.contains ("C-A") && ! name.startsWith ("Leq Reset");
        case Rule::difference: return name.startsWith ("Leq ") && name.contains ("C-A");
        case Rule::trimmedEqual: return name.trimEnd() == rule.pattern;
    }
    return false;
}

// Doubles as the test for a mark column: 0 means the cells of this column aren't marks.
std::uint8_t markOf (int id)
{
    switch (id)
    {
        case ILogRowParser::overloadsColumn: return LogRows::overload;
        case ILogRowParser::alarm1Column: return LogRows::alarm1;
        case ILogRowParser::alarm2Column: return LogRows::alarm2;
        case ILogRowParser::leqResetColumn: return LogRows::leqReset;
        default: return 0;
    }
}

/** The cell's number (a decimal comma read as a point), rounded to float; 0 when none. */
float readNumber (const juce::String& cell)
{
    return (float) vantor::Numbers::parseLeadingDouble (cell.replaceCharacter (',', '.'));
}

// Erasing the owning pointer deletes the iterator; an address that isn't in the list changes
// nothing.
template <typename Iterators>
void releaseFrom (Iterators& iterators, ISPLLogger::ILogParser::ILogMetricIterator* iterator)
{
    iterators.erase (std::remove_if (iterators.begin(), iterators.end(), [iterator] (const auto& owned) { return owned.get() == iterator; }),
                     iterators.end());
}
}

// A tab inside quotes doesn't split, the quotes stay in the cell, and only the same quote
// character closes them; an unclosed one takes the rest of the line. Empty cells are kept, since
// callers go by position and count: "a", tab, tab, "b" gives three cells, and an empty line gives
// one.
juce::StringArray splitLogCells (const juce::String& line)
{
    // Tabs and quotes are ASCII, so the UTF-8 bytes are split as they are (one pass).
    const char* text = line.toRawUTF8();
    auto end = text + std::strlen (text);
    while (end > text && (end[-1] == '\n' || end[-1] == '\r'))
        --end;
    juce::StringArray cells;
    char quote = 0;
    const char* start = text;
    for (auto p = text; p < end; ++p)
    {
        if (quote != 0)
        {
            if (*p == quote)
                quote = 0;
        }
        else if (*p == '"' || *p == '\'')
        {
            quote = *p;
        }
        else if (*p == '\t')
        {
            cells.add (juce::String::fromUTF8 (start, (int) (p - start)));
            start = p + 1;
        }
    }
    cells.add (juce::String::fromUTF8 (start, (int) (end - start)));
    return cells;
}

//==============================================================================
LogRowParser::LogRowParser (int logVersion) : version (logVersion) {}

void LogRowParser::setColumns (const juce::String& columnRow)
{
    names.clear();
    ids.clear();
    valueSlots.clear();
    valueCount = 0;
    int nextUnknown = unknownColumn;
    for (const auto& name : splitLogCells (columnRow))
    {
        const auto rule = std::find_if (std::begin (columnRules), std::end (columnRules), [&] (const ColumnRule& r) { return matches (r, name); });
        int id;
        if (rule != std::end (columnRules))
        {
            id = rule->id;
            names.add (rule->keptName != nullptr ? juce::String (rule->keptName) : name);
        }
        else if (name.isNotEmpty())
        {
            // Counting up gives each unknown column an id of its own, so its values can still be
            // asked for.
            id = nextUnknown++;
            names.add (name);
        }
        else
        {
            // No id is stored for an empty name, so it isn't part of the cell count that parseRow
            // insists on.
            continue;
        }
        ids.push_back (id);
        // -1 stands for a column without a stored value. The names Time, Peak C Max, Overloads,
        // LAeq 1 give the slots -1, 0, -1, 1 and a valueCount of 2. ids, names and valueSlots must
        // stay equally long, as one index serves all three.
        valueSlots.push_back (id == timeColumn || markOf (id) != 0 ? -1 : valueCount++);
    }
    scratch.assign ((size_t) valueCount, 0.0f);
}

void LogRowParser::prepareRows (LogRows& rows) const
{
    rows.setValueColumns (valueCount);
}

int LogRowParser::getColumnId (int index) const
{
    return juce::isPositiveAndBelow (index, (int) ids.size()) ? ids[(size_t) index] : 0;
}

bool LogRowParser::parseRow (const juce::String& line, LogRows& rows)
{
    const auto cells = splitLogCells (line);
    // Cells belong to columns by position, so a line with too many or too few is dropped whole
    // rather than read into the wrong columns.
    if (cells.size() != (int) ids.size() || ids.empty())
        return false;
    juce::int64 time = 0;
    std::uint8_t marks = 0;
    for (int i = 0; i < cells.size(); ++i)
    {
        const int id = ids[(size_t) i];
        if (id == timeColumn)
            time = LogTimes::parseLogTime (cells[i]);
        else if (const auto mark = markOf (id))
            marks |= cells[i] == "*" ? mark : 0;
        else
            scratch[(size_t) valueSlots[(size_t) i]] = readNumber (cells[i]);
    }
    rows.append (time, scratch.data(), marks);
    return true;
}

ISPLLogger::ILogParser::ILogMetricIterator* LogRowParser::createMetricIterator (int metricId, const LogRows& rows,
                                                                                 const juce::CriticalSection* lock)
{
    const auto column = std::find (ids.begin(), ids.end(), metricId);
    // Time and mark columns have slot -1 and so give null, like an id this log doesn't have.
    if (column == ids.end() || valueSlots[(size_t) (column - ids.begin())] < 0)
        return nullptr;
    const bool overloads = std::find (ids.begin(), ids.end(), (int) overloadsColumn) != ids.end();
    const bool resets = std::find (ids.begin(), ids.end(), (int) leqResetColumn) != ids.end();
    iterators.push_back (std::make_unique<LogMetricIterator> (rows, valueSlots[(size_t) (column - ids.begin())], overloads, resets, lock));
    return iterators.back().get();
}

void LogRowParser::releaseMetricIterator (ISPLLogger::ILogParser::ILogMetricIterator* iterator)
{
    releaseFrom (iterators, iterator);
}

//==============================================================================
juce::String LogRowParserOld::translateName (const juce::String& oldName)
{
    static const std::pair<const char*, const char*> table[] = {
        { "dB SPL Fast", "SPL Fast" }, { "dBA SPL Fast", "SPL A Fast" }, { "dBC SPL Fast", "SPL C Fast" },
        { "dB SPL Slow", "SPL Slow" }, { "dBA SPL Slow", "SPL A Slow" }, { "dBC SPL Slow", "SPL C Slow" },
        { "dB LEQ 1", "Leq 1" }, { "dBA LEQ 1", "LAeq 1" }, { "dBC LEQ 1", "LCeq 1" },
        { "dB LEQ *", "Leq " }, { "dBA LEQ *", "LAeq " }, { "dBC LEQ *", "LCeq " }, { "dBFS", "" }
    };
    for (const auto& [old, used] : table)
    {
        const juce::String pattern (old);
        if (! pattern.containsChar ('*'))
        {
            if (oldName == pattern)
                return used;
            continue;
        }
        if (! oldName.matchesWildcard (pattern, true) || oldName.equalsIgnoreCase (pattern.replace ("*", "1")))
            continue;
        const int minutes = oldName.fromLastOccurrenceOf (" ", false, false).getIntValue();
        if (minutes != 0)
            return juce::String (used) + juce::String (minutes);
    }
    return oldName;
}

// An old row holds a single value; the column id stored with it tells which metric it belongs to.
void LogRowParserOld::prepareRows (LogRows& rows) const
{
    rows.setValueColumns (1);
}

int LogRowParserOld::getColumnId (int index) const
{
    return juce::isPositiveAndBelow (index, (int) ids.size()) ? ids[(size_t) index] : 0;
}

namespace
{
struct OldLine
{
    juce::int64 time = 0;
    float value = 0.0f;
    juce::String name;
};

// Serves both to parse a row and to recognise the format, so it demands 3 or 5 cells, beginning
// with time, value and name, and a time and value above 0. A value cell without a number reads as
// 0 and so fails.
bool readOldLine (const juce::String& line, OldLine& out)
{
    const auto cells = splitLogCells (line);
    if (cells.size() != 3 && cells.size() != 5)
        return false;
    out.value = readNumber (cells[1]);
    out.time = LogTimes::parseOldLogTime (cells[0]);
    out.name = cells[2];
    return out.value > 0.0f && out.time > 0 && out.name.isNotEmpty();
}
}

bool LogRowParserOld::parseRow (const juce::String& line, LogRows& rows)
{
    OldLine read;
    if (! readOldLine (line, read))
        return false;
    const auto name = translateName (read.name);
    // Only the latest name is compared, so a change of metric opens a new column. With n for
    // unknownColumn, the names A, A, B, A get the ids n, n, n+1, n+2: the last A doesn't rejoin
    // the first.
    if (ids.empty() || names[names.size() - 1] != name)
    {
        ids.push_back (ids.empty() ? (int) unknownColumn : ids.back() + 1);
        names.add (name);
    }
    rows.append (read.time, &read.value, 0, ids.back());
    return true;
}

ISPLLogger::ILogParser::ILogMetricIterator* LogRowParserOld::createMetricIterator (int metricId, const LogRows& rows,
                                                                                    const juce::CriticalSection* lock)
{
    if (std::find (ids.begin(), ids.end(), metricId) == ids.end())
        return nullptr;
    iterators.push_back (std::make_unique<LogMetricIteratorOld> (rows, metricId, lock));
    return iterators.back().get();
}

void LogRowParserOld::releaseMetricIterator (ISPLLogger::ILogParser::ILogMetricIterator* iterator)
{
    releaseFrom (iterators, iterator);
}

bool isOldLogLine (const juce::String& line)
{
    OldLine read;
    return readOldLine (line, read);
}

//==============================================================================
std::unique_ptr<ILogRowParser> createLogRowParser (int version, const juce::String& columnRow)
{
    // With no version from the header the column names decide: a Clips column means 1, or 2 if
    // Peak C Max is there too. Other logs keep 0 and pass by the shape check below.
    if (version == 0 && columnRow.isNotEmpty() && columnRow.contains ("Clips"))
        version = columnRow.contains ("Peak C Max") ? 2 : 1;
    if (version == -1)
        return std::make_unique<LogRowParserOld>();
    if (version == 1 || version == 2)
    {
        const auto cells = splitLogCells (columnRow);
        if (cells[0] != "Time" || cells.size() < 20 || cells.size() > 22)
            return nullptr;
        const bool calibrated = cells[1].startsWith ("10EaZy");
        // The cell count overrides the version passed in. A plain layout has 20 cells for 1 and 21
        // for 2, and a calibrated column in second place can add one: 21 cells mean 1 with it and
        // 2 without, while 22 are accepted only with it.
        const int shapeVersion = cells.size() == 20 ? 1 : cells.size() == 21 ? (calibrated ? 1 : 2) : 2;
        if (cells.size() == 22 && ! calibrated)
            return nullptr;
        version = shapeVersion;
    }
    auto parser = std::make_unique<LogRowParser> (version);
    parser->setColumns (columnRow);
    return parser;
}
