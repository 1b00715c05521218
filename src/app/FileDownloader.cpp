#include "app/FileDownloader.h"

#include "app/SafeFiles.h"

FileDownloader::FileDownloader (Listener& listenerToTell)
    : juce::Thread ("UpdateControllerFileDownloader"),
      listener (listenerToTell)
{
}

FileDownloader::~FileDownloader()
{
    stop();
}

juce::File FileDownloader::targetFileFor (const juce::String& url)
{
    // The sub-path leaves out the query, so a slash inside it cannot pick the name.
    const auto path = juce::URL (url).getSubPath (false).upToFirstOccurrenceOf ("#", false, false);
    const auto name = path.fromLastOccurrenceOf ("/", false, false);
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    return vantor::SafeFiles::resolveChildFile (documents, name);
}

bool FileDownloader::startDownload (const juce::String& url)
{
    if (url.isEmpty() || isThreadRunning())
        return false;

    // The address comes from the server: only web transfers, never local files.
    if (! url.startsWithIgnoreCase ("http://") && ! url.startsWithIgnoreCase ("https://"))
        return false;

    const auto target = targetFileFor (url);
    if (target == juce::File())
        return false;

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

    // Deleted when this scope ends unless it has replaced the target.
    juce::TemporaryFile temp (target);
    auto out = std::make_unique<juce::FileOutputStream> (temp.getFile());
    if (! out->openedOk())
    {
        listener.downloadWriteFailed();
        return releaseStream();
    }

    const auto total = stream->getTotalLength();
    juce::int64 written = 0;
    char buffer[1024];

    while (! threadShouldExit())
    {
        const int numRead = stream->read (buffer, (int) sizeof (buffer));
        if (numRead > 0)
        {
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

            out->flush();
            const bool flushed = out->getStatus().wasOk();
            out.reset();

            // Without an announced length the transfer is complete when it ended cleanly.
            const bool complete = ! stream->isError() && (total < 0 || written == total);
            if (! complete)
                listener.connectionLost();
            else if (flushed && temp.overwriteTargetFileWithTemporary())
                listener.downloadFinished();
            else
                listener.downloadWriteFailed();
            break;
        }

        listener.downloadProgress (written, total);
    }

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
