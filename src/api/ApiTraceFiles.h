#pragma once

#include <juce_core/juce_core.h>

/** The trace file a peer's name becomes in a folder: name + extension when no such file
    exists, else the first free name-1, name-2, ... . An invalid File when the name is no
    plain file name ("../x", "a/b", an absolute path, "..", empty) or would resolve outside
    the folder: a peer's name never reaches another folder. */
juce::File makeFreeTraceFile (const juce::File& folder, const juce::String& name, const juce::String& extension);
