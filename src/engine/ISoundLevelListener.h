#pragma once

#include <juce_core/juce_core.h>

/** Told every level a sound-level meter (ISoundLevel) measures: one call per measured channel
    and input block, on the meter's own thread, while the meter holds its lock. Keep it short and
    never wait there for a thread that may be waiting for the meter. */
class ISoundLevelListener
{
public:
    virtual ~ISoundLevelListener() = default;

    /** The device's name as its blocks carry it, the device input channel number, the level in
        dB relative to full scale (never below the 24-bit floor of -138.4738 dB for a level) and
        whether a sample of the block reached full scale (|x| >= 1). */
    virtual void soundLevel (const juce::String& deviceName, int channel, float levelDb, bool clipped) = 0;
};
