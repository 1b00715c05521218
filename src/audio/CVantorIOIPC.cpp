/*
 * Receives gain reports from another local process through a pair of FIFOs and passes them, once
 * checked, to registered listeners. openPipe() vets the folder and both nodes before it starts the
 * reader thread; from there a frame goes through readFrames(), postToMessageThread() and
 * messageReceived() into the notify thread's queue, and parseAndDispatch() turns its text into
 * listener calls. connectionLock covers opening, closing and lastError, while listenerLock covers
 * the listener list and the notify thread. The reader thread takes neither lock, which is what
 * lets closePipe() wait for it.
 */
#include "audio/CVantorIOIPC.h"

#include "app/Numbers.h"
#include "app/OutsideText.h"
#include "audio/CVantorIO.h"

#include <cmath>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const char* const pipeName = "VantorIOPipe";
constexpr int idleReadMs = 250;     // how long the reader waits for a frame before looking up again
constexpr int payloadReadMs = 1000;

// A folder that this user owns and nobody else may enter or list.
bool isPrivateFolder (const juce::File& folder)
{
    // lstat does not follow a symbolic link, so a link to a private folder is refused too. The
    // mask 077 picks out the group and other bits: mode 0700 leaves 0 and passes, 0750 leaves 050
    // and fails.
    struct stat info {};
    return ::lstat (folder.getFullPathName().toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode)
        && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

// Makes the FIFO (mode 0600) or accepts one that is there already only when it is a FIFO
// of this user that nobody else may open.
bool prepareNode (const juce::String& path)
{
    const auto* raw = path.toRawUTF8();
    struct stat info {};
    if (::lstat (raw, &info) != 0 && ::mkfifo (raw, 0600) != 0)
        return false;

    return ::lstat (raw, &info) == 0 && S_ISFIFO (info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

// The trimmed text is a plain decimal number: digits with at most a sign, a point and an exponent.
bool isNumberText (const juce::String& text)
{
    const auto trimmed = text.trim();
    return trimmed.isNotEmpty() && trimmed.containsOnly ("0123456789+-.eE") && trimmed.containsAnyOf ("0123456789");
}
}

//==============================================================================
class CVantorIOIPC::PipeReader : public juce::Thread
{
public:
    explicit PipeReader (CVantorIOIPC& l) : juce::Thread ("I/O pipe reader"), link (l) {}
    void run() override { link.readFrames(); }

private:
    CVantorIOIPC& link;
};

//==============================================================================
CVantorIOIPC::CVantorIOIPC()
{
    // Made here, on the creating thread, so that the reader only ever copies it.
    selfReference = this;
}

CVantorIOIPC::~CVantorIOIPC()
{
    // Ends the reader while the members it uses still exist. The connectionLost() call posted here
    // does nothing if the link is gone when the message thread gets to it.
    closePipe();

    std::unique_ptr<CNotifyThread> stopping;
    {
        const juce::ScopedLock guard (listenerLock);
        stopping = std::move (notifyThread);
    }
}

juce::File CVantorIOIPC::getPipeFolder()
{
    if (const auto* runtime = std::getenv ("XDG_RUNTIME_DIR"))
    {
        const juce::String path (runtime);
        if (juce::File::isAbsolutePath (path) && isPrivateFolder (juce::File (path)))
            return juce::File (path);
    }

    const juce::File fallback ("/tmp/vantor-" + juce::String ((int) ::geteuid()));
    ::mkdir (fallback.getFullPathName().toRawUTF8(), 0700);
    // The result of mkdir is not looked at, because a folder left from an earlier run makes it
    // fail; this check decides in both cases.
    return isPrivateFolder (fallback) ? fallback : juce::File();
}

juce::String CVantorIOIPC::getPipePath (const juce::File& folder)
{
    return folder.getChildFile (pipeName).getFullPathName();
}

bool CVantorIOIPC::openPipe()
{
    const juce::ScopedLock guard (connectionLock);
    if (reader != nullptr)
        return true;

    const auto folder = getPipeFolder();
    if (folder == juce::File())
    {
        lastError = "No private folder for the I/O service pipe.";
        return false;
    }

    const auto path = getPipePath (folder);
    // Both nodes exist and are checked before the framework opens them; the false passed to
    // createNewPipe() then lets it take nodes that are there already.
    if (! prepareNode (path + "_in") || ! prepareNode (path + "_out"))
    {
        lastError = "The I/O service pipe " + path + " exists and is not a private pipe of this user.";
        return false;
    }

    if (! pipe.createNewPipe (path, false))
    {
        lastError = "The I/O service pipe " + path + " cannot be opened.";
        return false;
    }

    reader = std::make_unique<PipeReader> (*this);
    reader->startThread();
    // Posted rather than called, so a listener added right after openPipe() on the message thread
    // still gets connectionMade().
    postToMessageThread ([] (CVantorIOIPC& link) { link.connectionMade(); });
    return true;
}

void CVantorIOIPC::closePipe()
{
    const juce::ScopedLock guard (connectionLock);
    if (reader == nullptr)
        return;

    // The reader's wait ends when the pipe closes; then it sees the exit request.
    reader->signalThreadShouldExit();
    pipe.close();
    // No time limit: deleting the reader while its thread is still inside readFrames() would leave
    // that thread using a destroyed object.
    reader->waitForThreadToExit (-1);
    reader.reset();
    postToMessageThread ([] (CVantorIOIPC& link) { link.connectionLost(); });
}

bool CVantorIOIPC::isConnected() const
{
    // True means that the pipe is open at this end, not that a client is writing to it.
    const juce::ScopedLock guard (connectionLock);
    return reader != nullptr && pipe.isOpen();
}

juce::String CVantorIOIPC::getLastError() const
{
    const juce::ScopedLock guard (connectionLock);
    // Set only when openPipe() fails and not cleared by a later success, so it has meaning only
    // after a false result.
    return lastError;
}

//==============================================================================
void CVantorIOIPC::addListener (IIOIPCListener* listener)
{
    const juce::ScopedLock guard (listenerLock);
    listeners.addIfNotAlreadyThere (listener);
    if (notifyThread == nullptr)
        notifyThread = std::make_unique<CNotifyThread> (*this);
}

void CVantorIOIPC::removeListener (IIOIPCListener* listener)
{
    std::unique_ptr<CNotifyThread> stopping;
    {
        const juce::ScopedLock guard (listenerLock);
        listeners.removeFirstMatchingValue (listener);
        if (listeners.isEmpty())
            stopping = std::move (notifyThread);
    }
    // Deleting it waits for its turn to end, which may need the listener lock.
    stopping.reset();
}

void CVantorIOIPC::postToMessageThread (std::function<void (CVantorIOIPC&)> call)
{
    juce::MessageManager::callAsync ([self = selfReference, call = std::move (call)]
    {
        if (auto* link = self.get())
            call (*link);
    });
}

void CVantorIOIPC::connectionMade()
{
    const juce::ScopedLock guard (listenerLock);
    for (auto* listener : listeners)
        listener->connectionMade();
}

void CVantorIOIPC::connectionLost()
{
    const juce::ScopedLock guard (listenerLock);
    for (auto* listener : listeners)
        listener->connectionLost();
}

void CVantorIOIPC::messageReceived (const juce::MemoryBlock& payload)
{
    juce::String text;
    if (! decodeFrameText (payload, text))
        return;

    const juce::ScopedLock guard (listenerLock);
    if (notifyThread == nullptr)
        return;

    notifyThread->enqueue (text);
    if (! notifyThread->isThreadRunning())
        notifyThread->startThread();
}

//==============================================================================
bool CVantorIOIPC::decodeFrameText (const juce::MemoryBlock& payload, juce::String& text)
{
    if (! vantor::OutsideText::isValidUtf8 (payload.getData(), payload.getSize()))
        return false;
    text = vantor::OutsideText::fromUtf8OrLatin1 (payload.getData(), payload.getSize());
    return true;
}

bool CVantorIOIPC::parseGainReport (const juce::String& text, GainReport& report)
{
    juce::StringArray fields;
    // A semicolon inside double quotes does not split, and the quotes stay in the field: 1;"Desk;
    // left";0;24;1500 gives five fields, the second still quoted. Empty fields count, so a
    // trailing semicolon makes a sixth and the text is refused.
    fields.addTokens (text, ";", "\"");
    if (fields.size() != 5 || vantor::Numbers::parseLeadingInt (fields[0]) != 1)
        return false;

    auto name = fields[1];
    if (name.startsWithChar ('"') || name.startsWithChar ('\''))
        name = name.substring (1);
    if (name.endsWithChar ('"') || name.endsWithChar ('\''))
        name = name.dropLastCharacters (1);

    const auto channelText = fields[2].trim();
    if (name.isEmpty() || channelText.isEmpty() || ! channelText.containsOnly ("0123456789")
        || ! isNumberText (fields[3]) || ! isNumberText (fields[4]))
        return false;

    const auto channel = vantor::Numbers::parseLeadingInt (channelText);
    const auto gainValue = vantor::Numbers::parseFiniteLeadingDouble (fields[3]);
    const auto fullScaleValue = vantor::Numbers::parseFiniteLeadingDouble (fields[4]);
    if (! gainValue || ! fullScaleValue)
        return false;
    const auto gain = (float) *gainValue;
    const auto fullScale = (float) *fullScaleValue;

    const auto& table = CVantorIO::gainTable;
    // Checked after the narrowing to float, because that can change the outcome: a full scale of
    // 1e-60 is positive as a double but 0 as a float, and is refused. The gain test takes the
    // table's first entry as its lowest and its last as its highest.
    if (channel < 0 || channel > 1 || ! std::isfinite (gain) || gain < table.front() || gain > table.back()
        || ! std::isfinite (fullScale) || ! (fullScale > 0.0f))
        return false;

    report = { name, channel, gain, fullScale };
    return true;
}

void CVantorIOIPC::parseAndDispatch (const juce::String& text)
{
    // Held through the callbacks, so once removeListener() has returned no call to that listener
    // is still running.
    const juce::ScopedLock guard (listenerLock);
    GainReport report;
    if (listeners.isEmpty() || ! parseGainReport (text, report))
        return;

    for (auto* listener : listeners)
        listener->gainReported (report.deviceName, report.channel, report.gain, report.fullScale);
}

//==============================================================================
// Reader thread.
void CVantorIOIPC::readFrames()
{
    std::uint8_t header[frameHeaderBytes];

    while (! juce::Thread::currentThreadShouldExit())
    {
        if (pipe.read (header, frameHeaderBytes, idleReadMs) != frameHeaderBytes)
            continue;   // nothing came; a stray fragment is dropped with it

        const auto magic = juce::ByteOrder::littleEndianInt (header);
        // A length of 0x80000000 or more turns negative in the cast and fails the test for length
        // <= 0. The largest payload accepted is 4096 - 8 = 4088 bytes, which also bounds the
        // allocation below.
        const auto length = (int) juce::ByteOrder::littleEndianInt (header + 4);
        if (magic != frameMagic || length <= 0 || length > maxFrameBytes - frameHeaderBytes)
        {
            drainPipe();
            continue;
        }

        juce::MemoryBlock payload ((size_t) length);
        if (pipe.read (payload.getData(), length, payloadReadMs) != length)
        {
            drainPipe();
            continue;
        }

        postToMessageThread ([payload = std::move (payload)] (CVantorIOIPC& link) { link.messageReceived (payload); });
    }
}

// Reader thread: drops whatever the pipe holds now.
void CVantorIOIPC::drainPipe()
{
    char scratch[512];
    // A read that comes back short means the pipe has run dry: with 1200 bytes waiting, two reads
    // return 512 each and the third, which finds 176, ends the loop.
    while (pipe.read (scratch, (int) sizeof (scratch), 0) == (int) sizeof (scratch)) {}
}
