#pragma once

#include "graph/CGraphMgr.h"

#include <juce_core/juce_core.h>

#include <memory>

class CGraph;

/** The base of the live and impulse mode components: it owns the mode's graph, named
    "<n>:<name>" from one counter shared by every controller of the process (so the first live
    graph is "1:GraphLive"), registered in the controller's own registry and in the
    process-wide one, and offers the layout operations the control bar and the commands use on
    the graph's active view.

    Message thread. The operations reach the active view through the graph's lock and release
    it before they return; none holds it while it calls the data manager. */
class GraphViewController
{
public:
    explicit GraphViewController (const juce::String& name);
    /** Deletes the graph (it leaves both registries), then the own registry. */
    virtual ~GraphViewController();

    /** Shown plots of the active view (at least one). */
    virtual void setNumPlots (int n);
    /** Shows the kind at that shown position; a negative index does nothing. */
    virtual void setPlotKindAt (int kind, int index);
    /** The live impulse response wanted (on) and its kind (4 linear, 5 log, 6 ETC): shown only
        while a magnitude or phase plot shows; the data manager computes it for every live
        transfer function exactly then. */
    virtual void setLiveIRVisible (bool on, int kind);
    /** The T60 markers of "IRLog1", "IRLog2", "IRETC1" and "IRETC2". */
    virtual void setImpulseDecayOverlay (bool on);
    /** The time-integration display of the same plots. */
    virtual void setImpulseDecayOnly (bool on);
    /** Nothing here; the live view clears its captured traces. */
    virtual void clearTraces();
    /** Nothing here; the live view loads a captured trace from its file into the view. */
    virtual void restoreTrace (const juce::String& filePath, int preferredPlot, float dbOffset,
                               const juce::String& weightingName, bool inverted);

    /** Every captured trace of the active view takes the data manager's data of its id again,
        keeping its weighting curve, dB offset, preferred plot and inversion; then the trace
        stacks are refreshed. */
    void refreshCapturedTraces();

    CGraph* getGraph() const noexcept { return graph.get(); }
    /** The registry holding only this controller's graph. */
    CGraphMgr& getGraphMgr() noexcept { return registry; }

private:
    CGraphMgr registry;
    std::unique_ptr<CGraph> graph;

    JUCE_DECLARE_NON_COPYABLE (GraphViewController)
};
