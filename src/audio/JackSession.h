#pragma once

#include "audio/JackConnectionMemory.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <jack/jack.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

/** The program's one JACK client, "Vantor", and the ports of the devices it serves.

    The client is opened on first use and kept until the session ends or the server goes
    away; once it is gone the next use opens a new one. A device's ports ("in_N" / "out_N"
    after the device's channels; "<device>_in_N" for a device other than "system") are
    registered the first time the device is opened and stay registered, wired as the user
    left them: every change of their connections is remembered in the configuration
    (JackConnectionMemory) and restored when the ports are registered again, in this run or
    the next. A port that was never wired is connected to the device's physical port of the
    same number. Nothing here ever disconnects a port.

    Delivery: every JACK cycle, one process callback hands the buffers of the delivered
    input ports, all of the same cycle, to the started device's callback, whether a port is
    connected or not (an unconnected input reads zeros), and silences every output port it
    does not deliver. What it delivers is a record that a control thread builds whole and
    swaps in; the process callback takes no lock and allocates nothing.

    Threads: control threads (the device manager's callers) open, register and deliver under
    the session's lock, which JACK's threads never take. JACK's notification thread only
    raises flags and posts to the message thread, where connections are remembered and a lost
    server is handled (onServerLost is called there, once per loss). libjack stops its threads
    by cancelling them; a callback of ours is never cut off: the cancellation waits until it
    has returned. */
class JackSession : private juce::AsyncUpdater
{
public:
    JackSession();
    ~JackSession() override;

    /** Opens and activates the client unless it runs; false (and the reason) when no server
        takes it. */
    bool connect (juce::String& error);
    bool isConnected() const;

    /** Clients that own physical capture (or playback) ports: the devices. Empty without a server. */
    juce::StringArray getDeviceNames (bool forInput);
    /** Short names of the device's physical capture (or playback) ports, in the server's order. */
    juce::StringArray getChannelNames (const juce::String& device, bool forInput);

    double getSampleRate() const;
    int getBufferSize() const;

    /** Registers the device's ports unless they are, and wires them (remembered wiring, else
        the physical ports); false when the client or a port cannot be had. */
    bool registerPorts (const juce::String& device, juce::String& error);

    /** Delivers the given channels of the device to the callback from the next cycle on; the
        owner is the device object that asked. */
    void startDelivery (const void* owner, const juce::String& device, juce::AudioIODeviceCallback* callback,
                        const juce::BigInteger& inputs, const juce::BigInteger& outputs);

    /** Stops delivering to the owner's callback (nothing when another owner delivers); returns
        once no cycle calls it any more. */
    void stopDelivery (const void* owner);

    /** Message thread, once after the server went away. */
    std::function<void()> onServerLost;

    /** Our client's full port name of a short port name ("Vantor:in_2"); empty without a client. */
    juce::String getFullPortName (const juce::String& shortName) const;

private:
    struct PortSet
    {
        juce::String device;
        std::vector<jack_port_t*> inputs, outputs;
    };

    /** What one cycle delivers. Pointer arrays are sized when the record is built. */
    struct Cycle
    {
        const void* owner = nullptr;
        juce::AudioIODeviceCallback* callback = nullptr;
        juce::String device;
        juce::BigInteger inputChannels, outputChannels;
        std::vector<jack_port_t*> inputs, outputs, silentOutputs;
        std::vector<const float*> inputBuffers;
        std::vector<float*> outputBuffers;
    };

    static int processCallback (jack_nframes_t numFrames, void* session);
    static void portConnectCallback (jack_port_id_t, jack_port_id_t, int, void* session);
    static void infoShutdownCallback (jack_status_t, const char*, void* session);
    void process (int numFrames);
    void handleAsyncUpdate() override;

    /** Lock held. */
    PortSet* findPorts (const juce::String& device);
    std::unique_ptr<Cycle> makeCycle (const void* owner, const juce::String& device, juce::AudioIODeviceCallback* callback,
                                      const juce::BigInteger& inputs, const juce::BigInteger& outputs);
    void publish (std::unique_ptr<Cycle> next);
    void restoreWiring (jack_port_t* port, bool isInput, const juce::String& defaultPeer);
    void rememberConnections();
    void closeClient();
    juce::String toPeerName (const char* fullName) const;
    juce::String resolvePeer (const juce::String& peer) const;

    juce::CriticalSection lock;
    jack_client_t* client = nullptr;
    std::vector<std::unique_ptr<PortSet>> portSets;
    JackConnectionMemory memory;
    bool memoryLoaded = false;

    std::atomic<Cycle*> current { nullptr };
    std::atomic<bool> inCycle { false };
    // Records a cycle might still have held when the server stopped answering.
    std::vector<std::unique_ptr<Cycle>> abandoned;

    std::atomic<bool> connectionsChanged { false };
    std::atomic<bool> serverLost { false };
    std::atomic<bool> closing { false };

    JUCE_DECLARE_NON_COPYABLE (JackSession)
};
