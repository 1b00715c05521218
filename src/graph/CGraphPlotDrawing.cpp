// The frame of a plot: traces by kind, reference lines and target curves. Everything here
// runs on the graph's render thread under the plot's lock and allocates nothing once the
// line and cache arrays have grown to the plot's size.

#include "graph/CGraphPlot.h"

#include "graph/COpenGLText.h"
#include "graph/PhaseReducer.h"
#include "data/CDataMgr.h"
#include "dsp/NumericHelpers.h"
#include "traces/CTraceImpulse.h"
#include "traces/CTraceResponse.h"
#include "traces/CTraceSpectrum.h"
#include "traces/ITargetCurve.h"
#include "traces/ITrace.h"

#include <juce_opengl/juce_opengl.h>

#include <cmath>

using namespace juce::gl;

namespace
{
// The per-trace caches are purged of traces that left the plot every this many passes.
constexpr int cachePurgePasses = 201;
// Band sets this fine or finer are drawn without outlines (they would hide the bars).
constexpr int outlineBandLimit = 13;

/** The trace colour overlaid with 40 % black (bright colours) or white (dark ones). */
CColorF contrastingShade (const CColorF& colour)
{
    // The weights are the usual luma ones. Yellow (1, 1, 0) gives 0.886, so nothing is added and
    // it darkens to (0.6, 0.6, 0). Blue (0, 0, 1) gives 0.114, so 0.4 is added to each channel and
    // it lightens to (0.4, 0.4, 1).
    const float brightness = 0.299f * colour.red + 0.587f * colour.green + 0.114f * colour.blue;
    const float lift = brightness >= 0.5f ? 0.0f : 0.4f;
    return { colour.red * 0.6f + lift, colour.green * 0.6f + lift, colour.blue * 0.6f + lift, 1.0f };
}

// An exact comparison is enough: a tiny difference merely makes render clear the plot's own
// background.
bool sameColour (const CColorF& a, const CColorF& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

// This relies on the numeric values of the plot kinds, so renumbering them would change which
// plots take the live impulse branches.
bool isLiveImpulseKind (int kind) { return kind >= 4 && kind <= 6; }

/** A band's level in dB (its value is a power) with the trace's level offset. */
float bandLevel (const CBandOctave& band, float offset) { return 10.0f * (float) log10AbsDouble (band.value) + offset; }

/** Bands per octave of a spectrum banding index (3 octave .. 8 1/48 octave); 0 for none. */
int bandsPerOctaveOfIndex (int index)
{
    // An index outside 3 to 8 gives 0, on which drawTargetCurves draws nothing.
    switch (index)
    {
        case 3: return 1;
        case 4: return 3;
        case 5: return 6;
        case 6: return 12;
        case 7: return 24;
        case 8: return 48;
        default: return 0;
    }
}
}

//==============================================================================
void CGraphPlot::applyColour (const CColorF& colour) const
{
    glColor4f (colour.red, colour.green, colour.blue, colour.alpha);
}

void CGraphPlot::applyColour (int colourId) const
{
    // An id without an entry falls back to a default-constructed colour, so a lookup never fails.
    auto found = colours.find (colourId);
    applyColour (found != colours.end() ? found->second : CColorF());
}

// Recomputes the transform from the current view before loading it. It has to be called again
// after the visible range changes, as in drawLiveImpulse, or after another projection was applied,
// as in drawCoherence.
void CGraphPlot::applyDataProjection()
{
    updateDataTransform();
    dataTransform.apply();
}

void CGraphPlot::strokeLine (const PlotLine& curve, const CColorF& colour, float width, unsigned int mode)
{
    applyColour (colour);
    if (mode == GL_POINTS)
        glPointSize (width);
    else
        glLineWidth (width);
    // What lies beyond the visible x range by more than the line's width cannot show.
    const float margin = (width + 2.0f) * pixelWidthInUnits();
    const int drawn = curve.draw (mode, visibleX.getStart() - margin, visibleX.getEnd() + margin);
    maxVerticesPerTrace = juce::jmax (maxVerticesPerTrace, drawn);
}

bool CGraphPlot::CurveKey::operator== (const CurveKey& o) const
{
    // The arrays are compared by address, not by content, so new data written into the same array
    // is noticed only through the stamp. The visible range is not part of the key: a pan that
    // leaves the pixel sizes unchanged gives an equal key.
    return stamp == o.stamp && values == o.values && xValues == o.xValues && count == o.count
        && xLow == o.xLow && xHigh == o.xHigh && pixelWidth == o.pixelWidth
        && yLow == o.yLow && yHigh == o.yHigh && pixelHeight == o.pixelHeight
        && offset == o.offset && sign == o.sign
        && xLogarithmic == o.xLogarithmic && yLogarithmic == o.yLogarithmic && wantIndex == o.wantIndex;
}

// Fills in what the curves have in common. Offset, sign and wantIndex stay at their defaults until
// the caller sets them, and a caller drawing on another y scale, such as drawCoherence, must
// replace the y fields too.
CGraphPlot::CurveKey CGraphPlot::curveKey (ITrace& trace, const float* values, const float* xValues, int count) const
{
    CurveKey key;
    key.stamp = trace.getPlotStamp();
    key.values = values;
    key.xValues = xValues;
    key.count = count;
    key.xLow = xAxis.low;
    key.xHigh = xAxis.high;
    key.xLogarithmic = xAxis.logarithmic;
    key.pixelWidth = pixelWidthInUnits();
    key.yLow = yAxis.low;
    key.yHigh = yAxis.high;
    key.yLogarithmic = yAxis.logarithmic;
    key.pixelHeight = pixelHeightInUnits();
    return key;
}

PlotLine::Curve CGraphPlot::blankedCurve (ITrace& trace, int dataKind, const float* values, const float* xs, int count)
{
    // The mask is a member reused by the curves, and the returned curve points into it. The curve
    // must therefore be consumed before the mask is filled again.
    mask.clear();
    if (auto* response = dynamic_cast<CTraceResponse*> (&trace))
        response->getBlankingMask (mask, dataKind, false);
    bool ascending = false;
    const float* nx = normalisedXOf (trace.getId(), xs, count, &ascending);
    PlotLine::Curve curve { nx, values, 1, count, ascending };   // bin 0 (0 Hz) is never drawn
    // A mask whose length differs from the data is ignored. That covers a trace that is not a
    // response, for which the mask was just emptied.
    curve.mask = (int) mask.size() == count ? mask.data() : nullptr;
    // This must follow normalisedXOf, which puts the positions into the cache that columnEndsOf
    // looks up.
    curve.columnEnds = columnEndsOf (trace.getId(), pixelWidthInUnits());
    return curve;
}

// Calibration is added only if the option is on and the plot is a spectrum or spectrograph. Other
// kinds get the trace's own offset alone.
float CGraphPlot::levelOffsetFor (ITrace& trace) const
{
    const bool calibrated = appliedOptions.test (calibratedLevelOption) && (kind == spectrumKind || kind == spectrographKind);
    return trace.getDbOffset() + (calibrated ? trace.getCalibrationOffset() : 0.0f);
}

const float* CGraphPlot::normalisedXOf (const juce::String& traceId, const float* xValues, int count, bool* ascending)
{
    // An x array is recognised by its count and a few evenly spread values, the first and last
    // included, which avoids comparing whole arrays on each pass. The count must be at least 1,
    // because count - 1 is computed unsigned; the callers here return early on less.
    XSummary summary;
    summary.count = count;
    for (size_t p = 0; p < summary.probes.size(); ++p)
        summary.probes[p] = xValues[(size_t) (count - 1) * p / (summary.probes.size() - 1)];
    auto& cache = xCaches[traceId];
    if (cache.positions == nullptr || ! (cache.summary == summary))
    {
        cache.summary = summary;
        // Dropping the old pointer first keeps this trace's own outdated entry out of the search
        // below, which skips null positions. Traces with an equal summary then share one array
        // instead of each normalising its own.
        cache.positions = nullptr;
        for (const auto& [otherId, other] : xCaches)
            if (other.positions != nullptr && other.summary == summary)
            {
                cache.positions = other.positions;
                break;
            }
        if (cache.positions == nullptr)
        {
            // A new array: one still drawn by another trace is never changed.
            auto made = std::make_shared<XPositions>();
            made->positions.resize ((size_t) count);
            made->ascending = true;
            for (int i = 0; i < count; ++i)
            {
                made->positions[(size_t) i] = toNormal (xAxis, xValues[i]);
                // Equal neighbours still count as ascending. The negated comparison also turns the
                // flag off for a NaN, which a plain less-than test would let through.
                if (i > 0 && ! (made->positions[(size_t) i] >= made->positions[(size_t) i - 1]))
                    made->ascending = false;
            }
            cache.positions = std::move (made);
        }
    }
    if (ascending != nullptr)
        *ascending = cache.positions->ascending;
    // The pointer stays valid as long as some cache entry holds the shared array, so it should not
    // be kept beyond the pass.
    return cache.positions->positions.data();
}

// Returns null when the trace has no cached positions, when they do not ascend, or when the pixel
// width is zero, negative or NaN. The column ends are stored with the positions, so traces sharing
// an x array share them too, and they are found again only when the pixel width or the array size
// changes.
const int* CGraphPlot::columnEndsOf (const juce::String& traceId, float pixelWidth)
{
    const auto found = xCaches.find (traceId);
    if (found == xCaches.end() || found->second.positions == nullptr || ! found->second.positions->ascending || ! (pixelWidth > 0.0f))
        return nullptr;
    const auto& cache = *found->second.positions;
    const auto& x = cache.positions;
    if (cache.columnPixel != pixelWidth || cache.columnEnds.size() != x.size())
    {
        PlotLine::findColumnEnds (x.data(), (int) x.size(), pixelWidth, cache.columnEnds);
        cache.columnPixel = pixelWidth;
    }
    return cache.columnEnds.data();
}

//==============================================================================
void CGraphPlot::render (float cursorX, float cursorY, const TraceList* traces, std::vector<CursorRecord>* readouts,
                         const CurveList* targetCurves, const CColorF* clearedTo)
{
    // Holding the lock for the whole pass keeps the getters from seeing half-filled records.
    // snapCursor and snapPoint take it again from inside, which works because a JUCE critical
    // section can be re-entered by the thread that owns it.
    const juce::ScopedLock sl (lock);
    cursorRecord.clear();
    previousRecord.clear();
    peakRecord.clear();
    snappedRecord.clear();
    overlayLines.clear();
    overlayExtents.clear();
    // The started flags make the first point of a walk fill in the names and kinds. The done flags
    // end a walk at its first hit. Without this reset the previous pass would suppress the
    // readouts of this one.
    cursorRecordStarted = snappedRecordStarted = cursorWalkDone = snapWalkDone = false;
    maxVerticesPerTrace = 0;
    selectionPassMs = 0.0;

    if (shown)
    {
        if (mouseHeld || zoomDragging)
        {
            // During a drag the mouse may leave the plot, so the cursor is held inside the data
            // area. The inner bounds are in unscaled units while the cursor is in window pixels,
            // hence the factor: a left edge at 40 with a scale of 1.5 clamps at 60.
            const float s = displayScale;
            cursorX = juce::jlimit (innerLeft() * s, (innerLeft() + innerWidth()) * s, cursorX);
            cursorY = juce::jlimit (innerBottom() * s, (innerBottom() + innerHeight()) * s, cursorY);
        }

        const float s = displayScale;
        glEnable (GL_SCISSOR_TEST);
        glScissor ((GLint) (getX() * s), (GLint) (getY() * s), (GLsizei) (getWidth() * s), (GLsizei) (getHeight() * s));
        glViewport ((GLint) (getX() * s), (GLint) (getY() * s), (GLsizei) (getWidth() * s), (GLsizei) (getHeight() * s));
        // A clear within a scissor box costs a software renderer a drawn rectangle: only a plot
        // whose background differs from the frame's has one.
        const auto background = getColour (backgroundColourId);
        // A null clearedTo means the caller makes no promise about what is on screen, so the plot
        // clears itself.
        if (clearedTo == nullptr || ! sameColour (*clearedTo, background))
        {
            glClearColor (background.red, background.green, background.blue, background.alpha);
            glClear (GL_COLOR_BUFFER_BIT);
        }
        // GL state carries over from earlier drawing, so smoothing is switched off here.
        // drawTraces and drawTargetCurves turn line smoothing on for their own lines and off again
        // at the end.
        glDisable (GL_POINT_SMOOTH);
        glDisable (GL_LINE_SMOOTH);

        applyDataProjection();
        drawReferenceLines();

        if (traces != nullptr)
        {
            // The window position travels to drawTraces inside the cursor record, so it has to be
            // set after the record is cleared and before the traces are drawn.
            cursorRecord.windowX = cursorX;
            cursorRecord.windowY = cursorY;
            drawTraces (*traces, true);
        }

        // Drawing the traces may have moved the visible range or applied another projection, so
        // the grid loads the current one again.
        applyDataProjection();
        if (isLiveImpulseKind (kind))
            drawLiveImpulseGrid();
        else
            drawGrid();

        if (targetCurves != nullptr)
            drawTargetCurves (*targetCurves);

        if (traces != nullptr)
            for (const auto& trace : *traces)
                if (trace != nullptr && trace->isShown() && (kind != spectrographKind || trace->getOrigin() == ITrace::live))
                {
                    if (appliedOptions.test (calibratedLevelOption))
                        levelOffset = trace->getCalibrationOffset();
                    // The list runs front to back, so the first drawable trace is the one on top.
                    // Only that trace gets an overlay, and the loop ends there.
                    drawTraceOverlay (*trace);
                    break;
                }

        applyDataProjection();
        drawSelectionLines();
        if (zoomDragging)
            drawZoomBox (cursorX, cursorY);

        // Labels and widgets are drawn after this without being cut to the plot's rectangle.
        glDisable (GL_SCISSOR_TEST);
        if (isLiveImpulseKind (kind))
        {
            if (! axisLabels.empty())
                drawLiveImpulseLabels();
        }
        else
        {
            drawAxisLabels();
        }

        // Widgets: the one under the mouse is found while no button is held (a drag keeps
        // it); a held button drags a picked trace, or else the hovered widget.
        if (traceDragging)
            setHoveredWidget (nullptr);
        else if (! mouseHeld)
        {
            const double start = juce::Time::getMillisecondCounterHiRes();
            pickHoveredWidget (cursorX, cursorY);
            // Only the search for the widget is timed. With a button held or a trace being dragged
            // there is no search, and the value stays at the 0 set at the start of the pass.
            selectionPassMs = juce::Time::getMillisecondCounterHiRes() - start;
        }
        drawWidgets();
        if (! mouseHeld || traceDragging || hoveredWidget == nullptr)
            dragPickedTrace (cursorY, traces);
        else
            dragHoveredWidget (cursorX, cursorY);
        // Cleared last, so a layout change flagged during the pass, for instance by
        // drawLiveImpulse, is still visible to the grid and labels drawn after it. A hidden plot
        // keeps the flag until it is shown.
        layoutChanged = false;
    }

    if (readouts != nullptr)
    {
        // The order is cursor, peak, snapped, and records that are not set are left out, so the
        // caller must tell them apart by their type and not by position.
        if (cursorRecord.isSet())
            readouts->push_back (cursorRecord);
        if (peakRecord.isSet())
            readouts->push_back (peakRecord);
        if (snapping && snappedRecord.isSet())
            readouts->push_back (snappedRecord);
    }
}

void CGraphPlot::drawTraces (const TraceList& traces, bool withCursor)
{
    drawOrder = 0;
    // The x values are collected afresh while snapping. Otherwise the last collected list stays
    // until the trace list is empty.
    if (snapping)
        drawnXValues.clear();
    glEnable (GL_LINE_SMOOTH);

    const auto drawable = [this] (const ITrace* trace)
    {
        // The cursor and peak readouts come from the front trace, so hidden traces must not count.
        // On a spectrograph plot only live traces do.
        return trace != nullptr && trace->isShown() && (kind != spectrographKind || trace->getOrigin() == ITrace::live);
    };
    int remaining = 0;
    for (const auto& trace : traces)
        remaining += drawable (trace.get()) ? 1 : 0;
    pickBeforeTraces();

    // Back to front, so that the front trace lies on top.
    for (auto it = traces.rbegin(); it != traces.rend(); ++it)
    {
        auto* trace = it->get();
        if (! drawable (trace))
            continue;
        // With three drawable traces the counter goes 2, 1, 0, and the last one visited is the
        // front trace. Counting first is what finds it when the first entry in the list is null or
        // hidden.
        const bool front = --remaining == 0;
        cursorWanted = front && withCursor;
        // The cursor's position must be known before the curve is drawn, because trackEmitted
        // compares the points with it while they are being emitted.
        if (cursorWanted)
            cursorToValues (cursorRecord.windowX, cursorRecord.windowY);

        // Loaded anew for each trace, so nothing the previous trace did to the projection carries
        // over.
        applyDataProjection();
        ++drawOrder;
        const int traceKind = trace->getKind();
        if (ITrace::isSpectrumFamily (traceKind))
        {
            if (kind != spectrographKind)
            {
                drawSpectrum (*trace, front);
                if (front && appliedOptions.test (peakHoldOption))
                    drawPeakHold (*trace);
            }
            else if (front)
            {
                drawSpectrograph (*trace);
            }
        }
        else if (ITrace::isResponseFamily (traceKind))
        {
            if (kind == magnitudeKind)
            {
                drawMagnitude (*trace, front, ITrace::magnitudeData);
                if (front && ! appliedOptions.test (coherenceHiddenOption))
                    drawCoherence (*trace);
            }
            else if (kind == phaseKind)
            {
                drawPhase (*trace, front);
            }
            else if (isLiveImpulseKind (kind) && front)
            {
                drawLiveImpulse (*trace);
            }
        }
        else if (auto* impulse = dynamic_cast<CTraceImpulse*> (trace))
        {
            if (kind == impulseFrequencyKind)
                drawMagnitude (*impulse, front, ITrace::levelData);
            else if (kind == impulseHistogramKind)
                drawImpulseHistogram (*impulse, front);
            else if (kind == impulseSpectrographKind)
            {
                if (front)
                    drawImpulseSpectrograph (*impulse);
            }
            else if (kind >= impulseMasterKind)
                drawImpulseTime (*impulse, front);
        }
        // Switched off before the picking step, so only the drawing of the front trace can feed
        // the cursor walk.
        cursorWanted = false;
        pickAfterTrace (*trace);
    }

    glDisable (GL_LINE_SMOOTH);

    if (traces.empty())
        drawnXValues.clear();
    // Done after the loop, when the transform is final. The cursor record is left out because it
    // already holds the mouse position.
    computeWindowPositions (peakRecord);
    computeWindowPositions (snappedRecord);

    // Searching the list for every cached id is too much work for each pass, so it waits for the
    // 201st. Hidden traces stay in the list and keep their caches.
    if (++tracePasses >= cachePurgePasses)
    {
        tracePasses = 0;
        const auto purge = [&traces] (auto& caches)
        {
            for (auto it = caches.begin(); it != caches.end();)
            {
                const bool inList = std::any_of (traces.begin(), traces.end(),
                                                 [&it] (const auto& t) { return t != nullptr && t->getId() == it->first; });
                // Erasing invalidates the iterator, so the loop continues from the one that erase
                // returns.
                it = inList ? std::next (it) : caches.erase (it);
            }
        };
        purge (xCaches);
        purge (reducedCurves);
        purge (impulseCaches);
    }
}

//==============================================================================
void CGraphPlot::cursorToValues (float windowX, float windowY)
{
    updateDataTransform();
    double x = 0.0, y = 0.0, z = 0.0;
    // If the transform cannot be inverted, the earlier cursor values stay as they were.
    if (! dataTransform.unproject (windowX, windowY, 0.5, x, y, z))
        return;
    cursorNormalX = (float) x;
    cursorNormalY = (float) y;
    // On live impulse plots half the span is taken off afterwards, so the centre reads zero: with
    // a span of 100, an axis value of 70 becomes 20 and one of 30 becomes -20.
    cursorXValue = fromNormal (xAxis, cursorNormalX);
    if (isLiveImpulseKind (kind))
        cursorXValue -= timeSpan / 2.0f;
    cursorYValue = fromNormal (yAxis, cursorNormalY);
}

void CGraphPlot::computeWindowPositions (CursorRecord& record) const
{
    if (! record.isSet())
        return;
    double wx, wy, wz;
    // A failed projection leaves the record's window position unchanged.
    if (dataTransform.project (record.x, record.y, 0.0, wx, wy, wz))
    {
        record.windowX = (float) wx;
        record.windowY = (float) wy;
    }
}

// Called again whenever a higher level turns up, so the last call in a pass decides the peak.
void CGraphPlot::setPeak (const juce::String& traceId, int index, float x, float y, float xValue, float yValue)
{
    fillRecord (peakRecord, CursorRecord::peak, traceId, index, x, y, xValue, yValue);
}

void CGraphPlot::fillRecord (CursorRecord& record, int type, const juce::String& traceId, int index, float x, float y,
                             float xValue, float yValue)
{
    record.index = index;
    record.x = x;
    record.y = y;
    record.xValue = xValue;
    record.yValue = yValue;
    record.traceId = traceId;
    record.plotName = name;
    record.type = type;
    record.plotKind = kind;
}

// Points must arrive from left to right, since both walks stop at the first one that reaches their
// target. Without followTrace the cursor record takes its x from the trace but its y from the
// mouse.
void CGraphPlot::trackEmitted (const PlotLine::Point& point, const juce::String& traceId, float xValue, float yValue, bool isLast)
{
    if (cursorWanted && ! cursorWalkDone)
        cursorWalkDone = snapCursor (point.x, followTrace ? point.y : cursorNormalY, traceId, xValue,
                                     followTrace ? yValue : cursorYValue, point.index, isLast);
    if (snapping)
    {
        // This comes before the test of snapWalkDone, so x values go on being collected after the
        // snapped point is found.
        drawnXValues.push_back (xValue);
        if (! snapWalkDone)
            snapWalkDone = snapPoint (point.x, point.y, traceId, xValue, yValue, point.index, isLast);
    }
}

//==============================================================================
void CGraphPlot::drawSpectrum (ITrace& trace, bool front)
{
    const auto traceId = trace.getId();
    // Starts far below real levels, so the first point emitted becomes the peak until a higher one
    // replaces it.
    if (front)
        highestLevel = -99999.0f;
    const float offset = levelOffsetFor (trace);
    const float width = (float) (front ? foregroundWidth : backgroundWidth) * displayScale;

    bool shaded = false;
    if (auto* spectrum = dynamic_cast<CTraceSpectrum*> (&trace); spectrum != nullptr && spectrum->hasBanding())
    {
        drawBands (*spectrum, front);
        // The narrow-band line is drawn in addition only when the bands are shown as bars and the
        // option asks for it.
        if (appliedOptions.test (bandLineOption) || ! appliedOptions.test (narrowBandOption))
            return;
        // The narrow-band line under the bars: a shade of its own, no readouts from it.
        shaded = true;
    }

    int count = 0, xCount = 0;
    const float* values = trace.getDisplayData (ITrace::levelData, count, false);
    const float* xs = trace.getArray (ITrace::levelData, xCount);
    if (values == nullptr || xs == nullptr || count != xCount || count < 1)
        return;
    // With banding on, drawBands has already set the peak and cursor from the bands, and the
    // shaded line must not overwrite them.
    const bool track = front && ! shaded;
    auto key = curveKey (trace, values, xs, count);
    // The reduction below applies the offset and keeps indices on request, so both belong in the
    // key. Any further input used by reduce would have to be added to it as well.
    key.offset = offset;
    key.wantIndex = track;
    const auto reduce = [&] (PlotLine& curveLine, const auto& onColumn)
    {
        bool ascending = false;
        const float* nx = normalisedXOf (traceId, xs, count, &ascending);
        curveLine.begin (key.pixelWidth, key.pixelHeight);
        PlotLine::Curve curve { nx, values, 1, count, ascending };   // bin 0 (0 Hz) is never drawn
        curve.wantIndex = track;
        curve.columnEnds = columnEndsOf (traceId, key.pixelWidth);
        curveLine.addCurve (curve, [this, offset] (float value) { return normalY (value + offset); }, onColumn);
    };
    const auto emitted = [&] (const PlotLine::Point& point, bool isLast)
    {
        if (! track)
            return;
        // The level is read from the data through the point's index, not converted back from the
        // drawn y. A value of -42.5 with an offset of 3 reads -39.5. The strict comparison keeps
        // the first of several equal peaks.
        const float level = values[point.index] + offset;
        if (level > highestLevel)
        {
            highestLevel = level;
            setPeak (traceId, point.index, point.x, point.y, xs[point.index], level);
        }
        trackEmitted (point, traceId, xs[point.index], level, isLast);
    };
    const auto& drawn = reducedCurve (traceId, levelCurve, key, reduce, emitted);
    strokeLine (drawn, shaded ? contrastingShade (trace.getColour()) : trace.getColour(), width);
}

void CGraphPlot::drawBands (CTraceSpectrum& spectrum, bool front)
{
    const auto* bands = spectrum.getBands (false);
    if (bands == nullptr || bands->size() < 1)
        return;
    const auto traceId = spectrum.getId();
    const float offset = levelOffsetFor (spectrum);
    const auto colour = spectrum.getColour();
    // Bars stand on the visible bottom edge and not on the axis minimum, so they reach the edge of
    // the view when zoomed in y.
    const float bottom = visibleY.getStart();

    if (appliedOptions.test (bandLineOption))
    {
        drawBandLine (*bands, offset, colour, (float) (front ? foregroundWidth : backgroundWidth) * displayScale);
    }
    else
    {
        applyColour (colour);
        glBegin (GL_QUADS);
        for (int i = 0; i < bands->size(); ++i)
            if (const auto* band = bands->getBand (i))
            {
                const float left = toNormal (xAxis, (float) band->lower), right = toNormal (xAxis, (float) band->upper);
                const float top = normalY (bandLevel (*band, offset));
                glVertex2f (left, bottom);
                glVertex2f (right, bottom);
                glVertex2f (right, top);
                glVertex2f (left, top);
            }
        glEnd();

        // The outlines form a second run over the finished bars, so no neighbouring bar covers
        // them. Only the two sides and the top are drawn, because the bottom lies on the edge of
        // the view.
        if (spectrum.getBandingResolution() < outlineBandLimit)
        {
            applyColour (barOutlineColourId);
            glLineWidth (displayScale);
            glBegin (GL_LINES);
            for (int i = 0; i < bands->size(); ++i)
                if (const auto* band = bands->getBand (i))
                {
                    const float left = toNormal (xAxis, (float) band->lower), right = toNormal (xAxis, (float) band->upper);
                    const float top = normalY (bandLevel (*band, offset));
                    glVertex2f (left, bottom);  glVertex2f (left, top);
                    glVertex2f (left, top);     glVertex2f (right, top);
                    glVertex2f (right, top);    glVertex2f (right, bottom);
                }
            glEnd();
        }
    }

    if (! front)
        return;
    // The highest band is the peak; the cursor takes the band under it.
    int peakIndex = -1;
    double peakPower = 0.0;
    if (bands->findMaxValue (peakIndex, peakPower))
        if (const auto* band = bands->getBand (peakIndex))
        {
            // The midpoint is taken between normalised edges, which puts the marker in the middle
            // of the bar as drawn. On a logarithmic axis, edges at 707 and 1414 give about 1000,
            // not the arithmetic mean of 1060.5.
            const float centre = (toNormal (xAxis, (float) band->lower) + toNormal (xAxis, (float) band->upper)) * 0.5f;
            setPeak (traceId, peakIndex, centre, normalY (bandLevel (*band, offset)), (float) band->exactCentre, bandLevel (*band, offset));
        }
    for (int i = 0; i < bands->size() && cursorWanted && ! cursorWalkDone; ++i)
        if (const auto* band = bands->getBand (i))
        {
            // The upper edge serves as the point's x: with edges at 0.3 and 0.5 and the cursor at
            // 0.4, the walk passes the first band and stops on the second.
            PlotLine::Point point { i, toNormal (xAxis, (float) band->upper), normalY (bandLevel (*band, offset)) };
            // A band is "at or right of the cursor" while the cursor lies left of its upper edge.
            trackEmitted (point, traceId, (float) band->exactCentre, bandLevel (*band, offset), i == bands->size() - 1);
        }
}

// Uses the shared line member, which must be stroked before anything else begins a new line in it.
void CGraphPlot::drawBandLine (const IBands& bands, float offset, const CColorF& colour, float width)
{
    // A line through the bands' centres.
    line.begin (0.0f);
    for (int i = 0; i < bands.size(); ++i)
        if (const auto* band = bands.getBand (i))
            line.addVertex ((toNormal (xAxis, (float) band->lower) + toNormal (xAxis, (float) band->upper)) * 0.5f,
                            normalY (bandLevel (*band, offset)));
    strokeLine (line, colour, width);
}

// Only drawTraces calls this here, for the front trace and after its spectrum. With banding the
// result is a band line or a small box per band, otherwise a curve. None of them feeds the
// readouts.
void CGraphPlot::drawPeakHold (ITrace& trace)
{
    const float offset = levelOffsetFor (trace);
    const auto colour = trace.getColour();
    auto* spectrum = dynamic_cast<CTraceSpectrum*> (&trace);
    if (spectrum != nullptr && spectrum->hasBanding())
    {
        const auto* bands = spectrum->getPeakBands (false);
        if (bands == nullptr)
            return;
        if (appliedOptions.test (bandLineOption))
        {
            drawBandLine (*bands, offset, colour, (float) backgroundWidth * displayScale);
            return;
        }
        // Five pixels expressed in y units, so the boxes keep their height on screen at any zoom.
        // The top edge marks the held level and the box hangs below it.
        const float boxHeight = 5.0f * pixelHeightInUnits();
        for (int i = 0; i < bands->size(); ++i)
            if (const auto* band = bands->getBand (i))
            {
                const float left = toNormal (xAxis, (float) band->lower), right = toNormal (xAxis, (float) band->upper);
                const float top = normalY (bandLevel (*band, offset)), bottom = top - boxHeight;
                applyColour (colour);
                glBegin (GL_QUADS);
                glVertex2f (left, bottom); glVertex2f (right, bottom); glVertex2f (right, top); glVertex2f (left, top);
                glEnd();
                applyColour (barOutlineColourId);
                // GL does not accept a width change between glBegin and glEnd, so the thick
                // horizontal edges and the thin vertical ones need separate runs.
                glLineWidth (2.0f * displayScale);
                glBegin (GL_LINES);
                glVertex2f (left, top); glVertex2f (right, top);
                glVertex2f (left, bottom); glVertex2f (right, bottom);
                glEnd();
                glLineWidth (displayScale);
                glBegin (GL_LINES);
                glVertex2f (left, bottom); glVertex2f (left, top);
                glVertex2f (right, bottom); glVertex2f (right, top);
                glEnd();
            }
        return;
    }

    int count = 0, xCount = 0;
    const float* values = trace.getDisplayData (ITrace::peakData, count, false);
    const float* xs = trace.getArray (ITrace::peakData, xCount);
    if (values == nullptr || xs == nullptr || count != xCount || count < 1)
        return;
    auto key = curveKey (trace, values, xs, count);
    key.offset = offset;
    const auto reduce = [&] (PlotLine& curveLine, const auto& onColumn)
    {
        bool ascending = false;
        const float* nx = normalisedXOf (trace.getId(), xs, count, &ascending);
        curveLine.begin (key.pixelWidth, key.pixelHeight);
        curveLine.addCurve ({ nx, values, 1, count, ascending }, [this, offset] (float value) { return normalY (value + offset); },
                            onColumn);
    };
    const auto& drawn = reducedCurve (trace.getId(), peakCurve, key, reduce, [] (const PlotLine::Point&, bool) {});
    strokeLine (drawn, colour, (float) backgroundWidth * displayScale);
}

//==============================================================================
void CGraphPlot::drawMagnitude (ITrace& trace, bool front, int dataKind)
{
    const auto traceId = trace.getId();
    if (front)
        highestLevel = -99999.0f;
    int count = 0, xCount = 0;
    const float* values = trace.getDisplayData (dataKind, count, false);
    const float* xs = trace.getArray (dataKind, xCount);
    if (values == nullptr || xs == nullptr || count != xCount || count < 1)
        return;
    auto* response = dynamic_cast<CTraceResponse*> (&trace);
    const float offset = trace.getDbOffset();
    const float sign = trace.isInverted() ? -1.0f : 1.0f;
    // Inversion flips the value but not the offset: a value of 6 with an offset of 2 is drawn at
    // 8, or at -4 when inverted.
    const auto toY = [this, offset, sign] (float value) { return normalY (offset + sign * value); };
    auto key = curveKey (trace, values, xs, count);
    key.offset = offset;
    key.sign = sign;
    key.wantIndex = front;
    // A blanked bin ends the strip; the next kept bin starts a new one.
    const auto reduce = [&] (PlotLine& curveLine, const auto& onColumn)
    {
        auto curve = blankedCurve (trace, dataKind, values, xs, count);
        // With the sign negative, a larger value is drawn lower, and this flag tells the line so.
        curve.falling = sign < 0.0f;
        curve.wantIndex = front;
        curveLine.begin (key.pixelWidth, key.pixelHeight);
        curveLine.addCurve (curve, toY, onColumn);
    };
    const auto emitted = [&] (const PlotLine::Point& point, bool isLast)
    {
        if (! front)
            return;
        const float level = offset + sign * values[point.index];
        if (level > highestLevel)
        {
            highestLevel = level;
            setPeak (traceId, point.index, point.x, point.y, xs[point.index], level);
        }
        trackEmitted (point, traceId, xs[point.index], level, isLast);
    };
    strokeLine (reducedCurve (traceId, magnitudeCurve, key, reduce, emitted), trace.getColour(),
                (float) (front ? foregroundWidth : backgroundWidth) * displayScale);

    // Raw points are added for the front trace only, over its finished line. They pair with the x
    // values fetched above, so a differing count means they are skipped.
    if (front && dataKind == ITrace::magnitudeData && appliedOptions.test (rawPointsOption) && trace.hasData (dataKind))
    {
        const float* raw = trace.getDisplayData (ITrace::magnitudeData, count, true);
        if (raw == nullptr || count != xCount)
            return;
        // Refilling the shared mask is possible here because the blanked curve was already reduced
        // and stroked.
        if (response != nullptr)
            response->getBlankingMask (mask, ITrace::magnitudeData, true);
        // Blanked raw points are left out without breaking the columns.
        bool ascending = false;
        PlotLine::Curve curve { normalisedXOf (traceId, xs, count, &ascending), raw, 1, count, false };
        // The flag is known only once normalisedXOf has run, so it replaces the placeholder given
        // to the initialiser.
        curve.ascending = ascending;
        curve.mask = response != nullptr && (int) mask.size() == count ? mask.data() : nullptr;
        curve.breakAtBlanked = false;
        curve.falling = sign < 0.0f;
        line.begin (pixelWidthInUnits());   // points: every one drawn
        line.addCurve (curve, toY, [] (const PlotLine::Point&, bool) {});
        strokeLine (line, trace.getColour(), 2.0f * displayScale, GL_POINTS);
    }
}

void CGraphPlot::drawCoherence (ITrace& trace)
{
    int count = 0, xCount = 0;
    const float* values = trace.getDisplayData (ITrace::coherenceData, count, false);
    const float* xs = trace.getArray (ITrace::coherenceData, xCount);
    if (values == nullptr || xs == nullptr || count != xCount || count < 1)
        return;
    // The top band of the data area, y from 0 to 100 % coherence.
    coherenceTransform().apply();

    const float low = coherenceLow, range = coherenceHigh - coherenceLow;
    const float bandPixels = innerHeight() * coherenceShare * displayScale;
    auto key = curveKey (trace, values, xs, count);
    // The curve is scaled by the coherence limits and not by the y axis, so these replace the
    // values curveKey took from the axis.
    key.yLow = coherenceLow;
    key.yHigh = coherenceHigh;
    key.yLogarithmic = false;
    // The band spans 100 units, so at 200 pixels high one pixel is 0.5 units. A band without
    // height gives 0 and avoids a division by zero.
    key.pixelHeight = bandPixels > 0.0f ? 100.0f / bandPixels : 0.0f;
    const auto reduce = [&] (PlotLine& curveLine, const auto& onColumn)
    {
        curveLine.begin (key.pixelWidth, key.pixelHeight);
        // Values are clamped to the limits and then stretched over the band: with limits of 50 and
        // 100, a value of 75 lands at 50 and one of 30 at 0.
        curveLine.addCurve (blankedCurve (trace, ITrace::coherenceData, values, xs, count),
                            [low, range] (float value) { return (juce::jlimit (low, low + range, value) - low) / range * 100.0f; },
                            onColumn);
    };
    const auto& drawn = reducedCurve (trace.getId(), coherenceCurve, key, reduce, [] (const PlotLine::Point&, bool) {});
    strokeLine (drawn, { 1.0f, 0.0f, 0.0f, 1.0f }, (float) foregroundWidth * displayScale);
    // Puts the normal projection back, because the one applied above covers only the coherence
    // band.
    applyDataProjection();
}

void CGraphPlot::drawPhase (ITrace& trace, bool front)
{
    // Group delay takes precedence when both flags are set.
    const int dataKind = groupDelay ? ITrace::groupDelayData : unwrappedPhase ? ITrace::unwrappedPhaseData : ITrace::phaseData;
    const bool wrapped = dataKind == ITrace::phaseData;
    int count = 0, xCount = 0;
    const float* values = trace.getDisplayData (dataKind, count, false);
    const float* xs = trace.getArray (dataKind, xCount);
    if (values == nullptr || xs == nullptr || count != xCount || count < 1)
        return;
    const auto traceId = trace.getId();
    // The phase offset applies to wrapped phase only. Group delay and unwrapped phase are drawn as
    // stored.
    const float offset = wrapped ? phaseOffset : 0.0f;
    auto key = curveKey (trace, values, xs, count);
    key.offset = offset;
    key.wantIndex = front;
    const auto reduce = [&] (PlotLine& curveLine, const auto& onColumn)
    {
        // The blanking mask is the one for phase, whichever of the three kinds of data is shown.
        auto curve = blankedCurve (trace, ITrace::phaseData, values, xs, count);
        curve.wantIndex = front;
        curveLine.begin (key.pixelWidth, key.pixelHeight);
        phaseReducer.reduce (curveLine, curve, wrapped, offset, [this] (float value) { return normalY (value); }, onColumn);
    };
    const auto emitted = [&] (const PlotLine::Point& point, bool isLast)
    {
        if (! front)
            return;
        // The readout is unwrapped to lie within 180 degrees of the cursor's value.
        float v = wrapped ? wrappedDegrees (values[point.index] + offset) : values[point.index];
        // For example, -170 with the cursor at 100 lies 270 below it, so 360 is added and the
        // readout is 190.
        if (wrapped)
        {
            while (v - cursorYValue > 180.0f) v -= 360.0f;
            while (v - cursorYValue < -180.0f) v += 360.0f;
        }
        trackEmitted (point, traceId, xs[point.index], v, isLast);
    };
    strokeLine (reducedCurve (traceId, phaseCurve, key, reduce, emitted), trace.getColour(),
                (float) (front ? foregroundWidth : backgroundWidth) * displayScale);
}

void CGraphPlot::drawLiveImpulse (ITrace& trace)
{
    const int dataKind = kind == liveImpulseEtcKind ? ITrace::impulseAuxData : ITrace::liveImpulseData;
    int count = 0, xCount = 0;
    const double* values = trace.getPlotData (dataKind, count, false);
    const float* times = trace.getArray (dataKind, xCount);
    if (values == nullptr || times == nullptr || count != xCount || count < 1)
        return;

    const float rate = trace.getSampleRate();
    // The span is in milliseconds: 4800 samples at 48000 Hz make 100. Without a sample rate the
    // last time in the array stands in.
    const float span = rate > 0.0f ? (float) count / rate * 1000.0f : times[count - 1];
    if (span > 0.0f && span != timeSpan)
    {
        // The same times stay in view on the new span.
        const float low = fromNormal (xAxis, visibleX.getStart()), high = fromNormal (xAxis, visibleX.getEnd());
        // The visible limits were read as times on the old axis just before this call. Reading
        // them afterwards would convert them with the new span, and the view would jump.
        setTimeAxisLocked (timeStep, span);
        visibleX = boundsX.constrainRange ({ toNormal (xAxis, low), toNormal (xAxis, high) });
        applyDataProjection();
    }
    const float delay = (float) trace.getDelay();
    if (delay != liveImpulseCentreValue)
    {
        // The change is flagged for the grid and labels, which are drawn later in the same pass.
        liveImpulseCentreValue = delay;
        layoutChanged = true;
    }

    const bool logarithmic = kind != liveImpulseLinearKind;
    // A zero sample has no logarithm, so it is drawn at the floor of the trace's bit depth. A
    // magnitude of 0.5 gives about -6 dB.
    const float floorDb = bitDepthFloorDecibels (trace.getBitDepth());
    const auto yOf = [&] (int i)
    {
        if (! logarithmic)
            return normalY ((float) values[i]);
        const double magnitude = std::abs (values[i]);
        return normalY (magnitude > 0.0 ? 20.0f * (float) std::log10 (magnitude) : floorDb);
    };

    // The circular axis: the first half of the span is drawn right of the centre, the
    // second half left of it, so that time zero (the delay) sits in the middle.
    const float centre = toNormal (xAxis, timeSpan / 2.0f);
    const auto traceId = trace.getId();
    // The samples run through the right half first and then jump back to the left edge, so x
    // ascends only within a half. Tracking just the half that holds the cursor keeps the walk from
    // ending in the wrong one.
    const bool cursorInRightHalf = cursorNormalX >= centre;
    line.begin (pixelWidthInUnits(), pixelHeightInUnits());
    PlotLine::Point point;
    bool rightHalf = true;
    const auto emitted = [&] (bool isLast)
    {
        if (rightHalf == cursorInRightHalf)
            trackEmitted (point, traceId, fromNormal (xAxis, point.x) - timeSpan / 2.0f, fromNormal (yAxis, point.y), isLast);
    };
    for (int i = 0; i < count; ++i)
    {
        const float position = toNormal (xAxis, times[i]);
        if (rightHalf && position > centre)
        {
            // The last column of the right half is still pending. Flushing it before the break
            // draws it and lets it end that half's walk as the last point.
            if (line.flush (point))
                emitted (true);
            line.breakStrip();
            rightHalf = false;
        }
        // Take a span of 100 ms normalised to 0 to 1, with the centre at 0.5. Time 10 at 0.1 is
        // drawn at 0.6 and reads 10, while time 90 at 0.9 is drawn at 0.4 and reads -10.
        const float drawnX = rightHalf ? position + centre : position - centre;
        if (line.add (i, drawnX, yOf (i), point))
            emitted (i == count - 1);
    }
    // A column is emitted only when a later point leaves it, so the final one has to be flushed.
    if (line.flush (point))
        emitted (true);
    // Closes the curve at the centre with the first point.
    line.addVertex (toNormal (xAxis, times[0]) + centre, yOf (0));
    strokeLine (line, trace.getColour(), (float) foregroundWidth * displayScale);
}

//==============================================================================
void CGraphPlot::drawTargetCurves (const CurveList& curves)
{
    // The curves' level offset depends on the width of the bands, so without a banding there is
    // nothing to draw them against.
    const int bandsPerOctave = bandsPerOctaveOfIndex (CDataMgr::getPublishedSpectrumBandingIndex());
    if (bandsPerOctave == 0)
        return;
    glEnable (GL_LINE_SMOOTH);
    applyDataProjection();
    for (const auto& curve : curves)
    {
        if (curve == nullptr || ! curve->isDrawable())
            continue;
        const int n = curve->getPointCount();
        const double* frequencies = curve->getFrequencies();
        const double* levels = curve->getLevels();
        const float offset = (float) curve->getDrawOffsetDb (bandsPerOctave);
        line.begin (pixelWidthInUnits(), pixelHeightInUnits());
        PlotLine::Point point;
        for (int i = 0; i < n; ++i)
            line.add (i, toNormal (xAxis, (float) frequencies[i]), normalY ((float) levels[i] + offset), point);
        // Completes the pending last column. The point is not used, since target curves give no
        // readouts.
        line.flush (point);
        const auto colour = curve->getColour();
        strokeLine (line, colour, curve->getLineWidth() * displayScale);

        if (plotText != nullptr && plotText->isLoaded())
        {
            double wx, wy, wz;
            // The name goes 7 scaled pixels right of and below the curve's last point. If that
            // point cannot be projected, the curve is drawn without its name.
            if (dataTransform.project (toNormal (xAxis, (float) frequencies[n - 1]), normalY ((float) levels[n - 1] + offset), 0.0, wx, wy, wz))
            {
                applyColour (colour);
                plotText->drawText ((float) wx + 7.0f * displayScale, (float) wy - 7.0f * displayScale, curve->getName());
            }
        }
    }
    glDisable (GL_LINE_SMOOTH);
}

void CGraphPlot::drawReferenceLines()
{
    // Impulse histograms get the zero line only for metric 0. Plots with neither a zero line nor a
    // time centre return before any GL call.
    const bool zeroDbLine = kind == magnitudeKind || kind == impulseFrequencyKind
                         || (kind == impulseHistogramKind && histogramMetric == 0);
    if (! isLiveImpulseKind (kind) && ! zeroDbLine)
        return;
    applyColour (referenceColourId);
    glLineWidth (displayScale);
    glBegin (GL_LINES);
    if (isLiveImpulseKind (kind))
    {
        // The same centre as in drawLiveImpulse, so the line marks time zero. It is drawn before
        // the traces and therefore lies beneath them.
        const float centre = toNormal (xAxis, timeSpan / 2.0f);
        glVertex2f (centre, visibleY.getStart());
        glVertex2f (centre, visibleY.getEnd());
    }
    else
    {
        const float zero = normalY (0.0f);
        glVertex2f (visibleX.getStart(), zero);
        glVertex2f (visibleX.getEnd(), zero);
    }
    glEnd();
}

void CGraphPlot::drawSelectionLines()
{
    // A selection equal to the full bounds means nothing is singled out, so no lines are drawn.
    // They are also left out while a zoom box is being dragged.
    if (! selectionMode || zoomDragging || selection == boundsX)
        return;
    applyColour (selectionColourId);
    glLineWidth (1.0f);
    glBegin (GL_LINES);
    for (float x : { selection.getStart(), selection.getEnd() })
    {
        glVertex2f (x, visibleY.getStart());
        glVertex2f (x, visibleY.getEnd());
    }
    glEnd();
}
