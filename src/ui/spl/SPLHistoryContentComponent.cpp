/*
 * Lays out the history window's content and keeps its graphs, readout, analysis row and legend in
 * step with one log read through a proxy. The proxy's front source feeds the primary graph, the
 * readout and the analysis; the time window chosen on the primary graph sets the span for the
 * optional second graph and the analysis. Appended rows are reported on the parser thread, so the
 * refit they cause holds the proxy's lock, and the second graph's pointer is swapped under
 * graphLock. Where this code holds both, the proxy's lock is taken first.
 */
#include "ui/spl/SPLHistoryContentComponent.h"

#include "app/VantorConstants.h"
#include "spl/ISPLMetric.h"

#include <limits>

namespace SPLHistory
{
namespace
{
const juce::String contentTag { "splHistoryContent" };
constexpr int minimumGraphHeight = 216;
constexpr int rowMargin = 10;   // the rows' inset from the content's sides
constexpr float downDirection = 0.25f, upDirection = 0.75f;

bool isEmpty (TimeRange range) { return range.end <= range.start; }

/** Six decibels of room below and above the levels. */
LevelRange paddedLevels (LevelRange span)
{
    // The upper bound cannot fall below the lower one: 40 to 90 becomes 34 to 96, and a span
    // reversed by more than 12 becomes empty instead of inverted.
    return { span.minimum - 6.0f, std::max (span.maximum + 6.0f, span.minimum - 6.0f) };
}

bool hasLevels (LevelRange span) { return span.minimum != std::numeric_limits<float>::max(); }

juce::Colour lookAndFeelColour (juce::Component& c, int colourId, juce::uint32 fallback)
{
    auto& lf = c.getLookAndFeel();
    return lf.isColourSpecified (colourId) ? lf.findColour (colourId) : juce::Colour (fallback);
}
}

ContentComponent::ContentComponent (ISPLEngine& e, IWindow::Listener* l)
    : engine (e), windowListener (l), sourceSelection (e.getLogger()), preferredMetric (SPLMetricId::splFast)
{
    setName ("Content Component");
    proxy.setListener (this);
    sourceSelection.setListener (this);
    analysis.setListener (this);
    analysis.setBorder ({ 1, 50, 30, 30 });
    primary.setBorder ({ 1, 50, 30, 30 });
    primary.setListener (this);
    primary.setTimeWindowListener (this);
    primary.getPlot().setSourceLock (proxy.getLock());
    splitterArrow.setSize (30, 10);
    splitterArrow.addListener (this);
    splitter.addAndMakeVisible (splitterArrow);

    selectionDecorator = std::make_unique<BackgroundDecorator> (sourceSelection, BackgroundDecorator::topLeft | BackgroundDecorator::topRight);
    readoutDecorator = std::make_unique<BackgroundDecorator> (readout, 0);
    primaryDecorator = std::make_unique<BackgroundDecorator> (primary, 0);
    analysisDecorator = std::make_unique<BackgroundDecorator> (analysis, BackgroundDecorator::bottomLeft | BackgroundDecorator::bottomRight);

    for (auto* c : std::initializer_list<juce::Component*> { &sourceSelection, &readout, &primary, &splitter, &analysis })
        addAndMakeVisible (c);
    primary.setExplicitFocusOrder (1);
    sourceSelection.setExplicitFocusOrder (2);
    analysis.setExplicitFocusOrder (4);
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    setWantsKeyboardFocus (true);
    juce::Desktop::getInstance().addFocusChangeListener (this);

    // At 362 pixels the single graph gets 362 - 146 + 1 = 217, just over the minimum of 216.
    setSize (getMinimumWidth(), 362);
    lookAndFeelChanged();
}

ContentComponent::~ContentComponent()
{
    // The desktop outlives this component and would otherwise go on calling it when the focus
    // changes.
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    stopTimer (legendTimer);
    stopTimer (secondaryTimer);
    closeLegend();
    primary.setTimeWindowListener (nullptr);
    clearLog();
    proxy.setListener (nullptr);
}

void ContentComponent::setModel (IDataModel* newModel)
{
    model = newModel;
    for (auto* graph : graphList())
        graph->setModel (newModel);
}

// The primary graph comes first and the second follows while it exists, so callers can loop over
// the result in either layout.
std::vector<IGraphComponent*> ContentComponent::graphList() const
{
    std::vector<IGraphComponent*> list { const_cast<GraphComponent*> (&primary) };
    if (secondary != nullptr)
        list.push_back (secondary.get());
    return list;
}

BackgroundDecorator* ContentComponent::getGraphDecorator (int index) const
{
    return index == 0 ? primaryDecorator.get() : secondaryDecorator.get();
}

//==============================================================================
std::unique_ptr<juce::XmlElement> ContentComponent::createXml() const
{
    auto element = std::make_unique<juce::XmlElement> (contentTag);
    element->setAttribute ("secondaryPlotVisible", secondary != nullptr);
    if (secondary != nullptr)
        element->setAttribute ("primaryPlotHeight", wantedPrimaryHeight);
    element->setAttribute ("userRangeStart", userRange.minimum);
    element->setAttribute ("userRangeEnd", userRange.maximum);
    return element;
}

// Restores the layout without resizing the window. A missing or foreign element means two graphs,
// the least primary height and automatic levels.
void ContentComponent::restoreFromXml (const juce::XmlElement* element)
{
    // Hiding first makes the later call a real change: setSecondaryVisible() returns at once when
    // the state already matches, and the restored height would not be laid out.
    setSecondaryVisible (false, false);
    bool showSecondary = true;
    int primaryHeight = 0;
    userRange = {};
    if (element != nullptr && element->hasTagName (contentTag))
    {
        showSecondary = element->getBoolAttribute ("secondaryPlotVisible", true);
        primaryHeight = element->getIntAttribute ("primaryPlotHeight", 0);
        userRange.minimum = (float) element->getDoubleAttribute ("userRangeStart", 0.0);
        userRange.maximum = (float) element->getDoubleAttribute ("userRangeEnd", 0.0);
        // An empty range stands for automatic levels, so a reversed pair such as 90 to 40 is
        // stored as 90 to 90 and has no effect.
        if (userRange.maximum <= userRange.minimum)
            userRange.maximum = userRange.minimum;
    }
    if (showSecondary)
    {
        wantedPrimaryHeight = std::max (minimumGraphHeight, primaryHeight);
        setSecondaryVisible (true, false);
    }
}

//==============================================================================
int ContentComponent::getMinimumWidth() const
{
    // The rows lie 10 pixels in from either side.
    return analysis.getMinimumWidth() + 2 * rowMargin;
}

void ContentComponent::resized()
{
    // While this is set, childBoundsChanged() does not take the bounds given below for a choice
    // made with the splitter.
    const juce::ScopedValueSetter<bool> layout (layingOut, true);
    const int w = getWidth(), h = getHeight(), b = w - 2 * rowMargin;
    sourceSelection.setBounds (rowMargin, 10, b, 44);
    readout.setBounds (rowMargin, 52, b, 36);
    // The primary graph is c + 1 high (it overlaps the readout's bottom line by one pixel).
    if (secondary != nullptr && primary.getHeight() != laidOutPrimaryHeight && primary.getHeight() >= minimumGraphHeight)
        wantedPrimaryHeight = primary.getHeight();
    // With two graphs, the cap of h - 362 leaves the second one at least 362 - 144 = 218 pixels in
    // a window of 362 or more. For h = 600 and a wanted height of 300, c is min(299, 238) = 238:
    // the primary graph gets 239 pixels, and the wish for 300 is kept for a taller window.
    const int c = std::max (0, secondary != nullptr ? std::min (wantedPrimaryHeight - 1, h - 362) : h - 146);
    primary.setBounds (rowMargin, 86, b, c + 1);
    laidOutPrimaryHeight = primary.getHeight();
    splitter.setBounds (rowMargin, c + 86, b, 12);
    splitterArrow.setTopLeftPosition ((b - splitterArrow.getWidth()) / 2, 0);
    if (secondary != nullptr)
        secondary->setBounds (rowMargin, c + 96, b, h - c - 144);
    analysis.setBounds (rowMargin, h - 50, b, 40);
}

// Adds or removes the second graph and, when asked, changes the window's height to match. The
// graph is created and destroyed each time, but its height is kept in secondaryHeight for the next
// showing.
void ContentComponent::setSecondaryVisible (bool show, bool resizeWindow)
{
    if (show == (secondary != nullptr))
        return;
    int change = 0;
    if (show)
    {
        auto graph = std::make_unique<GraphComponent>();
        graph->setBorder ({ 2, 50, 30, 30 });
        graph->setAlarmLevelsVisible (true);
        graph->setSize (primary.getWidth(), std::max (minimumGraphHeight, secondaryHeight - 2));
        graph->setModel (model);
        graph->setListener (this);
        graph->getPlot().setSourceLock (proxy.getLock());
        graph->setExplicitFocusOrder (3);
        secondaryDecorator = std::make_unique<BackgroundDecorator> (*graph, 0);
        change = graph->getHeight();
        addAndMakeVisible (*graph);
        {
            // The finished graph is published in one step: the parser thread reaches it through
            // updateSecondary(), which takes the same lock and so sees either no graph or a
            // complete one.
            const juce::ScopedLock sl (graphLock);
            secondary = std::move (graph);
        }
        splitter.setTopComponent (&primary, minimumGraphHeight);
        splitter.setBottomComponent (secondary.get(), minimumGraphHeight);
        splitter.setComponents();
        {
            const juce::ScopedLock pl (proxy.getLock());
            if (auto* front = proxy.getSourceAt (0))
            {
                updateSecondary();
                secondary->addSource (front);
            }
        }
        splitterArrow.setDirection (upDirection);
    }
    else
    {
        {
            // The graph gives up its sources before the loop below removes the extra metrics from
            // the proxy, last one first, so that the front one is untouched.
            const juce::ScopedLock pl (proxy.getLock());
            for (int i = 0; i < proxy.getNumSources(); ++i)
                secondary->removeSource (proxy.getSourceAt (i));
        }
        // Only the front metric stays.
        while (proxy.getNumSources() > 1)
            if (auto* last = proxy.getSourceAt (proxy.getNumSources() - 1))
                proxy.removeMetric (last->getMetricId());
        secondaryHeight = secondary->getHeight();
        splitter.setTopComponent (nullptr, 0);
        splitter.setBottomComponent (nullptr, 0);
        splitter.setComponents();
        // The pointer is taken out under the lock, but the graph is destroyed after the lock is
        // released. Its decorator goes first because it keeps a reference to the graph.
        std::unique_ptr<GraphComponent> gone;
        {
            const juce::ScopedLock sl (graphLock);
            gone = std::move (secondary);
        }
        secondaryDecorator.reset();
        gone.reset();
        // The graph was added 2 pixels lower than it is laid out. With a wanted primary height of
        // 217, a 362-pixel window grows by 216 to 578, where the second graph gets 578 - 216 - 144
        // = 218; here 218 - 2 = 216 is taken off again.
        change = -(secondaryHeight - 2);
        splitterArrow.setDirection (downDirection);
    }

    if (contentListener != nullptr)
        contentListener->layoutChanged();
    if (resizeWindow)
        setSize (getWidth(), getHeight() + change);
    // setSize() triggers a layout only when the size changes, so without this call a restore that
    // leaves the window's size alone would not place the new graph.
    resized();
    updateFocusColours();
}

//==============================================================================
void ContentComponent::clearLog()
{
    {
        // The graphs drop their sources before the log closes. The lock is released before
        // closeLog() because the message thread may wait there for the parser thread, which needs
        // this lock in logDataAppended().
        const juce::ScopedLock pl (proxy.getLock());
        for (int i = 0; i < proxy.getNumSources(); ++i)
            for (auto* graph : graphList())
                graph->removeSource (proxy.getSourceAt (i));
    }
    readout.setText ({});
    proxy.closeLog();
}

void ContentComponent::liveSourceSelected (int deviceId, int channel)
{
    clearLog();
    if (proxy.openLiveLog (deviceId, channel))
        showLog();
}

void ContentComponent::fileSelected (const juce::String& path)
{
    clearLog();
    if (juce::File (path).existsAsFile() && proxy.openLogFile (path))
    {
        showLog();
        if (auto* parser = proxy.getParser(); parser->isLive())
            sourceSelection.selectLiveSource (parser->getDeviceId(), parser->getChannelIndex());
        return;
    }
    analysis.setResetLeqVisible (false);
    analysis.setAddNoteVisible (false);
    analysis.setValues (nullptr, 0, 0);
    sourceSelection.showFile ({});
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, vantor::kProductTitle,
                                            "The file " + path + " was not recognized as a valid log file.  Please select another file.");
}

void ContentComponent::showLog()
{
    const juce::ScopedLock sl (lock);
    auto* parser = proxy.getParser();
    auto* source = proxy.getSourceFor (preferredMetric);
    if (source == nullptr && parser != nullptr && parser->getNumMetrics() > 0)
    {
        preferredMetric = parser->getMetricId (0);
        source = proxy.getSourceFor (preferredMetric);
    }
    if (source != nullptr)
    {
        const juce::ScopedLock pl (proxy.getLock());
        analysis.setValues (source, 0, source->getNumPoints());
        readout.setTextColour (source->getColour());
        // The full window is set first because fitView() carries a narrower selection over to the
        // new view, and one left from the previous log would mean nothing here.
        primary.setTimeWindowRange (0.0f, 1.0f);
        fitView (true);
        for (auto* graph : graphList())
            graph->addSource (source);
    }
    const bool live = parser != nullptr && parser->isLive();
    analysis.setResetLeqVisible (live);
    analysis.setAddNoteVisible (live);
}

// Chooses the primary graph's time and level range, then passes the selection on to the second
// graph. A full fit shows exactly the log's span; otherwise the old view stays while it still
// holds that span. The callers hold the proxy's lock.
void ContentComponent::fitView (bool full)
{
    const auto span = proxy.getTimeSpan();
    const auto levels = proxy.getLevelSpan();
    const auto oldView = primary.getTimeRange();
    if (isEmpty (span) || ! hasLevels (levels))
    {
        primary.setView ({}, {});
        return;
    }

    auto view = span;
    if (! full)
    {
        const bool holdsSpan = oldView.start <= span.start && oldView.end >= span.end;
        if (holdsSpan)
            view = oldView;
        else if (! isEmpty (oldView) && compression > 0)
        {
            // Room for more rows, so that a growing live log does not refit on every row.
            const auto* parser = proxy.getParser();
            const juce::int64 interval = parser != nullptr ? (juce::int64) parser->getInterval() * 1000 : 0;
            // The old width grows by compression + 1 rows. With an interval of 1, a compression of
            // 4 and an old width of 60000, the view becomes 65000 wide and is left alone until the
            // log's end passes it.
            view = { span.start, span.start + (oldView.end - oldView.start) + (juce::int64) (compression + 1) * interval };
        }
    }
    primary.setView (view, paddedLevels (levels));

    const auto [a, b] = primary.getTimeWindowRange();
    if (! (view == oldView) && b - a < 1.0f && ! isEmpty (oldView) && ! isEmpty (view))
    {
        // Keep the selection's times; one that reaches the right edge follows new data.
        const double oldWidth = (double) (oldView.end - oldView.start), newWidth = (double) (view.end - view.start);
        // The window is stored as fractions of the view, so they are worked out again for a new
        // one. From a view of 0 to 60000 to one of 0 to 65000, a window of 0.25 to 0.75 keeps
        // 15000 to 45000 and becomes about 0.23 to 0.69. One of 0.5 to 1 keeps its width and moves
        // to 35000 to 65000, so its end is still 1 at the next refit.
        double start = a == 0.0f ? (double) oldView.start : (double) oldView.start + oldWidth * a;
        double end = (double) oldView.start + oldWidth * b;
        if (b == 1.0f)
        {
            end = (double) view.end;
            start = end - oldWidth * (b - a);
        }
        primary.setTimeWindowRange ((float) ((start - (double) view.start) / newWidth),
                                    (float) ((end - (double) view.start) / newWidth));
    }
    updateSecondary();
}

// Turns the window's fractions into times: 0.25 to 0.5 of a view from 10000 to 70000 is 25000 to
// 40000. A full window returns the view itself, without rounding through float.
TimeRange ContentComponent::getSelectedSpan() const
{
    const auto view = primary.getTimeRange();
    if (isEmpty (view))
        return {};
    const auto [a, b] = primary.getTimeWindowRange();
    if (b - a >= 1.0f)
        return view;
    const float width = (float) (view.end - view.start);
    const TimeRange span { view.start + (juce::int64) (width * a), view.start + (juce::int64) (width * b) };
    return { span.start, std::max (span.start, span.end) };
}

// Shows the selected span in the second graph, with the user's level range if one is set and the
// primary graph's otherwise. It also runs on the parser thread, through fitView(), so the lock
// keeps setSecondaryVisible() from taking the graph away during the call.
void ContentComponent::updateSecondary()
{
    const juce::ScopedLock sl (graphLock);
    if (secondary == nullptr)
        return;
    const auto span = getSelectedSpan();
    if (isEmpty (span))
        return;
    secondary->setView (span, userRange.maximum > userRange.minimum ? userRange : primary.getLevelRange());
}

// Refits the levels after the set of metrics has changed and leaves both time ranges alone. In the
// second graph a level range set by the user wins.
void ContentComponent::updateLevelRanges()
{
    const juce::ScopedLock pl (proxy.getLock());
    const auto levels = proxy.getLevelSpan();
    if (isEmpty (primary.getTimeRange()) || ! hasLevels (levels))
        return;
    primary.setView (primary.getTimeRange(), paddedLevels (levels));
    if (secondary != nullptr && ! (userRange.maximum > userRange.minimum))
        secondary->setView (secondary->getTimeRange(), paddedLevels (levels));
}

void ContentComponent::analyseFront()
{
    const juce::ScopedLock pl (proxy.getLock());
    analysis.analyse (proxy.getSourceAt (0), getSelectedSpan());
}

// Compares the times of the metrics' first rows, which decides in itemToggled() whether several
// metrics can be shown at once. First times of 1000, 1000 and 3000 give false. A metric without
// rows counts as time 0, one without an iterator is skipped, and a log without metrics gives true.
bool ContentComponent::metricsStartTogether() const
{
    auto* parser = proxy.getParser();
    if (parser == nullptr)
        return false;
    juce::int64 first = 0;
    for (int i = 0; i < parser->getNumMetrics(); ++i)
    {
        auto* rows = parser->createMetricIterator (parser->getMetricId (i));
        if (rows == nullptr)
            continue;
        const auto time = rows->next() ? rows->getTime() : 0;
        parser->releaseMetricIterator (rows);
        if (i > 0 && time != first)
            return false;
        first = time;
    }
    return true;
}

//==============================================================================
void ContentComponent::logDataAppended()
{
    // Parser thread.
    const juce::ScopedLock pl (proxy.getLock());
    fitView (false);
    // Done even when the view has not moved, because the new rows may lie inside the selected
    // span.
    analysis.analyse (proxy.getSourceAt (0), getSelectedSpan());
}

void ContentComponent::logClosed()
{
    // Parser thread: the components change on the message thread, which may meanwhile be
    // waiting for this thread to end.
    auto target = self;
    juce::MessageManager::callAsync ([target]
                                     {
                                         if (auto* content = target.getComponent())
                                             content->handleLogClosed();
                                     });
}

// The full refit takes away the spare room that fitView() left for more rows while the log was
// live.
void ContentComponent::handleLogClosed()
{
    sourceSelection.showFile (proxy.getLogFilePath());
    analysis.setAddNoteVisible (false);
    const juce::ScopedLock pl (proxy.getLock());
    fitView (true);
}

// Index 0 still has to be the outgoing front here: it leaves the primary graph, which shows one
// source at a time, and the incoming source takes over the readout's colour and the analysis. The
// second graph keeps its sources and changes their order.
void ContentComponent::frontChanging (int metricId)
{
    auto* next = proxy.getSourceFor (metricId);
    if (next == nullptr)
        return;
    {
        const juce::ScopedLock pl (proxy.getLock());
        if (auto* front = proxy.getSourceAt (0))
            primary.removeSource (front);
        primary.addSource (next);
        readout.setTextColour (next->getColour());
        analysis.analyse (next, getSelectedSpan());
    }
    if (secondary != nullptr)
        secondary->bringSourceToFront (next);
}

// Expects the order from before the rotation, with the next front at index 1, so it has to run
// ahead of proxy.rotate(). With fewer than two sources it changes nothing.
void ContentComponent::frontRotated()
{
    const juce::ScopedLock pl (proxy.getLock());
    auto* front = proxy.getSourceAt (0);
    auto* next = proxy.getSourceAt (1);
    if (front == nullptr || next == nullptr)
        return;
    primary.removeSource (front);
    primary.addSource (next);
    readout.setTextColour (next->getColour());
    analysis.analyse (next, getSelectedSpan());
    if (secondary != nullptr)
        secondary->rotateSources();
}

void ContentComponent::timeWindowChanged()
{
    updateSecondary();
    analyseFront();
}

//==============================================================================
void ContentComponent::hoverIndexChanged (int index)
{
    // The parser thread may be adding rows, so the count and the point are read under one lock. An
    // index outside the points, such as -1, clears the readout.
    const juce::ScopedLock pl (proxy.getLock());
    auto* front = proxy.getSourceAt (0);
    if (front == nullptr || ! juce::isPositiveAndBelow (index, front->getNumPoints()))
    {
        readout.setText ({});
        return;
    }
    readout.setText (ReadoutComponent::formatPoint (front->getValue (index), front->getName(), front->getTime (index),
                                                    engine.getLogger().getDecimalComma()));
}

void ContentComponent::legendRequested (IGraphComponent* graph, juce::Point<int> point)
{
    closeLegend();
    auto* parser = proxy.getParser();
    if (parser == nullptr)
        return;
    legend = std::make_unique<LegendComponent>();
    legend->setListener (this);
    legend->setIconFactory (iconFactory);
    for (int i = 0; i < parser->getNumMetrics(); ++i)
    {
        const int id = parser->getMetricId (i);
        if (id != SPLMetricId::fsPeak)
            legend->addItem (id, proxy.getColourMap().getColour (id), parser->getMetricName (i));
    }
    if (legend->getNumItems() == 0)
    {
        legend.reset();
        return;
    }
    const auto onScreen = dynamic_cast<juce::Component*> (graph)->localPointToGlobal (point);
    legend->setTopLeftPosition (onScreen);
    legend->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    legend->setVisible (true);
    legend->toFront (true);
    // With the focus in the legend, globalFocusChanged() can close it once the focus goes
    // elsewhere.
    legend->grabKeyboardFocus();
    for (int i = 0; i < legend->getNumItems(); ++i)
        legend->setItemSelected (legend->getItem (i)->getMetricId(), proxy.holdsMetric (legend->getItem (i)->getMetricId()));
}

void ContentComponent::closeLegend()
{
    legend.reset();
}

void ContentComponent::legendDismissed (ILegendComponent*)
{
    // The legend is still running the code that made this call, so it is deleted from a timer 10
    // milliseconds later instead of here.
    startTimer (legendTimer, 10);
}

// Works in two modes. With one graph, or with metrics that start at different times, the legend is
// a choice of one: the new metric replaces the front one. Otherwise metrics are added to and taken
// from the second graph, and a newly added one goes to the front.
void ContentComponent::itemToggled (ILegendComponent*, int metricId, bool selected)
{
    const juce::ScopedLock sl (lock);
    if (selected)
        preferredMetric = metricId;
    const bool together = metricsStartTogether();
    const bool single = secondary == nullptr || ! together;
    auto* front = proxy.getSourceAt (0);
    const int frontId = front != nullptr ? front->getMetricId() : 0;

    if (single)
    {
        if (metricId == frontId)
        {
            // The shown metric stays shown.
            if (legend != nullptr)
                legend->setItemSelected (metricId, true);
            return;
        }
        if (legend != nullptr)
        {
            legend->setItemSelected (frontId, false);
            legend->setItemSelected (metricId, true);
        }
        preferredMetric = metricId;
        if (front != nullptr)
        {
            for (auto* graph : graphList())
                graph->removeSource (front);
            proxy.removeMetric (frontId);
        }
        auto* next = proxy.getSourceFor (metricId);
        if (next == nullptr)
            return;
        const juce::ScopedLock pl (proxy.getLock());
        // Metrics with different start times may need another time range, so the view and window
        // start over; otherwise the times stay and just the levels are refitted.
        if (! together)
        {
            primary.setTimeWindowRange (0.0f, 1.0f);
            fitView (true);
        }
        else
            updateLevelRanges();
        for (auto* graph : graphList())
            graph->addSource (next);
        analysis.analyse (next, getSelectedSpan());
        readout.setTextColour (next->getColour());
        return;
    }

    if (selected)
    {
        if (auto* source = proxy.getSourceFor (metricId))
        {
            secondary->addSource (source);
            proxy.bringToFront (metricId);
        }
    }
    else
    {
        if (proxy.getNumSources() <= 1)
        {
            // The last metric shown stays.
            if (legend != nullptr)
                legend->setItemSelected (metricId, true);
            return;
        }
        if (auto* source = proxy.getSourceFor (metricId))
        {
            if (metricId == frontId)
                proxy.removeMetric (metricId);   // tells the new front first
            secondary->removeSource (source);
            primary.removeSource (source);
            if (proxy.holdsMetric (metricId))
                proxy.removeMetric (metricId);
        }
    }
    updateLevelRanges();
}

void ContentComponent::itemClicked (ILegendComponent*, int metricId)
{
    if (proxy.getNumSources() > 1)
        proxy.bringToFront (metricId);
}

// Returns the second graph to automatic levels. A click on the primary graph's axis does nothing,
// as userRange does not apply to that graph.
void ContentComponent::levelAxisClicked (IGraphComponent* graph)
{
    if (graph != secondary.get())
        return;
    userRange = {};
    updateLevelRanges();
    updateSecondary();
}

//==============================================================================
void ContentComponent::resetLeqRequested()
{
    auto* parser = proxy.getParser();
    engine.resetLeq (parser != nullptr ? parser->getDeviceId() : 0, parser != nullptr ? parser->getChannelIndex() : -1);
}

void ContentComponent::splConfigRequested()
{
    if (windowListener != nullptr)
        windowListener->splConfigRequested();
}

void ContentComponent::addNoteRequested()
{
    (new AnnotationDialogWindow (this))->launch();
}

// The device and channel are read when the note is accepted, not when the dialog was opened. An
// empty text is dropped.
void ContentComponent::noteAccepted (AnnotationDialogWindow* dialog)
{
    const auto text = dialog->getNoteText();
    if (text.isEmpty())
        return;
    auto* parser = proxy.getParser();
    engine.getLogger().addNote (parser != nullptr ? parser->getDeviceId() : 0, parser != nullptr ? parser->getChannelIndex() : -1,
                                dialog->getNoteTime(), text);
}

//==============================================================================
void ContentComponent::buttonClicked (juce::Button*)
{
    primary.setContinuousRepainting (true);
    startTimer (secondaryTimer, 10);
}

// Records a primary height set with the splitter. Both heights get the value, so that resized()
// finds no further difference to pick up.
void ContentComponent::childBoundsChanged (juce::Component* child)
{
    // The splitter moved the graphs: their new heights are the user's choice.
    if (child == &primary && ! layingOut && secondary != nullptr && primary.getHeight() >= minimumGraphHeight)
        wantedPrimaryHeight = laidOutPrimaryHeight = primary.getHeight();
}

void ContentComponent::timerCallback (int timerId)
{
    // Stopping first makes either timer fire once per start.
    stopTimer (timerId);
    if (timerId == legendTimer)
        closeLegend();
    else if (timerId == secondaryTimer)
    {
        setSecondaryVisible (secondary == nullptr, true);
        primary.setContinuousRepainting (false);
    }
}

// Sets the level range by hand; until levelAxisClicked() or restoreFromXml() clears it, new levels
// no longer change the second graph's range.
void ContentComponent::applyUserRange (LevelRange range)
{
    userRange = range;
    updateSecondary();
}

void ContentComponent::moveTimeWindow (int direction)
{
    auto* parser = proxy.getParser();
    const auto view = primary.getTimeRange();
    if (parser == nullptr || parser->getInterval() <= 0 || isEmpty (view))
        return;
    auto [a, b] = primary.getTimeWindowRange();
    // The step is one row as a fraction of the view: an interval of 1 in a view 60000 wide gives
    // 1000 / 60000, about 0.017.
    float d = (float) direction * (float) parser->getInterval() * 1000.0f / (float) (view.end - view.start);
    // One row interval, keeping the width and staying inside the view.
    d = juce::jlimit (-a, 1.0f - b, d);
    // The limit makes the step 0 when the window already touches the edge it moves towards, so a
    // window over the whole view cannot move either way.
    if (d == 0.0f)
        return;
    primary.setTimeWindowRange (a + d, b + d);
    timeWindowChanged();
}

// The level keys need the second graph and are reported as unused without it, so that a parent
// component can have them. The left, right, N and Z keys are taken in either layout.
bool ContentComponent::keyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    const auto c = key.getTextCharacter();
    const bool two = secondary != nullptr;
    const auto currentUserRange = [this] { return userRange.maximum > userRange.minimum ? userRange : primary.getLevelRange(); };

    if (c == '+' || c == '=' || code == juce::KeyPress::numberPadAdd)
    {
        if (two)
        {
            auto r = currentUserRange();
            LevelRange narrowed { r.minimum + 1.0f, r.maximum - 1.0f };
            // The range loses one at either end but does not get narrower than 1: 40 to 41.5 would
            // become 41 to 40.5, so it is set to 40.25 to 41.25 around its middle.
            if (narrowed.maximum - narrowed.minimum < 1.0f)
            {
                const float middle = (r.minimum + r.maximum) / 2.0f;
                narrowed = { middle - 0.5f, middle + 0.5f };
            }
            applyUserRange (narrowed);
        }
        return two;
    }
    if (c == '-' || code == juce::KeyPress::numberPadSubtract)
    {
        if (two)
        {
            const auto r = currentUserRange();
            applyUserRange ({ r.minimum - 1.0f, r.maximum + 1.0f });
        }
        return two;
    }
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
    {
        if (two)
        {
            const auto r = currentUserRange();
            const float d = code == juce::KeyPress::upKey ? 1.0f : -1.0f;
            applyUserRange ({ r.minimum + d, r.maximum + d });
        }
        return two;
    }
    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey)
    {
        moveTimeWindow (code == juce::KeyPress::leftKey ? -1 : 1);
        return true;
    }
    if (c == 'n' || c == 'N')
    {
        splitterArrow.triggerClick();
        return true;
    }
    if (c == 'z' || c == 'Z')
    {
        if (proxy.getNumSources() >= 2)
        {
            if (key.getModifiers().isShiftDown())
                proxy.bringToFront (proxy.getSourceAt (proxy.getNumSources() - 1)->getMetricId());
            else
            {
                // This needs the old order of sources, so it comes before the proxy rotates them.
                frontRotated();
                proxy.rotate();
            }
        }
        return true;
    }
    return false;
}

//==============================================================================
void ContentComponent::globalFocusChanged (juce::Component* focused)
{
    // The focus may move between the legend and its children; once it leaves them, or no component
    // has it, the legend closes. The delay keeps the legend alive for the focus change in
    // progress.
    if (legend != nullptr && focused != legend.get() && (focused == nullptr || ! legend->isParentOf (focused)))
        startTimer (legendTimer, 10);
    updateFocusColours();
}

// A graph counts as focused when the focus is on it or on a component inside it.
// setSecondaryVisible() calls this too, so that a new decorator gets its colours.
void ContentComponent::updateFocusColours()
{
    const auto normal = lookAndFeelColour (*this, 0x1703, 0xff1d1e22);
    const auto focusedColour = lookAndFeelColour (*this, 0x1704, 0xff35414d);
    const auto outline = lookAndFeelColour (*this, 0x1700, 0xff5a6470);
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    const auto holds = [focused] (juce::Component& graph) { return focused != nullptr && (focused == &graph || graph.isParentOf (focused)); };
    primaryDecorator->setFillColour (holds (primary) ? focusedColour : normal);
    primaryDecorator->setOutlineColour (outline);
    if (secondary != nullptr)
    {
        secondaryDecorator->setFillColour (holds (*secondary) ? focusedColour : normal);
        secondaryDecorator->setOutlineColour (outline);
    }
}

// The decorators are given fixed colours, so a new look and feel has to be read again here. The
// graphs' fills also depend on the focus and are left to updateFocusColours().
void ContentComponent::lookAndFeelChanged()
{
    selectionDecorator->setFillColour (lookAndFeelColour (*this, 0x1701, 0xff35414d));
    analysisDecorator->setFillColour (lookAndFeelColour (*this, 0x1701, 0xff35414d));
    readoutDecorator->setFillColour (lookAndFeelColour (*this, 0x1702, 0xff0a0a0a));
    updateFocusColours();
}
}
