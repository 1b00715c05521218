#include "app/FileDownloader.h"

#include "app/SafeFiles.h"
#include "app/VantorConstants.h"

#include <sys/stat.h>

namespace
{
/** Makes the folder when missing and keeps it this user's alone (rwx------). */
bool makePrivateFolder (const juce::File& folder)
{
    return folder.createDirectory() && ::chmod (folder.getFullPathName().toRawUTF8(), S_IRWXU) == 0;
}
}

FileDownloader::FileDownloader (Listener& listenerToTell)
    : juce::Thread ("update download"),
      listener (listenerToTell)
{
}

FileDownloader::~FileDownloader()
{
    stop();
    discardDownload();
}

juce::File FileDownloader::getDownloadFolder()
{
    // As the XDG cache rules have it: a relative XDG_CACHE_HOME is ignored.
    const auto configured = juce::SystemStats::getEnvironmentVariable ("XDG_CACHE_HOME", {});
    const auto cache = juce::File::isAbsolutePath (configured)
                           ? juce::File (configured)
                           : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".cache");
    return cache.getChildFile (vantor::kProductTitle).getChildFile ("Updates");
}

juce::File FileDownloader::targetFileFor (const juce::String& url)
{
    // The sub-path leaves out the query, so a slash inside it cannot pick the name.
    const auto path = juce::URL (url).getSubPath (false).upToFirstOccurrenceOf ("#", false, false);
    const auto name = path.fromLastOccurrenceOf ("/", false, false);
    return vantor::SafeFiles::resolveChildFile (getDownloadFolder(), name);
}

bool FileDownloader::startDownload (const juce::String& url, juce::int64 announcedBytes)
{
    if (url.isEmpty() || isThreadRunning())
        return false;

    // The address comes from the server: only web transfers, never local files.
    if (! url.startsWithIgnoreCase ("http://") && ! url.startsWithIgnoreCase ("https://"))
        return false;

    const auto target = targetFileFor (url);
    const auto folder = getDownloadFolder();
    if (target == juce::File() || ! makePrivateFolder (folder.getParentDirectory()) || ! makePrivateFolder (folder))
        return false;

    // Whatever an earlier attempt left here was never verified.
    discardDownload();
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
        entry.getFile().deleteFile();

    auto newStream = std::make_unique<juce::WebInputStream> (juce::URL (url), false);
    newStream->withConnectionTimeout (connectionTimeoutMs);
    newStream->withNumRedirectsToFollow (5);
    // connect() answers true after a failed attempt too: opened means a response came. A
    // short transfer may have failed already; run() tells that apart as a lost connection.
    if (! newStream->connect (nullptr) || newStream->getStatusCode() <= 0)
        return false;
    {
        const juce::ScopedLock sl (streamLock);
        stream = std::move (newStream);
    }

    byteLimit = announcedBytes >= 0 ? announcedBytes : maximumUnannouncedBytes;
    targetPath = target.getFullPathName();
    startThread();
    return true;
}

void FileDownloader::run()
{
    const juce::File target (targetPath);
    if (target.exists() && ! target.deleteFile())
    {
        listener.previousDownloadNotDeleted();
        return releaseStream();
    }

    const auto temp = vantor::SafeFiles::makeTemporarySibling (target);
    // Checked: on a full disk a short write must fail the download, not finish a cut file.
    auto out = std::make_unique<vantor::SafeFiles::CheckedFileOutputStream> (temp);
    if (! out->openedOk())
    {
        out.reset();
        temp.deleteFile();
        listener.downloadWriteFailed();
        return releaseStream();
    }

    const auto total = stream->getTotalLength();
    juce::int64 written = 0;
    char buffer[1024];
    // The announced length is checked before any byte is kept, the bytes themselves as they come.
    bool tooLarge = total > byteLimit;

    while (! tooLarge && ! threadShouldExit())
    {
        const int numRead = stream->read (buffer, (int) sizeof (buffer));
        if (numRead > 0)
        {
            if (written + numRead > byteLimit)
            {
                tooLarge = true;
                break;
            }
            if (! out->write (buffer, (size_t) numRead))
            {
                out.reset();
                listener.downloadWriteFailed();
                break;
            }
            written += numRead;
        }

        if (stream->isExhausted())
        {
            // A stop cancels the stream, which then ends with an error: not a lost connection.
            if (threadShouldExit())
                break;

            const bool flushed = out->close();
            out.reset();

            // Without an announced length the transfer is complete when it ended cleanly.
            const bool complete = ! stream->isError() && (total < 0 || written == total);
            if (! complete)
                listener.connectionLost();
            else if (flushed && temp.replaceFileIn (target))
                listener.downloadFinished();
            else
                listener.downloadWriteFailed();
            break;
        }

        listener.downloadProgress (written, total);
    }

    out.reset();
    temp.deleteFile();
    if (tooLarge)
        listener.downloadTooLarge();
    releaseStream();
}

void FileDownloader::releaseStream()
{
    const juce::ScopedLock sl (streamLock);
    stream.reset();
}

void FileDownloader::stop()
{
    if (! isThreadRunning())
        return;

    signalThreadShouldExit();
    {
        const juce::ScopedLock sl (streamLock);
        if (stream != nullptr)
            stream->cancel();
    }

    // The cancelled stream returns from a blocked read at once, so the thread is waited
    // for, never killed: a killed thread would leave the transfer and the file half done.
    waitForThreadToExit (-1);
}

juce::File FileDownloader::takeDownload()
{
    if (targetPath.isEmpty())
        return {};
    const juce::File finished (targetPath);
    targetPath.clear();
    return finished.existsAsFile() ? finished : juce::File();
}

void FileDownloader::discardDownload()
{
    if (targetPath.isNotEmpty())
        juce::File (targetPath).deleteFile();
}
