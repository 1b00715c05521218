#pragma once

#include "audio/IDeviceListener.h"

#include <atomic>

class IMathModule;

/** The device listener of one running measurement: takes the measurement channel (and the
    reference channel of a transfer function) out of each input block and hands the samples to
    the measurement's math module.

    Reference and measurement may come from one device (both channels of a block go to the
    module in one call) or from two (each device's blocks bring their own side). The block
    position of each channel is kept per side, from the active input set of that side's own
    device, and is -1 while the channel is not among the device's active inputs.

    Driver thread: a block costs two name comparisons and one call; nothing is copied here,
    nothing allocated and no lock taken (the module's pushSamples is lock-free too). Device
    names match when they are equal or when one is the other's full name ("JACK: system" and
    "system"). The module is not owned; remove this listener from its devices before the
    module is deleted. */
class CInput : public IDeviceListener
{
public:
    /** A channel index of -1 means that side is not used. */
    CInput (IMathModule* module, const juce::String& measurementDevice, int measurementChannel,
            const juce::String& referenceDevice, int referenceChannel);

    /** Driver thread. */
    void audioBlockReceived (const juce::String& deviceName, const float* const* channels, int numChannels,
                             int numSamples, float sampleRate, int bitDepth) override;
    void getRequiredChannels (juce::BigInteger& channels) override;
    /** Updates the block position of each side whose device this is, and of no other. */
    void activeChannelsChanged (const juce::String& deviceName, juce::BigInteger activeInputs) override;

    /** The device this input is registered on: the measurement side's, or the reference
        side's when it feeds only the reference. */
    const juce::String& getDeviceName() const noexcept { return measurementChannel >= 0 ? measurementDevice : referenceDevice; }

    int getReferencePosition() const noexcept { return referencePosition.load(); }
    int getMeasurementPosition() const noexcept { return measurementPosition.load(); }

    /** True when a and b name the same device: equal, or one is "<type>: " followed by the other. */
    static bool isSameDevice (const juce::String& a, const juce::String& b) noexcept;

    /** The position of channel among the active inputs (the number of active channels below
        it), or -1 when it is not active or not used. */
    static int blockPosition (int channel, const juce::BigInteger& activeInputs);

private:
    const int referenceChannel;
    const int measurementChannel;
    const juce::String referenceDevice;
    const juce::String measurementDevice;
    IMathModule* const module;
    const bool sameDevice;
    std::atomic<int> referencePosition { -1 };
    std::atomic<int> measurementPosition { -1 };
};
