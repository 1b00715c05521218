/*
 * Keeps a list of graph pointers and answers lookups by name, alias, trace or view by walking that
 * list under the registry lock. The process-wide instance is built on first request and then hooks
 * the data manager and the curve dialogs to itself, so their requests reach the graphs. Changes to
 * impulse plots go through one helper that resolves graph, view and plot and holds the graph's
 * lock during the change. Moves of a watched component feed the display scale, which is handed on
 * when it differs.
 */
#include "graph/CGraphMgr.h"

#include "graph/CGraph.h"
#include "graph/CGraphPlot.h"
#include "graph/CGraphView.h"
#include "graph/IPlotListener.h"
#include "graph/IWidget.h"
#include "graph/ScopedPlotLookup.h"
#include "app/ChangeMessageHub.h"
#include "data/CDataMgr.h"
#include "traces/CurveDialogLinks.h"
#include "traces/ITrace.h"

namespace
{
// A function-local static is built on the first call, so it does not depend on the order in which
// other files initialise their globals.
std::unique_ptr<CGraphMgr>& processRegistry()
{
    static std::unique_ptr<CGraphMgr> instance;
    return instance;
}

// Guards the making and deleting of the process-wide registry; a lock inside the instance could
// not protect the instance's own lifetime.
juce::CriticalSection& creationLock()
{
    static juce::CriticalSection lock;
    return lock;
}

/** What the data manager asks of the graphs, through the process-wide registry. */
class RegistryLink : public CDataMgr::GraphLink
{
public:
    void removeTraceFromGraphs (const juce::String& traceId) override
    {
        if (auto* registry = CGraphMgr::getInstance())
            if (auto* graph = registry->findGraphWithTrace (traceId))
                graph->removeTrace (traceId);
    }

    void recolourTraceInGraphs (const juce::String& traceId, const CColorF& colour) override
    {
        auto* registry = CGraphMgr::getInstance();
        auto* graph = registry != nullptr ? registry->findGraphWithTrace (traceId) : nullptr;
        if (graph == nullptr)
            return;
        // The message is sent only when the trace was found, and carries its id so that receivers
        // can tell which trace changed.
        if (auto trace = graph->findTrace (traceId))
        {
            trace->setColour (colour);
            CChangeMsg message (CChangeMsg::kindAppearance);
            message.setValue ("Colour", traceId);
            ChangeMessageHub::getInstance()->sendChangeMessage (message);
        }
    }
};

RegistryLink registryLink;

/** The graph's "ActiveView" takes the target-curve library's curves again. */
void refreshTargetCurves (CGraph* graph)
{
    if (graph == nullptr)
        return;
    ScopedPlotLookup view (*graph, "ActiveView");
    if (view)
        view->loadTargetCurvesFromLibrary();
}

/** What the curve dialogs ask of the graphs. */
CurveDialogLinks::TargetCurveViews targetCurveViews()
{
    // Both callbacks ask for the registry when they run, so neither keeps a pointer to it.
    return { [] { refreshTargetCurves (CGraphMgr::getInstance()->findGraph ("ActiveGraph")); },
             []
             {
                 auto* registry = CGraphMgr::getInstance();
                 // Works from a copied list of names, so the registry lock is not held while a
                 // graph reloads its curves. A graph that has left in the meantime is found as
                 // null and skipped.
                 for (const auto& name : registry->getGraphNames())
                     refreshTargetCurves (registry->findGraph (name));
             } };
}
}

CGraphMgr::CGraphMgr() = default;

CGraphMgr::~CGraphMgr()
{
    // The safe pointer reads null once the component has been deleted, so only a living one is
    // asked to drop the listener.
    if (watched != nullptr)
        watched->removeComponentListener (this);
    const juce::ScopedLock sl (lock);
    // Graphs can outlive the registry, so each is told to leave before the list is emptied.
    for (auto* graph : graphs)
        graph->leaveRegistry (this);
    graphs.clear();
}

CGraphMgr* CGraphMgr::getInstance()
{
    const juce::ScopedLock sl (creationLock());
    auto& instance = processRegistry();
    if (instance == nullptr)
    {
        // Stored before the hooks are set: the lock is re-entrant, so a nested getInstance() on
        // this thread finds the instance instead of making a second one.
        instance = std::make_unique<CGraphMgr>();
        CDataMgr::setGraphLink (&registryLink);
        CurveDialogLinks::setTargetCurveViews (targetCurveViews());
    }
    return instance.get();
}

void CGraphMgr::deleteInstance()
{
    const juce::ScopedLock sl (creationLock());
    // The hooks are withdrawn before the registry is destroyed. A later getInstance() would make a
    // new registry without graphs and set them again.
    CDataMgr::setGraphLink (nullptr);
    CurveDialogLinks::setTargetCurveViews ({});
    processRegistry().reset();
}

void CGraphMgr::repaintEveryGraph()
{
    // Asked for from wherever a command ran, perhaps under a graph's lock: the registry's lock
    // comes before a graph's, so the frames are asked for from the message loop.
    juce::MessageManager::callAsync ([]
    {
        // This runs later, when the registry may already be gone. It is therefore looked up
        // directly, since getInstance() would make a new one.
        const juce::ScopedLock sl (creationLock());
        if (auto& instance = processRegistry())
        {
            const juce::ScopedLock registryLock (instance->lock);
            for (auto* graph : instance->graphs)
                graph->repaintGraph();
        }
    });
}

bool CGraphMgr::addGraph (CGraph* graph)
{
    if (graph == nullptr)
        return false;
    const juce::ScopedLock sl (lock);
    graphs.push_back (graph);
    graph->joinRegistry (this);
    return true;
}

void CGraphMgr::removeGraph (CGraph* graph)
{
    const juce::ScopedLock sl (lock);
    auto it = std::find (graphs.begin(), graphs.end(), graph);
    // An unknown graph is not told to leave, because it never joined this registry.
    if (it == graphs.end())
        return;
    graphs.erase (it);
    graph->leaveRegistry (this);
}

CGraph* CGraphMgr::findGraph (const juce::String& name)
{
    // Resolved to a real graph name and searched again. With no graphs that name is empty.
    if (name.equalsIgnoreCase ("ActiveGraph"))
        return findGraph (getActiveGraphName());
    if (name.equalsIgnoreCase ("ActiveSpectrum"))
        return findActiveSpectrumGraph();
    if (name.equalsIgnoreCase ("ActiveResponse"))
        return findActiveResponseGraph();
    if (name.equalsIgnoreCase ("ActiveImpulse"))
        return findActiveImpulseGraph();
    const juce::ScopedLock sl (lock);
    for (auto* graph : graphs)
        if (graph->getName().equalsIgnoreCase (name))
            return graph;
    return nullptr;
}

juce::StringArray CGraphMgr::getGraphNames()
{
    const juce::ScopedLock sl (lock);
    juce::StringArray names;
    for (auto* graph : graphs)
        names.add (graph->getName());
    return names;
}

juce::String CGraphMgr::getActiveGraphName()
{
    const juce::ScopedLock sl (lock);
    // A graph that is both visible and active wins. Failing that, the earliest registered graph
    // stands in, even when hidden.
    for (auto* graph : graphs)
        if (graph->isVisible() && graph->isActive())
            return graph->getName();
    return graphs.empty() ? juce::String() : graphs.front()->getName();
}

CGraph* CGraphMgr::findActiveGraphOfKind (int kindFlag)
{
    // The first active graph with such a view is returned at once, otherwise the first registered
    // one that has it. Visibility plays no part here, unlike in getActiveGraphName().
    const juce::ScopedLock sl (lock);
    CGraph* first = nullptr;
    for (auto* graph : graphs)
        if (graph->hasViewOfKind (kindFlag))
        {
            if (graph->isActive())
                return graph;
            if (first == nullptr)
                first = graph;
        }
    return first;
}

CGraph* CGraphMgr::findGraphWithTrace (const juce::String& traceId)
{
    if (traceId.isEmpty())
        return nullptr;
    // Each call takes the registry lock for itself, so the names are a snapshot and the final
    // lookup can still answer null if the graph has left.
    for (const auto& name : getGraphNames())
        if (getTraceNamesOfGraph (name).contains (traceId, true))
            return findGraph (name);
    return nullptr;
}

CGraph* CGraphMgr::findGraphWithView (const juce::String& viewName)
{
    if (viewName.isEmpty())
        return nullptr;
    const juce::ScopedLock sl (lock);
    for (auto* graph : graphs)
        if (graph->getViewNames().contains (viewName, true))
            return graph;
    return nullptr;
}

juce::StringArray CGraphMgr::getTraceNamesOfGraph (const juce::String& graphName)
{
    const juce::ScopedLock sl (lock);
    for (auto* graph : graphs)
        if (graph->getName().equalsIgnoreCase (graphName))
            return graph->getTraceNames();
    return {};
}

juce::String CGraphMgr::getActiveTraceName()
{
    auto* graph = findGraph ("ActiveGraph");
    return graph != nullptr ? graph->getFrontTraceName (true) : juce::String();
}

bool CGraphMgr::liveViewShowsPlotKind (int plotKind)
{
    // Held to the end, so the graph cannot leave the registry while its view is being asked. The
    // graph's own lock is taken second.
    const juce::ScopedLock sl (lock);
    auto* graph = findGraphWithView ("ViewLive");
    if (graph == nullptr)
        return false;
    const juce::ScopedLock graphLock (graph->getLock());
    auto* view = graph->findView ("ViewLive");
    return view != nullptr && view->hasPlotOfKind (plotKind);
}

// 0 stands for a missing graph, a missing view and a view that shows no plots alike.
int CGraphMgr::getImpulseViewPlotCount()
{
    const juce::ScopedLock sl (lock);
    auto* graph = findGraphWithView ("ViewImpulse");
    if (graph == nullptr)
        return 0;
    const juce::ScopedLock graphLock (graph->getLock());
    auto* view = graph->findView ("ViewImpulse");
    return view != nullptr ? (int) view->getShownPlots().size() : 0;
}

bool CGraphMgr::addImpulseMasterListener (const juce::String& graphName, IPlotListener* listener)
{
    if (listener == nullptr)
        return false;
    return withImpulsePlot (graphName, "IRMaster", [listener] (CGraphPlot& plot)
    {
        // Removing first means a repeated call leaves the listener registered once, at the end of
        // the list.
        plot.removePlotListener (listener);
        plot.addPlotListener (listener);
    });
}

bool CGraphMgr::addImpulsePlotWidget (const juce::String& graphName, const juce::String& plotName, int role,
                                      IWidgetListener* listener, std::shared_ptr<IWidget> widget)
{
    if (widget == nullptr)
        return false;
    return withImpulsePlot (graphName, plotName, [&] (CGraphPlot& plot)
    {
        // Read before the move, which empties the pointer. The listener is attached by this name
        // once the plot has the widget.
        const auto name = widget->getName();
        plot.addWidget (std::move (widget), role);
        if (listener != nullptr)
            plot.setWidgetListener (listener, name);
    });
}

bool CGraphMgr::withImpulsePlot (const juce::String& graphName, const juce::String& plotName,
                                 const std::function<void (CGraphPlot&)>& change)
{
    auto* graph = findGraph (graphName);
    if (graph == nullptr)
        return false;
    // Held while the change runs. The change must not ask for the registry's lock, which comes
    // before a graph's in the locking order.
    const juce::ScopedLock graphLock (graph->getLock());
    auto* view = graph->findView ("ViewImpulse");
    auto* plot = view != nullptr ? view->findPlot (plotName) : nullptr;
    if (plot == nullptr)
        return false;
    change (*plot);
    return true;
}

void CGraphMgr::setWatchedComponent (juce::Component* component)
{
    if (watched != nullptr)
        watched->removeComponentListener (this);
    watched = component;
    if (component != nullptr)
    {
        component->addComponentListener (this);
        // Reported as a move, so the scale of the display the component is already on applies
        // without waiting for a real one.
        componentMovedOrResized (*component, true, false);
    }
}

void CGraphMgr::componentMovedOrResized (juce::Component&, bool wasMoved, bool)
{
    // A pure resize does not prompt the check.
    if (wasMoved)
        reassessRenderingScale();
}

void CGraphMgr::reassessRenderingScale()
{
    if (watched == nullptr || ! watched->isOnDesktop())
        return;
    const auto area = watched->getScreenBounds();
    // The centre decides: a window lying across two displays takes the scale of the one that holds
    // its centre.
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (area.getCentre());
    if (display != nullptr)
        applyRenderScale ((float) display->scale);
}

void CGraphMgr::applyRenderScale (float scale)
{
    const juce::ScopedLock sl (lock);
    // The last scale starts at 1, so a first report of exactly 1 is not handed out.
    if (scale == renderScale)
        return;
    renderScale = scale;
    for (auto* graph : graphs)
        graph->setRenderScale (scale);
}

float CGraphMgr::getRenderScale() const { const juce::ScopedLock sl (const_cast<juce::CriticalSection&> (lock)); return renderScale; }
