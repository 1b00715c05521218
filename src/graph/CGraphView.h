#pragma once

#include "graph/CGraphPlot.h"
#include "graph/CursorRecord.h"
#include "traces/CColorF.h"

#include <juce_core/juce_core.h>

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
class CGraphView
{
public:
    using TraceList = std::vector<std::shared_ptr<ITrace>>;

    explicit CGraphView (const juce::String& name);
    ~CGraphView();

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
    void addTargetCurve (std::shared_ptr<ITargetCurve> curve);
    void clearTargetCurves();
    void setTargetCurvesShown (bool on);

    //==============================================================================
    void zoomPlot (const juce::String& plotName, float zoomX, float zoomY);
    void scrollPlot (const juce::String& plotName, float scrollX, float scrollY);
    /** The active plot's front trace's dB offset moves by step (the graph's lock, no view lock). */
    void offsetFrontTrace (float stepDb);
    CursorRecord findCursorRecord (int plotKind, int recordType, const juce::String& traceId) const;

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

    /** Draws the view (render thread, under the graph's lock): mouse in GL pixels. */
    void draw (float mouseX, float mouseY);

private:
    TraceList* listForKind (int plotKind);
    const TraceList* listForKind (int plotKind) const;
    bool removeLiveIRPlot();
    void restoreLiveIRPlot();
    void parkOrRestore (TraceList& main, TraceList& parked, bool show);
    void sendVisibility (const juce::String& traceId, bool showing);
    static void sendMessage (int kind, const juce::StringPairArray& values);
    void drawCrosshair (CGraphPlot& plot, const CursorRecord& record);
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
    CColorF crosshairColour, readoutColour;
    bool liveImpulseWanted = false;
    bool updateSpectrumTraces = false, updateResponseTraces = false;
    int liveImpulseKind = 4;
    int foregroundThickness = 2, backgroundThickness = 1;
    bool showCapturedSpectrum = true, showCapturedResponse = true;
    bool targetCurvesShown = false;
    std::vector<std::shared_ptr<ITargetCurve>> targetCurves;

    JUCE_DECLARE_NON_COPYABLE (CGraphView)
};
