#pragma once

#include <juce_core/juce_core.h>

/** Texts shared by every source file of the program. */
namespace vantor
{
inline const juce::String kProductTitle { "Vantor v8" };
inline const juce::String kFeatureNotAvailable { "Feature not available." };
inline const juce::String kScratchName { "Scratch" };
inline const juce::String kSpectrumTraceExtension { ".srf" };
inline const juce::String kResponseTraceExtension { ".trf" };

inline constexpr int kVersionMajor = 8;
inline constexpr int kVersionMinor = 2;
inline constexpr int kVersionRelease = 2;
inline constexpr int kVersionBuild = 1;

/** "8.2.2.1" */
inline juce::String getVersionText()
{
    return juce::String (kVersionMajor) + "." + juce::String (kVersionMinor) + "."
         + juce::String (kVersionRelease) + "." + juce::String (kVersionBuild);
}

/** The user's data folder: "Vantor v8" inside the Documents folder. */
inline juce::File getDataFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile (kProductTitle);
}
}
