/*
 * Runs the program from first splash to last clean-up on the message thread. Each start-up step
 * schedules or calls the next through scheduleStep() and the single stepProxy, so at most one step
 * is pending. Termination signals reach the same thread through a pipe and end in
 * systemRequestedQuit(), while shutdown() takes down what start-up built, in an order that
 * matters.
 */
#include "App.h"

#include "app/ChangeMessageHub.h"
#include "app/ConfigStore.h"
#include "app/Localiser.h"
#include "app/VantorConstants.h"
#include "audio/CDAMgr.h"
#include "ui/main/CMainWindow.h"
#include "ui/main/SplashImage.h"

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace
{
const juce::String localisationMissingText {
    "The localization file is missing or out of date. Please contact customer support." };

// The write end of the pipe that turns SIGTERM / SIGINT into a quit on the message thread.
volatile int quitSignalWriteEnd = -1;

extern "C" void onQuitSignal (int)
{
    // A signal handler may only make async-signal-safe calls, so it writes one byte and leaves the
    // rest to the pipe's reader.
    if (quitSignalWriteEnd >= 0)
    {
        const char byte = 1;
        [[maybe_unused]] auto written = ::write (quitSignalWriteEnd, &byte, 1);
    }
}
}

App::App() = default;
App::~App() = default;

const juce::String App::getApplicationName()    { return vantor::kProductTitle; }
const juce::String App::getApplicationVersion() { return vantor::getVersionText(); }

void App::initialise (const juce::String&)
{
    installQuitSignalHandler();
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
    const auto dataFolder = vantor::getDataFolder();
    dataFolder.createDirectory();

    bool written = false;
    {
        // The temporary sibling is deleted when this scope ends, whether the write worked or not.
        juce::TemporaryFile probe (dataFolder.getChildFile ("permissionsTest"));
        // Declared after the temporary file, so it is destroyed first and the file is closed
        // before it is deleted.
        juce::FileOutputStream out (probe.getFile());
        if (out.openedOk())
        {
            const juce::uint8 bytes[8] = { 15, 15, 15, 15, 15, 15, 15, 15 };
            written = out.write (bytes, sizeof (bytes));
            // The stream buffers, so a write of 8 bytes can succeed before anything reaches the
            // disk; the status after the flush shows a failure such as a full disk.
            out.flush();
            written = written && out.getStatus().wasOk();
        }
    }

    if (written)
        return scheduleStep (&App::completeStartup);

    Localiser::getInstance()->showAlertAsync ("Failed to create a file in directory " + dataFolder.getFullPathName()
                                                  + ". Please check folder permissions.",
                                              [this] { scheduleStep (&App::completeStartup); },
                                              false);
}

void App::completeStartup()
{
    if (splash == nullptr)
        showSplashScreen();

    // The first use of the store loads the working configuration.
    ConfigStore::getInstance();

    // Every device is probed once here; from now on devices are opened by name.
    CDAMgr::getInstance()->scanDevices();

    mainWindow = std::make_unique<CMainWindow>();
    mainWindow->setVisible (true);

    // The splash is not always on top, so the new main window may cover it until it is raised
    // again.
    if (splash != nullptr)
        splash->toFront (true);
    // Hiding waits for another timer step, which lets the message loop run with the main window
    // visible before the splash goes.
    scheduleStep (&App::hideSplashScreen);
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
}

void App::shutdown()
{
    // Goes first, so that no pending start-up step can run during the clean-up. The main window
    // follows while the devices, the localiser and the configuration store still exist.
    stepProxy.reset();
    mainWindow.reset();
    splash.reset();

    CDAMgr::closeAll();
    Localiser::setInstance (nullptr);

    if (! discardOnRestart)
        ConfigStore::getInstance()->save();
    ConfigStore::deleteInstance();

    ChangeMessageHub::setInstance (nullptr);
    removeQuitSignalHandler();
}

void App::systemRequestedQuit()
{
    juce::PopupMenu::dismissAllActiveMenus();

    auto& modalManager = *juce::ModalComponentManager::getInstance();
    // Deleting a modal component takes it off the manager's list, so index 0 gives the next one
    // until none is left.
    while (auto* modal = modalManager.getModalComponent (0))
        delete modal;

    // quit() is called from a timer 10 ms later, so the message loop can first handle what closing
    // the menus and dialogs has posted.
    frameworkQuitProxy = std::make_unique<StaticBaseProxy> (&juce::JUCEApplicationBase::quit, 10);
}

//==============================================================================
void App::installQuitSignalHandler()
{
    // Does nothing when already installed; if the pipe cannot be made, the signals keep their
    // previous handling. The non-blocking mode lets the read loop below end once the pipe is empty
    // and keeps the handler from blocking on a full one.
    if (quitSignalPipe[0] >= 0 || ::pipe2 (quitSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;

    quitSignalWriteEnd = quitSignalPipe[1];
    juce::LinuxEventLoop::registerFdCallback (quitSignalPipe[0], [this] (int fd)
    {
        char buffer[16];
        // Empties the pipe, so several signals waiting together cause one quit request.
        while (::read (fd, buffer, sizeof (buffer)) > 0) {}
        systemRequestedQuit();
    });

    // Installed last, when the write end and the reader are ready for the first signal.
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
    // The default handling is back before the descriptors are closed; otherwise a late signal
    // could write to a closed or reused descriptor.
    quitSignalWriteEnd = -1;
    juce::LinuxEventLoop::unregisterFdCallback (quitSignalPipe[0]);
    ::close (quitSignalPipe[0]);
    ::close (quitSignalPipe[1]);
    // Back to -1, the value by which both install and remove tell that no pipe is open.
    quitSignalPipe[0] = quitSignalPipe[1] = -1;
}
