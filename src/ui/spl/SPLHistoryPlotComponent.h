#pragma once

#include "graph/XEventWatch.h"
#include "ui/spl/OpenGLLabel.h"
#include "ui/spl/OpenGLShader.h"
#include "ui/spl/OpenGLTextButton.h"
#include "ui/spl/SPLHistoryCoalescedPath.h"
#include "ui/spl/SPLHistoryDataSourceArray.h"
#include "ui/spl/SPLHistoryIndicators.h"
#include "ui/spl/SPLHistoryTimeWindow.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace SPLHistory
{
/** A time range in ms since 1970 (UTC). */
struct TimeRange
{
    juce::int64 start = 0, end = 0;
    bool operator== (const TimeRange& other) const { return start == other.start && end == other.end; }
};

/** A level range in dB. */
struct LevelRange
{
    float minimum = 0.0f, maximum = 0.0f;
    bool operator== (const LevelRange& other) const { return minimum == other.minimum && maximum == other.maximum; }
};

/** The OpenGL area of an SPL history graph: one line per source (the front source, index 0,
    on top and thicker), a grid with its label positions, overload and Leq-reset markers of the
    front source, alarm-level lines, a crosshair on the front source's point under the mouse
    with a bubble for a marker there, and a drop-down button with the front source's name.

    Everything is drawn in a square 0..1 (x right, y up) that the model matrix maps onto the
    viewport. A frame draws at most one shape per pixel column and source, whatever the length
    of the log (CoalescedPath).

    Threads: the message thread (layout, mouse, timers, source list), the render thread
    (renderOpenGL and the context's creation and closing) and the log parser's thread
    (dataSourceChanged, view changes while data arrive). The path list, the view and the label
    lists share the path lock; removed paths wait under their own lock for the render thread
    to free them; alarm-level records have their own lock; each drawing object its own. Order:
    the sources' lock, path lock, pending lock, alarm lock, time-window lock, then an object's
    lock. */
class PlotComponent : public juce::Component,
                      public juce::OpenGLRenderer,
                      public DataSourceArray::Listener,
                      public IDataSource::Listener,
                      public CoalescedPath::Delegate,
                      private juce::MultiTimer,
                      private OpenGL::ITextButton::Listener,
                      private juce::ComponentListener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** The front source's point under the mouse; -1 when the mouse left. */
        virtual void hoverIndexChanged (int) {}
        /** The drop-down button was pressed: the legend opens below this point (plot pixels). */
        virtual void legendRequested (juce::Point<int>) {}
        /** The level and time labels changed (10 ms after a grid rebuild). */
        virtual void axisLabelsChanged() {}
    };

    /** A level line's label: the level and its y in pixels from the plot's top. */
    struct LevelLabel
    {
        int level;
        int y;
    };

    /** A time line's label: its time and x in pixels from the plot's left. */
    struct TimeLabel
    {
        juce::int64 time;
        juce::int64 x;
    };

    /** The plot listens to the array (not owned) and draws its sources. */
    explicit PlotComponent (DataSourceArray& sources);
    ~PlotComponent() override;

    void setListener (Listener* listener) { plotListener = listener; }
    /** The lock the sources' owner holds while it appends to them. The plot takes it, before
        its own locks, when it reads them of its own accord on the message thread (mouse,
        timers, layout); without one it takes a lock of its own, for sources nobody appends to. */
    void setSourceLock (juce::CriticalSection& ownersLock) { sourceLock = &ownersLock; }

    /** Equal ranges change nothing; others rebuild the grid and every line from its first point. */
    void setView (TimeRange time, LevelRange level);
    TimeRange getTimeRange() const;
    LevelRange getLevelRange() const;
    /** Line widths in pixels: the front source and the others. */
    void setLineWidths (float front, float other);
    void setContinuousRepainting (bool continuous);
    /** Shows the alarm levels of the sources as lines with their level; rebuilds them. */
    void setAlarmLevelsVisible (bool visible);
    /** Non-null makes the plot's time window (range 0..1) with this listener; null removes it. */
    void setTimeWindowListener (ITimeWindow::Listener* listener);
    /** The time window's (start, end) as fractions of the width; (0, 0) without one. */
    std::pair<float, float> getTimeWindowRange() const;
    /** Nothing without a time window. */
    void setTimeWindowRange (float start, float end);
    /** The time window, for its mouse and tests; null without one. */
    TimeWindow* getTimeWindow() const;

    std::vector<LevelLabel> getLevelLabels() const;
    std::vector<TimeLabel> getTimeLabels() const;
    juce::Colour getBackgroundColour() const { return background; }
    /** The bubble's text while one is shown, else empty. */
    juce::String getBubbleText() const;
    /** The vertices of the line of the source at that index of the array. */
    int getNumLineVertices (int index) const;
    /** Pixel columns the lines are reduced to. */
    int getNumColumns() const;
    /** True while an OpenGL context draws the plot. */
    bool hasContext() const { return contextCreated.load(); }
    /** The plot's own context (to run work on its render thread). */
    juce::OpenGLContext& getContext() { return context; }

    juce::Point<float> mapToPlot (juce::int64 time, float value) override;

    void sourceAdded (IDataSource* source) override;
    void sourceRemoved (IDataSource* source) override;
    void sourceBroughtToFront (IDataSource* source) override;
    void sourcesRotated() override;
    /** The log parser's thread or the message thread: the new points are appended. */
    void dataSourceChanged (IDataSource* source) override;

    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void parentHierarchyChanged() override;

private:
    enum TimerId
    {
        crosshairTimer = 1,
        bubbleTimer = 2,
        axisLabelsTimer = 3,
        displayScaleTimer = 4,
        alarmLinesTimer = 5
    };

    struct AlarmRecord
    {
        juce::Colour colour;
        OpenGL::Path path;
        OpenGL::Label label;
        float level = 0.0f;
    };

    void timerCallback (int timerId) override;
    void buttonClicked (OpenGL::ITextButton* button) override;
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;

    /** Under the path lock. */
    void rebuildGrid();
    void refillPaths();
    /** Each path's line width (the front's or the others'), in plot units. */
    void applyLineWidths();
    /** Markers of the front source not drawn yet; with restart, all of them again. */
    void updateIndicators (IDataSource* front, bool restart);
    void rebuildAlarmLines();
    void updateCrosshair();
    void removeBubble();
    void showBubble (const juce::String& text, float pointX);
    void setButtonText (IDataSource* source);
    void applyDisplayScale();
    void placeButton();
    void watchTopLevel();
    juce::Colour colourOf (int colourId, juce::uint32 fallback) const;

    DataSourceArray& sources;
    juce::CriticalSection ownLock;
    juce::CriticalSection* sourceLock = &ownLock;
    // Frames come only when asked for: what a closed window uncovered must still be drawn again.
    juce::SharedResourcePointer<XEventWatch> eventWatch;
    juce::OpenGLContext context;
    Listener* plotListener = nullptr;

    mutable juce::CriticalSection pathLock;
    OpenGL::Shader* shader = nullptr;   // made and deleted on the render thread
    std::vector<std::unique_ptr<CoalescedPath>> paths;
    TimeRange timeRange;
    LevelRange levelRange;
    std::vector<LevelLabel> levelLabels;
    std::vector<TimeLabel> timeLabels;

    juce::CriticalSection pendingLock;
    std::vector<std::unique_ptr<CoalescedPath>> pendingDeletions;

    juce::CriticalSection alarmLock;
    std::vector<std::unique_ptr<AlarmRecord>> alarmRecords;
    bool alarmLevelsVisible = false;

    // A removed time window waits for the render thread (or the context's closing) to free
    // its buffers.
    mutable juce::CriticalSection timeWindowLock;
    std::unique_ptr<TimeWindow> timeWindow, retiredTimeWindow;

    OpenGL::Path grid, crosshair;
    Indicators overloads, leqResets;
    OpenGL::TextButton button;

    std::atomic<int> width { 0 }, height { 0 };
    std::atomic<float> frontWidth { 2.0f }, otherWidth { 1.0f };
    std::atomic<float> displayScale { 1.0f };
    std::atomic<bool> contextCreated { false };

    juce::Point<float> mouse;
    bool mouseInside = false;
    juce::Component::SafePointer<juce::BubbleMessageComponent> bubble;
    juce::String bubbleText;
    juce::Component::SafePointer<juce::Component> topLevel;

    juce::Font labelFont { 17.0f, juce::Font::bold };
    juce::Colour background, gridColour, crosshairColour;
};
}
