#pragma once

#include "spl/ISPLEngine.h"
#include "ui/spl/SPLHistoryAnalysisComponent.h"
#include "ui/spl/SPLHistoryAnnotationDialogWindow.h"
#include "ui/spl/SPLHistoryBackgroundDecorator.h"
#include "ui/spl/SPLHistoryController.h"
#include "ui/spl/SPLHistoryGraphComponent.h"
#include "ui/spl/SPLHistoryLegendComponent.h"
#include "ui/spl/SPLHistoryLogProxy.h"
#include "ui/spl/SPLHistoryReadoutComponent.h"
#include "ui/spl/SPLHistorySourceSelectionComponent.h"
#include "ui/controlbar/MutableArrowButton.h"
#include "ui/controlbar/SplitterComponent.h"

namespace SPLHistory
{
/** Everything inside the "SPL History" window, top to bottom: the source selection, the
    readout of the point under the mouse, the primary graph with its time window, the splitter
    with its arrow button, the optional secondary graph (the selected span, several metrics
    overlaid) and the analysis row.

    Message thread, except what the log proxy tells on the parser's thread: new rows fit the
    view and recompute the statistics under the proxy's lock (plots and the analysis row are
    safe from there); the end of a live log is handed to the message thread.
    Locks: the content's lock (source switching), the proxy's lock, the graph-list lock, then
    the plots' locks. The log is never closed while any of them is held. */
class ContentComponent : public juce::Component,
                         private ISourceSelectionComponent::Listener,
                         private IGraphComponent::Listener,
                         private ILegendComponent::Listener,
                         private AnalysisComponent::Listener,
                         private AnnotationDialogWindow::Listener,
                         private LogProxy::Listener,
                         private ITimeWindow::Listener,
                         private juce::Button::Listener,
                         private juce::FocusChangeListener,
                         private juce::MultiTimer
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** The number of graphs changed. */
        virtual void layoutChanged() {}
    };

    ContentComponent (ISPLEngine& engine, IWindow::Listener* windowListener);
    ~ContentComponent() override;

    void setContentListener (Listener* listener) { contentListener = listener; }
    void setIconFactory (IIconFactory* factory) { iconFactory = factory; }
    void setModel (IDataModel* model);

    /** "splHistoryContent". */
    std::unique_ptr<juce::XmlElement> createXml() const;
    /** Null or a foreign element: two graphs, no user range. */
    void restoreFromXml (const juce::XmlElement* element);

    int getMinimumWidth() const;
    int getNumGraphs() const { return secondary != nullptr ? 2 : 1; }
    GraphComponent& getPrimaryGraph() { return primary; }
    GraphComponent* getSecondaryGraph() { return secondary.get(); }
    SourceSelectionComponent& getSourceSelection() { return sourceSelection; }
    AnalysisComponent& getAnalysis() { return analysis; }
    ReadoutComponent& getReadout() { return readout; }
    SplitterComponent& getSplitter() { return splitter; }
    MutableArrowButton& getSplitterArrow() { return splitterArrow; }
    LogProxy& getProxy() { return proxy; }
    LegendComponent* getLegend() const { return legend.get(); }
    LevelRange getUserRange() const { return userRange; }
    BackgroundDecorator* getGraphDecorator (int index) const;

    /** Shows or hides the secondary graph; with resizeWindow the content (and its window)
        grows or shrinks by the graph's height. */
    void setSecondaryVisible (bool show, bool resizeWindow);
    /** The primary view's span that the time window selects (all of it when it covers it). */
    TimeRange getSelectedSpan() const;

    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void lookAndFeelChanged() override;

private:
    enum TimerId
    {
        legendTimer = 1234,
        secondaryTimer = 1235
    };

    void fileSelected (const juce::String& path) override;
    void liveSourceSelected (int deviceId, int channel) override;
    void hoverIndexChanged (int index) override;
    void legendRequested (IGraphComponent* graph, juce::Point<int> point) override;
    void levelAxisClicked (IGraphComponent* graph) override;
    void itemToggled (ILegendComponent*, int metricId, bool selected) override;
    void itemClicked (ILegendComponent*, int metricId) override;
    void legendDismissed (ILegendComponent*) override;
    void resetLeqRequested() override;
    void splConfigRequested() override;
    void addNoteRequested() override;
    void compressionChanged (int value) override { compression = value; }
    void noteAccepted (AnnotationDialogWindow* dialog) override;
    void logDataAppended() override;
    void logClosed() override;
    void frontChanging (int metricId) override;
    void frontRotated() override;
    void timeWindowChanged() override;
    void buttonClicked (juce::Button* button) override;
    void globalFocusChanged (juce::Component* focused) override;
    void timerCallback (int timerId) override;
    void childBoundsChanged (juce::Component* child) override;

    /** Takes every source off the graphs and closes the log. */
    void clearLog();
    void showLog();
    /** Under the proxy's lock. */
    void fitView (bool full);
    void updateSecondary();
    void updateLevelRanges();
    void analyseFront();
    bool metricsStartTogether() const;
    void applyUserRange (LevelRange range);
    void moveTimeWindow (int direction);
    void handleLogClosed();
    void closeLegend();
    void updateFocusColours();
    std::vector<IGraphComponent*> graphList() const;

    ISPLEngine& engine;
    IWindow::Listener* windowListener;
    Listener* contentListener = nullptr;
    IIconFactory* iconFactory = nullptr;
    IDataModel* model = nullptr;

    juce::CriticalSection lock;
    LogProxy proxy { engine };
    SourceSelectionComponent sourceSelection;
    ReadoutComponent readout;
    GraphComponent primary;
    std::unique_ptr<GraphComponent> secondary;
    juce::CriticalSection graphLock;   // guards the secondary graph's pointer for the parser thread
    SplitterComponent splitter;
    MutableArrowButton splitterArrow { "splitter arrow", 0.25f };   // on the splitter, centred at its top
    AnalysisComponent analysis;
    std::unique_ptr<BackgroundDecorator> selectionDecorator, readoutDecorator, primaryDecorator,
        secondaryDecorator, analysisDecorator;
    std::unique_ptr<LegendComponent> legend;

    int preferredMetric;
    int compression = 10;
    int secondaryHeight = 0;
    // The primary graph's height the user chose (splitter, stored state) and the height last
    // laid out: a graph height other than that one was set by the splitter.
    int wantedPrimaryHeight = 217, laidOutPrimaryHeight = 0;
    bool layingOut = false;
    LevelRange userRange;
    // Made on the message thread so that the parser thread can post work safely.
    juce::Component::SafePointer<ContentComponent> self { this };
};
}
