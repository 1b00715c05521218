#pragma once

#include "graph/CGraphPlot.h"
#include "graph/CursorRecord.h"
#include "graph/ReadoutItem.h"
#include "app/ChangeMessageHub.h"
#include "traces/CColorF.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <vector>

class COpenGLText;
class ITargetCurve;
class ITrace;

/** One named layout of a graph: its plots (owned), which of them are shown and in which order
    (a vertical stack by height shares), the traces it displays in five lists (spectrum,
    transfer function, impulse, and the parked captured spectrum and transfer-function traces),
    which traces each plot draws, and the crosshairs of the readout records.

    Mode 1 is a normal view; mode 2 (multi-spectrum) accepts only live traces and gives each
    plot at most one trace. Plots are found by name (exact) or id; traces by their trace id.

    Drawn on the graph's render thread and changed from the message thread: every operation
    takes the view's lock (re-entrant), except those the graph calls under its own lock (named
    below). Lock order: graph, view, plot, trace. Change messages are sent while the lock is
    held: listeners that call back into the view run on the same thread. */
class CGraphView : public IChangeMessageListener
{
public:
    using TraceList = std::vector<std::shared_ptr<ITrace>>;

    explicit CGraphView (const juce::String& name);
    ~CGraphView() override;

    /** A configuration change (kind 2, "Config") reads the speed of sound again. */
    void changeMessageReceived (const CChangeMsg& message) override;

    juce::String getName() const { return name; }
    juce::CriticalSection& getLock() const { return lock; }
    int getMode() const;
    void setMode (int newMode);
    float getWidthFraction() const { return widthFraction; }
    float getHeightFraction() const { return heightFraction; }

    //==============================================================================
    /** Takes the plot; -1 (plot deleted) for a null plot or a name already present (any case). */
    int addPlot (std::unique_ptr<CGraphPlot> plot);
    void clearPlots();
    CGraphPlot* findPlot (const juce::String& plotName) const;
    CGraphPlot* findPlotById (const juce::Uuid& id) const;
    juce::StringArray getPlotNames() const;
    int getPlotCount() const;
    /** The inner rectangle of the plot (left, bottom, width, height), zeros when unknown. */
    juce::Rectangle<int> getPlotBounds (const juce::Uuid& id) const;
    bool isPlotShown (const juce::String& plotName) const;
    int getShownIndex (const juce::String& plotName) const;
    juce::String getFirstPlotName() const;
    bool hasPlotOfKind (int kind) const;
    int countPlotsOfKind (int kind) const;
    bool hasLiveImpulsePlot() const;
    /** False without plots, else whether the flags share a bit with the accepted kinds. */
    bool acceptsTraceKind (int kindFlags) const;
    /** 1-based place of the plot among the shown plots of its kind (0 when not shown) and their count. */
    void getPlotPosition (const CGraphPlot& plot, int& position, int& count) const;
    std::vector<CGraphPlot*> getShownPlots() const;

    /** The graph calls these under its own lock (no view lock). */
    CGraphPlot* getActivePlot() const;
    bool getActivePlotName (juce::String& plotName) const;
    bool setActivePlot (const juce::String& plotName);
    bool activatePlotAt (float x, float y);
    void deactivatePlots();
    juce::Uuid getPlotIdAt (float x, float yFromTop) const;
    juce::String getRememberedActivePlot() const { return activePlotName; }

    //==============================================================================
    void setNumPlots (int n);
    bool setPlotKindAt (int kind, int index);
    bool setPlotKindByName (int kind, const juce::String& plotName);
    void setLiveIRVisible (bool on);
    void updateLayout();
    void setLeft (float x);
    void setWidth (float w);
    void setHeight (float h);
    void setTop (float y);

    //==============================================================================
    bool addTrace (std::shared_ptr<ITrace> trace);
    bool removeTrace (const juce::String& traceId);
    std::shared_ptr<ITrace> findTrace (const juce::String& traceId) const;
    void clearTraces();
    void pruneTraces();
    void showTrace (const juce::String& traceId);
    void hideTrace (const juce::String& traceId);
    bool isTraceVisible (const juce::String& traceId) const;
    juce::StringArray getTraceNames (bool visibleOnly) const;
    bool bringTraceToFront (const juce::String& traceId);
    std::shared_ptr<ITrace> getFrontTrace() const;
    std::shared_ptr<ITrace> getFrontTraceOfPlot (const CGraphPlot& plot) const;
    std::shared_ptr<ITrace> getFrontLiveTrace() const;
    /** The traces the plot draws (null for a plot of no family); containsFront tells whether
        the view's front trace is among them. Runs under the caller's view lock. */
    const TraceList* getTracesForPlot (const CGraphPlot& plot, bool& containsFront);
    void setShowCapturedSpectrumTraces (bool on);
    void setShowCapturedResponseTraces (bool on);
    void cyclePreferredPlot (const juce::Uuid& plotId);
    void cycleTraces (bool backward);
    /** Each plot's trace-stack widget shows the name of the plot's first shown trace (a
        spectrograph's first live trace), or nothing. */
    void refreshTraceStacks();
    void addTargetCurve (std::shared_ptr<ITargetCurve> curve);
    void clearTargetCurves();
    /** Replaces the target curves with every curve of the target-curve library, in name order. */
    void loadTargetCurvesFromLibrary();
    /** A copy of the list of target curves the spectrum plots draw. */
    std::vector<std::shared_ptr<ITargetCurve>> getTargetCurves() const;
    void setTargetCurvesShown (bool on);
    bool areTargetCurvesShown() const;

    //==============================================================================
    /** One directed link: the target follows the source. */
    struct LinkEntry
    {
        CGraphPlot* target = nullptr;
        bool xLink = true;
        bool yLink = false;
        bool follow = true;      // named ranges and drag-zoom results carry over
        bool cursorLink = false; // the target draws its crosshair while the mouse is over the source
    };

    /** Appends a link (x and follow on) from source to target; false unless both exist and differ. */
    bool linkPlots (const juce::String& sourceName, const juce::String& targetName, bool yLink, bool cursorLink);
    /** The plot's links (a copy), empty when it has none. */
    std::vector<LinkEntry> findLinks (const CGraphPlot& plot) const;

    /** Navigation of a named plot and the plots linked to it (time plots first take the
        source's time axis). */
    void zoomPlot (const juce::String& plotName, float zoomX, float zoomY);
    void scrollPlot (const juce::String& plotName, float scrollX, float scrollY);
    void zoomPlotTo (const juce::String& plotName, float low, float high);
    void setPlotXRange (const juce::String& plotName, float low, float high);
    void setPlotYRange (const juce::String& plotName, float low, float high);
    void setPlotDefaultXRange (const juce::String& plotName, float low, float high);
    void setPlotDefaultYRange (const juce::String& plotName, float low, float high);
    void setPlotLevelGridStep (int step, const juce::String& plotName);
    void setTimeWindow (const juce::String& plotName, float step, float span);
    void setPlotFrequencyScale (int scale, const juce::String& plotName);
    /** Every live spectrograph plot takes the slice height (1 to 20 pixels), stored as
        "SpectroSliceHeight"; false (nothing changed) outside that range. */
    bool setSpectrographSliceHeight (int pixels);
    /** The named plot's time-integration display and T60 markers (kinds 8 and 12); no links. */
    void setPlotDecayOnly (bool on, const juce::String& plotName);
    void setPlotDecayOverlay (bool on, const juce::String& plotName);

    /** Mouse, positions in the graph's GL pixels: a zoom drag starts in the active plot. */
    void mouseDown (float x, float y);
    /** Ends the zoom drag of the active plot; applied, its linked plots follow (the graph's
        lock, no view lock). (x, y): where the button was released. */
    void finishDrag (bool apply, float x = -1.0f, float y = -1.0f);
    /** A press on an axis-label area resets the plot and its followers; otherwise the plot
        under the point is told of the button state. */
    void click (float x, float y, bool down);
    /** A right click without drag: finds the plot under it and changes nothing. */
    void rightClickAt (float x, float y);

    /** All plots (shown or not) of the kind's family (2 with 3; 8, 9 and 12), sorted by kind. */
    std::vector<CGraphPlot*> getPlotsOfFamily (int kind) const;
    /** Locks the cursor of the plot under the point at its cursor record. */
    void lockCursorAt (float x, float y);
    /** Locks the active plot's cursor at its peak. */
    void snapPeak();
    /** Snaps every plot of the family to the record's point, each at its own kind's value. */
    void syncSnappedPoint (CGraphPlot& plot, const CursorRecord& record);
    void clearLockedCursors();
    /** Moves the locked cursor to the next (1) or previous (-1) drawn point of the front trace. */
    void stepSnappedPoint (int n);

    /** Offsets the visible transfer functions so that each reads 0 dB at the cursor frequency
        after 1/1-octave smoothing. */
    void alignTracesAtCursor();
    /** The front trace's dB offset moves by step through the active plot (the graph's lock, no view lock). */
    void offsetFrontTrace (float stepDb);
    /** Offsets back to 0 for the active spectrum or magnitude plot's lists (all, or the id). */
    void resetTraceOffsets (const juce::String& traceId);

    CursorRecord findCursorRecord (int plotKind, int recordType, const juce::String& traceId) const;
    /** The first shown plot whose data area holds the point, else the first shown plot; false
        (empty) when the point lies left of the view or above it. */
    bool getPlotNameAt (float x, float y, juce::String& plotName) const;
    /** Builds the readout items for the mouse (GL pixels, display-scaled), end of draw. */
    void buildReadout (float mouseX, float mouseY);
    /** Hands the items of the last draw over (the graph's lock, no view lock). */
    std::vector<std::unique_ptr<ReadoutItem>> takeReadoutItems();
    /** Readout options. */
    void setDistanceReadout (bool on);
    void setWavelengthReadout (bool on);
    void setNoteReadout (bool on);
    bool isDistanceReadout() const;
    bool isWavelengthReadout() const;
    bool isNoteReadout() const;
    void setSpeedOfSound (float speed, bool metric);
    /** From "DelaySettings": the unit system and the temperature. */
    void readSpeedOfSound();

    //==============================================================================
    void setLabelTextRenderer (COpenGLText* renderer);
    void setPlotTextRenderer (COpenGLText* renderer);
    void setReadoutTextRenderer (COpenGLText* renderer);
    void setDisplayScale (float scale);
    /** Crosshair (409) and readout (408) colours, and every plot's colours, from the look-and-feel. */
    void applyColours();
    void setLineThickness (int value, bool foreground);
    void setCursorTracking (bool snapFlag, bool on);
    void releaseGLResources();
    /** Every widget of every plot builds its texture (render thread, a new context current). */
    void notifyWidgets();

    /** Draws the view (render thread, under the graph's lock): mouse in GL pixels; clearedTo,
        when given, is the colour the frame was cleared to. */
    void draw (float mouseX, float mouseY, const CColorF* clearedTo = nullptr);
    /** The live traces take their newest data, as a frame does; true when any trace now holds
        data the last draw did not show, or when the view is in use and cannot tell (under the
        graph's lock). */
    bool fetchLiveData();
    /** The background of the first plot shown, if any (render thread). */
    bool getShownPlotBackground (CColorF& colour) const;

private:
    TraceList* listForKind (int plotKind);
    const TraceList* listForKind (int plotKind) const;
    bool showPlotKindAt (int kind, int index, bool takeOutLiveIR);
    bool removeLiveIRPlot();
    void restoreLiveIRPlot();
    void parkOrRestore (TraceList& main, TraceList& parked, bool show);
    void sendVisibility (const juce::String& traceId, bool showing);
    static void sendMessage (int kind, const juce::StringPairArray& values);
    void drawCrosshair (CGraphPlot& plot, const CursorRecord& record);
    /** Lets the live traces take their newest data; returns a number that moves with the data
        of any trace of the view. */
    juce::uint64 updateTraces();
    struct LinkRecord
    {
        CGraphPlot* plot = nullptr;
        std::vector<LinkEntry> entries;
    };
    LinkRecord* linksOf (const CGraphPlot& plot);
    /** Time plots linked from a time plot take its step and span. */
    void synchroniseTime (CGraphPlot& source, const LinkRecord& links);
    bool isShownPlot (const CGraphPlot* plot) const;
    /** Applies to the named plot (link null), then, after time synchronisation when asked,
        to each of its link targets with the link entry; message thread. */
    void applyToPlotAndLinks (const juce::String& plotName, bool timeSync,
                              const std::function<void (CGraphPlot&, const LinkEntry*)>& apply);
    int frontPlotPosition (const CGraphPlot& plot, int& count) const;

    const juce::String name;
    int mode = 1;
    float left = 0.0f, top = 0.0f, width = 0.0f, height = 0.0f;
    const float widthFraction = 1.0f, heightFraction = 1.0f;
    mutable juce::CriticalSection lock;
    std::vector<std::unique_ptr<CGraphPlot>> plots;
    std::vector<CGraphPlot*> shownPlots;
    juce::String activePlotName;
    TraceList spectrumTraces, responseTraces, impulseTraces, parkedSpectrumTraces, parkedResponseTraces;
    TraceList scratch;
    int acceptedKinds = 0;
    COpenGLText* labelText = nullptr;
    COpenGLText* readoutText = nullptr;
    COpenGLText* plotText = nullptr;
    float displayScale = 1.0f;
    std::vector<CursorRecord> cursorRecords;
    std::vector<std::unique_ptr<ReadoutItem>> readoutItems;
    std::vector<LinkRecord> links;
    float lastMouseDownX = 0.0f, lastMouseDownY = 0.0f;
    bool wavelengthReadout = false, metricUnits = false, noteReadout = false, distanceReadout = false;
    float speedOfSound = 343.6f;
    CColorF crosshairColour, readoutColour;
    bool liveImpulseWanted = false;
    bool updateSpectrumTraces = false, updateResponseTraces = false;
    juce::uint64 drawnDataStamp = 0;
    int liveImpulseKind = 4;
    int foregroundThickness = 2, backgroundThickness = 1;
    bool showCapturedSpectrum = true, showCapturedResponse = true;
    bool targetCurvesShown = false;
    std::vector<std::shared_ptr<ITargetCurve>> targetCurves;

    JUCE_DECLARE_NON_COPYABLE (CGraphView)
};
