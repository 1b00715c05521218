#pragma once

#include <juce_core/juce_core.h>

class CGraph;
class CGraphView;

/** Holds a graph's lock and the graph's view of a name ("ActiveView" and the other special
    names included; null when the graph has none) for its lifetime, so that the view can be
    used without the render thread changing it meanwhile. Whoever held the view may have
    changed what it shows: the graph draws a frame once the lookup ends. */
class ScopedPlotLookup
{
public:
    ScopedPlotLookup (CGraph& graph, const juce::String& viewName);
    ~ScopedPlotLookup();

    CGraphView* getView() const noexcept { return view; }
    CGraphView* operator->() const noexcept { return view; }
    explicit operator bool() const noexcept { return view != nullptr; }

private:
    CGraph& graph;
    const juce::ScopedLock graphLock;
    CGraphView* const view;

    JUCE_DECLARE_NON_COPYABLE (ScopedPlotLookup)
};
