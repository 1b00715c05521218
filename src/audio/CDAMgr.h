#pragma once

#include "audio/CAudioDeviceCallback.h"
#include "audio/DeviceRecord.h"
#include "audio/DeviceTypeMonitor.h"
#include "audio/IDeviceListener.h"
#include "audio/IDeviceOutputListener.h"
#include "audio/ISignalGenerator.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>
#include <memory>
#include <vector>

/** The process-wide audio device manager: every other part reaches audio hardware only
    through it, and only by device name (a record's full name, "JACK: system", or its device
    name, "system").

    At start scanDevices() probes every device of the registered types once, keeps a
    DeviceRecord for each device that opens and writes the probe to "Logs/devices.txt" in the
    data folder. The loopback input "Generator" has a record from construction on. Users of a
    device (measurements, meters, the generator) share one device object: it is opened with
    the union of the channels they need, re-opened when that set changes and closed when the
    last user leaves. Hot-plug notices of the device types update the records and reach the
    Listeners on the message thread.

    Our JACK type takes ASIO's place and follows ASIO's rules: at most one such
    device object exists at a time (creating one deletes the other's object), canOpenDevice()
    refuses a second.

    Threads: control threads (message thread, workers) call every operation; one re-entrant
    main lock serialises them. Driver threads never take it: they take only a device
    callback's locks and, through receiveOutput(), the loopback lock. A device listener must
    never call the manager from its block callback (a debug assertion checks this). Lock order:
    main lock, then a callback's input or output lock, then the loopback lock.

    Failures return false (or nothing) and leave their text in getLastError(). */
class CDAMgr : public IDeviceOutputListener,
               public DeviceTypeMonitor::Listener
{
public:
    /** Told on the message thread when a device appears or disappears. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void deviceAdded (const juce::String& fullName) = 0;
        virtual void deviceRemoved (const juce::String& fullName) = 0;
    };

    /** Fills the list of device types to scan, in order. */
    using DeviceTypeFactory = std::function<void (juce::OwnedArray<juce::AudioIODeviceType>&)>;

    /** Replaces the device types the next manager creates (tests); an empty factory restores
        vantor::createAudioDeviceTypes. Call while no manager exists. */
    static void setDeviceTypeFactory (DeviceTypeFactory factory);

    /** The manager, created on first use (which creates and scans the device types). */
    static CDAMgr* getInstance();

    /** Stops, closes and deletes every device object, then deletes the manager; a later
        getInstance() makes a new one. Called at shutdown. */
    static void closeAll();

    /** Probes every device once and writes "devices.txt". Called once at start. */
    void scanDevices();

    /** Opens (or re-opens) a device with the union of its requested channels: the given
        inputs, plus the device's active inputs when keepIn; likewise for outputs with keepOut.
        A rate or bit depth below 1 means the device's current one. Does nothing and returns
        true when the device already runs with those sets and that rate. The buffer size is
        the largest available size up to 2048 (see chooseBufferSize). A JACK device that the
        server refuses is made afresh and tried once more after a short wait. */
    bool openDevice (const juce::String& name, const juce::BigInteger* inputs, const juce::BigInteger* outputs,
                     bool keepIn, bool keepOut, int sampleRate, int bitDepth);

    /** Tells the device's listeners its active inputs, then starts it unless it plays already. */
    bool startDevice (const juce::String& name);

    /** Stops the device when nobody uses it any more (it stays open); otherwise re-opens it
        with what its users still need. */
    void stopDevice (const juce::String& name, bool ignoreGenerator);

    /** Re-opens the device with the inputs its active listeners need (and its outputs unless
        ignoreGenerator), or closes it when they need none. */
    void reevaluateDevice (const juce::String& name, bool ignoreGenerator);

    /** Stops, closes and deletes the device object when no active listener or generator uses it. */
    void closeDeviceIfUnused (const juce::String& name);

    /** True when an active (not passive) listener is registered, or, unless ignoreGenerator,
        a generator is attached. */
    bool isDeviceInUse (const juce::String& name, bool ignoreGenerator);

    /** Registers a listener on the device's callback; id becomes its id, -1 on failure. */
    bool addDeviceListener (const juce::String& name, IDeviceListener* listener, int& id);
    void removeDeviceListener (const juce::String& name, int id);

    /** Renders the generator into the given output channels (the device's active outputs when
        none are given) and feeds the device's output blocks to the loopback device. */
    bool attachGenerator (const juce::String& name, ISignalGenerator* generator, const juce::BigInteger* outputChannels);
    void detachGenerator (const juce::String& name);

    /** Driver thread: forwards the block to the loopback device while one exists. */
    void receiveOutput (const juce::String& deviceName, float* const* outputs, int numChannels,
                        int numSamples, float sampleRate) override;

    /** False only for a JACK (ASIO) device while another one is open and serves a listener or
        the generator; an open device that nobody uses does not count. */
    bool canOpenDevice (const juce::String& name);

    /** True for a device of the type that follows ASIO's rules (JACK). */
    bool isAsioDevice (const juce::String& name);

    /** The full name of the open JACK (ASIO) device, if there is one. */
    bool getOpenAsioDeviceName (juce::String& fullName);

    void setChannelInverted (const juce::String& name, int channel, bool inverted);

    /** Passes a calibration level (dB) to a calibrated device that is in use and stores it
        in its record. */
    void setCalibrationLevel (const juce::String& name, float levelDb);

    /** When set, a re-open first stops and closes the device, and a start restarts a device
        that plays already. */
    void setCloseDeviceOnChange (bool shouldClose);

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    bool hasDevice (const juce::String& name);

    /** The first record that answers to the name, or null. Hold getLock() while reading it. */
    DeviceRecord* findDeviceRecord (const juce::String& name);

    /** The record's device object; with create, made (closed) when there is none. */
    juce::AudioIODevice* getDevice (const juce::String& name, bool create);

    CAudioDeviceCallback* getCallback (const juce::String& name);

    /** Full names of the devices with at least one input (or output) channel: the types in
        record order, the devices of one type in the type's own order for that direction (the
        Wave type lists the sound cards before the pseudo devices, whichever pass of the probe
        found them). */
    juce::StringArray getDeviceNames (bool inputs);
    juce::StringArray getDeviceTypeNames();
    juce::StringArray getOpenDeviceNames();
    juce::StringArray getInputChannelNames (const juce::String& name);
    juce::StringArray getOutputChannelNames (const juce::String& name);

    /** Index of the channel name in the device's input channel names, -1 when absent or empty. */
    int getInputChannelIndex (const juce::String& name, const juce::String& channelName);
    juce::Array<int> getSampleRates (const juce::String& name);

    /** The device object's active channels; empty when it has none (none is created). */
    juce::BigInteger getActiveInputChannels (const juce::String& name);
    juce::BigInteger getActiveOutputChannels (const juce::String& name);

    /** The device object's current rate (Hz) or bit depth, else the probed one; 0 when unknown. */
    int getCurrentSampleRate (const juce::String& name);
    int getCurrentBitDepth (const juce::String& name);

    juce::String getLastError();

    /** The main lock, for callers that read a DeviceRecord. */
    const juce::CriticalSection& getLock() const noexcept { return mainLock; }

    /** Buffer size for an open: the last available size, walking backwards, that is not above
        the maximum; the first size when all are above it; the maximum when the list is empty
        or the chosen size is not positive. */
    static int chooseBufferSize (const juce::Array<int>& availableSizes, int maximumSize);

    /** Hot-plug notices of a device type. */
    void deviceAdded (juce::AudioIODeviceType& type, const juce::String& deviceName) override;
    void deviceRemoved (juce::AudioIODeviceType& type, const juce::String& deviceName) override;

private:
    class AlertProxy;
    class TypeRegistry;

    explicit CDAMgr (DeviceTypeFactory factory);
    ~CDAMgr() override;

    /** What one attempt to open a device object came to: refused means the device or its
        open said no (a JACK server refusing a client), failed that the request itself was
        wrong. */
    enum class OpenOutcome { opened, refused, failed };
    OpenOutcome openDeviceObject (DeviceRecord& record, const juce::String& name, const juce::BigInteger* inputs,
                                  const juce::BigInteger* outputs, bool keepIn, bool keepOut, int sampleRate, int bitDepth);

    void addLoopbackRecord();
    void probeDevices (juce::AudioIODeviceType& type, bool forInputs);
    void probeDevice (juce::AudioIODeviceType& type, const juce::String& deviceName, bool forInput, bool writeLog);
    DeviceRecord* findRecordByFullName (const juce::String& fullName);
    /** Distinct non-empty names that nameOf gives for the records, in record order. */
    bool hasUsers (const DeviceRecord& record) const;
    juce::StringArray collectNames (const std::function<juce::String (const DeviceRecord&)>& nameOf);
    void deleteDeviceObject (DeviceRecord& record);
    void deleteAllDeviceObjects();
    void notifyListeners (bool added, const juce::String& fullName);
    void logLine (int indent, const juce::String& text);
    void publishProbeLog();

    juce::CriticalSection mainLock;
    juce::String lastError;
    const int maximumBufferSize = 2048;
    std::vector<std::unique_ptr<DeviceRecord>> records;   // discovery order
    std::vector<std::unique_ptr<DeviceTypeMonitor>> monitors;
    juce::CriticalSection loopbackLock;
    IDeviceOutputListener* loopback = nullptr;
    std::unique_ptr<TypeRegistry> deviceTypes;
    juce::CriticalSection listenerLock;
    juce::Array<Listener*> listeners;
    std::unique_ptr<juce::TemporaryFile> probeLogFile;   // written while probing, then renamed to "devices.txt"
    std::unique_ptr<juce::FileLogger> probeLog;
    std::unique_ptr<AlertProxy> alertProxy;
    bool closeDeviceOnChange = false;

    JUCE_DECLARE_NON_COPYABLE (CDAMgr)
};
