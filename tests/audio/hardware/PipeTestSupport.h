/*
 * Gives pipe tests a runtime folder of their own and a client to talk to the link.
 * ScopedRuntimeDir has to exist before the code that looks up the pipe path, and ServiceClient
 * then connects to getPipePath().
 */
#pragma once

#include "audio/CVantorIOIPC.h"

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <sys/stat.h>

/** Points XDG_RUNTIME_DIR at a fresh private folder for as long as it lives. */
class ScopedRuntimeDir
{
public:
    ScopedRuntimeDir()
    {
        /* The value is copied because setenv() may invalidate the pointer. The flag tells a
           variable that was empty from one that was not set. */
        if (const auto* current = std::getenv ("XDG_RUNTIME_DIR"))
        {
            previous = current;
            hadPrevious = true;
        }
        folder = juce::File::createTempFile ("runtime");
        folder.createDirectory();
        ::chmod (folder.getFullPathName().toRawUTF8(), 0700);
        ::setenv ("XDG_RUNTIME_DIR", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedRuntimeDir()
    {
        if (hadPrevious)
            ::setenv ("XDG_RUNTIME_DIR", previous.toRawUTF8(), 1);
        else
            ::unsetenv ("XDG_RUNTIME_DIR");
        folder.deleteRecursively();
    }

    juce::File getFolder() const { return folder; }
    juce::String getPipePath() const { return CVantorIOIPC::getPipePath (folder); }

private:
    juce::File folder;
    juce::String previous;
    bool hadPrevious = false;
};

/** The I/O service's end of the link: the framework's pipe client, writing framed texts. */
class ServiceClient : public juce::InterprocessConnection
{
public:
    explicit ServiceClient (juce::uint32 magic = CVantorIOIPC::frameMagic)
        : juce::InterprocessConnection (false, magic) {}
    /* JUCE requires the derived class to disconnect, as the connection's thread could otherwise
       call handlers already destroyed. */
    ~ServiceClient() override { disconnect(); }

    bool send (const juce::String& text)
    {
        /* The byte count leaves out the terminating null. */
        return sendMessage (juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
    }

    void connectionMade() override {}
    void connectionLost() override {}
    void messageReceived (const juce::MemoryBlock&) override {}
};
