#pragma once

#include <juce_core/juce_core.h>

/** A consumer of one device's input blocks, registered on the device by name through
    CDAMgr::addDeviceListener.

    Every input block of the device reaches audioBlockReceived() on the driver thread while
    the device callback's input lock is held: keep it short, copy what you need into your own
    buffers, allocate nothing, take no lock that a control thread may hold while it calls the
    device manager, and never call the device manager from it (a debug assertion checks this).

    Channel pointer i is the i-th active input channel of the device in ascending channel
    order; before every start activeChannelsChanged() tells which channels are active, so the
    position of channel c is the number of set bits below c. */
class IDeviceListener
{
public:
    virtual ~IDeviceListener() = default;

    /** Driver thread, once per input block. The samples stay valid only during the call and
        must not be changed; the name is the device's full name; rate and bit depth are those
        asked for at the device's last open. */
    virtual void audioBlockReceived (const juce::String& deviceName, const float* const* channels, int numChannels,
                                     int numSamples, float sampleRate, int bitDepth) = 0;

    /** Sets the bits of the input channels this listener needs and leaves the others. */
    virtual void getRequiredChannels (juce::BigInteger& channels) = 0;

    /** Called before the device starts or restarts: by the device manager under its lock, and
        by the device's callback when a device restarts itself with other active inputs. The
        JACK device's active inputs never follow its ports' connections.
        No block arrives between this call and the start. */
    virtual void activeChannelsChanged (const juce::String& deviceName, juce::BigInteger activeInputs) = 0;

    /** A passive listener neither keeps its device open nor fixes its channels. */
    virtual bool isPassiveListener() { return false; }
};
