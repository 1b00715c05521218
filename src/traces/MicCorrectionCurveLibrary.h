#pragma once

#include "dsp/CWeighting.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

/** The process-wide store of microphone-correction curves, backed by the ".crv" files of
    the user's "MicCorrectionCurves" folder. The name "None" stands for no correction.

    Loaded on first use and kept until the process ends; curves handed out are independent
    copies. Names compare ignoring case. Every operation holds the library's lock; callers are
    the data manager (starting measurements, storing a channel's curve) and the channel pages. */
class MicCorrectionCurveLibrary
{
public:
    /** The library on the user's "MicCorrectionCurves" folder, created on first use. */
    static MicCorrectionCurveLibrary* getInstance();
    /** Replaces the process-wide library (nullptr deletes it). */
    static void setInstance (MicCorrectionCurveLibrary* newLibrary);

    static inline const juce::String folderName { "MicCorrectionCurves" };
    static inline const juce::String noneName { "None" };

    explicit MicCorrectionCurveLibrary (const juce::File& folder);

    /** A copy of the first curve of that name, owned by the caller; none for an empty name,
        "None" or an unknown name. */
    std::unique_ptr<CWeighting> findByName (const juce::String& name);

    /** "None", then the curve names sorted ignoring case. */
    juce::StringArray getNames();

    /** Copies a curve file (any extension) into the folder as "<base>.crv" or the first free
        "<base>N.crv" and loads it; false, leaving no copy, when it does not load. */
    bool importFile (const juce::String& path);

    /** Deletes the first curve of that name with its file; nothing for "None" or an unknown
        name. */
    void remove (const juce::String& name);

    juce::File getFolder() const { return folder; }

private:
    struct Entry
    {
        juce::String name;
        std::unique_ptr<CWeighting> curve;
        juce::File file;
    };

    void ensureLoaded();
    bool addFile (const juce::File& file);
    std::vector<Entry>::iterator find (const juce::String& name);

    juce::CriticalSection lock;
    const juce::File folder;
    bool loaded = false;
    juce::StringArray names;
    std::vector<Entry> curves;

    JUCE_DECLARE_NON_COPYABLE (MicCorrectionCurveLibrary)
};
