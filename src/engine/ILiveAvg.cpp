/*
 * Keeps the contributors of a live average and the one format (FFT size, rate, bit depth) they
 * stand for, all under one lock. An accepted contributor writes its format here and removing the
 * last one clears it. When results are combined, countedContributors narrows the list to running
 * modules and may replace the format, so getters and copyFormatTo describe whichever contributor
 * set it last.
 */
#include "engine/ILiveAvg.h"

#include "engine/IMathModule.h"
#include "dsp/FftSizeLabels.h"

ILiveAvg::ILiveAvg (const juce::String& averageName) : name (averageName)
{
}

int ILiveAvg::getContributorCount()
{
    return getRunningContributorNames().size();
}

bool ILiveAvg::addContributor (ILiveAvgContributor* m)
{
    const juce::ScopedLock sl (lock);
    // isCompatible takes the same lock again, which is re-entrant; holding it here makes check and
    // append one step. It also refuses null, so m can be used below.
    if (! isCompatible (m))
        return false;
    fftSize = m->getContributorFFTSize();
    bitDepth = m->getContributorBitDepth();
    sampleRate = m->getContributorSampleRate();
    // A contributor already in the list is compatible with itself and is appended again.
    contributors.add (m);
    return true;
}

void ILiveAvg::removeContributor (ILiveAvgContributor* m)
{
    const juce::ScopedLock sl (lock);
    contributors.removeAllInstancesOf (m);
    if (contributors.isEmpty())
        fftSize = bitDepth = sampleRate = 0;
}

bool ILiveAvg::isCompatible (ILiveAvgContributor* m)
{
    const juce::ScopedLock sl (lock);
    if (m == nullptr || m->getContributorSampleRate() <= 0 || m->getContributorFFTSize() <= 0)
        return false;
    // Compares with what the contributors report now, not with the stored format. An empty list
    // accepts any positive format, and bit depth is not compared: the last one added sets it.
    for (auto* c : contributors)
        if (c->getContributorKind() != m->getContributorKind() || c->getContributorFFTSize() != m->getContributorFFTSize()
            || c->getContributorSampleRate() != m->getContributorSampleRate())
            return false;
    return true;
}

int ILiveAvg::getFFTSize() const
{
    const juce::ScopedLock sl (lock);
    return fftSize;
}

int ILiveAvg::getSampleRate() const
{
    const juce::ScopedLock sl (lock);
    return sampleRate;
}

int ILiveAvg::getBitDepth() const
{
    const juce::ScopedLock sl (lock);
    return bitDepth;
}

void ILiveAvg::setFormat (int newFftSize, int newSampleRate, int newBitDepth)
{
    const juce::ScopedLock sl (lock);
    fftSize = newFftSize;
    sampleRate = newSampleRate;
    bitDepth = newBitDepth;
}

juce::String ILiveAvg::getFFTLabel() const
{
    const int size = getFFTSize();
    return size > 0 ? fftSizeToString (size) : juce::String();
}

void ILiveAvg::copyFormatTo (CDataSet& set) const
{
    const juce::ScopedLock sl (lock);
    set.sampleRate = (float) sampleRate;
    set.fftSize = fftSize;
    set.fftSizeLabel = fftSize > 0 ? fftSizeToString (fftSize) : juce::String();
    set.bitDepth = bitDepth;
    // 48000 Hz at 16384 points gives bins about 2.93 Hz wide; without an FFT size the width is 0
    // instead of a division by zero.
    set.binWidth = fftSize > 0 ? set.sampleRate / (float) fftSize : 0.0f;
}

juce::StringArray ILiveAvg::getContributorNames()
{
    const juce::ScopedLock sl (lock);
    juce::StringArray names;
    for (auto* c : contributors)
        names.add (c->getContributorName());
    return names;
}

juce::StringArray ILiveAvg::getRunningContributorNames()
{
    const juce::ScopedLock sl (lock);
    juce::StringArray names;
    for (auto* c : contributors)
        if (auto* module = c->getContributorModule(); module != nullptr && module->isRunning())
            names.add (c->getContributorName());
    return names;
}

juce::Array<ILiveAvgContributor*> ILiveAvg::countedContributors (int kind)
{
    juce::Array<ILiveAvgContributor*> counted;
    bool settingsTaken = false;
    for (auto* c : contributors)
    {
        auto* module = c->getContributorModule();
        if (c->getContributorKind() != kind || module == nullptr || ! module->isRunning())
            continue;
        // Settings may have changed since the contributor was added. With 16384 stored and running
        // contributors at 32768 and then 16384, the first replaces the stored size and is counted,
        // and the second now differs and is left out.
        const bool differs = c->getContributorFFTSize() != fftSize || c->getContributorSampleRate() != sampleRate;
        if (differs && settingsTaken)
            continue;
        if (differs)
        {
            fftSize = c->getContributorFFTSize();
            sampleRate = c->getContributorSampleRate();
            bitDepth = c->getContributorBitDepth();
        }
        // Later contributors must match what the first counted one stands for.
        settingsTaken = true;
        counted.add (c);
    }
    return counted;
}

juce::String liveAvgModeName (int mode)
{
    switch (mode)
    {
        case 0: return "Magnitude";
        case 1: return "Power";
        case 2: return "dB";
        default: return {};
    }
}
