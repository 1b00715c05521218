#pragma once

#include "data/CSignalSrc.h"
#include "engine/CSoundLevelLEQ.h"
#include "spl/ILeqProxy.h"

#include <atomic>
#include <memory>

/** An equivalent-level meter (CSoundLevelLEQ) on input 0 of a device, fed by the device
    manager directly (not through the level assessor), its level made calibrated: the offset
    comes from the device's record and, when the data manager has a source of that device,
    from that source's channel on input 0, followed while it changes.

    The meter is an active listener: while it runs it keeps the device open with input 0.
    Threads: start, stop and the settings on the message thread; the level arrives on the
    meter's thread and the offset from the source's notifications, both stored atomically. */
class LeqProxy : public ILeqProxy,
                 private ISoundLevelListener,
                 private CSignalSrc::Listener
{
public:
    LeqProxy();
    ~LeqProxy() override;

    bool start (const juce::String& deviceName) override;
    void stop() override;
    void setWeighting (const juce::String& weightingName) override;
    bool setIntegrationTime (juce::int64 ms) override;
    void resetMeter() override;
    float getLevel() const override;
    bool isWindowFull() const override { return leq->isWindowFull(); }
    int getFillPercent() const override { return leq->getFillPercent(); }
    juce::String getDeviceName() const override { return deviceName; }

    /** The device manager's registration id of the meter; -1 while stopped. */
    int getListenerId() const noexcept { return listenerId; }

    static constexpr float noLevel = -999.9f;

private:
    void soundLevel (const juce::String& device, int channel, float levelDb, bool clipped) override;
    void calibrationOffsetChanged (SourceRecord& source, int channelPosition) override;
    void readCalibrationOffset();

    std::unique_ptr<CSoundLevelLEQ> leq;
    int listenerId = -1;
    juce::String deviceName;
    std::atomic<float> calibrationOffset { 0.0f };   // dB
    std::atomic<float> lastLevel { noLevel };        // dB full scale

    JUCE_DECLARE_NON_COPYABLE (LeqProxy)
};
