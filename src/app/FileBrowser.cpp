#include "app/FileBrowser.h"

#include "app/FreedesktopTrash.h"

namespace vantor::FileBrowser
{
namespace
{
constexpr int programTimeoutMs = 5000;

bool runToEnd (const juce::StringArray& arguments)
{
    juce::ChildProcess process;
    if (! process.start (arguments, 0))
        return false;
    if (! process.waitForProcessToFinish (programTimeoutMs))
    {
        process.kill();
        return false;
    }
    return process.getExitCode() == 0;
}
}

juce::String toFileUri (const juce::File& item)
{
    return "file://" + FreedesktopTrash::encodePath (item.getFullPathName());
}

bool revealNow (const juce::File& item)
{
    // Without a known session bus dbus-send would start one of its own for the display.
    if (juce::SystemStats::getEnvironmentVariable ("DBUS_SESSION_BUS_ADDRESS", {}).isNotEmpty())
        if (runToEnd ({ "dbus-send", "--session", "--print-reply", "--reply-timeout=3000",
                        "--dest=org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                        "org.freedesktop.FileManager1.ShowItems", "array:string:" + toFileUri (item), "string:" }))
            return true;

    // Waited on so that it is reaped; one that keeps running past the timeout is left alone.
    juce::ChildProcess opener;
    if (! opener.start (juce::StringArray { "xdg-open", item.getParentDirectory().getFullPathName() }, 0))
        return false;
    opener.waitForProcessToFinish (programTimeoutMs);
    return true;
}

void reveal (const juce::File& item)
{
    juce::Thread::launch ([item] { revealNow (item); });
}
}
