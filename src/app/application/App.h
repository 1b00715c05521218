#pragma once

#include "app/TimerProxy.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

class CMainWindow;

/** The application object and the root of ownership of the program.

    A single instance runs at a time; a second start exits at once. Start-up is a chain of
    short steps on the message thread, each started by a one-shot timer, so the splash
    paints and the message loop keeps running between them: after 1000 ms the localisation
    file is checked, then the data folder is write-tested with "permissionsTest", then the
    configuration store loads and the main window opens. A failed check shows its alert and
    start-up goes on when it is closed. shutdown() writes the configuration file. */
class App : public juce::JUCEApplication
{
public:
    App();
    ~App() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override { return false; }

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String&) override {}
    void systemRequestedQuit() override;

private:
    using AppProxy = TimerProxy<App>;

    /** A timer that calls a static routine on every tick. */
    class StaticBaseProxy : public juce::Timer
    {
    public:
        StaticBaseProxy (void (*routineToCall)(), int intervalMs) : routine (routineToCall) { startTimer (intervalMs); }
        void timerCallback() override { routine(); }

    private:
        void (*routine)();
    };

    void scheduleStep (void (App::*step)(), int delayMs = 1);
    void checkLocalisation();
    void checkDataFolderPermissions();
    void completeStartup();
    void showSplashScreen();
    void hideSplashScreen();
    void installQuitSignalHandler();
    void removeQuitSignalHandler();

    std::unique_ptr<juce::SplashScreen> splash;
    bool discardOnRestart = false;
    std::unique_ptr<CMainWindow> mainWindow;
    std::unique_ptr<AppProxy> stepProxy;
    std::unique_ptr<StaticBaseProxy> frameworkQuitProxy;
    int quitSignalPipe[2] { -1, -1 };

    JUCE_DECLARE_NON_COPYABLE (App)
};
