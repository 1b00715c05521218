#pragma once

#include <juce_core/juce_core.h>

/** Receives each output block of a device after the generator has rendered it, exactly as it
    goes to the device (the loopback device and, through it, the "Generator" input).

    receiveOutput() runs on the output device's driver thread with that device callback's
    output lock held: allocate nothing and block on nothing a control thread may hold. */
class IDeviceOutputListener
{
public:
    virtual ~IDeviceOutputListener() = default;

    /** Driver thread. Output pointers may include null channels (inactive outputs). */
    virtual void receiveOutput (const juce::String& deviceName, float* const* outputs, int numChannels,
                                int numSamples, float sampleRate) = 0;
};
