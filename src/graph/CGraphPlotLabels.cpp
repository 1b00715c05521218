// Grid lines, axis-label strips and the overlay text of a plot. The grid vertices and the
// label placement are made when axes, ranges or geometry change and drawn from the kept
// arrays in every frame (render thread, under the plot's lock).

#include "graph/CGraphPlot.h"

#include "graph/AxisTicks.h"
#include "graph/COpenGLText.h"
#include "graph/GLFill.h"
#include "app/Numbers.h"
#include "traces/CTraceImpulse.h"
#include "traces/ITrace.h"

#include <juce_opengl/juce_opengl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace juce::gl;

namespace
{
// Fixed order in which the strips are filled and their labels placed. A side with no strip in
// axisLabels is passed over by the lookups that walk this list.
constexpr int labelSides[] { CGraphAxisLabel::left, CGraphAxisLabel::right, CGraphAxisLabel::top, CGraphAxisLabel::bottom };

/** FNV-1a over the bytes of the values. */
struct KeyHash
{
    // FNV-1a's 64-bit offset basis. The multiplication in add() overflows on purpose: unsigned
    // arithmetic wraps modulo 2^64, which the hash relies on.
    juce::uint64 value = 1469598103934665603ull;
    template <typename T>
    KeyHash& add (T v)
    {
        // The raw bytes are hashed, not the meaning: 0.0f and -0.0f give different keys although
        // they compare equal, and a pointer counts by its address. A type with padding would bring
        // undefined bytes into the key, so add plain values one at a time.
        unsigned char bytes[sizeof (T)];
        std::memcpy (bytes, &v, sizeof (T));
        for (auto b : bytes)
            value = (value ^ b) * 1099511628211ull;
        return *this;
    }
};
}

// Fingerprint of what the kept grid and labels were made from. The callers compare it with the key
// of the last build and rebuild on a difference. A new input to the grid or label placement has to
// be added here as well, or a change of it alone would leave the old arrays in use.
juce::uint64 CGraphPlot::layoutKey (bool withText) const
{
    KeyHash key;
    key.add (kind).add (axisVersion).add (visibleX.getStart()).add (visibleX.getEnd()).add (visibleY.getStart())
       .add (visibleY.getEnd()).add (boundsX.getEnd());
    if (withText)
    {
        // Labels are kept in display-scaled window pixels, so moving or resizing the plot or
        // another scale makes them stale. The grid is kept in normal coordinates and needs none of
        // these values, which is why they are added for text only.
        key.add (getX()).add (getY()).add (getWidth()).add (getHeight()).add (displayScale).add (phaseOffset)
           .add (liveImpulseCentreValue).add (coherenceShare).add (labelText).add (labelText != nullptr ? labelText->getFontHeight() : 0.0f);
        // Showing, hiding, thickening or replacing a strip, or another number of ticks, changes
        // the key and so places the labels again.
        for (const auto& [side, area] : axisLabels)
            key.add (side).add (area->isShown()).add (area->getThickness()).add (area.get()).add (area->ticks.size());
    }
    return key.value;
}

//==============================================================================
void CGraphPlot::drawGrid()
{
    const auto key = layoutKey (false);
    // An empty array is built again in every frame, so a plot with no tick in view still tries.
    // That costs one pass over the ticks.
    if (key != gridKey || gridVertices.empty())
    {
        gridKey = key;
        gridVertices.clear();
        // The visible edges are turned back into axis values, so that the ticks can be tested
        // before they are converted.
        const float xLow = fromNormal (xAxis, visibleX.getStart()), xHigh = fromNormal (xAxis, visibleX.getEnd());
        for (float tick : xAxis.ticks)
        {
            // A logarithmic axis has no place for 0: it stands at the axis's low end.
            const float value = xAxis.logarithmic && tick <= 0.0f ? 0.1f : tick;
            if (value < xLow || value > xHigh)
                continue;
            const float x = toNormal (xAxis, value);
            // Four floats make one line: its two end points, running over the whole visible
            // height.
            gridVertices.insert (gridVertices.end(), { x, visibleY.getStart(), x, visibleY.getEnd() });
        }
        const float yLow = fromNormal (yAxis, visibleY.getStart()), yHigh = fromNormal (yAxis, visibleY.getEnd());
        // The y axis of a spectrograph counts pixels of the row history (see drawSpectrograph), so
        // its y ticks have no lines there.
        if (kind != spectrographKind)
            for (float tick : yAxis.ticks)
            {
                if (tick < yLow || tick > yHigh)
                    continue;
                const float y = toNormal (yAxis, tick);
                gridVertices.insert (gridVertices.end(), { visibleX.getStart(), y, visibleX.getEnd(), y });
            }
    }
    applyColour (kind == spectrographKind || kind == impulseSpectrographKind ? spectrographGridColourId : gridColourId);
    glLineWidth (displayScale);
    if (gridVertices.empty())
        return;
    glEnableClientState (GL_VERTEX_ARRAY);
    // OpenGL reads the vertices from the vector's own memory when glDrawArrays runs, so the vector
    // must not be altered between the two calls.
    glVertexPointer (2, GL_FLOAT, 0, gridVertices.data());
    // Two floats make a vertex: 10 lines are 40 floats and 20 vertices.
    glDrawArrays (GL_LINES, 0, (GLsizei) (gridVertices.size() / 2));
    glDisableClientState (GL_VERTEX_ARRAY);
}

// Grid of the live impulse plots. It shares gridVertices and gridKey with drawGrid, but shifts the
// time ticks by half the span and, while building, also derives boundsX and boundsY from the tick
// positions.
void CGraphPlot::drawLiveImpulseGrid()
{
    const auto key = layoutKey (false);
    if (key != gridKey || gridVertices.empty())
    {
        gridKey = key;
        gridVertices.clear();
        // The circular time axis: ticks of the first half stand right of the centre.
        const float centre = toNormal (xAxis, timeSpan / 2.0f);
        float largest = 0.0f;
        // The last tick is left out. On a circular axis a tick at the full span falls on the same
        // place as the one at 0: with the centre at 0.5, both 0 + 0.5 and 1 - 0.5 give 0.5.
        for (int i = 0; i + 1 < xAxis.ticks.size(); ++i)
        {
            const float p = toNormal (xAxis, xAxis.ticks[i]);
            // With the centre at 0.5, a tick at 0.1 is drawn at 0.6, one at 0.7 at 0.2, and one at
            // exactly 0.5 at the left end, 0.
            const float x = p < centre ? p + centre : p - centre;
            if (p >= centre)
                largest = juce::jmax (largest, p);
            gridVertices.insert (gridVertices.end(), { x, visibleY.getStart(), x, visibleY.getEnd() });
        }
        // The end of the bounds is the unshifted position of the furthest tick in the second half.
        // Without such a tick the former bounds stay.
        if (largest > 0.0f)
            boundsX = { 0.0f, largest };
        for (float tick : yAxis.ticks)
        {
            const float y = toNormal (yAxis, tick);
            gridVertices.insert (gridVertices.end(), { visibleX.getStart(), y, visibleX.getEnd(), y });
        }
        // The ticks have to be in ascending order here: juce::Range raises an end below its start
        // to the start, which would leave empty bounds.
        if (! yAxis.ticks.isEmpty())
            boundsY = { toNormal (yAxis, yAxis.ticks.getFirst()), toNormal (yAxis, yAxis.ticks.getLast()) };
        // The end of boundsX is part of the key and may just have changed. Keeping the key from
        // before the build would cause another rebuild in the next frame.
        gridKey = layoutKey (false);
    }
    applyColour (gridColourId);
    glLineWidth (displayScale);
    if (gridVertices.empty())
        return;
    glEnableClientState (GL_VERTEX_ARRAY);
    glVertexPointer (2, GL_FLOAT, 0, gridVertices.data());
    glDrawArrays (GL_LINES, 0, (GLsizei) (gridVertices.size() / 2));
    glDisableClientState (GL_VERTEX_ARRAY);
}

//==============================================================================
void CGraphPlot::fillLabelArea (const CGraphAxisLabel& area)
{
    const float s = displayScale;
    GLTransform areaTransform;
    // The window rectangle is in display-scaled pixels, the projection in the strip's own unscaled
    // units. At scale 2 a strip 40 wide covers 80 pixels but is still filled from 0 to 40.
    areaTransform.setOrtho ((getX() + area.getXOffset()) * s, (getY() + area.getYOffset()) * s,
                            area.getWidth() * s, area.getHeight() * s, 0.0, area.getWidth(), 0.0, area.getHeight());
    areaTransform.apply();
    fillRectangle (area.getWidth(), area.getHeight(), getColour (isActiveLocked() ? activeAxisFillColourId : axisFillColourId));
}

// Appends the labels of a horizontal strip to placedLabels, and a matching box to labelBoxes, in
// window pixels. placeLabels must have checked labelText first, as it is used here without a test.
// With circular set, the ticks are shifted as in drawLiveImpulseGrid and a centre label takes
// precedence over the others.
void CGraphPlot::placeXLabels (const CGraphAxisLabel& area, bool circular)
{
    // Ticks and labels belong together by index, so a strip whose lists differ in length gets no
    // text.
    if (area.labels.size() != area.ticks.size() || area.ticks.isEmpty())
        return;
    const float s = displayScale;
    const float left = innerLeft() * s, right = (innerLeft() + innerWidth()) * s;
    const float span = visibleX.getLength();
    const float y = (getY() + area.getYOffset() + area.getThickness() / 2.0f) * s;
    const float gap = (frequencyScale != 0 ? 30.0f : 40.0f) * s;
    // Linear map from the visible normal range to pixels: with a visible range of 0.2 to 0.6
    // between pixels 100 and 500, the normal 0.3 lands at 200.
    const auto windowX = [&] (float normal) { return left + (normal - visibleX.getStart()) / span * (right - left); };
    const auto place = [&] (float centreX, const juce::String& text, float& lastRight) -> bool
    {
        // With a gap of 40 and the last right edge at 140, a label 30 wide centred at 170 runs
        // from 155 to 185 and is taken. Centred at 160 it would end at 175, short of 180, and is
        // left out.
        const float width = labelText->getTextWidth (text);
        const float l = centreX - width / 2.0f, r = centreX + width / 2.0f;
        // Wholly inside the data area, its right edge a gap beyond the last one and never
        // over it.
        if (l < left || r > right || r <= lastRight + gap || l <= lastRight)
            return false;
        // The stored y is the middle of the text, so the box starts half a font height below it.
        placedLabels.push_back ({ l, y, text, false, area.getSide() });
        labelBoxes.push_back ({ l, y - labelText->getFontHeight() / 2.0f, width, labelText->getFontHeight() });
        lastRight = r;
        return true;
    };
    // windowX divides by the span, so an empty visible range has to leave before its first use.
    if (span <= 0.0f)
        return;

    // Far enough left that the first label passes the gap test.
    float lastRight = -1.0e9f;
    if (! circular)
    {
        // Greedy from left to right: a label once placed stays, and the ones too close after it
        // are dropped. This needs ticks in ascending order.
        for (int i = 0; i < area.ticks.size(); ++i)
            if (area.labels[i].isNotEmpty())
                place (windowX (toNormal (xAxis, area.ticks[i])), area.labels[i], lastRight);
        return;
    }

    // The live impulse axis: the centre label first, then the others around it.
    const float centre = toNormal (xAxis, timeSpan / 2.0f);
    const auto centreText = liveImpulseCentreValue != 0.0f ? vantor::Numbers::formatFixed (liveImpulseCentreValue, 2) : juce::String ("0");
    const float centreWidth = labelText->getTextWidth (centreText);
    const float centreLeft = windowX (centre) - centreWidth / 2.0f, centreRight = centreLeft + centreWidth;
    // A centre label that does not fit is left out whole, yet its extent still keeps the other
    // labels away below.
    if (centreLeft >= left && centreRight <= right)
    {
        placedLabels.push_back ({ centreLeft, y, centreText, false, area.getSide() });
        labelBoxes.push_back ({ centreLeft, y - labelText->getFontHeight() / 2.0f, centreWidth, labelText->getFontHeight() });
    }
    bool restarted = false;
    // Leaves out the first and the last tick. Those at 0 and at the full span would both fall on
    // the centre, where the centre label stands.
    for (int i = 1; i + 1 < area.ticks.size(); ++i)
    {
        const float p = toNormal (xAxis, area.ticks[i]);
        if (p >= centre && ! restarted)
        {
            lastRight = -1.0e9f;   // the first tick beyond the centre starts the spacing again
            restarted = true;
        }
        const auto& text = area.labels[i];
        // The same shift as for the grid lines, so that each label stands at its own line.
        const float x = windowX (p < centre ? p + centre : p - centre);
        const float width = labelText->getTextWidth (text);
        const float l = x - width / 2.0f, r = x + width / 2.0f;
        // The sides differ: a label to the right just has to start beyond the centre label, one to
        // the left has to end 10 scaled pixels before it.
        const bool clearOfCentre = l > centreRight || r < centreLeft - 10.0f * s;
        if (text.isEmpty() || l < left || r > right || r <= lastRight + 30.0f * s || l <= lastRight || ! clearOfCentre)
            continue;
        placedLabels.push_back ({ l, y, text, false, area.getSide() });
        labelBoxes.push_back ({ l, y - labelText->getFontHeight() / 2.0f, width, labelText->getFontHeight() });
        lastRight = r;
    }
}

// Places the labels of the left strip from bottom to top, right-aligned 4 units inside the strip's
// right edge. The ticks have to ascend, since a label is accepted just when it stands above the
// last one.
void CGraphPlot::placeYLabels (const CGraphAxisLabel& area)
{
    // An empty visible range would divide by zero in the conversion to pixels below.
    if (area.labels.size() != area.ticks.size() || area.ticks.isEmpty() || visibleY.getLength() <= 0.0f)
        return;
    const float s = displayScale;
    const float bottom = innerBottom() * s, top = (innerBottom() + innerHeight()) * s;
    const float height = labelText->getFontHeight();
    const float x = (getX() + area.getXOffset() + area.getThickness() - 4.0f) * s;
    float lastY = -1.0e9f;
    for (int i = 0; i < area.ticks.size(); ++i)
    {
        const float tick = area.ticks[i];
        // A phase plot makes its texts from the tick less the phase offset, so scrolling the phase
        // changes the texts while the ticks stay in place. Hence phaseOffset in the label key.
        const auto text = kind == phaseKind ? AxisTicks::phaseLabel (tick - phaseOffset) : area.labels[i];
        if (text.isEmpty())
            continue;
        const float y = bottom + (toNormal (yAxis, tick) - visibleY.getStart()) / visibleY.getLength() * (top - bottom);
        // Inside the data area's height and more than a text height above the last label.
        if (y < bottom || y > top || y - height / 2.0f < getY() * s || y + height / 2.0f > (getY() + getHeight()) * s
            || y <= lastY + height + 1.0f)
            continue;
        const float width = labelText->getTextWidth (text);
        placedLabels.push_back ({ x, y, text, true, area.getSide() });
        labelBoxes.push_back ({ x - width, y - height / 2.0f, width, height });
        // The middle of the accepted label. With a font height of 12 and a label at 100, the next
        // one needs a y above 113.
        lastY = y;
    }
}

// Labels for the coherence band, which takes the top coherenceShare of the data area. The band is
// the range from coherenceLow to coherenceHigh and does not follow the visible y range.
void CGraphPlot::placeCoherenceLabels (const CGraphAxisLabel& area)
{
    if (area.labels.size() != area.ticks.size() || area.ticks.isEmpty())
        return;
    const float s = displayScale;
    // Unscaled, while bandBottom is in window pixels; hence the extra factor s below. With a data
    // area from 20 to 420 and a share of 0.25, the band is 100 high and starts at 320.
    const float bandHeight = innerHeight() * coherenceShare;
    const float bandBottom = (innerBottom() + innerHeight() - bandHeight) * s;
    const float x = (getX() + area.getXOffset() + area.getThickness() - 6.0f) * s;
    const float height = labelText->getFontHeight();
    float lastY = 1.0e9f;
    // The ticks have to run from high to low. In ascending order nearly all labels after the first
    // would fail the test against lastY.
    for (int i = 0; i < area.ticks.size(); ++i)
    {
        const float fraction = (area.ticks[i] - coherenceLow) / (coherenceHigh - coherenceLow);
        // The top label ("100") sits on the plot's top edge: moved down by half its height so
        // that the readout strip or the plot above does not cover it.
        const float y = std::min (bandBottom + fraction * bandHeight * s, (getY() + getHeight()) * s - height / 2.0f);
        // Top down; a label that would touch the one above it is left out in a low band.
        if (y >= lastY - height - 1.0f)
            continue;
        lastY = y;
        const float width = labelText->getTextWidth (area.labels[i]);
        placedLabels.push_back ({ x, y, area.labels[i], true, area.getSide() });
        labelBoxes.push_back ({ x - width, y - height / 2.0f, width, height });
    }
}

// Rebuilds all labels from nothing. The arrays are emptied before the font is tested, so a font
// that is not loaded leaves no text from an earlier layout.
void CGraphPlot::placeLabels()
{
    placedLabels.clear();
    labelBoxes.clear();
    if (labelText == nullptr || ! labelText->isLoaded())
        return;
    // The kinds whose time axis runs around a centre; setVisibleXValues shifts its values for the
    // same three.
    const bool circular = kind >= 4 && kind <= 6;
    for (int side : labelSides)
    {
        auto found = axisLabels.find (side);
        if (found == axisLabels.end() || ! found->second->isShown())
            continue;
        const auto& area = *found->second;
        // In a spectrograph plot a strip on any side takes x labels. Elsewhere the left strip
        // shows the y axis, and the right one is given text in a magnitude plot alone.
        if (side == CGraphAxisLabel::bottom || side == CGraphAxisLabel::top || kind == spectrographKind)
            placeXLabels (area, circular && side == CGraphAxisLabel::bottom);
        else if (side == CGraphAxisLabel::left)
            placeYLabels (area);
        else if (kind == magnitudeKind)
            placeCoherenceLabels (area);
    }
}

// Fills the strips in every frame, then draws the kept texts over them. The labels are placed anew
// just when the key differs, so an ordinary frame measures no text.
void CGraphPlot::drawAxisLabels()
{
    for (int side : labelSides)
    {
        auto found = axisLabels.find (side);
        if (found != axisLabels.end() && found->second->isShown())
            fillLabelArea (*found->second);
    }

    const auto key = layoutKey (true);
    if (key != labelKey)
    {
        labelKey = key;
        placeLabels();
    }
    if (labelText == nullptr || placedLabels.empty())
        return;
    applyColour (axisTextColourId);
    // One run encloses all labels, so the colour has to be set before it.
    labelText->beginRun();
    for (const auto& label : placedLabels)
        labelText->drawText (label.x, label.y, label.text, 0.0f, true, label.alignRight);
    labelText->endRun();
}

void CGraphPlot::drawLiveImpulseLabels()
{
    drawAxisLabels();
}

//==============================================================================
void CGraphPlot::drawTraceOverlay (ITrace& trace)
{
    // Emptied before the early returns, so that a plot which shows no text does not keep the lines
    // of the trace drawn before.
    overlayLines.clear();
    overlayExtents.clear();
    const bool decayText = (kind == impulseLogKind || kind == impulseEtcKind) && decayOverlay;
    // Relies on the numeric order of the kinds: those after impulseMasterKind have no overlay
    // unless they show the decay text.
    if (plotText == nullptr || ! plotText->isLoaded() || (kind > impulseMasterKind && ! decayText))
        return;
    const float s = displayScale;
    float rightThickness = 0.0f;
    if (auto found = axisLabels.find (CGraphAxisLabel::right); found != axisLabels.end() && found->second->isShown())
        rightThickness = found->second->getThickness();
    const float x = (getX() + getWidth() - 20.0f - rightThickness) * s;
    const float height = plotText->getFontHeight();
    // The first line starts a text height and 7 units below the plot's top edge; each further one
    // goes a text height and 5 units lower.
    const float lineStep = 5.0f * s + height;
    float y = (getY() + getHeight()) * s - height - 7.0f * s;

    applyColour (overlayTextColourId);
    if (decayText)
    {
        // The decay figures take the place of the name lines. A trace of another type writes
        // nothing at all.
        if (auto* impulse = dynamic_cast<CTraceImpulse*> (&trace))
            drawDecayMetrics (*impulse, x, y, lineStep);
        return;
    }
    const auto writeLine = [&] (const juce::String& text)
    {
        // y is captured by reference and moves on just after a written line, so an omitted line
        // leaves no gap.
        writeOverlayLine ({ { x, text } }, y);
        y -= lineStep;
    };
    // A trace stack lists the names itself.
    if (widgetSlots[traceStackRole] == nullptr)
        writeLine (trace.getName());
    if (kind <= magnitudeKind)
        if (const auto weighting = trace.getWeightingName(); weighting.isNotEmpty())
            writeLine (weighting);
    if (kind == spectrumKind || kind == magnitudeKind)
    {
        // Rounded to the one decimal that is shown, so that an offset of 0.04 becomes 0 and writes
        // no line, while 2.46 is shown as 2.5.
        const double offset = std::floor (trace.getDbOffset() * 10.0 + 0.5) / 10.0;
        if (offset != 0.0)
            writeLine (vantor::Numbers::formatFixed (offset, 1) + " dB");
    }
}
