#pragma once

#include <juce_core/juce_core.h>

class IMathModule;

/** What a live average needs of a running measurement that contributes to it: its kind, its
    analysis settings, its calibration and its math module (the newest data sets come from
    there). The live measurements implement it; the live average does not own them. */
class ILiveAvgContributor
{
public:
    virtual ~ILiveAvgContributor() = default;

    virtual juce::String getContributorName() const = 0;
    /** 0 spectrum, 1 transfer function. */
    virtual int getContributorKind() const = 0;
    virtual int getContributorFFTSize() const = 0;
    /** Hz; 0 while unknown. */
    virtual int getContributorSampleRate() const = 0;
    virtual int getContributorBitDepth() const = 0;
    /** dB; 0 when not calibrated. */
    virtual float getContributorCalibrationOffset() const = 0;
    /** The measurement's math module; null while it has none. */
    virtual IMathModule* getContributorModule() = 0;
};
