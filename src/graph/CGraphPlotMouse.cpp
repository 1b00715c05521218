// What the mouse does inside a plot: the zoom drag and its box, picking a trace by its colour
// under the cursor and dragging its level offset, and showing a range of x values.

#include "graph/CGraphPlot.h"

#include "graph/AxisTicks.h"
#include "graph/PlotNotifications.h"
#include "traces/ITrace.h"

#include <juce_opengl/juce_opengl.h>

#include <cmath>

using namespace juce::gl;

namespace
{
// A zoomed range must keep at least this share of the bounds (as the keyboard zoom).
constexpr float minimumZoomShare = 0.001f;
// Pixel read-back noise: a movement this close to a whole unit counts as that unit.
constexpr float dragTolerance = 1.0e-3f;

// Takes the ends in either order. For bounds one unit long, a range below 0.001 is refused.
bool spansEnough (float a, float b, juce::Range<float> bounds)
{
    return std::abs (b - a) >= minimumZoomShare * bounds.getLength();
}
}

// Turns a dragged distance in axis units into a whole step, rounded away from zero: 0.2 gives 1,
// -1.3 gives -2, and 2.0005 still gives 2 thanks to the tolerance. For phase the step is cut
// towards zero to a multiple of 5, so 7 gives 5, -7 gives -5 and 3 gives 0.
int CGraphPlot::dragChange (float e, bool phase)
{
    // Needed because of the minimum step of 1 below: without it a cursor at rest would move the
    // trace in every frame.
    if (e == 0.0f)
        return 0;
    const float whole = juce::jmax (1.0f, std::ceil (std::abs (e) - dragTolerance));
    const int d = (int) (e < 0.0f ? -whole : whole);
    return phase ? d - d % 5 : d;
}

//==============================================================================
void CGraphPlot::setMouseDown (float x, float y, bool down)
{
    const juce::ScopedLock sl (lock);
    mouseHeld = down;
    if (down)
    {
        pressX = x;
        pressY = y;
        // Arms the pick. The next frames compare the pixel under the cursor before and after each
        // trace is drawn.
        pickArmed = true;
        if (hoveredWidget != nullptr)
        {
            // The press in the widget's own image pixels (y down). The click runs on the
            // message thread once the caller's graph, view and plot locks are released: a
            // widget may tell its listeners at once or open a menu or an editor.
            const auto bounds = getWidgetBounds (*hoveredWidget);
            // Press coordinates are unscaled, widget bounds are display-scaled window pixels.
            const int localX = (int) (x * displayScale - bounds.getX());
            // Rectangle::getBottom() is y plus height, which is the widget's upper edge while y
            // counts upwards. With an upper edge at 140 and a press at 130, the local y is 10.
            const int localY = (int) (bounds.getBottom() - y * displayScale);
            // Holds the widget weakly: if it is gone by the time the message runs, the click is
            // dropped.
            juce::MessageManager::callAsync ([widget = std::weak_ptr<IWidget> (hoveredWidget), localX, localY]
            {
                if (auto clicked = widget.lock())
                    clicked->clicked (localX, localY, true);
            });
        }
    }
    else
    {
        // The press point is lost here, so a finishing mouseDragZoom, which takes its first corner
        // from it, has to run before the release is reported. The picked trace is let go by
        // dragPickedTrace in the next frame.
        pressX = pressY = 0.0f;
        pickArmed = false;
    }
}

bool CGraphPlot::isMouseDown() const { const juce::ScopedLock sl (lock); return mouseHeld; }
bool CGraphPlot::isPickingArmed() const { const juce::ScopedLock sl (lock); return pickArmed; }
// Returns a copy made under the lock, as the render thread changes the name while picking.
juce::String CGraphPlot::getPickedTrace() const { const juce::ScopedLock sl (lock); return pickedTrace; }
bool CGraphPlot::isZoomDragging() const { const juce::ScopedLock sl (lock); return zoomDragging; }
bool CGraphPlot::allowsDragZoom() const { const juce::ScopedLock sl (lock); return dragZoomAllowed; }
bool CGraphPlot::allowsYZoom() const { const juce::ScopedLock sl (lock); return yZoomAllowed; }
bool CGraphPlot::isSelectionMode() const { const juce::ScopedLock sl (lock); return selectionMode; }
int CGraphPlot::getHistogramMetric() const { const juce::ScopedLock sl (lock); return histogramMetric; }
int CGraphPlot::getMasterScale() const { const juce::ScopedLock sl (lock); return masterScale; }
float CGraphPlot::getTimeStepSetting() const { const juce::ScopedLock sl (lock); return timeStep; }

// Takes the offset as given, without the wrapping that a phase drag applies.
void CGraphPlot::setPhaseOffset (float degrees)
{
    const juce::ScopedLock sl (lock);
    phaseOffset = degrees;
    layoutChanged = true;
}

//==============================================================================
juce::Point<float> CGraphPlot::zoomCorner (float windowX, float windowY)
{
    // The transform is brought up to date first, since the range or the geometry may have changed
    // since the last frame.
    updateDataTransform();
    double x = 0.0, y = 0.0, z = 0.0;
    dataTransform.unproject (windowX, windowY, 0.5, x, y, z);
    // Clipped to what is visible, so a corner never leaves the current view and a drag can just
    // narrow it.
    return { visibleX.clipValue ((float) x), visibleY.clipValue ((float) y) };
}

// Called in two phases. Without finish it records x and y as the start corner and returns true;
// with finish it turns the rectangle into a zoom or a selection and returns whether that took
// effect. An inactive plot or one without drag zoom refuses both.
bool CGraphPlot::mouseDragZoom (float x, float y, bool dragging, bool finish)
{
    const juce::ScopedLock sl (lock);
    if (! isActiveLocked() || ! dragZoomAllowed)
        return false;
    zoomDragging = dragging;
    if (! finish)
    {
        pressX = x;
        pressY = y;
        // Hides the box until drawZoomBox has found corners for the new drag.
        zoomRectSet = false;
        return true;
    }

    const float s = displayScale;
    // A release outside the data area ends the rectangle at its edge, as the box is drawn.
    const float endX = juce::jlimit (innerLeft(), innerLeft() + innerWidth(), x);
    const float endY = juce::jlimit (innerBottom(), innerBottom() + innerHeight(), y);
    zoomStart = zoomCorner (pressX * s, pressY * s);
    zoomEnd = zoomCorner (endX * s, endY * s);

    bool changed = false;
    // The rectangle needs an extent in both directions. A perfectly level drag changes nothing,
    // even where x is the sole axis to zoom.
    if (zoomStart.x != zoomEnd.x && zoomStart.y != zoomEnd.y)
    {
        const juce::Range<float> xs (juce::jmin (zoomStart.x, zoomEnd.x), juce::jmax (zoomStart.x, zoomEnd.x));
        const juce::Range<float> ys (juce::jmin (zoomStart.y, zoomEnd.y), juce::jmax (zoomStart.y, zoomEnd.y));
        if (selectionMode)
        {
            // A rectangle too narrow leaves the former selection in place. The result then tells
            // whether that selection differs from the full bounds.
            if (spansEnough (xs.getStart(), xs.getEnd(), boundsX))
                selection = boundsX.getIntersectionWith (xs);
            changed = selection != boundsX;
        }
        else
        {
            // The axes are judged separately, so a wide but very flat box zooms x and leaves y as
            // it is.
            if (xZoomAllowed && spansEnough (xs.getStart(), xs.getEnd(), boundsX))
            {
                visibleX = boundsX.getIntersectionWith (xs);
                changed = true;
            }
            // A spectrograph is left out because drawSpectrograph sets its visible y range from
            // the height in every frame.
            if (yZoomAllowed && kind != spectrographKind && spansEnough (ys.getStart(), ys.getEnd(), boundsY))
            {
                visibleY = boundsY.getIntersectionWith (ys);
                changed = true;
            }
        }
    }
    // Layout and listeners are told at the end of every accepted drag, even when the range stayed
    // the same.
    layoutChanged = true;
    notifyPlotListeners (IPlotListener::rangeChanged);
    zoomRectSet = false;
    if (changed)
    {
        chooseLiveTimeStep();
        // The grid step is adapted after the new visibleY is set, as it is chosen from its length.
        if (AxisTicks::adaptGridStep (visibleY.getLength(), yAxis.high - yAxis.low, yAxis.type == AxisTicks::amplitudeAxis, levelStep, amplitudeStep))
            rebuildYAxis();
    }
    return changed;
}

// Draws the zoom rectangle between the press point and the cursor. Both corners are computed anew
// in each frame while the cursor is inside the data area; outside it, the last box stays.
void CGraphPlot::drawZoomBox (float windowX, float windowY)
{
    // Render thread, data projection applied.
    const float s = displayScale;
    if (containsPoint (windowX / s, windowY / s, true))
    {
        zoomEnd = zoomCorner (windowX, windowY);
        zoomStart = zoomCorner (pressX * s, pressY * s);
        zoomRectSet = true;
        applyDataProjection();
    }
    if (! zoomRectSet)
        return;
    auto start = zoomStart, end = zoomEnd;
    // The master impulse plot selects time alone: the box takes the full height, and the selection
    // follows the cursor already during the drag.
    if (kind == impulseMasterKind)
    {
        start.y = visibleY.getStart();
        end.y = visibleY.getEnd();
        selection = { juce::jmin (start.x, end.x), juce::jmax (start.x, end.x) };
    }
    // One axis of sufficient extent is enough, as on release. Otherwise the box turns red, with
    // the usual transparency, to show that letting go would not zoom.
    const bool bigEnough = spansEnough (start.x, end.x, boundsX) || spansEnough (start.y, end.y, boundsY);
    auto fill = getColour (zoomFillColourId);
    if (! bigEnough)
        fill = { 1.0f, 0.0f, 0.0f, fill.alpha };
    glEnable (GL_BLEND);
    const auto quad = [&]
    {
        glBegin (GL_QUADS);
        glVertex2f (start.x, start.y); glVertex2f (end.x, start.y); glVertex2f (end.x, end.y); glVertex2f (start.x, end.y);
        glEnd();
    };
    applyColour (fill);
    quad();
    applyColour (zoomOutlineColourId);
    glLineWidth (1.0f);
    // The outline is the same quad in line mode. Polygon mode is global OpenGL state, so it has to
    // be set back or later fills would be drawn as outlines.
    glPolygonMode (GL_FRONT_AND_BACK, GL_LINE);
    quad();
    glPolygonMode (GL_FRONT_AND_BACK, GL_FILL);
}

//==============================================================================
bool CGraphPlot::setVisibleXValues (float low, float high)
{
    const juce::ScopedLock sl (lock);
    // Written as a negation so that NaN is refused along with empty and reversed ranges.
    if (! (low < high))
        return false;
    if (kind >= 4 && kind <= 6)
    {
        // On the circular axes the caller's values count from the centre. With a time span of 200,
        // the range -10 to 30 becomes 90 to 130 on the axis.
        low += timeSpan / 2.0f;
        high += timeSpan / 2.0f;
    }
    const juce::Range<float> wanted (toNormal (xAxis, low), toNormal (xAxis, high));
    bool changed = false;
    if (xZoomAllowed && spansEnough (wanted.getStart(), wanted.getEnd(), boundsX))
    {
        const auto clamped = boundsX.getIntersectionWith (wanted);
        // Asking for the range already shown does not lay the plot out again.
        if (clamped != visibleX)
        {
            visibleX = clamped;
            changed = true;
            layoutChanged = true;
            if (kind == liveImpulseLinearKind)
            {
                timeStep = 0.0f;
                rebuildXAxis();
            }
        }
    }
    // The selection follows the wanted range even when the zoom above is not allowed or is too
    // narrow. Covering the whole bounds does not count as a change.
    if (selectionMode)
    {
        selection = boundsX.getIntersectionWith (wanted);
        if (selection == boundsX)
            selection = boundsX;
        else
            changed = true;
    }
    // One notification serves for both the range and the selection.
    if (changed)
        notifyPlotListeners (IPlotListener::rangeChanged);
    return changed;
}

// Takes normal positions, not axis values. Unlike setVisibleXValues it has no minimum width and
// tells no listeners; an interval outside the bounds gives an empty range.
void CGraphPlot::setVisibleX (juce::Range<float> interval)
{
    const juce::ScopedLock sl (lock);
    visibleX = boundsX.getIntersectionWith (interval);
    layoutChanged = true;
    if (xAxis.type == AxisTicks::timeAxis)
        chooseLiveTimeStep();
}

// The grid step is not adapted here, as it is after a zoom drag.
void CGraphPlot::setVisibleY (juce::Range<float> interval)
{
    const juce::ScopedLock sl (lock);
    visibleY = boundsY.getIntersectionWith (interval);
    layoutChanged = true;
}

void CGraphPlot::setSelection (juce::Range<float> interval)
{
    const juce::ScopedLock sl (lock);
    selection = boundsX.getIntersectionWith (interval);
    layoutChanged = true;
}

//==============================================================================
void CGraphPlot::setTraceOffset (ITrace& trace, float offsetDb)
{
    // dragPickedTrace may already hold this lock; juce::ScopedLock takes a CriticalSection, which
    // the same thread may enter again.
    const juce::ScopedLock sl (lock);
    trace.setDbOffset (offsetDb);
    queueOrCall (PlotNotifications::traceOffsetDragged, 0, trace.getId(), offsetDb);
}

// Reads three floats, so rgb must have room for them. Needs the frame's OpenGL context to be
// current.
void CGraphPlot::readPickPixel (float* rgb) const
{
    // The cursor of the frame, display-scaled window pixels.
    glReadPixels ((GLint) cursorRecord.windowX, (GLint) cursorRecord.windowY, 1, 1, GL_RGB, GL_FLOAT, rgb);
}

void CGraphPlot::pickBeforeTraces()
{
    // Render thread: the pixel under the cursor before any trace is drawn.
    const float s = displayScale;
    // Nothing is read while a trace is held already, so a pick lasts until the button is released.
    pickReady = pickArmed && pickedTrace.isEmpty() && containsPoint (cursorRecord.windowX / s, cursorRecord.windowY / s, true);
    if (pickReady)
        readPickPixel (pickPixel);
}

// Has to be called right after each trace is drawn, before the next one: the change of the pixel
// is put down to the trace passed in. The exact comparison works because both values are read from
// the same pixel.
void CGraphPlot::pickAfterTrace (const ITrace& trace)
{
    // Render thread: the first trace whose drawing changes the pixel is picked.
    if (! pickReady)
        return;
    float now[3] {};
    readPickPixel (now);
    if (now[0] != pickPixel[0] || now[1] != pickPixel[1] || now[2] != pickPixel[2])
    {
        pickedTrace = trace.getId();
        // Disarmed at once, so that a later trace covering the same pixel cannot take over the
        // pick.
        pickArmed = pickReady = false;
        traceDragging = false;
        // The drag is measured from here, so the trace does not jump when it is picked.
        previousDragY = cursorRecord.windowY;
    }
}

// Moves the picked trace, or the phase offset in a phase plot, by the cursor's movement since the
// last frame. Releasing the button ends the pick here.
void CGraphPlot::dragPickedTrace (float windowY, const TraceList* traces)
{
    // Render thread, after the trace pass.
    if (! mouseHeld || pickedTrace.isEmpty())
    {
        pickedTrace.clear();
        traceDragging = false;
        return;
    }
    // Phase can be dragged just while it is wrapped; unwrapped phase and group delay stay where
    // they are.
    const bool wrappedPhase = kind == phaseKind && ! unwrappedPhase && ! groupDelay;
    if (kind != spectrumKind && kind != magnitudeKind && ! wrappedPhase)
        return;
    // Looked up by its id in every frame, as the trace may have been removed during the drag. The
    // shared pointer keeps it alive until the end of this call.
    std::shared_ptr<ITrace> trace;
    if (traces != nullptr)
        for (const auto& candidate : *traces)
            if (candidate != nullptr && candidate->getId() == pickedTrace)
                trace = candidate;
    if (trace == nullptr)
    {
        pickedTrace.clear();
        traceDragging = false;
        return;
    }
    // The pick is reported once, in the first frame of the drag.
    if (! traceDragging)
    {
        traceDragging = true;
        queueOrCall (PlotNotifications::tracePicked, 0, pickedTrace, 0.0f);
    }
    updateDataTransform();
    double x = 0.0, previous = 0.0, current = 0.0, z = 0.0;
    dataTransform.unproject (cursorRecord.windowX, previousDragY, 0.5, x, previous, z);
    dataTransform.unproject (cursorRecord.windowX, windowY, 0.5, x, current, z);
    // Both heights are converted to axis values before subtracting; the conversion of a difference
    // would be wrong on an axis that does not start at 0.
    const float e = fromNormal (yAxis, (float) current) - fromNormal (yAxis, (float) previous);
    const int d = dragChange (e, kind == phaseKind);
    if (d != 0)
    {
        if (kind == phaseKind)
        {
            // Wraps as the phase scroll does.
            phaseOffset += (float) d;
            // Going past 180 continues at -150 and going past -180 at 150, so 180 plus 5 gives
            // -150. Exactly 180 and -180 are kept.
            if (phaseOffset > 180.0f)
                phaseOffset = -150.0f;
            else if (phaseOffset < -180.0f)
                phaseOffset = 150.0f;
            layoutChanged = true;
        }
        else
        {
            setTraceOffset (*trace, trace->getDbOffset() + (float) d);
        }
    }
    // Moves on even when the step was 0, so each frame's movement is rounded by itself.
    previousDragY = windowY;
}
