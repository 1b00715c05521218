#pragma once

#include "graph/CColorMap.h"
#include "graph/CGraphAxisLabel.h"
#include "graph/CViewport.h"
#include "graph/CursorRecord.h"
#include "graph/GLTransform.h"
#include "graph/IPlotListener.h"
#include "graph/IWidget.h"
#include "graph/PhaseReducer.h"
#include "graph/PlotLine.h"
#include "graph/SpectrographHistory.h"
#include "graph/SpectrographTexture.h"
#include "app/ChangeMessageHub.h"
#include "traces/CColorF.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <bitset>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

class COpenGLText;
class CWidgetCbo;
class ITargetCurve;
class ITrace;
class CTraceImpulse;
class CTraceSpectrum;
class IBands;

/** One plot of a graph view: a rectangle of the OpenGL surface with its kind (what it shows),
    its horizontal and vertical axes, its zoom state, its display options and the axis-label
    strips along its sides. The view hands it the traces of its kind every frame and it draws
    background, reference lines, traces, grid, target curves, overlay text and labels, and
    fills its readout records (cursor, previous point, peak, snapped point).

    Ranges are kept in normalised axis units: 0 at the low value limit of the axis, 1 at the
    high one, linear or logarithmic by the axis. Kinds (initial ranges in brackets):
    0 spectrum (20 Hz..20 kHz, -100..0 dB), 1 spectrograph, 2 magnitude (-18..18 dB),
    3 phase (-180..180), 4 to 6 live impulse (linear, log, ETC), 7 impulse master, 8 impulse
    log, 9 impulse linear, 10 impulse frequency response, 11 impulse spectrograph, 12 impulse
    ETC, 13 impulse histogram.

    Cost: a full-resolution curve is reduced to at most two vertices per pixel column (the
    minimum and maximum of the points in it), so a frame costs what its pixels cost; the x
    positions of a trace's points are computed once per axis and range, the grid and label
    placement once per change.

    Thread-safe: every public operation takes the plot's lock; render runs under it on the
    graph's render thread while the message thread sets ranges and options. Trace locks are
    taken after the plot's. */
class CGraphPlot : public CViewport,
                   public IChangeMessageListener,
                   public IWidgetListener
{
public:
    enum Kind : int
    {
        spectrumKind = 0, spectrographKind = 1, magnitudeKind = 2, phaseKind = 3,
        liveImpulseLinearKind = 4, liveImpulseLogKind = 5, liveImpulseEtcKind = 6,
        impulseMasterKind = 7, impulseLogKind = 8, impulseLinearKind = 9, impulseFrequencyKind = 10,
        impulseSpectrographKind = 11, impulseEtcKind = 12, impulseHistogramKind = 13
    };

    /** Display option bits (stored settings and plot commands use the numbers). */
    enum Option : int
    {
        bandLineOption = 1, narrowBandOption = 2, peakHoldOption = 3, rawPointsOption = 4,
        greySpectrographOption = 5, coherenceHiddenOption = 7, unwrappedPhaseOption = 8,
        groupDelayOption = 9, decayOnlyToggleOption = 10, calibratedLevelOption = 11,
        peakStandsInOption = 12, coherenceShareOption = 13, readoutOption = 14,
        histogramLineOption = 15, tallLiveImpulseOption = 16, optionCount = 17
    };

    /** The twelve plot colours by their look-and-feel colour ids. */
    enum ColourId : int
    {
        gridColourId = 512, spectrographGridColourId = 513, backgroundColourId = 514,
        zoomFillColourId = 515, zoomOutlineColourId = 516, selectionColourId = 517,
        barOutlineColourId = 518, referenceColourId = 519, overlayTextColourId = 520,
        axisFillColourId = 768, activeAxisFillColourId = 769, axisTextColourId = 770
    };

    /** Widget roles of addWidget: each names a slot (0 and others only join the list). */
    enum WidgetRole : int
    {
        coherenceBlankingRole = 1, decayMarkerLdRole = 2, decayMarkerLnRole = 3, decayMarkerLeRole = 4,
        decayMarkerLr1Role = 5, decayMarkerLr2Role = 6, spectroMinRole = 7, spectroMaxRole = 8,
        traceStackRole = 9
    };

    using TraceList = std::vector<std::shared_ptr<ITrace>>;
    using CurveList = std::vector<std::shared_ptr<ITargetCurve>>;

    explicit CGraphPlot (const juce::String& name);
    ~CGraphPlot() override;

    //==============================================================================
    void setX (float x) override;
    void setY (float y) override;
    void setWidth (float width) override;
    void setHeight (float height) override;

    juce::CriticalSection& getLock() const { return lock; }
    juce::String getName() const { return name; }
    juce::Uuid getId() const { return uuid; }
    int getKind() const;

    bool isShown() const;
    void setShown (bool on);

    /** Sets axes, default ranges, ranges, frequency scale and zoom permissions of the kind;
        another value only stores the kind. */
    void setPlotKind (int kind);

    bool isLiveImpulse() const;
    bool isSpectrograph() const;
    bool isTransferFunction() const;
    bool hasTimeAxis() const;
    bool hasCursorReadout() const;

    //==============================================================================
    void setXAxis (int type, bool logarithmic);
    void setYAxis (int type, bool logarithmic);
    int getXAxisType() const;
    int getYAxisType() const;
    juce::Array<float> getXTicks() const;
    juce::Array<float> getYTicks() const;
    juce::StringArray getXLabels() const;
    juce::StringArray getYLabels() const;

    /** Value ranges; ignored unless low < high. */
    void setXRange (float low, float high);
    void setYRange (float low, float high);
    void setDefaultXRange (float low, float high);
    void setDefaultYRange (float low, float high);
    /** The visible range in value units. */
    void getVisibleXValues (float& low, float& high) const;
    void getVisibleYValues (float& low, float& high) const;
    /** The visible intervals in normalised units. */
    juce::Range<float> getVisibleX() const;
    juce::Range<float> getVisibleY() const;
    juce::Range<float> getBoundsX() const;
    juce::Range<float> getBoundsY() const;
    juce::Range<float> getSelection() const;

    void resetZoom();
    /** Fractions of the visible span, clamped to -1..1; 0 does nothing. */
    void scrollX (float fraction);
    void scrollY (float fraction);
    void zoomX (float fraction);
    void zoomY (float fraction);

    void setLevelGridStep (int stepDb);
    int getLevelGridStep() const;
    float getAmplitudeStep() const;
    float getTimeStep() const;
    float getPhaseOffset() const;
    /** Time plots: a changed step (0 automatic) or positive span (ms). */
    void setTimeAxis (float step, float span);
    float getTimeSpan() const;
    void setFrequencyScale (int mode);
    int getFrequencyScale() const;
    void setLineWidth (int width, bool foreground);
    int getLineWidth (bool foreground) const;
    void setLevelScrollStep (int stepDb);
    void setLevelZoomStep (int stepDb);
    void setUnwrappedPhase (bool on);
    void setGroupDelay (bool on);
    bool isUnwrappedPhase() const;
    bool isGroupDelay() const;
    /** Kind 7 only: 0 linear, 1 logarithmic, 2 ETC. */
    void setMasterScale (int type);
    /** 1 seconds, 0 decibels (kind 13). */
    void setHistogramMetric (int metric);
    int getHistogramMetric() const;
    int getMasterScale() const;
    /** Kinds 8 and 12 only: the time-integration display and the T60 markers. On another kind
        the flag is cleared and false returned. */
    bool setDecayOnly (bool on);
    bool setDecayOverlay (bool on);
    bool isDecayOnly() const;
    bool isDecayOverlay() const;

    //==============================================================================
    // Spectrograph set-up (kinds 1 and 11); requests outside their domain are refused (false).

    /** The lower colour limit, dB: only below the upper one. */
    bool setSpectroMin (float levelDb);
    /** The upper colour limit, dB: only above the lower one. */
    bool setSpectroMax (float levelDb);
    float getSpectroMin() const;
    float getSpectroMax() const;
    /** Pixels per history row, 1 to 20. */
    bool setSliceHeight (int pixels);
    int getSliceHeight() const;
    /** Rows the history keeps at least (positive); the oldest rows beyond the larger of the
        depth and the tallest inner height seen go at once. */
    bool setHistoryDepth (int rows);
    int getHistoryDepth() const;
    /** Frees every row of the history. */
    void clearHistory();
    /** Adds a row of levels (dB) at the front; a plot looking at older rows (scrolled back)
        keeps showing the same rows. Allocates nothing once the history is full. */
    void pushSpectrographRow (const double* levels, int count);
    int getHistorySize() const;
    /** Row k of the history (0 the newest), copied; empty beyond the rows held. */
    std::vector<double> getHistoryRow (int k) const;
    /** Rows from the newest to the lowest one shown. */
    int getScrollOffset() const;
    /** Whether the last frame drew any spectrograph row. */
    bool hasSpectrographRows() const;

    //==============================================================================
    /** Value <-> normalised position on an axis; values are clamped to the limits first,
        results of the inverse too. */
    float toNormalX (float value) const;
    float toNormalY (float value) const;
    float fromNormalX (float position) const;
    float fromNormalY (float position) const;
    /** The value at a position; on live impulse plots x counts from the centre of the span. */
    float valueAtNormalX (float position) const;
    float valueAtNormalY (float position) const;
    void getXValueLimits (float& low, float& high) const;
    void getYValueLimits (float& low, float& high) const;

    /** The size of one window pixel in normalised units, in the current projection. */
    float pixelWidthInUnits() const;
    float pixelHeightInUnits() const;

    /** The data area without the shown axis-label strips, window pixels. */
    float innerLeft() const;
    float innerBottom() const;
    float innerWidth() const;
    float innerHeight() const;
    bool containsPoint (float x, float y, bool inner) const;
    /** Through the projection of the last drawn trace pass (normalised units <-> pixels). */
    bool projectToWindow (float x, float y, float& windowX, float& windowY) const;
    bool unprojectFromWindow (float windowX, float windowY, float& x, float& y) const;

    //==============================================================================
    void setDisplayOption (int bit, bool on);
    bool getDisplayOption (int bit) const;
    void applyDisplayOptions();
    /** Reads the twelve colours from the look-and-feel again. */
    void readColours();
    CColorF getColour (int colourId) const;

    void setDisplayScale (float scale);
    float getDisplayScale() const;
    void setWidthShare (float share);
    void setHeightShare (float share);
    float getWidthShare() const;
    float getHeightShare() const;
    void setCoherenceShare (float share);
    float getCoherenceShare() const;

    /** Takes the strip; one already on its side is deleted first. */
    void setAxisLabel (std::unique_ptr<CGraphAxisLabel> area);
    CGraphAxisLabel* getAxisLabel (int side) const;

    void setLabelTextRenderer (COpenGLText* renderer);
    void setPlotTextRenderer (COpenGLText* renderer);

    //==============================================================================
    // Widgets: shared with their owners; drawn over the data area in the order added, the
    // coherence-blanking slider (role 1, not in the list) in the coherence band.

    /** Role 1 fills the coherence-blanking slot only; roles 2..9 fill their slot and join the
        list; any other role only joins the list. Null is ignored. */
    void addWidget (std::shared_ptr<IWidget> widget, int role);
    void clearWidgets();
    /** The slot-1 widget when its name matches, else the first listed one of that name. */
    std::shared_ptr<IWidget> findWidget (const juce::String& widgetName) const;
    std::shared_ptr<IWidget> getWidgetInSlot (int role) const;
    std::shared_ptr<IWidget> getTraceStack() const { return getWidgetInSlot (traceStackRole); }
    /** Adds the listener to the widget found as findWidget does; false when none. */
    bool setWidgetListener (IWidgetListener* listener, const juce::String& widgetName);
    /** The histogram selector a kind-13 plot makes for itself. */
    std::shared_ptr<CWidgetCbo> getHistogramSelector() const;
    /** Every widget builds its texture (render thread, a new context current). */
    void buildWidgetTextures();
    /** Every widget drops its texture (render thread, the closing context current). */
    void releaseGraphicsResources();
    /** Every widget reads its colours again (message thread). */
    void refreshWidgetColours();
    /** The widget under the mouse in the last frame drawn without a button held. */
    std::shared_ptr<IWidget> getHoveredWidget() const;
    /** Where the last frame drew the widget (window pixels with the display scale, y up);
        empty when it was not drawn. */
    juce::Rectangle<float> getWidgetBounds (const IWidget& widget) const;
    /** The text the last frame wrote beside the hovered widget (empty when none). */
    juce::String getHoveredWidgetText() const;
    /** Beside a hovered decay marker: Le and Lr1 against Ld "(Ld: -10.00 dB)", Lr2 against
        Lr1 "(Lr1: ...)"; empty for the others and unless Ld, Le, Lr1 and Lr2 all exist. */
    juce::String markerDeltaText (const IWidget& marker) const;
    /** The lines of the text block the last frame wrote for the front trace, top first, the
        columns of a line joined by tabs ("RT60:\t0.800 sec\t-75.0 dB/sec"). */
    juce::StringArray getOverlayLines() const;
    /** Per line of getOverlayLines, the horizontal extent (window pixels with the display
        scale) of each column's text as the last frame drew it, left to right. */
    std::vector<std::vector<juce::Range<float>>> getOverlayColumnExtents() const;

    /** Kind-2 messages: "CohBlanking" moves the coherence-blanking slider (its listeners not
        told), "SpectroMin" and "SpectroMax" the spectrograph limit sliders (told). */
    void changeMessageReceived (const CChangeMsg& message) override;
    /** The histogram selector's choice sets the histogram metric. */
    void widgetChanged (IWidget* widget) override;

    //==============================================================================
    void addPlotListener (IPlotListener* listener);
    void removePlotListener (IPlotListener* listener);
    /** Tells the listeners at once on the message thread; on a drawing thread the call is
        queued and posted to the message thread after the frame (PlotNotifications). */
    void notifyPlotListeners (int reason);
    /** Calls the listeners (message thread): a queued notification arriving. */
    void deliverNotification (int type, int reason, const juce::String& traceId, float offsetDb);
    /** One plot in the process is active; activating notifies (reason 0). */
    void setActive (bool on);
    bool isActive() const;
    /** The active plot of the process, or null. */
    static CGraphPlot* getActivePlot() noexcept { return activePlot.load(); }

    //==============================================================================
    /** Draws one frame (render thread). traces: the view's list for this kind, front first;
        readouts, when given, receive the cursor, peak and snapped records of the frame;
        targetCurves, when given, are drawn over a spectrum; clearedTo, when given, is the colour
        the frame under the plot was cleared to: a plot of that background fills nothing. */
    void render (float cursorX, float cursorY, const TraceList* traces, std::vector<CursorRecord>* readouts,
                 const CurveList* targetCurves, const CColorF* clearedTo = nullptr);

    //==============================================================================
    // Mouse: positions are the graph's OpenGL pixels (y up, without the display scale).

    /** Records the button state; a press stores the position and arms colour picking (the
        next frame picks the first trace whose drawing changes the pixel under the cursor), a
        release clears both. */
    void setMouseDown (float x, float y, bool down);
    bool isMouseDown() const;
    bool isPickingArmed() const;
    /** The trace picked by colour and not yet released (empty when none). */
    juce::String getPickedTrace() const;

    /** A zoom drag on the active plot that allows it: dragging false ends it. finish false
        starts it pressed at (x, y) (the rectangle cleared); finish true takes (x, y) as the
        rectangle's end and zooms each allowed axis to it when the rectangle spans at least
        0.1 % of the bounds there (in selection mode it sets the selection). Tells the
        listeners; true when the plot changed (selection mode: the selection is not the whole). */
    bool mouseDragZoom (float x, float y, bool dragging, bool finish);
    bool isZoomDragging() const;
    bool allowsDragZoom() const;
    bool allowsYZoom() const;
    bool isSelectionMode() const;
    /** Shows the x values low..high (ignored unless low < high; live impulse plots shift them
        by half the span); selection mode sets the selection. True when something changed. */
    bool setVisibleXValues (float low, float high);
    /** Normalised visible intervals set directly (linked plots follow a drag zoom). */
    void setVisibleX (juce::Range<float> interval);
    void setVisibleY (juce::Range<float> interval);
    void setSelection (juce::Range<float> interval);

    /** The trace's dB offset becomes offsetDb and the listeners hear trace-offset-dragged. */
    void setTraceOffset (ITrace& trace, float offsetDb);
    /** The wrapped-phase offset (degrees). */
    void setPhaseOffset (float degrees);
    /** The time step as set (0 automatic), for linked time plots. */
    float getTimeStepSetting() const;

    /** How far a drag of e units moves a picked trace: the sign of e times the ceiling of
        |e|, so any movement counts at least one and exactly 1.0 counts one (dB); on a phase
        plot that less its remainder modulo 5 (whole multiples of 5 degrees). */
    static int dragChange (float e, bool phase);

    /** The follow-trace flag: the cursor readout takes the trace's y (on) or its own. */
    void setFollowTrace (bool on);
    bool isFollowingTrace() const;
    /** The snapped record's y from the trace (on) or from the target. */
    void setSnapYFromTrace (bool on);
    bool isSnapYFromTrace() const;
    /** Turns snapping on towards that point (not on kinds 1, 7, 11); false when it stays off. */
    bool setSnapPoint (float xValue, float yValue);
    bool isSnapping() const;
    /** Snapping off, the snapped records cleared. */
    void clearSnapPoint();
    /** For each drawn point of the front trace in ascending x: fills the cursor record with the
        first point at or right of the cursor (the last when the cursor lies beyond it) and
        returns true when the walk may stop. */
    bool snapCursor (float x, float y, const juce::String& traceId, float xValue, float yValue, int index, bool isLast);
    /** The same walk for the snapped record towards the snap target. */
    bool snapPoint (float x, float y, const juce::String& traceId, float xValue, float yValue, int index, bool isLast);

    CursorRecord getCursorRecord() const;
    CursorRecord getPreviousRecord() const;
    CursorRecord getPeakRecord() const;
    CursorRecord getSnappedRecord() const;
    /** The x values of the front trace's drawn points of the last frame (kept while snapping). */
    std::vector<float> getDrawnXValues() const;

    /** What the last frame drew, for the benchmarks and tests: the most vertices any one trace
        emitted, and the label boxes (window pixels) drawn on each strip. */
    int getMaxVerticesPerTrace() const;
    /** Wall time of the last frame's widget selection pass (0 when there was none), ms. */
    double getSelectionPassMs() const;
    std::vector<juce::Rectangle<float>> getDrawnLabelBoxes() const;

private:
    struct Axis
    {
        int type = 0;
        bool logarithmic = false;
        float low = 0.0f, high = 0.0f;
        juce::Array<float> ticks;
        juce::StringArray labels;
    };

    // A trace's curve reduced to pixel columns, drawn again as it was while the trace's plot
    // stamp and everything the reduction depends on stay: a stored trace then costs a frame
    // its vertices, not its points.
    struct CurveKey
    {
        juce::uint64 stamp = 0;   // 0: never kept
        const void* values = nullptr;
        const void* xValues = nullptr;
        int count = 0;
        float xLow = 0.0f, xHigh = 0.0f, pixelWidth = 0.0f;
        float yLow = 0.0f, yHigh = 0.0f, pixelHeight = 0.0f;
        float offset = 0.0f, sign = 1.0f;
        bool xLogarithmic = false, yLogarithmic = false, wantIndex = false;
        bool operator== (const CurveKey& other) const;
    };
    struct ReducedCurve
    {
        CurveKey key;
        PlotLine line;
        std::vector<std::pair<PlotLine::Point, bool>> emitted;   // with isLast
    };
    enum CurveRole { levelCurve, peakCurve, magnitudeCurve, coherenceCurve, phaseCurve, impulseCurve, decayCurve, curveRoles };

    // Everything below runs under the plot's lock.
    void resetAxes();
    void applyKindTable (int kind);
    void setAxisLimits (Axis& axis, bool isX);
    void buildTicks (Axis& axis, bool isX);
    void copyTicksToLabels (bool isX);
    void rebuildXAxis() { setXAxisLocked (xAxis.type, xAxis.logarithmic); }
    void rebuildYAxis() { setYAxisLocked (yAxis.type, yAxis.logarithmic); }
    void setXAxisLocked (int type, bool logarithmic);
    void setYAxisLocked (int type, bool logarithmic);
    void setXRangeLocked (float low, float high);
    void setYRangeLocked (float low, float high);
    void setTimeAxisLocked (float step, float span);
    void setUnwrappedPhaseLocked (bool on);
    void setGroupDelayLocked (bool on);
    void setFrequencyScaleLocked (int mode);
    void resetZoomLocked();
    void chooseLiveTimeStep();
    void updateDataTransform();
    bool applyInterval (juce::Range<float>& interval, juce::Range<float> candidate, juce::Range<float> bounds);
    float scrollShift (float fraction, float span) const;
    static float toNormal (const Axis& axis, float value);
    static float fromNormal (const Axis& axis, float position);
    bool isActiveLocked() const { return activePlot.load() == this; }

    // Drawing (render thread, under the lock).
    void drawTraces (const TraceList& traces, bool withCursor);
    void drawSpectrum (ITrace& trace, bool front);
    void drawBands (CTraceSpectrum& spectrum, bool front);
    void drawBandLine (const IBands& bands, float offset, const CColorF& colour, float width);
    void drawPeakHold (ITrace& trace);
    /** dataKind: the transfer function's magnitude, or an impulse's frequency response (0). */
    void drawMagnitude (ITrace& trace, bool front, int dataKind);
    void drawCoherence (ITrace& trace);
    void drawPhase (ITrace& trace, bool front);
    void drawLiveImpulse (ITrace& trace);
    /** Kind 1: the front live spectrum's rows rising from the bottom, newest at the bottom. */
    void drawSpectrograph (ITrace& trace);
    /** Kind 1: the rows from the scroll offset up to last - 1 through the ring texture,
        uploading the slices shown that it does not hold. */
    void drawSpectrographRows (int last);
    /** Kind 1: where each texel column lies between the strip columns (a new plan or size). */
    void planTexelColumns();
    /** Kind 1: row k's slice of texels, mixed into the older row's colours when asked. */
    void fillSlice (int k, bool mixedWithOlder);
    /** Takes the trace's newest spectrum into the history when its data time is new. */
    void takeSpectrographRow (ITrace& trace);
    CColorF spectrographColour (double level);
    /** Kind 1: which bins make each pixel column of a row (made again when the bins, the
        visible range or the pixel size changed). */
    void planColumns();
    /** The colour table follows display bit 5 (grey) before a spectrograph is drawn. */
    void followGreyOption();
    /** Kind 11: takes the trace's spectrogram into the history when it is new. */
    void takeImpulseSpectrogram (CTraceImpulse& trace);
    /** Kinds 7, 8, 9, 12: the impulse or its envelope, with the decay display on 8 and 12. */
    void drawImpulseTime (CTraceImpulse& trace, bool front);
    /** The decay curve (decay-only) or the marker lines (overlay) of kinds 8 and 12. */
    void drawDecayDisplay (CTraceImpulse& trace, bool front, int sampleCount);
    /** Kind 13: the selected band metric as bars (or a line) over the bands of its class. */
    void drawImpulseHistogram (CTraceImpulse& trace, bool front);
    /** Kind 11: the impulse's spectrogram, relative to its strongest cell. */
    void drawImpulseSpectrograph (CTraceImpulse& trace);
    /** The metric lines of kinds 8 and 12 with the decay overlay on. */
    void drawDecayMetrics (CTraceImpulse& trace, float x, float y, float lineStep);
    /** Writes a line of the text block (columns right-aligned at their x) and keeps it. */
    void writeOverlayLine (const std::vector<std::pair<float, juce::String>>& columns, float y);
    void drawTargetCurves (const CurveList& curves);
    void drawReferenceLines();
    void drawSelectionLines();
    void drawGrid();
    void drawLiveImpulseGrid();
    void drawAxisLabels();
    void drawLiveImpulseLabels();
    void drawTraceOverlay (ITrace& trace);
    void fillLabelArea (const CGraphAxisLabel& area);
    void rebuildGridIfChanged();
    /** A hash of everything the grid (and, with the text renderer, the label placement) is
        made from: axes, visible ranges, geometry. */
    juce::uint64 layoutKey (bool withText) const;
    void placeLabels();
    void placeXLabels (const CGraphAxisLabel& area, bool circular);
    void placeYLabels (const CGraphAxisLabel& area);
    void placeCoherenceLabels (const CGraphAxisLabel& area);
    void applyDataProjection();
    void applyColour (const CColorF& colour) const;
    void applyColour (int colourId) const;
    float levelOffsetFor (ITrace& trace) const;
    float normalY (float value) const
    {
        // Called for every point of every curve: the linear axis inline, as toNormal computes it.
        if (yAxis.logarithmic || ! (yAxis.low < yAxis.high))
            return toNormal (yAxis, value);
        return (juce::jlimit (yAxis.low, yAxis.high, value) - yAxis.low) / (yAxis.high - yAxis.low);
    }
    /** The x positions of a trace's points on the x axis, cached per trace (and shared with
        the traces whose points lie at the same x) while the axis, the points' count and five
        of their values (first, quarters, last) stay; ascending tells whether they never decrease (what
        PlotLine::addCurve needs). */
    const float* normalisedXOf (const juce::String& traceId, const float* xValues, int count, bool* ascending = nullptr);
    /** PlotLine::Curve::columnEnds of the positions normalisedXOf last gave for the trace, at
        that pixel width; null where they do not ascend. */
    const int* columnEndsOf (const juce::String& traceId, float pixelWidth);
    void strokeLine (const PlotLine& curve, const CColorF& colour, float width, unsigned int mode = 0x0003 /* GL_LINE_STRIP */);
    /** A trace's array from bin 1 on the plot's x axis, with the blanking mask of that data kind
        when the trace has one (a blanked bin ends the strip). */
    PlotLine::Curve blankedCurve (ITrace& trace, int dataKind, const float* values, const float* xs, int count);
    /** The key of a trace's array on this plot's axes and pixels (y: the level axis, no offset). */
    CurveKey curveKey (ITrace& trace, const float* values, const float* xValues, int count) const;
    /** The trace's curve in that role: the kept one while its key stays, else reduced again by
        reduce (line, onColumn); either way every emitted column goes to onEmitted
        (point, isLast). */
    template <typename Reduce, typename OnEmitted>
    const PlotLine& reducedCurve (const juce::String& traceId, CurveRole role, const CurveKey& key, Reduce&& reduce, OnEmitted&& onEmitted);
    /** Readouts, peak and snapping of an emitted point of the front trace. */
    void trackEmitted (const PlotLine::Point& point, const juce::String& traceId, float xValue, float yValue, bool isLast);
    void setPeak (const juce::String& traceId, int index, float x, float y, float xValue, float yValue);
    /** A readout record of this plot and frame (a spectrograph's cell: the cursor record). */
    void fillRecord (CursorRecord& record, int type, const juce::String& traceId, int index, float x, float y,
                     float xValue, float yValue);
    void computeWindowPositions (CursorRecord& record) const;
    void cursorToValues (float cursorX, float cursorY);
    // Mouse work of a frame (render thread, under the lock).
    void readPickPixel (float* rgb) const;
    void pickBeforeTraces();
    void pickAfterTrace (const ITrace& trace);
    void dragPickedTrace (float windowY, const TraceList* traces);
    void drawZoomBox (float windowX, float windowY);
    /** The zoom rectangle's corner for a window point (display-scaled pixels), clamped to the
        visible intervals. */
    juce::Point<float> zoomCorner (float windowX, float windowY);
    void queueOrCall (int type, int reason, const juce::String& traceId, float offsetDb);
    // Widgets (render thread, under the lock).
    /** The hovered widget: the one under the cursor (window pixels with the display scale, y
        up) where the last frame's widget pass placed them. */
    void pickHoveredWidget (float cursorX, float cursorY);
    void drawWidgets();
    void dragHoveredWidget (float windowX, float windowY);
    void setHoveredWidget (std::shared_ptr<IWidget> widget);
    /** The coherence band's transform (x visible, y 0..100) and the spectrograph-slider test. */
    GLTransform coherenceTransform() const;
    bool isSpectroSlider (const IWidget* widget) const;
    bool isSpectroSliderOnSpectrograph (const IWidget* widget) const;
    void makeHistogramSelector();

    mutable juce::CriticalSection lock;
    const juce::Uuid uuid;
    const juce::String name;
    int kind = spectrumKind;
    bool shown = false;
    bool layoutChanged = true;
    float displayScale = 1.0f;
    float widthShare = 1.0f, heightShare = 1.0f;
    float coherenceShare = 0.25f;

    Axis xAxis, yAxis;
    // Limit pairs used when an axis is rebuilt.
    float frequencyLow = 0.1f, frequencyHigh = 96000.0f;
    float levelLow = -200.0f, levelHigh = 200.0f;
    float phaseLow = -180.0f, phaseHigh = 180.0f;
    float coherenceLow = 0.0f, coherenceHigh = 1.0f;
    float amplitudeLow = -1.0f, amplitudeHigh = 1.0f;
    float timeLow = 0.0f, timeSpan = 80.0f;
    float decayLow = 0.0f, decayHigh = 30.0f;
    int levelStep = 12, defaultLevelStep = 12;
    float phaseStep = 30.0f, coherenceStep = 0.2f, amplitudeStep = 0.1f, timeStep = 0.0f, decayStep = 0.5f;
    int frequencyScale = 0;
    float effectiveTimeStep = 0.0f;   // the time step in use (timeStep 0 chooses it)
    juce::uint32 axisVersion = 0;     // counts tick rebuilds, for the grid cache

    juce::Range<float> visibleX { 0.0f, 1.0f }, visibleY { 0.0f, 1.0f };
    juce::Range<float> savedX { 0.0f, 1.0f }, savedY { 0.0f, 1.0f };
    juce::Range<float> boundsX { 0.0f, 1.0f }, boundsY { 0.0f, 1.0f };
    juce::Range<float> lastXValues, lastYValues;
    juce::Range<float> defaultXValues, defaultYValues;
    bool defaultXSet = false, defaultYSet = false;
    juce::Range<float> selection { 0.0f, 1.0f };
    bool xZoomAllowed = true, yZoomAllowed = true, selectionMode = false, dragZoomAllowed = true;
    float phaseOffset = 0.0f;
    int levelScrollStep = 0, levelZoomStep = 0;
    bool unwrappedPhase = false, groupDelay = false;
    int masterScale = 0;
    int histogramMetric = 1;
    bool decayOnly = false, decayOverlay = false;
    float spectroMin = -66.0f, spectroMax = -30.0f;
    int sliceHeight = 4, historyDepth = 1000;
    SpectrographHistory history;
    int largestHeightSeen = 0;   // pixels: the history keeps a tall plot filled
    int scrollOffset = 0;        // rows
    CColorMap colourMap;
    juce::String spectroTraceId;
    bool spectroBanded = false, spectroHasRows = false;
    juce::int64 spectroDataTime = -1;
    std::vector<float> spectroX;        // normalised x of each bin or band of the rows
    std::vector<double> spectroBands;   // a banded row's levels, made once per band count
    std::vector<double> spectroMaxima;  // kind 11: the slices of a column merged bin by bin
    SpectrographHistory::ColumnPlan spectroPlan;   // kind 1: the bins of each pixel column
    std::vector<float> spectroColumnX;             // kind 1: where each column is drawn
    struct PlanKey
    {
        int length = -1;
        float pixel = 0.0f, low = 0.0f, high = 0.0f;
        const float* bins = nullptr;
        juce::uint32 axisVersion = 0;
        bool operator== (const PlanKey& o) const
        {
            return length == o.length && pixel == o.pixel && low == o.low && high == o.high && bins == o.bins && axisVersion == o.axisVersion;
        }
    };
    PlanKey spectroPlanKey;
    // Kind 1: the rows' slices as colours, valid while the columns, the size and the colours stay.
    SpectrographTexture spectroTexture;
    struct TextureKey
    {
        unsigned plan = 0;
        int width = 0;
        float low = 0.0f, high = 0.0f;
        bool grey = false;
        bool operator== (const TextureKey& o) const
        {
            return plan == o.plan && width == o.width && low == o.low && high == o.high && grey == o.grey;
        }
    };
    TextureKey spectroTextureKey;
    std::vector<int> spectroTexelColumn;      // per texel column: the strip column left of it
    std::vector<float> spectroTexelWeight;    // and how far towards the next one it lies
    std::vector<CColorF> spectroRowColours, spectroAboveColours;   // a slice's columns, bottom and top
    std::vector<juce::uint8> spectroTexels;   // one slice
    float liveImpulseCentreValue = 0.0f;   // ms: the live trace's delay, the centre label
    float levelOffset = 0.0f;              // dB: the calibration offset shown in calibrated-level mode

    std::map<int, std::unique_ptr<CGraphAxisLabel>> axisLabels;
    COpenGLText* labelText = nullptr;
    COpenGLText* plotText = nullptr;

    juce::Array<IPlotListener*> listeners;
    std::bitset<optionCount> options, appliedOptions;
    int foregroundWidth = 2, backgroundWidth = 1;
    std::map<int, CColorF> colours;

    // Readout records and the cursor of the frame.
    CursorRecord cursorRecord, previousRecord, peakRecord, snappedRecord, previousSnappedRecord;
    bool cursorRecordStarted = false, snappedRecordStarted = false, cursorWalkDone = false, snapWalkDone = false;
    float cursorNormalX = 0.0f, cursorNormalY = 0.0f, cursorXValue = 0.0f, cursorYValue = 0.0f;
    bool cursorWanted = false;
    bool followTrace = true, snapping = false, snapYFromTrace = true;
    float snapXValue = 0.0f, snapYValue = 0.0f, snapNormalY = 0.0f;
    std::vector<float> drawnXValues;
    bool mouseHeld = false, zoomDragging = false;
    float pressX = 0.0f, pressY = 0.0f;             // graph pixels
    bool pickArmed = false, pickReady = false, traceDragging = false;
    juce::String pickedTrace;
    float pickPixel[3] {};
    float previousDragY = 0.0f;                     // window pixels
    juce::Point<float> zoomStart, zoomEnd;          // normalised
    bool zoomRectSet = false;
    float highestLevel = -99999.0f;
    double spectrogramHighest = -9999.0;   // dB: the strongest cell of the impulse spectrogram shown

    // Per-frame drawing state.
    GLTransform dataTransform;
    PlotLine line;
    int drawOrder = 0;
    int maxVerticesPerTrace = 0;
    double selectionPassMs = 0.0;
    /** What tells one array of x values from another: its count and five of its values. */
    struct XSummary
    {
        int count = 0;
        std::array<float, 5> probes {};
        bool operator== (const XSummary& o) const { return count == o.count && probes == o.probes; }
    };
    struct XPositions
    {
        std::vector<float> positions;
        bool ascending = false;
        // Of ascending positions, for each one the first lying more than columnPixel right of
        // it (the count when none): where the pixel column after it ends. Made again when the
        // pixel width changes; render thread only.
        mutable std::vector<int> columnEnds;
        mutable float columnPixel = 0.0f;
    };
    /** Traces with the same x values (live traces of one FFT size) share one array of
        positions, so that a frame reads it once for all of them. */
    struct XCache
    {
        XSummary summary;
        std::shared_ptr<const XPositions> positions;
    };
    std::unordered_map<juce::String, XCache> xCaches;
    std::unordered_map<juce::String, std::array<ReducedCurve, curveRoles>> reducedCurves;   // by trace id
    // An impulse trace's samples (or its decay curve) as normalised positions, made again when
    // the samples, their data time or the axes change; the peak is found with them.
    struct ImpulseCache
    {
        juce::int64 dataTime = -1;
        int count = -1, dataKind = -1;
        bool logarithmic = false;
        float xLow = 0.0f, xHigh = 0.0f, yLow = 0.0f, yHigh = 0.0f;
        std::vector<float> x, y;
        int peakIndex = -1;
    };
    std::unordered_map<juce::String, std::array<ImpulseCache, 2>> impulseCaches;   // samples, decay curve
    /** Makes the cache's positions again from count points (times in ms, values by valueAt (i))
        unless they were made from the same data and axes; true when made again. */
    template <typename ValueAt>
    bool refreshImpulseCache (ImpulseCache& cache, int count, juce::int64 dataTime, int dataKind, bool logarithmic,
                              const float* times, ValueAt&& valueAt);
    juce::StringArray overlayLines;
    std::vector<std::vector<juce::Range<float>>> overlayExtents;   // parallel to overlayLines
    int tracePasses = 0;
    std::vector<juce::uint8> mask;   // blanking mask of the trace being drawn
    PhaseReducer phaseReducer;

    // Grid and label placement, rebuilt when a key input changes.
    struct PlacedLabel
    {
        float x, y;
        juce::String text;
        bool alignRight;
        int side;
    };
    juce::uint64 gridKey = 0, labelKey = 0;
    std::vector<float> gridVertices;
    std::vector<PlacedLabel> placedLabels;
    std::vector<juce::Rectangle<float>> labelBoxes;

    // Widgets: slots by role (index 0 unused) and the list in the order added.
    std::array<std::shared_ptr<IWidget>, 10> widgetSlots;
    std::vector<std::shared_ptr<IWidget>> widgets;
    std::shared_ptr<IWidget> hoveredWidget;
    std::shared_ptr<CWidgetCbo> histogramSelector;
    struct WidgetPlacement
    {
        const IWidget* widget;
        juce::Rectangle<float> bounds;   // window pixels with the display scale, y up
    };
    std::vector<WidgetPlacement> widgetPlacements;
    juce::String hoveredText;

    static std::atomic<CGraphPlot*> activePlot;

    JUCE_DECLARE_WEAK_REFERENCEABLE (CGraphPlot)
    JUCE_DECLARE_NON_COPYABLE (CGraphPlot)
};

// The drawing routines of several files reduce their curves through this.
template <typename Reduce, typename OnEmitted>
const PlotLine& CGraphPlot::reducedCurve (const juce::String& traceId, CurveRole role, const CurveKey& key, Reduce&& reduce, OnEmitted&& onEmitted)
{
    auto& kept = reducedCurves[traceId][(size_t) role];
    if (key.stamp == 0 || ! (kept.key == key))
    {
        kept.key = key;
        kept.emitted.clear();
        reduce (kept.line, [&kept] (const PlotLine::Point& point, bool isLast) { kept.emitted.emplace_back (point, isLast); });
    }
    for (const auto& [point, isLast] : kept.emitted)
        onEmitted (point, isLast);
    return kept.line;
}
