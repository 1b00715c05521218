#pragma once

#include "audio/CNotifyThread.h"
#include "audio/IIOIPCListener.h"

#include <juce_events/juce_events.h>

#include <memory>

/** The pipe link to the USB I/O interface's companion service.

    The application creates the framework's named pipe "VantorIOPipe" as its server end and
    only reads from it. The service writes frames: the magic "Vosk" (first character in the
    most significant byte) and the payload length, both 32-bit little-endian, then the
    payload, a UTF-8 text "1;<device name>;<channel>;<gain dB>;<full scale mV>" whose fields
    may be double-quoted. A client may come and go any number of times.

    Only this user may write to the link: the pipe nodes (<folder>/VantorIOPipe_in and _out)
    are FIFOs of mode 0600 in a folder only this user can enter ($XDG_RUNTIME_DIR, else
    /tmp/vantor-<uid>), and a node that is there already but is no FIFO of this user with
    that mode is refused. Frames above 4096 bytes, with another magic or an empty payload
    are dropped with everything the pipe holds at that moment, so that the next frame a
    client writes (one atomic write) is read from its start.

    Threads: a reader thread reads the pipe and posts each payload to the message thread
    (messageReceived), which queues it for the notify thread; that thread parses every
    300 ms and calls the listeners. Lock order: listener lock, then the listeners' own. */
class CVantorIOIPC
{
public:
    static constexpr juce::uint32 frameMagic = 0x566F736B;    // "Vosk"
    static constexpr int frameHeaderBytes = 8;
    static constexpr int maxFrameBytes = 4096;                  // header included: one atomic pipe write

    /** A checked gain report. */
    struct GainReport
    {
        juce::String deviceName;
        int channel = 0;
        float gain = 0.0f;          // dB
        float fullScale = 0.0f;     // mV
    };

    CVantorIOIPC();
    virtual ~CVantorIOIPC();

    /** Creates the pipe unless it is open already; false (see getLastError) when its folder
        or a node is unsafe or the pipe cannot be made. No retry is made. */
    bool openPipe();

    /** Closes the pipe and removes its nodes. */
    void closePipe();

    bool isConnected() const;
    juce::String getLastError() const;

    /** Registers a listener (not owned); the first one creates the notify thread. */
    void addListener (IIOIPCListener* listener);

    /** Removes a listener; when none remains the notify thread is stopped and deleted.
        Must not be called from a listener's callback. */
    void removeListener (IIOIPCListener* listener);

    /** Parses one received text and calls every listener with the report (notify thread). */
    void parseAndDispatch (const juce::String& text);

    /** Reads a gain report: exactly five fields, the first with the leading number 1, a
        non-empty name (one leading and one trailing quote removed), channel 0 or 1, a
        finite gain inside the interface's gain table and a positive full scale. */
    static bool parseGainReport (const juce::String& text, GainReport& report);

    /** The text of a received frame's payload; false for a payload that is not UTF-8 (the
        peer is any local process), which is then dropped. */
    static bool decodeFrameText (const juce::MemoryBlock& payload, juce::String& text);

    /** The folder of the pipe nodes, created when needed; an invalid File when no private
        folder is available. */
    static juce::File getPipeFolder();

    /** The pipe's path as the framework's pipes take it: the nodes add "_in" and "_out". */
    static juce::String getPipePath (const juce::File& folder);

protected:
    // Message thread.
    virtual void connectionMade();
    virtual void connectionLost();
    virtual void messageReceived (const juce::MemoryBlock& payload);

private:
    class PipeReader;

    void readFrames();
    void drainPipe();
    void postToMessageThread (std::function<void (CVantorIOIPC&)> call);

    juce::Array<IIOIPCListener*> listeners;
    juce::CriticalSection listenerLock;
    mutable juce::CriticalSection connectionLock;
    std::unique_ptr<CNotifyThread> notifyThread;

    juce::NamedPipe pipe;
    std::unique_ptr<PipeReader> reader;
    juce::String lastError;
    juce::WeakReference<CVantorIOIPC> selfReference;

    JUCE_DECLARE_WEAK_REFERENCEABLE (CVantorIOIPC)
    JUCE_DECLARE_NON_COPYABLE (CVantorIOIPC)
};
