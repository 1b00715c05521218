#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** A per-bin correction laid over a spectrum or transfer function: prepared once for a
    frequency axis, then applied in dB (adding, or subtracting when inverted) or in linear power
    (multiplying by the power ratio or its reciprocal). Application is one add or multiply per
    bin; powers, logarithms and reciprocals are taken when preparing or switching modes. Bin 0
    (DC) and bins holding the no-value marker are never changed. */
class IWeighting
{
public:
    virtual ~IWeighting() = default;

    virtual std::unique_ptr<IWeighting> clone() const = 0;
    /** False (unchanged) unless prepared for exactly count bins. */
    virtual bool applyToArray (double* values, int count) = 0;
    /** One value at bin (0 <= bin < prepared count); true also for a marker left alone. */
    virtual bool applyAtBin (double& value, int bin) = 0;
    virtual bool prepareForFrequencies (const float* frequencies, int count) = 0;
    virtual bool isPrepared() const = 0;
    virtual bool isInverted() const { return inverted; }
    virtual void setInverted (bool shouldInvert) { inverted = shouldInvert; }
    virtual void setLinear (bool linear) = 0;

    /** The name, followed by " Inv" when the curve is inverted: the name libraries list and
        find curves by, and the weighting name of measurements and traces. Nothing is trimmed. */
    juce::String getDisplayName() const { return inverted ? name + " Inv" : name; }

protected:
    bool inverted = false;
    juce::String name;
};

/** The weighting's display name; empty for none. */
inline juce::String weightingDisplayName (const IWeighting* weighting)
{
    return weighting != nullptr ? weighting->getDisplayName() : juce::String();
}
