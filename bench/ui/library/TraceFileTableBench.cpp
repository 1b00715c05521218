// The averaging dialog's table over a folder of 200 trace files: a repaint reads no header
// after the first, and a scroll step (one row down, then a paint) with the icons costs within
// twice the same step without them.

#include "traces/CTraceFile.h"
#include "ui/library/TraceFileTable.h"
#include "ui/widgets/IconFactory.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int fileCount = 200;
constexpr int rowHeight = 22;

/** A folder of 200 trace files with headers of seven colours, made once. */
juce::File traceFolder()
{
    static const auto folder = [] {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vantor-average-table-bench");
        f.deleteRecursively();
        f.createDirectory();
        for (int i = 0; i < fileCount; ++i)
        {
            TraceFileWriter out;
            for (auto c : juce::String ("WEXOREF!"))
                out.writeByte ((uint8_t) c);
            out.writeFloat (1.0f);
            out.writeInt32 (CTraceFile::headerSize);
            CTraceFile::InfoBlock block;
            block.name = "Position " + juce::String (i);
            block.red = (float) (i % 7) / 7.0f;
            block.write (out);
            const auto file = f.getChildFile ("Position " + juce::String (i).paddedLeft ('0', 3) + ".srf");
            file.replaceWithData (out.getBytes().data(), out.getBytes().size());
        }
        return f;
    }();
    return folder;
}

/** The dialog's table (200 x 280) over the folder, with or without the trace icons, once its
    scan has listed every file. */
std::unique_ptr<TraceFileTable> filledTable (bool withIcons)
{
    static IconFactory icons;
    auto table = std::make_unique<TraceFileTable>();
    table->setBounds (0, 0, 200, 280);
    table->setVisible (true);
    if (withIcons)
        table->setIconFactory (&icons);
    table->setFolderAndFilter (traceFolder().getFullPathName(), "*.srf");
    const auto end = juce::Time::getMillisecondCounter() + 60000;
    while ((table->isScanning() || table->getNumRows() < fileCount) && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    table->updateContent();
    return table;
}

void paintTable (TraceFileTable& table, juce::Image& image)
{
    juce::Graphics g (image);
    table.paintEntireComponent (g, false);
}

/** Repaints of the table as it stands: the first paint reads the visible rows' headers, the
    later ones none. */
void BM_RepaintAveragingTable (benchmark::State& state)
{
    auto table = filledTable (true);
    juce::Image image (juce::Image::ARGB, table->getWidth(), table->getHeight(), true);
    paintTable (*table, image);
    const int firstPaintReads = table->getHeaderReads();
    for (auto _ : state)
        paintTable (*table, image);
    state.counters["rows"] = table->getNumRows();
    state.counters["firstPaintReads"] = firstPaintReads;
    state.counters["laterReads"] = table->getHeaderReads() - firstPaintReads;
}

/** A scroll step: one row down (back to the top at the end), then a paint; with the icons
    (argument 1) and without them (0). The ratio of the two is the figure. */
void BM_ScrollAveragingTable (benchmark::State& state)
{
    auto table = filledTable (state.range (0) != 0);
    juce::Image image (juce::Image::ARGB, table->getWidth(), table->getHeight(), true);
    auto* viewport = table->getViewport();
    const int lastTop = fileCount * rowHeight - viewport->getViewHeight();
    // A first pass over every row reads each header once, as a user's first scroll does.
    for (int top = 0; top <= lastTop; top += rowHeight)
    {
        viewport->setViewPosition (0, top);
        paintTable (*table, image);
    }
    const int readsBefore = table->getHeaderReads();
    int top = 0;
    for (auto _ : state)
    {
        top = top + rowHeight > lastTop ? 0 : top + rowHeight;
        viewport->setViewPosition (0, top);
        paintTable (*table, image);
    }
    state.counters["readsWhileScrolling"] = table->getHeaderReads() - readsBefore;
    state.SetLabel (state.range (0) != 0 ? "with icons" : "without icons");
}
}

BENCHMARK (BM_RepaintAveragingTable)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_ScrollAveragingTable)->Arg (1)->Arg (0)->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    // The table's scan reports to the message thread.
    juce::ScopedJuceInitialiser_GUI framework;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    traceFolder().deleteRecursively();
    return 0;
}
