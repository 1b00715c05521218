#pragma once

#include "app/ChangeMessageHub.h"
#include "app/ComponentEx.h"
#include "app/IModeledObject.h"
#include "app/TimerProxy.h"
#include "ui/controlbar/BarController.h"
#include "ui/controlbar/panels/CViewCtrl.h"
#include "ui/controlbar/panels/CViewCtrlIR.h"
#include "ui/main/CLiveComponent.h"
#include "ui/main/widgets/CTabButtonBar.h"
#include "ui/main/widgets/UserBar.h"
#include "ui/main/ViewAdjuster.h"
#include "ui/widgets/ConfigurableComponent.h"

#include <memory>

class CImpulseComponent;
class CLiveComponent;
class IApiConnection;
class CMainWindow;
class IAppModel;
class IIconFactory;
class ISignalGeneratorModel;
class ISoundLevelControl;
class IWindowModel;
class TabViewCache;
class ViewModel;

/** The content of one main window: the tab bar at the top, one of the two mode views (the
    live view or the impulse-response view) below it, the SPL readout floating at the top
    right and the user bar along the bottom. It heads the window's command chain (then the
    readout, the live view, the impulse view), reads and applies the window's view state for
    the tab view cache as its ViewAdjuster, and turns tab-bar gestures into requests to the
    data manager. A tab is a measurement group of the data manager.

    Built in two steps by its window: the constructor, then initialise(). The tab list comes
    from whoever keeps the window's tabs (setTabs); the tab to show from the data manager's
    "GroupActivated" announcement (activateTab). Message thread; change messages arriving on
    another thread are posted to it. */
class CMainComponent : public ComponentEx,
                       public juce::ApplicationCommandTarget,
                       public IChangeMessageListener,
                       public CTabButtonBar::Listener,
                       public ConfigurableComponent::Listener,
                       public ViewAdjuster,
                       public BarController::Listener,
                       public IModeledObject,
                       public IDataModel::Listener,
                       public CLiveComponent::Listener
{
public:
    /** The application's side of a main window. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** The window's content took the keyboard focus. */
        virtual void mainWindowActivated (CMainWindow& window) = 0;
        /** The user closes the window (its close button or a command). */
        virtual void windowCloseRequested (CMainWindow& window) = 0;
        /** The user asks to give the window another name. */
        virtual void promptRenameWindow (CMainWindow& window) = 0;
        /** A panel's options button: the Options dialog on that page. */
        virtual void showOptions (int pageId) = 0;
        /** A measurement's or a panel's settings button: the Configurator for that tab and
            measurement (either may be empty). */
        virtual void showConfigurator (const juce::String& groupName, const juce::String& measurementName) = 0;
        /** The Configurator on its I-O page. */
        virtual void showIOConfiguration() = 0;
        /** The Configurator on its SPL page, where SPL and Leq are set. */
        virtual void showSplConfiguration() = 0;
        /** The tab menu's "Move To Window": the tab moves into a new window. */
        virtual void openTabInNewWindow (const juce::String& groupName) = 0;
    };

    /** The window's commands that others name; the whole list is getAllCommands'. */
    enum CommandIds : int
    {
        spectrumLayoutCommand = 9002,
        transferLayoutCommand = 9003,
        impulseModeCommand = 9035,
        realTimeModeCommand = 9036,
        tabBarCommand = 8996,
        newTabCommand = 8219,
        renameWindowCommand = 8222,
        closeWindowCommand = 8223,
        dataBarCommand = 8993,
        splMeterCommand = 9000,
        controlBarCommand = 8995,
        commandBarCommand = 8994
    };

    enum Mode : int { liveMode = 1, impulseMode = 2 };

    static constexpr int tabBarHeight = 28, userBarSpace = 60, readoutMargin = 10, readoutGap = 15;
    static constexpr int initialWidth = 900, initialHeight = 600;
    static constexpr int minimumDataBarWidth = 160;
    static inline const juce::String newTabName { "new tab" };
    static inline const juce::String emptyTabNameText { "Please specify a name for the tab." };
    static inline const juce::String takenTabNameText {
        "A tab with this name already exists.  Please specify a unique name for the tab." };
    static inline const juce::String deleteTabQuestion { "Are you sure you want to delete this tab?" };
    static constexpr int bubbleMilliseconds = 5000;

    explicit CMainComponent (CMainWindow& window);
    ~CMainComponent() override;

    /** Builds the children and schedules showing the window's tab 1 ms later. */
    void initialise();

    void setListener (Listener* newListener) noexcept { listener = newListener; }
    void setUserBarCommands (const juce::Array<juce::CommandID>& commandIds, const juce::StringArray& texts);
    void getUserBarCommands (juce::Array<juce::CommandID>& commandIds, juce::StringArray& texts) const;
    /** Not owned; passed on to the live view. */
    void setIconFactory (IIconFactory* factory);

    //==============================================================================
    // Tabs
    /** Shows the tab of that group; nothing for a name the data manager does not know. */
    void activateTab (const juce::String& groupName);
    /** The window's tabs in order, as group uuid (text) -> group name. */
    void setTabs (const juce::StringPairArray& tabs);
    /** The name of the group the window shows; "" when there is none. */
    juce::String getCurrentTabName() const;
    /** The same, as last shown or renamed, for callers on any thread (it takes no lock of the
        data manager). */
    juce::String getSelectedTabName() const;
    /** A new tab with a unique name derived from "new tab", shown and opened for renaming. */
    void newTab();
    /** A copy of that tab under a unique name, shown and opened for renaming. */
    void duplicateTab (const juce::String& sourceName);
    /** Shows the mode and the tab the window's tab view cache remembers, else the first tab. */
    void restoreActiveTab();
    /** Stores what each tab of the window looks like under the window's name, for a window of
        that name made later (also before this one is deleted). */
    void writeTabViews();

    //==============================================================================
    // Bars and modes
    void setTabBarVisible (bool show);
    void toggleDataBar();
    /** Live view only. Hiding the control bar hides the SPL readout the tab wants; showing it
        brings the readout back. */
    void toggleControlBar();
    /** Only while the live view's control bar shows; the tab's record is not touched. */
    void toggleSplMeter();
    void setLiveIRVisible (bool show);
    void closeWindow();
    void showSignalGeneratorDialog();
    /** User view slot 0-9 (key (slot + 1) mod 10); slot 9, the multi-spectrum view, needs a
        running measurement in the shown tab, else a warning says so and nothing changes. */
    void selectUserView (int slot);
    /** Stores the shown plot layout as user view preset of that slot (0-8; -1 the first free
        one) after asking for its name; the multi-spectrum layout is refused with a warning. */
    void captureIntoUserView (int slot);
    /** Whether a measurement of the shown tab runs. */
    bool isTabMeasuring() const;
    /** A new measurement of the kind the command names (8974 spectrum, 8975 transfer
        function, 8224 / 8225 their averages, 8976 a pair) in the shown tab; nothing while a
        remote server is bound or without a shown tab. */
    void newMeasurement (juce::CommandID command);

    //==============================================================================
    // Remote server
    /** Binds the window to a remote server's connection, or unbinds it (null). The window
        shares the connection with the client session that feeds its tabs. While bound, the
        commands that would change the server's tabs or measurements are disabled, the tabs of
        the server's groups (data-manager names "R:x") show as "x" and can be neither edited
        nor dragged onto another window, the panels open no local settings dialogs, and the
        live view has no live impulse response. */
    void setApiConnection (std::shared_ptr<IApiConnection> connection);
    bool isApiConnectionBound() const noexcept { return apiConnection != nullptr; }
    int getMode() const noexcept { return mode; }

    CMainWindow& getWindow() noexcept { return window; }
    CLiveComponent* getLiveView() const noexcept { return liveView.get(); }
    CImpulseComponent* getImpulseView() const noexcept { return impulseView.get(); }
    CTabButtonBar* getTabBar() const noexcept { return tabBar.get(); }
    ISoundLevelControl* getSoundLevelControl() const noexcept { return soundLevel.get(); }
    UserBar& getUserBar() noexcept { return userBar; }
    TabViewCache& getTabViewCache() noexcept { return *tabViewCache; }
    ViewModel& getViewModel() noexcept { return *viewModel; }

    //==============================================================================
    // ViewAdjuster
    void showLiveView() override;
    bool isLiveView() override { return mode == liveMode; }
    void showImpulseView() override;
    bool isImpulseView() override { return mode == impulseMode; }
    bool isStandardView() override;
    void setStandardView (bool standard) override;
    bool isDataBarVisible() override;
    void setDataBarVisible (bool show) override;
    int getDataBarWidth() override;
    void setDataBarWidth (int width) override;
    juce::String getDataBarState() override;
    void setDataBarState (const juce::String& state) override;
    void setUserBarVisible (bool show) override;
    bool canApplyView (int slot) override;
    GraphViewController* getGraphViewController() override;

    // IModeledObject, IDataModel::Listener
    void setModel (IDataModel* model) override;
    void modelChanged (IDataModel* model) override;

    // CLiveComponent::Listener: a data bar changed a trace of the graph.
    void plotLayoutChanged() override;

    // ConfigurableComponent::Listener
    void configurationRequested (ConfigurableComponent* source, const juce::StringPairArray& properties) override;

    // BarController::Listener
    void dataBarToggled() override { toggleDataBar(); }
    void controlBarToggled() override { toggleControlBar(); }
    void commandBarToggled() override { setUserBarVisible (! userBar.isVisible()); }

    // CTabButtonBar::Listener
    void tabSelected (CTabButtonBar& bar, int index) override;
    /** The tab at toIndex moves among the window's groups to that place, one place at a time
        in the data manager's order of all groups. */
    void tabMoved (CTabButtonBar& bar, int fromIndex, int toIndex) override;
    bool tabRenameRequested (CTabButtonBar& bar, int index, const juce::String& oldName, const juce::String& newName) override;
    void tabRenamed (CTabButtonBar& bar, int index, const juce::String& oldName, const juce::String& newName) override;
    void tabReceivedRightClick (CTabButtonBar& bar, int index, const juce::String& name) override;
    /** False while a remote server is bound. */
    bool canAcceptTab (CTabButtonBar& bar, const juce::String& name) override;
    void tabDroppedFromOtherBar (CTabButtonBar& bar, const juce::String& name, int index) override;

    // IChangeMessageListener
    void changeMessageReceived (const CChangeMsg& message) override;

    // juce::ApplicationCommandTarget
    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform (const InvocationInfo& info) override;

    // juce::Component
    void resized() override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;

    /** The tab menu's item ids. */
    enum TabMenuItem : int { deleteTabItem = 1, renameTabItem = 2, createTabItem = 3, copyTabItem = 4, moveToWindowItem = 5 };
    /** The tab menu for the bar's tabs: "Copy", "Create", "Delete", "Rename", and "Move To
        Window" only when the bar holds more than one tab. */
    static juce::PopupMenu makeTabMenu (int tabCount);
    /** What a tab menu item does to that tab. */
    void tabMenuItemChosen (int item, int index, const juce::String& name);
    /** Asked once the user confirmed deleting the tab: it leaves the bar and the data manager. */
    void deleteTabConfirmed (const juce::String& name);

private:
    /** Forwards the live view's view block to the main component. */
    class ViewControlListenerVantor : public CViewCtrl::VantorListener,
                                      public CViewCtrlIR::Listener
    {
    public:
        explicit ViewControlListenerVantor (CMainComponent& ownerToTell) : owner (ownerToTell) {}
        void showSpectrumPlots (CViewCtrl*) override;
        void showTransferPlots (CViewCtrl*) override;
        void showOnePlot (CViewCtrl*) override;
        void showTwoPlots (CViewCtrl*) override;
        void showLiveIR (CViewCtrl*) override { owner.setLiveIRVisible (true); }
        void hideLiveIR (CViewCtrl*) override { owner.setLiveIRVisible (false); }
        void showImpulseMode (CViewCtrl*) override;
        void showDecayMarkers (CViewCtrlIR*) override;
        void hideDecayMarkers (CViewCtrlIR*) override;
        void showTimeIntegration (CViewCtrlIR*) override;
        void hideTimeIntegration (CViewCtrlIR*) override;
        void showTwoImpulsePlots (CViewCtrlIR*) override;
        void showThreeImpulsePlots (CViewCtrlIR*) override;
        void showRealTimeMode (CViewCtrlIR*) override;

    private:
        CMainComponent& owner;
    };

    using InitializeDefaultTabProxy = TimerProxy<CMainComponent>;
    using VerifyLirPlotProxy = TimerProxy<CMainComponent>;
    void verifyLiveIRPlot();

    void runCommand (juce::CommandID command);
    void showLayout (bool transfer);
    /** Shows the live impulse response beside a magnitude or phase plot, or hides it. */
    void toggleLiveIR();
    bool isLiveImpulsePlotShown();
    /** Tells the view model whether the live impulse plot is shown ("Live IR" shows it). */
    void showLiveImpulseState();
    /** needs: a mask of what the command needs (see the command table). */
    bool isCommandEnabled (int needs);
    bool isCommandTicked (juce::CommandID id);
    void placeModeView (juce::Component& view);
    /** The live view's data bar of its current layout. */
    juce::Component* findDataBar() const;
    void stopRunningMeasurements (const juce::String& groupName);
    /** A group's name as its tab shows it: a remote server's groups without "R:". */
    juce::String tabTextOf (const juce::String& groupName) const;
    /** The group a tab of that text shows. */
    juce::String groupNameOfTab (const juce::String& tabText) const;
    void commandStatesChanged();

    CMainWindow& window;
    // Made by initialise(); deleted in the order the destructor gives.
    std::unique_ptr<CLiveComponent> liveView;
    std::unique_ptr<CImpulseComponent> impulseView;
    std::unique_ptr<ISoundLevelControl> soundLevel;
    std::unique_ptr<CTabButtonBar> tabBar;
    UserBar userBar;
    IWindowModel* windowModel = nullptr;
    IAppModel* appModel = nullptr;
    ISignalGeneratorModel* signalGeneratorModel = nullptr;
    std::shared_ptr<IApiConnection> apiConnection;
    std::unique_ptr<ViewModel> viewModel;
    bool ignoreTabEvents = false;
    bool stopMeasurementsOnTabChange = true;
    juce::Uuid shownGroup = juce::Uuid::null();
    juce::StringPairArray tabList;
    juce::String selectedTabName;
    juce::SpinLock selectedTabLock;
    std::unique_ptr<TabViewCache> tabViewCache;
    int mode = liveMode;
    bool tabShown = false;
    Listener* listener = nullptr;
    std::unique_ptr<InitializeDefaultTabProxy> initializeDefaultTabProxy;
    std::unique_ptr<VerifyLirPlotProxy> verifyLirPlotProxy;
    std::unique_ptr<ViewControlListenerVantor> viewControlListener;

    JUCE_DECLARE_NON_COPYABLE (CMainComponent)
};
