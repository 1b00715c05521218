#pragma once

#include "graph/CGraphReadout.h"
#include "graph/CGraphView.h"
#include "graph/COpenGLText.h"
#include "graph/XEventWatch.h"
#include "app/ApplicationCommands.h"
#include "app/SerializedApplicationCommandTarget.h"
#include "app/ChangeMessageHub.h"
#include "app/IDataModel.h"
#include "app/IModeledObject.h"
#include "app/IPlotGraph.h"
#include "app/TargetIndicator.h"

#include <juce_opengl/juce_opengl.h>

#include <memory>
#include <vector>

class CGraphMgr;

/** The on-screen graph of a mode view: a component owning an OpenGL context (legacy profile,
    component painting off) that draws, on the context's render thread, a vertical stack of
    named views, the 34-pixel cursor-readout strip along its top and a thin border.

    Keys arrive as the fifteen graph commands (default keys: "+"/"-" zoom y, with Ctrl both
    axes, with Ctrl+Alt x; cursor keys scroll; Ctrl+Up/Down move the front trace by the dB step;
    H hides the front trace; Ctrl+Shift+H hides all; M cycles the preferred plot). Zoom and
    scroll are only accumulated here and applied to the active plot by the next frame, which
    they ask for one live frame later, so any number of presses between two frames costs one
    zoom and one scroll.

    Mouse: a press activates the plot under it; a left click reaches that plot (a press on a
    trace picks it for dragging its level, a press on an axis area resets the zoom), with Ctrl
    it locks the cursor, with Shift it aligns the transfer functions at the cursor; a right
    drag zooms to the box drawn, and leaving the graph or a modifier change without Ctrl
    cancels it; a right click with Ctrl clears the locked cursors. Trace files (".srf", ".trf", any letter case) dropped on a plot go to
    the listener.

    Frames: the graph draws a frame only when asked (repaintGraph), and keeps the last one
    meanwhile. Everything that changes what it shows asks: its own operations, mouse and keys,
    layout, look-and-feel and visibility; every change message (after the views and plots have
    taken it in); the end of every ScopedPlotLookup (whoever held a view may have changed it);
    every command run. New data of a live trace is the owner's to watch (hasNewLiveData).

    Threads: the message thread (mouse, keys, drops, trace operations) and the render thread
    meet under the graph's lock. The mouse position and the size the render pass uses are
    stored by the message-thread callbacks, never asked of the component on the render thread.
    Lock order: registry, graph, view, plot, trace. */
class CGraph : public juce::Component,
               public IModeledObject,
               public juce::OpenGLRenderer,
               public SerializedApplicationCommandTarget,
               public IDataModel::Listener,
               public juce::DragAndDropContainer,
               public juce::DragAndDropTarget,
               public IPlotGraph,
               public IChangeMessageListener,
               private juce::AsyncUpdater,
               private juce::Timer
{
public:
    /** The owner of the graph (the live mode component). */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void traceFileDropped (const juce::String& filePath, const juce::Uuid& plotId) = 0;
        virtual void hideTrace (const juce::String& traceId) = 0;
        virtual void hideAllTraces() = 0;
    };

    enum CommandId : int
    {
        hideAllCommand = 8986, hideTraceCommand = 8987, zoomInYCommand = 9008, zoomOutYCommand = 9009,
        zoomInXYCommand = 9010, zoomOutXYCommand = 9011, zoomInXCommand = 9012, zoomOutXCommand = 9013,
        upCommand = 9014, downCommand = 9015, leftCommand = 9016, rightCommand = 9017,
        cyclePreferredPlotCommand = 9030, frontTraceUpCommand = 9031, frontTraceDownCommand = 9032
    };

    static constexpr int readoutHeight = 34;
    /** How long a keyboard zoom or scroll step waits for its frame (one frame at the live rate). */
    static constexpr int stepFrameDelayMs = 42;

    explicit CGraph (const juce::String& name);
    ~CGraph() override;

    juce::CriticalSection& getLock() override { return lock; }

    //==============================================================================
    /** Takes the view; false (view deleted) for a null view, fractions outside (0, 1], an
        empty or taken view name or a plot name another view has (names ignoring case). */
    bool addView (std::unique_ptr<CGraphView> view, float widthFraction = 1.0f, float heightFraction = 1.0f);
    /** "ActiveView", "SpectrumView", "ResponseView" or a view's name, all ignoring case. */
    CGraphView* findView (const juce::String& viewName) const;
    /** Takes every view out (a layout switch builds new ones). Their OpenGL objects are
        released by the next frame or when the context closes; the views themselves are
        deleted on the message thread, by the next call or with the graph. */
    void deleteViews();
    CGraphView* getActiveView (bool fallback, juce::String* activePlotName = nullptr) const;
    juce::StringArray getViewNames() const;
    bool hasViewOfKind (int kindFlag) const;
    bool activeViewShowsPlotKind (int kind) const;
    /** Showing, with a view holding the active plot. */
    bool isActive() const;
    void activateDefaultPlot();

    //==============================================================================
    bool addTrace (const juce::String& viewName, std::shared_ptr<ITrace> trace);
    void removeTrace (const juce::String& traceId);
    void bringTraceToFront (const juce::String& traceId) override;
    void cycleTraces (const juce::String& viewName, bool backward);
    std::shared_ptr<ITrace> findTrace (const juce::String& traceId) override;
    bool hasTrace (const juce::String& traceId);
    void setTraceVisible (bool visible, const juce::String& traceId);
    bool isTraceVisible (const juce::String& traceId);
    juce::StringArray getTraceNames();
    std::shared_ptr<ITrace> getFrontTrace();
    juce::String getFrontTraceName (bool liveOnly);

    //==============================================================================
    void setListener (Listener* newListener);
    void setRenderScale (float scale);
    float getRenderScale() const;
    /** Counts frames drawn (for tests, and to show that an unchanged graph draws nothing). */
    int getFrameCount() const { return frameCount.load(); }
    bool isFrameRendered() const { return frameRendered.load(); }
    void clearFrameRendered() { frameRendered = false; }
    /** Asks for one frame; any thread. */
    void repaintGraph();
    /** Lets the live traces take their newest data; true when any of them now holds data the
        last frame did not draw, and while a frame is being drawn (it may have come too early). */
    bool hasNewLiveData();
    juce::OpenGLContext& getContext() { return context; }

    /** Heights of the loaded fonts (label, plot text, readout): 13, 15 and 32 pixels times the
        render scale once the context has made them. */
    juce::Array<float> getFontHeights() const;
    /** Keyboard zoom and scroll not yet applied by a frame (x, y, x, y). */
    juce::Array<float> getPendingSteps() const;

    /** The files a drop would hand the listener, for a dragged path list and a target plot
        kind (".SRF" for kind 0, ".TRF" for 2 and 3): existing files as they are, folders
        searched (recursively, extension ignoring case); in the order handed over. */
    static juce::StringArray collectDroppedFiles (const juce::StringArray& paths, int plotKind);

    //==============================================================================
    void resized() override;
    void visibilityChanged() override;
    void lookAndFeelChanged() override;
    void parentHierarchyChanged() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void modifierKeysChanged (const juce::ModifierKeys&) override;

    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;

    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform (const juce::ApplicationCommandTarget::InvocationInfo& info) override;

    void modelChanged (IDataModel* model) override;
    void changeMessageReceived (const CChangeMsg& message) override;
    void attachModel (IDataModel* model);

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    // IPlotGraph: the active view, under the graph's lock.
    bool findPlotById (const juce::Uuid& plotId, int& kind, juce::String& plotName) override;
    int getShownPlotIndex (const juce::String& plotName) override;
    juce::StringArray getTraceNames (bool visibleOnly) override;
    bool getTraceFacts (const juce::String& traceId, TraceFacts& facts) override;

private:
    friend class CGraphMgr;
    void layoutViews();
    void handleAsyncUpdate() override;
    void timerCallback() override;
    void renderFrame();
    /** Render thread (or the context closing), under the lock. */
    void releaseRetiredViews();
    void sendZOrder (const juce::String& traceId);
    juce::Uuid getDropTargetPlot (const SourceDetails&);
    void updateDropIndicator (const juce::Uuid& plotId);
    /** True when the stored position changed. */
    bool storeMouse (const juce::MouseEvent&, bool inside);
    void joinRegistry (CGraphMgr* registry);
    /** Makes the glyphs of the three fonts at the render scale (bold ones in the
        look-and-feel's face) when they changed. Message thread: the framework's fonts are
        not safe to use on the render thread. */
    void makeGlyphs();
    /** Loads the glyphs made last into the text renderers. Render thread, under the lock. */
    void loadGlyphs();
    void leaveRegistry (CGraphMgr* registry);

    mutable juce::CriticalSection lock;
    float pendingZoomX = 0.0f, pendingZoomY = 0.0f, pendingScrollX = 0.0f, pendingScrollY = 0.0f;
    float zoomStepX = 0.1f, zoomStepY = 0.1f, scrollStepX = 0.1f, scrollStepY = 0.1f;
    float dbStep = 1.0f;
    // Frames come only when asked for: what a closed window or a faded drag image uncovered
    // must still be drawn again.
    juce::SharedResourcePointer<XEventWatch> eventWatch;
    juce::OpenGLContext context;
    float renderScale = 1.0f;
    COpenGLText labelText, readoutText, plotText;
    // The glyphs of the label, plot and readout fonts (under the lock), and whether the render
    // pass has still to load them; the fonts they were made from (message thread only).
    std::shared_ptr<const GlyphAtlas> labelGlyphs, plotGlyphs, readoutGlyphs;
    bool glyphsChanged = false;
    std::vector<juce::Font> glyphFonts;
    bool rightDrag = false, buttonHeld = false;
    CColorF borderColour { 0.47f, 0.53f, 0.6f, 1.0f };
    std::vector<std::unique_ptr<CGraphView>> views;
    // Views taken out: waiting for the render thread to release their OpenGL objects, then
    // for the message thread to delete them.
    std::vector<std::unique_ptr<CGraphView>> retiredViews, releasedViews;
    std::atomic<bool> frameRendered { true };
    std::atomic<int> frameCount { 0 };
    CGraphReadout readout;
    Listener* listener = nullptr;
    juce::Uuid dropTargetPlot = juce::Uuid::null();
    std::unique_ptr<TargetIndicator> dropIndicator;
    // What the render pass reads of the component, kept by the message thread.
    int componentWidth = 0, componentHeight = 0;
    float mouseX = -1.0f, mouseY = -1.0f;
    std::vector<CGraphMgr*> registries;

    JUCE_DECLARE_NON_COPYABLE (CGraph)
};
