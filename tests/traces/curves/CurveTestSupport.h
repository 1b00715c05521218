#pragma once

#include <juce_core/juce_core.h>

/** Small file helpers for the curve tests. */
namespace curvetest
{
/** Writes the text's bytes exactly (no byte-order mark, line ends as given). */
inline juce::File writeFile (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText (text, false, false, nullptr);
    return file;
}

inline juce::String readBytes (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes.toString();
}

/** The file names directly in the folder, sorted. */
inline juce::StringArray fileNames (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, false))
        names.add (f.getFileName());
    names.sort (false);
    return names;
}

/** Four points that load as any curve: a weighting needs at least four. */
inline const char* fourPoints = "20\t1\n100\t2\n1000\t3\n10000\t4\n";
}
