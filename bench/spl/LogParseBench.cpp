// Reading back a week-long SPL log (604,800 rows at 1 s): the time to parse it and the heap the
// parser holds for its rows.

#include "spl/LogInterpreter.h"
#include "spl/LogText.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace
{
/** Heap in use: small blocks and the large ones the allocator maps on their own. */
std::size_t heapInUse()
{
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

juce::File makeWeekLog()
{
    const auto file = juce::File::createTempFile (".txt");
    juce::FileOutputStream out (file, 1 << 20);
    out.writeText ("Log File Version:\t4\r\n\r\n" + LogText::columnRow (10, false, 0, 0), false, false, nullptr);
    const juce::int64 start = juce::Time (2026, 11, 12, 0, 0, 0, 0, true).toMilliseconds();
    for (int row = 0; row < 7 * 24 * 3600; ++row)
    {
        juce::String line = LogText::rowTime (start + (juce::int64) row * 1000);
        for (int cell = 0; cell < 16; ++cell)
            line << "\t" << LogText::level (60.0f + (float) ((row + cell) % 400) / 10.0f);
        line << (row % 1000 == 0 ? "\t*\t\t\t\r\n" : "\t\t\t\t\r\n");
        out.writeText (line, false, false, nullptr);
    }
    return file;
}

void parseWeekLog (benchmark::State& state)
{
    static const auto file = makeWeekLog();
    for (auto _ : state)
    {
        const auto before = heapInUse();
        auto parser = LogInterpreter::openFile (file.getFullPathName());
        const auto held = heapInUse() - before;
        if (parser == nullptr || parser->getNumRows() != 604800)
            state.SkipWithError ("the week did not read back");
        state.counters["rows"] = parser != nullptr ? parser->getNumRows() : 0;
        state.counters["held_MB"] = (double) held / (1024.0 * 1024.0);
        state.counters["file_MB"] = (double) file.getSize() / (1024.0 * 1024.0);
    }
}
}

BENCHMARK (parseWeekLog)->Iterations (1)->Unit (benchmark::kSecond);
