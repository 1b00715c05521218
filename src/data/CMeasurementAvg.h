#pragma once

#include "data/CMeasurement.h"
#include "engine/ILiveAvg.h"

#include <memory>

/** A live average of other measurements of its tab: a spectrum average (kind 2) or a
    transfer-function average (kind 3). Follows the group in both smoothings and weighting.

    Its contributors are named by measurement name (the configuration stores them joined with
    ";"); the tab attaches them once every member exists. It owns the engine's live average
    that combines the contributors' data (CLiveAvgSpectrum or CLiveAvgResponse, named after
    the measurement, inactive until the average is started) and hands it to its live traces,
    which share it; when the measurement goes the average is deactivated, so a trace that
    outlives it never reaches the contributors.
    Thread-safe: every operation takes the measurement's lock. */
class CMeasurementAvg : public CMeasurement
{
public:
    CMeasurementAvg (int kind, const juce::String& name);
    ~CMeasurementAvg() override;

    /** dB: the offset its spectrum live average applied at its last update (the largest of
        its running contributors', 0 unless all are calibrated); 0 for a transfer-function
        average. The average's own stored offset is not used. */
    float getCalibrationOffset() const override;
    bool isRunning() override;
    std::unique_ptr<CMeasurement> clone() const override;

    /** Names without repetitions, in the order added. */
    juce::StringArray getContributors() const;
    /** Names of the contributors attached to the live average whose module runs. */
    juce::StringArray getRunningContributors() const;
    /** False when the name is already a contributor (exact) or empty. */
    bool addContributor (const juce::String& liveName);
    void removeContributor (const juce::String& liveName);
    bool hasContributor (const juce::String& liveName) const;

    /** True for a transfer-function average; a spectrum average combines powers (true) or
        magnitudes. */
    bool isAvgAsPower() const;
    /** False (unchanged) unless a spectrum average. */
    bool setAvgAsPower (bool asPower);
    /** False for a spectrum average. */
    bool isCoherenceWeighted() const;
    void setCoherenceWeighted (bool weighted);

    /** The live average: a CLiveAvgSpectrum for a spectrum average, a CLiveAvgResponse for a
        transfer-function average. */
    std::shared_ptr<ILiveAvg> getLiveAverage() const;

private:
    std::shared_ptr<ILiveAvg> liveAverage;
    juce::StringArray contributors;
    bool combinesPowers = true;
    bool coherenceWeighted = false;
};
