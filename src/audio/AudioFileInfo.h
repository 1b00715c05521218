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

    /** A reader for the file at an absolute path, or null (also for a relative path). */
    std::unique_ptr<juce::AudioFormatReader> createReader (const juce::String& path);

private:
    /** The reader for a question, or null with the last error set. */
    std::unique_ptr<juce::AudioFormatReader> openForQuestion (const juce::String& path);

    juce::AudioFormatManager formats;
    juce::String lastError;
};
