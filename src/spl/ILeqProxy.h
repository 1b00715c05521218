#pragma once

#include <juce_core/juce_core.h>

/** One equivalent-level meter on input 0 of a device, as the maximum-average model uses it.
    LeqProxy is the real one; tests put fixed levels in its place. */
class ILeqProxy
{
public:
    virtual ~ILeqProxy() = default;

    /** Registers on the device, opens its input 0 and starts it; false (and nothing held) when
        any step fails. */
    virtual bool start (const juce::String& deviceName) = 0;
    /** Leaves the device; it closes when nobody else uses it. */
    virtual void stop() = 0;
    /** "A", "C", or anything else for none; restarts the average. */
    virtual void setWeighting (const juce::String& weightingName) = 0;
    /** False for ms <= 0; a new time restarts the average. */
    virtual bool setIntegrationTime (juce::int64 ms) = 0;
    virtual void resetMeter() = 0;
    /** The last level plus the calibration offset, in dB (-999.9 before the first level).
        Any thread: read without a lock. */
    virtual float getLevel() const = 0;
    virtual bool isWindowFull() const = 0;
    virtual int getFillPercent() const = 0;
    /** The device it was last started on; empty before. */
    virtual juce::String getDeviceName() const = 0;
};
