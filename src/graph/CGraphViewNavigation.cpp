// The view's plots moving together: links between plots, navigation by plot name, the mouse
// (zoom drag, clicks on axis areas), the locked cursor shared by the plots of one family and
// the dB offsets of traces.

#include "graph/CGraphView.h"

#include "app/ConfigKeys.h"
#include "app/ConfigStore.h"
#include "dsp/ISmoothing.h"
#include "dsp/NumericHelpers.h"
#include "traces/CTraceResponse.h"
#include "traces/ITrace.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace
{
// Groups plot kinds that show different sides of the same data, so a cursor locked in one can be
// carried to the others. Kinds 2 and 3 map to 2, and kinds 8, 9 and 12 map to 8. Another kind maps
// to itself, so its family holds only plots of that one kind.
int familyOf (int kind)
{
    if (kind == 2 || kind == 3) return 2;
    if (kind == 8 || kind == 9 || kind == 12) return 8;
    return kind;
}
}

//==============================================================================
CGraphView::LinkRecord* CGraphView::linksOf (const CGraphPlot& plot)
{
    // The result points into the links vector, so it holds only while that vector is unchanged.
    // This method takes no lock itself; the callers in this file hold the view's or the graph's
    // lock while they use the pointer.
    for (auto& record : links)
        if (record.plot == &plot)
            return &record;
    return nullptr;
}

// Compares addresses without dereferencing, so a null pointer or one to a plot that is not shown
// simply gives false. It takes no lock itself.
bool CGraphView::isShownPlot (const CGraphPlot* plot) const
{
    return std::find (shownPlots.begin(), shownPlots.end(), plot) != shownPlots.end();
}

bool CGraphView::linkPlots (const juce::String& sourceName, const juce::String& targetName, bool yLink, bool cursorLink)
{
    const juce::ScopedLock sl (lock);
    auto* source = findPlot (sourceName);
    auto* target = findPlot (targetName);
    if (source == nullptr || target == nullptr || source == target)
        return false;
    auto* record = linksOf (*source);
    // The link is added to an existing record; none is created here, so a source without a record
    // is refused as well.
    if (record == nullptr)
        return false;
    // The values are positional: target, xLink, yLink, follow, cursorLink. Only the source's
    // record changes, so linking A to B does not make A follow B.
    record->entries.push_back ({ target, true, yLink, true, cursorLink });
    return true;
}

// Returning a copy lets the caller walk the entries after the lock is released. The target
// pointers inside are still non-owning and last only as long as the view keeps those plots.
std::vector<CGraphView::LinkEntry> CGraphView::findLinks (const CGraphPlot& plot) const
{
    const juce::ScopedLock sl (lock);
    for (const auto& record : links)
        if (record.plot == &plot)
            return record.entries;
    return {};
}

// Works only when the source has a time axis, and skips targets without one, so a mixed set of
// links is fine. The caller holds the lock and passes the source's own record.
void CGraphView::synchroniseTime (CGraphPlot& source, const LinkRecord& record)
{
    if (! source.hasTimeAxis())
        return;
    const float step = source.getTimeStepSetting(), span = source.getTimeSpan();
    // The spans are compared exactly, and a target that already has the source's span is not
    // touched.
    for (const auto& entry : record.entries)
        if (entry.target->hasTimeAxis() && entry.target->getTimeSpan() != span)
            entry.target->setTimeAxis (step, span);
}

//==============================================================================
void CGraphView::scrollPlot (const juce::String& plotName, float dx, float dy)
{
    const juce::ScopedLock sl (lock);
    auto* plot = findPlot (plotName);
    if (plot == nullptr)
        return;
    // A zero delta means that the axis is not scrolled, which lets one call move x alone, y alone
    // or both.
    if (dx != 0.0f) plot->scrollX (dx);
    if (dy != 0.0f) plot->scrollY (dy);
    if (auto* record = linksOf (*plot))
    {
        // Time axes are matched before the targets scroll, so that the same delta is applied to
        // plots that cover the same span.
        synchroniseTime (*plot, *record);
        // Targets are scrolled directly rather than through scrollPlot, so their own links are not
        // followed. With A linked to B and B to A, scrolling A moves each plot once and cannot
        // recurse.
        for (const auto& entry : record->entries)
        {
            if (entry.xLink && dx != 0.0f) entry.target->scrollX (dx);
            if (entry.yLink && dy != 0.0f) entry.target->scrollY (dy);
        }
    }
}

void CGraphView::zoomPlot (const juce::String& plotName, float fx, float fy)
{
    const juce::ScopedLock sl (lock);
    auto* plot = findPlot (plotName);
    if (plot == nullptr)
        return;
    if (fx != 0.0f) plot->zoomX (fx);
    // A live spectrograph zooms by its slice height, one pixel a step, for every one shown.
    if (fy != 0.0f && plot->getKind() == CGraphPlot::spectrographKind)
        setSpectrographSliceHeight (plot->getSliceHeight() + (fy > 0.0f ? 1 : -1));
    else if (fy != 0.0f)
        plot->zoomY (fy);
    if (auto* record = linksOf (*plot))
    {
        synchroniseTime (*plot, *record);
        for (const auto& entry : record->entries)
        {
            if (entry.xLink) entry.target->zoomX (fx);
            if (entry.yLink) entry.target->zoomY (fy);
        }
    }
}

// Common path of the setters that reach linked plots. The callback gets a null link for the named
// plot and the link entry for each target, so it can test the flags itself; a callback that
// ignores the link affects all targets. Links are followed one level deep, and an unknown plot
// name does nothing. The callback runs with the view's lock held.
void CGraphView::applyToPlotAndLinks (const juce::String& plotName, bool timeSync,
                                      const std::function<void (CGraphPlot&, const LinkEntry*)>& apply)
{
    const juce::ScopedLock sl (lock);
    auto* plot = findPlot (plotName);
    if (plot == nullptr)
        return;
    // The named plot is changed first, so the time synchronisation below reads its axis as it is
    // after the change.
    apply (*plot, nullptr);
    if (auto* record = linksOf (*plot))
    {
        if (timeSync)
            synchroniseTime (*plot, *record);
        for (const auto& entry : record->entries)
            apply (*entry.target, &entry);
    }
}

void CGraphView::zoomPlotTo (const juce::String& plotName, float low, float high)
{
    applyToPlotAndLinks (plotName, true, [=] (CGraphPlot& plot, const LinkEntry* link)
    {
        // A null link is the named plot itself, which takes the range unconditionally. A target
        // needs both flags: xLink ties the axis, and follow lets absolute ranges carry over as
        // well as relative moves.
        if (link == nullptr || (link->xLink && link->follow))
            plot.setVisibleXValues (low, high);
    });
}

void CGraphView::setPlotXRange (const juce::String& plotName, float low, float high)
{
    applyToPlotAndLinks (plotName, true, [=] (CGraphPlot& plot, const LinkEntry* link)
    {
        if (link == nullptr || (link->xLink && link->follow))
            plot.setXRange (low, high);
    });
}

void CGraphView::setPlotYRange (const juce::String& plotName, float low, float high)
{
    // No time synchronisation is asked for, since only the y axis changes here.
    applyToPlotAndLinks (plotName, false, [=] (CGraphPlot& plot, const LinkEntry* link)
    {
        if (link == nullptr || (link->yLink && link->follow))
            plot.setYRange (low, high);
    });
}

// Sets the default of the named plot alone; linked plots keep their own defaults.
void CGraphView::setPlotDefaultXRange (const juce::String& plotName, float low, float high)
{
    const juce::ScopedLock sl (lock);
    if (auto* plot = findPlot (plotName))
        plot->setDefaultXRange (low, high);
}

void CGraphView::setPlotDefaultYRange (const juce::String& plotName, float low, float high)
{
    const juce::ScopedLock sl (lock);
    if (auto* plot = findPlot (plotName))
        plot->setDefaultYRange (low, high);
}

void CGraphView::setPlotLevelGridStep (int step, const juce::String& plotName)
{
    const juce::ScopedLock sl (lock);
    // A step of zero or less is ignored, so the plot keeps the grid step it has.
    if (auto* plot = findPlot (plotName); plot != nullptr && step > 0)
        plot->setLevelGridStep (step);
}

bool CGraphView::setSpectrographSliceHeight (int pixels)
{
    // The range is checked before anything is stored, so a refused height reaches neither the
    // settings nor a plot.
    if (pixels < 1 || pixels > 20)
        return false;
    namespace Keys = ConfigKeys::SettingsSpec;
    ConfigStore::getInstance()->setValue ({ Keys::section }, Keys::spectroSliceHeight, juce::String (pixels));
    const juce::ScopedLock sl (lock);
    // Walks all plots of the view and not just the shown ones, so a hidden spectrograph has the
    // same slice height when it is shown again.
    for (const auto& plot : plots)
        if (plot->getKind() == CGraphPlot::spectrographKind)
            plot->setSliceHeight (pixels);
    return true;
}

void CGraphView::setPlotDecayOnly (bool on, const juce::String& plotName)
{
    const juce::ScopedLock sl (lock);
    if (auto* plot = findPlot (plotName))
        plot->setDecayOnly (on);
}

void CGraphView::setPlotDecayOverlay (bool on, const juce::String& plotName)
{
    const juce::ScopedLock sl (lock);
    if (auto* plot = findPlot (plotName))
        plot->setDecayOverlay (on);
}

void CGraphView::setTimeWindow (const juce::String& plotName, float step, float span)
{
    // Every linked plot, whatever its flags.
    applyToPlotAndLinks (plotName, false, [=] (CGraphPlot& plot, const LinkEntry*) { plot.setTimeAxis (step, span); });
}

void CGraphView::setPlotFrequencyScale (int scale, const juce::String& plotName)
{
    // As with the time window, the link flags are not consulted: each linked plot takes the scale.
    applyToPlotAndLinks (plotName, false, [=] (CGraphPlot& plot, const LinkEntry*) { plot.setFrequencyScale (scale); });
}

//==============================================================================
void CGraphView::mouseDown (float x, float y)
{
    const juce::ScopedLock sl (lock);
    // The position is recorded before the plots are examined, so it is updated even when no drag
    // starts.
    lastMouseDownX = x;
    lastMouseDownY = y;
    for (auto* plot : shownPlots)
    {
        // Only the first active shown plot is considered. If the press lies outside it, or it does
        // not allow a zoom drag, the search still ends and no other plot starts a drag.
        if (! plot->isActive())
            continue;
        if (plot->containsPoint (x, y, true) && plot->allowsDragZoom())
            plot->mouseDragZoom (x, y, true, false);
        return;
    }
}

void CGraphView::finishDrag (bool apply, float x, float y)
{
    CGraphPlot* plot = nullptr;
    for (auto* shown : shownPlots)
        if (shown->isActive())
            plot = shown;
    // A release with no drag under way ends here, so the call is harmless after a plain click.
    if (plot == nullptr || ! plot->isZoomDragging())
        return;
    if (! apply)
    {
        // A cancelled drag ends without zooming.
        plot->mouseDragZoom (x, y, false, false);
        return;
    }
    // Linked plots follow only when the plot reports that the drag changed something; otherwise
    // their ranges stay as they are.
    if (! plot->mouseDragZoom (x, y, false, true))
        return;
    auto* record = linksOf (*plot);
    if (record == nullptr)
        return;
    synchroniseTime (*plot, *record);
    // In selection mode the drag yields a selection instead of a new visible range, so that is
    // what the targets receive. The values are read after the drag has been applied and after the
    // time axes were matched.
    const auto xs = plot->isSelectionMode() ? plot->getSelection() : plot->getVisibleX();
    const auto ys = plot->getVisibleY();
    for (const auto& entry : record->entries)
    {
        if (! entry.follow)
            continue;
        if (entry.xLink)
            plot->isSelectionMode() ? entry.target->setSelection (xs) : entry.target->setVisibleX (xs);
        // The y range is passed on only if the source itself allows y zoom.
        if (entry.yLink && plot->allowsYZoom())
            entry.target->setVisibleY (ys);
        // Listeners are told once per target, after both axes are set, so they do not see a
        // half-updated range.
        entry.target->notifyPlotListeners (IPlotListener::rangeChanged);
    }
}

void CGraphView::click (float x, float y, bool down)
{
    const juce::ScopedLock sl (lock);
    for (auto* plot : shownPlots)
    {
        // Axis areas are tested on a press only, and before the plot's own area. The label offsets
        // are relative to the plot's origin, so the plot position is added to get a rectangle in
        // the same coordinates as the mouse.
        if (down)
            for (int side : { CGraphAxisLabel::left, CGraphAxisLabel::right, CGraphAxisLabel::top, CGraphAxisLabel::bottom })
                if (auto* area = plot->getAxisLabel (side); area != nullptr && area->isShown()
                    && juce::Rectangle<float> (plot->getX() + area->getXOffset(), plot->getY() + area->getYOffset(),
                                               area->getWidth(), area->getHeight()).contains (x, y))
                {
                    plot->resetZoom();
                    if (auto* record = linksOf (*plot))
                    {
                        synchroniseTime (*plot, *record);
                        for (const auto& entry : record->entries)
                            if (entry.follow)
                                entry.target->resetZoom();
                    }
                    // The press is used up by the reset, so neither this plot nor a later one in
                    // the list receives it as a button press.
                    return;
                }
        // A release reaches a plot that holds the button wherever it happens, or its drag
        // would go on without a button.
        if (plot->containsPoint (x, y, true) || (! down && plot->isMouseDown()))
            plot->setMouseDown (x, y, down);
    }
}

void CGraphView::rightClickAt (float x, float y)
{
    const juce::ScopedLock sl (lock);
    // No menu of the plot's own yet: the plot under the point is only found.
    juce::ignoreUnused (std::find_if (shownPlots.begin(), shownPlots.end(), [x, y] (auto* p) { return p->containsPoint (x, y, true); }));
}

//==============================================================================
std::vector<CGraphPlot*> CGraphView::getPlotsOfFamily (int kind) const
{
    // Hidden plots are included, so they carry the same locked cursor when they are shown. The
    // pointers are non-owning; callers that use them while plots may be removed need to hold the
    // lock.
    const juce::ScopedLock sl (lock);
    std::vector<CGraphPlot*> family;
    for (const auto& plot : plots)
        if (familyOf (plot->getKind()) == familyOf (kind))
            family.push_back (plot.get());
    // The stable sort leaves plots of equal kind in the order in which the view stores them.
    std::stable_sort (family.begin(), family.end(), [] (auto* a, auto* b) { return a->getKind() < b->getKind(); });
    return family;
}

void CGraphView::lockCursorAt (float x, float y)
{
    const juce::ScopedLock sl (lock);
    juce::String plotName;
    // The lookup falls back to the first shown plot when the point is in no data area, so a point
    // between plots can still lock a cursor. The position only picks the plot; the locked values
    // come from that plot's current cursor record.
    if (! getPlotNameAt (x, y, plotName))
        return;
    auto* plot = findPlot (plotName);
    if (plot == nullptr || ! plot->hasCursorReadout())
        return;
    if (const auto record = plot->getCursorRecord(); record.isSet())
        syncSnappedPoint (*plot, record);
}

void CGraphView::snapPeak()
{
    const juce::ScopedLock sl (lock);
    auto* plot = getActivePlot();
    if (plot == nullptr || ! plot->hasCursorReadout())
        return;
    // The peak takes the same path as a cursor lock, so the related plots snap to its x position
    // too.
    if (const auto peak = plot->getPeakRecord(); peak.isSet())
        syncSnappedPoint (*plot, peak);
}

// Collects one y value per plot kind first, then snaps the family members to the record's x with
// the value for their kind. The values come from the given record, from another plot's cursor
// record, or from the trace at the record's index, in that order of preference.
void CGraphView::syncSnappedPoint (CGraphPlot& plot, const CursorRecord& record)
{
    const juce::ScopedLock sl (lock);
    if (! plot.hasCursorReadout() || ! record.isSet())
        return;
    const int k = plot.getKind();
    float y = record.yValue;
    // With a phase offset the value can leave the ±180 degree range, so it is wrapped back by one
    // turn: 200 becomes -160 and -190 becomes 170. Without an offset the value is used unchanged.
    if (k == CGraphPlot::phaseKind && plot.getPhaseOffset() != 0.0f)
        y += y > 180.0f ? -360.0f : (y < -180.0f ? 360.0f : 0.0f);
    // Seeding the map with the source's kind makes the loop below skip that kind, so its value is
    // never looked up again. Two plots of equal kind share one value.
    std::map<int, float> valueByKind { { k, y } };
    const auto family = getPlotsOfFamily (k);
    const auto trace = findTrace (record.traceId);
    for (auto* member : family)
    {
        const int m = member->getKind();
        if (m == k || valueByKind.count (m) > 0)
            continue;
        // A cursor record of the same type and trace is preferred to computing the value again
        // from the trace.
        if (const auto found = findCursorRecord (m, record.type, record.traceId); found.isSet())
        {
            valueByKind[m] = found.yValue;
            continue;
        }
        if (trace == nullptr)
            continue;
        // Converts a linear sample to decibels from its absolute value: 0.1 or -0.1 gives -20 dB.
        // The logarithm of zero is minus infinity, so a zero sample takes a floor derived from the
        // trace's bit depth instead.
        const auto level = [&] (int dataKind)
        {
            const double magnitude = std::abs (trace->getValue (dataKind, record.index, false));
            return magnitude == 0.0 ? bitDepthFloorDecibels (trace->getBitDepth()) : (float) (20.0 * std::log10 (magnitude));
        };
        switch (m)
        {
            case 2: valueByKind[m] = (float) trace->getValue (ITrace::magnitudeData, record.index, false) + trace->getDbOffset(); break;
            case 3:
            {
                // Kind 3 can show three quantities, so the value must match the one this plot
                // displays. Unwrapped phase wins if both options are on, and wrapped phase is used
                // if neither is.
                const int dataKind = member->getDisplayOption (CGraphPlot::unwrappedPhaseOption) ? ITrace::unwrappedPhaseData
                                   : member->getDisplayOption (CGraphPlot::groupDelayOption) ? ITrace::groupDelayData : ITrace::phaseData;
                valueByKind[m] = (float) trace->getValue (dataKind, record.index, false);
                break;
            }
            case 8: valueByKind[m] = level (ITrace::impulseData); break;
            case 9: valueByKind[m] = (float) trace->getValue (ITrace::impulseData, record.index, false); break;
            case 12: valueByKind[m] = level (ITrace::impulseAuxData); break;
            default: break;
        }
    }
    // Kinds for which no value was found are left out, so those plots keep the snap state they
    // had.
    for (auto* member : family)
        if (auto found = valueByKind.find (member->getKind()); found != valueByKind.end())
            member->setSnapPoint (record.xValue, found->second);
}

void CGraphView::clearLockedCursors()
{
    const juce::ScopedLock sl (lock);
    // The whole family is cleared, because locking a cursor snapped the whole family.
    if (auto* plot = getActivePlot())
        for (auto* member : getPlotsOfFamily (plot->getKind()))
            member->clearSnapPoint();
}

void CGraphView::stepSnappedPoint (int n)
{
    const juce::ScopedLock sl (lock);
    auto* plot = getActivePlot();
    if (n == 0 || plot == nullptr || ! plot->isSnapping())
        return;
    auto record = plot->getSnappedRecord();
    if (! record.isSet())
        return;
    const auto values = plot->getDrawnXValues();
    // The search uses exact equality, so the locked x must be one of the drawn values; otherwise
    // the step is ignored.
    const auto it = std::find (values.begin(), values.end(), record.xValue);
    if (it == values.end())
        return;
    // With drawn values 100, 200, 300 and the cursor at 200, n = 1 leads to 300 and n = -1 to 100,
    // while n = 2 gives index 3 and is refused. There is no wrap-around at the ends. The negated
    // comparison rejects zero, negative values and NaN alike.
    const auto next = (it - values.begin()) + n;
    if (next < 0 || next >= (long) values.size() || ! (values[(size_t) next] > 0.0f))
        return;
    record.xValue = values[(size_t) next];
    syncSnappedPoint (*plot, record);
}

//==============================================================================
void CGraphView::alignTracesAtCursor()
{
    const juce::ScopedLock sl (lock);
    auto* plot = getActivePlot();
    if (plot == nullptr || ! plot->isTransferFunction())
        return;
    const auto cursor = plot->getCursorRecord();
    const float fc = cursor.xValue;
    // Written as a negation so that a NaN frequency is refused along with zero and negative ones.
    if (! cursor.isSet() || ! (fc > 0.0f))
        return;
    for (const auto& id : getTraceNames (true))
    {
        auto trace = findTrace (id);
        if (trace == nullptr || ! trace->isShown() || ! ITrace::isResponseFamily (trace->getKind()))
            continue;
        // Smoothing is set on a clone, so the displayed trace keeps its own smoothing setting.
        auto copy = trace->clone();
        auto* response = dynamic_cast<CTraceResponse*> (copy.get());
        if (response == nullptr)
            continue;
        response->setMagnitudeSmoothing (createSmoothing (2));
        int n = 0, count = 0;
        const float* frequency = response->getArray (ITrace::magnitudeData, n);
        const double* magnitude = response->getPlotData (ITrace::magnitudeData, count, false);
        // The two arrays report their lengths separately; the shorter one bounds the index used
        // for both.
        n = juce::jmin (n, count);
        if (frequency == nullptr || magnitude == nullptr)
            continue;
        // Stops at the first point above the cursor frequency. Starting at 1 guarantees a lower
        // neighbour for the comparison below. A cursor at or beyond the last point finds none, and
        // that trace keeps its offset.
        int k = 1;
        while (k < n && ! (frequency[k] > fc))
            ++k;
        if (k >= n)
            continue;
        // Picks the nearer neighbour: with points at 900 and 1000 and the cursor at 930, the
        // distances are 70 and 30, so 900 is used. On a tie the upper point stays.
        if (frequency[k] - fc > fc - frequency[k - 1])
            --k;
        // The negated level becomes the offset, set on the original trace: a smoothed value of 3.5
        // dB gives -3.5.
        plot->setTraceOffset (*trace, -(float) magnitude[k]);
    }
}

void CGraphView::offsetFrontTrace (float stepDb)
{
    auto* plot = getActivePlot();
    if (plot == nullptr)
        return;
    // Steps accumulate on the present offset: at 3 dB, a step of -1 gives 2. A plot without a
    // front trace changes nothing.
    if (auto trace = getFrontTraceOfPlot (*plot))
        plot->setTraceOffset (*trace, trace->getDbOffset() + stepDb);
}

void CGraphView::resetTraceOffsets (const juce::String& traceId)
{
    const juce::ScopedLock sl (lock);
    auto* plot = getActivePlot();
    if (plot == nullptr)
        return;
    const int kind = plot->getKind();
    if (kind != CGraphPlot::spectrumKind && kind != CGraphPlot::magnitudeKind)
        return;
    const bool spectrum = kind == CGraphPlot::spectrumKind;
    // The parked list is covered too, so a captured trace that is hidden now has no leftover
    // offset when it returns.
    for (auto* list : { spectrum ? &spectrumTraces : &responseTraces, spectrum ? &parkedSpectrumTraces : &parkedResponseTraces })
        for (const auto& trace : *list)
            if (traceId.isEmpty() || trace->getId() == traceId)
            {
                trace->setDbOffset (0.0f);
                // Ends the search in this list only; the other list is still searched for the id.
                if (traceId.isNotEmpty())
                    break;
            }
}
