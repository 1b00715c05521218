#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class CGraph;
class CGraphView;

/** The directory through which everything outside the graph stack finds a graph: by name
    (ignoring case), the special names "ActiveGraph", "ActiveSpectrum", "ActiveResponse" and
    "ActiveImpulse", the graph showing a trace, the graph having a view. One process-wide
    registry (getInstance) and one in each graph view controller. It keeps the graphs' render
    scale in step with the display the watched window is on.

    A registry never owns graphs; a graph leaves every registry first thing in its destructor.
    Thread-safe: lookups come from the message thread and remote-API threads; the registry's
    lock comes before a graph's. */
class CGraphMgr : public juce::ComponentListener
{
public:
    CGraphMgr();
    ~CGraphMgr() override;

    /** The process-wide registry, made on first use; it also becomes the data manager's way
        to the graphs. */
    static CGraphMgr* getInstance();
    /** Deletes it (shutdown, after the measurements are stopped). */
    static void deleteInstance();

    /** Every graph of the process-wide registry draws a frame, soon after (any thread; nothing
        when there is no registry then). */
    static void repaintEveryGraph();

    bool addGraph (CGraph* graph);
    void removeGraph (CGraph* graph);
    CGraph* findGraph (const juce::String& name);
    juce::StringArray getGraphNames();
    juce::String getActiveGraphName();
    CGraph* findActiveSpectrumGraph() { return findActiveGraphOfKind (1); }
    CGraph* findActiveResponseGraph() { return findActiveGraphOfKind (2); }
    CGraph* findActiveImpulseGraph() { return findActiveGraphOfKind (16); }
    /** The graph whose "ActiveView" lists the trace id (ignoring case). */
    CGraph* findGraphWithTrace (const juce::String& traceId);
    CGraph* findGraphWithView (const juce::String& viewName);
    juce::StringArray getTraceNamesOfGraph (const juce::String& graphName);
    juce::String getActiveTraceName();
    bool liveViewShowsPlotKind (int plotKind);
    int getImpulseViewPlotCount();
    /** Adds the listener to the "IRMaster" plot of the graph's "ViewImpulse", once, at the end. */
    bool addImpulseMasterListener (const juce::String& graphName, class IPlotListener* listener);

    /** Adds the widget to the named plot of the graph's "ViewImpulse" in that role, with the
        listener (when given) on the widget; false when the plot is missing or the widget null. */
    bool addImpulsePlotWidget (const juce::String& graphName, const juce::String& plotName, int role,
                               class IWidgetListener* listener, std::shared_ptr<class IWidget> widget);

    void setWatchedComponent (juce::Component* component);
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void reassessRenderingScale();
    /** Hands the scale to every graph when it differs from the last one. */
    void applyRenderScale (float scale);
    float getRenderScale() const;

private:
    CGraph* findActiveGraphOfKind (int kindFlag);
    /** Runs the change on the named plot of the graph's "ViewImpulse" under the graph's lock;
        false when there is none. */
    bool withImpulsePlot (const juce::String& graphName, const juce::String& plotName,
                          const std::function<void (class CGraphPlot&)>& change);

    juce::CriticalSection lock;
    std::vector<CGraph*> graphs;
    juce::Component::SafePointer<juce::Component> watched;
    float renderScale = 1.0f;

    JUCE_DECLARE_WEAK_REFERENCEABLE (CGraphMgr)
    JUCE_DECLARE_NON_COPYABLE (CGraphMgr)
};
