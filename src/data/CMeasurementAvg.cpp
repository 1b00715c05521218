#include "data/CMeasurementAvg.h"

CMeasurementAvg::CMeasurementAvg (int kind, const juce::String& name)
    : CMeasurement ({}, name, kind)
{
    for (const auto bit : { followsPhaseSmoothing, followsMagnitudeSmoothing, followsWeighting })
        setFollowsGlobal (bit, true);
}

// The live average is activated by the start; before that it is inactive.
bool CMeasurementAvg::isRunning() { return false; }

std::unique_ptr<CMeasurement> CMeasurementAvg::clone() const
{
    const juce::ScopedLock sl (lock);
    auto copy = std::make_unique<CMeasurementAvg> (getKind(), getName());
    copyCommonInto (*copy);
    copy->contributors = contributors;
    copy->combinesPowers = combinesPowers;
    copy->coherenceWeighted = coherenceWeighted;
    return copy;
}

juce::StringArray CMeasurementAvg::getContributors() const { const juce::ScopedLock sl (lock); return contributors; }

bool CMeasurementAvg::addContributor (const juce::String& liveName)
{
    const juce::ScopedLock sl (lock);
    if (liveName.isEmpty() || contributors.contains (liveName))
        return false;
    contributors.add (liveName);
    return true;
}

void CMeasurementAvg::removeContributor (const juce::String& liveName)
{
    const juce::ScopedLock sl (lock);
    contributors.removeString (liveName);
}

bool CMeasurementAvg::hasContributor (const juce::String& liveName) const
{
    const juce::ScopedLock sl (lock);
    return contributors.contains (liveName);
}

bool CMeasurementAvg::isAvgAsPower() const
{
    const juce::ScopedLock sl (lock);
    return getKind() != spectrumAverage || combinesPowers;
}

bool CMeasurementAvg::setAvgAsPower (bool asPower)
{
    const juce::ScopedLock sl (lock);
    if (getKind() != spectrumAverage)
        return false;
    combinesPowers = asPower;
    return true;
}

bool CMeasurementAvg::isCoherenceWeighted() const
{
    const juce::ScopedLock sl (lock);
    return getKind() == transferFunctionAverage && coherenceWeighted;
}

void CMeasurementAvg::setCoherenceWeighted (bool weighted)
{
    const juce::ScopedLock sl (lock);
    if (getKind() == transferFunctionAverage)
        coherenceWeighted = weighted;
}
