// The readout line of a view: built from the plot under the mouse at the end of every draw.

#include "graph/CGraphView.h"

#include "graph/CursorReadout.h"
#include "app/ConfigKeys.h"
#include "app/ConfigStore.h"
#include "dsp/NumericHelpers.h"
#include "traces/ITrace.h"

// Plots are tried in list order and the first that contains the point wins. If none does, the
// front plot stands in, so a mouse in a gap between plots still gets a readout. False, with
// plotName empty, comes only from an empty list or a point beyond the left or top limit.
bool CGraphView::getPlotNameAt (float x, float y, juce::String& plotName) const
{
    plotName.clear();
    if (x < left || y > top || shownPlots.empty())
        return false;
    for (auto* plot : shownPlots)
        if (plot->containsPoint (x, y, true))
        {
            plotName = plot->getName();
            return true;
        }
    plotName = shownPlots.front()->getName();
    return true;
}

void CGraphView::buildReadout (float mouseX, float mouseY)
{
    // Render thread, under the view's lock (inside draw).
    const juce::ScopedLock sl (lock);
    // Emptied before the checks below, so that an early return leaves no items from the previous
    // draw.
    readoutItems.clear();
    if (shownPlots.empty() || cursorRecords.empty())
        return;
    juce::String plotName;
    // The mouse position is divided back to unscaled units for the hit test: at displayScale 2,
    // 300 becomes 150.
    if (! getPlotNameAt (mouseX / displayScale, mouseY / displayScale, plotName))
        return;
    auto* plot = findPlot (plotName);
    if (plot == nullptr)
        return;
    const auto cursor = plot->getCursorRecord();
    const auto trace = findTrace (cursor.traceId);
    if (trace == nullptr || ! cursor.isSet())
        return;
    CursorReadout::Plot facts;
    facts.kind = plot->getKind();
    facts.groupDelay = plot->getDisplayOption (CGraphPlot::groupDelayOption);
    facts.peakStandsIn = plot->getDisplayOption (CGraphPlot::peakStandsInOption);
    facts.distortion = plot->getDisplayOption (CGraphPlot::readoutOption);
    facts.histogramMetric = plot->getHistogramMetric();
    facts.masterScale = plot->getMasterScale();
    CursorReadout::Options options;
    options.wavelength = wavelengthReadout;
    options.metric = metricUnits;
    options.noteName = noteReadout;
    options.distance = distanceReadout;
    options.speedOfSound = speedOfSound;
    const CursorReadout readout (options, readoutText, readoutColour);
    readout.build (facts, cursor, plot->getSnappedRecord(), plot->getPeakRecord(), *trace, cursorRecords, readoutItems);
}

std::vector<std::unique_ptr<ReadoutItem>> CGraphView::takeReadoutItems()
{
    // Ownership passes to the caller and the member is left empty, so a second call before the
    // next buildReadout() returns no items.
    return std::move (readoutItems);
}

void CGraphView::setDistanceReadout (bool on) { const juce::ScopedLock sl (lock); distanceReadout = on; }

// Wavelength and note readouts exclude each other: switching one on switches the other off.
// Switching one off leaves the other as it is, so both can be off.
void CGraphView::setWavelengthReadout (bool on)
{
    const juce::ScopedLock sl (lock);
    wavelengthReadout = on;
    if (on)
        noteReadout = false;
}

void CGraphView::setNoteReadout (bool on)
{
    const juce::ScopedLock sl (lock);
    noteReadout = on;
    if (on)
        wavelengthReadout = false;
}

bool CGraphView::isDistanceReadout() const { const juce::ScopedLock sl (lock); return distanceReadout; }
bool CGraphView::isWavelengthReadout() const { const juce::ScopedLock sl (lock); return wavelengthReadout; }
bool CGraphView::isNoteReadout() const { const juce::ScopedLock sl (lock); return noteReadout; }

void CGraphView::setSpeedOfSound (float speed, bool metric)
{
    // Speed and unit change under one lock, so buildReadout() can't combine a new speed with the
    // old unit.
    const juce::ScopedLock sl (lock);
    speedOfSound = speed;
    metricUnits = metric;
}

void CGraphView::readSpeedOfSound()
{
    namespace Keys = ConfigKeys::DelaySettings;
    // These starting values hold when there is no store: the current unit is kept and the
    // temperature is 68.
    bool metric = metricUnits;
    float temperature = 68.0f;
    if (auto* store = ConfigStore::getInstance())
    {
        store->getBool ({ Keys::section }, Keys::speedOfSoundMetric, metric, metricUnits);
        store->getFloat ({ Keys::section }, Keys::speedOfSoundTemperature, temperature, 68.0f);
    }
    // The leading :: picks the free function, since the member of the same name hides it here.
    setSpeedOfSound (::speedOfSound (metric, temperature), metric);
}
