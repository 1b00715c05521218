// The desktop's opener that receives a verified installer: "xdg-open" with the path as
// its one argument, started without a shell.

#include "app/UpdateController.h"

#include "TestSupport.h"

namespace
{
using vantor::test::runMessageLoopUntil;

/** Puts a stand-in "xdg-open" first on PATH that writes each argument it gets on a line
    of its own into a file and ends with the given code. */
class FakeDesktopOpener
{
public:
    FakeDesktopOpener (const juce::File& folder, int exitCode) : bin (folder.getChildFile ("bin")), log (folder.getChildFile ("opened.txt"))
    {
        bin.createDirectory();
        const auto script = bin.getChildFile ("xdg-open");
        script.replaceWithText ("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + log.getFullPathName()
                                + "'\nexit " + juce::String (exitCode) + "\n",
                                false, false, "\n");
        script.setExecutePermission (true);
        previousPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
        ::setenv ("PATH", bin.getFullPathName().toRawUTF8(), 1);
    }

    ~FakeDesktopOpener() { ::setenv ("PATH", previousPath.toRawUTF8(), 1); }

    juce::StringArray arguments() const
    {
        juce::StringArray lines;
        log.readLines (lines);
        lines.removeEmptyStrings();
        return lines;
    }

    const juce::File bin, log;

private:
    juce::String previousPath;
};

TEST (OpenWithDesktop, PassesThePathAsOneArgumentWithoutAShell)
{
    vantor::test::ScopedFreshHome home;
    const auto installer = home.getHome().getChildFile ("setup $(touch pwned) ;x.exe");
    ASSERT_TRUE (installer.replaceWithText ("bytes"));

    FakeDesktopOpener opener (home.getHome(), 0);
    EXPECT_TRUE (UpdateController::openWithDesktop (installer));
    EXPECT_TRUE (runMessageLoopUntil ([&] { return opener.log.existsAsFile(); }));
    EXPECT_EQ (opener.arguments(), juce::StringArray (installer.getFullPathName()));
    EXPECT_FALSE (home.getHome().getChildFile ("pwned").exists());
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("pwned").exists());
}

TEST (OpenWithDesktop, AnOpenerThatFailsOrIsMissingCountsAsNotStarted)
{
    vantor::test::ScopedFreshHome home;
    const auto installer = home.getHome().getChildFile ("setup.exe");
    ASSERT_TRUE (installer.replaceWithText ("bytes"));

    {
        FakeDesktopOpener noApplication (home.getHome(), 3);
        EXPECT_FALSE (UpdateController::openWithDesktop (installer));
    }
    {
        FakeDesktopOpener missing (home.getHome(), 0);
        missing.bin.getChildFile ("xdg-open").deleteFile();
        EXPECT_FALSE (UpdateController::openWithDesktop (installer));
    }
}
}
