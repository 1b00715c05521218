#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** One USB I/O interface as the rest of the program sees it: its name, serial number and
    firmware version, the preamp gain of each input (by step or in dB) and its 48 V phantom
    power, and the full-scale input level. Results are true on success. Get it from
    CVantorIOMgr::findDevice; never enumerate interfaces yourself. Message thread. */
class IIODevice
{
public:
    virtual ~IIODevice() = default;

    virtual bool getName (juce::String& name) = 0;

    /** Renames the interface; false when the interface cannot be renamed. */
    virtual bool setName (const juce::String& name) { return false; }

    virtual bool getSerialNumber (juce::String& serialNumber) = 0;
    virtual bool getFirmwareVersion (juce::String& version) = 0;
    virtual bool getNumChannels (int& count) = 0;

    virtual bool setGain (int channel, float gainDb) = 0;
    virtual bool getGain (int channel, float& gainDb) = 0;
    virtual bool setGainStep (int channel, int step) = 0;
    virtual bool getGainStep (int channel, int& step) = 0;
    virtual bool getGainRange (int channel, float& minDb, float& maxDb) = 0;
    virtual bool getGainStepRange (int channel, int& minStep, int& maxStep) = 0;

    virtual bool setPhantomPower (int channel, bool on) = 0;
    virtual bool getPhantomPower (int channel, bool& on) = 0;

    /** The input level in millivolts that gives digital full scale. */
    virtual bool getFullScale (float& millivolts) = 0;

    /** Makes the system enumerate the interface afresh; false when it cannot. */
    virtual bool resetDevice() { return false; }

    virtual std::vector<int> getGainStepTable() = 0;
    virtual std::vector<float> getGainTable() = 0;
};
