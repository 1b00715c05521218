/*
 * Moves layouts, bars and captured traces between a window and one record per tab. The capture
 * methods copy what the window shows into the current record; selectTab and setMode go the other
 * way through applyRecord, with current set to null meanwhile so that captures triggered by the
 * change do nothing. The current record is a plain pointer into the owned list, so whatever
 * removes a record must reset it first. write and read carry the list through the configuration
 * store. The lock is re-entrant, which the methods that call each other rely on.
 */
#include "ui/main/TabViewCache.h"

#include "app/ConfigStore.h"
#include "graph/ActiveGraphViewLock.h"
#include "graph/CGraph.h"
#include "graph/CGraphPlot.h"
#include "graph/CGraphView.h"
#include "graph/GraphViewController.h"
#include "traces/ITrace.h"
#include "ui/main/CViewMgr.h"
#include "ui/main/ViewAdjuster.h"

namespace
{
// Both ends are included, so the live impulse kinds must stay one unbroken run of numbers.
bool isLiveImpulseKind (int kind)
{
    return kind >= CGraphPlot::liveImpulseLinearKind && kind <= CGraphPlot::liveImpulseEtcKind;
}

// readRecord skips a child that lacks one of these keys, so a key added here must also be written
// by writeRecord, and records stored before the addition are no longer read.
const char* const recordKeys[] = { "Name", "Mode", "StandardView", "DatabarVisible", "DatabarWidth", "DatabarState",
                                   "ControlBarVisible", "SplMeterVisible", "UserBarVisible", "LirVisible", "LirType",
                                   "LivePlots", "ImpulsePlots" };
// A missing key here costs only the one trace; the record around it is still read.
const char* const traceKeys[] = { "TracePath", "TracePreferredPlot", "TraceOffset", "TraceWeightingName", "TraceInverted" };

juce::String flag (bool on) { return on ? "1" : "0"; }

/** The captured traces of the view, in its order: traces read from files, not live ones. */
std::vector<TabViewTraceEntry> capturedTracesOf (CGraphView& view)
{
    std::vector<TabViewTraceEntry> entries;
    for (const auto& id : view.getTraceNames (false))
        if (auto trace = view.findTrace (id); trace != nullptr && trace->getOrigin() != ITrace::live && trace->getFilePath().isNotEmpty())
            entries.push_back ({ trace->getFilePath(), trace->getPreferredPlot(), trace->getDbOffset(),
                                 trace->getWeightingName(), trace->isInverted() });
    return entries;
}
}

TabViewCache::TabViewCache (ViewAdjuster& windowAdjuster) : adjuster (windowAdjuster) {}

TabViewCache::~TabViewCache() = default;

// Takes no lock itself: the callers hold it. With two records of one name the first in the list
// wins. The pointer stays good until that record is removed, even when the list grows.
TabViewRecord* TabViewCache::find (const juce::String& name) const
{
    for (const auto& record : records)
        if (record->name == name)
            return record.get();
    return nullptr;
}

// Looked up afresh for each use rather than kept. The result can be null, at least when the window
// has no controller, so callers test it before they lock a view.
CGraph* TabViewCache::findActiveGraph() const
{
    auto* controller = adjuster.getGraphViewController();
    return controller != nullptr ? controller->getGraphMgr().findGraph ("ActiveGraph") : nullptr;
}

juce::String TabViewCache::getCurrentTabName() const
{
    return current != nullptr ? current->name : juce::String();
}

juce::StringArray TabViewCache::getTabNames() const
{
    const juce::ScopedLock sl (lock);
    juce::StringArray names;
    for (const auto& record : records)
        names.add (record->name);
    return names;
}

// Returns a copy, so the caller can read it without the lock and its changes do not reach the
// cache.
std::unique_ptr<TabViewRecord> TabViewCache::getRecord (const juce::String& name) const
{
    const juce::ScopedLock sl (lock);
    auto* record = find (name);
    return record != nullptr ? std::make_unique<TabViewRecord> (*record) : nullptr;
}

//==============================================================================
void TabViewCache::selectTab (const juce::String& name)
{
    // Held through the whole switch, including the applyRecord call, which takes it again.
    const juce::ScopedLock sl (lock);
    auto* record = find (name);
    if (record == nullptr)
    {
        // The records live on the heap, so growing the list does not move them and the current
        // pointer survives.
        records.push_back (std::make_unique<TabViewRecord> (name));
        record = records.back().get();
    }

    // No record is current while the layout is put back: the graph's layout messages must not
    // be taken for the user's changes.
    auto* previous = std::exchange (current, nullptr);
    // Without a previous record, or when the same tab is selected again, the record is simply
    // applied in its own mode.
    if (previous != nullptr && previous->mode != record->mode)
    {
        // The window's mode carries over to the tab being entered.
        if (previous->mode == impulseMode)
        {
            // Coming from mode 1 into a tab in mode 0, the tab takes over the mode and the list of
            // impulse plots. applyRecord is not called, so the graph is left as it stands; the
            // tab's live layout stays stored for the next change to live mode.
            record->mode = impulseMode;
            record->impulseView.clearPlots();
            for (const int kind : previous->impulseView.getPlots())
                record->impulseView.addPlot (kind);
        }
        else
        {
            // The mode must be set before applyRecord, which chooses the view to put back by it.
            record->mode = liveMode;
            applyRecord (*record);
        }
    }
    else
    {
        applyRecord (*record);
    }

    // The bars belong to the tab and not to the mode, so they are put back on both paths. This is
    // the counterpart of captureDataBar.
    adjuster.setDataBarVisible (record->dataBarVisible);
    adjuster.setDataBarWidth (record->dataBarWidth);
    adjuster.setDataBarState (record->dataBarState);
    adjuster.setUserBarVisible (record->userBarVisible);
    // Set only now, when the window agrees with the record: from here on captures write into it.
    current = record;
}

// Works on the record it is given and never reads current, which is null when selectTab or setMode
// calls it.
void TabViewCache::applyRecord (TabViewRecord& record)
{
    const juce::ScopedLock sl (lock);
    const auto& view = record.getViewOfMode();
    auto* controller = adjuster.getGraphViewController();
    // A layout that is not standard is not rebuilt from the plot list: the window shows its own
    // layout for that case, and neither the stored plots nor the captured traces are used.
    if (! view.isStandardView())
    {
        if (controller != nullptr)
            controller->clearTraces();
        if (adjuster.canApplyView (CViewMgr::multiSpectrumSlot))
            adjuster.setStandardView (false);
        else
            adjuster.applyView (0);
        return;
    }

    const bool impulse = record.mode == impulseMode;
    // The layout goes to the graph of the record's mode view, which then shows.
    if (! impulse)
        adjuster.setStandardView (true);
    else if (! adjuster.isImpulseView())
        adjuster.showImpulseView();
    // Fetched again because the switch above may change which controller the window answers with.
    controller = adjuster.getGraphViewController();

    // The first live IR kind in the list is the live IR plot's kind, not a plot of its own.
    int liveIRKind = defaultLiveIRType;
    // The list magnitude, live IR A, phase, live IR B gives the plots magnitude and phase and the
    // live IR kind A; B is dropped.
    bool liveIRShown = false;
    std::vector<int> plots;
    for (const int kind : view.getPlots())
    {
        if (isLiveImpulseKind (kind))
        {
            if (! liveIRShown)
                liveIRKind = kind;
            liveIRShown = true;
        }
        else
        {
            plots.push_back (kind);
        }
    }
    if (controller == nullptr)
        return;

    // The impulse view keeps its own first plot at position 0.
    const int offset = impulse ? 1 : 0;
    // Three plots give 4 positions in impulse mode, filled from 1 to 3, and 3 positions in live
    // mode, filled from 0 to 2.
    controller->setNumPlots (offset + (int) plots.size());
    for (size_t i = 0; i < plots.size(); ++i)
        controller->setPlotKindAt (plots[i], offset + (int) i);
    // The live IR plot and the captured traces belong to the live view, so impulse mode ends here.
    if (impulse)
        return;

    // With no live IR kind in the list this hides the plot, and the default kind is passed along.
    controller->setLiveIRVisible (liveIRShown, liveIRKind);
    controller->clearTraces();
    // A copy, because a capture during the loop would replace the record's own list if that record
    // were the current one.
    const auto entries = record.capturedTraces;
    // Walked backwards as in restoreTraceOrder: the entries A, B, C are restored as C, B, A.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
        controller->restoreTrace (entry->filePath, entry->preferredPlot, entry->dbOffset, entry->weightingName, entry->inverted);
}

//==============================================================================
void TabViewCache::captureLayout()
{
    const juce::ScopedLock sl (lock);
    auto* graph = findActiveGraph();
    // While selectTab or setMode puts a record back, current is null and the capture ends here.
    if (current == nullptr || graph == nullptr)
        return;
    const ActiveGraphViewLock view (*graph);
    if (! view)
        return;
    // Only the view of the current mode is rewritten; the plots stored for the other mode stay.
    auto& record = current->getViewOfMode();
    // This getMode is the graph view's own and not the record's mode.
    record.setStandardView (view->getMode() == 1);
    record.clearPlots();
    for (auto* plot : view->getShownPlots())
    {
        const int kind = plot->getKind();
        // applyRecord leaves position 0 of the impulse view to this plot. Were it stored, it would
        // be set a second time at position 1 or later.
        if (kind == CGraphPlot::impulseMasterKind)
            continue;
        record.addPlot (kind);
        // The kind is kept apart from the plot list as well, so that verifyLiveIRPlot can bring
        // back the same kind after a layout without it was captured.
        if (isLiveImpulseKind (kind))
            current->liveIRType = kind;
    }
    // A capture in impulse mode must not replace the traces remembered from the live view.
    if (current->mode == liveMode)
        current->capturedTraces = capturedTracesOf (*view.getView());
}

void TabViewCache::captureTracesIfShowing()
{
    const juce::ScopedLock sl (lock);
    auto* graph = findActiveGraph();
    // With the graph hidden or in impulse mode the traces captured earlier stay as they are.
    if (current == nullptr || current->mode != liveMode || graph == nullptr || ! graph->isShowing())
        return;
    const ActiveGraphViewLock view (*graph);
    if (view)
        current->capturedTraces = capturedTracesOf (*view.getView());
}

void TabViewCache::rememberTraceOrder()
{
    const juce::ScopedLock sl (lock);
    auto* graph = findActiveGraph();
    // The order of the live view's traces: the impulse view shows its one impulse.
    if (current == nullptr || current->mode != liveMode || ! current->getViewOfMode().isStandardView() || graph == nullptr)
        return;
    const ActiveGraphViewLock view (*graph);
    if (! view)
        return;
    // The trace lists are reached through pointers into the view, so its lock is held until they
    // have been copied.
    const juce::ScopedLock viewLock (view->getLock());
    // Shared pointers keep the traces alive while the order is remembered. A trace shown in two
    // plots is listed twice: A, B in the first and B, A in the second give A, B, B, A. Restoring
    // runs backwards, so the first plot's order decides.
    std::vector<std::shared_ptr<ITrace>> order;
    for (auto* plot : view->getShownPlots())
    {
        const int kind = plot->getKind();
        // Live IR and spectrograph plots do not contribute to the order.
        if (isLiveImpulseKind (kind) || kind == CGraphPlot::spectrographKind)
            continue;
        bool containsFront = false;
        if (const auto* traces = view->getTracesForPlot (*plot, containsFront))
            order.insert (order.end(), traces->begin(), traces->end());
    }
    current->rememberedTraceOrder = std::move (order);
}

void TabViewCache::restoreTraceOrder()
{
    // Uses the list that rememberTraceOrder left in the current record and keeps it, so restoring
    // can be repeated. With nothing remembered the loop does nothing.
    const juce::ScopedLock sl (lock);
    auto* graph = findActiveGraph();
    // The order of the live view's traces: the impulse view shows its one impulse.
    if (current == nullptr || current->mode != liveMode || ! current->getViewOfMode().isStandardView() || graph == nullptr)
        return;
    const ActiveGraphViewLock view (*graph);
    if (! view)
        return;
    // Last first, so that the first remembered trace ends in front.
    for (auto trace = current->rememberedTraceOrder.rbegin(); trace != current->rememberedTraceOrder.rend(); ++trace)
        view->bringTraceToFront ((*trace)->getId());
}

void TabViewCache::verifyLiveIRPlot()
{
    const juce::ScopedLock sl (lock);
    auto* graph = findActiveGraph();
    // liveIRVisible is what the tab wants, which can differ from what the layout shows at the
    // moment.
    if (current == nullptr || current->mode != liveMode || ! current->liveIRVisible || graph == nullptr)
        return;
    // The findings are carried out of the block so that the view lock is released before the
    // controller changes the plots.
    bool hasLiveIR = false, hasResponse = false;
    {
        const ActiveGraphViewLock view (*graph);
        if (! view || view->getPlotCount() == 0)
            return;
        for (auto* plot : view->getShownPlots())
        {
            const int kind = plot->getKind();
            hasLiveIR = hasLiveIR || isLiveImpulseKind (kind);
            hasResponse = hasResponse || kind == CGraphPlot::magnitudeKind || kind == CGraphPlot::phaseKind;
        }
    }
    // A magnitude plot alone gets the live IR plot added; a layout with only a spectrograph stays
    // unchanged.
    if (! hasLiveIR && hasResponse)
        if (auto* controller = adjuster.getGraphViewController())
            controller->setLiveIRVisible (true, current->liveIRType);
}

void TabViewCache::captureDataBar()
{
    const juce::ScopedLock sl (lock);
    if (current == nullptr)
        return;
    // Without this call before a tab is left, selectTab would later put back the older values.
    current->dataBarVisible = adjuster.isDataBarVisible();
    current->dataBarWidth = adjuster.getDataBarWidth();
    current->dataBarState = adjuster.getDataBarState();
}

//==============================================================================
void TabViewCache::write (const juce::String& windowName)
{
    const juce::ScopedLock sl (lock);
    auto* store = ConfigStore::getInstance();
    juce::StringArray hosts;
    // A window's element is found by its "Name" value and not by the element's own name, which is
    // only a numbered label.
    store->getChildNames ({ sectionName }, hosts);
    juce::String elementName;
    for (const auto& host : hosts)
    {
        juce::String name;
        if (store->getValue ({ sectionName, host }, "Name", name, {}) && name == windowName)
        {
            elementName = host;
            // Removed whole before it is written again, so that tabs and traces dropped since the
            // last write do not linger in it.
            store->removePath ({ sectionName, host });
            break;
        }
    }
    // Only for a window not yet stored: with two elements present it becomes "HostWindow-3".
    if (elementName.isEmpty())
        elementName = "HostWindow-" + juce::String (hosts.size() + 1);

    const ConfigStore::Path hostPath { sectionName, elementName };
    if (! store->createPath (hostPath))
        return;
    store->setValue (hostPath, "Name", windowName);
    // Left out when no record is current.
    if (current != nullptr)
        store->setValue (hostPath, "SelectedTab", current->name);

    // Numbered from 1 in list order. A record whose path cannot be created is skipped and the
    // others are still written.
    for (size_t i = 0; i < records.size(); ++i)
    {
        const ConfigStore::Path recordPath { sectionName, elementName, "TabView-" + juce::String ((int) i + 1) };
        if (store->createPath (recordPath))
            writeRecord (*records[i], recordPath);
    }
}

void TabViewCache::writeRecord (const TabViewRecord& record, const juce::StringArray& path)
{
    auto* store = ConfigStore::getInstance();
    store->setValue (path, "Name", record.name);
    store->setValue (path, "Mode", juce::String (record.mode));
    // Only the flag of the record's current mode is stored, whereas the plot lists of both modes
    // are written below.
    store->setValue (path, "StandardView", flag (record.getViewOfMode().isStandardView()));
    store->setValue (path, "DatabarVisible", flag (record.dataBarVisible));
    store->setValue (path, "DatabarWidth", juce::String (record.dataBarWidth));
    store->setValue (path, "DatabarState", record.dataBarState);
    store->setValue (path, "ControlBarVisible", flag (record.controlBarVisible));
    store->setValue (path, "SplMeterVisible", flag (record.splMeterVisible));
    store->setValue (path, "UserBarVisible", flag (record.userBarVisible));
    store->setValue (path, "LirVisible", flag (record.liveIRVisible));
    store->setValue (path, "LirType", juce::String (record.liveIRType));
    store->setValue (path, "LivePlots", record.liveView.getPlotsText());
    store->setValue (path, "ImpulsePlots", record.impulseView.getPlotsText());

    auto tracesPath = path;
    tracesPath.add ("Traces");
    if (! store->createPath (tracesPath))
        return;
    // A trace that fails to get its path leaves a gap in the numbering, which does no harm because
    // readRecord goes by the children it finds.
    for (size_t j = 0; j < record.capturedTraces.size(); ++j)
    {
        auto tracePath = tracesPath;
        tracePath.add ("Trace-" + juce::String ((int) j + 1));
        if (! store->createPath (tracePath))
            continue;
        const auto& entry = record.capturedTraces[j];
        store->setValue (tracePath, "TracePath", entry.filePath);
        store->setValue (tracePath, "TracePreferredPlot", juce::String (entry.preferredPlot));
        store->setFloat (tracePath, "TraceOffset", entry.dbOffset);
        store->setValue (tracePath, "TraceWeightingName", entry.weightingName);
        store->setValue (tracePath, "TraceInverted", flag (entry.inverted));
    }
}

void TabViewCache::read (const juce::String& windowName)
{
    const juce::ScopedLock sl (lock);
    // Reset before the records it points into are destroyed. Both steps come before the lookups,
    // so a window without stored tabs ends with an empty cache.
    current = nullptr;
    records.clear();

    auto* store = ConfigStore::getInstance();
    if (store->findPath ({ sectionName }) == nullptr)
        return;
    juce::StringArray hosts;
    store->getChildNames ({ sectionName }, hosts);
    for (const auto& host : hosts)
    {
        juce::String name;
        if (! store->getValue ({ sectionName, host }, "Name", name, {}) || name != windowName)
            continue;
        juce::String selectedTab;
        store->getValue ({ sectionName, host }, "SelectedTab", selectedTab, {});
        juce::StringArray children;
        store->getChildNames ({ sectionName, host }, children);
        for (const auto& child : children)
            readRecord ({ sectionName, host, child }, selectedTab);
        // Only the first element with the window's name is read.
        return;
    }
}

void TabViewCache::readRecord (const juce::StringArray& path, const juce::String& selectedTab)
{
    auto* store = ConfigStore::getInstance();
    // A child makes a record only with all its keys: "Name", "SelectedTab" and foreign
    // children are passed over.
    juce::String value;
    // The value is only scratch here; the loop tests for presence, and the typed reads follow once
    // all keys are known to exist.
    for (const auto* key : recordKeys)
        if (! store->getValue (path, key, value, {}))
            return;

    auto record = std::make_unique<TabViewRecord>();
    juce::String livePlots, impulsePlots;
    bool standard = true;
    store->getValue (path, "Name", record->name, {});
    store->getInt (path, "Mode", record->mode, -1);
    store->getBool (path, "StandardView", standard, true);
    store->getBool (path, "DatabarVisible", record->dataBarVisible, true);
    store->getInt (path, "DatabarWidth", record->dataBarWidth, -1);
    store->getValue (path, "DatabarState", record->dataBarState, {});
    store->getBool (path, "ControlBarVisible", record->controlBarVisible, true);
    store->getBool (path, "SplMeterVisible", record->splMeterVisible, true);
    store->getBool (path, "UserBarVisible", record->userBarVisible, true);
    store->getBool (path, "LirVisible", record->liveIRVisible, true);
    store->getInt (path, "LirType", record->liveIRType, 0);
    store->getValue (path, "LivePlots", livePlots, {});
    store->getValue (path, "ImpulsePlots", impulsePlots, {});

    // A mode or live IR kind the window has no view for would apply nothing.
    if (record->mode != liveMode && record->mode != impulseMode)
        record->mode = liveMode;
    // The same range test as for plots, so that verifyLiveIRPlot asks the controller for a live IR
    // kind.
    if (! isLiveImpulseKind (record->liveIRType))
        record->liveIRType = defaultLiveIRType;
    record->liveView.setPlotsFromText (livePlots);
    record->impulseView.setPlotsFromText (impulsePlots);
    // Has to follow the correction of the mode, because getViewOfMode picks the view by it: a
    // stored mode of 7 has become live by now, and the flag goes to the live view.
    record->getViewOfMode().setStandardView (standard);

    auto tracesPath = path;
    tracesPath.add ("Traces");
    juce::StringArray traces;
    if (store->findPath (tracesPath) != nullptr)
        store->getChildNames (tracesPath, traces);
    for (const auto& trace : traces)
    {
        auto tracePath = tracesPath;
        tracePath.add (trace);
        bool complete = true;
        // Once one key is missing the rest are not looked up, and the entry is dropped below.
        for (const auto* key : traceKeys)
            complete = complete && store->getValue (tracePath, key, value, {});
        TabViewTraceEntry entry;
        store->getValue (tracePath, "TracePath", entry.filePath, {});
        store->getInt (tracePath, "TracePreferredPlot", entry.preferredPlot, 1);
        store->getFloat (tracePath, "TraceOffset", entry.dbOffset, 0.0f);
        store->getValue (tracePath, "TraceWeightingName", entry.weightingName, {});
        store->getBool (tracePath, "TraceInverted", entry.inverted, false);
        if (complete && entry.filePath.isNotEmpty())
            record->capturedTraces.push_back (entry);
    }

    records.push_back (std::move (record));
    // The local pointer was moved from above, so the record is reached through the list. If the
    // selected tab's record was passed over as incomplete, no record becomes current.
    if (records.back()->name == selectedTab)
        current = records.back().get();
}

//==============================================================================
void TabViewCache::clear()
{
    const juce::ScopedLock sl (lock);
    current = nullptr;
    records.clear();
}

void TabViewCache::addRecord (const juce::String& name)
{
    const juce::ScopedLock sl (lock);
    // An existing record of that name keeps its contents, so announcing a tab twice is harmless.
    if (find (name) == nullptr)
        records.push_back (std::make_unique<TabViewRecord> (name));
}

void TabViewCache::copyRecord (const juce::String& sourceName, const juce::String& newName)
{
    const juce::ScopedLock sl (lock);
    if (auto* source = find (sourceName))
    {
        // Copies everything, including captured traces and remembered order; only the name
        // differs. The copy does not become current.
        records.push_back (std::make_unique<TabViewRecord> (*source));
        records.back()->name = newName;
    }
}

void TabViewCache::renameRecord (const juce::String& oldName, const juce::String& newName)
{
    const juce::ScopedLock sl (lock);
    // Renamed in place, so a current record stays current under its new name.
    if (auto* record = find (oldName))
        record->name = newName;
}

void TabViewCache::removeRecord (const juce::String& name)
{
    const juce::ScopedLock sl (lock);
    // The returned owner is dropped at once, which deletes the record. takeRecord also takes care
    // of the current pointer.
    takeRecord (name);
}

std::unique_ptr<TabViewRecord> TabViewCache::takeRecord (const juce::String& name)
{
    const juce::ScopedLock sl (lock);
    const auto found = std::find_if (records.begin(), records.end(), [&name] (const auto& r) { return r->name == name; });
    if (found == records.end())
        return nullptr;
    // Has to happen before the record leaves the list, since its new owner may delete it at any
    // time.
    if (found->get() == current)
        current = nullptr;
    // Ownership moves out first; the erase then removes only the emptied entry and leaves the
    // record alive.
    auto taken = std::move (*found);
    records.erase (found);
    return taken;
}

void TabViewCache::adoptRecord (std::unique_ptr<TabViewRecord> record)
{
    if (record == nullptr)
        return;
    const juce::ScopedLock sl (lock);
    // Every window notes each new tab: the fresh record made here would hide the one adopted.
    removeRecord (record->name);
    // Appended at the end and not made current; selectTab does that.
    records.push_back (std::move (record));
}

//==============================================================================
int TabViewCache::getMode() const              { return current != nullptr ? current->mode : liveMode; }
int TabViewCache::getLiveIRType() const        { return current != nullptr ? current->liveIRType : defaultLiveIRType; }

bool TabViewCache::isDataBarVisible() const
{
    const juce::ScopedLock sl (lock);
    return current != nullptr && current->dataBarVisible;
}

bool TabViewCache::isControlBarVisible() const
{
    const juce::ScopedLock sl (lock);
    return current != nullptr && current->controlBarVisible;
}

bool TabViewCache::isSplMeterVisible() const
{
    const juce::ScopedLock sl (lock);
    return current != nullptr && current->splMeterVisible;
}

bool TabViewCache::isLiveIRVisible() const
{
    const juce::ScopedLock sl (lock);
    // Answers true without a record, unlike the bar getters above.
    return current == nullptr || current->liveIRVisible;
}

void TabViewCache::setMode (int mode)
{
    const juce::ScopedLock sl (lock);
    if (current == nullptr)
        return;
    // Set first, because applyRecord takes both the layout and the graph to show from the record's
    // mode.
    current->mode = mode;
    // As in selectTab: the layout messages of putting the record back are not the user's.
    auto* record = std::exchange (current, nullptr);
    applyRecord (*record);
    // Current again only after the layout is in place, so that later captures reach this record.
    current = record;
}

void TabViewCache::setStandardView (bool standard)
{
    // Changes only the flag of the view for the current mode; the window follows when the record
    // is next applied.
    if (current != nullptr)
        current->getViewOfMode().setStandardView (standard);
}

void TabViewCache::setControlBarVisible (bool show)
{
    const juce::ScopedLock sl (lock);
    // As in the setters below, only the record changes; the bar itself is not touched from here.
    if (current != nullptr)
        current->controlBarVisible = show;
}

void TabViewCache::setSplMeterVisible (bool show)
{
    const juce::ScopedLock sl (lock);
    if (current != nullptr)
        current->splMeterVisible = show;
}

void TabViewCache::setUserBarVisible (bool show)
{
    const juce::ScopedLock sl (lock);
    if (current != nullptr)
        current->userBarVisible = show;
}

void TabViewCache::setLiveIRVisible (bool show)
{
    const juce::ScopedLock sl (lock);
    // Stores the tab's wish, which verifyLiveIRPlot acts on later; false stops it from adding the
    // plot but does not hide one already shown.
    if (current != nullptr)
        current->liveIRVisible = show;
}
