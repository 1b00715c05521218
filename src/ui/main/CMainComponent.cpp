/*
 * Builds the content of one main window and switches it between the live view and the impulse
 * view, at most one of which is a child at a time. initialise must follow construction before the
 * view methods are used, since it makes the tab bar, both views and the SPL readout. Models come
 * in through setModel and go to both views, while the view blocks' buttons come back through a
 * listener, partly as commands. User changes to mode, layout and bars are also recorded in
 * tabViewCache, which is read under the window's name in initialise and written back in the
 * destructor.
 */
#include "ui/main/CMainComponent.h"

#include "api/client/IApiConnection.h"
#include "app/IAppModel.h"
#include "app/ISignalGeneratorModel.h"
#include "app/VantorConstants.h"
#include "data/CDataMgr.h"
#include "graph/CGraph.h"
#include "ui/controlbar/CSignalGeneratorDlg.h"
#include "commands/CommandManager.h"
#include "ui/controlbar/ControlBar.h"
#include "ui/controlbar/panels/CCtrlPanelIR.h"
#include "ui/controlbar/panels/CSoundLevelCtrl.h"
#include "ui/main/CImpulseComponent.h"
#include "ui/main/CLiveComponent.h"
#include "ui/main/CMainWindow.h"
#include "ui/main/TabViewCache.h"
#include "ui/widgets/IWindowModel.h"
#include "ui/widgets/ViewModel.h"

namespace
{
// The arrows point down while the bar they fold is shown, up while it is hidden; the control
// bar's arrow right while shown, left while hidden.
constexpr float commandBarShownDirection = 0.25f, commandBarHiddenDirection = 0.75f;
constexpr float controlBarShownDirection = 0.0f, controlBarHiddenDirection = 0.5f;
}

// Makes just the parts that need no view. The views stay null until initialise, which is why
// several methods here test them first.
CMainComponent::CMainComponent (CMainWindow& ownerWindow)
    : window (ownerWindow),
      userBar ("Command Bar", getCommandManager().getApplicationCommandManager()),
      viewModel (std::make_unique<ViewModel>()),
      tabViewCache (std::make_unique<TabViewCache> (*this))
{
}

// Teardown order matters: callbacks are cut off first, then the tab's state is saved while the
// views still exist, then the views go before the objects they point to.
CMainComponent::~CMainComponent()
{
    if (windowModel != nullptr)
        windowModel->removeListener (this);
    if (appModel != nullptr)
        appModel->removeListener (this);
    // A deferred call still waiting in a proxy would otherwise reach a component that is being
    // taken apart.
    initializeDefaultTabProxy.reset();
    verifyLirPlotProxy.reset();

    // Back to the standard layout while the live view still exists, so that measurements
    // renumbered for the multi-spectrum layout get their preferred plots back.
    if (liveView != nullptr)
        liveView->setMultiSpectrumMode (true);
    ChangeMessageHub::getInstance()->removeListener (this);
    // Must come before the views are reset, because it captures the data bar's state first.
    writeTabViews();

    removeChildComponent (&userBar);
    // The views keep pointers to the view-control listener and the view model: they go first.
    impulseView.reset();
    liveView.reset();
    soundLevel.reset();
    tabBar.reset();
    viewControlListener.reset();
    tabViewCache.reset();
    viewModel.reset();
}

void CMainComponent::initialise()
{
    setWantsKeyboardFocus (true);
    ChangeMessageHub::getInstance()->addListener (this);

    tabBar = std::make_unique<CTabButtonBar>();
    tabBar->setListener (this);
    addAndMakeVisible (*tabBar);

    liveView = std::make_unique<CLiveComponent> ("CompLive");
    impulseView = std::make_unique<CImpulseComponent> ("CompIR", [] (ICtrlPanelIR::Owner& view) {
        return std::make_unique<CCtrlPanelIR> (&view);
    });

    viewControlListener = std::make_unique<ViewControlListenerVantor> (*this);
    liveView->setBarListener (this);
    liveView->setListener (this);
    liveView->addListener (this);
    liveView->getControlBar().getViewControl().setListener (viewControlListener.get());
    liveView->getGraphMgr().setWatchedComponent (&window);
    // The view itself lets clicks through, but its children still receive them.
    liveView->setInterceptsMouseClicks (false, true);
    liveView->setModel (viewModel.get());
    addAndMakeVisible (*liveView);

    // Added when the user switches to it.
    impulseView->setBarListener (this);
    impulseView->addListener (this);
    impulseView->setInterceptsMouseClicks (false, true);
    impulseView->getViewControl().addListener (viewControlListener.get());
    impulseView->getGraphMgr().setWatchedComponent (&window);

    soundLevel = std::make_unique<CSoundLevelCtrl> ("CompSoundLevel");
    // The readout is a child of this component and floats over the view, so each control bar
    // starts lower by the readout's height plus a gap. toggleSplMeter changes this offset when the
    // readout is folded.
    liveView->setControlBarTopOffset (ISoundLevelControl::preferredHeight + readoutGap);
    impulseView->setControlBarTopOffset (ISoundLevelControl::preferredHeight + readoutGap);
    soundLevel->setNextCommandTarget (liveView.get());
    addAndMakeVisible (*soundLevel);

    addAndMakeVisible (userBar);

    // The cache is read before the proxy is made, so restoreActiveTab finds the stored views when
    // its deferred call comes.
    tabViewCache->read (window.getName());
    initializeDefaultTabProxy = std::make_unique<InitializeDefaultTabProxy> (*this, &CMainComponent::restoreActiveTab, 1);

    // The chain: this component, the SPL readout, the live view (with its data bar and
    // graph), the impulse view.
    liveView->setNextCommandTarget (impulseView.get());
}

// The data bar is captured just before writing, so changes made in it since the last capture are
// stored too.
void CMainComponent::writeTabViews()
{
    tabViewCache->captureDataBar();
    tabViewCache->write (window.getName());
}

void CMainComponent::setUserBarCommands (const juce::Array<juce::CommandID>& commandIds, const juce::StringArray& texts)
{
    userBar.setCommands (commandIds, texts);
}

void CMainComponent::getUserBarCommands (juce::Array<juce::CommandID>& commandIds, juce::StringArray& texts) const
{
    userBar.getCommands (commandIds, texts);
}

void CMainComponent::setIconFactory (IIconFactory* factory)
{
    if (liveView != nullptr)
        liveView->setIconFactory (factory);
    if (impulseView != nullptr)
        impulseView->setViewModels (factory);
}

void CMainComponent::commandStatesChanged()
{
    // JUCE answers this call asynchronously: buttons and menus query their commands later, so
    // callers may announce a change before they have finished making it.
    getCommandManager().getApplicationCommandManager().commandStatusChanged();
}

//==============================================================================
void CMainComponent::setModel (IDataModel* model)
{
    // Null is ignored rather than taken as a reset: the models set earlier stay in use.
    if (model == nullptr)
        return;
    // Both mode views show the window's models: each has its own generator block.
    if (liveView != nullptr)
        liveView->setModel (model);
    if (impulseView != nullptr)
        impulseView->setModel (model);

    // One entry point takes every kind of model. The casts are tried in order and the first match
    // wins, so a model is kept as window, generator or application model, never as two of them.
    // Other kinds just go to the views.
    if (auto* windowOwnModel = dynamic_cast<IWindowModel*> (model))
    {
        // Leaving the former model first keeps this component registered with one window model at
        // a time, which is the one the destructor unregisters from.
        if (windowModel != nullptr)
            windowModel->removeListener (this);
        windowModel = windowOwnModel;
        windowModel->addListener (this);
        // The SPL area meters the input and metric the window's model holds.
        if (soundLevel != nullptr)
        {
            soundLevel->setModel (windowModel);
            soundLevel->setSplTypeModel (windowModel);
        }
    }
    else if (auto* generator = dynamic_cast<ISignalGeneratorModel*> (model))
    {
        signalGeneratorModel = generator;
    }
    else if (auto* application = dynamic_cast<IAppModel*> (model))
    {
        if (appModel != nullptr)
            appModel->removeListener (this);
        appModel = application;
        appModel->addListener (this);
    }
    // Registering reports only later changes, so the present values are read once here.
    modelChanged (model);
}

void CMainComponent::modelChanged (IDataModel* model)
{
    juce::var value;
    // The null test is needed because windowModel is null until one is set, and a null model would
    // then compare equal to it. The property counts only when getProperty answers ok.
    if (model != nullptr && model == windowModel && model->getProperty (IWindowModel::showTabBar, value) == IDataModel::ok)
        setTabBarVisible ((bool) value);
    if (model != nullptr && model == appModel
        && model->getProperty (IAppModel::stopRunningMeasurementsOnTabChange, value) == IDataModel::ok)
        stopMeasurementsOnTabChange = (bool) value;
}

//==============================================================================
void CMainComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    int top = 0;
    if (tabBar != nullptr && tabBar->isVisible())
    {
        tabBar->setBounds (0, 0, w, tabBarHeight);
        top = tabBarHeight;
    }
    // Height kept free at the bottom for the command bar. When the bar is hidden this is 0, and
    // the view reaches the lower edge.
    const int c = userBar.isVisible() ? userBarSpace : 0;

    if (liveView != nullptr && liveView->getParentComponent() == this)
        liveView->setBounds (0, top, w, h - c - top);
    else if (impulseView != nullptr && impulseView->getParentComponent() == this)
        impulseView->setBounds (0, top, w, h - c - top);

    // Pinned to the top right corner; it moves down by tabBarHeight while the tab bar is shown.
    if (soundLevel != nullptr && soundLevel->isVisible())
        soundLevel->setBounds (w - ISoundLevelControl::preferredWidth - readoutMargin, top + readoutMargin,
                               ISoundLevelControl::preferredWidth, ISoundLevelControl::preferredHeight);

    // With the bar hidden c is 0 and c - readoutMargin would be negative, so jmax holds the height
    // at 0.
    userBar.setBounds (readoutMargin, h - c, w - 2 * readoutMargin, juce::jmax (0, c - readoutMargin));
}

// Gives the view the same area as resized does; the two calculations must stay in step, or the
// view would jump at the next window resize.
void CMainComponent::placeModeView (juce::Component& view)
{
    const int top = tabBar != nullptr && tabBar->isVisible() ? tabBarHeight : 0;
    const int c = userBar.isVisible() ? userBarSpace : 0;
    view.setBounds (0, top, getWidth(), getHeight() - c - top);
    addAndMakeVisible (view);
    // Behind the floating readout.
    if (soundLevel != nullptr)
        soundLevel->toFront (false);
    view.repaint();
    repaint();
    // setBounds calls resized only when the size changes. A view that returns to an unchanged
    // window would otherwise keep the layout it had when it was removed.
    view.resized();
}

void CMainComponent::showLiveView()
{
    if (mode != liveMode)
    {
        mode = liveMode;
        commandStatesChanged();
    }
    // Switched at once: a nested message loop here could run a mode command, a window close
    // or a tab deletion inside the switch.
    if (impulseView->getParentComponent() == this)
    {
        impulseView->setVisible (false);
        removeChildComponent (impulseView.get());
    }
    // The cache learns of the mode only when the view is really put in place, so asking for the
    // mode already shown records nothing.
    if (liveView->getParentComponent() != this)
    {
        placeModeView (*liveView);
        tabViewCache->setMode (TabViewCache::liveMode);
    }
}

void CMainComponent::showImpulseView()
{
    // The solo plot hides the live view's bars; it is left while that view is still in place.
    liveView->leaveSoloPlot();
    if (mode != impulseMode)
    {
        mode = impulseMode;
        commandStatesChanged();
    }
    if (liveView->getParentComponent() == this)
    {
        liveView->setVisible (false);
        removeChildComponent (liveView.get());
    }
    if (impulseView->getParentComponent() != this)
    {
        placeModeView (*impulseView);
        tabViewCache->setMode (TabViewCache::impulseMode);
    }
}

// The impulse view counts as standard whatever layout the live view behind it has.
bool CMainComponent::isStandardView()
{
    if (mode == impulseMode)
        return true;
    return liveView != nullptr && liveView->isStandardLayout();
}

// The layout belongs to the live view, so the impulse view is left first. Passing false builds the
// multi-spectrum layout, or rebuilds it if it is already shown.
void CMainComponent::setStandardView (bool standard)
{
    if (mode == impulseMode)
        showLiveView();
    liveView->setMultiSpectrumMode (standard);
    tabViewCache->setStandardView (standard);
    viewModel->setProperty (IViewModel::plotButtons, standard);
    viewModel->setProperty (IViewModel::plotButtonsSecond, standard);
    viewModel->setStandardLayout (standard);
    // The live impulse button needs both the standard layout and a window that is not bound to an
    // API connection.
    viewModel->setProperty (IViewModel::liveImpulseButton, standard && ! isApiConnectionBound());
}

bool CMainComponent::isDataBarVisible()
{
    return liveView != nullptr && liveView->isDataBarVisible();
}

void CMainComponent::setDataBarVisible (bool show)
{
    if (liveView != nullptr)
        liveView->setDataBarVisible (show);
}

// Follows the live view's own mode, not this component's: responseMode gives the transfer-function
// bar, spectrumMode and noMode give the spectrum bar. The bar is returned even while hidden.
juce::Component* CMainComponent::findDataBar() const
{
    if (liveView == nullptr)
        return nullptr;
    if (liveView->getMode() == CLiveComponent::responseMode)
        return &liveView->getResponseDataBar();
    return &liveView->getSpectrumDataBar();
}

int CMainComponent::getDataBarWidth()
{
    auto* bar = findDataBar();
    return bar != nullptr ? bar->getWidth() : -1;
}

void CMainComponent::setDataBarWidth (int width)
{
    auto* bar = findDataBar();
    // Widths below the minimum are dropped, not clamped. This also covers the -1 that
    // getDataBarWidth returns without a bar, as long as the minimum is not negative.
    if (bar == nullptr || width < minimumDataBarWidth)
        return;
    bar->setSize (width, bar->getHeight());
    liveView->resized();
}

juce::String CMainComponent::getDataBarState()
{
    return liveView != nullptr ? liveView->getDataBarState() : juce::String();
}

void CMainComponent::setDataBarState (const juce::String& state)
{
    if (liveView != nullptr)
        liveView->setDataBarState (state);
}

void CMainComponent::setUserBarVisible (bool show)
{
    liveView->leaveSoloPlot();
    userBar.setVisible (show);
    resized();
    tabViewCache->setUserBarVisible (show);
    const auto direction = show ? commandBarShownDirection : commandBarHiddenDirection;
    // Both views have their own arrow for the same bar, so both are turned and the hidden view is
    // right when it comes back.
    liveView->getCommandBarButton().setDirection (direction);
    impulseView->getCommandBarButton().setDirection (direction);
    commandStatesChanged();
}

// Slots 0 to 8 can always be applied. From slot 9 on, the shown tab must still exist and hold at
// least one measurement: slot 8 passes on an empty tab, slot 9 does not.
bool CMainComponent::canApplyView (int slot)
{
    if (slot < 9)
        return true;
    auto* group = CDataMgr::getInstance()->findGroupByUuid (shownGroup.toString());
    return group != nullptr && ! group->getMeasurementIds().isEmpty();
}

GraphViewController* CMainComponent::getGraphViewController()
{
    if (mode == liveMode)
        return liveView.get();
    return impulseView.get();
}

//==============================================================================
void CMainComponent::setTabBarVisible (bool show)
{
    // A call that changes nothing returns before the solo plot is left. The tabBar test also
    // covers a model that arrives before initialise, when liveView is null as well.
    if (tabBar == nullptr || tabBar->isVisible() == show)
        return;
    liveView->leaveSoloPlot();
    tabBar->setVisible (show);
    resized();
}

void CMainComponent::toggleDataBar()
{
    liveView->leaveSoloPlot();
    liveView->setDataBarVisible (! liveView->isDataBarVisible());
    tabViewCache->captureDataBar();
    commandStatesChanged();
}

void CMainComponent::toggleControlBar()
{
    if (mode != liveMode)
        return;
    auto& controlBar = liveView->getControlBar();
    // Read before the solo plot is left, because leaving it may bring the bar back and would then
    // reverse the toggle.
    const bool shown = controlBar.isVisible();
    liveView->leaveSoloPlot();
    // The tab keeps wanting its readout while the control bar hides it.
    if (shown && tabViewCache->isSplMeterVisible() && soundLevel->isVisible())
        toggleSplMeter();
    liveView->getControlBarButton().setDirection (shown ? controlBarHiddenDirection : controlBarShownDirection);
    controlBar.setVisible (! shown);
    liveView->resized();
    tabViewCache->setControlBarVisible (! shown);
    // toggleSplMeter does nothing while the control bar is hidden. The readout is therefore folded
    // above, before the bar goes, and unfolded here, after it is back.
    if (! shown && tabViewCache->isSplMeterVisible() && ! soundLevel->isVisible())
        toggleSplMeter();
    commandStatesChanged();
}

void CMainComponent::toggleSplMeter()
{
    if (soundLevel == nullptr || ! liveView->getControlBar().isVisible())
        return;
    const bool show = ! soundLevel->isVisible();
    soundLevel->setVisible (show);
    // With the readout gone the control bar moves up and keeps only a margin at the top. Both
    // views get the offset, so a mode switch shows the same arrangement.
    const int offset = show ? ISoundLevelControl::preferredHeight + readoutGap : readoutMargin;
    liveView->setControlBarTopOffset (offset);
    impulseView->setControlBarTopOffset (offset);
    resized();
    commandStatesChanged();
}

void CMainComponent::setLiveIRVisible (bool show)
{
    // The live IR plot is the live view's: from the impulse view it would switch the data
    // manager's live impulse responses off and change the tab's wish.
    if (mode == liveMode)
        if (auto* controller = getGraphViewController())
        {
            controller->setLiveIRVisible (show, tabViewCache->getLiveIRType());
            tabViewCache->setLiveIRVisible (show);
            CChangeMsg message (CChangeMsg::kindConfiguration);
            message.setValue ("NumPlots", {});
            ChangeMessageHub::getInstance()->sendChangeMessage (message);
        }
    // Also when nothing changed: "Live IR" may have been switched to a state the view refused.
    showLiveImpulseState();
}

// Publishes what is really shown rather than what was asked for, so a refused request sets the
// button back.
void CMainComponent::showLiveImpulseState()
{
    if (viewModel != nullptr)
        viewModel->setProperty (IViewModel::liveImpulseShown, isLiveImpulsePlotShown());
}

void CMainComponent::closeWindow()
{
    // Kept as the last step, so a listener that destroys the window in this callback leaves no
    // member access after it.
    if (listener != nullptr)
        listener->windowCloseRequested (window);
}

void CMainComponent::showSignalGeneratorDialog()
{
    CSignalGeneratorDlg::show (this);
}

void CMainComponent::plotLayoutChanged()
{
    tabViewCache->captureLayout();
}

void CMainComponent::verifyLiveIRPlot()
{
    // Started before the window was bound to a remote server, it has nothing to put back.
    if (! isApiConnectionBound())
        tabViewCache->verifyLiveIRPlot();
}

//==============================================================================
void CMainComponent::configurationRequested (ConfigurableComponent*, const juce::StringPairArray& properties)
{
    if (listener == nullptr)
        return;
    // The first match decides, in the order options page, generator, I/O configuration,
    // configurator. For example, optionsTab "2" opens page 2 even if other keys are present, while
    // an empty optionsTab falls through to the next test.
    if (const auto page = properties.getValue ("optionsTab", {}); page.isNotEmpty())
        listener->showOptions (page.getIntValue());
    else if (properties.containsKey ("signalGenerator"))
        showSignalGeneratorDialog();
    else if (properties.containsKey ("ioConfig"))
        listener->showIOConfiguration();
    else
        listener->showConfigurator (properties.getValue ("groupName", {}), properties.getValue ("measurementName", {}));
}

//==============================================================================
void CMainComponent::focusGained (FocusChangeType)
{
    // Focus is passed on to the shown view's active graph, so keys work there at once. When the
    // graph takes it, this component loses focus again and focusLost runs.
    if (auto* controller = getGraphViewController())
        if (auto* graph = controller->getGraphMgr().findGraph ("ActiveGraph"))
        {
            graph->activateDefaultPlot();
            graph->grabKeyboardFocus();
        }
    if (listener != nullptr)
        listener->mainWindowActivated (window);
}

void CMainComponent::focusLost (FocusChangeType cause)
{
    if (liveView != nullptr)
        liveView->focusLost (cause);
}

//==============================================================================
void CMainComponent::ViewControlListenerVantor::showSpectrumPlots (CViewCtrl*) { owner.runCommand (spectrumLayoutCommand); }
// Layout and mode buttons run commands instead of calling the view, so they take the same path as
// any other trigger of those commands. The decay and plot count buttons below act on the view
// directly.
void CMainComponent::ViewControlListenerVantor::showTransferPlots (CViewCtrl*) { owner.runCommand (transferLayoutCommand); }
void CMainComponent::ViewControlListenerVantor::showImpulseMode (CViewCtrl*) { owner.runCommand (impulseModeCommand); }
void CMainComponent::ViewControlListenerVantor::showRealTimeMode (CViewCtrlIR*) { owner.runCommand (realTimeModeCommand); }
void CMainComponent::ViewControlListenerVantor::showDecayMarkers (CViewCtrlIR*) { owner.impulseView->setImpulseDecayOverlay (true); }
void CMainComponent::ViewControlListenerVantor::hideDecayMarkers (CViewCtrlIR*) { owner.impulseView->setImpulseDecayOverlay (false); }
void CMainComponent::ViewControlListenerVantor::showTimeIntegration (CViewCtrlIR*) { owner.impulseView->setImpulseDecayOnly (true); }
void CMainComponent::ViewControlListenerVantor::hideTimeIntegration (CViewCtrlIR*) { owner.impulseView->setImpulseDecayOnly (false); }
// The impulse graph shows the master plot above the plots the buttons count.
void CMainComponent::ViewControlListenerVantor::showTwoImpulsePlots (CViewCtrlIR*) { owner.impulseView->setNumPlots (2); }
void CMainComponent::ViewControlListenerVantor::showThreeImpulsePlots (CViewCtrlIR*) { owner.impulseView->setNumPlots (3); }

// The live view block's buttons: the impulse view counts its plots with its own block.
void CMainComponent::ViewControlListenerVantor::showOnePlot (CViewCtrl*)
{
    // In impulse mode getGraphViewController returns the impulse view, so without the mode test
    // this button would change that view's plot count.
    if (auto* controller = owner.getGraphViewController(); controller != nullptr && owner.mode == liveMode)
        controller->setNumPlots (1);
}

void CMainComponent::ViewControlListenerVantor::showTwoPlots (CViewCtrl*)
{
    if (auto* controller = owner.getGraphViewController(); controller != nullptr && owner.mode == liveMode)
        controller->setNumPlots (2);
}
