// What the trace trees cost: colours read once per trace file, a paint that costs what its
// visible rows cost, a folder filled by thousands of reports with one sort, and the stack
// layout over thousands of open rows.

#include "traces/CTraceFile.h"
#include "ui/library/TraceDirectoryModel.h"
#include "ui/library/TraceTreeView.h"
#include "ui/library/TreeViewComposite.h"
#include "ui/widgets/IconFactory.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int bigCount = 5000;
constexpr int smallCount = 50;

juce::File benchLibrary()
{
    static const auto folder = [] {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vantor-tree-bench");
        f.deleteRecursively();
        f.getChildFile ("Spectrum").createDirectory();
        return f;
    }();
    return folder;
}

void writeTraceHeader (const juce::File& file, int i)
{
    TraceFileWriter out;
    for (auto c : juce::String ("WEXOREF!"))
        out.writeByte ((uint8_t) c);
    out.writeFloat (1.0f);
    out.writeInt32 (CTraceFile::headerSize);
    CTraceFile::InfoBlock block;
    block.name = file.getFileNameWithoutExtension();
    block.red = (float) (i % 7) / 7.0f;
    block.write (out);
    file.replaceWithData (out.getBytes().data(), out.getBytes().size());
}

/** A folder of count trace files with headers, made once. */
juce::String traceFolder (const juce::String& name, int count)
{
    auto folder = benchLibrary().getChildFile ("Spectrum").getChildFile (name);
    if (! folder.isDirectory())
    {
        folder.createDirectory();
        for (int i = 0; i < count; ++i)
            writeTraceHeader (folder.getChildFile ("Trace " + juce::String (i).paddedLeft ('0', 5) + ".srf"), i);
    }
    return folder.getFullPathName();
}

std::unique_ptr<TraceDirectoryModel> traces;   // made and deleted by main

TraceDirectoryModel& model()
{
    if (traces == nullptr)
    {
        traces = std::make_unique<TraceDirectoryModel>();
        traces->setProperty (ITraceDirectoryModel::traceSearchPath, benchLibrary().getFullPathName());
    }
    return *traces;
}

/** A tree over the folder, filled once its scanner has reported every file. */
std::unique_ptr<TraceTreeView> filledTree (const juce::String& folder, int count)
{
    static IconFactory icons;
    auto tree = std::make_unique<TraceTreeView> (1);
    tree->setIcons (icons);
    tree->setVisible (true);   // rows get their components only in a visible tree
    tree->setModel (&model());
    tree->setRootFolder (folder);
    tree->setSize (300, 600);
    auto end = juce::Time::getMillisecondCounter() + 60000;
    while (tree->getNumRowsInTree() < count && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    return tree;
}

void paintTree (TraceTreeView& tree)
{
    juce::Image image (juce::Image::ARGB, tree.getWidth(), tree.getHeight(), true);
    juce::Graphics g (image);
    tree.paintEntireComponent (g, false);
}

/** Paints every row of a fresh 5,000-file tree twice: the second pass reads no header. */
void BM_ColoursReadOncePerFile (benchmark::State& state)
{
    auto tree = filledTree (traceFolder ("Big", bigCount), bigCount);
    juce::Image image (juce::Image::ARGB, 300, 22, true);
    juce::Graphics g (image);
    int firstReads = 0, secondReads = 0;
    for (auto _ : state)
    {
        for (int pass = 0; pass < 2; ++pass)
        {
            auto before = tree->getColourReadCount();
            for (int i = 0; i < tree->getNumRowsInTree(); ++i)
                tree->getItemOnRow (i)->paintItem (g, 300, 22);
            (pass == 0 ? firstReads : secondReads) = tree->getColourReadCount() - before;
        }
    }
    state.counters["rows"] = tree->getNumRowsInTree();
    state.counters["firstPaintReads"] = firstReads;
    state.counters["secondPaintReads"] = secondReads;
}

/** A paint of the tree's visible rows: the 5,000-row tree scrolled to its middle against a
    50-row tree; the ratio of the two is the figure. */
void BM_PaintTree (benchmark::State& state)
{
    auto count = (int) state.range (0);
    auto tree = filledTree (traceFolder (count == bigCount ? "Big" : "Small", count), count);
    tree->getViewport()->setViewPosition (0, count * 22 / 2);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    paintTree (*tree);   // colours read
    for (auto _ : state)
        paintTree (*tree);
    state.counters["rows"] = tree->getNumRowsInTree();
    state.counters["rowComponents"] = tree->getViewport()->getViewedComponent()->getNumChildComponents();
}

/** A folder item filled by the scanner's 5,000 reports (one sort after the delivery). */
void BM_FillFolderItem (benchmark::State& state)
{
    auto folder = traceFolder ("Big", bigCount);
    auto tree = filledTree (folder, bigCount);   // the scanner knows every file now
    for (auto _ : state)
    {
        TraceTreeViewItem item (*tree, folder);
        item.setModel (&model());   // replays the 5,000 known files as reports
        item.sortChildren();        // what the coalesced update runs once
        benchmark::DoNotOptimize (item.getNumSubItems());
    }
}

/** One sort of a folder item's 5,000 rows by the user's order. */
void BM_SortFolderItem (benchmark::State& state)
{
    auto tree = filledTree (traceFolder ("Big", bigCount), bigCount);
    auto* root = dynamic_cast<TraceTreeViewItem*> (tree->getRootItem());
    for (auto _ : state)
        root->sortChildren();
}

/** The stack layout over a tree of 5,000 open rows and a small one. */
void BM_LayoutTrees (benchmark::State& state)
{
    auto big = filledTree (traceFolder ("Big", bigCount), bigCount);
    auto small = filledTree (traceFolder ("Small", smallCount), smallCount);
    TreeViewComposite composite;
    composite.addTree (*small);
    composite.addTree (*big);
    composite.setSize (300, 600);
    for (auto _ : state)
        composite.layoutTrees();
    state.counters["rows"] = big->getNumRowsInTree() + small->getNumRowsInTree();
    composite.removeAllTrees();
}
}

BENCHMARK (BM_ColoursReadOncePerFile)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (BM_PaintTree)->Arg (smallCount)->Arg (bigCount)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_FillFolderItem)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SortFolderItem)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_LayoutTrees)->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    // The trees and the scanners' reports need the framework's message manager.
    juce::ScopedJuceInitialiser_GUI framework;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    traces.reset();
    benchLibrary().deleteRecursively();
    return 0;
}
