#pragma once

#include <juce_core/juce_core.h>

/** Downloads one file into the program's private download folder on a thread of its own
    ("UpdateControllerFileDownloader").

    The folder (getDownloadFolder) belongs to this user alone and holds nothing else, so a
    download can neither replace nor be mistaken for a file of the user's: the caller checks
    the finished file there and only then moves it where the user sees it
    (vantor::SafeFiles::moveToFreshName). The file is named after the URL's last path segment
    (without query); a segment that is no legal plain file name is refused. Bytes go to a
    temporary sibling, which becomes the file only when the stream ended cleanly: with every
    announced byte, or, when the server announced no length, without a transfer error. A
    stream longer than the size the update information announced (or than
    maximumUnannouncedBytes when it announced none) is cut off and deleted.

    Use: startDownload() on the message thread; the listener hears the progress and exactly
    one outcome on the download thread, unless stop() was called. stop() abandons the
    transfer and waits for the thread; the temporary file is then removed. A finished file
    stays until takeDownload() hands it over or discardDownload() deletes it. */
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
        /** The stream was longer than allowed; nothing was kept. */
        virtual void downloadTooLarge() = 0;
    };

    explicit FileDownloader (Listener& listenerToTell);
    /** Stops a download in progress and deletes whatever it left. */
    ~FileDownloader() override;

    /** Connects to the URL (http or https only) and starts the thread; false when the URL is
        empty or has no usable file name, a download runs, the private folder cannot be made,
        or the connection fails. announcedBytes is the length the update information gave
        (-1 when none). Earlier downloads left in the private folder are deleted first. */
    bool startDownload (const juce::String& url, juce::int64 announcedBytes = -1);

    void run() override;

    /** Abandons a download in progress and waits until its thread has ended. */
    void stop();

    /** The full path of the file being (or last) downloaded, inside the private folder. */
    juce::String getTargetPath() const { return targetPath; }

    /** The finished file, which the caller now owns (it stays in the private folder until the
        caller moves or deletes it); an invalid File when there is none. */
    juce::File takeDownload();

    /** Deletes the finished or abandoned file; call when the thread has ended. */
    void discardDownload();

    /** The private folder's child named after the URL's last path segment; an invalid File
        when that segment is empty or no legal plain file name. */
    static juce::File targetFileFor (const juce::String& url);

    /** "$XDG_CACHE_HOME/Vantor v8/Updates" (XDG_CACHE_HOME defaults to ~/.cache); created
        readable by this user only when missing. */
    static juce::File getDownloadFolder();

    static constexpr int connectionTimeoutMs = 480000;
    /** The longest download accepted when the update information announces no size. */
    static constexpr juce::int64 maximumUnannouncedBytes = juce::int64 (1) << 30;

private:
    void releaseStream();

    Listener& listener;
    juce::String targetPath;
    juce::int64 byteLimit = maximumUnannouncedBytes;

    // Replaced on the message thread only while the thread is idle; stop() cancels it from
    // the message thread while the download thread reads.
    juce::CriticalSection streamLock;
    std::unique_ptr<juce::WebInputStream> stream;

    JUCE_DECLARE_NON_COPYABLE (FileDownloader)
};
