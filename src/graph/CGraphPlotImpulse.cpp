// The impulse-response plots: the impulse and its envelope over time with the decay display,
// the band histogram and the text block of the decay metrics. Render thread, under the
// plot's lock.

#include "graph/CGraphPlot.h"

#include "graph/COpenGLText.h"
#include "graph/CWidgetCbo.h"
#include "app/Numbers.h"
#include "dsp/NumericHelpers.h"
#include "traces/CTraceImpulse.h"

#include <juce_opengl/juce_opengl.h>

#include <algorithm>
#include <cmath>

using namespace juce::gl;
using vantor::Numbers::formatFixed;

namespace
{
// Each use walks the whole list, so the order carries no meaning. The roles are hidden together,
// shown together and tested together before any differences are computed.
constexpr int markerRoles[] { CGraphPlot::decayMarkerLdRole, CGraphPlot::decayMarkerLnRole, CGraphPlot::decayMarkerLeRole,
                              CGraphPlot::decayMarkerLr1Role, CGraphPlot::decayMarkerLr2Role };

// Exactly zero stands for "no result" here, so it prints NA instead of 0.000 sec.
juce::String secondsOrNa (double seconds) { return seconds != 0.0 ? formatFixed (seconds, 3) + " sec" : juce::String ("NA"); }
}

//==============================================================================
template <typename ValueAt>
bool CGraphPlot::refreshImpulseCache (ImpulseCache& cache, int count, juce::int64 dataTime, int dataKind, bool logarithmic,
                                      const float* times, ValueAt&& valueAt)
{
    // A hit needs the same sample count, data time, data kind, scaling and axis limits, because
    // the stored coordinates are already normalised to those limits. The false return tells the
    // caller that anything it derived at the last rebuild, such as peakIndex, still holds.
    if (cache.count == count && cache.dataTime == dataTime && cache.dataKind == dataKind && cache.logarithmic == logarithmic
        && cache.xLow == xAxis.low && cache.xHigh == xAxis.high && cache.yLow == yAxis.low && cache.yHigh == yAxis.high)
        return false;
    cache.count = count;
    cache.dataTime = dataTime;
    cache.dataKind = dataKind;
    cache.logarithmic = logarithmic;
    cache.xLow = xAxis.low;
    cache.xHigh = xAxis.high;
    cache.yLow = yAxis.low;
    cache.yHigh = yAxis.high;
    cache.x.resize ((size_t) count);
    cache.y.resize ((size_t) count);
    // Zero is a valid index for the non-empty data both callers pass. drawImpulseTime searches for
    // the real peak after a rebuild, while the decay curve leaves it at zero.
    cache.peakIndex = 0;
    for (int i = 0; i < count; ++i)
    {
        cache.x[(size_t) i] = toNormal (xAxis, times[i]);
        // valueAt runs once per sample and rebuild, so the logarithm of a long impulse is not
        // taken again for every frame.
        cache.y[(size_t) i] = toNormal (yAxis, valueAt (i));
    }
    return true;
}

// Draws one trace in a fixed order: fetch the data, fit the time axis, refresh the cached
// coordinates, stroke the reduced curve, then add the peak and decay display. The axis step must
// precede the cache, which is keyed on the axis limits.
void CGraphPlot::drawImpulseTime (CTraceImpulse& trace, bool front)
{
    const bool decayKind = kind == impulseLogKind || kind == impulseEtcKind;
    // On the master plot, masterScale 0 draws the impulse linearly, 1 draws the same samples in
    // dB, and 2 draws the auxiliary data in dB. The ETC kind uses the auxiliary data as well.
    const int dataKind = kind == impulseEtcKind || (kind == impulseMasterKind && masterScale == 2) ? ITrace::impulseAuxData
                                                                                                     : ITrace::impulseData;
    const bool logarithmic = decayKind || (kind == impulseMasterKind && masterScale != 0);
    int count = 0, timeCount = 0;
    const double* samples = trace.getPlotData (dataKind, count, false);
    const float* times = trace.getArray (dataKind, timeCount);
    // Samples and times are paired by index, so unequal lengths count as no data. The markers are
    // hidden before leaving, otherwise they would stay on a plot without a curve.
    if (samples == nullptr || times == nullptr || count < 1 || timeCount != count)
    {
        for (const int role : markerRoles)
            if (widgetSlots[(size_t) role] != nullptr)
                widgetSlots[(size_t) role]->setShown (false);
        return;
    }

    const float length = trace.getLengthMs();
    // A length of zero or less leaves the axis alone, and an unchanged length skips the projection
    // work.
    if (length > 0.0f && length != timeSpan)
    {
        setTimeAxisLocked (timeStep, length);
        applyDataProjection();
    }

    const auto traceId = trace.getId();
    const float floorDb = bitDepthFloorDecibels (trace.getBitDepth());
    // What a readout shows of a sample: its level (logarithmic plots) or its amplitude.
    const auto valueOf = [&] (int i)
    {
        // Linear plots keep the sign. Logarithmic ones use the magnitude, so 0.5 and -0.5 both
        // give about -6.02 dB. An exact zero has no finite logarithm and takes the floor of the
        // trace's bit depth instead.
        if (! logarithmic)
            return (float) samples[i];
        const double magnitude = std::abs (samples[i]);
        return magnitude > 0.0 ? 20.0f * (float) std::log10 (magnitude) : floorDb;
    };
    // Slot 0 holds the impulse or envelope, slot 1 the decay curve drawn by drawDecayDisplay, so
    // the two never evict each other.
    auto& cache = impulseCaches[traceId][0];
    if (refreshImpulseCache (cache, count, trace.getDataTime (dataKind), dataKind, logarithmic, times, valueOf))
    {
        // Starting below zero lets the first sample win even in a silent trace. The strict
        // comparison keeps the earliest of equal peaks: for 0.2, -0.9, 0.9 the index is 1.
        double largest = -1.0;
        for (int i = 0; i < count; ++i)
            if (std::abs (samples[i]) > largest)
            {
                largest = std::abs (samples[i]);
                cache.peakIndex = i;
            }
    }

    // In this mode the impulse is still stroked, but the cursor reads the decay curve, which does
    // its own tracking in drawDecayDisplay. Tracking both would feed two curves to one cursor.
    const bool decayOnlyShown = decayKind && decayOnly && logarithmic;
    const bool track = front && ! decayOnlyShown;
    auto key = curveKey (trace, cache.y.data(), cache.x.data(), count);
    key.wantIndex = track;
    key.offset = (float) dataKind;   // the same trace draws its envelope or its impulse
    const auto reduce = [&] (PlotLine& curveLine, const auto& onColumn)
    {
        curveLine.begin (key.pixelWidth, key.pixelHeight);
        PlotLine::Curve curve { cache.x.data(), cache.y.data(), 0, count, true };
        curve.wantIndex = track;
        // The cached y values are already normalised, so the mapping passes them through
        // unchanged.
        curveLine.addCurve (curve, [] (float y) { return y; }, onColumn);
    };
    const auto emitted = [&] (const PlotLine::Point& point, bool isLast)
    {
        // point.index leads back to the original sample, so the readout gets the real time and
        // level, not the normalised coordinates.
        if (track)
            trackEmitted (point, traceId, times[point.index], valueOf (point.index), isLast);
    };
    strokeLine (reducedCurve (traceId, impulseCurve, key, reduce, emitted), trace.getColour(),
                (float) (front ? foregroundWidth : backgroundWidth) * displayScale);

    if (front && kind != impulseMasterKind)
    {
        // The index is in range because count is at least 1 and each rebuild resets it before the
        // search.
        const int p = cache.peakIndex;
        setPeak (traceId, p, cache.x[(size_t) p], cache.y[(size_t) p], times[p], valueOf (p));
    }

    if (decayKind)
    {
        // The markers are switched as a set: if one widget is missing, none of them is touched.
        bool allMarkers = true;
        for (const int role : markerRoles)
            allMarkers = allMarkers && widgetSlots[(size_t) role] != nullptr;
        if (allMarkers)
            for (const int role : markerRoles)
                widgetSlots[(size_t) role]->setShown (decayOverlay);
        if (logarithmic && (decayOverlay || decayOnly))
            drawDecayDisplay (trace, front, count);
    }
}

// Draws the decay curve when decayOnly is set and the lines between markers when decayOverlay is
// set; both may apply in one call. sampleCount is the length of the curve the caller drew and
// bounds the marker indices. Without a decay curve neither part is drawn.
void CGraphPlot::drawDecayDisplay (CTraceImpulse& trace, bool front, int sampleCount)
{
    int count = 0;
    const double* curve = trace.getDecayCurve (count);
    if (curve == nullptr || count < 1)
        return;
    const auto traceId = trace.getId();

    if (decayOnly)
    {
        int timeCount = 0;
        const float* times = trace.getArray (ITrace::impulseData, timeCount);
        // The two arrays may differ in length, so only the common part is read: 1000 curve points
        // with 800 times draw 800.
        count = juce::jmin (count, timeCount);
        if (times == nullptr || count < 1)
            return;
        auto& cache = impulseCaches[traceId][1];
        // The curve values are plotted as stored, without conversion to dB. The result is ignored
        // because no peak is derived from this cache.
        refreshImpulseCache (cache, count, trace.getDataTime (ITrace::impulseData), ITrace::noData, false, times,
                             [curve] (int i) { return (float) curve[i]; });
        auto key = curveKey (trace, cache.y.data(), cache.x.data(), count);
        key.wantIndex = front;
        const auto reduce = [&] (PlotLine& curveLine, const auto& onColumn)
        {
            curveLine.begin (key.pixelWidth, key.pixelHeight);
            PlotLine::Curve decay { cache.x.data(), cache.y.data(), 0, count, true };
            decay.wantIndex = front;
            curveLine.addCurve (decay, [] (float y) { return y; }, onColumn);
        };
        const auto emitted = [&] (const PlotLine::Point& point, bool isLast)
        {
            if (front)
                trackEmitted (point, traceId, times[point.index], (float) curve[point.index], isLast);
        };
        strokeLine (reducedCurve (traceId, decayCurve, key, reduce, emitted), { 0.25f, 0.25f, 0.25f, 1.0f },
                    (float) (front ? foregroundWidth : backgroundWidth) * displayScale);
    }

    if (! decayOverlay)
        return;
    // A marker counts only if its index falls inside the drawn samples; a negative index or one
    // past the end drops the line that needs it.
    const auto valid = [&] (int marker)
    {
        const int index = trace.getDecayPoint (marker).index;
        return index >= 0 && index < sampleCount;
    };
    const auto lineBetween = [&] (int fromRole, int toRole)
    {
        const auto& from = widgetSlots[(size_t) fromRole];
        const auto& to = widgetSlots[(size_t) toRole];
        if (from == nullptr || to == nullptr)
            return;
        // The line takes the colour of the marker it starts from. Widget positions are in axis
        // units, so they go through the same normalisation as the curve.
        applyColour (from->getColour());
        glBegin (GL_LINES);
        glVertex2f (toNormal (xAxis, (float) from->getValueX()), toNormal (yAxis, (float) from->getValueY()));
        glVertex2f (toNormal (xAxis, (float) to->getValueX()), toNormal (yAxis, (float) to->getValueY()));
        glEnd();
    };
    // The width must be set outside glBegin and glEnd, where OpenGL does not accept it. It serves
    // both lines below.
    glLineWidth (displayScale);
    if (valid (CTraceImpulse::markerLd) && valid (CTraceImpulse::markerLe))
        lineBetween (decayMarkerLdRole, decayMarkerLeRole);
    if (valid (CTraceImpulse::markerLr1) && valid (CTraceImpulse::markerLr2))
        lineBetween (decayMarkerLr1Role, decayMarkerLr2Role);
}

//==============================================================================
void CGraphPlot::drawImpulseHistogram (CTraceImpulse& trace, bool front)
{
    if (histogramSelector == nullptr)
        return;
    const auto selected = histogramSelector->getSelectedText();
    // Metric 1 covers the values that are times, 0 the rest. The axis is set up again only when
    // this group changes, so going from EDT to RT60 keeps it, while going from RT60 to D/R does
    // not.
    const int metric = selected.contains ("RT60") || selected.contains ("EDT") ? 1 : 0;
    if (metric != histogramMetric)
    {
        histogramMetric = metric;
        applyKindTable (impulseHistogramKind);
        applyDataProjection();
    }
    // The blank after "Oct" is part of the match. The result is compared with each band's tag to
    // choose which bands are drawn.
    const int bandClass = selected.contains ("Oct ") ? 1 : 3;
    const auto valueOf = [&selected] (const CImpulseAnalysisDataSet& band)
    {
        if (selected.contains ("EDT"))
            return band.edt;
        if (selected.contains ("RT60"))
            return band.rt60;
        if (selected.contains ("D/R"))
            return band.directToReverberant;
        // Builds the names C10, C35, C50 and C80 and passes the matching window to getClarity. A
        // selection that matches nothing plots as zero.
        for (const float window : { 10.0f, 35.0f, 50.0f, 80.0f })
            if (selected.contains ("C" + juce::String ((int) window)))
                return band.getClarity (window);
        return 0.0;
    };

    const auto colour = trace.getColour();
    const auto traceId = trace.getId();
    const bool asLine = appliedOptions.test (histogramLineOption);
    // Bars rise from the lower edge of the visible range, not from the zero level, so negative
    // values still give upright bars.
    const float bottom = visibleY.getStart();
    trace.visitBands ([&] (const std::vector<CImpulseAnalysisDataSet>& bands)
    {
        // Drawing and cursor tracking share this filter, so the cursor cannot land on a band that
        // is not displayed.
        const auto shown = [bandClass] (const CImpulseAnalysisDataSet& band)
        {
            return band.hasDecay() && band.centre != 0.0f && band.tag == bandClass;
        };
        if (asLine)
        {
            line.begin (0.0f);
            for (const auto& band : bands)
                if (shown (band))
                    line.addVertex (toNormal (xAxis, band.exactCentre), toNormal (yAxis, (float) valueOf (band)));
            strokeLine (line, colour, (float) (front ? foregroundWidth : backgroundWidth) * displayScale);
        }
        else
        {
            glLineWidth (displayScale);
            for (const auto& band : bands)
                if (shown (band))
                {
                    const float left = toNormal (xAxis, band.lower), right = toNormal (xAxis, band.upper);
                    const float top = toNormal (yAxis, (float) valueOf (band));
                    applyColour (colour);
                    glBegin (GL_QUADS);
                    glVertex2f (left, bottom); glVertex2f (right, bottom); glVertex2f (right, top); glVertex2f (left, top);
                    glEnd();
                    applyColour (barOutlineColourId);
                    // The strip runs up, across and down, leaving the bottom edge open.
                    glBegin (GL_LINE_STRIP);
                    glVertex2f (left, bottom); glVertex2f (left, top); glVertex2f (right, top); glVertex2f (right, bottom);
                    glEnd();
                }
        }
        if (! front)
            return;
        // The final point must be reported as last, yet the list may end in hidden bands. With
        // bands 2, 3 and 5 shown out of eight, last is 5; with none shown it stays -1 and the loop
        // below does not run.
        int last = -1;
        for (int i = 0; i < (int) bands.size(); ++i)
            if (shown (bands[(size_t) i]))
                last = i;
        for (int i = 0; i <= last && cursorWanted && ! cursorWalkDone; ++i)
        {
            const auto& band = bands[(size_t) i];
            if (! shown (band))
                continue;
            const float value = (float) valueOf (band);
            // A bar is "at or right of the cursor" while the cursor lies left of its upper edge.
            PlotLine::Point point { i, toNormal (xAxis, band.upper), toNormal (yAxis, value) };
            // The upper edge decides which bar the cursor hits, but the reported frequency is the
            // band's exact centre.
            trackEmitted (point, traceId, band.exactCentre, value, i == last);
        }
    });
}

//==============================================================================
juce::String CGraphPlot::markerDeltaText (const IWidget& marker) const
{
    const juce::ScopedLock sl (lock);
    const auto& ld = widgetSlots[decayMarkerLdRole];
    const auto& le = widgetSlots[decayMarkerLeRole];
    const auto& lr1 = widgetSlots[decayMarkerLr1Role];
    const auto& lr2 = widgetSlots[decayMarkerLr2Role];
    if (ld == nullptr || le == nullptr || lr1 == nullptr || lr2 == nullptr)
        return {};
    // The name is that of the reference marker and the number is the marker's level minus the
    // reference: with Ld at -5 dB and Le at -25 dB, Le reads (Ld: -20.00 dB).
    const auto delta = [] (const juce::String& name, const IWidget& from, const IWidget& to)
    {
        return "(" + name + ": " + formatFixed (to.getValueY() - from.getValueY(), 2) + " dB)";
    };
    // Markers are recognised by address. Le and Lr1 are measured from Ld, Lr2 from Lr1; any other
    // widget, Ld and Ln included, gets an empty text.
    if (&marker == le.get())
        return delta ("Ld", *ld, *le);
    if (&marker == lr1.get())
        return delta ("Ld", *ld, *lr1);
    if (&marker == lr2.get())
        return delta ("Lr1", *lr1, *lr2);
    return {};
}

juce::StringArray CGraphPlot::getOverlayLines() const
{
    // The lines are returned as a copy taken under the lock, so the caller can use them while the
    // next frame is drawn.
    const juce::ScopedLock sl (lock);
    return overlayLines;
}

std::vector<std::vector<juce::Range<float>>> CGraphPlot::getOverlayColumnExtents() const
{
    const juce::ScopedLock sl (lock);
    return overlayExtents;
}

// Each x is the right edge of its column, so the recorded extent runs from x minus the text width
// to x. Text and extents are appended together, which keeps both lists matched by index.
void CGraphPlot::writeOverlayLine (const std::vector<std::pair<float, juce::String>>& columns, float y)
{
    juce::StringArray texts;
    std::vector<juce::Range<float>> extents;
    for (const auto& [x, text] : columns)
    {
        plotText->drawText (x, y, text, 0.0f, false, true);
        texts.add (text);
        extents.push_back ({ x - plotText->getTextWidth (text), x });
    }
    overlayLines.add (texts.joinIntoString ("\t"));
    overlayExtents.push_back (std::move (extents));
}

// Works in two passes, since the column positions depend on the widest text: first all lines are
// collected with their heights, then they are measured and written. x is the right edge and y
// decreases down the block.
void CGraphPlot::drawDecayMetrics (CTraceImpulse& trace, float x, float y, float lineStep)
{
    if (! trace.hasAnalysis())
        return;
    const float s = displayScale;
    const float top = y;
    struct Line
    {
        float y;
        juce::StringArray columns;   // label, value, and a third column where there is one
    };
    std::vector<Line> lines;
    lines.push_back ({ y, { "D/R:", formatFixed (trace.getDirectToReverberant(), 2) + " dB" } });
    y -= lineStep;
    lines.push_back ({ y, { "EDT:", secondsOrNa (trace.getEDT()) } });
    y -= lineStep;
    lines.push_back ({ y, { "RT60:", secondsOrNa (trace.getRT60()) } });
    // Only a falling rate is shown, as the third column of the RT60 line just added.
    if (const double rate = trace.getDecayRate(); rate < 0.0)
        lines.back().columns.add (formatFixed (rate, 1) + " dB/sec");

    if (std::all_of (std::begin (markerRoles), std::end (markerRoles), [&] (int role) { return widgetSlots[(size_t) role] != nullptr; }))
    {
        // The second group starts at a fixed distance from the top, not after the last line. With
        // a scale of 1, top 500 and a step of 15, the first group sits at 500, 485 and 470, the
        // second at 428, 413 and 398.
        y = top - 57.0f * s - lineStep;
        const auto difference = [&] (const juce::String& label, int fromRole, int toRole)
        {
            const auto& from = *widgetSlots[(size_t) fromRole];
            const auto& to = *widgetSlots[(size_t) toRole];
            lines.push_back ({ y, { label, formatFixed (to.getValueX() - from.getValueX(), 1) + " ms",
                                    formatFixed (to.getValueY() - from.getValueY(), 2) + " dB" } });
            y -= lineStep;
        };
        difference ("Ld-Le:", decayMarkerLdRole, decayMarkerLeRole);
        difference ("Ld-Ln:", decayMarkerLdRole, decayMarkerLnRole);
        difference ("Lr1-Lr2:", decayMarkerLr1Role, decayMarkerLr2Role);
    }

    // Every column is aligned right: the value column ends 100 px and the labels 180 px
    // from the right edge, each moved further left when the widest text of the column to
    // its right would reach it, so that a long decay rate never runs into its RT60.
    const float gap = plotText->getTextWidth ("  ");
    // Returns zero when no line has the column, so a missing third column reserves only the gap.
    const auto widest = [&] (int column)
    {
        float width = 0.0f;
        for (const auto& line : lines)
            if (column < line.columns.size())
                width = juce::jmax (width, plotText->getTextWidth (line.columns[column]));
        return width;
    };
    const float thirdX = x;
    // With a scale of 1, x 800 and a gap of 8, a third column 60 wide leaves the values at 700. At
    // 120 wide they move to 672, and values 50 wide then push the labels from 620 to 614.
    const float valueX = juce::jmin (x - 100.0f * s, thirdX - widest (2) - gap);
    const float labelX = juce::jmin (x - 180.0f * s, valueX - widest (1) - gap);
    const float columnX[] { labelX, valueX, thirdX };
    for (const auto& line : lines)
    {
        std::vector<std::pair<float, juce::String>> columns;
        // Lines with two entries use only the label and value positions and leave the third empty.
        for (int c = 0; c < line.columns.size(); ++c)
            columns.push_back ({ columnX[c], line.columns[c] });
        writeOverlayLine (columns, line.y);
    }
}
