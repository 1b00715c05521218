#pragma once

#include "data/CSignalSrc.h"
#include "data/SourceChannel.h"

#include <functional>
#include <optional>
#include <vector>

/** The data manager's record of one input device as the user configured it: the name users
    see, the device it stands for, the channels with their calibration, microphone and
    correction-curve settings, and a few device-level flags.

    Channels are addressed two ways: by their position in this record's list (the argument
    of the per-channel operations and of the listener calls) and by their device channel
    index, the input channel on the device. Everything that reaches the device or a
    measurement uses the device channel index (findChannelIndex, SourceChannel::deviceChannelIndex).

    The data manager owns the records, gives each its source id (the 32-bit text hash of the
    device name, String::hashCode) and listens to them. Thread-safe: every operation holds the
    record's lock; listeners are told afterwards, outside it (see CSignalSrc). A channel
    position out of range gives an empty text, 0, false or -1 and changes nothing.

    Calibration offsets are in dB; a change of 0.0009 dB or less is no change. For a
    gain-reporting device (the maker's USB interface) the offset follows from the reported
    gain, the full scale and the microphone's sensitivity. */
class SourceRecord : public CSignalSrc
{
public:
    /** The sensitivity (mV/Pa) of a microphone of the user's microphone list; 0 when the list
        does not know the name or has no sensitivity for it. */
    using MicrophoneLookup = std::function<float (const juce::String& microphoneName)>;

    /** Installed by the owner of the microphone list. Until one is installed a named
        microphone is left as it is and gives no offset. */
    static void setMicrophoneLookup (MicrophoneLookup lookup);

    /** A record without channels; ignored until the loader says otherwise. */
    SourceRecord (const juce::String& name, const juce::String& deviceName);

    /** Copies every field and channel, but not the source id (0) and not the listeners. */
    SourceRecord (const SourceRecord& other);
    SourceRecord& operator= (const SourceRecord&) = delete;

    //==============================================================================
    juce::String getName() const;
    /** Stores the name and tells the listeners sourceRenamed. */
    void setName (const juce::String& newName);
    juce::String getDeviceName() const;
    juce::String getDescription() const;
    void setDescription (const juce::String& text);

    int getSourceId() const;
    void setSourceId (int id);

    int getSampleRate() const;   // Hz
    int getBitDepth() const;
    void setFormat (int sampleRate, int bitDepth);

    bool isCalibratedDevice() const;
    void setCalibratedDevice (bool calibrated);
    float getFactoryCalibrationOffset() const;   // dB
    void setFactoryCalibrationOffset (float offsetDb);
    float getNoiseFloor() const;                 // dB, 0 when the device reports none
    void setNoiseFloor (float floorDb);

    bool isIgnored() const;
    void setIgnored (bool shouldBeIgnored);
    bool isGainReporter() const;
    void setGainReporter (bool reportsGain);

    //==============================================================================
    int getNumChannels() const;

    /** Replaces every channel by one per name, taking the value at the same position of the
        other lists (0 or false where a list is shorter). Nothing happens when names is empty
        or names and indices differ in length. */
    void rebuildChannels (const juce::StringArray& names, const juce::Array<int>& deviceChannelIndices,
                          const juce::Array<float>& calibrationOffsets, const juce::Array<juce::int64>& calibrationTimes,
                          const juce::Array<bool>& invertFlags);

    /** A copy of the channel, or nothing when the position is out of range. */
    std::optional<SourceChannel> getChannel (int position) const;
    juce::String getChannelName (int position) const;
    /** Stores the name and tells the listeners channelRenamed; false out of range. */
    bool renameChannel (int position, const juce::String& name);

    /** Position of the first channel of that name (ignoring case), or -1. */
    int findChannelPosition (const juce::String& name) const;
    /** Device channel index of the first channel of that name (ignoring case), or -1. */
    int findChannelIndex (const juce::String& name) const;
    /** Name of the first channel at that device channel index; empty when none is. */
    juce::String getChannelNameAtIndex (int deviceChannelIndex) const;

    float getChannelCalibrationOffset (int position) const;
    /** Nothing when the value is within 0.0009 dB of the stored one. Otherwise stores it (with
        the current time when stampTime), derives the calculated sensitivity of a channel whose
        gain was reported and that names no microphone, and tells calibrationOffsetChanged. */
    void setChannelCalibrationOffset (float offsetDb, int position, bool stampTime);
    juce::int64 getChannelCalibrationTime (int position) const;

    juce::String getChannelCurveName (int position) const;
    void setChannelCurveName (int position, const juce::String& curveName);
    /** Sets position i from element i. */
    void setChannelCurveNames (const juce::StringArray& curveNames);

    juce::String getChannelMicName (int position) const;
    juce::String getChannelMicNameByName (const juce::String& channelName) const;
    /** Nothing for the stored name; "None" and "NA" clear the name and the calculated
        sensitivity; another name is stored and, when not empty, gives the offset. Tells
        micNameChanged (after calibrationOffsetChanged when the offset moved). */
    void setChannelMicName (int position, const juce::String& micName);
    void setChannelMicNames (const juce::StringArray& micNames);

    /** A gain report of the device (dB) with its full scale (mV): marks the channel's gain as
        reported and this source as a gain reporter, then derives the offset. */
    void setChannelGain (float gainDb, float sensitivity, int position);
    /** The channel's gain when it was reported, else 0. */
    float getReportedGain (const juce::String& channelName) const;
    bool isChannelGainReported (int position) const;
    float getChannelSensitivity (const juce::String& channelName) const;
    /** Restores stored values, position i from element i; nobody is told. */
    void setChannelSensitivities (const juce::Array<float>& values);
    void setChannelCalculatedSensitivities (const juce::Array<float>& values);

    void setChannelIgnored (const juce::String& channelName, bool ignored);
    /** False when there is no such channel. */
    bool isChannelIgnored (const juce::String& channelName) const;
    /** Restores stored flags, position i from element i; nobody is told. */
    void setChannelIgnoredFlags (const juce::Array<bool>& flags);

    bool isChannelInverted (int position) const;
    /** Stores the polarity flag and tells polarityChanged when it changed. */
    void setChannelInverted (int position, bool inverted);

    /** One element per channel, in channel order. */
    juce::StringArray getChannelNames() const;
    juce::Array<int> getDeviceChannelIndices() const;
    juce::Array<float> getChannelCalibrationOffsets() const;
    juce::StringArray getChannelCurveNames() const;
    juce::StringArray getChannelMicNames() const;
    juce::Array<float> getChannelSensitivities() const;
    juce::Array<float> getChannelCalculatedSensitivities() const;
    juce::Array<juce::int64> getChannelCalibrationTimes() const;
    juce::Array<bool> getChannelInvertFlags() const;

    /** Tells every listener operation(this, position), outside the record's lock. */
    void callListeners (void (Listener::*operation) (SourceRecord&, int), int position);

    /** Within this distance (dB) a new calibration offset counts as the stored one. */
    static constexpr double offsetTolerance = 0.0009;

private:
    /** What an offset derivation changed, for the notifications after the lock. */
    struct Derived
    {
        bool offsetChanged = false;
        bool micCleared = false;
    };

    SourceChannel* channelAt (int position);
    const SourceChannel* channelAt (int position) const;
    const SourceChannel* findChannel (const juce::String& channelName) const;
    /** Derives the offset of a reported channel from its microphone or its calculated
        sensitivity; call with the lock held. */
    Derived deriveOffsetFromGain (SourceChannel& channel);

    template <typename Value, typename Field>
    juce::Array<Value> collect (Field field) const;

    mutable juce::CriticalSection lock;
    juce::String name;
    juce::String deviceName;
    int bitDepth = 0;
    int sampleRate = 0;
    bool calibratedDevice = false;
    float factoryCalibrationOffset = 0.0f;
    float noiseFloor = 0.0f;
    juce::String description;
    int sourceId = 0;
    bool ignored = true;
    bool gainReporter = false;
    std::vector<SourceChannel> channels;
};
