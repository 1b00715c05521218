#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

/** Answers the sample rate, bit depth and length of an audio file (WAV or AIFF, through the
    framework's readers) for the file generator and the generator dialog. Each question opens
    the file's header and closes it again. Each returns 0 on failure and leaves the reason in
    getLastError(). One thread at a time per object. */
class AudioFileInfo
{
public:
    AudioFileInfo();

    double getSampleRate (const juce::String& path);
    int getBitsPerSample (const juce::String& path);
    juce::int64 getLengthInSamples (const juce::String& path);

    /** Empty until a question fails: "No file specified!" for an empty path, else
        "Failed to recognize file type: " and the path. */
    juce::String getLastError() const { return lastError; }

    /** A reader for the file at an absolute path, or null (also for a relative path, and for
        a file whose chunks do not fit it, see hasChunksWithinStream). */
    std::unique_ptr<juce::AudioFormatReader> createReader (const juce::String& path);

    /** A reader for the stream's bytes, or null; the reader owns the stream. */
    std::unique_ptr<juce::AudioFormatReader> createReader (std::unique_ptr<juce::InputStream> stream);

    /** For a RIFF / RF64 (WAV) or FORM (AIFF) stream: true when every top-level chunk's size
        fits the bytes that follow its header (the framework allocates what a chunk claims
        before reading it), and the file holds no AIFF category tags, whose reader overruns
        them. True for other streams, which the framework's readers check; the
        stream is left at its start. */
    static bool hasChunksWithinStream (juce::InputStream& stream);

    /** For an AIFF chunk whose data the stream is at: false when a "MARK" or "COMT" chunk
        counts more entries than its size can hold. The framework's reader makes four texts
        for every counted entry, reading on past the chunk, so a crafted count in a file of a
        few hundred bytes builds hundreds of thousands of them. The position is kept. */
    static bool aiffListFitsChunk (juce::InputStream& stream, const char* id, juce::int64 size);

    /** For a WAV chunk whose data the stream is at: false when a "fmt " chunk claims more
        channels (over 128) than the framework's reader can name, or an "iXML" or "axml"
        chunk is a text the framework's XML parser cannot read safely (not valid UTF-8, an
        entity left unfinished, a processing instruction inside an element, a document type).
        The position is kept. */
    static bool wavFormatFitsFramework (juce::InputStream& stream, const char* id, juce::int64 size);

private:
    /** The reader for a question, or null with the last error set. */
    std::unique_ptr<juce::AudioFormatReader> openForQuestion (const juce::String& path);

    juce::AudioFormatManager formats;
    juce::String lastError;
};
