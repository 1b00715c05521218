#include "TestSupport.h"

#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>

namespace vantor::test
{
ScopedFreshHome::ScopedFreshHome()
{
    if (const char* current = std::getenv ("HOME"))
        previousHome = current;

    home = juce::File::createTempFile ("home");
    home.createDirectory();
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
}

ScopedFreshHome::~ScopedFreshHome()
{
    ::setenv ("HOME", previousHome.c_str(), 1);
    home.deleteRecursively();
}

juce::File ScopedFreshHome::getDataFolder() const
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Vantor v8");
}

ScopedDecimalCommaLocale::ScopedDecimalCommaLocale()
{
    if (const char* current = std::setlocale (LC_ALL, nullptr))
        previous = current;

    for (const char* name : { "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "C.UTF-8@comma" })
    {
        if (std::setlocale (LC_ALL, name) != nullptr)
        {
            const auto* conventions = std::localeconv();
            if (conventions != nullptr && std::string (conventions->decimal_point) == ",")
            {
                active = true;
                return;
            }
        }
    }
    std::setlocale (LC_ALL, previous.c_str());
}

ScopedDecimalCommaLocale::~ScopedDecimalCommaLocale()
{
    std::setlocale (LC_ALL, previous.c_str());
}

namespace
{
bool isDisplayConnection (int fd)
{
    sockaddr_un peer {};
    socklen_t length = sizeof (peer);
    if (::getpeername (fd, reinterpret_cast<sockaddr*> (&peer), &length) != 0 || peer.sun_family != AF_UNIX)
        return false;
    // The X server's socket may sit in the abstract namespace: its name then starts with a nul.
    const char* path = peer.sun_path[0] == '\0' ? peer.sun_path + 1 : peer.sun_path;
    return std::strstr (path, ".X11-unix") != nullptr;
}

/** A round trip to the X server (a window's position asked, a picture drawn) moves every
    event already sent into Xlib's queue, and the socket then reads as empty: JUCE wakes for
    the display only when the socket has data, so those events (a button let go, the last move
    of a drag) wait for the next event the server sends, which in a test may never come. */
void dispatchQueuedDisplayEvents()
{
    for (const int fd : juce::LinuxEventLoopInternal::getRegisteredFds())
        if (isDisplayConnection (fd))
            juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
}
}

bool runMessageLoopUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return condition();
        dispatchQueuedDisplayEvents();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}

void runMessageLoopFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

long wakeUpsOfThread (const juce::String& name)
{
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
    {
        if (task.getChildFile ("comm").loadFileAsString().trimEnd() != name)
            continue;
        juce::StringArray lines;
        task.getChildFile ("status").readLines (lines);
        for (const auto& line : lines)
            if (line.startsWith ("voluntary_ctxt_switches:"))
                return line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();
    }
    return -1;
}

juce::File testDataFile (const char* dataDir, const juce::String& relativePath)
{
    return juce::File (juce::String (dataDir)).getChildFile (relativePath);
}
}
