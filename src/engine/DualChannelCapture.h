#pragma once

#include "audio/IDeviceListener.h"
#include "engine/CInputSignalSync.h"
#include "engine/CSampleRing.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

/** The reference and measurement capture shared by the impulse analysis and the delay finder:
    two sample rings joined by a CInputSignalSync, fed from the device blocks, plus the opening
    and closing of the two devices through the device manager.

    Reference and measurement may share one device (both channels of a block enter the sync
    together) or come from two (each device's block feeds its own side). Both rings get the
    same absolute positions, so frames copied at equal positions are aligned sample for sample.

    Driver thread: receiveBlock takes no lock and allocates nothing (the rings and the sync are
    lock-free); a changed rate is stored and resets the sync. The owner (one control thread)
    reads frames, resizes the rings and resets; reading while the driver pushes is safe.

    Cost: two rings of the given capacity (doubles) and the sync's two 24000-sample staging
    rings, all made by the constructor. */
class DualChannelCapture
{
public:
    DualChannelCapture (const juce::String& referenceDevice, int referenceChannel,
                        const juce::String& measurementDevice, int measurementChannel, int ringCapacity);

    const juce::String& getReferenceDevice() const noexcept { return referenceDevice; }
    const juce::String& getMeasurementDevice() const noexcept { return measurementDevice; }
    int getReferenceChannel() const noexcept { return referenceChannel; }
    int getMeasurementChannel() const noexcept { return measurementChannel; }
    bool isSameDevice() const noexcept { return sameDevice; }

    /** Driver thread: takes the two channels out of a block while accepting. */
    void receiveBlock (const juce::String& deviceName, const float* const* channels, int numChannels,
                       int numSamples, float sampleRate) noexcept;
    /** Sets the reference and measurement channel bits. */
    void addRequiredChannels (juce::BigInteger& channels) const;
    /** For each side on the named device: its channel's position among the active inputs
        (-1 when it is not active). */
    void activeChannelsChanged (const juce::String& deviceName, const juce::BigInteger& activeInputs);
    int getReferencePosition() const noexcept { return referencePosition.load(); }
    int getMeasurementPosition() const noexcept { return measurementPosition.load(); }

    /** Opens the measurement device (with the reference channel too when both share it) and
        the reference device when it differs, with no outputs and keeping what others use,
        registers the listener on each and starts them. On any failure both are released and
        the result is false. */
    bool openDevices (IDeviceListener& listener, float sampleRate, int bitDepth);
    /** Removes the registrations and stops the devices (once when they are the same). */
    void closeDevices();
    bool areDevicesOpen() const noexcept { return devicesOpen; }

    /** Blocks are taken only while accepting (true at construction). */
    void setAccepting (bool accept) noexcept { accepting.store (accept); }
    /** Empties both rings (and the sync's staging). */
    void reset() noexcept { sync->reset(); }
    /** Grows both rings (keeping their newest samples) when they are smaller; resets. */
    bool ensureCapacity (int samples);

    /** Samples held by both rings. */
    int getHeldSamples() const noexcept;
    /** Samples pushed to both rings since the last readNewest. */
    int getNewSamples() const noexcept;
    /** The newest count samples of each side, the reference ending referenceSkip samples and
        the measurement measurementSkip samples before the newest pair; false when the rings
        do not hold them (or the driver overwrote them while they were copied). */
    bool readNewest (double* reference, double* measurement, int count, int referenceSkip, int measurementSkip) noexcept;

    /** The rate of the last block (or the one given at opening), Hz. */
    float getSampleRate() const noexcept { return sampleRate.load(); }

private:
    int64_t pairedWritePosition() const noexcept;

    const juce::String referenceDevice, measurementDevice;
    const int referenceChannel, measurementChannel;
    const bool sameDevice;
    std::unique_ptr<CSampleRing> referenceRing, measurementRing;
    std::unique_ptr<CInputSignalSync> sync;
    std::atomic<int> referencePosition { -1 }, measurementPosition { -1 };
    std::atomic<float> sampleRate { 0.0f };
    std::atomic<bool> accepting { true };
    std::atomic<int64_t> lastRead { 0 };
    int referenceListenerId = -1, measurementListenerId = -1;
    bool devicesOpen = false;

    JUCE_DECLARE_NON_COPYABLE (DualChannelCapture)
};
