#pragma once

#include "engine/ISoundLevel.h"

/** The signal meter: the peak of each block in dB relative to full scale, with clipping when a
    sample reaches full scale. Keeps no state between blocks. Used by the input level meters. */
class CSoundLevelSignal final : public ISoundLevel
{
public:
    CSoundLevelSignal() = default;
    ~CSoundLevelSignal() override;

    std::unique_ptr<ISoundLevel> clone() const override;
    juce::String getLabel() const override { return "dBFS"; }

protected:
    /** The peak |x| rounded to single precision; the scan stops at the first sample of at least
        1.0 (clipped). A silent block gives -138.4738 dB. */
    bool measureChannel (int slot, const double* samples, int count, float sampleRate, int bitDepth,
                         float& levelDb, bool& clipped) override;
    void slotCountChanged (int) override {}
};
