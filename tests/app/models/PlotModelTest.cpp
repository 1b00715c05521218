// The plot model: classification of its plot and which traces it can show.

#include "app/PlotModel.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
/** A graph whose active view is described by plain tables. */
class FakeGraph : public IPlotGraph
{
public:
    struct Plot { int kind; juce::String name; };

    juce::CriticalSection& getLock() override { return lock; }

    // An unknown id returns false and leaves kind and name untouched, which the last test uses for
    // a plot that does not exist.
    bool findPlotById (const juce::Uuid& id, int& kind, juce::String& name) override
    {
        const auto it = plots.find (id.toString());
        if (it == plots.end())
            return false;
        kind = it->second.kind;
        name = it->second.name;
        return true;
    }

    // The position is zero-based in the order of the shown list; a plot that is not shown gives
    // -1.
    int getShownPlotIndex (const juce::String& name) override { return shown.indexOf (name); }
    // No test fills traceNamesAll, so the names a model lists can only come from a request for
    // visible traces.
    juce::StringArray getTraceNames (bool visibleOnly) override { return visibleOnly ? visible : traceNamesAll; }
    // No trace object is ever handed out, so the filtering below rests on getTraceFacts alone.
    std::shared_ptr<ITrace> findTrace (const juce::String&) override { return {}; }

    bool getTraceFacts (const juce::String& name, TraceFacts& facts) override
    {
        const auto it = traces.find (name);
        if (it == traces.end())
            return false;
        facts = it->second;
        return true;
    }

    void bringTraceToFront (const juce::String& name) override { broughtToFront.add (name); }

    // A new juce::Uuid is random, so each added plot gets its own key even when kind and name
    // repeat.
    juce::Uuid addPlot (int kind, const juce::String& name)
    {
        juce::Uuid id;
        plots[id.toString()] = { kind, name };
        return id;
    }

    juce::CriticalSection lock;
    std::map<juce::String, Plot> plots;
    juce::StringArray shown, visible, traceNamesAll, broughtToFront;
    std::map<juce::String, TraceFacts> traces;
};

TEST (PlotModel, SpectrographShowsOnlyLiveSpectra)
{
    FakeGraph graph;
    const auto id = graph.addPlot (1, "Spectrograph1");
    graph.shown = { "Spectrograph1" };
    graph.visible = { "captured", "live", "liveAvg", "response", "unknown" };
    // "captured" and "live" differ only in the second fact, so that fact alone decides between
    // them.
    graph.traces["captured"] = { 1, false, 1 };
    graph.traces["live"] = { 1, true, 1 };
    graph.traces["liveAvg"] = { 4, true, 2 };
    graph.traces["response"] = { 2, true, 1 };

    PlotModel model (graph, id);
    juce::StringArray names;
    model.getShowableTraceNames (names);
    // "response" drops out by its first fact, 2, whereas 1 and 4 both pass as spectra. "unknown"
    // has no entry in traces, and a trace without facts is kept rather than hidden.
    EXPECT_EQ (names, juce::StringArray ({ "live", "liveAvg", "unknown" }));
    EXPECT_FALSE (model.isSpectrumPlot());
    EXPECT_FALSE (model.isResponsePlot());
    EXPECT_EQ (model.getPairPosition(), -1);
}

TEST (PlotModel, PairedPlotsShareTracesByPreferredPlot)
{
    FakeGraph graph;
    const auto first = graph.addPlot (0, "Spectrum1");
    const auto second = graph.addPlot (0, "Spectrum2");
    graph.shown = { "Magnitude1", "Spectrum2", "Spectrum1" };   // Spectrum2 is shown first
    graph.visible = { "prefersOne", "prefersTwo", "transfer" };
    graph.traces["prefersOne"] = { 1, false, 1 };
    graph.traces["prefersTwo"] = { 4, true, 2 };
    graph.traces["transfer"] = { 2, true, 1 };

    PlotModel plotOne (graph, first), plotTwo (graph, second);
    // The position follows the order on screen, not the number in the name or the order of
    // creation.
    EXPECT_EQ (plotOne.getPairPosition(), 2);
    EXPECT_EQ (plotTwo.getPairPosition(), 1);
    EXPECT_TRUE (plotOne.isSpectrumPlot());

    juce::StringArray names;
    plotOne.getShowableTraceNames (names);
    // The third fact picks the plot: 2 goes to the one at pair position 2, which is Spectrum1
    // here. "transfer" is no spectrum and appears in neither.
    EXPECT_EQ (names, juce::StringArray ({ "prefersTwo" }));
    // The same array is passed again and must be replaced, not appended to.
    plotTwo.getShowableTraceNames (names);
    EXPECT_EQ (names, juce::StringArray ({ "prefersOne" }));

    // With only one of the pair shown the plot is unpaired and takes both.
    graph.shown = { "Spectrum1" };
    // The model was not rebuilt, so pairing is worked out anew from the shown plots at each call.
    plotOne.getShowableTraceNames (names);
    EXPECT_EQ (names, juce::StringArray ({ "prefersOne", "prefersTwo" }));
    EXPECT_EQ (plotOne.getPairPosition(), -1);
}

TEST (PlotModel, ClassesByPlotKind)
{
    struct Case { int kind; const char* name; bool spectrum, response; };
    const Case cases[] {
        { 0, "Spectrum1", true, false }, { 2, "Magnitude1", false, true }, { 3, "Phase2", false, true },
        { 1, "Spectrograph1", false, false }, { 7, "Coherence", false, false }
    };

    FakeGraph graph;
    graph.visible = { "tf", "spectrum" };
    graph.traces["tf"] = { 8, true, 1 };
    graph.traces["spectrum"] = { 1, true, 1 };
    for (const auto& c : cases)
    {
        // Nothing is listed as shown, so pairing plays no part and the plot's kind decides.
        PlotModel model (graph, graph.addPlot (c.kind, c.name));
        EXPECT_EQ (model.isSpectrumPlot(), c.spectrum) << c.name;
        EXPECT_EQ (model.isResponsePlot(), c.response) << c.name;

        juce::StringArray names;
        model.getShowableTraceNames (names);
        // The first fact 8 counts as a response, like the 2 used above, so only kinds 2 and 3 may
        // list "tf".
        EXPECT_EQ (names.contains ("tf"), c.response) << c.name;
    }

    // A fresh random id matches no plot: the model belongs to no class but still passes
    // bringTraceToFront on to the graph.
    PlotModel missing (graph, juce::Uuid());
    EXPECT_FALSE (missing.isSpectrumPlot());
    missing.bringTraceToFront ("spectrum");
    EXPECT_EQ (graph.broughtToFront, juce::StringArray ({ "spectrum" }));
}
}
