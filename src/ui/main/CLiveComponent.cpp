/*
 * Runs the live view: a graph with a trace list at its left and a control bar at its right. The
 * active plot's kind sets the mode, which picks the trace list, the control panel and the next
 * command target. Trace files go through the data manager into the graph; the captured trace cache
 * remembers their settings and the view model which files are shown. The multi-spectrum layout
 * deletes and rebuilds the graph's views, so traces and plot numbers are set aside on entry and
 * put back on return. The data manager's lock comes before the graph's, so the two are used in
 * separate steps.
 */
#include "ui/main/CLiveComponent.h"

#include "app/ApplicationCommands.h"
#include "app/ConfigStore.h"
#include "app/ICapturedTraceCache.h"
#include "app/PlotModel.h"
#include "data/CDataMgr.h"
#include "data/CMeasurementLive.h"
#include "data/MeasurementGroup.h"
#include "graph/ActiveGraphViewLock.h"
#include "graph/CGraphMgr.h"
#include "graph/CGraphPlot.h"
#include "graph/CWidgetView.h"
#include "graph/GraphViewBuilders.h"
#include "graph/IWidget.h"
#include "traces/CTraceFile.h"
#include "traces/ITrace.h"
#include "traces/TraceAscii.h"
#include "traces/WeightingCurveLibrary.h"
#include "commands/CCommandCycleTraces.h"
#include "commands/CCommandGraphPlot.h"
#include "commands/CommandManager.h"
#include "ui/controlbar/ControlBar.h"
#include "ui/controlbar/PlotLegend.h"
#include "ui/controlbar/panels/CCtrlPanel.h"
#include "ui/controlbar/panels/CGroupCtrl.h"
#include "ui/widgets/IWindowModel.h"

#include <set>

namespace
{
// toggleSoloPlot invokes these two through the command manager to hide the bars.
constexpr int commandBarCommand = 8994, controlBarCommand = 8995;
// The command arrow's direction is also read back: toggleSoloPlot takes commandBarShownDirection
// as the sign that the command bar is open.
constexpr float dataBarShownDirection = 0.5f, dataBarHiddenDirection = 0.0f, commandBarShownDirection = 0.25f;

// Does not create the manager, so the result is null before it exists and after it is gone;
// callers have to test it.
CDataMgr* dataManager() { return CDataMgr::getInstanceIfExists(); }

MeasurementGroup* findTab (const juce::Uuid& tabId)
{
    // A null id, a missing manager and an unknown tab all end as nullptr. The view stores the id
    // and looks the tab up at each use, so it holds no pointer to a tab that may be deleted.
    auto* manager = dataManager();
    return manager != nullptr && ! tabId.isNull() ? manager->findGroupByUuid (tabId.toString()) : nullptr;
}

/** The tab's live spectra (not their averages) in list order: the plots of the multi-spectrum
    layout are numbered over them. */
std::vector<CMeasurement*> liveSpectraOf (MeasurementGroup& tab)
{
    std::vector<CMeasurement*> spectra;
    auto& list = tab.getMeasurementList();
    // The list has no count here: the loop ends at the first null measurement.
    for (int i = 0; auto* measurement = list.getMeasurement (i); ++i)
        if (measurement->getKind() == CMeasurement::spectrum)
            spectra.push_back (measurement);
    return spectra;
}

int modeOfPlotKind (int kind)
{
    if (kind == CGraphPlot::spectrumKind || kind == CGraphPlot::spectrographKind)
        return CLiveComponent::spectrumMode;
    // A range test, so the plot kinds from magnitude to the live impulse's Etc kind have to stay
    // consecutive. A kind outside both tests gives noMode, which shows neither data bar.
    if (kind >= CGraphPlot::magnitudeKind && kind <= CGraphPlot::liveImpulseEtcKind)
        return CLiveComponent::responseMode;
    return CLiveComponent::noMode;
}

/** The plot-type selector's texts and the plot kinds they stand for. */
int plotKindOfChoice (const juce::String& text)
{
    // The position in this list is used directly as the plot kind, so its order has to match
    // CGraphPlot's numbering. An unknown text gives -1, which widgetChanged ignores.
    static const juce::StringArray choices { "RTA", "Spectrograph", "Magnitude", "Phase", "Lin", "Log", "Etc" };
    return choices.indexOf (text);
}
}

//==============================================================================
/** What the solo plot hid and what the multi-spectrum view showed before it. Deleting it puts
    every bar back that it hid. */
class CLiveComponent::SoloPlotState
{
public:
    SoloPlotState (BarController::Listener* bars, CGraph& graphToShow, int index, std::vector<int> kinds)
        : barListener (bars), graph (graphToShow), activeIndex (index), plotKinds (std::move (kinds)) {}

    ~SoloPlotState()
    {
        // The graph stays hidden while the bars return, so the layouts in between are not seen; it
        // is shown and repainted once at the end.
        graph.setVisible (false);
        if (barListener != nullptr)
        {
            // The listener's calls toggle and do not set, so a bar is toggled back only if its
            // flag says that entering solo hid it. A bar the user had closed before stays closed.
            if (dataBarHidden)
                barListener->dataBarToggled();
            if (commandBarHidden)
                barListener->commandBarToggled();
            if (controlBarHidden)
                barListener->controlBarToggled();
        }
        if (tabBarHidden && windowModel != nullptr)
            windowModel->setProperty (IWindowModel::showTabBar, true);
        graph.setVisible (true);
        graph.repaintGraph();
    }

    BarController::Listener* barListener;
    // A reference, so this object has to be destroyed while the graph is alive.
    CGraph& graph;
    // Set only when the solo plot really hid the tab bar; otherwise it stays null.
    IWindowModel* windowModel = nullptr;
    const int activeIndex;
    // The kinds of the shown plots in their order before solo; leaveSoloPlot gives them back by
    // position.
    const std::vector<int> plotKinds;
    bool dataBarHidden = false, commandBarHidden = false, controlBarHidden = false, tabBarHidden = false;
};

//==============================================================================
CLiveComponent::CLiveComponent (const juce::String& componentName)
    : ConfigurableComponent (componentName),
      GraphViewController ("GraphLive")
{
    auto* graph = getGraph();
    controlBar = std::make_unique<ControlBar> ("Control Bar", graph);
    spectrumDataBar = std::make_unique<CTraceCtrlPanel> ("Spectrum", ITrace::spectrumKind);
    responseDataBar = std::make_unique<CTraceCtrlPanel> ("Transfer Function", ITrace::responseKind);
    splitter = std::make_unique<SplitterComponent>();
    splitter->setName ("RegisterGraphSplitter");
    keeper = std::make_unique<PreferredPlotKeeper>();

    // The plots have to exist before listenToPlotWidgets can reach their selectors and trace
    // stacks.
    buildLiveGraphView (graph, this, this);
    listenToPlotWidgets();
    graph->setVisible (true);
    addAndMakeVisible (*graph);
    graph->setListener (this);

    // What these panels ask for arrives in configurationRequested, which passes it on to this
    // view's own listeners.
    for (auto* panel : std::initializer_list<ConfigurableComponent*> { &controlBar->getSpectrumPanel(), &controlBar->getResponsePanel(),
                                                                       &controlBar->getSignalGenerator() })
        panel->addListener (this);
    addAndMakeVisible (*controlBar);

    for (auto* bar : { spectrumDataBar.get(), responseDataBar.get() })
    {
        bar->setGraphController (this);
        bar->setGraphOwner (&getGraphMgr());
        bar->setListener (this);
        // Commands a data bar does not handle go on to the graph; getNextCommandTarget sends this
        // view's own to the data bar first.
        bar->setNextCommandTarget (graph);
        // Lets componentMovedOrResized keep both bars at one width.
        bar->addComponentListener (this);
        addChildComponent (*bar);
    }
    spectrumDataBar->setVisible (true);

    splitter->setLeftComponent (spectrumDataBar.get(), dataBarMinimum);
    splitter->setRightComponent (graph, graphMinimum);
    splitter->setComponents();
    addAndMakeVisible (*splitter);

    for (auto* arrow : { &getDataBarButton(), &getControlBarButton(), &getCommandBarButton() })
        addAndMakeVisible (*arrow);

    ChangeMessageHub::getInstance()->addListener (this);
    auto& commands = getApplicationCommandManager();
    commands.registerAllCommandsForTarget (this);
    addKeyListener (commands.getKeyMappings());
    setWantsKeyboardFocus (true);
}

CLiveComponent::~CLiveComponent()
{
    // Messages and static trace changes are cut off first, then the timers and the pending update,
    // so that no callback reaches the view while its parts are taken down.
    ChangeMessageHub::getInstance()->removeListener (this);
    if (viewModel != nullptr)
        viewModel->removeStaticTraceListener (this);
    stopTimer();
    bringToFrontProxy.stopTimer();
    setOffsetProxy.stopTimer();
    updateProxy.cancelPendingUpdate();
    // The solo state toggles bars and repaints the graph in its destructor, so it has to go while
    // they still exist.
    solo.reset();
    keeper.reset();
    deleteLegend();
    // Removed before the bars are destroyed, or their deletion would call back into this view.
    for (auto* bar : { spectrumDataBar.get(), responseDataBar.get() })
        bar->removeComponentListener (this);
    splitter.reset();
    spectrumDataBar.reset();
    responseDataBar.reset();
    controlBar.reset();
}

//==============================================================================
void CLiveComponent::setGroup (const juce::Uuid& newGroupId)
{
    deleteLegend();
    controlBar->getSpectrumPanel().selectGroup (newGroupId);
    controlBar->getResponsePanel().selectGroup (newGroupId);
    spectrumDataBar->SetActiveGroup (newGroupId);
    responseDataBar->SetActiveGroup (newGroupId);
    // From here on findTab resolves the new tab. The legend was closed first because it belongs to
    // what the old tab showed.
    groupId = newGroupId;
    if (capturedTraceCache != nullptr)
        capturedTraceCache->selectGroup (newGroupId);
}

bool CLiveComponent::refreshGroup()
{
    controlBar->getSpectrumPanel().refreshRows();
    controlBar->getResponsePanel().refreshRows();
    // The number of plots in the multi-spectrum layout follows the tab's live spectra, so a
    // changed tab needs the view built again. False tells the caller that this happened.
    if (! isStandardLayout())
    {
        setMultiSpectrumMode (false);
        return false;
    }
    return true;
}

void CLiveComponent::setControlBarTopOffset (int offset)
{
    controlBarTopOffset = offset;
    resized();
}

void CLiveComponent::setIconFactory (IIconFactory* factory)
{
    // Kept as well as passed on, because a legend is created later and takes its icons from here.
    iconFactory = factory;
    controlBar->setIconFactory (factory);
    spectrumDataBar->setIconFactory (factory);
    responseDataBar->setIconFactory (factory);
}

//==============================================================================
juce::String CLiveComponent::getDataBarState()
{
    auto* bar = getVisibleDataBar();
    if (bar == nullptr)
        return {};
    // Written without the XML header; a library without a state gives an empty string, which
    // setDataBarState ignores.
    auto state = bar->getDataLibrary().getState();
    return state != nullptr ? state->toString (juce::XmlElement::TextFormat().withoutHeader()) : juce::String();
}

void CLiveComponent::setDataBarState (const juce::String& text)
{
    if (text.isEmpty())
        return;
    auto* bar = getVisibleDataBar();
    // Text that does not parse gives null, and the library keeps its present state.
    if (auto state = juce::parseXML (text); state != nullptr && bar != nullptr)
        bar->getDataLibrary().restoreState (state.get());
}

void CLiveComponent::setDataBarVisible (bool show)
{
    // The flag is the opposite of show, so the two differ exactly when the bar already is as
    // asked. Showing a bar that is not hidden compares true with false and returns.
    if (show != dataBarHidden)
        return;
    dataBarHidden = ! show;
    updateControlPanelState();
    getDataBarButton().setDirection (show ? dataBarShownDirection : dataBarHiddenDirection);
}

CTraceCtrlPanel* CLiveComponent::getVisibleDataBar() const
{
    // Chosen by mode, not by visibility: the result may be a hidden bar, and in noMode it is the
    // response bar. Layout code has to test isVisible itself.
    return mode == spectrumMode ? spectrumDataBar.get() : responseDataBar.get();
}

void CLiveComponent::updateControlPanelState()
{
    // Components may be changed on the message thread only, so a call from another thread is
    // turned into an asynchronous update there.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        updateProxy.triggerAsyncUpdate();
        return;
    }
    const bool spectrumWasShown = spectrumDataBar->isVisible(), responseWasShown = responseDataBar->isVisible();
    spectrumDataBar->setVisible (! dataBarHidden && mode == spectrumMode);
    responseDataBar->setVisible (! dataBarHidden && mode == responseMode);
    // Catches up on a change that came while the other mode was active;
    // refreshCapturedTracesOfMode set the flag then. Clearing it first makes the refresh run once.
    if ((mode == spectrumMode && spectrumRefreshPending) || (mode == responseMode && responseRefreshPending))
    {
        (mode == spectrumMode ? spectrumRefreshPending : responseRefreshPending) = false;
        refreshCapturedTraces();
    }
    // Null when the bar is hidden by the user or the mode is noMode; the splitter is then set up
    // without a left side.
    juce::Component* shownBar = spectrumDataBar->isVisible() ? spectrumDataBar.get()
                              : responseDataBar->isVisible() ? responseDataBar.get() : nullptr;
    splitter->setLeftComponent (shownBar, dataBarMinimum);
    splitter->setComponents();
    // A new layout is needed only if a bar appeared or vanished, as the graph then gains or loses
    // that width.
    if (spectrumWasShown != spectrumDataBar->isVisible() || responseWasShown != responseDataBar->isVisible())
        resized();
}

void CLiveComponent::setMode (int newMode)
{
    if (newMode == mode)
        return;
    // Set before the update, which reads it to choose the bar. The control bar follows only while
    // it is visible.
    mode = newMode;
    updateControlPanelState();
    if (controlBar->isVisible())
        controlBar->showPanel (mode);
}

//==============================================================================
void CLiveComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    int rightInset = margin;
    if (controlBar->isVisible())
    {
        controlBar->setBounds (w - controlBarSpace, controlBarTopOffset, controlBarWidth, h - controlBarTopOffset);
        rightInset = controlBarSpace + margin;
    }
    auto& controlArrow = getControlBarButton();
    // The arrow sits at the right edge of the window, or just left of the control bar when that is
    // open.
    controlArrow.setTopLeftPosition (w - controlArrow.getWidth() - (controlBar->isVisible() ? controlBarSpace : 0),
                                     (h - controlArrow.getHeight()) / 2);

    int left = 0;
    // The bar for the mode may be hidden; left then stays 0 and the graph starts one margin
    // further in.
    if (auto* bar = getVisibleDataBar(); bar != nullptr && bar->isVisible())
    {
        bar->setBounds (margin, margin, bar->getWidth(), h - 2 * margin);
        left = bar->getWidth() + margin;
    }
    // The splitter fills the gap between bar and graph. With a margin of 5 and a bar 300 wide, the
    // bar spans 5 to 305, the splitter 305 to 310, and the graph starts at 310.
    splitter->setBounds (left, margin, margin, h - 2 * margin);
    auto& dataArrow = getDataBarButton();
    dataArrow.setTopLeftPosition (0, (h - dataArrow.getHeight()) / 2 - margin);
    // The limits at zero keep a very small window from giving the graph a negative size.
    getGraph()->setBounds (left + margin, margin, juce::jmax (0, w - left - margin - rightInset), juce::jmax (0, h - 2 * margin));
    auto& commandArrow = getCommandBarButton();
    commandArrow.setTopLeftPosition ((w - commandArrow.getWidth()) / 2, h - commandArrow.getHeight());
}

void CLiveComponent::visibilityChanged()
{
    if (isVisible())
    {
        getGraph()->activateDefaultPlot();
        updateRepaintTimer();
        return;
    }
    stopTimer();
    // Leaving the view stops the measurements of its tab, not just their drawing; showing it again
    // does not start them.
    stopTabMeasurements();
    deleteLegend();
}

bool CLiveComponent::isLiveDataExpected() const
{
    auto* manager = dataManager();
    // A running measurement of another tab counts as well, since the ids come from the data
    // manager and not from this tab.
    return manager != nullptr && ! manager->getRunningMeasurementIds().isEmpty();
}

void CLiveComponent::updateRepaintTimer()
{
    // Only a running measurement brings new curves: otherwise the graph draws when something
    // else changes it, and the timer rests.
    if (isVisible() && isLiveDataExpected())
    {
        // Starting a running timer would begin its interval anew. This method runs at each change
        // message, so frequent messages could put the next tick off again and again.
        if (! isTimerRunning())
            startTimer (repaintIntervalMs);
    }
    else
    {
        stopTimer();
    }
}

void CLiveComponent::timerCallback()
{
    auto* graph = getGraph();
    if (! isLiveDataExpected())
    {
        // The last data set of a measurement that stopped since the last tick.
        stopTimer();
        graph->repaintGraph();
        return;
    }
    // A tick without new live data costs only this test. The flag is cleared before the repaint is
    // requested.
    if (graph->hasNewLiveData())
    {
        graph->clearFrameRendered();
        graph->repaintGraph();
    }
}

void CLiveComponent::stopTabMeasurements()
{
    auto* manager = dataManager();
    auto* tab = findTab (groupId);
    if (manager == nullptr || tab == nullptr)
        return;
    // The ids are copied first: stopping takes the data manager's lock and may change the tab.
    for (const auto& id : tab->getMeasurementIds())
        manager->stopMeasurementById (id);
}

bool CLiveComponent::keyPressed (const juce::KeyPress& key)
{
    // Solo exists only in the multi-spectrum layout, and keys with a modifier are left alone.
    // Returning false lets such a key travel on to other handlers.
    if (isStandardLayout() || key.getModifiers().isAnyModifierKeyDown())
        return false;
    if (key.getKeyCode() == juce::KeyPress::returnKey)
    {
        toggleSoloPlot();
        return true;
    }
    // Return switches in both directions, while Escape only leaves solo; outside solo it is passed
    // on.
    if (key.getKeyCode() == juce::KeyPress::escapeKey && solo != nullptr)
    {
        toggleSoloPlot();
        return true;
    }
    return false;
}

void CLiveComponent::focusLost (FocusChangeType)
{
    deleteLegend();
}

void CLiveComponent::lookAndFeelChanged()
{
    // The legend is a window of its own on the desktop and not a child of this view, so it has to
    // be told about a new look.
    if (legend != nullptr)
        legend->setLookAndFeel (&getLookAndFeel());
}

void CLiveComponent::parentHierarchyChanged()
{
    // A new parent may bring another look and feel; this makes the view and its children take it
    // over.
    if (getParentComponent() != nullptr)
        sendLookAndFeelChange();
}

void CLiveComponent::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    if (! wasResized)
        return;
    // The hidden data bar keeps the size of the shown one.
    auto* other = &component == spectrumDataBar.get() ? responseDataBar.get()
                : &component == responseDataBar.get() ? spectrumDataBar.get() : nullptr;
    // Comparing the widths ends the exchange. If the spectrum bar goes to 320, the response bar is
    // set to 320 and calls back here, where both are equal. A change of height alone is not
    // copied.
    if (other != nullptr && other->getBounds().getWidth() != component.getWidth())
        other->setSize (component.getWidth(), component.getHeight());
}

void CLiveComponent::componentBeingDeleted (juce::Component& component)
{
    // Something else is already deleting the legend, so the pointer has to let go without deleting
    // it again. deleteLegend removes this listener first, so its own deletion does not come here.
    if (legend != nullptr && &component == legend.get())
        legend.release();
}

//==============================================================================
void CLiveComponent::setNotificationsEnabled (bool enabled)
{
    ConfigurableComponent::setNotificationsEnabled (enabled);
    controlBar->getSpectrumPanel().setNotificationsEnabled (enabled);
    controlBar->getResponsePanel().setNotificationsEnabled (enabled);
    controlBar->getSignalGenerator().setNotificationsEnabled (enabled);
}

void CLiveComponent::configurationRequested (ConfigurableComponent* source, const juce::StringPairArray& properties)
{
    notifyListeners (source, properties);
}

void CLiveComponent::setModel (IDataModel* model)
{
    IModeledObject::setModel (model);
    getGraph()->setModel (model);
    controlBar->setModel (model);
    spectrumDataBar->setModel (model);
    responseDataBar->setModel (model);
    // One entry for two kinds of model, told apart by their type. A model that is both counts as
    // the window model, and the pointer of the other kind keeps its value.
    if (auto* window = dynamic_cast<IWindowModel*> (model))
    {
        windowModel = window;
        capturedTraceCache = &window->getCapturedTraceCache();
    }
    else if (auto* views = dynamic_cast<IViewModel*> (model))
    {
        // The view listens to one view model at a time, so it leaves the old one before joining
        // the new one.
        if (viewModel != nullptr)
            viewModel->removeStaticTraceListener (this);
        viewModel = views;
        viewModel->addStaticTraceListener (this);
    }
}

//==============================================================================
void CLiveComponent::plotChanged (CGraphPlot& plot, int reason)
{
    const int kind = plot.getKind();
    // This is where the mode follows the user: activating a plot closes the legend and switches
    // the bars to the plot's family.
    if (reason == becameActive)
    {
        deleteLegend();
        setMode (modeOfPlotKind (kind));
        return;
    }
    // The visible range is remembered for the spectrum plot only, in whole numbers: -90.4 is
    // stored as "-90".
    if (reason == rangeChanged && kind == CGraphPlot::spectrumKind)
    {
        float low = 0.0f, high = 0.0f;
        plot.getVisibleYValues (low, high);
        auto* store = ConfigStore::getInstance();
        store->setValue ({ "SettingsSpec" }, "RTAMin", juce::String (juce::roundToInt (low)));
        store->setValue ({ "SettingsSpec" }, "RTAMax", juce::String (juce::roundToInt (high)));
    }
}

void CLiveComponent::tracePicked (CGraphPlot&, const juce::String& traceId)
{
    // Passed to a timer-driven proxy and not carried out inside the graph's own callback; the same
    // goes for dragged offsets below.
    bringToFrontProxy.start (traceId);
}

void CLiveComponent::traceOffsetDragged (CGraphPlot&, const juce::String& traceId, float offsetDb)
{
    setOffsetProxy.start (traceId, offsetDb);
}

void CLiveComponent::bringTraceToFront (const juce::String& traceId)
{
    if (traceId.isEmpty())
        return;
    // The trace is looked for in all graphs the graph manager knows, so it need not be in this
    // view's graph.
    if (auto* graph = CGraphMgr::getInstance()->findGraphWithTrace (traceId))
        graph->bringTraceToFront (traceId);
}

void CLiveComponent::setTraceOffset (const juce::String& traceId, float offsetDb)
{
    refreshLegend();
    auto* manager = dataManager();
    auto trace = manager != nullptr ? manager->findTrace (traceId) : nullptr;
    // A live trace ends here with just the legend refreshed. Offsets are stored for captured
    // traces alone, in the data manager's trace and, by file path, in the cache.
    if (trace == nullptr || trace->getOrigin() == ITrace::live)
        return;
    trace->setDbOffset (offsetDb);
    if (capturedTraceCache != nullptr)
        capturedTraceCache->setOffset (trace->getFilePath(), offsetDb);
    CChangeMsg message (CChangeMsg::kindAppearance);
    // The value carries the id of the changed trace, not the offset; receivers look the offset up
    // themselves.
    message.setValue (ChangeKeys::dbOffset, traceId);
    ChangeMessageHub::getInstance()->sendChangeMessage (message);
}

void CLiveComponent::widgetChanged (IWidget* widget)
{
    if (widget == nullptr)
        return;
    const auto name = widget->getName();
    if (name == GraphViewWidgets::coherenceSlider)
    {
        if (auto* manager = dataManager())
            manager->setCoherenceBlanking ((float) widget->getValueY());
        return;
    }
    if (name.contains (GraphViewWidgets::viewChoice))
    {
        auto* selector = dynamic_cast<CWidgetView*> (widget);
        const int kind = selector != nullptr ? plotKindOfChoice (selector->getChosenText()) : -1;
        if (kind < 0)
            return;
        // Found by the widget object itself, because the plot is needed by its real name for the
        // command.
        const auto plotName = findPlotOfWidget (*widget);
        if (plotName.isEmpty())
            return;
        // Posted to the command manager, which takes ownership, so the plot is not replaced within
        // its own widget's callback.
        auto command = std::make_unique<CCommandGraphPlot>();
        command->setPlotKind (kind, {}, plotName);
        command->graphRegistry = &getGraphMgr();
        getCommandManager().post (std::move (command));
        return;
    }
    if (name.contains ("SpectroRange"))
    {
        juce::String viewName ("ViewLive");
        std::shared_ptr<IWidget> low, high;
        {
            // The lock covers only the search. The sliders are held by shared pointers, so their
            // values can be read after it is released.
            const ActiveGraphViewLock view (*getGraph());
            if (! view)
                return;
            viewName = view->getName();
            if (auto* plot = view->findPlot (findPlotOfWidget (*widget)))
            {
                low = plot->findWidget (GraphViewWidgets::spectroMinSlider);
                high = plot->findWidget (GraphViewWidgets::spectroMaxSlider);
            }
        }
        if (low == nullptr || high == nullptr)
            return;
        // The user may drag the sliders past each other. With the lower one at -20 and the upper
        // one at -80, the range sent is still -80 to -20.
        const auto a = (float) low->getValueY(), b = (float) high->getValueY();
        auto command = std::make_unique<CCommandGraphPlot>();
        command->reset();
        command->viewName = viewName;
        command->plotName = "AllSpectro";
        command->spectroRange = true;
        command->spectroMin = juce::jmin (a, b);
        command->spectroMax = juce::jmax (a, b);
        command->graphRegistry = &getGraphMgr();
        getCommandManager().post (std::move (command));
        return;
    }
    // What follows the prefix is the plot's name: "WidgetTraceStack:Mag1" opens the legend of
    // "Mag1".
    if (name.startsWith ("WidgetTraceStack:"))
        showPlotLegend (name.fromFirstOccurrenceOf ("WidgetTraceStack:", false, false));
}

juce::String CLiveComponent::findPlotOfWidget (const IWidget& widget)
{
    // The owner name of a selector is its caption ("Mag1"), not always its plot's name.
    const ActiveGraphViewLock view (*getGraph());
    if (! view)
        return {};
    // Widget names repeat from plot to plot, as with the selectors, so a plot having a widget of
    // this name proves nothing. The addresses are compared to find the one that holds this very
    // object.
    for (const auto& plotName : view->getPlotNames())
        if (auto* plot = view->findPlot (plotName); plot != nullptr && plot->findWidget (widget.getName()).get() == &widget)
            return plotName;
    return {};
}

void CLiveComponent::listenToPlotWidgets()
{
    // The builders give the sliders their listener; the selectors and trace stacks of every
    // plot report to the view as well.
    auto* graph = getGraph();
    // Held for the whole walk, as the view and plot pointers are valid only while the graph does
    // not change. Rebuilding the views makes new plots, so this has to be called again after each
    // rebuild.
    const juce::ScopedLock sl (graph->getLock());
    for (const auto& viewName : graph->getViewNames())
        if (auto* view = graph->findView (viewName))
            for (const auto& plotName : view->getPlotNames())
                if (auto* plot = view->findPlot (plotName))
                {
                    plot->setWidgetListener (this, GraphViewWidgets::viewChoice);
                    plot->setWidgetListener (this, GraphViewWidgets::traceStackName (plotName));
                }
}

//==============================================================================
void CLiveComponent::showPlotLegend (const juce::String& plotName)
{
    auto* graph = getGraph();
    juce::Uuid plotId;
    juce::Rectangle<int> inner;
    {
        // The id and the bounds are copied under the lock and the window is built after it. If the
        // plot is gone, the method returns and an open legend stays.
        const ActiveGraphViewLock view (*graph);
        auto* plot = view ? view->findPlot (plotName) : nullptr;
        if (plot == nullptr)
            return;
        plotId = plot->getId();
        inner = view->getPlotBounds (plotId);
    }
    deleteLegend();
    legend = std::make_unique<PlotLegend> (new PlotModel (*graph, plotId));
    legend->setListener (this);
    if (iconFactory != nullptr)
        legend->setIcons (*iconFactory);
    // As a separate window the legend gets its own key presses, so the shortcuts have to be
    // connected to it too.
    legend->addKeyListener (getApplicationCommandManager().getKeyMappings());
    legend->addComponentListener (this);
    // The plot's bounds are the renderer's (y up, scaled): turned into the graph's pixels.
    const float scale = juce::jmax (0.01f, graph->getRenderScale());
    const int right = juce::roundToInt ((float) (inner.getX() + inner.getWidth()) / scale);
    // With a scale of 2, a plot at y 40 and 500 high has its top at 540, or 270 pixels above the
    // graph's lower edge. In a graph 400 high that is 130 pixels from the top.
    const int top = graph->getHeight() - juce::roundToInt ((float) (inner.getY() + inner.getHeight()) / scale);
    const auto corner = graph->localPointToGlobal (juce::Point<int> (right - 10, top + 5));
    // The legend's upper right corner is put just inside the plot's upper right corner, so its
    // width is subtracted.
    legend->setTopLeftPosition (corner.x - legend->getWidth(), corner.y);
    legend->addToDesktop (juce::ComponentPeer::windowHasDropShadow);
    legend->setVisible (true);
}

void CLiveComponent::deleteLegend()
{
    if (legend == nullptr)
        return;
    legend->removeComponentListener (this);
    legend.reset();
}

void CLiveComponent::refreshLegend()
{
    if (legend != nullptr)
        legend->update();
}

bool CLiveComponent::canMove (IPlotLegend& plotLegend)
{
    const ActiveGraphViewLock view (*getGraph());
    auto* plot = view ? view->findPlotById (plotLegend.getPlotId()) : nullptr;
    // Moving a trace needs a second plot of the same kind to go to.
    return plot != nullptr && view->countPlotsOfKind (plot->getKind()) > 1;
}

void CLiveComponent::moveRequested (IPlotLegend& plotLegend)
{
    {
        // The inner scope releases the view before the legend is refreshed.
        const ActiveGraphViewLock view (*getGraph());
        if (view)
            view->cyclePreferredPlot (plotLegend.getPlotId());
    }
    refreshLegend();
}

//==============================================================================
void CLiveComponent::traceChanged (std::shared_ptr<ITrace> trace)
{
    // The stored traces are read anew before the lists and the legend are refreshed, so that these
    // show the changed data.
    if (auto* manager = dataManager())
        manager->reloadStoredTraces();
    refreshCapturedTraces();
    refreshLegend();
    if (listener != nullptr)
        listener->plotLayoutChanged();
    syncStaticTraces();
    // The inversion is written only to an existing cache entry, and only if it differs. A file
    // without an entry does not get one here.
    if (trace != nullptr && capturedTraceCache != nullptr)
        if (const auto* info = capturedTraceCache->findInfo (trace->getFilePath()); info != nullptr && info->isInverted() != trace->isInverted())
            capturedTraceCache->setInverted (trace->getFilePath(), trace->isInverted());
}

void CLiveComponent::traceShown (const juce::String& filePath)
{
    if (filePath.isEmpty())
        return;
    // The file's settings: the window's remembered ones, else those of its copy in the graph.
    const auto* info = capturedTraceCache != nullptr ? capturedTraceCache->findInfo (filePath) : nullptr;
    // The defaults for a file known neither to the cache nor to the graph: no weighting, no
    // offset, the first plot, not inverted.
    CapturedTraceInfo settings { filePath, {}, 0.0f, 1, false };
    if (info != nullptr)
        settings = { filePath, info->getWeightingName(), info->getOffset(), info->getPlotNumber(), info->isInverted() };
    else if (auto* manager = dataManager())
        for (const auto& id : manager->getStoredTraceIdsByPath (filePath))
            if (auto shown = getGraph()->findTrace (id))
            {
                settings = { filePath, shown->getWeightingName(), shown->getDbOffset(), shown->getPreferredPlot(), shown->isInverted() };
                break;
            }
    // In the multi-spectrum layout the file joins the records that are loaded on return to the
    // standard layout. In the standard layout a cache entry is added only if there was none.
    if (! isStandardLayout())
        capturedTraces.push_back (settings);
    else if (info == nullptr && capturedTraceCache != nullptr)
        capturedTraceCache->setInfo (filePath, settings.plot, settings.dbOffset, settings.weightingName, settings.inverted);
    if (viewModel != nullptr)
        viewModel->setStaticTrace (filePath, true);
}

void CLiveComponent::copyTracesAsText (const std::vector<std::shared_ptr<ITrace>>& traces)
{
    // The calibration option belongs to spectra.
    const int kind = traces.empty() || traces.front() == nullptr ? 0 : traces.front()->getKind();
    const bool spectrum = kind == ITrace::spectrumKind || kind == ITrace::liveAvgSpectrumKind;
    TraceAscii::exportTracesToClipboard (traces, spectrum && TraceAscii::exportAddsCalibrationOffset());
}

void CLiveComponent::copyTraceAsText (std::shared_ptr<ITrace> trace)
{
    copyTracesAsText ({ trace });
}

void CLiveComponent::exportAsText (const juce::File& source, const juce::File& target)
{
    // A trace file becomes one text file; a folder the same tree of text files.
    auto exportFile = [] (const juce::File& file, const juce::File& text)
    {
        // A file that gives no trace writes nothing, so other files in a folder are simply passed
        // over.
        if (auto trace = CTraceFile::readTraceFile (file, [] (int kind) { return CDataMgr::getInstance()->makeTraceId (kind); }))
            TraceAscii::exportToFile (text, trace, TraceAscii::exportAddsCalibrationOffset());
    };
    // For a single file, target is the text file itself; for a folder it is the root of the new
    // tree.
    if (source.existsAsFile())
        return exportFile (source, target);
    // A link back up the tree is walked once: the walk ends.
    for (const auto& file : source.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::noCycles))
    {
        if (file.isHidden())
            continue;
        const auto relative = file.getRelativePathFrom (source);
        // The path below the source is kept and the extension exchanged: "room/a.dat" in the
        // source becomes "room/a.txt" in the target.
        const auto text = target.getChildFile (relative).getSiblingFile (file.getFileNameWithoutExtension() + ".txt");
        // A result outside the target folder is not written. The folder is created before the
        // file, and if that fails the file is left out.
        if (text.isAChildOf (target) && text.getParentDirectory().createDirectory())
            exportFile (file, text);
    }
}

void CLiveComponent::libraryRefreshed()
{
    syncStaticTraces();
}

//==============================================================================
std::shared_ptr<ITrace> CLiveComponent::addTraceToActiveView (const std::shared_ptr<ITrace>& trace)
{
    // The graph gets its own copy, so the caller has to change settings on the returned trace and
    // not on the one passed in. Null means there was nothing to copy or the graph refused it.
    std::shared_ptr<ITrace> copy (trace != nullptr ? trace->clone() : nullptr);
    if (copy == nullptr || ! getGraph()->addTrace ("ActiveView", copy))
        return nullptr;
    if (viewModel != nullptr && copy->getFilePath().isNotEmpty())
        viewModel->setStaticTrace (copy->getFilePath(), true);
    return copy;
}

void CLiveComponent::applyCapturedTraceSettings (int plot, ITrace& trace)
{
    const auto path = trace.getFilePath();
    const auto* info = capturedTraceCache != nullptr ? capturedTraceCache->findInfo (path) : nullptr;
    float offset = 0.0f;
    juce::String weightingName;
    // Without a cache entry the trace keeps its own inversion, while its offset goes to zero and
    // its weighting is removed.
    bool inverted = trace.isInverted();
    if (info != nullptr)
    {
        // The values are copied out before the cache is written to below.
        offset = info->getOffset();
        weightingName = info->getWeightingName();
        inverted = info->isInverted();
        // Below 1 means that no plot was chosen. With 3 in the cache, a plot of 0 becomes 3, while
        // a plot of 2 stays 2 and replaces the 3 in the cache.
        if (plot < 1)
            plot = juce::jmax (1, info->getPlotNumber());
    }
    if (capturedTraceCache != nullptr && (info == nullptr || plot >= 1))
        capturedTraceCache->setPlotNumber (path, juce::jmax (plot, 1));

    trace.setPreferredPlot (juce::jmax (plot, 1));
    trace.setDbOffset (offset);
    trace.setInverted (inverted);
    {
        const ActiveGraphViewLock view (*getGraph());
        // The stacks group traces by preferred plot, so they are refreshed after that has been
        // set.
        if (view)
            view->refreshTraceStacks();
    }
    auto* curves = WeightingCurveLibrary::getInstance();
    // An empty name or a missing library sets null, which takes an earlier weighting off.
    trace.setWeighting (weightingName.isNotEmpty() && curves != nullptr ? curves->findByName (weightingName) : nullptr);
    CChangeMsg message (CChangeMsg::kindAppearance);
    message.setValue (ChangeKeys::dbOffset, trace.getId());
    ChangeMessageHub::getInstance()->sendChangeMessage (message);
}

bool CLiveComponent::showTraceOfFile (const juce::String& path)
{
    auto* manager = dataManager();
    if (manager == nullptr)
        return false;
    auto* graph = getGraph();
    // The file may have several stored traces; the first one found in this graph is shown and
    // brought to the front. False tells addTraceFile that the file still has to be loaded.
    for (const auto& id : manager->getStoredTraceIdsByPath (path))
    {
        if (graph->findTrace (id) == nullptr)
            continue;
        if (! graph->isTraceVisible (id))
            graph->setTraceVisible (true, id);
        graph->bringTraceToFront (id);
        return true;
    }
    return false;
}

void CLiveComponent::addTraceFile (const juce::String& path, int plot)
{
    auto* manager = dataManager();
    // A file already in the graph is only brought forward, not loaded again, and its plot and
    // settings stay as they are.
    if (manager == nullptr || showTraceOfFile (path))
        return;
    // Tells whether this very call brought the trace into the data manager. If the graph then
    // refuses it, only such a trace is removed again; one that was there before may be in use
    // elsewhere.
    bool loadedNow = false;
    auto trace = manager->loadTraceFileShared (path, loadedNow);
    if (trace == nullptr)
        return;
    if (auto shown = addTraceToActiveView (trace))
        applyCapturedTraceSettings (plot, *shown);
    else if (loadedNow)
        manager->removeTrace (trace);
}

void CLiveComponent::traceFileDropped (const juce::String& filePath, const juce::Uuid& plotId)
{
    // 0 stands for no chosen plot and lets applyCapturedTraceSettings use the remembered number.
    int plot = 0;
    if (! plotId.isNull())
    {
        const ActiveGraphViewLock view (*getGraph());
        // Shown plots are counted from 0 and preferred plots from 1, so a drop on the second plot
        // gives 1 + 1 = 2.
        if (auto* target = view ? view->findPlotById (plotId) : nullptr)
            plot = view->getShownIndex (target->getName()) + 1;
    }
    addTraceFile (filePath, plot);
}

void CLiveComponent::traceFileDroppedOnLegend (IPlotLegend& plotLegend, const juce::StringArray& files)
{
    for (const auto& file : files)
        addTraceFile (file, plotLegend.getPlotPairPosition());
}

void CLiveComponent::traceAdded (const juce::String& path)
{
    traceFileDropped (path, juce::Uuid::null());
}

void CLiveComponent::traceRemoved (const juce::String& path)
{
    auto* manager = dataManager();
    if (manager == nullptr)
        return;
    auto* graph = getGraph();
    for (const auto& id : manager->getStoredTraceIdsByPath (path))
    {
        if (graph->findTrace (id) == nullptr)
            continue;
        graph->removeTrace (id);
        // The data manager gives the trace up only when no other graph shows it.
        if (CGraphMgr::getInstance()->findGraphWithTrace (id) == nullptr)
            manager->removeTraceById (id);
        return;
    }
}

void CLiveComponent::syncStaticTraces()
{
    if (viewModel == nullptr)
        return;
    auto* manager = dataManager();
    auto* graph = getGraph();
    // The first pass takes files off the list that no longer exist on disk or are not in the
    // graph; the second adds captured traces that the graph shows but the list lacks. Afterwards
    // list and graph agree.
    for (const auto& path : viewModel->getStaticTraces())
    {
        bool shown = false;
        if (manager != nullptr)
            for (const auto& id : manager->getStoredTraceIdsByPath (path))
                shown = shown || graph->findTrace (id) != nullptr;
        if (! juce::File (path).existsAsFile() || ! shown)
            viewModel->setStaticTrace (path, false);
    }
    for (const auto& id : graph->getTraceNames())
        if (auto trace = graph->findTrace (id); trace != nullptr && trace->getOrigin() != ITrace::live
                                                && trace->getFilePath().isNotEmpty() && ! viewModel->isStaticTrace (trace->getFilePath()))
            viewModel->setStaticTrace (trace->getFilePath(), true);
}

void CLiveComponent::clearTraces()
{
    {
        // Live traces stay in the view. The lock ends with this block, before the view model is
        // told.
        const ActiveGraphViewLock view (*getGraph());
        if (view)
            for (const auto& id : view->getTraceNames (false))
                if (auto trace = view->findTrace (id); trace != nullptr && trace->getOrigin() != ITrace::live)
                    view->removeTrace (id);
    }
    if (viewModel != nullptr)
        viewModel->clearStaticTraces();
}

void CLiveComponent::restoreTrace (const juce::String& filePath, int preferredPlot, float dbOffset,
                                   const juce::String& weightingName, bool inverted)
{
    // The bar takes the offset last and the cache takes it third, so the two argument lists must
    // not be copied from one another.
    if (auto* bar = getVisibleDataBar())
        bar->restoreTrace (filePath, preferredPlot, weightingName, inverted, dbOffset);
    if (capturedTraceCache != nullptr)
        capturedTraceCache->setInfo (filePath, preferredPlot, dbOffset, weightingName, inverted);
}

void CLiveComponent::hideTrace (const juce::String& traceId)
{
    auto* graph = getGraph();
    auto trace = graph->findTrace (traceId);
    if (trace == nullptr)
        return;
    // A captured trace is not hidden in the graph here: its file is taken off the view model's
    // list. Without a file path nothing happens.
    if (trace->getOrigin() != ITrace::live)
    {
        if (viewModel != nullptr && trace->getFilePath().isNotEmpty())
            viewModel->setStaticTrace (trace->getFilePath(), false);
        return;
    }
    const int kind = trace->getKind();
    if (kind == ITrace::liveAvgSpectrumKind || kind == ITrace::liveAvgResponseKind)
    {
        // Hiding a live average stops it: it costs the data manager its work while unseen.
        if (auto* tab = findTab (groupId))
            for (const auto& id : tab->getMeasurementIds())
                if (auto* measurement = tab->findMeasurementById (id); measurement != nullptr && measurement->findTrace (traceId) != nullptr)
                    if (auto* manager = dataManager())
                        manager->stopMeasurement (id);
        return;
    }
    // Other live traces are only made invisible, and their measurement runs on.
    graph->setTraceVisible (false, traceId);
}

void CLiveComponent::hideAllTraces()
{
    if (viewModel == nullptr)
        return;
    auto* graph = getGraph();
    // Live traces and traces without a file are left as they are.
    for (const auto& id : graph->getTraceNames())
        if (auto trace = graph->findTrace (id); trace != nullptr && trace->getOrigin() != ITrace::live && trace->getFilePath().isNotEmpty())
            viewModel->setStaticTrace (trace->getFilePath(), false);
}

//==============================================================================
void CLiveComponent::refreshCapturedTracesOfMode (int modeOfChange)
{
    // The lists of the hidden mode are not refreshed now but marked, and updateControlPanelState
    // does the work when that mode comes up.
    if (mode == modeOfChange)
        refreshCapturedTraces();
    else
        (modeOfChange == spectrumMode ? spectrumRefreshPending : responseRefreshPending) = true;
}

void CLiveComponent::changeMessageReceived (const CChangeMsg& message)
{
    // Measurements start and stop with a change message.
    updateRepaintTimer();
    auto* graph = getGraph();
    // One message can carry several keys, so these are separate tests and not a chain of
    // alternatives.
    if (message.getKind() == CChangeMsg::kindAppearance)
    {
        if (message.hasKey (ChangeKeys::meas))
            refreshCapturedTracesOfMode (spectrumMode);
        if (message.hasKey (ChangeKeys::smoothing))
            refreshCapturedTracesOfMode (responseMode);
        if (message.hasKey (ChangeKeys::preferredPlot))
        {
            const auto traceId = message.getValue (ChangeKeys::traceId);
            int plot = 0;
            {
                // The number is read from the graph's copy under the lock and passed to the data
                // manager's trace after it. It stays 0 if the trace is not in this view, and then
                // nothing is stored.
                const ActiveGraphViewLock view (*graph);
                if (view)
                {
                    view->refreshTraceStacks();
                    if (auto shown = traceId.isNotEmpty() ? view->findTrace (traceId) : nullptr)
                        plot = shown->getPreferredPlot();
                }
            }
            refreshLegend();
            if (traceId.isNotEmpty() && plot != 0)
            {
                auto* manager = dataManager();
                if (auto trace = manager != nullptr ? manager->findTrace (traceId) : nullptr)
                {
                    trace->setPreferredPlot (juce::jmax (plot, 1));
                    if (capturedTraceCache != nullptr && trace->getFilePath().isNotEmpty())
                        capturedTraceCache->setPlotNumber (trace->getFilePath(), plot);
                }
            }
        }
        if (message.hasKey (ChangeKeys::visibility) || message.hasKey (ChangeKeys::zOrder))
            refreshLegend();
        // The key's value is the id of the trace; its weighting is remembered by file path, so
        // live traces are left out.
        if (message.hasKey (ChangeKeys::weighting) && capturedTraceCache != nullptr)
            if (auto trace = graph->findTrace (message.getValue (ChangeKeys::weighting));
                trace != nullptr && trace->getOrigin() != ITrace::live && trace->getFilePath().isNotEmpty())
                capturedTraceCache->setWeightingName (trace->getFilePath(), trace->getWeightingName());
        return;
    }
    if (message.getKind() != CChangeMsg::kindConfiguration)
        return;
    if (message.hasKey (ChangeKeys::numPlots))
    {
        bool hideLiveImpulse = false;
        {
            const ActiveGraphViewLock view (*graph);
            // The live impulse is shown along with the transfer function plots. When neither a
            // magnitude nor a phase plot is left, it is hidden too.
            hideLiveImpulse = view && view->hasLiveImpulsePlot()
                              && ! view->hasPlotOfKind (CGraphPlot::magnitudeKind) && ! view->hasPlotOfKind (CGraphPlot::phaseKind);
        }
        if (hideLiveImpulse)
        {
            setLiveIRVisible (false, CGraphPlot::liveImpulseLinearKind);
            // Hiding the impulse changes the number of plots again, so others are told. This view
            // also listens to the hub and gets the message back; the exchange ends once no live
            // impulse plot is left.
            CChangeMsg numPlots (CChangeMsg::kindConfiguration);
            numPlots.setValue (ChangeKeys::numPlots, {});
            ChangeMessageHub::getInstance()->sendChangeMessage (numPlots);
        }
    }
    if (message.hasKey (ChangeKeys::cohBlanking))
        refreshCapturedTracesOfMode (responseMode);
}

//==============================================================================
void CLiveComponent::setNextCommandTarget (juce::ApplicationCommandTarget* next)
{
    // The chain runs from this view to the data bar of the mode, on to the graph and then to this
    // target, so it is attached to the graph.
    getGraph()->setNextCommandTarget (next);
}

juce::ApplicationCommandTarget* CLiveComponent::getNextCommandTarget()
{
    return mode == spectrumMode ? spectrumDataBar.get() : responseDataBar.get();
}

void CLiveComponent::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    // Own commands come first, then the graph's and those of the data bar for the present mode.
    commands.addArray ({ cycleZOrderForwardCommand, cycleZOrderReverseCommand, clearDbOffsetCommand, clearAllDbOffsetsCommand,
                         toggleDelayTrackingCommand, activateDelayFinderCommand, increaseDelayCommand, decreaseDelayCommand });
    getGraph()->getAllCommands (commands);
    getVisibleDataBar()->getAllCommands (commands);
}

void CLiveComponent::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    struct Entry { juce::CommandID id; const char* shortName; const char* description; const char* category; };
    static const Entry entries[] = {
        { cycleZOrderForwardCommand, "Cycle Z Order Forward", "Cycle Z +", "Trace Controls" },
        { cycleZOrderReverseCommand, "Cycle Z Order Reverse", "Cycle Z -", "Trace Controls" },
        { clearDbOffsetCommand, "Clear dB Offset", "Clear dB", "Trace Controls" },
        { clearAllDbOffsetsCommand, "Clear All dB Offsets", "Clear All dB", "Trace Controls" },
        { toggleDelayTrackingCommand, "Toggle Delay Tracking", "Track", "Delay Controls" },
        { activateDelayFinderCommand, "Activate Delay Finder...", "Find", "Delay Controls" },
        { increaseDelayCommand, "Increase Delay", "Delay +", "Delay Controls" },
        { decreaseDelayCommand, "Decrease Delay", "Delay -", "Delay Controls" },
    };
    for (const auto& entry : entries)
    {
        if (entry.id != commandID)
            continue;
        result.setInfo (entry.shortName, entry.description, entry.category, juce::ApplicationCommandInfo::dontTriggerVisualFeedback);
        switch (commandID)
        {
            case cycleZOrderForwardCommand:   result.addDefaultKeypress ('z', juce::ModifierKeys::noModifiers); break;
            case cycleZOrderReverseCommand:   result.addDefaultKeypress ('z', juce::ModifierKeys::shiftModifier); break;
            case clearDbOffsetCommand:        result.addDefaultKeypress ('y', juce::ModifierKeys::noModifiers); break;
            case clearAllDbOffsetsCommand:
                result.addDefaultKeypress ('y', juce::ModifierKeys::ctrlModifier);
                result.addDefaultKeypress ('Y', juce::ModifierKeys::ctrlModifier);
                break;
            case toggleDelayTrackingCommand:  result.addDefaultKeypress ('d', juce::ModifierKeys::noModifiers); break;
            case activateDelayFinderCommand:  result.addDefaultKeypress ('l', juce::ModifierKeys::noModifiers); break;
            case increaseDelayCommand:        result.addDefaultKeypress ('.', juce::ModifierKeys::noModifiers); break;
            case decreaseDelayCommand:        result.addDefaultKeypress (',', juce::ModifierKeys::noModifiers); break;
            default: break;
        }
        return;
    }
    getGraph()->getCommandInfo (commandID, result);
    // An empty short name means that the graph did not know the command; only then is the data bar
    // asked.
    if (result.shortName.isEmpty())
        getVisibleDataBar()->getCommandInfo (commandID, result);
}

bool CLiveComponent::perform (const InvocationInfo& info)
{
    auto* graph = getGraph();
    switch (info.commandID)
    {
        case cycleZOrderForwardCommand:
        case cycleZOrderReverseCommand:
        {
            CCommandCycleTraces command;
            command.forward = info.commandID == cycleZOrderForwardCommand;
            // Executed at once, so the command can live on the stack; a posted one has to be on
            // the heap.
            getCommandManager().execute (&command);
            return true;
        }
        case clearDbOffsetCommand:
        {
            juce::String front;
            {
                // The graph's offset is reset under the lock. setTraceOffset follows after it for
                // the data manager's trace, the cache and the change message.
                const ActiveGraphViewLock view (*graph);
                if (auto trace = view ? view->getFrontTrace() : nullptr)
                {
                    front = trace->getId();
                    view->resetTraceOffsets (front);
                }
            }
            if (front.isNotEmpty())
                setTraceOffset (front, 0.0f);
            return true;
        }
        case clearAllDbOffsetsCommand:
        {
            juce::StringArray ids;
            {
                const ActiveGraphViewLock view (*graph);
                if (view)
                {
                    view->resetTraceOffsets ({});
                    ids = view->getTraceNames (false);
                }
            }
            // Each captured trace gets its own change message; live ones pass through
            // setTraceOffset without one.
            for (int i = ids.size(); --i >= 0;)
                setTraceOffset (ids[i], 0.0f);
            return true;
        }
        case toggleDelayTrackingCommand:
        case activateDelayFinderCommand:
        case increaseDelayCommand:
        case decreaseDelayCommand:
            // Counts as handled even if the mode makes it do nothing, so the key does not travel
            // on.
            runDelayCommand (info.commandID);
            return true;
        default:
            break;
    }
    // The data bar gets the command only if the graph declines it.
    return graph->perform (info) || getVisibleDataBar()->perform (info);
}

void CLiveComponent::runDelayCommand (juce::CommandID command)
{
    // Delays belong to transfer functions: in the spectrum mode the keys do nothing.
    if (mode != responseMode || ! controlBar->getResponsePanel().isVisible())
        return;
    auto& rows = controlBar->getResponseRows();
    switch (command)
    {
        case toggleDelayTrackingCommand: controlBar->getResponsePanel().toggleDelayTrackOfActiveRow(); break;
        case activateDelayFinderCommand: rows.findDelayOfActiveRow(); break;
        case increaseDelayCommand:       rows.incrementDelayOfActiveRow(); break;
        case decreaseDelayCommand:       rows.decrementDelayOfActiveRow(); break;
        default: break;
    }
}

//==============================================================================
bool CLiveComponent::isStandardLayout()
{
    auto* graph = getGraph();
    const juce::ScopedLock sl (graph->getLock());
    auto* view = graph->getActiveView (true);
    // A graph without a view counts as the standard layout, so solo keys are off and captured
    // files are not set aside.
    return view == nullptr || view->getMode() == 1;
}

void CLiveComponent::setMultiSpectrumMode (bool standard)
{
    auto* graph = getGraph();
    auto* tab = findTab (groupId);
    // True asks for the standard layout, false for one plot per live spectrum. Only the standard
    // layout is skipped when already present; the other is built again, as its number of plots may
    // have changed.
    if (tab == nullptr || (standard && isStandardLayout()))
        return;

    // What the tab runs, read before the graph's lock: the data manager's lock comes first.
    std::set<juce::String> tabTraces, runningTraces;
    // These counts decide the number of plots. With five live spectra of which three run, there
    // are three plots; with none running there are five; without any live spectrum there is one.
    int running = 0, live = 0;
    for (auto* measurement : liveSpectraOf (*tab))
    {
        ++live;
        if (measurement->isRunning())
            ++running;
    }
    for (const auto& id : tab->getMeasurementIds())
        if (auto* measurement = tab->findMeasurementById (id))
            for (const auto& traceId : measurement->getTraceIds())
            {
                tabTraces.insert (traceId);
                if (measurement->isRunning())
                    runningTraces.insert (traceId);
            }

    // Shared pointers keep the running traces alive while the views that held them are deleted;
    // they are added to the new view at the end.
    std::vector<std::shared_ptr<ITrace>> carried;
    {
        const ActiveGraphViewLock view (*graph);
        if (! view)
            return;
        // Records are made only into empty lists. A rebuild within the multi-spectrum layout finds
        // them filled and leaves what was saved on entry alone.
        const bool keepPutBack = liveTracesToPutBack.empty(), keepCaptured = capturedTraces.empty() && capturedTraceCache != nullptr;
        for (const auto& id : view->getTraceNames (false))
        {
            auto trace = view->findTrace (id);
            if (trace == nullptr)
                continue;
            const int kind = trace->getKind();
            if (trace->getOrigin() == ITrace::live)
            {
                // Only spectra of this tab are kept: running ones move straight into the new view,
                // stopped ones wait for the standard layout. Live traces of other kinds are not
                // carried over here.
                if ((kind == ITrace::spectrumKind || kind == ITrace::liveAvgSpectrumKind) && tabTraces.count (id) > 0)
                {
                    if (runningTraces.count (id) > 0)
                        carried.push_back (trace);
                    else if (keepPutBack)
                        liveTracesToPutBack.push_back (trace);
                }
            }
            else if (keepCaptured)
            {
                capturedTraces.push_back ({ trace->getFilePath(), trace->getWeightingName(), trace->getDbOffset(),
                                            trace->getPreferredPlot(), trace->isInverted() });
            }
        }
    }
    deleteLegend();
    // The legend refers to a plot of the old views, so it was closed first.
    graph->deleteViews();

    if (standard)
    {
        // Ends a solo plot, which brings its bars back before the standard view is built.
        solo.reset();
        buildLiveGraphView (graph, this, this);
        listenToPlotWidgets();
        // The measurements get their own plot numbers back before live traces return to the view.
        keeper->restore();
        auto* manager = dataManager();
        // Without a data manager the loop does not run, and the records are dropped below.
        while (! capturedTraces.empty() && manager != nullptr)
        {
            const auto record = capturedTraces.back();
            capturedTraces.pop_back();
            auto trace = manager->loadTraceFile (record.path);
            if (trace == nullptr)
                continue;
            trace->setInverted (record.inverted);
            // A trace the graph refuses is taken out of the data manager again, or it would stay
            // loaded with nothing showing it.
            if (! graph->addTrace ("ActiveView", trace))
            {
                manager->removeTrace (trace);
                continue;
            }
            trace->setPreferredPlot (juce::jmax (1, record.plot));
            trace->setDbOffset (record.dbOffset);
            if (record.weightingName.isNotEmpty())
                if (auto* curves = WeightingCurveLibrary::getInstance())
                    trace->setWeighting (curves->findByName (record.weightingName));
        }
        capturedTraces.clear();
        while (! liveTracesToPutBack.empty())
        {
            graph->addTrace ("ActiveView", liveTracesToPutBack.back());
            liveTracesToPutBack.pop_back();
        }
    }
    else
    {
        // With no running spectrum, one plot per live spectrum; never fewer than one plot.
        buildMultiSpectrumView (graph, juce::jmax (1, running > 0 ? running : live), this);
        listenToPlotWidgets();
        // This layout holds spectra only, so the bars switch along with it.
        setMode (spectrumMode);
        // Numbers the running spectra from 1 upwards, one for each plot, before their traces are
        // added.
        keeper->save (groupId);
        // The new view has no captured traces. Their files are already in capturedTraces, from
        // where the standard layout loads them.
        if (viewModel != nullptr)
            viewModel->clearStaticTraces();
    }
    for (auto& trace : carried)
        graph->addTrace ("ActiveView", trace);
    graph->activateDefaultPlot();
}

juce::String CLiveComponent::findSoloMeasurement (int plotNumber) const
{
    auto* tab = findTab (groupId);
    if (tab == nullptr)
        return {};
    // Plot numbers start at 1, and stopped spectra are passed over because the keeper gives them
    // no number.
    for (auto* measurement : liveSpectraOf (*tab))
        if (measurement->isRunning() && measurement->getPreferredPlot() == plotNumber)
            return measurement->getId();
    return {};
}

void CLiveComponent::toggleSoloPlot()
{
    if (solo != nullptr)
    {
        leaveSoloPlot();
        return;
    }
    auto* graph = getGraph();
    int activeIndex = -1, activeKind = 0;
    std::vector<int> kinds;
    {
        const ActiveGraphViewLock view (*graph);
        auto* active = view ? view->getActivePlot() : nullptr;
        if (active == nullptr)
            return;
        const auto shown = view->getShownPlots();
        // Records the kinds in shown order for the way back and finds the active plot's position
        // on the way.
        for (size_t i = 0; i < shown.size(); ++i)
        {
            kinds.push_back (shown[i]->getKind());
            if (shown[i] == active)
                activeIndex = (int) i;
        }
        activeKind = active->getKind();
    }
    // The plots are numbered over the running live spectra, as the keeper numbered them.
    const auto chosenId = activeIndex >= 0 ? findSoloMeasurement (activeIndex + 1) : juce::String();
    auto* tab = findTab (groupId);
    auto* chosen = tab != nullptr && chosenId.isNotEmpty() ? tab->findMeasurementById (chosenId) : nullptr;
    // Up to here nothing has been changed, so an active plot without a running spectrum simply
    // leaves the layout as it is.
    if (chosen == nullptr)
        return;
    const auto chosenTraces = chosen->getTraceIds();

    // The flags are set as each bar is hidden, so the state puts back exactly those bars when it
    // is deleted.
    auto state = std::make_unique<SoloPlotState> (getBarListener(), *graph, activeIndex, kinds);
    graph->setVisible (false);
    if (! dataBarHidden)
    {
        setDataBarVisible (false);
        state->dataBarHidden = true;
    }
    auto& commands = getApplicationCommandManager();
    // The arrow's direction is the sign used for an open command bar; toggling a closed one would
    // open it.
    if (getCommandBarButton().getDirection() == commandBarShownDirection)
    {
        commands.invokeDirectly (commandBarCommand, false);
        state->commandBarHidden = true;
    }
    if (controlBar->isVisible())
    {
        commands.invokeDirectly (controlBarCommand, false);
        state->controlBarHidden = true;
    }
    juce::var tabBarShown;
    // A failed read counts as a hidden tab bar, which is then left alone.
    if (windowModel != nullptr && windowModel->getProperty (IWindowModel::showTabBar, tabBarShown) == IDataModel::ok && (bool) tabBarShown)
    {
        windowModel->setProperty (IWindowModel::showTabBar, false);
        state->windowModel = windowModel;
        state->tabBarHidden = true;
    }
    solo = std::move (state);
    graph->setVisible (true);
    graph->repaintGraph();

    const ActiveGraphViewLock view (*graph);
    if (! view)
        return;
    const auto ids = view->getTraceNames (false);
    // The chosen measurement's traces go to plot 1 and the others to a number beyond it. With six
    // traces in the view the others get plot 6, which is not shown once a single plot remains.
    for (const auto& id : ids)
        if (auto trace = view->findTrace (id))
            trace->setPreferredPlot (chosenTraces.contains (id) ? 1 : juce::jmax (1, ids.size()));
    // Reduced to one plot first, so that position 0 is the plot that takes the active one's kind.
    view->setNumPlots (1);
    view->setPlotKindAt (activeKind, 0);
    view->refreshTraceStacks();
}

void CLiveComponent::leaveSoloPlot()
{
    if (solo == nullptr)
        return;
    // Copied out before the state is deleted, which happens before the rebuild so that the bars
    // are back by then.
    const int activeIndex = solo->activeIndex;
    const auto kinds = solo->plotKinds;
    solo.reset();
    setMultiSpectrumMode (false);
    const ActiveGraphViewLock view (*getGraph());
    if (! view)
        return;
    const auto shown = view->getShownPlots();
    // Spectra may have started during solo. With three kinds recorded and four plots now, the
    // fourth becomes a spectrum plot.
    for (size_t i = 0; i < shown.size(); ++i)
        view->setPlotKindAt (i < kinds.size() ? kinds[i] : CGraphPlot::spectrumKind, (int) i);
    // Read again because the plots' kinds were set since the first list. There may be fewer plots
    // than before, so the old position is tested before it is used.
    const auto after = view->getShownPlots();
    if (activeIndex >= 0 && activeIndex < (int) after.size())
        view->setActivePlot (after[(size_t) activeIndex]->getName());
}

//==============================================================================
void CLiveComponent::PreferredPlotKeeper::save (const juce::Uuid& tabId)
{
    // The records belong to one tab at a time, so those of another tab are given back before new
    // ones are made.
    if (! tab.isNull() && tab != tabId)
        restore();
    auto* group = findTab (tabId);
    if (group == nullptr)
        return;
    const bool sameTab = tab == tabId;
    int position = 0;
    for (auto* measurement : liveSpectraOf (*group))
    {
        if (! measurement->isRunning())
            continue;
        const auto id = measurement->getId();
        // A recorded measurement already has a number from this keeper, so recording it again
        // would lose the original. Plots 1, 1 and 2 become 1, 2 and 3, and after a second save the
        // records still say 1, 1 and 2.
        const bool saved = sameTab && std::any_of (records.begin(), records.end(), [&id] (const Record& r) { return r.measurementId == id; });
        if (! saved)
            records.push_back ({ id, measurement->getPreferredPlot() });
        // Stopped spectra are skipped above and take no number, so the running ones are numbered
        // without gaps, as findSoloMeasurement expects.
        measurement->setPreferredPlot (++position);
    }
    tab = tabId;
}

void CLiveComponent::PreferredPlotKeeper::restore()
{
    if (tab.isNull())
        return;
    if (auto* group = findTab (tab))
        while (! records.empty())
        {
            const auto record = records.back();
            records.pop_back();
            // A measurement deleted in the meantime is passed over, and its record is already
            // gone.
            if (auto* measurement = group->findMeasurementById (record.measurementId))
                measurement->setPreferredPlot (record.plot);
        }
    // Needed when the tab itself no longer exists, as the loop has then not emptied the list. The
    // null id marks the keeper as free for the next save.
    records.clear();
    tab = juce::Uuid::null();
}
