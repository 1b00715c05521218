#pragma once

#include "engine/CDataSet.h"
#include "engine/ILiveAvgContributor.h"

#include <juce_core/juce_core.h>

#include <memory>

/** Base of the live averages: one result combined, on request, from the newest data sets of
    several running measurements of the same kind (CLiveAvgSpectrum, CLiveAvgResponse).

    A live average has no thread: the trace that shows it calls update when it refreshes and
    then copies the combined arrays, all on the caller's thread under the average's lock.
    Contributors are not owned; the owner removes the average before a contributor dies.

    Cost: update is a few passes over the bins per contributor; arrays are reallocated only
    when the bin count changes. */
class ILiveAvg
{
public:
    explicit ILiveAvg (const juce::String& name);
    virtual ~ILiveAvg() = default;

    virtual std::unique_ptr<ILiveAvg> clone() const = 0;
    /** Contributors whose math module runs. */
    virtual int getContributorCount();
    /** Combines the contributors' newest data sets; false when nothing was combined. */
    virtual bool update() = 0;
    virtual void clear() = 0;
    virtual bool isActive() = 0;
    /** false also frees the combined results. */
    virtual void setActive (bool active) = 0;
    virtual int getBinCount() = 0;

    /** Appends m when it is compatible (and takes its FFT size, bit depth and rate). */
    bool addContributor (ILiveAvgContributor* m);
    /** Takes every occurrence of m out; once none is left the shared FFT size, rate and bit
        depth are forgotten, so that the next contributor sets them. Returns with no update
        using m any more (both hold the lock). */
    void removeContributor (ILiveAvgContributor* m);
    /** m's rate and FFT size are positive and every contributor has m's kind, FFT size and rate. */
    bool isCompatible (ILiveAvgContributor* m);
    juce::StringArray getContributorNames();
    juce::StringArray getRunningContributorNames();

    const juce::String& getName() const noexcept { return name; }
    /** The FFT size, rate (Hz) and bit depth that the contributors share; 0 while none set
        them. Read under the lock: another trace's update may change them. */
    int getFFTSize() const;
    int getSampleRate() const;
    int getBitDepth() const;
    /** The FFT size as the user sees it ("16k"). */
    juce::String getFFTLabel() const;
    /** Gives a data set made from the result this average's rate, FFT size and label, bit
        depth and bin width. */
    void copyFormatTo (CDataSet& set) const;
    /** For an average without contributors whose result was stored (a trace file): the FFT
        size, rate (Hz) and bit depth its result belongs to. */
    void setFormat (int fftSize, int sampleRate, int bitDepth);

protected:
    /** Under the lock: the contributors of this average's kind whose module runs and whose
        FFT size and rate match the first such contributor (which sets them). */
    juce::Array<ILiveAvgContributor*> countedContributors (int kind);
    /** The module's newest data set of the given kind, or null. */
    template <typename Module, typename Set>
    static std::shared_ptr<Set> newestSet (ILiveAvgContributor& m);

    juce::CriticalSection lock;
    juce::Array<ILiveAvgContributor*> contributors;
    const juce::String name;
    int fftSize = 0;
    int bitDepth = 0;
    int sampleRate = 0;
};

/** 0 "Magnitude", 1 "Power", 2 "dB", anything else empty. */
juce::String liveAvgModeName (int mode);

template <typename Module, typename Set>
std::shared_ptr<Set> ILiveAvg::newestSet (ILiveAvgContributor& m)
{
    auto* module = dynamic_cast<Module*> (m.getContributorModule());
    return module != nullptr ? module->getDataSet() : nullptr;
}
