#pragma once

#include <juce_core/juce_core.h>

/** Downloads one file into the user's Documents folder on a thread of its own
    ("UpdateControllerFileDownloader").

    The file is named after the URL's last path segment (without query); a segment that is
    no legal plain file name is refused. Bytes go to a temporary file beside the target,
    which replaces the target only when the stream ended cleanly: with every announced
    byte, or, when the server announced no length, without a transfer error. A previous
    file of that name is deleted first.

    Use: startDownload() on the message thread; the listener hears the progress and exactly
    one outcome on the download thread, unless stop() was called. stop() abandons the
    transfer and waits for the thread; the temporary file is then removed and the target
    left untouched. */
class FileDownloader : public juce::Thread
{
public:
    /** Called on the download thread. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** total is -1 when the server announced no length. */
        virtual void downloadProgress (juce::int64 bytesWritten, juce::int64 totalBytes) = 0;
        virtual void downloadFinished() = 0;
        virtual void previousDownloadNotDeleted() = 0;
        virtual void downloadWriteFailed() = 0;
        virtual void connectionLost() = 0;
    };

    explicit FileDownloader (Listener& listenerToTell);
    /** Stops a download in progress. */
    ~FileDownloader() override;

    /** Connects to the URL (http or https only) and starts the thread; false when the URL is
        empty or has no usable file name, a download runs, or the connection fails. */
    bool startDownload (const juce::String& url);

    void run() override;

    /** Abandons a download in progress and waits until its thread has ended. */
    void stop();

    /** The full path of the file being (or last) downloaded. */
    juce::String getTargetPath() const { return targetPath; }

    /** The Documents folder's child named after the URL's last path segment; an invalid
        File when that segment is empty or no legal plain file name. */
    static juce::File targetFileFor (const juce::String& url);

    static constexpr int connectionTimeoutMs = 480000;

private:
    void releaseStream();

    Listener& listener;
    juce::String targetPath;

    // Replaced on the message thread only while the thread is idle; stop() cancels it from
    // the message thread while the download thread reads.
    juce::CriticalSection streamLock;
    std::unique_ptr<juce::WebInputStream> stream;

    JUCE_DECLARE_NON_COPYABLE (FileDownloader)
};
