#pragma once

#include "audio/ISignalGenerator.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

class ISignalGeneratorListener;

/** The process-wide owner of the one output signal generator: it builds the generator kind
    from the "SignalGenerator" settings, binds it to one output device and channels, turns the
    output on and off through the device manager, holds the output level and tells its
    listeners about every change.

    Use: getInstance() at start-up after the data manager, then loadFromSettings(); drive it
    with setOutput / setLevel / turnOn / turnOff; deleteInstance() at shutdown, after the
    devices were closed (it neither turns the output off nor detaches it).

    Threads: control threads only (message thread, API connection threads); one re-entrant
    lock serialises them and is held across the calls into the data manager and the device
    manager (lock order: this engine, the data manager, the device manager, a device
    callback's output lock). Listeners are told on the message thread, after the change and
    never under the engine's lock, with a copy of the output as it was; the
    "OtherAsioDeviceOpen" alert is shown there too. */
class SignalGeneratorEngine : private juce::AsyncUpdater
{
public:
    /** One named output ("Global", the only one) as the listeners see it. A copy shares the
        generator, which keeps it alive for as long as the copy lives. */
    struct Output
    {
        juce::String name;
        juce::String deviceName;        // the device manager's name of the output device
        juce::BigInteger channels;      // output channel indices
        bool isOn = false;
        float level = 1.0f;             // linear gain
        std::shared_ptr<ISignalGenerator> generator;

        /** Empties the device name and channels, turns off, level 1, no generator. */
        void clear();
    };

    /** One output destination of the measurement data manager, as the generator reads it. */
    struct Destination
    {
        int id = 0;                     // the hash of the device name ("Device" in the settings)
        juce::String name;
        juce::String deviceName;
        juce::Array<int> channelIndices;   // the output channels that may be driven
    };

    /** What the engine asks of the measurement data manager. */
    class DataManager
    {
    public:
        virtual ~DataManager() = default;
        /** The application-wide sample rate (Hz) and bit depth. */
        virtual int getSampleRate() = 0;
        virtual int getBitDepth() = 0;
        /** Names, and device names, of the destinations not marked ignored, sorted. */
        virtual juce::StringArray getDestinationNames2() = 0;
        virtual juce::StringArray getDestinationDeviceNames() = 0;
        virtual bool findDestinationByDevice (int id, Destination& out) = 0;
        virtual bool findDestinationByName2 (const juce::String& name, Destination& out) = 0;
        /** Whether the generator plays; false stops the measurements that need it. */
        virtual void setGeneratorRunning (bool running) = 0;
    };

    static constexpr const char* globalOutputName = "Global";
    static constexpr const char* otherAsioDeviceOpenKey = "OtherAsioDeviceOpen";

    /** The engine, made on first use. */
    static SignalGeneratorEngine* getInstance();
    /** Deletes the engine with its output and generator; a later getInstance makes a new one. */
    static void deleteInstance();

    /** An engine with its "Global" output, off, reaching the data manager through
        DeviceDestinations until setDataManager is called. getInstance() makes the application's. */
    SignalGeneratorEngine();
    ~SignalGeneratorEngine() override;

    /** Replaces how the engine reaches the data manager; null restores DeviceDestinations. */
    void setDataManager (std::unique_ptr<DataManager> dataManager);

    /** Builds the generator kind from the settings and binds it to the stored destination and
        channels at the stored level. A kind that cannot be built (a file that does not load, a
        sweep that does not fit) leaves the current one playing. */
    void loadFromSettings();

    /** Binds the output to the destination of that id and to the channels, and, when a
        generator is given, replaces the current one. Writes "Device", "Ch1" and "Ch2". A
        running output restarts on the new binding (the result is then turnOn's). False, with
        nothing changed, for no channels or an unknown destination. */
    bool setOutput (int destinationId, const juce::BigInteger& channels, std::unique_ptr<ISignalGenerator> generator);

    /** Attaches the generator to its device and starts it. False, with nothing changed, without
        a generator, channels or a known destination device; false after showing
        "OtherAsioDeviceOpen" (and turning off) when another JACK (ASIO) device is open; false
        when the device does not open or start. */
    bool turnOn();
    void turnOff();

    /** On, and at least one of the channels is active on the device. */
    bool isRunning();
    bool isDeviceAvailable();

    /** Accepted only for 0 < linearGain <= 1; passed to the generator. */
    bool setLevel (float linearGain);
    bool getLevel (float& out);
    /** The generator's name; false without a generator. */
    bool getName (juce::String& out);
    bool getDeviceName (juce::String& out);
    /** A copy of the output as it is now (its device, channels, level and on state), taken
        under the engine's lock; an empty output when there is none. */
    Output getOutput();
    /** The current generator, or null; test its kind before using its own operations. */
    ISignalGenerator* getGenerator();

    /** No duplicate check (a listener added twice is told twice); null is ignored. */
    void addListener (ISignalGeneratorListener* listener);
    /** Removes every occurrence. Listeners are removed on the message thread. */
    void removeListener (ISignalGeneratorListener* listener);

private:
    Output* findOutput();
    bool turnOnLocked();
    void turnOffLocked();
    /** Lock held: queues a copy of the output for the listeners. */
    void notifyListeners (const Output& output);
    void handleAsyncUpdate() override;
    std::unique_ptr<ISignalGenerator> buildFromSettings (int sampleRate, float level);

    juce::CriticalSection lock;
    std::vector<Output> outputs;
    juce::Array<ISignalGeneratorListener*> listeners;
    std::unique_ptr<DataManager> dataManager;

    juce::CriticalSection queueLock;   // the innermost lock: nothing is called while it is held
    std::vector<Output> pendingNotices;
    bool pendingAlert = false;

    JUCE_DECLARE_NON_COPYABLE (SignalGeneratorEngine)
};
