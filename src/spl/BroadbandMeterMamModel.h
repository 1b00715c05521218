#pragma once

#include "spl/BroadbandMeterIMamModel.h"
#include "spl/ILeqProxy.h"

#include <functional>
#include <limits>
#include <memory>

namespace BroadbandMeter
{
/** The maximum-average model: three equivalent-level meters on input 0 of a calibrated meter
    (over the period, over a third of it, and over 10 s) and, every 500 ms on the message
    thread, what the display shows of them: the period's average, the room left under the
    limit in whole dB (squares), and whether the average approaches or exceeds the limit.

    Warnings wait while the period's window fills, for up to 15 minutes after the weighting,
    the period or a reset changed: a partly filled average says little about the period.

    It measures while a device name is set and a level listener is attached; removing the last
    level listener releases the device. Message thread only. */
class MamModel : public IMamModel,
                 private juce::Timer
{
public:
    /** Makes each of the three meters (tests give meters of fixed levels). */
    using MeterFactory = std::function<std::unique_ptr<ILeqProxy>()>;
    /** Milliseconds, for the grace period (tests give their own). */
    using Clock = std::function<juce::int64()>;

    /** Empty arguments give LeqProxy meters and the system clock. */
    explicit MamModel (MeterFactory factory = {}, Clock clock = {});
    ~MamModel() override;

    void addLevelListener (LevelListener* listener) override;
    void removeLevelListener (LevelListener* listener) override;
    void setDeviceName (const juce::String& deviceName) override;
    juce::String getDeviceName() const override { return deviceName; }
    int getDeviceId() const override;
    void setVenue (const juce::String& venue) override;
    juce::String getVenue() const override { return venue; }
    void setWeighting (const juce::String& weightingName) override;
    juce::String getWeighting() const override { return weighting; }
    void setPeriod (int minutes) override;
    int getPeriod() const override { return (int) (period / 60000); }
    void setLimit (float dB) override;
    float getLimit() const override { return limit; }
    void resetLeq() override;

    /** One turn of the 500 ms update (tests call it directly). */
    void timerCallback() override;

    bool isMeasuring() const noexcept { return measuring; }
    /** 0 normal, 1 warning, 2 warning with the short-term level above the limit, 3 violation,
        4 violation with the short-term level above the limit. */
    int getStatus() const noexcept { return status; }

    /** Grace period for warnings after a settings change, in ms. */
    static constexpr juce::int64 warningGraceMs = 900 * 1000;

private:
    void start();
    void stop();
    void markSettingsChanged();
    void updateStatus();
    template <typename Call>
    void forEachLevelListener (Call&& call);

    Clock clock;
    std::unique_ptr<ILeqProxy> periodMeter, thirdMeter, shortMeter;
    juce::Array<LevelListener*> levelListeners;
    juce::String deviceName, venue, weighting;
    juce::int64 period = 0;        // ms
    float limit = 0.0f;            // dB
    float measuringFloor = 0.0f;   // dB; the short-term level below it is under range
    bool measuring = false;
    bool inRange = true;
    float lastLevel = std::numeric_limits<float>::quiet_NaN();   // NaN: nothing sent yet
    int lastSquares = std::numeric_limits<int>::min();           // min: nothing sent yet
    int status = 0;
    juce::int64 settingsTime = 0;  // ms

    JUCE_DECLARE_NON_COPYABLE (MamModel)
};
}
