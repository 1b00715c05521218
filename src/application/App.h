#pragma once

#include "api/ClientSession.h"
#include "ui/api/ConnectionController.h"
#include "app/AppModel.h"
#include "app/CLookAndFeel.h"
#include "app/ColorSchemeController.h"
#include "app/DataFolderLock.h"
#include "app/IInputMetersModel.h"
#include "app/IUpdateController.h"
#include "app/TimerProxy.h"
#include "audio/CDAMgr.h"
#include "ui/audio/IInputMeterWindow.h"
#include "spl/SPLEngine.h"
#include "ui/spl/SPLHistoryController.h"
#include "ui/spl/BroadbandMeterController.h"
#include "ui/configurator/Configurator.h"
#include "ui/configurator/ConfiguratorController.h"
#include "ui/controlbar/commands/CommandBarController.h"
#include "ui/main/CMainComponent.h"
#include "ui/main/WindowController.h"
#include "ui/main/window/WorkflowController.h"
#include "ui/widgets/InputPrompt.h"
#include "ui/widgets/IconFactory.h"
#include "AppCommandTable.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

class CAPIMgr;
class CMainWindow;
class GraphOptionsModel;
class GlobalSignalGeneratorModel;
class TraceDirectoryModel;
class UpdateController;

/** The application object and the root of ownership of the program.

    A single instance runs at a time; a second start exits at once. Start-up is a chain of
    short steps on the message thread, each started by a one-shot timer, so the splash
    paints and the message loop keeps running between them: after 1000 ms the localisation
    file is checked, then the data folder is write-tested with "permissionsTest", then the
    colour schemes of "Skins" load, then the configuration store loads, the application model
    and its children are restored (re-selecting the stored colour scheme) and the main window
    opens. A failed check shows its alert and start-up goes on when it is closed.

    Every change of the application model, the input-meters model or the trace directory model
    replaces that model's section in the in-memory configuration; shutdown() writes the
    configuration file. The trace directory model (a child of the application model) watches
    the trace library from construction; at shutdown it writes its index files. */
class App : public juce::JUCEApplication,
            private CDAMgr::Listener,
            private IColorSchemeController::Listener,
            private IDataModel::Listener,
            private IUpdateController::Listener,
            private BroadbandMeter::IController::Listener,
            private SPLHistory::IController::Listener,
            private Configurator::Listener,
            private ConfiguratorController,
            private IChangeMessageListener,
            private WindowController::Listener,
            private InputPrompt::Listener,
            private CMainComponent::Listener,
            private juce::ComponentListener,
            private CommandBar::Controller::Listener,
            public IConnectionController::Listener
{
public:
    App();
    ~App() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    /** One instance per data folder (DataFolderLock), not one per machine: the framework's
        own lock would keep other users, and instances with a HOME of their own, from running. */
    bool moreThanOneInstanceAllowed() override { return true; }
    /** Takes the data folder's lock; without it the program ends at once, like a second
        instance always did, and its shutdown touches nothing. */
    bool initialiseApp() override;

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String&) override {}
    void systemRequestedQuit() override;

    /** Closes the SPL history window when it is open; otherwise opens it centred on the main
        window, or on the main display when there is none. */
    void toggleSPLHistoryWindow();

    /** Shows or hides the "SPL Meters" window; without meters (and no maximum-average display
        of a calibrated meter) tells the user to configure them instead. */
    void toggleSPLMeterWindow();

    /** Opens the Configurator on "SPL Config", modal without blocking; it deletes itself when
        it closes. */
    void showSPLConfig();
    /** Opens a Configurator on "I-O Config", modal without blocking; the completion (owned from
        now on, may be null) gets its modal result. */
    void showIOConfig (juce::ModalComponentManager::Callback* completion = nullptr) override;
    /** The Configurator on "Measurement Config" with the tab and, when given, the measurement
        selected; the completion as above. */
    void showConfigurator (const juce::String& groupName, const juce::String& measurementName,
                           juce::ModalComponentManager::Callback* completion);

    /** True unless an input source that is not ignored is on a device the device manager knows
        and has a channel that is not ignored. */
    bool noInputsAvailable() const;
    /** Shows or hides the input-meter window; without usable inputs offers "I-O Config" first
        and opens the meters when it closes with inputs. */
    void toggleInputMeters();
    /** Turns the shown input meters between vertical and horizontal; nothing while hidden. */
    void toggleInputMeterOrientation();

    /** Opens the "Options" dialog on a page (COptions::PageId: 0 General, 1 Skin, 2 Spectrum,
        3 Transfer Function, 4 Impulse Response, 5 Delay, 6 Zoom, 7 API), without blocking. */
    void showOptions (int pageId) override;

    /** The application's own commands; the others go to the active main window's content.
        Options pages and the other commands others name are listed here; the whole list with
        names and keys is getAllCommands'. */
    enum CommandIds
    {
        helpCommand = 8193,              // "Help" (F1): the help file, when one is installed
        aboutCommand = 8194,
        betaReadmeCommand = 8195,        // no document here: in no menu, does nothing
        measurementConfigCommand = 9039, // the Configurator on the active window's tab (Alt+G)
        manageConfigurationsCommand = 8208,
        ioConfigCommand = 9037,          // the Configurator on "I-O Config" (Alt+A)
        splMetersCommand = 8997,         // "SPL Meters": shows or hides it (key E)
        splConfigCommand = 8998,         // the Configurator on "SPL Config" (Shift+Ctrl+E)
        amplitudeCalibrationCommand = 8210,
        splMeterCommand = 8212,          // brings the SPL meter window to the front
        inputMeterWindowCommand = 8227,  // brings the input-meter window to the front
        splHistoryWindowCommand = 8228,  // brings the SPL history window to the front
        bringAllToFrontCommand = 8213,
        commandBarConfigCommand = 8999,  // the "Command Bar Configuration" dialog
        newWindowCommand = 8218,
        duplicateWindowCommand = 8221,
        targetCurveImportCommand = 8211,
        peakHoldCommand = 9006,          // every graph's peak-hold curve (key P)
        clientWindowCommand = 9048,      // connects to another instance's server (Alt+R)
        checkForUpdatesCommand = 9049,
        cycleSkinCommand = 9215,         // the next colour scheme, wrapping (Shift+Ctrl+X)
        inputMetersCommand = 9472,       // shows or hides the input meters (Shift+E)
        inputMeterOrientationCommand = 9473,
        splHistoryCommand = 9483         // shows or hides the SPL history window (Alt+H)
    };
    /** Beside the executable (installed from resources/); "Help" opens it with the desktop's
        handler. */
    static inline const juce::String helpFileName { "Vantor8.html" };

    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override;
    bool perform (const InvocationInfo& info) override;

private:
    using AppProxy = TimerProxy<App>;

    /** The active window shows a remote server's tabs. */
    bool isClientWindowActive();
    /** What the commands' states and the window and skin items follow now. */
    AppCommandState getCommandState();
    void showHelp();
    /** One About box at a time; a second request brings it to the front. */
    void showAbout();
    /** Every top-level window to the front, the first one on top with the keyboard focus. */
    void bringAllToFront();
    /** The data manager's spectrum peak hold inverted, and every graph's peak-hold curves
        with it. */
    void togglePeakHold();

    /** A timer that calls a static routine on every tick. */
    class StaticBaseProxy : public juce::Timer
    {
    public:
        StaticBaseProxy (void (*routineToCall)(), int intervalMs) : routine (routineToCall) { startTimer (intervalMs); }
        void timerCallback() override { routine(); }

    private:
        void (*routine)();
    };

    /** Quits through systemRequestedQuit on the next turn of the message loop. */
    struct QuitProxy : AppProxy
    {
        explicit QuitProxy (App& app) : AppProxy (app, &App::systemRequestedQuit) {}
    };

    void scheduleStep (void (App::*step)(), int delayMs = 1);
    /** The active main window's content follows the application's own commands. */
    juce::ApplicationCommandTarget* getNextCommandTarget() override;

    // IChangeMessageListener: the windows and their tabs follow the groups.
    void changeMessageReceived (const CChangeMsg& message) override;

    // WindowController::Listener: a new window gets the models, the icons and this listener.
    void windowCreated (CMainWindow& window) override;

    // CMainComponent::Listener
    void mainWindowActivated (CMainWindow& window) override;
    /** Closing the last window quits; otherwise the window's tabs move to another window or
        are deleted, as the user answers (or once told to stop asking). */
    void windowCloseRequested (CMainWindow& window) override;
    /** The "Rename Window" prompt; a name another window has is refused. */
    void promptRenameWindow (CMainWindow& window) override;
    /** A new window with a copy of every tab of the active window; the copy of its shown tab
        is shown. */
    void duplicateActiveWindow();
    void promptFinished (InputPrompt& prompt) override;
    /** The closing window's tabs go to another window, or are deleted with their groups. */
    void closeWindowTabs (const juce::String& windowName, bool deleteTabs);
    void showConfigurator (const juce::String& groupName, const juce::String& measurementName) override;
    void showIOConfiguration() override;
    void showSplConfiguration() override { showSPLConfig(); }
    /** The first-run guidance, once per process, when the splash goes. */
    void startWorkflow();
    void openTabInNewWindow (const juce::String& groupName) override;
    void checkLocalisation();
    void checkDataFolderPermissions();
    void loadColourSchemes();
    void completeStartup();
    void restoreInputMeters();
    void restoreTraceDirectoryModel();
    void showSplashScreen();
    void hideSplashScreen();
    void installQuitSignalHandler();
    void removeQuitSignalHandler();

    void colorSchemeChanged (const juce::String& schemeName) override;
    /** A device that disappears leaves the SPL engine's assessment and logging, and its
        running measurements stop (the user is told once). */
    void deviceAdded (const juce::String&) override {}
    void deviceRemoved (const juce::String& fullName) override;
    void modelChanged (IDataModel* model) override;

    /** "Check For Updates...": the updater is made on first use and kept. */
    void checkForUpdates();
    void updateInstallerStarted() override;
    IInputMetersModel* findInputMetersModel();
    /** Opens the input-meter window when the model says visible and none is open. */
    void openInputMeterWindow (IInputMetersModel& model);
    TraceDirectoryModel* findTraceDirectoryModel();
    void restoreGraphOptions();
    void createSignalGeneratorModel();
    void storeAndDeleteSignalGeneratorModel();
    /** Gives the application model's decimal-mark choice to the SPL logs. */
    void pushDecimalComma();
    void storeAndDeleteSplEngine();
    void storeAndDeleteSplHistory();
    /** Makes the SPL meter controller on the engine, with its devices, command manager and icons. */
    void createMeterController();
    /** The meter window's history button. */
    void splHistoryRequested() override { toggleSPLHistoryWindow(); }
    /** The SPL options page's "Calibrate": the calibration dialog of the meter's channel. */
    void calibrationRequested (const juce::String& sourceName, const juce::String& channelName) override;
    /** The meter window's and the history window's "SPL Config". */
    void splConfigRequested() override { showSPLConfig(); }
    /** Turns an open Configurator to "I-O Config"; opens one when none is open. */
    void ioConfigRequested() override;
    /** A new Configurator centred on the main window, or where the user left the last one
        when that place is still on the screens; not yet shown. Null without a meter controller. */
    Configurator* createConfigurator();
    /** Shows the Configurator modally (without blocking) on a tab; it deletes itself when it
        closes, after the completion (may be null) got its result. */
    void runConfigurator (int tabIndex, juce::ModalComponentManager::Callback* completion);
    /** Writes the configuration the Configurator's pages changed. */
    void configuratorClosing() override;
    void featureNotAvailable() override;
    void toggleSPLHistoryRequested() override { toggleSPLHistoryWindow(); }
    void calibrationRequested (const juce::String& deviceName, const juce::String& channelName,
                               juce::ModalComponentManager::Callback* callback) override;
    /** A Configurator that goes leaves its place under "Global"/"ConfiguratorLocation". */
    void componentBeingDeleted (juce::Component& component) override;

    void storeAndStopMeterController();

    /** The command bar with its ten default buttons, or the stored ones; every window shows them. */
    void restoreCommandBar();
    /** Gives the command bar's buttons to every window's user bar. */
    void applyUserBars();
    void applyUserBar (CMainComponent& content);
    /** Every main window's content, in the controller's order. */
    void forEachMainComponent (const std::function<void (CMainComponent&)>& action);
    /** The dialog changed the buttons: every window shows them, the section is replaced. */
    void commandBarChanged() override;
    /** The SPL and clock area of a main window meters through the engine, on the window's
        model, and sends "Calibrate" to the calibration dialog. */
    void connectSoundLevelArea (CMainComponent& content);

    // ConfiguratorController
    void showMeasurementConfig (juce::ModalComponentManager::Callback* completion) override;
    void promptRestoreDefaults() override;
    void scheduleRestartInPlace() override;
    void storeConfiguration() override;
    void scheduleClearConfiguration() override;
    /** Empties what describes the measurement set-up while the program runs: the windows'
        section, tabs, sources and destinations (back to one per device), the meters, the SPL
        engine, the input meters and the windows' remembered views. Writes no file. */
    void clearConfiguration();
    /** Quits without writing the working configuration; once the single-instance lock is
        released at exit, the program is started again as a new process. */
    void restartInPlace();

    // Destroyed in reverse order: the proxies first, the application model last.
    std::unique_ptr<AppModel> appModel;
    GraphOptionsModel* graphOptions = nullptr;   // a child of the application model
    // A child of the application model from start-up to shutdown (it lives on the engine).
    GlobalSignalGeneratorModel* signalGeneratorModel = nullptr;
    std::unique_ptr<juce::SplashScreen> splash;
    bool discardOnRestart = false;
    bool startupCompleted = false;   // the windows and models hold the stored set-up
    bool listeningToDevices = false;
    CLookAndFeel lookAndFeel;
    std::unique_ptr<ColorSchemeController> colourSchemes;
    std::unique_ptr<IconFactory> iconFactory;
    std::unique_ptr<WindowController> windowController;
    std::unique_ptr<SPLEngine> splEngine;
    // Made on the engine at start-up; goes before it at shutdown.
    std::unique_ptr<SPLHistory::Controller> splHistory;
    std::unique_ptr<BroadbandMeter::Controller> meterController;   // works on splEngine
    std::unique_ptr<CommandBar::Controller> commandBar;   // made at start-up, stored at shutdown
    juce::Component::SafePointer<Configurator> configurator;   // deletes itself when it closes
    // The window deletes itself when it closes.
    juce::Component::SafePointer<IInputMeterWindow> inputMeterWindow;
    juce::Component::SafePointer<juce::Component> aboutWindow;   // deletes itself when closed
    std::unique_ptr<UpdateController> updater;
    std::unique_ptr<CAPIMgr> apiManager;
    std::unique_ptr<DataFolderLock> instanceLock;

    /** "Client Window...": the connect dialog of the connection controller made on first use. */
    void showClientConnection();
    void connectionEstablished (std::unique_ptr<IApiConnection> connection) override;
    /** The session's window "Client Window": marked remote (it takes no tabs of others) and
        given the server's generator, in front. */
    void bindClientWindow();
    /** Ends the session (its tabs go, its connection closes); its window keeps no part of it. */
    void endClientSession();
    /** On the SPL readout of the client window (nothing while there is none). */
    void showOnClientWindow (const juce::String& text);
    std::unique_ptr<IConnectionController> connectionController;
    std::unique_ptr<ClientSession> clientSession;
    std::unique_ptr<AppProxy> stepProxy;
    std::unique_ptr<AppProxy> clearProxy;
    std::unique_ptr<WorkflowController> workflow;
    bool workflowStarted = false;
    std::unique_ptr<QuitProxy> quitProxy;
    std::unique_ptr<StaticBaseProxy> frameworkQuitProxy;
    int quitSignalPipe[2] { -1, -1 };

    JUCE_DECLARE_NON_COPYABLE (App)
};
