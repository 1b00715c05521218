/*
 * Holds the state of one plot and converts between axis values and positions. The plot kind
 * selects axis types, first ranges and zoom rules; each axis maps its full limits to positions
 * from 0 to 1, and the visible, bounds and selection intervals are kept in those positions.
 * Scrolling and zooming change an interval, which the data transform maps to the pixels inside the
 * axis strips. One re-entrant lock guards the state, and methods ending in Locked expect it to be
 * held. Changes flag the layout, and range changes also notify the listeners.
 */
#include "graph/CGraphPlot.h"

#include "graph/AxisTicks.h"
#include "graph/CWidgetCbo.h"
#include "graph/GraphColours.h"
#include "graph/PlotNotifications.h"
#include "dsp/NumericHelpers.h"

#include <juce_events/juce_events.h>

#include <cmath>

// Shared by all plots, so at most one is active. It is atomic because each plot changes it while
// holding only its own lock.
std::atomic<CGraphPlot*> CGraphPlot::activePlot { nullptr };

namespace
{
// A zoomed range must keep at least this share of the scrollable bounds.
constexpr float minimumZoomShare = 0.001f;

// The ids that readColours() looks up and stores for getColour().
const int plotColourIds[] {
    CGraphPlot::activeAxisFillColourId, CGraphPlot::axisFillColourId, CGraphPlot::axisTextColourId,
    CGraphPlot::gridColourId, CGraphPlot::spectrographGridColourId, CGraphPlot::backgroundColourId,
    CGraphPlot::zoomFillColourId, CGraphPlot::zoomOutlineColourId, CGraphPlot::barOutlineColourId,
    CGraphPlot::referenceColourId, CGraphPlot::selectionColourId, CGraphPlot::overlayTextColourId
};
}

CGraphPlot::CGraphPlot (const juce::String& plotName)
    : name (plotName)
{
    readColours();
    resetAxes();
    // The weak-reference master is made here, on the owner's thread, not lazily by a drawing
    // thread that queues a notification.
    juce::WeakReference<CGraphPlot> { this };
    // Registered last, so that a message finds the colours and axes already set.
    ChangeMessageHub::getInstance()->addListener (this);
}

CGraphPlot::~CGraphPlot()
{
    // Unsubscribed first, before any state that a message could touch is torn down.
    ChangeMessageHub::getInstance()->removeListener (this);
    const juce::ScopedLock sl (lock);
    // The selector must not go on calling a plot that is being destroyed.
    if (histogramSelector != nullptr)
        histogramSelector->removeListener (this);
    clearWidgets();
    // Clears the shared active pointer if it still names this plot, so that it does not dangle.
    setActive (false);
    listeners.clear();
    axisLabels.clear();
}

//==============================================================================
void CGraphPlot::setX (float value)      { const juce::ScopedLock sl (lock); CViewport::setX (value); layoutChanged = true; }
// Placing or sizing the plot only flags the layout; nothing is recalculated here.
void CGraphPlot::setY (float value)      { const juce::ScopedLock sl (lock); CViewport::setY (value); layoutChanged = true; }
void CGraphPlot::setWidth (float value)  { const juce::ScopedLock sl (lock); CViewport::setWidth (value); layoutChanged = true; }
void CGraphPlot::setHeight (float value) { const juce::ScopedLock sl (lock); CViewport::setHeight (value); layoutChanged = true; }

int CGraphPlot::getKind() const { const juce::ScopedLock sl (lock); return kind; }
bool CGraphPlot::isShown() const { const juce::ScopedLock sl (lock); return shown; }
void CGraphPlot::setShown (bool on) { const juce::ScopedLock sl (lock); shown = on; }

// Kinds 4 to 6 are the live impulse plots, whose time axis is circular. Several methods below
// repeat this range test directly.
bool CGraphPlot::isLiveImpulse() const { const juce::ScopedLock sl (lock); return kind >= 4 && kind <= 6; }
bool CGraphPlot::isSpectrograph() const { const juce::ScopedLock sl (lock); return kind == 1 || kind == 11; }
bool CGraphPlot::isTransferFunction() const { const juce::ScopedLock sl (lock); return kind == 2 || kind == 3; }
bool CGraphPlot::hasTimeAxis() const { const juce::ScopedLock sl (lock); return (kind >= 4 && kind <= 9) || kind == 11 || kind == 12; }
bool CGraphPlot::hasCursorReadout() const { const juce::ScopedLock sl (lock); return kind != 1 && kind != 7 && kind != 11; }

//==============================================================================
void CGraphPlot::resetAxes()
{
    // Intervals are normalised, so 0 to 1 is the whole axis. No lock is taken here: the
    // constructor calls this before another thread can know the plot.
    visibleX = visibleY = savedX = savedY = boundsX = boundsY = selection = { 0.0f, 1.0f };
    lastXValues = lastYValues = defaultXValues = defaultYValues = {};
    defaultXSet = defaultYSet = false;
    xAxis = {};
    yAxis = {};
    // From here on come the outermost limits of each axis type, in its own unit. The range first
    // shown is narrower and comes from the kind table.
    frequencyLow = 0.1f; frequencyHigh = 96000.0f;
    levelLow = -200.0f; levelHigh = 200.0f;
    phaseLow = -180.0f; phaseHigh = 180.0f;
    coherenceLow = 0.0f; coherenceHigh = 1.0f;
    amplitudeLow = -1.0f; amplitudeHigh = 1.0f;
    timeLow = 0.0f; timeSpan = 80.0f;
    decayLow = 0.0f; decayHigh = 30.0f;
    levelStep = defaultLevelStep = 12;
    // A time step of 0 means automatic, so buildTicks() derives it from the span.
    phaseStep = 30.0f; coherenceStep = 0.2f; amplitudeStep = 0.1f; timeStep = 0.0f; decayStep = 0.5f;
    frequencyScale = 0;
    phaseOffset = 0.0f;
    levelScrollStep = levelZoomStep = 0;
    unwrappedPhase = groupDelay = false;
    xZoomAllowed = yZoomAllowed = true;
    selectionMode = false;
    dragZoomAllowed = true;
    xCaches.clear();
    reducedCurves.clear();
    impulseCaches.clear();
    history.clear();
    layoutChanged = true;
}

void CGraphPlot::setPlotKind (int newKind)
{
    const juce::ScopedLock sl (lock);
    // The old selector leaves the listener link, the widget list and the hover state before the
    // kind changes. A new one is made below for the histogram kind only.
    if (histogramSelector != nullptr)
    {
        histogramSelector->removeListener (this);
        widgets.erase (std::remove (widgets.begin(), widgets.end(), histogramSelector), widgets.end());
        if (hoveredWidget == histogramSelector)
            hoveredWidget.reset();
        histogramSelector.reset();
    }
    kind = newKind;
    // A kind outside this range is stored, but the axes and ranges stay as they were. The check
    // also keeps the table index valid.
    if (newKind < 0 || newKind > 13)
        return;
    applyKindTable (newKind);
    if (newKind == impulseHistogramKind)
        makeHistogramSelector();
}

void CGraphPlot::applyKindTable (int k)
{
    using namespace AxisTicks;
    // x0 to y1 serve both as the default range and as the first visible range, in axis units. A
    // type of 0 stands for an axis without a value range.
    struct Row { int xType; bool xLog; int yType; bool yLog; float x0, x1, y0, y1; int scale; };
    // Kinds 0..12; kind 13 is set up by its histogram metric.
    static const Row rows[] {
        { frequencyAxis, true,  levelAxis,     false, 20, 20000, -100, 0,    1 },
        { frequencyAxis, true,  0,         false, 20, 20000, 0, 0,       1 },
        { frequencyAxis, true,  levelAxis,     false, 20, 20000, -18, 18,    1 },
        { frequencyAxis, true, phaseAxis,     false, 20, 20000, -180, 180,  1 },
        { timeAxis,      false, amplitudeAxis, false, 20, 60, -0.5f, 0.5f,   0 },
        { timeAxis,      false, levelAxis,     false, 20, 60, -50, 0,        0 },
        { timeAxis,      false, levelAxis,     false, 20, 60, -50, 0,        0 },
        { timeAxis,      false, amplitudeAxis, false, 0, 50, -1, 1,          0 },
        { timeAxis,      false, levelAxis,     false, 0, 50, -100, 0,        0 },
        { timeAxis,      false, amplitudeAxis, false, 0, 50, -1, 1,          0 },
        { frequencyAxis, true,  levelAxis,     false, 20, 20000, -36, 18,    1 },
        { timeAxis,      false, frequencyAxis, true,  0, 50, 20, 20000,      1 },
        { timeAxis,      false, levelAxis,     false, 0, 50, -100, 0,        0 },
    };

    // Defaults of the previous kind must not survive, as the spectrograph sets no y default of its
    // own.
    defaultXSet = defaultYSet = false;
    if (k == impulseHistogramKind)
    {
        xZoomAllowed = yZoomAllowed = true;
        selectionMode = false;
        // The metric decides the y axis: decay time in seconds (1) or decibels (0).
        const int metric = histogramMetric;
        // Stored directly, because setFrequencyScaleLocked() would keep the current mode for this
        // kind. It precedes the axis calls, since buildTicks() reads it.
        frequencyScale = 3;
        setXAxisLocked (frequencyAxis, true);
        setYAxisLocked (metric == 1 ? decayTimeAxis : levelAxis, false);
        setDefaultXRange (20.0f, 20000.0f);
        setDefaultYRange (metric == 1 ? 0.0f : -6.0f, metric == 1 ? 4.0f : 18.0f);
        // Ranges follow the axis calls because they are clamped to the limits those calls set.
        setXRangeLocked (20.0f, 20000.0f);
        setYRangeLocked (metric == 1 ? 0.0f : -6.0f, metric == 1 ? 4.0f : 18.0f);
        return;
    }

    const auto& row = rows[k];
    if (k == impulseSpectrographKind)
    {
        setYAxisLocked (row.yType, row.yLog);
        setXAxisLocked (row.xType, row.xLog);
    }
    else
    {
        setXAxisLocked (row.xType, row.xLog);
        setYAxisLocked (row.yType, row.yLog);
    }
    setDefaultXRange (row.x0, row.x1);
    // The spectrograph has no y value range; scrollY() moves it through its rows instead.
    if (k != spectrographKind)
        setDefaultYRange (row.y0, row.y1);
    setXRangeLocked (row.x0, row.x1);
    if (k != spectrographKind)
        setYRangeLocked (row.y0, row.y1);
    // Follows the x range: a switch between linear and logarithmic rebuilds the axis and then
    // restores the values that range call has just remembered.
    setFrequencyScaleLocked (row.scale);
    if (k == spectrumKind || k == magnitudeKind)
    {
        // These kinds scroll and zoom their level axis in steps of 3 instead of by a share of the
        // visible range.
        levelZoomStep = 3;
        levelScrollStep = 3;
    }
    if (k == impulseMasterKind)
        masterScale = 0;

    // The impulse master keeps its whole time axis in view and works with a selection instead.
    xZoomAllowed = k != impulseMasterKind;
    // Phase starts without y zoom and gains it when unwrapped phase or group delay is switched on.
    yZoomAllowed = ! (k == spectrographKind || k == phaseKind || k == impulseMasterKind);
    selectionMode = k == impulseMasterKind;
}

void CGraphPlot::setMasterScale (int type)
{
    const juce::ScopedLock sl (lock);
    if (kind != impulseMasterKind)
        return;
    // The caches are dropped only on a real change, but axis and range are set every time, so a
    // repeated call still brings back the full range.
    if (type != masterScale)
        impulseCaches.clear();
    masterScale = type;
    const bool linear = type == 0;
    setYAxisLocked (linear ? AxisTicks::amplitudeAxis : AxisTicks::levelAxis, false);
    setDefaultYRange (linear ? -1.0f : -100.0f, linear ? 1.0f : 0.0f);
    setYRangeLocked (linear ? -1.0f : -100.0f, linear ? 1.0f : 0.0f);
}

// The answer says whether this kind supports the option, not whether it is now on. On a kind
// without support the flag is cleared.
bool CGraphPlot::setDecayOnly (bool on)
{
    const juce::ScopedLock sl (lock);
    const bool accepted = kind == impulseLogKind || kind == impulseEtcKind;
    decayOnly = accepted && on;
    return accepted;
}

bool CGraphPlot::setDecayOverlay (bool on)
{
    const juce::ScopedLock sl (lock);
    const bool accepted = kind == impulseLogKind || kind == impulseEtcKind;
    decayOverlay = accepted && on;
    return accepted;
}

bool CGraphPlot::isDecayOnly() const { const juce::ScopedLock sl (lock); return decayOnly; }
bool CGraphPlot::isDecayOverlay() const { const juce::ScopedLock sl (lock); return decayOverlay; }

void CGraphPlot::setHistogramMetric (int metric)
{
    const juce::ScopedLock sl (lock);
    // Remembered for any kind, and used once the histogram kind is chosen. On a histogram the axes
    // and ranges are set up afresh, which discards a zoom.
    histogramMetric = metric;
    if (kind == impulseHistogramKind)
        applyKindTable (impulseHistogramKind);
}

//==============================================================================
void CGraphPlot::setAxisLimits (Axis& axis, bool isX)
{
    using namespace AxisTicks;
    switch (axis.type)
    {
        case frequencyAxis: axis.low = frequencyLow; axis.high = frequencyHigh; break;
        case phaseAxis:
            // The setters keep at most one of these two modes on. 7200 degrees is twenty full
            // turns each way, far beyond the range first shown.
            if (unwrappedPhase)  { axis.low = -7200.0f; axis.high = 7200.0f; }
            else if (groupDelay) { axis.low = -1000.0f; axis.high = 1000.0f; }
            else                 { axis.low = phaseLow; axis.high = phaseHigh; }
            break;
        case timeAxis:      axis.low = timeLow; axis.high = timeSpan; break;
        case levelAxis:     axis.low = levelLow; axis.high = levelHigh; break;
        case amplitudeAxis: axis.low = amplitudeLow; axis.high = amplitudeHigh; break;
        case unitRangeAxis: axis.low = 0.0f; axis.high = 1.0f; break;
        case decayTimeAxis: axis.low = decayLow; axis.high = decayHigh; break;
        // Equal limits mark an axis without values, for which toNormal() and fromNormal() answer
        // 0.
        default:        axis.low = axis.high = 0.0f; break;
    }
    juce::ignoreUnused (isX);
}

void CGraphPlot::buildTicks (Axis& axis, bool isX)
{
    using namespace AxisTicks;
    axis.ticks.clear();
    switch (axis.type)
    {
        case frequencyAxis:
            axis.ticks = makeFrequencyTicks (frequencyScale, ! xAxis.logarithmic && ! yAxis.logarithmic);
            break;
        case timeAxis:
            if (isX)
            {
                // A positive timeStep is a fixed choice and is used as it is. Otherwise the step
                // follows the span, and a live impulse plot refines it for the visible part: a
                // span of 80 with half the axis visible is refined for 40.
                float step = timeStep > 0.0f ? timeStep : automaticTimeStep (timeSpan);
                const bool circular = kind >= 4 && kind <= 6;
                if (circular && timeStep <= 0.0f)
                    step = refineLiveTimeStep (timeSpan * visibleX.getLength(), step);
                // Kept apart from timeStep, which stays at 0 so that the step remains automatic.
                effectiveTimeStep = step;
                axis.ticks = makeTimeTicks (timeSpan, step, circular);
            }
            break;
        // Group delay has a tick step of 5 regardless of phaseStep. Like the value axes below,
        // phase gets ticks only as a y axis; as an x axis its list stays empty.
        case phaseAxis:     if (! isX) axis.ticks = makeStepTicks (groupDelay ? 5.0f : phaseStep, axis.low, axis.high); break;
        case levelAxis:     if (! isX) axis.ticks = makeStepTicks ((float) levelStep, axis.low, axis.high); break;
        case amplitudeAxis: if (! isX) axis.ticks = makeStepTicks (amplitudeStep, axis.low, axis.high); break;
        case decayTimeAxis: if (! isX) axis.ticks = makeStepTicks (decayStep, axis.low, axis.high); break;
        default: break;
    }
    // Made after the ticks, because the texts describe exactly this list and the strips receive
    // copies of both.
    axis.labels = makeLabels (axis.type, frequencyScale, kind >= 4 && kind <= 6, axis.ticks);
    ++axisVersion;
    layoutChanged = true;
}

void CGraphPlot::copyTicksToLabels (bool isX)
{
    const auto& axis = isX ? xAxis : yAxis;
    // 0 matches none of the sides, so the y ticks go to the left strip alone. The right strip is
    // handled separately below.
    const int sides[] { isX ? CGraphAxisLabel::bottom : CGraphAxisLabel::left, isX ? CGraphAxisLabel::top : 0 };
    for (int side : sides)
        if (auto found = axisLabels.find (side); found != axisLabels.end())
        {
            found->second->ticks = axis.ticks;
            found->second->labels = axis.labels;
            found->second->labelsNeedLayout = true;
        }

    if (! isX && kind == magnitudeKind)
        if (auto found = axisLabels.find (CGraphAxisLabel::right); found != axisLabels.end())
        {
            // The coherence scale, from the top (1) down in coherence steps.
            auto& area = *found->second;
            area.ticks.clear();
            // From 0 to 1 in steps of 0.2 this gives 5 steps and so 6 ticks: 1, 0.8, 0.6, 0.4, 0.2
            // and 0. Rounding keeps a quotient slightly below 5 from losing the last one.
            const int steps = juce::roundToInt ((coherenceHigh - coherenceLow) / coherenceStep);
            for (int i = 0; i <= steps; ++i)
                area.ticks.add (coherenceHigh - (float) i * coherenceStep);
            area.labels = AxisTicks::makeLabels (AxisTicks::unitRangeAxis, 0, false, area.ticks);
            area.labelsNeedLayout = true;
        }
}

void CGraphPlot::setXAxisLocked (int type, bool logarithmic)
{
    xAxis.type = type;
    xAxis.logarithmic = logarithmic;
    // The order matters: the type decides the limits, ticks are built from the limits, and the
    // strips copy the finished ticks. The visible interval is not touched, so its positions stand
    // for other values until a range is set.
    setAxisLimits (xAxis, true);
    xCaches.clear();
    buildTicks (xAxis, true);
    copyTicksToLabels (true);
}

void CGraphPlot::setYAxisLocked (int type, bool logarithmic)
{
    yAxis.type = type;
    yAxis.logarithmic = logarithmic;
    // Sets the limits first, as the level, phase, amplitude and decay ticks run from low to high.
    setAxisLimits (yAxis, false);
    buildTicks (yAxis, false);
    copyTicksToLabels (false);
}

void CGraphPlot::setXAxis (int type, bool logarithmic) { const juce::ScopedLock sl (lock); setXAxisLocked (type, logarithmic); }
void CGraphPlot::setYAxis (int type, bool logarithmic) { const juce::ScopedLock sl (lock); setYAxisLocked (type, logarithmic); }
int CGraphPlot::getXAxisType() const { const juce::ScopedLock sl (lock); return xAxis.type; }
int CGraphPlot::getYAxisType() const { const juce::ScopedLock sl (lock); return yAxis.type; }
juce::Array<float> CGraphPlot::getXTicks() const { const juce::ScopedLock sl (lock); return xAxis.ticks; }
juce::Array<float> CGraphPlot::getYTicks() const { const juce::ScopedLock sl (lock); return yAxis.ticks; }
juce::StringArray CGraphPlot::getXLabels() const { const juce::ScopedLock sl (lock); return xAxis.labels; }
juce::StringArray CGraphPlot::getYLabels() const { const juce::ScopedLock sl (lock); return yAxis.labels; }

//==============================================================================
float CGraphPlot::toNormal (const Axis& axis, float value)
{
    // Written as a negated comparison, so it catches limits that are NaN as well as empty or
    // reversed ones.
    if (! (axis.low < axis.high))
        return 0.0f;
    // Clamping first keeps the result within 0 to 1, so a value beyond the limits lands on the
    // edge.
    value = juce::jlimit (axis.low, axis.high, value);
    if (axis.logarithmic)
    {
        // On a logarithmic axis from 20 to 20000 the value 200 lies at (2.301 - 1.301) / (4.301 -
        // 1.301), a third of the way along.
        const float lowLog = log10AbsFloat (axis.low);
        return (log10AbsFloat (value) - lowLog) / (log10AbsFloat (axis.high) - lowLog);
    }
    return (value - axis.low) / (axis.high - axis.low);
}

float CGraphPlot::fromNormal (const Axis& axis, float position)
{
    if (! (axis.low < axis.high))
        return 0.0f;
    float value;
    if (axis.logarithmic)
    {
        const float lowLog = log10AbsFloat (axis.low);
        // The inverse of toNormal(): on an axis from 20 to 20000, position 1/3 gives 20 * 10^(1/3
        // * 3) = 200.
        value = nonZeroFloat (axis.low) * std::pow (10.0f, position * (log10AbsFloat (axis.high) - lowLog));
    }
    else
    {
        value = axis.low + position * (axis.high - axis.low);
    }
    // Holds positions outside 0 to 1, and rounding errors at the ends, to the limits.
    return juce::jlimit (axis.low, axis.high, value);
}

float CGraphPlot::toNormalX (float value) const { const juce::ScopedLock sl (lock); return toNormal (xAxis, value); }
float CGraphPlot::toNormalY (float value) const { const juce::ScopedLock sl (lock); return toNormal (yAxis, value); }
float CGraphPlot::fromNormalX (float position) const { const juce::ScopedLock sl (lock); return fromNormal (xAxis, position); }
float CGraphPlot::fromNormalY (float position) const { const juce::ScopedLock sl (lock); return fromNormal (yAxis, position); }

float CGraphPlot::valueAtNormalX (float position) const
{
    const juce::ScopedLock sl (lock);
    // With a span of 80, position 0.5 on a live impulse plot reads as 0 and position 0.25 as -20.
    // fromNormalX() gives 40 and 20 for the same positions.
    const float value = fromNormal (xAxis, position);
    // The circular live impulse axis counts from the centre of its span.
    return kind >= 4 && kind <= 6 ? value - timeSpan / 2.0f : value;
}

float CGraphPlot::valueAtNormalY (float position) const { const juce::ScopedLock sl (lock); return fromNormal (yAxis, position); }
void CGraphPlot::getXValueLimits (float& low, float& high) const { const juce::ScopedLock sl (lock); low = xAxis.low; high = xAxis.high; }
void CGraphPlot::getYValueLimits (float& low, float& high) const { const juce::ScopedLock sl (lock); low = yAxis.low; high = yAxis.high; }

//==============================================================================
void CGraphPlot::setXRangeLocked (float low, float high)
{
    // An empty or reversed range leaves everything as it was, as does an axis of type 0 or 1.
    if (! (low < high) || xAxis.type == 0 || xAxis.type == 1)
        return;
    low = juce::jlimit (xAxis.low, xAxis.high, low);
    high = juce::jlimit (xAxis.low, xAxis.high, high);
    // The values are kept beside the positions, so that setFrequencyScaleLocked() can show the
    // same range again after the mapping has changed.
    lastXValues = { low, high };
    boundsX = { 0.0f, 1.0f };
    // For a range of 20 to 20000 on a logarithmic axis with limits 0.1 and 96000 the positions are
    // about 0.385 and 0.886.
    visibleX = boundsX.constrainRange ({ toNormal (xAxis, low), toNormal (xAxis, high) });
    // resetZoomLocked() falls back on savedX when there is no default range. The selection starts
    // as everything that is visible.
    savedX = selection = visibleX;
    layoutChanged = true;
}

void CGraphPlot::setYRangeLocked (float low, float high)
{
    if (! (low < high) || yAxis.type == 0 || yAxis.type == 1)
        return;
    low = juce::jlimit (yAxis.low, yAxis.high, low);
    high = juce::jlimit (yAxis.low, yAxis.high, high);
    lastYValues = { low, high };
    visibleY = boundsY.getIntersectionWith ({ toNormal (yAxis, low), toNormal (yAxis, high) });
    // The fallback for a zoom reset without a default. The selection is left alone, as it runs
    // along x only.
    savedY = visibleY;
    boundsY = { 0.0f, 1.0f };
    layoutChanged = true;
}

void CGraphPlot::setXRange (float low, float high) { const juce::ScopedLock sl (lock); setXRangeLocked (low, high); }
void CGraphPlot::setYRange (float low, float high) { const juce::ScopedLock sl (lock); setYRangeLocked (low, high); }

void CGraphPlot::setDefaultXRange (float low, float high)
{
    const juce::ScopedLock sl (lock);
    // An empty or reversed range keeps the earlier default. The values are stored unclamped; they
    // are clamped when a zoom reset applies them.
    if (low < high)
    {
        defaultXValues = { low, high };
        defaultXSet = true;
    }
}

void CGraphPlot::setDefaultYRange (float low, float high)
{
    const juce::ScopedLock sl (lock);
    if (low < high)
    {
        defaultYValues = { low, high };
        defaultYSet = true;
    }
}

void CGraphPlot::getVisibleXValues (float& low, float& high) const
{
    const juce::ScopedLock sl (lock);
    low = fromNormal (xAxis, visibleX.getStart());
    high = fromNormal (xAxis, visibleX.getEnd());
}

void CGraphPlot::getVisibleYValues (float& low, float& high) const
{
    const juce::ScopedLock sl (lock);
    low = fromNormal (yAxis, visibleY.getStart());
    high = fromNormal (yAxis, visibleY.getEnd());
}

juce::Range<float> CGraphPlot::getVisibleX() const { const juce::ScopedLock sl (lock); return visibleX; }
juce::Range<float> CGraphPlot::getVisibleY() const { const juce::ScopedLock sl (lock); return visibleY; }
juce::Range<float> CGraphPlot::getBoundsX() const { const juce::ScopedLock sl (lock); return boundsX; }
juce::Range<float> CGraphPlot::getBoundsY() const { const juce::ScopedLock sl (lock); return boundsY; }
juce::Range<float> CGraphPlot::getSelection() const { const juce::ScopedLock sl (lock); return selection; }

void CGraphPlot::resetZoom()
{
    const juce::ScopedLock sl (lock);
    resetZoomLocked();
}

void CGraphPlot::resetZoomLocked()
{
    phaseOffset = 0.0f;
    // Zooming may have adapted the grid steps, so they go back to their defaults before the axes
    // are rebuilt.
    if (yAxis.type == AxisTicks::amplitudeAxis)
        amplitudeStep = 0.1f;
    else if (yAxis.type == AxisTicks::levelAxis)
        levelStep = defaultLevelStep;
    if (xAxis.type == AxisTicks::timeAxis)
        timeStep = 0.0f;

    // Without a default, the last range that was set explicitly comes back, as zooming and
    // scrolling do not alter savedX.
    if (defaultXSet)
        setXRangeLocked (defaultXValues.getStart(), defaultXValues.getEnd());
    else
        visibleX = boundsX.constrainRange (savedX);
    if (kind != spectrographKind)
    {
        if (defaultYSet)
            setYRangeLocked (defaultYValues.getStart(), defaultYValues.getEnd());
        else
            visibleY = boundsY.constrainRange (savedY);
    }
    // Rebuilt only now that the visible interval is restored, because the automatic time step of a
    // live impulse plot depends on its length.
    if (xAxis.type == AxisTicks::timeAxis)
        rebuildXAxis();
    rebuildYAxis();
    // Widens the selection to the full bounds, replacing the visible range that setXRangeLocked()
    // may just have given it.
    selection = boundsX;
    layoutChanged = true;
    scrollOffset = 0;
    notifyPlotListeners (IPlotListener::rangeChanged);
}

bool CGraphPlot::applyInterval (juce::Range<float>& interval, juce::Range<float> candidate, juce::Range<float> bounds)
{
    // An end that would leave the bounds stops at the bound while the other end stays.
    juce::Range<float> result = candidate;
    // Moving 0.6 to 0.9 by 0.3 within bounds 0 to 1 gives the candidate 0.9 to 1.2. Its high end
    // is out, so the result is 0.6 to 1: the interval grows at the edge instead of sliding.
    const bool lowOut = candidate.getStart() < bounds.getStart();
    const bool highOut = candidate.getEnd() > bounds.getEnd();
    if (lowOut && highOut)
        result = bounds;
    else if (lowOut)
        result = { bounds.getStart(), interval.getEnd() };
    else if (highOut)
        result = { interval.getStart(), bounds.getEnd() };
    result = bounds.getIntersectionWith (result);
    // False tells the caller that nothing moved, so it sends no notification.
    if (result == interval)
        return false;
    interval = result;
    layoutChanged = true;
    return true;
}

void CGraphPlot::scrollX (float fraction)
{
    const juce::ScopedLock sl (lock);
    fraction = juce::jlimit (-1.0f, 1.0f, fraction);
    if (fraction == 0.0f)
        return;
    // With x zoom off, the selection is what moves.
    auto& interval = xZoomAllowed ? visibleX : selection;
    // The fraction is a share of the interval's present length: 0.1 on an interval 0.5 long moves
    // it by 0.05, so a zoomed plot scrolls in finer steps.
    const float d = interval.getLength() * fraction;
    if (applyInterval (interval, interval + d, boundsX))
        notifyPlotListeners (IPlotListener::rangeChanged);
}

// Answers how far to move, in positions. On a level axis with limits -200 and 200 a step of 3 is 3
// / 400 = 0.0075, and only the sign of the fraction counts.
float CGraphPlot::scrollShift (float fraction, float span) const
{
    // A level step moves by whole decibels whatever the fraction's size.
    if (yAxis.type == AxisTicks::levelAxis && levelScrollStep != 0 && yAxis.high > yAxis.low)
        return (fraction > 0.0f ? 1.0f : -1.0f) * (float) levelScrollStep / (yAxis.high - yAxis.low);
    return span * fraction;
}

void CGraphPlot::scrollY (float fraction)
{
    const juce::ScopedLock sl (lock);
    fraction = juce::jlimit (-1.0f, 1.0f, fraction);
    // Zero has to stop here, because the branches below would treat it as a step backwards.
    if (fraction == 0.0f)
        return;
    if (kind == spectrographKind)
    {
        // A plot height of rows back or forth.
        const int rows = (int) (innerHeight() / (float) sliceHeight);
        // The offset counts rows and does not fall below 0. No range change is notified, as the
        // visible interval stays the same.
        scrollOffset = juce::jmax (0, scrollOffset + (fraction > 0.0f ? rows : -rows));
        return;
    }
    if (kind == phaseKind && ! unwrappedPhase && ! groupDelay)
    {
        // Wrapped phase always shows its full circle, so scrolling turns the offset by 30 degrees
        // instead. From 180 the next step would be 210, which is the same angle as -150; from -180
        // it goes to 150 in the same way.
        phaseOffset += fraction > 0.0f ? 30.0f : -30.0f;
        if (phaseOffset > 180.0f)
            phaseOffset = -150.0f;
        else if (phaseOffset < -180.0f)
            phaseOffset = 150.0f;
        layoutChanged = true;
        notifyPlotListeners (IPlotListener::rangeChanged);
        return;
    }
    const float d = scrollShift (fraction, visibleY.getLength());
    if (applyInterval (visibleY, visibleY + d, boundsY))
        notifyPlotListeners (IPlotListener::rangeChanged);
}

void CGraphPlot::zoomX (float fraction)
{
    const juce::ScopedLock sl (lock);
    fraction = juce::jlimit (-1.0f, 1.0f, fraction);
    if (fraction == 0.0f || ! xZoomAllowed)
        return;
    // A positive fraction takes this much off both ends: 0.25 on a length of 0.4 removes 0.1 at
    // each end and leaves 0.2. A negative one widens the interval.
    const float d = visibleX.getLength() * fraction;
    const float low = visibleX.getStart() + d, high = visibleX.getEnd() - d;
    // From a fraction of 0.5 upwards the ends would meet or cross, and the call does nothing.
    if (! (low < high))
        return;
    const auto candidate = boundsX.getIntersectionWith ({ low, high });
    // Refuses a view that is too narrow, and also ends the call when a fully widened view is
    // widened again, so that no empty change is notified.
    if (candidate.getLength() < minimumZoomShare * boundsX.getLength() || candidate == visibleX)
        return;
    visibleX = candidate;
    layoutChanged = true;
    if (xAxis.type == AxisTicks::timeAxis)
    {
        // A fixed step gives way to the automatic one. The rebuild follows the assignment to
        // visibleX because the live impulse step is worked out from its length.
        timeStep = 0.0f;
        rebuildXAxis();
    }
    notifyPlotListeners (IPlotListener::rangeChanged);
}

void CGraphPlot::zoomY (float fraction)
{
    const juce::ScopedLock sl (lock);
    fraction = juce::jlimit (-1.0f, 1.0f, fraction);
    if (fraction == 0.0f || ! yZoomAllowed || kind == spectrographKind)
        return;
    float d = visibleY.getLength() * fraction;
    // A level axis zooms by a whole step at each end: 3 on limits 400 apart moves each end by
    // 0.0075, so the view changes by 6 in all.
    if (yAxis.type == AxisTicks::levelAxis && levelZoomStep != 0 && yAxis.high > yAxis.low)
        d = (fraction > 0.0f ? 1.0f : -1.0f) * (float) levelZoomStep / (yAxis.high - yAxis.low);
    const float low = visibleY.getStart() + d, high = visibleY.getEnd() - d;
    if (! (low < high))
        return;
    const auto candidate = boundsY.getIntersectionWith ({ low, high });
    if (candidate.getLength() < minimumZoomShare * boundsY.getLength() || candidate == visibleY)
        return;
    visibleY = candidate;
    layoutChanged = true;
    // Live impulse plots adapt their grid to the visible height. The y axis is rebuilt only when
    // adaptGridStep() answers true, and resetZoomLocked() returns to the default steps.
    if (kind >= 4 && kind <= 6
        && AxisTicks::adaptGridStep (visibleY.getLength(), yAxis.high - yAxis.low, yAxis.type == AxisTicks::amplitudeAxis, levelStep, amplitudeStep))
        rebuildYAxis();
    notifyPlotListeners (IPlotListener::rangeChanged);
}

//==============================================================================
void CGraphPlot::setLevelGridStep (int step)
{
    const juce::ScopedLock sl (lock);
    if (step <= 0)
        return;
    // Both are set, so that a zoom reset returns to this step and not to an earlier one.
    levelStep = defaultLevelStep = step;
    rebuildYAxis();
}

int CGraphPlot::getLevelGridStep() const { const juce::ScopedLock sl (lock); return levelStep; }
float CGraphPlot::getAmplitudeStep() const { const juce::ScopedLock sl (lock); return amplitudeStep; }
float CGraphPlot::getTimeStep() const { const juce::ScopedLock sl (lock); return effectiveTimeStep; }
float CGraphPlot::getPhaseOffset() const { const juce::ScopedLock sl (lock); return phaseOffset; }
float CGraphPlot::getTimeSpan() const { const juce::ScopedLock sl (lock); return timeSpan; }

void CGraphPlot::setTimeAxis (float step, float span)
{
    const juce::ScopedLock sl (lock);
    setTimeAxisLocked (step, span);
}

void CGraphPlot::setTimeAxisLocked (float step, float span)
{
    if (xAxis.type != AxisTicks::timeAxis)
        return;
    bool changed = false;
    // Any step is accepted, and 0 or less selects the automatic one.
    if (step != timeStep)
    {
        timeStep = step;
        changed = true;
    }
    // A span of 0 or less leaves the present span in place, so a caller can change the step alone.
    if (span > 0.0f && span != timeSpan)
    {
        timeSpan = span;
        changed = true;
    }
    if (! changed)
        return;
    // Goes before the range call, which clamps to axis limits that depend on the span.
    rebuildXAxis();
    const bool circular = kind >= 4 && kind <= 6;
    // A circular axis opens on its middle half: for a span of 80 this is 20 to 60, which
    // valueAtNormalX() reports as -20 to 20.
    const float low = circular ? timeSpan / 4.0f : 0.0f;
    const float high = circular ? timeSpan * 0.75f : timeSpan;
    setXRangeLocked (low, high);
    // The new range also becomes the default, so a zoom reset does not return to the range of the
    // old span.
    defaultXValues = { low, high };
    defaultXSet = true;
}

void CGraphPlot::chooseLiveTimeStep()
{
    // Re-chooses the automatic step of a live impulse plot for the visible span.
    if (kind >= 4 && kind <= 6 && timeStep <= 0.0f)
    {
        const float before = effectiveTimeStep;
        const float step = AxisTicks::refineLiveTimeStep (timeSpan * visibleX.getLength(), AxisTicks::automaticTimeStep (timeSpan));
        // Comparing with the step in use avoids a rebuild while the visible span still calls for
        // the same step.
        if (step != before)
            rebuildXAxis();
    }
}

void CGraphPlot::setFrequencyScale (int mode)
{
    const juce::ScopedLock sl (lock);
    setFrequencyScaleLocked (mode);
}

void CGraphPlot::setFrequencyScaleLocked (int mode)
{
    // Live impulse plots are held at mode 0 and kinds above 6 keep the mode they have, so the
    // caller's choice counts only for kinds up to 3.
    if (kind >= 4 && kind <= 6)
        mode = 0;
    else if (kind > 3)
        mode = frequencyScale;
    if (mode == frequencyScale)
        return;
    // Mode 0 is linear and the others are logarithmic. A change between two logarithmic modes
    // alters the ticks but not the mapping, so the visible interval can stay; a change to or from
    // 0 needs the remembered values placed anew.
    const bool linearChanged = (mode == 0) != (frequencyScale == 0);
    frequencyScale = mode;
    // The spectrograph's bin positions follow the axis: taken again with the next row.
    spectroX.clear();
    spectroDataTime = -1;
    if (xAxis.type == AxisTicks::frequencyAxis)
    {
        // The new mode is already stored at this point, which buildTicks() relies on.
        setXAxisLocked (xAxis.type, mode != 0);
        if (linearChanged && lastXValues.getLength() > 0.0f)
            setXRangeLocked (lastXValues.getStart(), lastXValues.getEnd());
    }
}

int CGraphPlot::getFrequencyScale() const { const juce::ScopedLock sl (lock); return frequencyScale; }

void CGraphPlot::setLineWidth (int width, bool foreground)
{
    const juce::ScopedLock sl (lock);
    if (width > 0)
        (foreground ? foregroundWidth : backgroundWidth) = width;
}

int CGraphPlot::getLineWidth (bool foreground) const { const juce::ScopedLock sl (lock); return foreground ? foregroundWidth : backgroundWidth; }
void CGraphPlot::setLevelScrollStep (int step) { const juce::ScopedLock sl (lock); levelScrollStep = step; }
void CGraphPlot::setLevelZoomStep (int step) { const juce::ScopedLock sl (lock); levelZoomStep = step; }

void CGraphPlot::setUnwrappedPhase (bool on) { const juce::ScopedLock sl (lock); setUnwrappedPhaseLocked (on); }
void CGraphPlot::setGroupDelay (bool on) { const juce::ScopedLock sl (lock); setGroupDelayLocked (on); }
bool CGraphPlot::isUnwrappedPhase() const { const juce::ScopedLock sl (lock); return unwrappedPhase; }
bool CGraphPlot::isGroupDelay() const { const juce::ScopedLock sl (lock); return groupDelay; }

void CGraphPlot::setUnwrappedPhaseLocked (bool on)
{
    // An unchanged setting returns early, so applying the options again does not reset the user's
    // zoom.
    if (kind != phaseKind || on == unwrappedPhase)
        return;
    unwrappedPhase = on;
    // The two modes exclude each other: switching one on ends the other, while switching one off
    // leaves the other alone.
    if (on)
        groupDelay = false;
    phaseStep = 30.0f;
    rebuildYAxis();
    // Unwrapped phase opens on one full turn each way, leaving the rest of its wide limits to
    // zooming and scrolling.
    defaultYValues = on ? juce::Range<float> (-360.0f, 360.0f) : juce::Range<float> (-180.0f, 180.0f);
    defaultYSet = true;
    yZoomAllowed = unwrappedPhase || groupDelay;
    // Comes last, since it applies the default range just set and notifies the listeners.
    resetZoomLocked();
}

void CGraphPlot::setGroupDelayLocked (bool on)
{
    if (kind != phaseKind || on == groupDelay)
        return;
    groupDelay = on;
    if (on)
        unwrappedPhase = false;
    phaseStep = on ? 5.0f : 30.0f;
    rebuildYAxis();
    // Group delay opens on a narrow part of its limits of -1000 to 1000.
    defaultYValues = on ? juce::Range<float> (-30.0f, 30.0f) : juce::Range<float> (-180.0f, 180.0f);
    defaultYSet = true;
    yZoomAllowed = unwrappedPhase || groupDelay;
    resetZoomLocked();
}

//==============================================================================
float CGraphPlot::pixelWidthInUnits() const
{
    const juce::ScopedLock sl (lock);
    // The display scale turns the plot's size into physical pixels. With an inner width of 500, a
    // scale of 2 and a visible length of 0.5, one pixel covers 0.0005 of the axis. An empty area
    // answers 0, which avoids the division.
    const float pixels = innerWidth() * displayScale;
    return pixels > 0.0f ? visibleX.getLength() / pixels : 0.0f;
}

float CGraphPlot::pixelHeightInUnits() const
{
    const juce::ScopedLock sl (lock);
    const float pixels = innerHeight() * displayScale;
    return pixels > 0.0f ? visibleY.getLength() / pixels : 0.0f;
}

// A strip that is absent or hidden takes no room, so the inner area extends to the plot's edge on
// that side.
static float shownThickness (const std::map<int, std::unique_ptr<CGraphAxisLabel>>& areas, int side)
{
    auto found = areas.find (side);
    return found != areas.end() && found->second->isShown() ? found->second->getThickness() : 0.0f;
}

float CGraphPlot::innerLeft() const
{
    const juce::ScopedLock sl (lock);
    return getX() + shownThickness (axisLabels, CGraphAxisLabel::left);
}

float CGraphPlot::innerBottom() const
{
    const juce::ScopedLock sl (lock);
    return getY() + shownThickness (axisLabels, CGraphAxisLabel::bottom);
}

float CGraphPlot::innerWidth() const
{
    const juce::ScopedLock sl (lock);
    // A plot 600 wide with a left strip of 40 and a hidden right strip has an inner width of 560.
    return getWidth() - shownThickness (axisLabels, CGraphAxisLabel::left) - shownThickness (axisLabels, CGraphAxisLabel::right);
}

float CGraphPlot::innerHeight() const
{
    const juce::ScopedLock sl (lock);
    return getHeight() - shownThickness (axisLabels, CGraphAxisLabel::top) - shownThickness (axisLabels, CGraphAxisLabel::bottom);
}

bool CGraphPlot::containsPoint (float px, float py, bool inner) const
{
    const juce::ScopedLock sl (lock);
    // The left and bottom edges belong to the area but the right and top edges do not, so a point
    // on the border between two adjoining plots falls in just one of them.
    if (inner)
        return px >= innerLeft() && px < innerLeft() + innerWidth() && py >= innerBottom() && py < innerBottom() + innerHeight();
    return px >= getX() && px < getX() + getWidth() && py >= getY() && py < getY() + getHeight();
}

void CGraphPlot::updateDataTransform()
{
    const float s = displayScale;
    // Maps the visible intervals onto the inner area in physical pixels, so drawing works in
    // normalised positions and not in axis values. It has to run again after a change of range,
    // size or scale before the two conversions below reflect it.
    dataTransform.setOrtho (innerLeft() * s, innerBottom() * s, innerWidth() * s, innerHeight() * s,
                            visibleX.getStart(), visibleX.getEnd(), visibleY.getStart(), visibleY.getEnd());
}

bool CGraphPlot::projectToWindow (float x, float y, float& windowX, float& windowY) const
{
    const juce::ScopedLock sl (lock);
    double wx, wy, wz;
    // On failure the outputs keep what the caller had in them.
    if (! dataTransform.project (x, y, 0.0, wx, wy, wz))
        return false;
    windowX = (float) wx;
    windowY = (float) wy;
    return true;
}

bool CGraphPlot::unprojectFromWindow (float windowX, float windowY, float& x, float& y) const
{
    const juce::ScopedLock sl (lock);
    double ox, oy, oz;
    // The projection is orthographic, so the depth of 0.5 has no influence on x and y.
    if (! dataTransform.unproject (windowX, windowY, 0.5, ox, oy, oz))
        return false;
    x = (float) ox;
    y = (float) oy;
    return true;
}

//==============================================================================
void CGraphPlot::setDisplayOption (int bit, bool on)
{
    const juce::ScopedLock sl (lock);
    // Only noted here: getDisplayOption() reads the applied set, so the change shows after
    // applyDisplayOptions(). A bit out of range is ignored.
    if (bit >= 0 && bit < optionCount)
        options.set ((size_t) bit, on);
}

bool CGraphPlot::getDisplayOption (int bit) const
{
    const juce::ScopedLock sl (lock);
    return bit >= 0 && bit < optionCount && appliedOptions.test ((size_t) bit);
}

void CGraphPlot::applyDisplayOptions()
{
    const juce::ScopedLock sl (lock);
    // On these kinds the one option is always the opposite of the other, so a value set for it
    // directly is overwritten here.
    if (kind == impulseLogKind || kind == impulseLinearKind || kind == impulseEtcKind)
        options.set (peakStandsInOption, ! options.test (decayOnlyToggleOption));
    // Read before the applied set is replaced, as this is the only way to tell a real switch from
    // a repeated setting.
    const bool calibratedBefore = appliedOptions.test (calibratedLevelOption);
    appliedOptions = options;
    // On a phase plot with both options set, unwrapped phase is applied second and therefore wins.
    setGroupDelayLocked (options.test (groupDelayOption));
    setUnwrappedPhaseLocked (options.test (unwrappedPhaseOption));
    // The range follows only a real switch of calibration, so applying other options leaves the
    // user's y zoom alone.
    if ((kind == spectrumKind || kind == spectrographKind) && options.test (calibratedLevelOption) != calibratedBefore)
    {
        const bool on = options.test (calibratedLevelOption);
        defaultYValues = on ? juce::Range<float> (20.0f, 120.0f) : juce::Range<float> (-100.0f, 0.0f);
        defaultYSet = true;
        setYRangeLocked (defaultYValues.getStart(), defaultYValues.getEnd());
    }
    // Set on every call, so a share given to a live impulse plot through setHeightShare() lasts
    // only until the options are next applied.
    if (kind >= 4 && kind <= 6)
        heightShare = options.test (tallLiveImpulseOption) ? 0.5f : 0.2f;
    layoutChanged = true;
}

void CGraphPlot::readColours()
{
    const juce::ScopedLock sl (lock);
    // getColour() answers from this store, so a new look shows only after the colours have been
    // read again.
    for (int id : plotColourIds)
        colours[id] = lookAndFeelColour (id);
}

CColorF CGraphPlot::getColour (int colourId) const
{
    const juce::ScopedLock sl (lock);
    auto found = colours.find (colourId);
    // An id that was not read answers a default-constructed colour.
    return found != colours.end() ? found->second : CColorF();
}

void CGraphPlot::setDisplayScale (float scale)
{
    const juce::ScopedLock sl (lock);
    if (scale <= 0.0f)
        return;
    displayScale = scale;
    layoutChanged = true;
    // The widgets are given the same scale, so that they stay in step with the plot.
    for (const auto& widget : widgets)
        widget->setDisplayScale (scale);
    if (widgetSlots[coherenceBlankingRole] != nullptr)
        widgetSlots[coherenceBlankingRole]->setDisplayScale (scale);
}
float CGraphPlot::getDisplayScale() const { const juce::ScopedLock sl (lock); return displayScale; }
void CGraphPlot::setWidthShare (float share) { const juce::ScopedLock sl (lock); widthShare = share; }
void CGraphPlot::setHeightShare (float share) { const juce::ScopedLock sl (lock); heightShare = share; }
float CGraphPlot::getWidthShare() const { const juce::ScopedLock sl (lock); return widthShare; }
float CGraphPlot::getHeightShare() const { const juce::ScopedLock sl (lock); return heightShare; }
void CGraphPlot::setCoherenceShare (float share) { const juce::ScopedLock sl (lock); coherenceShare = share; }
float CGraphPlot::getCoherenceShare() const { const juce::ScopedLock sl (lock); return coherenceShare; }

void CGraphPlot::setAxisLabel (std::unique_ptr<CGraphAxisLabel> area)
{
    const juce::ScopedLock sl (lock);
    if (area == nullptr)
        return;
    area->setOwner (this);
    // Read before the move empties the pointer. It is also the map key, so an earlier strip on
    // this side is destroyed and pointers to it from getAxisLabel() end with it.
    const int side = area->getSide();
    axisLabels[side] = std::move (area);
    // The flag is true for a top or bottom strip, which then gets the x ticks. The y pass runs in
    // either case and also fills a magnitude plot's right strip with the coherence scale.
    copyTicksToLabels (side != CGraphAxisLabel::left && side != CGraphAxisLabel::right);
    copyTicksToLabels (false);
    layoutChanged = true;
}

CGraphAxisLabel* CGraphPlot::getAxisLabel (int side) const
{
    const juce::ScopedLock sl (lock);
    auto found = axisLabels.find (side);
    return found != axisLabels.end() ? found->second.get() : nullptr;
}

void CGraphPlot::setLabelTextRenderer (COpenGLText* renderer)
{
    const juce::ScopedLock sl (lock);
    // A different label renderer makes the layout stale; setPlotTextRenderer() has no such effect.
    if (renderer != labelText)
        layoutChanged = true;
    labelText = renderer;
}

void CGraphPlot::setPlotTextRenderer (COpenGLText* renderer) { const juce::ScopedLock sl (lock); plotText = renderer; }

//==============================================================================
void CGraphPlot::addPlotListener (IPlotListener* listener)
{
    const juce::ScopedLock sl (lock);
    if (listener != nullptr)
        listeners.add (listener);
}

void CGraphPlot::removePlotListener (IPlotListener* listener)
{
    const juce::ScopedLock sl (lock);
    // A listener that was added twice is called twice, and a single removal ends both.
    listeners.removeAllInstancesOf (listener);
}

void CGraphPlot::notifyPlotListeners (int reason)
{
    queueOrCall (PlotNotifications::plotChanged, reason, {}, 0.0f);
}

void CGraphPlot::queueOrCall (int type, int reason, const juce::String& traceId, float offsetDb)
{
    const juce::ScopedLock sl (lock);
    // Nothing is queued without listeners, so one that is added later does not hear of earlier
    // changes.
    if (listeners.isEmpty())
        return;
    // On the message thread the listeners run before this returns, with the plot's lock still
    // held. A listener must therefore not wait for another thread that needs that lock.
    if (juce::MessageManager::existsAndIsCurrentThread())
        deliverNotification (type, reason, traceId, offsetDb);
    else
        PlotNotifications::queue (*this, type, reason, traceId, offsetDb);
}

void CGraphPlot::deliverNotification (int type, int reason, const juce::String& traceId, float offsetDb)
{
    // Listeners are called from a copy, so they may add or remove listeners, themselves included,
    // without disturbing the loop. A listener added during the round is first called in the next
    // one.
    juce::Array<IPlotListener*> current;
    {
        const juce::ScopedLock sl (lock);
        current = listeners;
    }
    for (auto* listener : current)
    {
        if (type == PlotNotifications::tracePicked)
            listener->tracePicked (*this, traceId);
        else if (type == PlotNotifications::traceOffsetDragged)
            listener->traceOffsetDragged (*this, traceId, offsetDb);
        else
            listener->plotChanged (*this, reason);
    }
}

void CGraphPlot::setActive (bool on)
{
    const juce::ScopedLock sl (lock);
    if (on)
    {
        // Overwriting the shared pointer is also what ends the activity of the plot that was
        // active before.
        activePlot.store (this);
        layoutChanged = true;
        notifyPlotListeners (IPlotListener::becameActive);
        return;
    }
    // Only this plot's own activity is cleared: another plot may have become active since.
    auto* expected = this;
    // The exchange writes the pointer it found into its first argument when it fails, which is why
    // a local copy is passed.
    if (activePlot.compare_exchange_strong (expected, nullptr))
        layoutChanged = true;
    // A zoom drag ends here even when another plot was the active one.
    zoomDragging = false;
}

bool CGraphPlot::isActive() const
{
    const juce::ScopedLock sl (lock);
    return isActiveLocked();
}
