#include "audio/AudioFileInfo.h"

AudioFileInfo::AudioFileInfo()
{
    formats.registerBasicFormats();
}

std::unique_ptr<juce::AudioFormatReader> AudioFileInfo::createReader (const juce::String& path)
{
    // The framework's File takes absolute paths only; anything else names no file here.
    if (! juce::File::isAbsolutePath (path))
        return nullptr;
    return std::unique_ptr<juce::AudioFormatReader> (formats.createReaderFor (juce::File (path)));
}

std::unique_ptr<juce::AudioFormatReader> AudioFileInfo::openForQuestion (const juce::String& path)
{
    if (path.isEmpty())
    {
        lastError = "No file specified!";
        return nullptr;
    }

    auto reader = createReader (path);
    if (reader == nullptr)
        lastError = "Failed to recognize file type: " + path;
    return reader;
}

double AudioFileInfo::getSampleRate (const juce::String& path)
{
    auto reader = openForQuestion (path);
    return reader != nullptr ? reader->sampleRate : 0.0;
}

int AudioFileInfo::getBitsPerSample (const juce::String& path)
{
    auto reader = openForQuestion (path);
    return reader != nullptr ? (int) reader->bitsPerSample : 0;
}

juce::int64 AudioFileInfo::getLengthInSamples (const juce::String& path)
{
    auto reader = openForQuestion (path);
    return reader != nullptr ? reader->lengthInSamples : 0;
}
