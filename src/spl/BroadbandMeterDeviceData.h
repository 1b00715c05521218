#pragma once

#include "data/SourceRecord.h"

#include <functional>
#include <memory>

namespace BroadbandMeter
{
/** What the SPL meters show of one input source of the data manager: its ids and names,
    whether its device is there, and per channel position its name, device channel index,
    calibration offset (dB), whether it is enabled (not ignored) and marked (its gain is
    reported and a microphone is named).

    Guarded by its own (re-entrant) lock; listeners are told under it, so they may read the
    object but must not wait for another thread that reads it. Positions out of range give 0,
    false or an empty text. */
class DeviceData
{
public:
    /** Every operation empty by default; the position is the channel's place in the list. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void calibrationOffsetChanged (DeviceData& device, int position) {}
        virtual void phantomChanged (DeviceData& device, int position) {}
        virtual void gainChanged (DeviceData& device, int position) {}
        virtual void channelRenamed (DeviceData& device, int position) {}
        virtual void channelEnabledChanged (DeviceData& device, int position) {}
        virtual void deviceRenamed (DeviceData& device) {}
        virtual void generatorStarted (DeviceData& device) {}
        virtual void generatorStopped (DeviceData& device) {}
    };

    /** Told of each channel whose name a refresh changed, before the channel's listeners. */
    using RenameCallback = std::function<void (DeviceData& device, int channelIndex, const juce::String& oldName,
                                               const juce::String& newName)>;

    /** A copy of the source's state; connected asks the device manager. */
    static std::unique_ptr<DeviceData> fromSource (const SourceRecord& source);

    int getId() const;
    juce::String getDeviceName() const;
    juce::String getName() const;
    bool isConnected() const;
    bool isAvailable() const;
    bool isCalibrated() const;
    float getMeasuringFloor() const;

    int getNumChannels() const;
    juce::String getChannelName (int position) const;
    /** The device channel index at that position (0 out of range). */
    int getChannelIndex (int position) const;
    /** The position of that device channel index, -1 when none has it. */
    int findPosition (int channelIndex) const;
    /** The enabled flag (false out of range). */
    bool getChannelFlag (int position) const;
    /** The calibration offset in dB (0 out of range); above 0 is a calibrated channel. */
    float getChannelValue (int position) const;
    /** Stores the offset and tells calibrationOffsetChanged. */
    void setChannelValue (float dB, int position);
    bool isChannelMarked (int position) const;
    /** The first enabled position, -1 when none is. */
    int getFirstEnabledChannel() const;

    /** Takes over what changed in the source: the name (deviceRenamed), channel names
        (renamed, then channelRenamed), marked flags, offsets (through setChannelValue),
        enabled flags (channelEnabledChanged), available and connected. A source whose channel
        list itself changed gives its channels anew, without notices. */
    void refreshFrom (const SourceRecord& source, const RenameCallback& renamed);

    /** Calls the operation on every listener under the lock. */
    void callListeners (const std::function<void (Listener&)>& operation);

    /** Each listener at most once. */
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

private:
    struct Channel
    {
        juce::String name;
        int index = 0;
        float offset = 0.0f;   // dB
        bool enabled = false;
        bool marked = false;
    };

    static std::vector<Channel> readChannels (const SourceRecord& source);
    const Channel* channelAt (int position) const;

    mutable juce::CriticalSection lock;
    int id = 0;
    juce::String deviceName, name;
    bool connected = false, available = false, calibrated = false;
    float measuringFloor = 0.0f;   // dB
    std::vector<Channel> channels;
    juce::Array<Listener*> listeners;
};
}
