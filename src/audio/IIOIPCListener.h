#pragma once

#include <juce_core/juce_core.h>

/** Receives what the I/O service sends over the pipe link (CVantorIOIPC). connectionMade
    and connectionLost come on the message thread; gainReported on the link's notify thread,
    with the link's listener lock held. */
class IIOIPCListener
{
public:
    virtual ~IIOIPCListener() = default;

    virtual void connectionMade() = 0;
    virtual void connectionLost() = 0;

    /** A gain report, already checked: channel 0 or 1, a finite gain inside the interface's
        gain table (dB) and a positive full scale (mV). */
    virtual void gainReported (const juce::String& deviceName, int channel, float gain, float fullScale) {}
};
