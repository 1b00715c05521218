#pragma once

#include <juce_core/juce_core.h>

#include <memory>

class ITrace;

/** What a plot model reads from the graph it belongs to: the active view's plots and
    traces. The graph stack implements it over its active view; the plot model holds the
    graph's lock (getLock) around every use, so the answers of one call stay consistent. */
class IPlotGraph
{
public:
    /** What decides in which plots a trace may show. */
    struct TraceFacts
    {
        int kindFlag = 0;        // 1 spectrum, 2 transfer function, 4 and 8 their live averages, 16 impulse
        bool live = false;       // a running measurement's trace, not a captured one
        int preferredPlot = 1;   // 1 or 2: which plot of a pair it prefers
    };

    virtual ~IPlotGraph() = default;

    /** The lock that guards the graph's views, their plots and traces. */
    virtual juce::CriticalSection& getLock() = 0;
    /** The active view's plot with that id: its kind (0 spectrum, 1 spectrograph,
        2 magnitude, 3 phase, others above) and name; false when there is none. */
    virtual bool findPlotById (const juce::Uuid& plotId, int& kind, juce::String& name) = 0;
    /** The position of the named plot among the plots the active view shows, or -1. */
    virtual int getShownPlotIndex (const juce::String& plotName) = 0;
    /** The names of the active view's traces; only the visible ones when asked. */
    virtual juce::StringArray getTraceNames (bool visibleOnly) = 0;
    /** The trace of that name in the active view, empty when none. */
    virtual std::shared_ptr<ITrace> findTrace (const juce::String& name) = 0;
    /** false when the active view has no trace of that name. */
    virtual bool getTraceFacts (const juce::String& name, TraceFacts& facts) = 0;
    /** Moves the trace to the front of its list in the active view. */
    virtual void bringTraceToFront (const juce::String& name) = 0;
};
