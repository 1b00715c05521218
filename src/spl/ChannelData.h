#pragma once

#include "spl/IChannelData.h"
#include "spl/ISPLMetric.h"
#include "spl/ITriggerableAlarm.h"

#include <memory>
#include <vector>

/** The level store of one channel that is metered or logged: the newest assessment, the
    maximum of the current log interval and the maximum the displays hold (until the user
    resets it), the clip time, how many meters show it, whether it is logged, and the clip
    trigger and alarms that watch it. Records are CalibratedAssessments on a calibrated device.

    Not thread-safe: its DeviceData calls it under the channel lock. */
class ChannelData : public IChannelData
{
public:
    explicit ChannelData (bool calibrated);

    bool isLogging() const override { return logging; }
    bool hasAlarms() const override { return ! alarms.empty(); }
    int getExceededAlarms() const override;
    const ILevelAssessor::Assessment& getLatest() const override { return *latest; }
    const ILevelAssessor::Assessment& getIntervalMaximum() const override { return *intervalMaximum; }
    void resetInterval() override;

    void setLogging (bool on) noexcept { logging = on; }
    int getMeterCount() const noexcept { return meterCount; }
    void addMeter (int delta) noexcept { meterCount += delta; }
    bool isActive() const noexcept { return logging || meterCount > 0; }

    /** Files one assessment: latest, clip time, both maxima, then the clip trigger and alarms. */
    void update (const ILevelAssessor::Assessment& assessment);
    /** Fills the record from the latest assessment and the held maximum; false before the
        first block or for id 0. */
    bool getValue (ISPLMetric& metric) const;
    /** The held maxima of the metrics in flags become -999.99; any Leq bit also clears the
        held clip flag and the clip time. */
    void resetMaxima (int metricFlags);
    /** Latest, interval and held maxima back to their reset state. */
    void reset();

    void setClipTrigger (ITriggerable* trigger) noexcept { clipTrigger = trigger; }
    /** Attaches an alarm (once). */
    void addAlarm (ISPLAlarm* alarm);
    void removeAlarm (ISPLAlarm* alarm);

private:
    void checkAlarms();

    int meterCount = 0;
    bool logging = false;
    juce::int64 clipTime = 0;
    std::unique_ptr<ILevelAssessor::Assessment> latest, intervalMaximum, heldMaximum;
    std::vector<ITriggerableAlarm*> alarms;
    ITriggerable* clipTrigger = nullptr;
};
