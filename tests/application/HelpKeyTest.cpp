// F1 in the running program: the help file shipped beside the program goes to the desktop's
// opener; a program without the file beside it opens nothing. The opener is a script of the
// test's own, first on the PATH, that writes down what it was asked to open.

#include "RunningApp.h"

#include <cstdlib>

namespace
{
using namespace vantor::test;

/** Puts a folder first on the PATH for the programs this test starts, and restores the PATH. */
class ScopedPathPrefix
{
public:
    explicit ScopedPathPrefix (const juce::File& folder) : previous (std::getenv ("PATH") != nullptr ? std::getenv ("PATH") : "")
    {
        ::setenv ("PATH", (folder.getFullPathName() + ":" + juce::String (previous)).toRawUTF8(), 1);
    }
    ~ScopedPathPrefix() { ::setenv ("PATH", previous.c_str(), 1); }

private:
    std::string previous;
};

/** Writes an "xdg-open" that appends its argument to the log file. */
bool writeRecordingOpener (const juce::File& folder, const juce::File& log)
{
    const auto opener = folder.getChildFile ("xdg-open");
    return opener.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + log.getFullPathName() + "'\n", false, false, "\n")
           && opener.setExecutePermission (true);
}

/** F1 in the main window, then Alt+G until the Configurator shows: keys are handled in order,
    so F1 has been handled once it is there. */
void pressF1ThenOpenTheConfigurator (const juce::String& mainWindow)
{
    keysToWindow (mainWindow, "F1");
    const auto configurator = openWindowWithKeys (mainWindow, "alt+g", "Configurator");
    ASSERT_TRUE (configurator.isNotEmpty()) << "the program did not answer after F1";
}

TEST (Application, F1OpensTheShippedHelpFileAndNothingWithoutIt)
{
    ScopedFreshHome home;
    const auto tools = home.getHome().getChildFile ("tools");
    const auto log = home.getHome().getChildFile ("opened.txt");
    ASSERT_TRUE (tools.createDirectory());
    ASSERT_TRUE (writeRecordingOpener (tools, log));
    const ScopedPathPrefix path (tools);

    const auto shipped = juce::File (VANTOR_APP_EXECUTABLE).getSiblingFile ("Vantor8.html");
    ASSERT_TRUE (shipped.existsAsFile());
    {
        RunningApp app;
        const auto mainWindow = waitForMainWindow();
        ASSERT_TRUE (mainWindow.isNotEmpty());
        ASSERT_TRUE (waitFor ([&] {
            keysToWindow (mainWindow, "F1");
            return waitFor ([&] { return log.loadFileAsString().contains ("Vantor8.html"); }, 2000);
        }, 30000)) << "F1 did not open the help file";
        EXPECT_EQ (log.loadFileAsString().trim().upToFirstOccurrenceOf ("\n", false, false), shipped.getFullPathName());
        EXPECT_TRUE (app.quit());
    }

    // The same program in a folder of its own with its resources but not the help file.
    const auto copy = home.getHome().getChildFile ("program");
    ASSERT_TRUE (copy.createDirectory());
    const auto executable = juce::File (VANTOR_APP_EXECUTABLE);
    for (const auto& sibling : executable.getParentDirectory().findChildFiles (juce::File::findFilesAndDirectories, false))
    {
        if (sibling.getFileName() == "localization.xml" || sibling.getFileName() == "TargetCurves")
        {
            ASSERT_TRUE (sibling.isDirectory() ? sibling.copyDirectoryTo (copy.getChildFile (sibling.getFileName()))
                                               : sibling.copyFileTo (copy.getChildFile (sibling.getFileName())));
        }
    }
    const auto copiedExecutable = copy.getChildFile (executable.getFileName());
    ASSERT_TRUE (executable.copyFileTo (copiedExecutable) && copiedExecutable.setExecutePermission (true));
    ASSERT_TRUE (log.deleteFile());

    RunningApp app (false, copiedExecutable.getFullPathName().toRawUTF8());
    const auto mainWindow = waitForMainWindow();
    ASSERT_TRUE (mainWindow.isNotEmpty());
    pressF1ThenOpenTheConfigurator (mainWindow);
    EXPECT_FALSE (log.exists()) << log.loadFileAsString();
    EXPECT_TRUE (app.quit());
}
}
