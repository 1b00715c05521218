/*
 * Keeps the plots of one graph, decides which are shown and in what order, stacks them from top to
 * bottom and hands each its traces. The view owns the plots; the list of shown plots holds plain
 * pointers into that store, so it must be emptied before the store is. Traces lie in a spectrum, a
 * response and an impulse list, front trace first, and captured ones of the first two families can
 * be parked out of drawing. For a frame, draw updates the traces, redoes the layout, renders the
 * shown plots, then adds the crosshairs and the readout. Changes to plots and traces are announced
 * through the change message hub.
 */
#include "graph/CGraphView.h"

#include "graph/COpenGLText.h"
#include "graph/CWidgetTraceStack.h"
#include "graph/GraphColours.h"
#include "app/ChangeMessageHub.h"
#include "data/CDataMgr.h"
#include "traces/ITargetCurve.h"
#include "traces/ITrace.h"
#include "traces/TargetCurveLibrary.h"

#include <juce_opengl/juce_opengl.h>

#include <algorithm>
#include <cmath>

using namespace juce::gl;

namespace
{
constexpr int crosshairColourId = 409;
constexpr int readoutTextColourId = 408;

// Kinds 4 to 6 are the ones removeLiveIRPlot takes out of the shown row and restoreLiveIRPlot puts
// back at its top.
bool isLiveImpulseKind (int kind) { return kind >= 4 && kind <= 6; }

/** The kind flags a plot kind shows: 1 and 4 (spectrum family), 2 and 8, or 16. */
int kindFlagsOf (int plotKind)
{
    if (plotKind == 0 || plotKind == 1) return ITrace::spectrumKind | ITrace::liveAvgSpectrumKind;
    // The range runs on to 6, so live impulse plots count as response plots here: kind 5 makes
    // listForKind choose the response list, not the impulse list.
    if (plotKind >= 2 && plotKind <= 6) return ITrace::responseKind | ITrace::liveAvgResponseKind;
    if (plotKind >= 7 && plotKind <= 13) return ITrace::impulseKind;
    // No flags means that a plot of this kind adds nothing to acceptedKinds and that listForKind
    // returns null for it.
    return 0;
}

/** The plot kind shown next to one of this kind when plots are added. */
int partnerKind (int kind)
{
    switch (kind)
    {
        case 0: return 1;
        case 1: return 0;
        case 2: return 3;
        case 3: return 2;
        // Pairing is not symmetrical here: 12 leads to 9, but 9 leads back to 8.
        case 8: case 12: case 13: return 9;
        case 9: return 8;
        case 10: return 11;
        case 11: return 10;
        // Other kinds pair with themselves, so adding plots beside one of them needs further
        // unshown plots of the same kind.
        default: return kind;
    }
}

std::shared_ptr<ITrace> findIn (const CGraphView::TraceList& list, const juce::String& traceId)
{
    for (const auto& trace : list)
        if (trace->getId() == traceId)
            return trace;
    return nullptr;
}

bool eraseFrom (CGraphView::TraceList& list, const juce::String& traceId)
{
    auto it = std::find_if (list.begin(), list.end(), [&traceId] (const auto& t) { return t->getId() == traceId; });
    if (it == list.end())
        return false;
    list.erase (it);
    return true;
}
}

CGraphView::CGraphView (const juce::String& viewName)
    : name (viewName)
{
    ChangeMessageHub::getInstance()->addListener (this);
    readSpeedOfSound();
    applyColours();
}

CGraphView::~CGraphView()
{
    ChangeMessageHub::getInstance()->removeListener (this);
    const juce::ScopedLock sl (lock);
    // The shown list holds plain pointers into plots, so it goes first.
    shownPlots.clear();
    plots.clear();
}

void CGraphView::changeMessageReceived (const CChangeMsg& message)
{
    // The view's own NumPlots messages are of kind 2 as well, so the property key decides whether
    // there is anything to reread.
    if (message.getKind() != 2)
        return;
    for (const auto& [key, value] : message.getProperties())
        if (key.equalsIgnoreCase ("Config"))
        {
            readSpeedOfSound();
            return;
        }
}

int CGraphView::getMode() const { const juce::ScopedLock sl (lock); return mode; }
void CGraphView::setMode (int newMode) { const juce::ScopedLock sl (lock); mode = newMode; }

//==============================================================================
int CGraphView::addPlot (std::unique_ptr<CGraphPlot> plot)
{
    const juce::ScopedLock sl (lock);
    if (plot == nullptr)
        return -1;
    // Names are unique without regard to case, although findPlot compares them exactly: with
    // "Phase" present, "PHASE" is refused here yet not found there.
    for (const auto& existing : plots)
        if (existing->getName().equalsIgnoreCase (plot->getName()))
            return -1;
    // The plot takes over the view's present thicknesses and scale, since the setters reach only
    // plots that are already in the list.
    plot->setLineWidth (foregroundThickness, true);
    plot->setLineWidth (backgroundThickness, false);
    plot->setDisplayScale (displayScale);
    acceptedKinds |= kindFlagsOf (plot->getKind());
    // The link entry takes the raw pointer before the move on the next line leaves the unique_ptr
    // empty.
    links.push_back ({ plot.get(), {} });
    plots.push_back (std::move (plot));
    // Must follow the update of acceptedKinds. clearPlots leaves the traces in their lists, so the
    // first plot added after it is what drops traces of kinds it doesn't accept. The lock is
    // re-entrant, so the nested call can take it again.
    pruneTraces();
    // This is the index among all plots, not a place in the shown row; the plot joins that row
    // later, through showPlotKindAt or restoreLiveIRPlot.
    return (int) plots.size() - 1;
}

void CGraphView::clearPlots()
{
    const juce::ScopedLock sl (lock);
    // Shown plots and links both point into plots, so they are emptied before the plots are
    // destroyed.
    shownPlots.clear();
    links.clear();
    plots.clear();
    acceptedKinds = 0;
}

// Matches case exactly. The view keeps ownership, so the pointer ends with clearPlots or with the
// view itself.
CGraphPlot* CGraphView::findPlot (const juce::String& plotName) const
{
    const juce::ScopedLock sl (lock);
    if (plotName.isEmpty())
        return nullptr;
    for (const auto& plot : plots)
        if (plot->getName() == plotName)
            return plot.get();
    return nullptr;
}

CGraphPlot* CGraphView::findPlotById (const juce::Uuid& id) const
{
    const juce::ScopedLock sl (lock);
    if (id.isNull())
        return nullptr;
    for (const auto& plot : plots)
        if (plot->getId() == id)
            return plot.get();
    return nullptr;
}

juce::StringArray CGraphView::getPlotNames() const
{
    const juce::ScopedLock sl (lock);
    juce::StringArray names;
    for (const auto& plot : plots)
        names.add (plot->getName());
    return names;
}

int CGraphView::getPlotCount() const { const juce::ScopedLock sl (lock); return (int) plots.size(); }

juce::Rectangle<int> CGraphView::getPlotBounds (const juce::Uuid& id) const
{
    const auto* plot = findPlotById (id);
    if (plot == nullptr)
        return {};
    // The y of this rectangle is the bottom edge, measured upwards as in the layout, and the casts
    // cut fractions off.
    return { (int) plot->innerLeft(), (int) plot->innerBottom(), (int) plot->innerWidth(), (int) plot->innerHeight() };
}

bool CGraphView::isPlotShown (const juce::String& plotName) const { return getShownIndex (plotName) >= 0; }

// The index is also the plot's vertical place, 0 being the top, because setTop stacks the plots in
// this order.
int CGraphView::getShownIndex (const juce::String& plotName) const
{
    const juce::ScopedLock sl (lock);
    for (size_t i = 0; i < shownPlots.size(); ++i)
        if (shownPlots[i]->getName() == plotName)
            return (int) i;
    return -1;
}

juce::String CGraphView::getFirstPlotName() const
{
    const juce::ScopedLock sl (lock);
    return shownPlots.empty() ? juce::String() : shownPlots.front()->getName();
}

bool CGraphView::hasPlotOfKind (int kind) const { return countPlotsOfKind (kind) > 0; }

int CGraphView::countPlotsOfKind (int kind) const
{
    const juce::ScopedLock sl (lock);
    return (int) std::count_if (shownPlots.begin(), shownPlots.end(), [kind] (auto* p) { return p->getKind() == kind; });
}

bool CGraphView::hasLiveImpulsePlot() const
{
    const juce::ScopedLock sl (lock);
    return std::any_of (shownPlots.begin(), shownPlots.end(), [] (auto* p) { return isLiveImpulseKind (p->getKind()); });
}

bool CGraphView::acceptsTraceKind (int kindFlags) const
{
    // One common flag is enough. Without plots nothing is accepted.
    return ! plots.empty() && (kindFlags & acceptedKinds) != 0;
}

// The position counts from 1 among shown plots of the same kind. With kinds 2, 3, 2 shown, the
// last plot gets position 2 of count 2. A plot that isn't shown gets position 0, while count still
// tells how many of its kind are shown.
void CGraphView::getPlotPosition (const CGraphPlot& plot, int& position, int& count) const
{
    const juce::ScopedLock sl (lock);
    position = 0;
    count = 0;
    for (auto* shown : shownPlots)
        if (shown->getKind() == plot.getKind())
        {
            ++count;
            if (shown == &plot)
                position = count;
        }
}

std::vector<CGraphPlot*> CGraphView::getShownPlots() const { const juce::ScopedLock sl (lock); return shownPlots; }

CGraphPlot* CGraphView::getActivePlot() const
{
    for (auto* plot : shownPlots)
        if (plot->isActive())
            return plot;
    return nullptr;
}

bool CGraphView::getActivePlotName (juce::String& plotName) const
{
    auto* plot = getActivePlot();
    plotName = plot != nullptr ? plot->getName() : juce::String();
    return plot != nullptr;
}

void CGraphView::deactivatePlots()
{
    for (auto* plot : shownPlots)
        plot->setActive (false);
}

bool CGraphView::setActivePlot (const juce::String& plotName)
{
    // The search comes before the deactivation, so an unknown name returns false and leaves the
    // active plot as it was.
    auto it = std::find_if (shownPlots.begin(), shownPlots.end(), [&plotName] (auto* p) { return p->getName() == plotName; });
    if (it == shownPlots.end())
        return false;
    deactivatePlots();
    (*it)->setActive (true);
    activePlotName = plotName;
    return true;
}

bool CGraphView::activatePlotAt (float x, float y)
{
    // Unlike setActivePlot, this deactivates first: a point outside the shown plots leaves none
    // active, while activePlotName keeps its last value.
    deactivatePlots();
    if (x < left || y > top)
        return false;
    for (auto* plot : shownPlots)
        if (plot->containsPoint (x, y, false))
        {
            plot->setActive (true);
            activePlotName = plot->getName();
            return true;
        }
    return false;
}

juce::Uuid CGraphView::getPlotIdAt (float x, float yFromTop) const
{
    if (x < left || yFromTop > top)
        return juce::Uuid::null();
    // containsPoint wants y measured from the bottom, hence the flip: with a height of 600, a
    // point 100 from the top is tested at 500.
    for (auto* plot : shownPlots)
        if (plot->containsPoint (x, height - yFromTop, false))
            return plot->getId();
    return juce::Uuid::null();
}

//==============================================================================
void CGraphView::setNumPlots (int n)
{
    {
        const juce::ScopedLock sl (lock);
        // The live impulse plot is taken out so that n counts the other plots only. With a live
        // plot and kind 2 shown and n = 2, kind 3 is added below and the live plot returns on top,
        // which makes three shown plots.
        const bool tookLiveIR = removeLiveIRPlot();
        n = juce::jmax (1, n);
        // With nothing shown there is no kind to find a partner for, so nothing is added.
        if ((int) shownPlots.size() < n && ! shownPlots.empty())
        {
            // The partner is worked out once, so all added plots are of one kind: from a single
            // kind 2 plot, n = 3 asks for kind 3 twice. If no unshown plot of that kind is left,
            // the row stops growing and the later indices lie past its end, where showPlotKindAt
            // refuses them.
            const int kind = partnerKind (shownPlots.back()->getKind());
            for (int index = (int) shownPlots.size(); index < n; ++index)
                setPlotKindAt (kind, index);
        }
        else if ((int) shownPlots.size() > n)
        {
            bool activeDropped = false;
            for (size_t i = (size_t) n; i < shownPlots.size(); ++i)
            {
                activeDropped = activeDropped || shownPlots[i]->isActive();
                shownPlots[i]->setShown (false);
            }
            shownPlots.resize ((size_t) n);
            // Some shown plot has to stay active, since getFrontTrace and cycleTraces work on the
            // active one; the top plot takes over.
            if (activeDropped)
            {
                shownPlots.front()->setActive (true);
                activePlotName.clear();
            }
        }
        if (tookLiveIR)
            restoreLiveIRPlot();
    }
    // Sent even when the number of plots stayed the same. The value is empty, so a receiver that
    // wants the count has to ask the view.
    sendMessage (2, [] { juce::StringPairArray v; v.set ("NumPlots", {}); return v; }());
}

bool CGraphView::setPlotKindAt (int kind, int index)
{
    return showPlotKindAt (kind, index, true);
}

bool CGraphView::showPlotKindAt (int kind, int index, bool takeOutLiveIR)
{
    bool done = false;
    {
        const juce::ScopedLock sl (lock);
        const bool tookLiveIR = takeOutLiveIR && removeLiveIRPlot();
        // An index equal to the size appends. A place that already shows this kind is left alone,
        // and the result is false.
        if (index >= 0 && index <= (int) shownPlots.size()
            && ! (index < (int) shownPlots.size() && shownPlots[(size_t) index]->getKind() == kind))
        {
            // Only a plot that isn't shown yet qualifies, so one plot can't stand in the row
            // twice. Without a spare plot of the kind the row stays unchanged.
            auto it = std::find_if (plots.begin(), plots.end(), [&] (const auto& p)
                                    { return p->getKind() == kind && std::find (shownPlots.begin(), shownPlots.end(), p.get()) == shownPlots.end(); });
            if (it != plots.end())
            {
                auto* plot = it->get();
                plot->setShown (true);
                if (index < (int) shownPlots.size())
                {
                    // The replaced plot is only hidden; it stays in plots and can be shown again
                    // later.
                    shownPlots[(size_t) index]->setShown (false);
                    shownPlots[(size_t) index] = plot;
                }
                else
                {
                    shownPlots.push_back (plot);
                }
                deactivatePlots();
                plot->setActive (true);
                activePlotName = plot->getName();
                // The change can alter the position and count of plots of the same kind, and with
                // them which trace each plot gets, so the labels are rebuilt after the row is
                // final.
                refreshTraceStacks();
                done = true;
            }
        }
        if (tookLiveIR)
            restoreLiveIRPlot();
    }
    if (done)
        sendMessage (2, [] { juce::StringPairArray v; v.set ("NumPlots", {}); return v; }());
    return done;
}

bool CGraphView::setPlotKindByName (int kind, const juce::String& plotName)
{
    // At the named plot's own place: the live impulse plot stays, so that it can be named.
    const int index = getShownIndex (plotName);
    return index >= 0 && showPlotKindAt (kind, index, false);
}

bool CGraphView::removeLiveIRPlot()
{
    auto it = std::find_if (shownPlots.begin(), shownPlots.end(), [] (auto* p) { return isLiveImpulseKind (p->getKind()); });
    if (it == shownPlots.end())
        return false;
    // Remembered so that restoreLiveIRPlot brings back a plot of the same kind out of 4 to 6.
    liveImpulseKind = (*it)->getKind();
    (*it)->setShown (false);
    shownPlots.erase (it);
    sendMessage (2, [] { juce::StringPairArray v; v.set ("NumPlots", {}); return v; }());
    return true;
}

// Does the opposite of removeLiveIRPlot, but always puts the plot at the top, whatever place it
// had before. If a live impulse plot is shown already, none is added.
void CGraphView::restoreLiveIRPlot()
{
    if (! hasLiveImpulsePlot())
        for (const auto& plot : plots)
            if (plot->getKind() == liveImpulseKind && std::find (shownPlots.begin(), shownPlots.end(), plot.get()) == shownPlots.end())
            {
                plot->setShown (true);
                shownPlots.insert (shownPlots.begin(), plot.get());
                break;
            }
    // Runs whether or not a plot was put back, because the removal before it may have taken the
    // active plot out of the row.
    if (! shownPlots.empty() && getActivePlot() == nullptr)
    {
        shownPlots.front()->setActive (true);
        activePlotName.clear();
    }
    sendMessage (2, [] { juce::StringPairArray v; v.set ("NumPlots", {}); return v; }());
}

void CGraphView::setLiveIRVisible (bool on)
{
    const juce::ScopedLock sl (lock);
    // Kept beyond this call: updateLayout checks it for each frame and takes the plot out again
    // unless a plot of kind 2 or 3 is shown too.
    liveImpulseWanted = on;
    if (on)
    {
        restoreLiveIRPlot();
        return;
    }
    removeLiveIRPlot();
    if (getActivePlot() == nullptr && ! shownPlots.empty())
    {
        shownPlots.front()->setActive (true);
        activePlotName.clear();
    }
}

void CGraphView::updateLayout()
{
    const juce::ScopedLock sl (lock);
    // The live impulse plot follows the transfer plots: it leaves when neither kind 2 nor kind 3
    // is shown and comes back with them, as long as it is wanted. This comes before the sizes are
    // set because it changes how many plots share the height.
    const bool transferShown = hasPlotOfKind (2) || hasPlotOfKind (3);
    if (hasLiveImpulsePlot() && (! liveImpulseWanted || ! transferShown))
        removeLiveIRPlot();
    else if (liveImpulseWanted && transferShown && ! hasLiveImpulsePlot())
        restoreLiveIRPlot();

    // A magnitude plot gives coherence a quarter when it is the only shown plot or its option is
    // set, and half otherwise.
    for (const auto& plot : plots)
        if (plot->getKind() == CGraphPlot::magnitudeKind)
            plot->setCoherenceShare (shownPlots.size() == 1 || plot->getDisplayOption (CGraphPlot::coherenceShareOption) ? 0.25f : 0.5f);

    // Applies the stored sizes again to the present row. setTop must come last, since it stacks
    // the plots by the heights that setHeight has just given them.
    setWidth (width);
    setHeight (height);
    setTop (top);
    // draw calls updateTraces before the layout, so these flags count from the next call of
    // updateTraces on.
    updateSpectrumTraces = updateResponseTraces = true;
}

void CGraphView::setLeft (float x)
{
    const juce::ScopedLock sl (lock);
    left = x;
    for (const auto& plot : plots)
        plot->setX (x);
}

void CGraphView::setWidth (float w)
{
    const juce::ScopedLock sl (lock);
    width = w;
    for (const auto& plot : plots)
        plot->setWidth (plot->getWidthShare() * w);
}

// Shares that add up to exactly 1 are used as they are; otherwise they are evened out. Shares of
// 0.5 for three plots sum to 1.5 and become a third each, so a height of 600 gives 200 per plot.
void CGraphView::setHeight (float h)
{
    const juce::ScopedLock sl (lock);
    height = h;
    const int m = (int) shownPlots.size();
    if (m == 0)
        return;
    float sum = 0.0f;
    for (auto* plot : shownPlots)
        sum += plot->getHeightShare();
    std::vector<float> shares;
    for (auto* plot : shownPlots)
        shares.push_back (plot->getHeightShare());
    if (sum != 1.0f)
    {
        auto* first = shownPlots.front();
        // The top plot may keep its own share while the others split the rest evenly: 0.25, 0.5
        // and 0.5 become 0.25, 0.375 and 0.375, or 200, 300 and 300 of a height of 800.
        const bool firstKeeps = m > 1 && (first->getKind() == CGraphPlot::impulseMasterKind
                                          || (isLiveImpulseKind (first->getKind()) && ! first->getDisplayOption (CGraphPlot::tallLiveImpulseOption)));
        for (int i = 0; i < m; ++i)
        {
            // A plot without a share stays without one, yet it still counts in m when the others
            // are evened out.
            if (shares[(size_t) i] <= 0.0f)
                continue;
            if (firstKeeps)
                shares[(size_t) i] = i == 0 ? shares[0] : (1.0f - first->getHeightShare()) / (float) (m - 1);
            else
                shares[(size_t) i] = 1.0f / (float) m;
        }
    }
    // Each height is rounded by itself, so the sum can miss h: three equal plots in 100 get 33
    // each.
    for (int i = 0; i < m; ++i)
        shownPlots[(size_t) i]->setHeight ((float) std::nearbyint (shares[(size_t) i] * h));   // half to even
}

// Works downwards from the top edge, with y as each plot's bottom: heights of 200, 300 and 300
// under a top of 800 give 600, 300 and 0.
void CGraphView::setTop (float y)
{
    const juce::ScopedLock sl (lock);
    top = y;
    float sum = 0.0f;
    for (auto* plot : shownPlots)
    {
        sum += plot->getHeight();
        plot->setY (y - sum);
    }
}

//==============================================================================
CGraphView::TraceList* CGraphView::listForKind (int plotKind)
{
    const int flags = kindFlagsOf (plotKind);
    if (flags & ITrace::spectrumKind) return &spectrumTraces;
    if (flags & ITrace::responseKind) return &responseTraces;
    if (flags & ITrace::impulseKind) return &impulseTraces;
    // Callers must expect null for a kind without a list.
    return nullptr;
}

const CGraphView::TraceList* CGraphView::listForKind (int plotKind) const
{
    // Casting const away is harmless here, as the other overload only picks the address of a
    // member.
    return const_cast<CGraphView*> (this)->listForKind (plotKind);
}

void CGraphView::sendMessage (int kind, const juce::StringPairArray& values)
{
    CChangeMsg message (kind);
    for (const auto& key : values.getAllKeys())
        message.setValue (key, values[key]);
    ChangeMessageHub::getInstance()->sendChangeMessage (message);
}

void CGraphView::sendVisibility (const juce::String& traceId, bool showing)
{
    juce::StringPairArray values;
    values.set ("Visibility", traceId);
    values.set ("Showing", showing ? "1" : "0");
    sendMessage (1, values);
}

// Hiding moves the captured traces out and leaves the live ones in order. Showing appends them at
// the back, so an earlier front place is lost: captured C before live L comes back as L, C.
void CGraphView::parkOrRestore (TraceList& main, TraceList& parked, bool show)
{
    if (show)
    {
        main.insert (main.end(), parked.begin(), parked.end());
        parked.clear();
        return;
    }
    for (auto it = main.begin(); it != main.end();)
    {
        if ((*it)->getOrigin() != ITrace::live)
        {
            parked.push_back (*it);
            it = main.erase (it);
        }
        else
        {
            ++it;
        }
    }
}

bool CGraphView::addTrace (std::shared_ptr<ITrace> trace)
{
    const juce::ScopedLock sl (lock);
    // The null test must come first, as the later ones read the trace. Mode 2 takes live traces
    // only.
    if (trace == nullptr || (mode == 2 && trace->getOrigin() != ITrace::live) || ! acceptsTraceKind (trace->getKind()))
        return false;
    const auto traceId = trace->getId();
    const int kind = trace->getKind();
    if (ITrace::isSpectrumFamily (kind))
    {
        // Adding an id again replaces the old trace, wherever it lay, parked lists included. This
        // keeps an id in one list at a time, which removeTrace relies on when it stops at the
        // first hit.
        removeTrace (traceId);
        spectrumTraces.insert (spectrumTraces.begin(), trace);
        // While captured traces are hidden, a captured newcomer is parked at once. The call still
        // succeeds, and findTrace still finds it.
        parkOrRestore (spectrumTraces, parkedSpectrumTraces, showCapturedSpectrum);
    }
    else if (ITrace::isResponseFamily (kind))
    {
        removeTrace (traceId);
        responseTraces.insert (responseTraces.begin(), trace);
        parkOrRestore (responseTraces, parkedResponseTraces, showCapturedResponse);
    }
    else if (kind == ITrace::impulseKind)
    {
        removeTrace (traceId);
        impulseTraces.insert (impulseTraces.begin(), trace);
    }
    else
    {
        return false;
    }
    if (trace->isShown())
        sendVisibility (traceId, true);
    refreshTraceStacks();
    return true;
}

bool CGraphView::removeTrace (const juce::String& traceId)
{
    const juce::ScopedLock sl (lock);
    for (auto* list : { &spectrumTraces, &parkedSpectrumTraces, &responseTraces, &parkedResponseTraces, &impulseTraces })
        if (eraseFrom (*list, traceId))
        {
            refreshTraceStacks();
            return true;
        }
    return false;
}

std::shared_ptr<ITrace> CGraphView::findTrace (const juce::String& traceId) const
{
    const juce::ScopedLock sl (lock);
    for (const auto* list : { &spectrumTraces, &responseTraces, &parkedSpectrumTraces, &parkedResponseTraces, &impulseTraces })
        if (auto trace = findIn (*list, traceId))
            return trace;
    return nullptr;
}

void CGraphView::clearTraces()
{
    const juce::ScopedLock sl (lock);
    // scratch is cleared too, because its shared pointers would otherwise keep the traces alive.
    for (auto* list : { &spectrumTraces, &responseTraces, &impulseTraces, &parkedSpectrumTraces, &parkedResponseTraces, &scratch })
        list->clear();
    refreshTraceStacks();
}

void CGraphView::pruneTraces()
{
    const juce::ScopedLock sl (lock);
    juce::StringArray gone;
    for (const auto* list : { &spectrumTraces, &responseTraces, &impulseTraces, &parkedSpectrumTraces, &parkedResponseTraces })
        for (const auto& trace : *list)
            if (! acceptsTraceKind (trace->getKind()))
                gone.add (trace->getId());
    // The ids are gathered first, since removeTrace erases from the very lists walked above.
    for (const auto& id : gone)
        removeTrace (id);
}

void CGraphView::showTrace (const juce::String& traceId)
{
    const juce::ScopedLock sl (lock);
    if (auto trace = findTrace (traceId))
    {
        trace->setShown (true);
        refreshTraceStacks();
        sendVisibility (traceId, true);
    }
}

void CGraphView::hideTrace (const juce::String& traceId)
{
    const juce::ScopedLock sl (lock);
    if (auto trace = findTrace (traceId))
    {
        trace->setShown (false);
        refreshTraceStacks();
        sendVisibility (traceId, false);   // also when it was hidden already
    }
}

bool CGraphView::isTraceVisible (const juce::String& traceId) const
{
    auto trace = findTrace (traceId);
    return trace != nullptr && trace->isShown();
}

// Returns ids, not display names, each list from front to back. Parked traces are left out of the
// visible ones even if their own shown flag is set.
juce::StringArray CGraphView::getTraceNames (bool visibleOnly) const
{
    const juce::ScopedLock sl (lock);
    juce::StringArray ids;
    const auto addAll = [&] (const TraceList& list)
    {
        for (const auto& trace : list)
            if (! visibleOnly || trace->isShown())
                ids.add (trace->getId());
    };
    addAll (spectrumTraces);
    addAll (responseTraces);
    if (! visibleOnly)
    {
        addAll (parkedSpectrumTraces);
        addAll (parkedResponseTraces);
    }
    addAll (impulseTraces);
    return ids;
}

bool CGraphView::bringTraceToFront (const juce::String& traceId)
{
    const juce::ScopedLock sl (lock);
    for (auto* list : { &spectrumTraces, &responseTraces, &impulseTraces })
    {
        auto it = std::find_if (list->begin(), list->end(), [&traceId] (const auto& t) { return t->getId() == traceId; });
        if (it == list->end())
            continue;
        // False stands for "nothing moved", so it also covers a trace that is already in front.
        if (it == list->begin())
            return false;
        // This copy keeps the trace alive between the erase and the insert.
        auto trace = *it;
        list->erase (it);
        list->insert (list->begin(), trace);
        if (mode == 2)
        {
            // In mode 2 the preferred plot counts from 1 over all shown plots, whatever their
            // kind: 2 means shownPlots[1]. In other modes getTracesForPlot counts it among plots
            // of one kind.
            const int index = trace->getPreferredPlot() - 1;
            if (index >= 0 && index < (int) shownPlots.size())
                setActivePlot (shownPlots[(size_t) index]->getName());
        }
        refreshTraceStacks();
        return true;
    }
    return false;
}

std::shared_ptr<ITrace> CGraphView::getFrontTraceOfPlot (const CGraphPlot& plot) const
{
    const juce::ScopedLock sl (lock);
    const auto* list = listForKind (plot.getKind());
    if (list == nullptr)
        return nullptr;
    int position = 0, count = 0;
    getPlotPosition (plot, position, count);
    // A lone plot of its kind takes the first shown trace whatever plot that trace prefers; with
    // several, the preference must match the position.
    for (const auto& trace : *list)
        if (trace->isShown() && (count == 1 || trace->getPreferredPlot() == position))
            return trace;
    return nullptr;
}

std::shared_ptr<ITrace> CGraphView::getFrontTrace() const
{
    const juce::ScopedLock sl (lock);
    for (auto* plot : shownPlots)
        if (plot->isActive() || plot->getName() == activePlotName)
            if (plot->isActive())
                return getFrontTraceOfPlot (*plot);
    return nullptr;
}

std::shared_ptr<ITrace> CGraphView::getFrontLiveTrace() const
{
    const juce::ScopedLock sl (lock);
    auto* plot = getActivePlot();
    if (plot == nullptr)
        return nullptr;
    bool containsFront = false;
    if (const auto* traces = const_cast<CGraphView*> (this)->getTracesForPlot (*plot, containsFront))
        for (const auto& trace : *traces)
            if (trace->isShown() && trace->getOrigin() == ITrace::live)
                return trace;
    return nullptr;
}

// Chooses the traces a plot draws, and reports whether the front trace is among them. The result
// is either a family list or scratch, which the next call may refill, so use it under the lock and
// before asking for another plot.
const CGraphView::TraceList* CGraphView::getTracesForPlot (const CGraphPlot& plot, bool& containsFront)
{
    containsFront = false;
    const auto* list = listForKind (plot.getKind());
    if (list == nullptr)
        return nullptr;
    const int kind = plot.getKind();
    // Plots from kind 4 up aren't told apart by position: each gets its whole list.
    if (kind >= 4)
    {
        containsFront = true;
        return list;
    }
    int position = 0, count = 0;
    getPlotPosition (plot, position, count);
    if (mode == 2)
    {
        // In mode 2 a plot gets one trace at most, the first whose preferred plot is this plot's
        // place in the whole row. getFrontTrace reads the family list and not scratch, so calling
        // it while scratch is being filled does no harm.
        scratch.clear();
        const auto it = std::find (shownPlots.begin(), shownPlots.end(), &plot);
        const int index = it != shownPlots.end() ? (int) (it - shownPlots.begin()) : -1;
        for (const auto& trace : *list)
            if (trace->getPreferredPlot() == index + 1)
            {
                scratch.push_back (trace);
                containsFront = trace == getFrontTrace();
                break;
            }
        return &scratch;
    }
    if (count > 1)
    {
        scratch.clear();
        const auto front = getFrontTrace();
        for (const auto& trace : *list)
        {
            // A trace without a preference is given the first plot for good, as this writes to the
            // trace itself.
            if (trace->getPreferredPlot() <= 0)
                trace->setPreferredPlot (1);
            // A preference beyond the last plot falls back to the last one: 3 with two plots shown
            // means 2. A hidden plot has position 0 and matches nothing.
            if (std::min (count, trace->getPreferredPlot()) == position)
            {
                scratch.push_back (trace);
                containsFront = containsFront || trace == front;
            }
        }
        return &scratch;
    }
    containsFront = true;
    return list;
}

void CGraphView::setShowCapturedSpectrumTraces (bool on)
{
    const juce::ScopedLock sl (lock);
    showCapturedSpectrum = on;
    // Parked traces are also skipped by updateTraces, which walks the main lists only, so they are
    // neither updated nor part of its stamp.
    parkOrRestore (spectrumTraces, parkedSpectrumTraces, on);
}

void CGraphView::setShowCapturedResponseTraces (bool on)
{
    const juce::ScopedLock sl (lock);
    showCapturedResponse = on;
    parkOrRestore (responseTraces, parkedResponseTraces, on);
}

void CGraphView::cyclePreferredPlot (const juce::Uuid& plotId)
{
    const juce::ScopedLock sl (lock);
    auto* plot = findPlotById (plotId);
    if (plot == nullptr || countPlotsOfKind (plot->getKind()) < 2)
        return;
    const int n = countPlotsOfKind (plot->getKind());
    auto trace = getFrontTraceOfPlot (*plot);
    if (trace == nullptr)
        return;
    const int preferred = juce::jmax (1, trace->getPreferredPlot());
    // Goes round from 1 to n: with three plots, 1, 2, 3 and then 1 again.
    trace->setPreferredPlot (preferred < n ? preferred + 1 : 1);
    refreshTraceStacks();
    juce::StringPairArray values;
    values.set ("PreferredPlot", {});
    values.set ("traceId", trace->getId());
    sendMessage (1, values);
}

void CGraphView::cycleTraces (bool backward)
{
    const juce::ScopedLock sl (lock);
    auto* plot = getActivePlot();
    auto* list = plot != nullptr ? listForKind (plot->getKind()) : nullptr;
    if (list == nullptr || list->size() < 2)
        return;
    // Rotates until the trace just moved is a shown one, so hidden traces don't cost an extra
    // step. Forward, A, hidden B, C becomes B, C, A, and C is the first shown trace. The bound
    // ends the loop when all are hidden, after a full turn that restores the order.
    for (size_t moves = 0; moves < list->size(); ++moves)
    {
        std::shared_ptr<ITrace> moved;
        if (backward)
        {
            moved = list->back();
            list->pop_back();
            list->insert (list->begin(), moved);
        }
        else
        {
            moved = list->front();
            list->erase (list->begin());
            list->push_back (moved);
        }
        if (moved->isShown())
            break;
    }
    refreshTraceStacks();
}

// Labels each plot's stack with the name of the first shown trace it would draw, or with nothing.
// It refills scratch through getTracesForPlot, so a list obtained earlier must not be used after
// this call.
void CGraphView::refreshTraceStacks()
{
    const juce::ScopedLock sl (lock);
    for (const auto& plot : plots)
    {
        auto stack = std::dynamic_pointer_cast<CWidgetTraceStack> (plot->getTraceStack());
        if (stack == nullptr)
            continue;
        bool containsFront = false;
        const auto* traces = getTracesForPlot (*plot, containsFront);
        juce::String text;
        if (traces != nullptr)
        {
            // A spectrograph draws only the first live trace.
            const bool spectrograph = plot->isSpectrograph();
            for (const auto& trace : *traces)
            {
                if (spectrograph && trace->getOrigin() != ITrace::live)
                    continue;
                if (trace->isShown())
                    text = trace->getName();
                // For a spectrograph the first live trace settles the matter: if it is hidden, the
                // label stays empty and no later trace is tried.
                if (spectrograph || trace->isShown())
                    break;
            }
        }
        stack->setText (text);
    }
}

void CGraphView::addTargetCurve (std::shared_ptr<ITargetCurve> curve)
{
    const juce::ScopedLock sl (lock);
    if (curve != nullptr)
        targetCurves.push_back (std::move (curve));
}

void CGraphView::loadTargetCurvesFromLibrary()
{
    // The library's lock is taken before the view's, never inside it.
    auto* library = TargetCurveLibrary::getInstance();
    std::vector<std::shared_ptr<ITargetCurve>> curves;
    for (const auto& curveName : library->getNames())
        if (auto curve = library->findByName (curveName))
            curves.push_back (std::move (curve));
    const juce::ScopedLock sl (lock);
    // The finished list replaces the old one in one go, so under the lock nobody sees it half
    // loaded.
    targetCurves = std::move (curves);
}

std::vector<std::shared_ptr<ITargetCurve>> CGraphView::getTargetCurves() const
{
    const juce::ScopedLock sl (lock);
    return targetCurves;
}

void CGraphView::clearTargetCurves() { const juce::ScopedLock sl (lock); targetCurves.clear(); }
void CGraphView::setTargetCurvesShown (bool on) { const juce::ScopedLock sl (lock); targetCurvesShown = on; }
bool CGraphView::areTargetCurvesShown() const { const juce::ScopedLock sl (lock); return targetCurvesShown; }

//==============================================================================
CursorRecord CGraphView::findCursorRecord (int plotKind, int recordType, const juce::String& traceId) const
{
    const juce::ScopedLock sl (lock);
    // An empty id matches nothing. The records are those of the last frame, and draw drops them
    // when the mouse was in no plot, so an unset record is a normal answer.
    if (traceId.isNotEmpty())
        for (const auto& record : cursorRecords)
            if (record.plotKind == plotKind && record.type == recordType && record.traceId == traceId)
                return record;
    return {};
}

//==============================================================================
void CGraphView::setLabelTextRenderer (COpenGLText* renderer)
{
    const juce::ScopedLock sl (lock);
    labelText = renderer;
    for (const auto& plot : plots)
        plot->setLabelTextRenderer (renderer);
}

void CGraphView::setPlotTextRenderer (COpenGLText* renderer)
{
    const juce::ScopedLock sl (lock);
    plotText = renderer;
    for (const auto& plot : plots)
        plot->setPlotTextRenderer (renderer);
}

void CGraphView::setReadoutTextRenderer (COpenGLText* renderer) { const juce::ScopedLock sl (lock); readoutText = renderer; }

void CGraphView::setDisplayScale (float scale)
{
    const juce::ScopedLock sl (lock);
    displayScale = scale;
    for (const auto& plot : plots)
        plot->setDisplayScale (scale);
}

void CGraphView::applyColours()
{
    const juce::ScopedLock sl (lock);
    crosshairColour = lookAndFeelColour (crosshairColourId);
    readoutColour = lookAndFeelColour (readoutTextColourId);
    for (const auto& plot : plots)
    {
        plot->readColours();
        plot->refreshWidgetColours();
    }
}

void CGraphView::setLineThickness (int value, bool foreground)
{
    const juce::ScopedLock sl (lock);
    // Zero and negative values are ignored, and the old thickness stays.
    if (value <= 0)
        return;
    (foreground ? foregroundThickness : backgroundThickness) = value;
    for (const auto& plot : plots)
        plot->setLineWidth (value, foreground);
}

void CGraphView::setCursorTracking (bool snapFlag, bool on)
{
    const juce::ScopedLock sl (lock);
    for (const auto& plot : plots)
        if (snapFlag)
            plot->setSnapYFromTrace (on);
        else
            plot->setFollowTrace (on);
}

void CGraphView::releaseGLResources()
{
    const juce::ScopedLock sl (lock);
    // Only the pointers are dropped here; the renderers themselves aren't deleted.
    labelText = plotText = readoutText = nullptr;
    for (const auto& plot : plots)
        plot->releaseGraphicsResources();
}

void CGraphView::notifyWidgets()
{
    const juce::ScopedLock sl (lock);
    for (const auto& plot : plots)
        plot->buildWidgetTextures();
}

//==============================================================================
bool CGraphView::getShownPlotBackground (CColorF& colour) const
{
    const juce::ScopedLock sl (lock);
    if (shownPlots.empty())
        return false;
    colour = shownPlots.front()->getColour (CGraphPlot::backgroundColourId);
    return true;
}

// Brings the traces up to date and mixes their stamps into one number, to be called under the
// lock. The mix depends on order: stamps 5 and 7 give 5000022, 7 and 5 give 7000026, so moving a
// trace to the front shows up as a change too. Overflow just wraps, as the type is unsigned.
juce::uint64 CGraphView::updateTraces()
{
    juce::uint64 stamp = 0;
    const auto take = [&stamp] (ITrace& trace, bool update)
    {
        if (update)
            trace.update();
        // Stamps are unique across traces: a mix that moves with any of them.
        stamp = stamp * 1000003u + trace.getPlotStamp();
    };
    for (const auto& trace : spectrumTraces)
        take (*trace, updateSpectrumTraces);
    for (const auto& trace : responseTraces)
        take (*trace, updateResponseTraces);
    for (const auto& trace : impulseTraces)
        take (*trace, true);
    return stamp;
}

// Tells whether a new frame is due without waiting for the lock: if another thread holds it, the
// answer is yes. The stamp isn't stored here but in draw, so the answer stays yes until the change
// has been drawn.
bool CGraphView::fetchLiveData()
{
    const juce::ScopedTryLock sl (lock);
    return ! sl.isLocked() || updateTraces() != drawnDataStamp;
}

void CGraphView::draw (float mouseX, float mouseY, const CColorF* clearedTo)
{
    const juce::ScopedLock sl (lock);
    // Live traces fetch their newest data once per frame.
    drawnDataStamp = updateTraces();
    cursorRecords.clear();
    // May add or remove the live impulse plot, so it has to run before the loops over the shown
    // plots.
    updateLayout();

    const bool curvesWanted = targetCurvesShown && ! targetCurves.empty() && CDataMgr::getPublishedSpectrumBandingIndex() >= 3;
    for (auto* plot : shownPlots)
    {
        if (! plot->isShown())
            plot->setShown (true);
        bool containsFront = false;
        const auto* traces = getTracesForPlot (*plot, containsFront);
        // The width for the foreground is set anew for each frame: a plot without the front trace
        // draws with the background thickness instead.
        plot->setLineWidth (containsFront ? foregroundThickness : backgroundThickness, true);
        const bool withCurves = curvesWanted && plot->getKind() == CGraphPlot::spectrumKind;
        plot->render (mouseX, mouseY, traces, &cursorRecords, withCurves ? &targetCurves : nullptr, clearedTo);
    }

    // A second pass, so that a linked plot further down has been rendered before its cursor record
    // is read.
    bool mouseInPlot = false;
    for (auto* plot : shownPlots)
    {
        // A snapped record wins; the peak stands in only when there is none and the plot's option
        // allows it.
        const auto snapped = plot->getSnappedRecord();
        if (snapped.isSet())
            drawCrosshair (*plot, snapped);
        else if (plot->getDisplayOption (CGraphPlot::peakStandsInOption))
            if (const auto peak = plot->getPeakRecord(); peak.isSet())
                drawCrosshair (*plot, peak);
        // The mouse comes in physical pixels and the layout is in unscaled units: at a scale of
        // 1.5, 300 becomes 200.
        if (plot->containsPoint (mouseX / displayScale, mouseY / displayScale, true))
        {
            mouseInPlot = true;
            drawCrosshair (*plot, plot->getCursorRecord());
            // Linked plots get their own crosshair at their own record, but only while they are in
            // the shown row.
            if (const auto* record = linksOf (*plot))
                for (const auto& entry : record->entries)
                    if (entry.cursorLink && isShownPlot (entry.target))
                        drawCrosshair (*entry.target, entry.target->getCursorRecord());
        }
    }
    // Without the mouse in a plot the records mean nothing, so findCursorRecord then finds none.
    if (! mouseInPlot)
        cursorRecords.clear();
    buildReadout (mouseX, mouseY);
}

void CGraphView::drawCrosshair (CGraphPlot& plot, const CursorRecord& record)
{
    if (! record.isSet())
        return;
    const float s = displayScale;
    const auto visibleX = plot.getVisibleX(), visibleY = plot.getVisibleY();
    GLTransform transform;
    // Maps the visible axis ranges onto the plot's inner rectangle in physical pixels, so the
    // vertices below can use the record's axis values directly.
    transform.setOrtho (plot.innerLeft() * s, plot.innerBottom() * s, plot.innerWidth() * s, plot.innerHeight() * s,
                        visibleX.getStart(), visibleX.getEnd(), visibleY.getStart(), visibleY.getEnd());
    transform.apply();
    glLineWidth (s);
    glColor4f (crosshairColour.red, crosshairColour.green, crosshairColour.blue, crosshairColour.alpha);
    // The lines are drawn without blending; it is switched on again afterwards, whatever its state
    // was before.
    glDisable (GL_BLEND);
    glBegin (GL_LINES);
    glVertex3f (visibleX.getStart(), record.y, -1.0f);
    glVertex3f (visibleX.getEnd(), record.y, -1.0f);
    glVertex3f (record.x, visibleY.getStart(), -1.0f);
    glVertex3f (record.x, visibleY.getEnd(), -1.0f);
    glEnd();
    glEnable (GL_BLEND);
}
