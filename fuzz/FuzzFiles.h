#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

/** A private folder for the run, made once, and the input written to a file in it: the
    readers that take a file are fuzzed through the file, as a user's file reaches them. */
inline juce::File fuzzFolder()
{
    static const juce::File folder = []
    {
        auto f = juce::File::createTempFile ("vantor-fuzz");
        f.createDirectory();
        return f;
    }();
    return folder;
}

inline juce::File writeFuzzFile (const juce::String& relativePath, const uint8_t* data, size_t size)
{
    const auto file = fuzzFolder().getChildFile (relativePath);
    file.getParentDirectory().createDirectory();
    file.replaceWithData (data, size);
    return file;
}
