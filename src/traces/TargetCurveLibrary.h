#pragma once

#include "traces/ITargetCurve.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

/** The process-wide store of target curves, backed by the ".crv" files of the user's
    "TargetCurves" folder, kept in name order ignoring case.

    Curves are handed out as shared pointers to the library's own objects: a change made
    through one (colour, line width, show flag) shows in every graph that holds it. The
    library loads on its first use, after copying the factory curves that are missing from
    the user's folder, and keeps its lists until the process ends. It sends no notifications.

    Every operation holds the library's lock. */
class TargetCurveLibrary
{
public:
    /** The library on the user's "TargetCurves" folder, with the factory curves of the
        "TargetCurves" folder beside the executable; created on first use. */
    static TargetCurveLibrary* getInstance();
    /** Replaces the process-wide library (nullptr deletes it). */
    static void setInstance (TargetCurveLibrary* newLibrary);

    static inline const juce::String folderName { "TargetCurves" };

    /** A library on that folder, taking missing curves from the factory folder. */
    TargetCurveLibrary (const juce::File& userFolder, const juce::File& factoryFolder);

    /** The library's own curve of that name (ignoring case), or an empty pointer. */
    std::shared_ptr<ITargetCurve> findByName (const juce::String& name);

    /** The names sorted ignoring case. */
    juce::StringArray getNames();

    /** Copies a curve file (any extension) into the folder as "<base>.crv" or the first free
        "<base>N.crv" and loads it; false, leaving no copy, when it does not load. */
    bool importFile (const juce::String& path);

    /** Deletes the first curve of that name with its file; nothing for an unknown name. */
    void remove (const juce::String& name);

    /** Writes every curve that has points back to its own file; returns the names of the
        curves whose file could not be written. */
    juce::StringArray saveAll();

    /** Loads each file whose name the library does not hold yet; a curve without a colour
        takes a user trace colour, one without a usable line width gets 4. Returns the number
        of files loaded. */
    int loadFiles (const juce::Array<juce::File>& files);

    juce::File getFolder() const { return userFolder; }

private:
    void ensureLoaded();

    juce::CriticalSection lock;
    const juce::File userFolder, factoryFolder;
    bool loaded = false;
    juce::StringArray names;
    std::vector<std::shared_ptr<ITargetCurve>> curves;

    JUCE_DECLARE_NON_COPYABLE (TargetCurveLibrary)
};

/** The "TargetCurves" folder beside the executable, which holds the factory curves. */
juce::File getFactoryTargetCurveFolder();

/** Copies each factory ".crv" file that is missing (ignoring case) from the user's
    "TargetCurves" folder into it, creating the folder when needed. A factory curve that the
    user deleted therefore comes back at the next start; a user's file is never replaced.
    Run at start-up and at every load of the library. */
void copyFactoryTargetCurves();
void copyFactoryTargetCurves (const juce::File& userFolder, const juce::File& factoryFolder);
