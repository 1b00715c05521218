#pragma once

#include "audio/I10EaZyAudioIODeviceType.h"
#include "audio/TenEaZyMeterList.h"

#include <functional>
#include <memory>

/** The device type "USB": every connected 10EaZy meter as a one-channel, 48 kHz, 16-bit
    input device (TenEaZyAudioIODevice).

    Register it with the framework's device manager only when createWithSystemDriver()
    returns one (libftdi1 is present). A meter whose reader trips its error watchdog empties
    the meter list and asks the type for a rescan 500 ms later; the rescan tells the type's
    listeners that the device list changed. Runs on the message thread. */
class TenEaZyAudioIODeviceType : public I10EaZyAudioIODeviceType,
                                 private juce::Timer
{
public:
    /** Milliseconds on a steady clock; tests replace it. */
    using Clock = std::function<juce::int64()>;

    static constexpr int rescanDelayMs = 500;

    /** A type over the process-wide meter list of the system's FTDI driver; nullptr when
        libftdi1 cannot be loaded. The library is loaded on the first call. */
    static std::unique_ptr<TenEaZyAudioIODeviceType> createWithSystemDriver();

    /** A type over the given meter list; the clock times the devices' read-error watchdog. */
    explicit TenEaZyAudioIODeviceType (std::shared_ptr<TenEaZyMeterList> meters, Clock clock = {});
    ~TenEaZyAudioIODeviceType() override;

    void scanForDevices() override;
    juce::StringArray getDeviceNames (bool wantInputNames = false) const override;
    int getDefaultDeviceIndex (bool forInput) const override;
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override;
    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName) override;

    /** Starts the one-shot rescan timer (message thread). */
    void scheduleRescan();

    bool isRescanScheduled() const { return isTimerRunning(); }
    int getRescanDelayMs() const { return getTimerInterval(); }

private:
    void timerCallback() override;

    const std::shared_ptr<TenEaZyMeterList> meters;
    const Clock clock;
    juce::StringArray names;
    juce::WeakReference<TenEaZyAudioIODeviceType> selfReference;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TenEaZyAudioIODeviceType)
    JUCE_DECLARE_NON_COPYABLE (TenEaZyAudioIODeviceType)
};
