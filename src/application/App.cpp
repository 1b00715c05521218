#include "App.h"

#include "api/CAPIMgr.h"
#include "app/CColorPool.h"
#include "app/ConfigKeys.h"
#include "app/ChangeMessageHub.h"
#include "app/ConfigStore.h"
#include "app/InputMetersModel.h"
#include "app/Localiser.h"
#include "app/SafeFiles.h"
#include "app/UpdateController.h"
#include "app/VantorConstants.h"
#include "audio/CDAMgr.h"
#include "audio/CVantorIOMgr.h"
#include "audio/GlobalSignalGeneratorModel.h"
#include "audio/SignalGeneratorEngine.h"
#include "ui/audio/CCalibrationDlg.h"
#include "data/CDataMgr.h"
#include "data/GeneratorDestinations.h"
#include "data/SourceRecord.h"
#include "ui/spl/BroadbandMeterWindow.h"
#include "traces/MicCorrectionCurveLibrary.h"
#include "traces/MicrophoneList.h"
#include "traces/TargetCurveLibrary.h"
#include "traces/WeightingCurveLibrary.h"
#include "commands/CCommandGainReport.h"
#include "commands/CommandFileChoosers.h"
#include "commands/CommandManager.h"
#include "ui/controlbar/panels/ISoundLevelControl.h"
#include "ui/library/TraceDirectoryModel.h"
#include "ui/main/CMainWindow.h"
#include "ui/main/SplashImage.h"
#include "ui/main/CViewMgr.h"
#include "ui/main/TabViewCache.h"
#include "ui/main/VantorMenuBarModel.h"
#include "WindowClosePrompt.h"
#include "ui/options/COptions.h"
#include "ui/widgets/BubbleMessage.h"
#include "ui/widgets/GraphOptionsModel.h"
#include "ui/widgets/OpenFileChooser.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace
{
float microphoneSensitivity (const juce::String& microphoneName)
{
    auto* microphones = MicrophoneList::getInstance();
    return microphones->getSensitivity (microphones->indexOf (microphoneName));
}

// Notify thread of the I/O service link: the report becomes a command on the message thread.
void postGainReport (const juce::String& deviceName, int channel, float gain, float fullScale)
{
    auto command = std::make_unique<CCommandGainReport>();
    command->set (deviceName, channel, gain, fullScale);
    getCommandManager().post (std::move (command));
}

const juce::String localisationMissingText {
    "The localization file is missing or out of date. Please contact customer support." };

// The write end of the pipe that turns SIGTERM / SIGINT into a quit on the message thread.
volatile int quitSignalWriteEnd = -1;

// The executable a restart starts again, resolved while the program still runs.
std::string relaunchPath;

// At exit, after the data folder's lock went with the application object: the program again, as a new
// process with an empty command line and this environment.
extern "C" void relaunchAtExit()
{
    if (relaunchPath.empty())
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    // Only the standard streams go with it.
    posix_spawn_file_actions_addclosefrom_np (&actions, 3);
    char* argv[] = { relaunchPath.data(), nullptr };
    pid_t pid = 0;
    ::posix_spawn (&pid, relaunchPath.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy (&actions);
}

// Ends every modal state, the topmost first, as the Escape key would: each is hidden before it
// goes, so that no child keeps the keyboard focus while the framework deletes it (a dialog deleted
// with its text editor focused took the program down), and a synchronous prompt's loop returns 0
// to the code that owns it, which deletes it. The framework deletes the dialogs handed to it once
// their callbacks have run. How many there were.
int endModalStates()
{
    auto& modalManager = *juce::ModalComponentManager::getInstance();
    const int count = modalManager.getNumModalComponents();
    for (int i = 0; i < count; ++i)
        if (auto* modal = modalManager.getModalComponent (0))
        {
            modal->setVisible (false);
            modal->exitModalState (0);
        }
    return count;
}

// The framework's quit once no modal state is left (a dialog's callback may open the next one),
// or after a second of trying: a logout does not wait for a dialog that keeps coming back.
void quitOnceModalStatesEnded()
{
    static int ticks = 0;
    if (endModalStates() == 0 || ++ticks >= 100)
        juce::JUCEApplicationBase::quit();
}

extern "C" void onQuitSignal (int)
{
    if (quitSignalWriteEnd >= 0)
    {
        const char byte = 1;
        [[maybe_unused]] auto written = ::write (quitSignalWriteEnd, &byte, 1);
    }
}
}

App::App()
    : appModel (std::make_unique<AppModel>()),
      colourSchemes (std::make_unique<ColorSchemeController> (lookAndFeel)),
      iconFactory (std::make_unique<IconFactory>()),
      windowController (std::make_unique<WindowController> (appModel->getModeWord())),
      apiManager (std::make_unique<CAPIMgr> (windowController.get()))
{
    windowController->setListener (this);
    appModel->addChildModel (new InputMetersModel());
    graphOptions = new GraphOptionsModel();
    appModel->addChildModel (graphOptions);
    graphOptions->addListener (this);
    // Its two scanner threads start now, on the default library root.
    appModel->addChildModel (new TraceDirectoryModel());
}

App::~App() = default;

const juce::String App::getApplicationName()    { return vantor::kProductTitle; }
const juce::String App::getApplicationVersion() { return vantor::getVersionText(); }

bool App::initialiseApp()
{
    instanceLock = std::make_unique<DataFolderLock> (vantor::getDataFolder());
    // On Linux the framework's own step is the base's (its override only adds the macOS menu).
    return instanceLock->isHeld() && juce::JUCEApplicationBase::initialiseApp();
}

void App::initialise (const juce::String&)
{
    // Mesa's software renderer (no graphics driver: a virtual machine, a remote desktop) starts a
    // rasteriser thread a core and wakes every one of them for each frame. A graph's frame is too
    // small to share out: a live transfer function at 1600 x 1000 costs the whole program about
    // 29 % of a core with four of them and 24 % with one, which still rasterises one frame while
    // the next is prepared (docs/developer/benchmarks.md). Before the first OpenGL context; a
    // user's own setting stands.
    setenv ("LP_NUM_THREADS", "1", 0);
    installQuitSignalHandler();
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    // Fonts resolved under the previous look-and-feel would keep their typeface.
    juce::Typeface::clearTypefaceCache();
    showSplashScreen();
    scheduleStep (&App::checkLocalisation, 1000);
}

void App::scheduleStep (void (App::*step)(), int delayMs)
{
    // Replacing the proxy deletes the one whose routine may be running now:
    // callers return straight after scheduling.
    stepProxy = std::make_unique<AppProxy> (*this, step, delayMs);
}

void App::checkLocalisation()
{
    if (Localiser::getInstance()->load())
        return checkDataFolderPermissions();

    Localiser::getInstance()->showAlertAsync (localisationMissingText,
                                              [this] { scheduleStep (&App::checkDataFolderPermissions); },
                                              false);
}

void App::checkDataFolderPermissions()
{
    colourSchemes->setListener (this);

    const auto dataFolder = vantor::getDataFolder();
    dataFolder.createDirectory();

    bool written = false;
    {
        // The temporary sibling is deleted when this scope ends, whether the write worked or not.
        juce::TemporaryFile probe (dataFolder.getChildFile ("permissionsTest"));
        juce::FileOutputStream out (probe.getFile());
        if (out.openedOk())
        {
            const juce::uint8 bytes[8] = { 15, 15, 15, 15, 15, 15, 15, 15 };
            written = out.write (bytes, sizeof (bytes));
            out.flush();
            written = written && out.getStatus().wasOk();
        }
    }

    if (written)
    {
        // Temporaries of saves that a crash or a kill cut short; no save runs yet.
        vantor::SafeFiles::removeStaleTemporaries (dataFolder);
        return scheduleStep (&App::loadColourSchemes);
    }

    Localiser::getInstance()->showAlertAsync ("Failed to create a file in directory " + dataFolder.getFullPathName()
                                                  + ". Please check folder permissions.",
                                              [this] { scheduleStep (&App::loadColourSchemes); },
                                              false);
}

void App::loadColourSchemes()
{
    // A legacy "default.xml" names the scheme once and is deleted at once: the choice goes
    // into the stored "appModel" section now (keeping its other settings), which the restore
    // of the model reads next, so that it is still the scheme at the next start.
    if (const auto legacyName = colourSchemes->loadSchemes(); legacyName.isNotEmpty())
    {
        if (auto* section = ConfigStore::getInstance()->findElement (appModel->getTypeName()))
            appModel->fromXml (section);
        appModel->setProperty (IAppModel::colorSchemeName, legacyName);
        modelChanged (appModel.get());
    }
    scheduleStep (&App::completeStartup);
}

void App::completeStartup()
{
    if (splash == nullptr)
        showSplashScreen();

    // The first use of the store loads the working configuration. Restoring the model tells
    // this listener, which writes the section back; the stored scheme is then re-selected.
    appModel->addListener (this);
    if (auto* section = ConfigStore::getInstance()->findElement (appModel->getTypeName()))
    {
        appModel->fromXml (section);
        juce::var schemeName;
        if (appModel->getProperty (IAppModel::colorSchemeName, schemeName) == IDataModel::ok)
            colourSchemes->selectScheme (schemeName.toString());
    }

    // Before any window: the data library's trees open on the restored roots.
    restoreTraceDirectoryModel();

    // The commands that ask for files at once use the framework's modal choosers.
    CommandFileChoosers::install (&OpenFileChooser::chooseFilesNow, &OpenFileChooser::chooseSaveFileNow);

    // The application's commands come first, then those of the active window's content.
    auto& commands = getCommandManager().getApplicationCommandManager();
    commands.registerAllCommandsForTarget (this);
    commands.setFirstCommandTarget (this);
    // The windows follow the groups' announcements from here on.
    ChangeMessageHub::getInstance()->addListener (this);

    // Every device is probed once here; from now on devices are opened by name.
    CDAMgr::getInstance()->scanDevices();
    CDAMgr::getInstance()->addListener (this);
    listeningToDevices = true;

    // The I/O-interface manager opens its pipe link to the I/O service.
    CVantorIOMgr::getInstance()->setGainReportHandler (postGainReport);

    // The data manager reads its analysis settings, sources and destinations; the sources
    // are matched to the devices just scanned and take their microphones' sensitivities from
    // the user's microphone list.
    SourceRecord::setMicrophoneLookup (microphoneSensitivity);
    CDataMgr::getInstance()->setWeightingFinder ([] (const juce::String& curveName) -> std::unique_ptr<IWeighting>
    {
        return WeightingCurveLibrary::getInstance()->findByName (curveName);
    });
    CDataMgr::getInstance()->setMicCorrectionFinder (
        [] (const juce::String& curveName) { return MicCorrectionCurveLibrary::getInstance()->findByName (curveName); },
        [] { return MicCorrectionCurveLibrary::getInstance()->getNames(); });
    CDataMgr::getInstance()->init();
    // Read before any window exists: the stored name, brought to the front below.
    const auto storedActiveWindow = windowController->getActiveWindowName();

    // The generator finds its outputs among the data manager's destinations and tells it
    // when it turns on or off (measurements on the generator's loopback need it running).
    SignalGeneratorEngine::getInstance()->setDataManager (std::make_unique<GeneratorDestinations>());

    // The generator's kind, output and level as the settings left them (it starts off).
    SignalGeneratorEngine::getInstance()->loadFromSettings();
    createSignalGeneratorModel();

    // The SPL engine meters and logs the stored channels from now on, for as long as the
    // program runs; the decimal mark is pushed after its restore, which starts from defaults.
    splEngine = std::make_unique<SPLEngine>();
    splEngine->restoreFromXml (ConfigStore::getInstance()->findElement (splEngine->getXmlTag()));
    pushDecimalComma();

    // The SPL history window's placement and content state; it reopens when it was open.
    splHistory = std::make_unique<SPLHistory::Controller> (splEngine.get());
    splHistory->setModel (appModel.get());
    splHistory->setIconFactory (iconFactory.get());
    splHistory->setCommandManager (&getCommandManager().getApplicationCommandManager());
    splHistory->setListener (this);
    if (auto* section = ConfigStore::getInstance()->findElement (splHistory->getXmlTag()))
        splHistory->restoreFromXml (section);

    // The tabs and their measurements come back once the engines they use exist (the signal
    // generator and the SPL engine load theirs before this). Each restored tab announces
    // itself and its host window opens with it, placed as it was saved.
    CDataMgr::getInstance()->restoreGroups();
    CViewMgr::getInstance();

    // First-run copies: factory target curves the user's folder lacks, and the factory
    // microphone list when the user has none.
    copyFactoryTargetCurves();
    copyFactoryMicList();

    if (const auto count = windowController->getNumWindows (true); count == 0)
        CDataMgr::getInstance()->createGroup (CDataMgr::mainWindowName, CDataMgr::defaultGroupName, {});
    else if (count >= 2 && storedActiveWindow.isNotEmpty())
        windowController->bringToFront (storedActiveWindow);

    // The meter tiles pick from the sources the data manager has now; their settings come
    // back once the windows exist.
    createMeterController();
    forEachMainComponent ([this] (CMainComponent& content) { connectSoundLevelArea (content); });
    restoreCommandBar();

    // Remote clients are served once everything they reach exists.
    apiManager->loadSettingsAndStart();

    if (splash != nullptr)
        splash->toFront (true);
    scheduleStep (&App::hideSplashScreen);
    startupCompleted = true;

    restoreGraphOptions();
    restoreInputMeters();
}

void App::windowCreated (CMainWindow& window)
{
    auto& content = window.getContent();
    content.setModel (appModel.get());
    if (auto* traces = findTraceDirectoryModel())
        content.setModel (traces);
    if (signalGeneratorModel != nullptr)
        content.setModel (signalGeneratorModel);
    content.setModel (graphOptions);
    content.setIconFactory (iconFactory.get());
    content.setListener (this);
    connectSoundLevelArea (content);
    applyUserBar (content);
    if (auto* menuBar = window.getMenuBarModel())
        menuBar->setSources (windowController.get(), colourSchemes.get(), [this]
        {
            return meterController != nullptr && meterController->isWindowVisible();
        });
}

juce::ApplicationCommandTarget* App::getNextCommandTarget()
{
    auto* window = windowController->getActiveWindow();
    return window != nullptr ? &window->getContent() : nullptr;
}

void App::changeMessageReceived (const CChangeMsg& message)
{
    windowController->applyGroupChange (message);
}

void App::mainWindowActivated (CMainWindow& window)
{
    {
        auto others = windowController->createIterator();
        while (others->next())
            if (auto* content = others->getMainComponent(); content != nullptr && &content->getWindow() != &window)
                content->focusLost (juce::Component::focusChangedDirectly);
    }
    windowController->setActiveWindowName (window.getName());
    getCommandManager().getApplicationCommandManager().commandStatusChanged();
}

void App::windowCloseRequested (CMainWindow& window)
{
    const auto name = window.getName();
    const bool remote = ! windowController->getWindowNames (false).contains (name);
    if (! remote && windowController->getNumWindows (false) == 1)
        return systemRequestedQuit();

    if (remote && clientSession != nullptr && name == ClientSession::clientWindowName)
    {
        // Closing the client window ends the session (its tabs go with it) and the search for
        // a lost server.
        if (connectionController != nullptr)
            connectionController->stopReconnecting();
        endClientSession();
        getCommandManager().getApplicationCommandManager().commandStatusChanged();
        return;
    }
    if (remote)
    {
        windowController->save();
        const auto tabs = windowController->getTabNames (name);
        for (int i = tabs.size(); --i >= 0;)
            CDataMgr::getInstance()->deleteGroup (tabs[i]);
        getCommandManager().getApplicationCommandManager().commandStatusChanged();
        return;
    }

    auto* store = ConfigStore::getInstance();
    bool prompt = true;
    store->getBool ({ "Global" }, "PromptOnWindowClose", prompt, true);
    if (! prompt)
    {
        bool deleteTabs = false;
        store->getBool ({ "Global" }, "DeleteTabsOnWindowClose", deleteTabs, false);
        return closeWindowTabs (name, deleteTabs);
    }

    auto* question = new WindowClosePrompt();
    if (auto* active = windowController->getActiveWindow())
        question->centreAroundComponent (active, question->getWidth(), question->getHeight());
    else
        question->centreWithSize (question->getWidth(), question->getHeight());
    question->setVisible (true);
    juce::Component::SafePointer<WindowClosePrompt> safeQuestion (question);
    question->enterModalState (true, juce::ModalCallbackFunction::create ([this, name, safeQuestion] (int result)
    {
        const bool ticked = safeQuestion != nullptr && safeQuestion->isDoNotAskTicked();
        if (result == WindowClosePrompt::moveTabs || result == WindowClosePrompt::deleteTabs)
        {
            if (ticked)
            {
                ConfigStore::getInstance()->setValue ({ "Global" }, "PromptOnWindowClose", "0");
                ConfigStore::getInstance()->setValue ({ "Global" }, "DeleteTabsOnWindowClose",
                                                      result == WindowClosePrompt::deleteTabs ? "1" : "0");
            }
            closeWindowTabs (name, result == WindowClosePrompt::deleteTabs);
        }
    }), true);
}

void App::closeWindowTabs (const juce::String& windowName, bool deleteTabs)
{
    if (! deleteTabs)
        return windowController->closeWindow (windowName);

    const auto tabs = windowController->getTabNames (windowName);
    for (int i = tabs.size(); --i >= 0;)
    {
        // The window may go with its last tab: it is looked up again for each.
        auto iterator = windowController->createIterator();
        while (iterator->next())
            if (auto* window = iterator->getWindow(); window != nullptr && window->getName() == windowName)
                window->getContent().getTabViewCache().removeRecord (tabs[i]);
        iterator.reset();
        CDataMgr::getInstance()->deleteGroup (tabs[i]);
    }
}

namespace
{
/** Accepts the window's present name, or a name no window has. */
class WindowNameValidator : public InputPrompt::Validator
{
public:
    WindowNameValidator (WindowController& controllerToAsk, juce::StringArray namesToAccept)
        : controller (controllerToAsk), acceptedNames (std::move (namesToAccept)) {}

    bool validate (InputPrompt& prompt, const juce::String& text) override
    {
        if (acceptedNames.contains (text) || ! controller.hasWindow (text))
            return true;
        showBubbleMessage (prompt.getEditor(), takenText, InputPrompt::bubbleMilliseconds);
        return false;
    }

    static inline const juce::String takenText { "A window with this name already exists.  Please specify a unique name for the window." };

private:
    WindowController& controller;
    juce::StringArray acceptedNames;
};
}

void App::promptRenameWindow (CMainWindow& window)
{
    const auto name = window.getName();
    auto* prompt = new InputPrompt (&window, "Rename Window");
    prompt->setText (name);
    prompt->setUserData (name);
    prompt->setListener (this);
    prompt->setValidator (std::make_unique<WindowNameValidator> (*windowController, juce::StringArray (name)));
    prompt->runModally ([] (int) {});
}

void App::promptFinished (InputPrompt& prompt)
{
    const auto oldName = prompt.getUserData().toString();
    if (const auto newName = prompt.getText(); oldName.isNotEmpty() && newName != oldName)
        windowController->renameWindow (oldName, newName);
}

void App::duplicateActiveWindow()
{
    auto& windows = *windowController;
    const auto selected = windows.getActiveTab();
    const auto activeName = windows.getActiveWindowName();
    const auto newName = windows.makeUniqueWindowName (activeName);
    auto& manager = *CDataMgr::getInstance();
    juce::String selectedCopy;
    for (const auto& tab : windows.getTabNames (activeName))
    {
        const auto copyName = manager.makeCopyName (tab);
        if (! manager.copyGroup (tab, copyName))
            continue;
        windows.moveTab (copyName, newName);
        if (tab == selected)
            selectedCopy = copyName;
    }
    if (selectedCopy.isNotEmpty())
        windows.showTab (selectedCopy);
}

void App::showConfigurator (const juce::String& groupName, const juce::String& measurementName)
{
    showConfigurator (groupName, measurementName, nullptr);
}

void App::showIOConfiguration()
{
    showIOConfig();
}

void App::showConfigurator (const juce::String& groupName, const juce::String& measurementName,
                            juce::ModalComponentManager::Callback* completion)
{
    runConfigurator (ConfiguratorContentComponent::measurementConfigTab, completion);
    // Without a tab the page keeps what it selects when it opens (the first tab).
    if (configurator != nullptr && groupName.isNotEmpty())
        configurator->getContent().getMeasurementPage().findTreeItem (groupName, measurementName, true);
}

void App::showMeasurementConfig (juce::ModalComponentManager::Callback* completion)
{
    showConfigurator ({}, {}, completion);
}

void App::startWorkflow()
{
    // Automated runs (the test suite) start without the first-run guidance unless they ask for it.
    if (workflowStarted || juce::SystemStats::getEnvironmentVariable ("VANTOR_NO_FIRST_RUN_GUIDE", {}).isNotEmpty())
        return;
    workflowStarted = true;
    workflow = std::make_unique<WorkflowController> (static_cast<ConfiguratorController&> (*this));
    workflow->start();
}

void App::openTabInNewWindow (const juce::String& groupName)
{
    windowController->openTabInNewWindow (groupName);
}

void App::restoreGraphOptions()
{
    // Read without listening, so that the section read is not written back.
    if (auto* section = ConfigStore::getInstance()->findElement (graphOptions->getTypeName()))
    {
        graphOptions->removeListener (this);
        graphOptions->fromXml (section);
        graphOptions->addListener (this);
    }
}

void App::createSignalGeneratorModel()
{
    // The generator block's model, on the engine that has just loaded its settings; its
    // section is written back at shutdown.
    signalGeneratorModel = GlobalSignalGeneratorModel::create().release();
    appModel->addChildModel (signalGeneratorModel);
    signalGeneratorModel->fromXml (ConfigStore::getInstance()->findElement (signalGeneratorModel->getTypeName()));
}

void App::storeAndDeleteSignalGeneratorModel()
{
    if (signalGeneratorModel == nullptr)
        return;

    auto model = appModel->releaseChildModel (signalGeneratorModel);
    signalGeneratorModel = nullptr;
    std::unique_ptr<juce::XmlElement> section;
    if (model->toXml (section) == IDataModel::ok)
        ConfigStore::getInstance()->replaceSection (std::move (section));
}

void App::restoreInputMeters()
{
    auto* inputMeters = findInputMetersModel();
    if (inputMeters == nullptr)
        return;

    inputMeters->addListener (this);
    if (auto* section = ConfigStore::getInstance()->findElement (inputMeters->getTypeName()))
        inputMeters->fromXml (section);
}

IInputMetersModel* App::findInputMetersModel()
{
    IInputMetersModel* found = nullptr;
    appModel->getModel (found);
    return found;
}

void App::restoreTraceDirectoryModel()
{
    auto* traces = findTraceDirectoryModel();
    if (traces == nullptr)
        return;

    // Restoring tells this listener, which writes the section back; a first run gets the
    // defaults written the same way.
    traces->addListener (this);
    if (auto* section = ConfigStore::getInstance()->findElement (traces->getTypeName()))
        traces->fromXml (section);
    else
        modelChanged (traces);

    for (auto id : { ITraceDirectoryModel::traceSearchPath, ITraceDirectoryModel::spectrumSessionPath,
                     ITraceDirectoryModel::responseSessionPath })
    {
        juce::var path;
        if (traces->getProperty (id, path) == IDataModel::ok && juce::File::isAbsolutePath (path.toString()))
            juce::File (path.toString()).createDirectory();
    }
}

TraceDirectoryModel* App::findTraceDirectoryModel()
{
    TraceDirectoryModel* found = nullptr;
    appModel->getModel (found);
    return found;
}

void App::modelChanged (IDataModel* model)
{
    // Only these models are kept in the configuration by the application object.
    if (model != appModel.get() && model != graphOptions && model != findInputMetersModel()
        && model != findTraceDirectoryModel())
        return;

    if (model == appModel.get())
        pushDecimalComma();
    std::unique_ptr<juce::XmlElement> section;
    if (model->toXml (section) == IDataModel::ok)
        ConfigStore::getInstance()->replaceSection (std::move (section));

    if (auto* inputMeters = findInputMetersModel(); model == inputMeters)
        openInputMeterWindow (*inputMeters);
}

void App::openInputMeterWindow (IInputMetersModel& model)
{
    if (! model.isWindowVisible() || inputMeterWindow != nullptr)
        return;

    auto* window = createInputMeterWindow();
    inputMeterWindow = window;
    window->addKeyListener (getCommandManager().getApplicationCommandManager().getKeyMappings());
    window->setIconFactory (iconFactory.get());
    window->setModel (&model);
}

void App::pushDecimalComma()
{
    juce::var comma;
    if (splEngine != nullptr && appModel->getProperty (IAppModel::useCommaAsDecimalMark, comma) == IDataModel::ok)
        splEngine->getLogger().setDecimalComma ((bool) comma);
}

void App::storeAndDeleteSplEngine()
{
    // Its logs close here (merged into their final files); the channels it reads are the data
    // manager's sources, so it goes before them.
    if (splEngine == nullptr)
        return;
    ConfigStore::getInstance()->replaceSection (splEngine->createXml());
    splEngine->restoreFromXml (nullptr);
    splEngine.reset();
}

void App::storeAndDeleteSplHistory()
{
    if (splHistory == nullptr)
        return;
    ConfigStore::getInstance()->replaceSection (splHistory->createXml());
    splHistory->restoreFromXml (nullptr);
    splHistory.reset();
}

void App::toggleSPLHistoryWindow()
{
    if (splHistory == nullptr)
        return;
    if (splHistory->isWindowOpen())
        return splHistory->closeWindow();
    if (auto* window = windowController->getActiveWindow())
        return splHistory->openWindow (window->getScreenBounds().getCentre());
    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        splHistory->openWindow (display->userArea.getCentre());
}

void App::createMeterController()
{
    meterController = std::make_unique<BroadbandMeter::Controller> (*splEngine);
    meterController->setWindowHooks (BroadbandMeter::Window::createHooks());
    meterController->setCommandManager (&getCommandManager().getApplicationCommandManager());
    meterController->refreshDevices();
    meterController->setIconFactory (iconFactory.get());
    meterController->addListener (this);
    meterController->restoreFromXml (ConfigStore::getInstance()->findElement (meterController->getXmlTag()));
}

void App::toggleSPLMeterWindow()
{
    if (meterController == nullptr)
        return;
    if (meterController->getNumMeters() == 0
        && ! (meterController->isMamDisplayed() && meterController->hasCalibratedMeterDevice()))
    {
        // Leads to the SPL configuration; the window opens once that closes with meters.
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, "Vantor v8",
                                                "Vantor currently has no meters configured.\n\nPlease configure them now.", {}, nullptr,
                                                juce::ModalCallbackFunction::create ([this] (int)
                                                                                     {
                                                                                         showSPLConfig();
                                                                                         if (meterController != nullptr)
                                                                                             meterController->showWindowAfterOptions();
                                                                                     }));
        return;
    }
    meterController->setWindowVisible (! meterController->isWindowVisible());
    getCommandManager().getApplicationCommandManager().commandStatusChanged();
}

bool App::noInputsAvailable() const
{
    auto* manager = CDataMgr::getInstanceIfExists();
    if (manager == nullptr)
        return true;
    const juce::ScopedLock sl (manager->getLock());
    for (const int id : manager->getActiveSourceIds())
        if (auto* source = manager->findSourceById (id); source != nullptr && CDAMgr::getInstance()->hasDevice (source->getDeviceName()))
            for (const auto& channel : source->getChannelNames())
                if (! source->isChannelIgnored (channel))
                    return false;
    return true;
}

void App::toggleInputMeters()
{
    if (noInputsAvailable())
    {
        // Not a localised text: the question belongs to this request alone.
        juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, vantor::kProductTitle,
                                            "There are no inputs available. Would you like to open I-O Config?", "Yes", "No", nullptr,
                                            juce::ModalCallbackFunction::create ([this] (int yes)
        {
            if (yes != 0)
                showIOConfig (juce::ModalCallbackFunction::create ([this] (int)
                {
                    if (! noInputsAvailable())
                        toggleInputMeters();
                }));
        }));
        return;
    }
    if (auto* model = findInputMetersModel())
        model->setWindowVisible (inputMeterWindow == nullptr);
}

void App::toggleInputMeterOrientation()
{
    if (auto* model = findInputMetersModel(); model != nullptr && model->isWindowVisible())
        model->setVerticalOrientation (! model->isVerticalOrientation());
}

void App::showSPLConfig()
{
    runConfigurator (ConfiguratorContentComponent::splConfigTab, nullptr);
}

void App::showIOConfig (juce::ModalComponentManager::Callback* completion)
{
    runConfigurator (ConfiguratorContentComponent::ioConfigTab, completion);
}

void App::ioConfigRequested()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* open = dynamic_cast<Configurator*> (desktop.getComponent (i)))
            return open->getContent().setCurrentTabIndex (ConfiguratorContentComponent::ioConfigTab, false);
    showIOConfig();
}

Configurator* App::createConfigurator()
{
    if (meterController == nullptr)
        return nullptr;
    auto* window = new Configurator (*windowController, *meterController);
    if (auto* active = windowController->getActiveWindow())
        window->centreAroundComponent (active, window->getWidth(), window->getHeight());
    else
        window->centreWithSize (window->getWidth(), window->getHeight());
    window->setListener (this);
    window->addComponentListener (this);
    juce::String location;
    ConfigStore::getInstance()->getValue ({ ConfigKeys::Global::section }, ConfigKeys::Global::configuratorLocation, location, {});
    if (location.isNotEmpty())
        window->restoreLocation (location);
    return window;
}

void App::runConfigurator (int tabIndex, juce::ModalComponentManager::Callback* completion)
{
    std::unique_ptr<juce::ModalComponentManager::Callback> owned (completion);
    auto* window = createConfigurator();
    if (window == nullptr)
        return;
    configurator = window;
    window->getContent().setCurrentTabIndex (tabIndex, false);
    window->setVisible (true);
    window->enterModalState (true, owned.release(), true);
}

void App::componentBeingDeleted (juce::Component& component)
{
    // Only the framework's part of the window is left here. After configuratorClosing wrote the
    // file: the place reaches it with the next save.
    if (component.getName() == Configurator::windowName)
        ConfigStore::getInstance()->setValue ({ ConfigKeys::Global::section }, ConfigKeys::Global::configuratorLocation,
                                              Configurator::locationText (component.getBounds()));
}

void App::featureNotAvailable()
{
    if (auto* window = windowController->getActiveWindow())
        showBubbleMessage (*window, "This feature is not yet enabled", 5000);
}

void App::calibrationRequested (const juce::String& sourceName, const juce::String& channelName)
{
    showCalibrationDialog (splEngine.get(), sourceName, channelName, {});
}

void App::calibrationRequested (const juce::String& deviceName, const juce::String& channelName,
                                juce::ModalComponentManager::Callback* callback)
{
    std::shared_ptr<juce::ModalComponentManager::Callback> closed (callback);
    showCalibrationDialog (splEngine.get(), deviceName, channelName, [closed] (int result)
    {
        if (closed != nullptr)
            closed->modalStateFinished (result);
    });
}

void App::configuratorClosing()
{
    storeConfiguration();
    ConfigStore::getInstance()->save();
}

void App::storeConfiguration()
{
    auto* store = ConfigStore::getInstance();
    if (auto* dataManager = CDataMgr::getInstanceIfExists())
        dataManager->saveConfiguration();
    // The models the application keeps replace their sections on every change already.
    if (signalGeneratorModel != nullptr)
    {
        std::unique_ptr<juce::XmlElement> section;
        if (signalGeneratorModel->toXml (section) == IDataModel::ok)
            store->replaceSection (std::move (section));
    }
    if (meterController != nullptr)
        store->replaceSection (meterController->createXml());
    if (splEngine != nullptr)
        store->replaceSection (splEngine->createXml());
    if (splHistory != nullptr)
        store->replaceSection (splHistory->createXml());
    windowController->save();
    forEachMainComponent ([] (CMainComponent& content) { content.getTabViewCache().write (content.getWindow().getName()); });
    CViewMgr::getInstance()->saveViews();
}

void App::promptRestoreDefaults()
{
    Localiser::getInstance()->askYesNoAsync ("ConfigRestore", [this] (bool yes)
    {
        if (! yes)
            return;
        ConfigStore::getInstance()->setDiscardWorkingOnExit (true);
        colourSchemes->selectScheme ("Default Dark");
        getCommandManager().getApplicationCommandManager().commandStatusChanged();
        scheduleRestartInPlace();
    });
}

void App::scheduleClearConfiguration()
{
    clearProxy = std::make_unique<AppProxy> (*this, &App::clearConfiguration, 1);
}

void App::clearConfiguration()
{
    auto* store = ConfigStore::getInstance();
    store->removePath ({ WindowController::sectionName });

    auto& manager = *CDataMgr::getInstance();
    manager.deleteAllGroups();
    manager.stopAllMeasurements();
    manager.clearSources();
    manager.clearDestinations();
    manager.createDefaultSources();
    manager.createDefaultDestinations();

    if (meterController != nullptr)
    {
        store->removePath ({ meterController->getXmlTag() });
        meterController->restoreFromXml (nullptr);
        meterController->clearDevices();
        // The meter tiles choose among the new sources.
        meterController->refreshDevices();
    }
    if (splEngine != nullptr)
    {
        store->removePath ({ splEngine->getXmlTag() });
        splEngine->restoreFromXml (nullptr);
    }
    if (auto* inputMeters = findInputMetersModel())
    {
        // Still listened to: the default section is written back at once.
        store->removePath ({ inputMeters->getTypeName() });
        inputMeters->fromXml (nullptr);
    }
    forEachMainComponent ([] (CMainComponent& content) { content.getTabViewCache().clear(); });
}

void App::scheduleRestartInPlace()
{
    scheduleStep (&App::restartInPlace);
}

void App::restartInPlace()
{
    // Whatever was put in place on disk is what the next start reads.
    discardOnRestart = true;
    if (relaunchPath.empty())
    {
        relaunchPath = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName().toStdString();
        std::atexit (relaunchAtExit);
    }
    systemRequestedQuit();
}

void App::showClientConnection()
{
    if (connectionController == nullptr)
        connectionController = std::make_unique<ConnectionController> (*appModel->getModeWord(), *this);
    connectionController->showConnectDialog();
}

void App::connectionEstablished (std::unique_ptr<IApiConnection> connection)
{
    // The session before goes first: its remote tabs and their measurements use its connection.
    endClientSession();
    if (signalGeneratorModel == nullptr)
        return;
    clientSession = std::make_unique<ClientSession> (std::move (connection), *signalGeneratorModel, [this] (const juce::String& host)
    {
        showOnClientWindow ("The connection to the server has been lost.");
        if (connectionController != nullptr)
            connectionController->startReconnecting (host);
    });
    bindClientWindow();
}

void App::bindClientWindow()
{
    // The session's tabs opened the window as they were made.
    const juce::String name (ClientSession::clientWindowName);
    windowController->setRemoteWindow (name, true);
    for (auto windows = windowController->createIterator(); windows->next();)
        if (auto* content = windows->getMainComponent(); content != nullptr && windows->getWindow()->getName() == name)
        {
            content->setModel (&clientSession->getGeneratorModel());
            content->setApiConnection (clientSession->getSharedConnection());
        }
    auto& connection = clientSession->getConnection();
    showOnClientWindow ("Connection Info\nServer IP: " + connection.getHostName() + "\nHostname:  " + connection.getServerName());
    windowController->bringToFront (name);
}

void App::endClientSession()
{
    if (clientSession == nullptr)
        return;
    // The window's generator block lets go of the server's generator model before it goes,
    // and the window of its server.
    for (auto windows = windowController->createIterator(); windows->next();)
        if (auto* content = windows->getMainComponent(); content != nullptr && windows->getWindow()->getName() == ClientSession::clientWindowName)
        {
            if (signalGeneratorModel != nullptr)
                content->setModel (signalGeneratorModel);
            content->setApiConnection (nullptr);
        }
    clientSession.reset();
}

void App::showOnClientWindow (const juce::String& text)
{
    for (auto windows = windowController->createIterator(); windows->next();)
        if (auto* content = windows->getMainComponent(); content != nullptr && windows->getWindow()->getName() == ClientSession::clientWindowName)
            if (auto* readout = content->getSoundLevelControl())
                readout->showMessage (text);
}

void App::showOptions (int pageId)
{
    // The dialog needs the store, the models and the controllers of a finished start-up.
    if (windowController->getNumWindows (true) == 0)
        return;
    showOptionsDialog (getCommandManager().getApplicationCommandManager(), meterController.get(), *colourSchemes,
                       *apiManager, appModel.get(), pageId);
}

void App::storeAndStopMeterController()
{
    // Its window closes and it stops following change messages and the generator. It is
    // deleted later, once no window's meter reads its alarm levels.
    if (meterController == nullptr)
        return;
    ConfigStore::getInstance()->replaceSection (meterController->createXml());
    meterController->restoreFromXml (nullptr);
    meterController->clearDevices();
    meterController->shutdown();
}

void App::restoreCommandBar()
{
    commandBar = std::make_unique<CommandBar::Controller> (&getCommandManager().getApplicationCommandManager());
    commandBar->setCommands (CommandBar::getDefaultCommandIds());
    if (auto* section = ConfigStore::getInstance()->findElement (CommandBar::Controller::xmlTag))
        commandBar->restoreFromXml (section);
    commandBar->setListener (this);
    applyUserBars();
}

void App::applyUserBars()
{
    forEachMainComponent ([this] (CMainComponent& content) { applyUserBar (content); });
}

void App::applyUserBar (CMainComponent& content)
{
    if (commandBar == nullptr)
        return;
    juce::Array<juce::CommandID> ids;
    juce::StringArray texts;
    commandBar->getButtons (ids, texts);
    content.setUserBarCommands (ids, texts);
}

void App::forEachMainComponent (const std::function<void (CMainComponent&)>& action)
{
    if (windowController == nullptr)
        return;
    auto windows = windowController->createIterator();
    while (windows->next())
        if (auto* content = windows->getMainComponent())
            action (*content);
}

void App::commandBarChanged()
{
    applyUserBars();
    ConfigStore::getInstance()->replaceSection (commandBar->createXml());
}

void App::connectSoundLevelArea (CMainComponent& content)
{
    auto* area = content.getSoundLevelControl();
    if (area == nullptr)
        return;
    // The window's model reaches the area through its main component.
    area->setEngine (splEngine.get());
    if (meterController != nullptr)
        area->setModel (&meterController->getMeterModel());
    area->setCalibrationHandler ([this] (const juce::String& sourceName, const juce::String& channelName)
    {
        calibrationRequested (sourceName, channelName);
    });
}

void App::deviceRemoved (const juce::String& fullName)
{
    auto* dataManager = CDataMgr::getInstanceIfExists();
    if (dataManager == nullptr)
        return;
    if (auto* source = dataManager->findSourceByDeviceName (fullName); source != nullptr && splEngine != nullptr)
        splEngine->removeDevice (source->getSourceId());

    // As with an unplugged interface: what measured on the device stops, and the user is told
    // once, whatever number of measurements it was.
    if (dataManager->stopDeviceMeasurements (fullName) > 0)
    {
        auto* localiser = Localiser::getInstance();
        localiser->showAlertAsync (localiser->getText ("DeviceLost", "The device \"%s\" is no longer available: its measurements have stopped.")
                                       .replace ("%s", fullName),
                                   {}, false);
    }
}

void App::checkForUpdates()
{
    if (updater == nullptr)
    {
        updater = std::make_unique<UpdateController>();
        updater->setListener (this);
    }
    updater->checkForUpdates();
}

void App::updateInstallerStarted()
{
    // The installer needs the program gone; quitting waits for the updater's step to return.
    quitProxy = std::make_unique<QuitProxy> (*this);
}

void App::colorSchemeChanged (const juce::String& schemeName)
{
    // Every window picks up the new colours; open dialogs take the new window background.
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* window = desktop.getComponent (i))
            window->sendLookAndFeelChange();

    auto& modalManager = *juce::ModalComponentManager::getInstance();
    for (int i = modalManager.getNumModalComponents(); --i >= 0;)
        if (auto* dialog = dynamic_cast<juce::DialogWindow*> (modalManager.getModalComponent (i)))
            dialog->setBackgroundColour (lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId));

    appModel->setProperty (IAppModel::colorSchemeName, schemeName);
}

void App::showSplashScreen()
{
    splash.reset();
    const auto image = vantor::makeSplashImage();
    splash = std::make_unique<juce::SplashScreen> (getApplicationName(), image, true);
    splash->setAlwaysOnTop (false);
}

void App::hideSplashScreen()
{
    splash.reset();
    startWorkflow();
}

void App::shutdown()
{
    // Another instance owns this data folder: nothing here was started, nothing is stored.
    if (instanceLock == nullptr || ! instanceLock->isHeld())
        return;

    stepProxy.reset();
    clearProxy.reset();
    workflow.reset();
    startupCompleted = false;

    // The client side first: its remote tabs must not be stored as tabs of this program.
    connectionController.reset();
    endClientSession();

    // Remote clients go first: their requests reach everything below. The stored on/off
    // choice stays as the user left it.
    apiManager->shutdown();

    // The areas' alarm levels go with the meter controller.
    forEachMainComponent ([] (CMainComponent& content)
    {
        if (auto* area = content.getSoundLevelControl())
            area->setModel (nullptr);
    });
    storeAndStopMeterController();

    if (commandBar != nullptr)
    {
        ConfigStore::getInstance()->replaceSection (commandBar->createXml());
        commandBar.reset();
    }

    // Every change already replaced these models' sections in the configuration: they are
    // detached first, so that resetting them writes nothing.
    if (auto* inputMeters = findInputMetersModel())
    {
        inputMeters->removeListener (this);
        inputMeters->setWindowVisible (false);
        inputMeters->fromXml (nullptr);
    }

    // Its section keeps whether its window was open; the window closes here.
    storeAndDeleteSplHistory();

    // Saves the windows' section; the tabs' views are written as their windows go.
    windowController->closeAllWindows();
    closeAllBubbles();
    // Only now: a window that closed during this shutdown (the client window, whose tabs ended
    // with the session above) was deleted just now, and its meters read the alarm levels up to
    // then. The controller works on the SPL engine, so it goes before the engine does.
    meterController.reset();
    ChangeMessageHub::getInstance()->removeListener (this);
    splash.reset();

    // Writes the index files of both trace trees; the model then holds its defaults.
    if (auto* traces = findTraceDirectoryModel())
    {
        traces->removeListener (this);
        traces->fromXml (nullptr);
    }

    // Reset without listening; the model keeps its listener across a restart in place.
    graphOptions->removeListener (this);
    graphOptions->fromXml (nullptr);
    graphOptions->addListener (this);

    appModel->removeListener (this);
    appModel->fromXml (nullptr);

    CVantorIOMgr::shutdown();

    storeAndDeleteSplEngine();
    // Only a manager that was made has this listener (a quit during start-up made none).
    if (listeningToDevices)
        CDAMgr::getInstance()->removeListener (this);
    listeningToDevices = false;

    // Sources and destinations go back into the configuration before the devices close. A
    // manager that was never made (a quit during start-up) has nothing to save.
    if (auto* dataManager = CDataMgr::getInstanceIfExists())
    {
        dataManager->stopAllMeasurements();
        dataManager->saveConfiguration();
    }
    CDataMgr::deleteInstance();

    // It listens to the engine, so it goes before the engine does.
    storeAndDeleteSignalGeneratorModel();

    CDAMgr::closeAll();

    Localiser::setInstance (nullptr);
    CViewMgr::getInstance()->saveViews();
    CViewMgr::deleteInstance();
    CColorPool::deleteInstance();
    // After the devices were closed: nothing renders the generator any more.
    SignalGeneratorEngine::deleteInstance();

    if (! discardOnRestart)
        ConfigStore::getInstance()->save();
    ConfigStore::deleteInstance();

    ChangeMessageHub::setInstance (nullptr);
    // Every window is gone and the desktop still exists: the framework's command manager
    // leaves the desktop's focus listeners here, not at exit after the desktop went.
    CommandManager::deleteInstance();
    removeQuitSignalHandler();
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

void App::systemRequestedQuit()
{
    // Closing its open prompt below would otherwise lead on to the next step.
    workflow.reset();
    juce::PopupMenu::dismissAllActiveMenus();

    // What the user set up is on disk before any window closes: a logout gives a program little
    // time, and a fault on the way out must not cost the configuration. The shutdown writes it
    // again with the windows' last state. Before start-up completed there is nothing of the
    // user's in memory that the stored file lacks.
    if (startupCompleted && ! discardOnRestart)
    {
        storeConfiguration();
        ConfigStore::getInstance()->save();
    }

    endModalStates();
    frameworkQuitProxy = std::make_unique<StaticBaseProxy> (&quitOnceModalStatesEnded, 10);
}

//==============================================================================
void App::installQuitSignalHandler()
{
    if (quitSignalPipe[0] >= 0 || ::pipe2 (quitSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;

    quitSignalWriteEnd = quitSignalPipe[1];
    juce::LinuxEventLoop::registerFdCallback (quitSignalPipe[0], [this] (int fd)
    {
        char buffer[16];
        while (::read (fd, buffer, sizeof (buffer)) > 0) {}
        systemRequestedQuit();
    });

    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset (&action.sa_mask);
    ::sigaction (SIGTERM, &action, nullptr);
    ::sigaction (SIGINT, &action, nullptr);
}

void App::removeQuitSignalHandler()
{
    if (quitSignalPipe[0] < 0)
        return;

    ::signal (SIGTERM, SIG_DFL);
    ::signal (SIGINT, SIG_DFL);
    quitSignalWriteEnd = -1;
    juce::LinuxEventLoop::unregisterFdCallback (quitSignalPipe[0]);
    ::close (quitSignalPipe[0]);
    ::close (quitSignalPipe[1]);
    quitSignalPipe[0] = quitSignalPipe[1] = -1;
}
