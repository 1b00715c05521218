/*
 * Keeps the list of contributor names and the combining options of an average, and owns the live
 * average that does the combining. The options exist twice, as fields here and inside the live
 * average, and the setters write both. Whether the average is running is not stored here but asked
 * of the live average. Methods that only query it take a shared pointer under the lock and make
 * the call after releasing it.
 */
#include "data/CMeasurementAvg.h"

#include "engine/CLiveAvgResponse.h"
#include "engine/CLiveAvgSpectrum.h"

CMeasurementAvg::CMeasurementAvg (int kind, const juce::String& name)
    : CMeasurement ({}, name, kind)
{
    // Bits 2, 3 and 4 are set, so a new average starts with the follows text "28". Any kind other
    // than the two below leaves the live average null, which the other methods allow for.
    for (const auto bit : { followsPhaseSmoothing, followsMagnitudeSmoothing, followsWeighting })
        setFollowsGlobal (bit, true);
    if (kind == spectrumAverage)
        liveAverage = std::make_shared<CLiveAvgSpectrum> (name);
    else if (kind == transferFunctionAverage)
        liveAverage = std::make_shared<CLiveAvgResponse> (name);
}

CMeasurementAvg::~CMeasurementAvg()
{
    // Traces may still share the average; inactive, it never walks the contributors again.
    if (liveAverage != nullptr)
        liveAverage->setActive (false);
}

float CMeasurementAvg::getCalibrationOffset() const
{
    // The cast gives null for a transfer-function average as well as for a missing live average,
    // and both report 0.
    const auto spectrum = std::dynamic_pointer_cast<CLiveAvgSpectrum> (getLiveAverage());
    return spectrum != nullptr ? (float) spectrum->getCalibrationOffset() : 0.0f;
}

juce::StringArray CMeasurementAvg::getRunningContributors() const
{
    const auto average = getLiveAverage();
    return average != nullptr ? average->getRunningContributorNames() : juce::StringArray();
}

// The live average is activated by the start; before that it is inactive.
bool CMeasurementAvg::isRunning()
{
    const auto average = getLiveAverage();
    return average != nullptr && average->isActive();
}

std::unique_ptr<CMeasurement> CMeasurementAvg::clone() const
{
    const juce::ScopedLock sl (lock);
    // The constructor gives the copy a separate, inactive live average, so starting one does not
    // start the other. The lock is re-entrant, which lets getName and copyCommonInto take it again
    // here.
    auto copy = std::make_unique<CMeasurementAvg> (getKind(), getName());
    copyCommonInto (*copy);
    copy->contributors = contributors;
    // Through the setters, so that the copy's own live average combines alike.
    copy->setAvgAsPower (combinesPowers);
    copy->setCoherenceWeighted (coherenceWeighted);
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

// Matches the exact name, and an absent one changes nothing. Only the list of names is edited; the
// live average is not told here.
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
    // Mode 1 combines powers and mode 2 magnitudes, so setAvgAsPower (false) stores false and sets
    // mode 2.
    if (auto* spectrum = dynamic_cast<CLiveAvgSpectrum*> (liveAverage.get()))
        spectrum->setMode (asPower ? 1 : 2);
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
    // For a spectrum average the cast fails and the field above is left alone, so clone can call
    // this for either kind.
    if (auto* response = dynamic_cast<CLiveAvgResponse*> (liveAverage.get()))
        response->setCoherenceWeighted (weighted);
}

std::shared_ptr<ILiveAvg> CMeasurementAvg::getLiveAverage() const
{
    const juce::ScopedLock sl (lock);
    return liveAverage;
}
