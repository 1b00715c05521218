#pragma once

#include "dsp/CWeighting.h"
#include "traces/ITrace.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

/** The process-wide store of frequency-weighting curves: "None", the built-in A, B and C
    weightings, the cinema X curve and the user's curves from the ".crv" files of the
    "WeightingCurves" folder, each also as an inverted twin named "<name> Inv".

    The library loads on its first use (writing "X.crv" when it is missing) and keeps its
    lists until the process ends; imports, removals and exports change the folder and the
    lists together. It sends no notifications: callers refresh what they show after they
    change it. Names compare ignoring case. Curves handed out are independent copies.

    Every operation holds the library's lock; look-ups come from the message thread and the
    data manager. Loading reads every file of the folder once; look-ups are a linear scan of
    a few dozen names. */
class WeightingCurveLibrary
{
public:
    /** The library on the user's "WeightingCurves" folder, created on first use. */
    static WeightingCurveLibrary* getInstance();
    /** Replaces the process-wide library (nullptr deletes it). */
    static void setInstance (WeightingCurveLibrary* newLibrary);

    static inline const juce::String folderName { "WeightingCurves" };
    static inline const juce::String noneName { "None" };
    static inline const juce::String invertedSuffix { " Inv" };

    /** A library on that folder; nothing is read before the first use. */
    explicit WeightingCurveLibrary (const juce::File& folder);

    /** A copy of the first curve of that name (ignoring case), owned by the caller; none for
        an empty name, "None" or an unknown name. The built-in B curves are found although
        their names are never listed. */
    std::unique_ptr<CWeighting> findByName (const juce::String& name);

    /** The names in the library's order: "None", "A", "A Inv", the user's curves sorted with
        their twins, then "C", "C Inv", "X", "X Inv" at the fixed positions 5 to 8 (appended
        when the list is shorter); curves added later follow at the end. With userOnly the
        fixed names are left out. */
    juce::StringArray getNames (bool userOnly);

    bool contains (const juce::String& name);

    /** Copies a curve file (any extension) into the folder as "<base>.crv" or the first free
        "<base>N.crv" and loads it; false, leaving no copy, when it does not load (a name the
        library holds, fewer than 4 points). */
    bool importFile (const juce::String& path);

    /** Deletes a user curve, its inverted twin and its file; "<name> Inv" names the same
        curve. Built-in and unknown names do nothing. */
    void remove (const juce::String& name);

    /** Loads each file whose name the library does not hold yet as a curve and its inverted
        twin, appended at the end; returns the number of files loaded. */
    int loadFiles (const juce::Array<juce::File>& files);

    /** True when the folder holds a file that a new curve of that name would replace, so
        that the caller can ask the user before saving over it. */
    bool hasCurveFile (const juce::String& name);

    /** Stores the magnitude of a transfer function (frequencies in Hz, levels in dB, one per
        bin) as a new curve "<name>.crv", leaving out bin 0, and loads it. Fails, writing
        nothing, for a name that is empty, not a plain file name or already listed, for fewer
        than 4 points, and for an existing file of that name unless replaceExisting is set
        (the caller asks the user first). */
    bool saveBinsAsWeightingCurve (const juce::String& name, const float* frequencies, const double* levelsDb,
                                   int binCount, bool replaceExisting);

    /** Stores a transfer-function trace (or its live average) as the curve "<name>.crv": its
        bin frequencies and plain magnitudes in dB, replacing a file of that name, then loads
        it. False, writing nothing, for no trace, another kind of trace, a trace without data
        and the cases of saveBinsAsWeightingCurve. */
    bool saveTraceAsWeightingCurve (const juce::String& name, ITrace* trace);

    juce::File getFolder() const { return folder; }

private:
    struct Entry
    {
        juce::String name;
        std::unique_ptr<CWeighting> curve;
    };

    void ensureLoaded();
    void load();
    void addWithInvertedTwin (const juce::String& name, std::unique_ptr<CWeighting> curve);
    void writeXCurveIfMissing();
    void removeEntry (const juce::String& name);

    juce::CriticalSection lock;
    const juce::File folder;
    bool loaded = false;
    juce::StringArray names;
    std::vector<Entry> curves;

    JUCE_DECLARE_NON_COPYABLE (WeightingCurveLibrary)
};
