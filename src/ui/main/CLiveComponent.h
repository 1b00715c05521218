#pragma once

#include "app/ChangeMessageHub.h"
#include "app/IModeledObject.h"
#include "app/SerializedApplicationCommandTarget.h"
#include "app/TimerProxy.h"
#include "graph/CGraph.h"
#include "graph/GraphViewController.h"
#include "graph/IPlotListener.h"
#include "graph/IWidgetListener.h"
#include "ui/controlbar/BarController.h"
#include "ui/controlbar/IPlotLegend.h"
#include "ui/controlbar/SplitterComponent.h"
#include "ui/library/CTraceCtrlPanel.h"
#include "ui/widgets/ConfigurableComponent.h"
#include "ui/widgets/IViewModel.h"

#include <memory>
#include <vector>

class ControlBar;
class ICapturedTraceCache;
class IIconFactory;
class IWidget;
class IWindowModel;

/** The live mode view of one tab: the OpenGL graph "GraphLive" with the spectrum and
    transfer-function traces of the tab's measurements, the control bar at the right, the data
    bar (spectrum or transfer-function data library) at the left with the splitter
    "RegisterGraphSplitter" between it and the graph, and the three arrows that fold the bars.

    While shown and a live measurement runs, a 42 ms tick lets the graph draw the curves that
    came since its last frame (and nothing when none came); with nothing measuring the tick
    rests and the graph draws only what changes it. Hidden, it stops the timer and every
    measurement of its tab, so nothing runs unseen. Activating a plot
    switches the mode (1 spectrum, 2 transfer function, 0 neither), which picks the data bar,
    the command chain and the control panel. It owns the trace and delay commands 9028, 9029,
    9033, 9034 and 8977-8980, answers the in-graph widgets, and offers the multi-spectrum
    layout (one spectrum plot per running live spectrum) with its solo plot.

    Message thread only, except updateControlPanelState, which defers itself when called from
    another thread. The graph's active view is reached under the graph's lock, released before
    any call into the data manager. */
class CLiveComponent : public ConfigurableComponent,
                       public BarController,
                       public IWidgetListener,
                       public IPlotListener,
                       public juce::Timer,
                       public SerializedApplicationCommandTarget,
                       public IChangeMessageListener,
                       public ConfigurableComponent::Listener,
                       public CTraceCtrlPanel::Listener,
                       public GraphViewController,
                       public juce::ComponentListener,
                       public IModeledObject,
                       public IPlotLegend::Listener,
                       public CGraph::Listener,
                       public IViewModel::StaticTraceListener
{
public:
    /** The main window component, told when a data bar changed a trace. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void plotLayoutChanged() = 0;
    };

    enum CommandIds : int
    {
        cycleZOrderForwardCommand = 9028,
        cycleZOrderReverseCommand = 9029,
        clearDbOffsetCommand = 9033,
        clearAllDbOffsetsCommand = 9034,
        toggleDelayTrackingCommand = 8977,
        activateDelayFinderCommand = 8978,
        increaseDelayCommand = 8979,
        decreaseDelayCommand = 8980
    };

    enum Mode : int { noMode = 0, spectrumMode = 1, responseMode = 2 };

    static constexpr int repaintIntervalMs = 42;
    static constexpr int controlBarWidth = 186, controlBarSpace = 196, margin = 10;
    static constexpr int dataBarMinimum = 160, graphMinimum = 300;

    explicit CLiveComponent (const juce::String& componentName);
    ~CLiveComponent() override;

    //==============================================================================
    /** Shows that tab: panels, data bars and the captured-trace cache follow it. */
    void setGroup (const juce::Uuid& groupId);
    juce::Uuid getGroup() const noexcept { return groupId; }
    /** The control panels' rows made anew; a multi-spectrum layout is rebuilt. True when the
        standard layout shows. */
    bool refreshGroup();

    /** true: back to the standard view "ViewLive"; false: builds (or rebuilds) the
        multi-spectrum view, one spectrum plot per running live spectrum of the tab. */
    void setMultiSpectrumMode (bool standard);
    bool isStandardLayout();
    /** In the multi-spectrum layout: the active plot alone, every bar hidden; again: back. */
    void toggleSoloPlot();
    void leaveSoloPlot();
    bool isSoloPlot() const noexcept { return solo != nullptr; }

    /** The visible data bar's library state as XML text ("" without one). */
    juce::String getDataBarState();
    void setDataBarState (const juce::String& text);
    void setDataBarVisible (bool show);
    bool isDataBarVisible() const noexcept { return ! dataBarHidden; }

    /** Picks the visible data bar and the splitter's left side from the mode. From another
        thread it only defers itself to the message thread. */
    void updateControlPanelState();

    void setControlBarTopOffset (int offset);
    void setListener (Listener* newListener) noexcept { listener = newListener; }
    /** Icons of the control bar, the data bars and the floating legend; not owned. */
    void setIconFactory (IIconFactory* factory);

    int getMode() const noexcept { return mode; }
    ControlBar& getControlBar() noexcept { return *controlBar; }
    CTraceCtrlPanel& getSpectrumDataBar() noexcept { return *spectrumDataBar; }
    CTraceCtrlPanel& getResponseDataBar() noexcept { return *responseDataBar; }
    SplitterComponent& getSplitter() noexcept { return *splitter; }
    IPlotLegend* getPlotLegend() const noexcept { return legend.get(); }

    /** The live traces' deferred plot reports (the last one before the tick wins). */
    void bringTraceToFront (const juce::String& traceId);
    void setTraceOffset (const juce::String& traceId, float offsetDb);

    /** The floating legend of that plot of the active view. */
    void showPlotLegend (const juce::String& plotName);

    /** Adds a copy of the trace (same id) to the graph's active view and marks its file as
        static trace; the copy, or null when it could not be added. */
    std::shared_ptr<ITrace> addTraceToActiveView (const std::shared_ptr<ITrace>& trace);
    /** The trace takes the settings the window remembers for its file: plot (the given one
        when 1 or more, which is remembered, else the remembered one), dB offset, weighting
        and inversion. */
    void applyCapturedTraceSettings (int plot, ITrace& trace);
    /** The static traces of the view model follow the graph: files that are gone or whose
        traces the graph no longer shows leave, captured traces the graph shows join. */
    void syncStaticTraces();

    // GraphViewController: the captured traces of the active view and of the view model.
    void clearTraces() override;
    void restoreTrace (const juce::String& filePath, int preferredPlot, float dbOffset,
                       const juce::String& weightingName, bool inverted) override;

    //==============================================================================
    // ConfigurableComponent, ConfigurableComponent::Listener
    void setNotificationsEnabled (bool enabled) override;
    void configurationRequested (ConfigurableComponent* source, const juce::StringPairArray& properties) override;

    // IModeledObject
    void setModel (IDataModel* model) override;

    // IWidgetListener, IPlotListener
    void widgetChanged (IWidget* widget) override;
    void plotChanged (CGraphPlot& plot, int reason) override;
    void tracePicked (CGraphPlot& plot, const juce::String& traceId) override;
    void traceOffsetDragged (CGraphPlot& plot, const juce::String& traceId, float offsetDb) override;

    // IChangeMessageListener
    void changeMessageReceived (const CChangeMsg& message) override;

    // CTraceCtrlPanel::Listener
    void traceChanged (std::shared_ptr<ITrace> trace) override;
    void traceShown (const juce::String& filePath) override;
    void copyTracesAsText (const std::vector<std::shared_ptr<ITrace>>& traces) override;
    void copyTraceAsText (std::shared_ptr<ITrace> trace) override;
    void exportAsText (const juce::File& source, const juce::File& target) override;
    /** The library's files changed: the static traces follow. */
    void libraryRefreshed() override;

    // CGraph::Listener
    void traceFileDropped (const juce::String& filePath, const juce::Uuid& plotId) override;
    void hideTrace (const juce::String& traceId) override;
    void hideAllTraces() override;

    // IViewModel::StaticTraceListener
    void traceRemoved (const juce::String& path) override;
    void traceAdded (const juce::String& path) override;

    // IPlotLegend::Listener
    void traceFileDroppedOnLegend (IPlotLegend& legend, const juce::StringArray& files) override;
    bool canMove (IPlotLegend& legend) override;
    void moveRequested (IPlotLegend& legend) override;

    // juce::ApplicationCommandTarget
    void setNextCommandTarget (juce::ApplicationCommandTarget* next) override;
    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform (const InvocationInfo& info) override;

    // juce::Timer: the repaint tick; with new live data it resets the graph's one-shot redraw flag
    // and asks for a frame.
    void timerCallback() override;
    /** A live measurement runs: new curves may come at any tick. */
    bool isLiveDataExpected() const;
    /** The 42 ms tick runs while the view is shown and live data is expected. */
    void updateRepaintTimer();

    // juce::Component
    void resized() override;
    void visibilityChanged() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusLost (FocusChangeType cause) override;
    void lookAndFeelChanged() override;
    void parentHierarchyChanged() override;

    // juce::ComponentListener
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void componentBeingDeleted (juce::Component& component) override;

    // The first-time layout switch keeps the preferred plots of the tab's live spectra in
    // memory and gives them back when the standard layout returns.
    class PreferredPlotKeeper
    {
    public:
        /** Numbers the tab's running live spectra 1, 2, ... after saving their plots (a
            rebuild of the same tab keeps the plots saved first). */
        void save (const juce::Uuid& tabId);
        /** Gives every saved measurement that still exists its plot back. */
        void restore();
        juce::Uuid getTab() const noexcept { return tab; }

    private:
        struct Record { juce::String measurementId; int plot; };
        juce::Uuid tab = juce::Uuid::null();
        std::vector<Record> records;
    };

private:
    class SoloPlotState;
    struct CapturedTraceInfo
    {
        juce::String path, weightingName;
        float dbOffset = 0.0f;
        int plot = 1;
        bool inverted = false;
    };

    /** A one-shot 1 ms timer that carries the last parameters of a plot report to the message
        thread. */
    class BringTraceToFrontProxy : public TimerProxyWithParameter<CLiveComponent, juce::String>
    {
    public:
        explicit BringTraceToFrontProxy (CLiveComponent& owner)
            : TimerProxyWithParameter (owner, &CLiveComponent::bringTraceToFront) {}
    };
    class SetTraceOffsetProxy : public TimerProxyWithTwoParameters<CLiveComponent, juce::String, float>
    {
    public:
        explicit SetTraceOffsetProxy (CLiveComponent& owner)
            : TimerProxyWithTwoParameters (owner, &CLiveComponent::setTraceOffset) {}
    };
    /** Carries updateControlPanelState from another thread to the message thread. */
    class UpdateControlPanelStateProxy : public juce::AsyncUpdater
    {
    public:
        explicit UpdateControlPanelStateProxy (CLiveComponent& ownerToCall) : owner (ownerToCall) {}
        void handleAsyncUpdate() override { owner.updateControlPanelState(); }

    private:
        CLiveComponent& owner;
    };

    void setMode (int newMode);
    /** Shows and brings to the front the graph's trace of that file; false when it holds none. */
    bool showTraceOfFile (const juce::String& path);
    /** Loads the file (or takes its stored trace) into the active view at that plot (1-based,
        0: the remembered plot); a trace that cannot be shown is dropped again. */
    void addTraceFile (const juce::String& path, int plot);
    void stopTabMeasurements();
    void deleteLegend();
    void refreshLegend();
    void refreshCapturedTracesOfMode (int modeOfChange);
    CTraceCtrlPanel* getVisibleDataBar() const;
    void runDelayCommand (juce::CommandID command);
    /** The name of the active view's plot that holds the widget; empty when none does. */
    juce::String findPlotOfWidget (const IWidget& widget);
    void listenToPlotWidgets();
    int countRunningLiveSpectra (int& liveCount) const;
    juce::String findSoloMeasurement (int plotNumber) const;

    juce::Uuid groupId = juce::Uuid::null();
    int controlBarTopOffset = 0;
    int mode = spectrumMode;
    bool dataBarHidden = false;
    bool spectrumRefreshPending = false, responseRefreshPending = false;
    Listener* listener = nullptr;
    IWindowModel* windowModel = nullptr;
    IViewModel* viewModel = nullptr;
    ICapturedTraceCache* capturedTraceCache = nullptr;
    IIconFactory* iconFactory = nullptr;

    std::unique_ptr<ControlBar> controlBar;
    std::unique_ptr<CTraceCtrlPanel> spectrumDataBar, responseDataBar;
    std::unique_ptr<SplitterComponent> splitter;
    std::unique_ptr<PreferredPlotKeeper> keeper;
    std::unique_ptr<IPlotLegend> legend;
    std::unique_ptr<SoloPlotState> solo;
    std::vector<CapturedTraceInfo> capturedTraces;
    std::vector<std::shared_ptr<ITrace>> liveTracesToPutBack;
    BringTraceToFrontProxy bringToFrontProxy { *this };
    SetTraceOffsetProxy setOffsetProxy { *this };
    UpdateControlPanelStateProxy updateProxy { *this };

    JUCE_DECLARE_NON_COPYABLE (CLiveComponent)
};
