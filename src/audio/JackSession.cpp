#include "audio/JackSession.h"

#include "app/ConfigStore.h"

#include <pthread.h>

#include <cstring>

namespace
{
const juce::String clientName { "Vantor" };
const juce::String mainDevice { "system" };
// How long a control thread waits for a cycle to let go of a record; past it the server is
// taken to hang and the record is kept until the session ends.
constexpr int cycleWaitMs = 2000;

// libjack stops its threads by asynchronous cancellation (jack_deactivate, jack_client_close),
// and an unwind that meets a frame that may not be unwound (any noexcept function, ours or the
// framework's) ends the whole program. So a cancellation waits while a callback of ours runs;
// one that came meanwhile takes effect as the callback returns, where nothing is left to unwind.
int holdOffCancellation()
{
    int previous = PTHREAD_CANCEL_ENABLE;
    pthread_setcancelstate (PTHREAD_CANCEL_DISABLE, &previous);
    return previous;
}

void allowCancellation (int previous)
{
    pthread_setcancelstate (previous, nullptr);
}

// The server's messages about a missing server would only fill the terminal.
void quietJack (const char*) {}

juce::String portPrefix (const juce::String& device)
{
    return device == mainDevice ? juce::String() : device + "_";
}

juce::String shortPortName (const juce::String& device, bool isInput, int index)
{
    return portPrefix (device) + (isInput ? "in_" : "out_") + juce::String (index + 1);
}

/** Full names of the ports that match, in the server's order. */
juce::StringArray listPorts (jack_client_t* client, unsigned long flags)
{
    juce::StringArray names;
    if (const char** ports = jack_get_ports (client, nullptr, JACK_DEFAULT_AUDIO_TYPE, flags))
    {
        for (int i = 0; ports[i] != nullptr; ++i)
            names.add (juce::String::fromUTF8 (ports[i]));
        jack_free (ports);
    }
    return names;
}

// Physical capture ports are outputs of their client; physical playback ports are inputs.
unsigned long physicalFlags (bool forInput)
{
    return JackPortIsPhysical | (forInput ? JackPortIsOutput : JackPortIsInput);
}
}

JackSession::JackSession()
{
    jack_set_error_function (quietJack);
    jack_set_info_function (quietJack);
}

JackSession::~JackSession()
{
    closing = true;
    cancelPendingUpdate();
    const juce::ScopedLock sl (lock);
    closeClient();
}

bool JackSession::connect (juce::String& error)
{
    const juce::ScopedLock sl (lock);
    if (client != nullptr && ! serverLost)
        return true;
    if (client != nullptr)
        return false;   // the loss is handled on the message thread first

    if (! memoryLoaded)
    {
        memory.restoreFrom (ConfigStore::getInstance()->findElement (JackConnectionMemory::sectionTag));
        memoryLoaded = true;
    }

    jack_status_t status {};
    auto* opened = jack_client_open (clientName.toRawUTF8(), JackNoStartServer, &status);
    if (opened == nullptr)
    {
        error = "No JACK server is running";
        return false;
    }

    jack_set_process_callback (opened, processCallback, this);
    jack_set_port_connect_callback (opened, portConnectCallback, this);
    jack_on_info_shutdown (opened, infoShutdownCallback, this);
    if (jack_activate (opened) != 0)
    {
        jack_client_close (opened);
        error = "The JACK server refused to activate our client";
        return false;
    }

    client = opened;
    serverLost = false;
    publish (makeCycle (nullptr, {}, nullptr, {}, {}));
    return true;
}

bool JackSession::isConnected() const
{
    const juce::ScopedLock sl (lock);
    return client != nullptr && ! serverLost;
}

juce::StringArray JackSession::getDeviceNames (bool forInput)
{
    juce::String error;
    if (! connect (error))
        return {};

    const juce::ScopedLock sl (lock);
    juce::StringArray devices;
    for (const auto& port : listPorts (client, physicalFlags (forInput)))
        devices.addIfNotAlreadyThere (port.upToFirstOccurrenceOf (":", false, false));
    return devices;
}

juce::StringArray JackSession::getChannelNames (const juce::String& device, bool forInput)
{
    const juce::ScopedLock sl (lock);
    juce::StringArray channels;
    if (client == nullptr)
        return channels;
    for (const auto& port : listPorts (client, physicalFlags (forInput)))
        if (port.upToFirstOccurrenceOf (":", false, false) == device)
            channels.add (port.fromFirstOccurrenceOf (":", false, false));
    return channels;
}

double JackSession::getSampleRate() const
{
    const juce::ScopedLock sl (lock);
    return client != nullptr ? (double) jack_get_sample_rate (client) : 0.0;
}

int JackSession::getBufferSize() const
{
    const juce::ScopedLock sl (lock);
    return client != nullptr ? (int) jack_get_buffer_size (client) : 0;
}

juce::String JackSession::getFullPortName (const juce::String& shortName) const
{
    const juce::ScopedLock sl (lock);
    return client != nullptr ? juce::String::fromUTF8 (jack_get_client_name (client)) + ":" + shortName : juce::String();
}

bool JackSession::registerPorts (const juce::String& device, juce::String& error)
{
    if (! connect (error))
        return false;

    const juce::ScopedLock sl (lock);
    if (findPorts (device) != nullptr)
        return true;

    const auto capture = getChannelNames (device, true);
    const auto playback = getChannelNames (device, false);
    auto ports = std::make_unique<PortSet>();
    ports->device = device;

    for (int i = 0; i < capture.size() + playback.size(); ++i)
    {
        const bool isInput = i < capture.size();
        const int index = isInput ? i : i - capture.size();
        const auto name = shortPortName (device, isInput, index);
        auto* port = jack_port_register (client, name.toRawUTF8(), JACK_DEFAULT_AUDIO_TYPE,
                                         isInput ? JackPortIsInput : JackPortIsOutput, 0);
        if (port == nullptr)
        {
            // None or all: a later open registers the whole set again.
            for (auto* registered : ports->inputs)
                jack_port_unregister (client, registered);
            for (auto* registered : ports->outputs)
                jack_port_unregister (client, registered);
            error = "JACK refused the port " + name;
            return false;
        }
        (isInput ? ports->inputs : ports->outputs).push_back (port);
    }

    // Wired only once every port of ours exists, so that a remembered loop from one of our
    // outputs to one of our inputs finds both ends.
    portSets.push_back (std::move (ports));
    const auto& added = *portSets.back();
    for (size_t i = 0; i < added.inputs.size(); ++i)
        restoreWiring (added.inputs[i], true, device + ":" + capture[(int) i]);
    for (size_t i = 0; i < added.outputs.size(); ++i)
        restoreWiring (added.outputs[i], false, device + ":" + playback[(int) i]);

    // The new output ports join the silent ones; what is delivered stays.
    const auto* now = current.load();
    publish (now != nullptr ? makeCycle (now->owner, now->device, now->callback, now->inputChannels, now->outputChannels)
                            : makeCycle (nullptr, {}, nullptr, {}, {}));
    return true;
}

// Lock held.
void JackSession::restoreWiring (jack_port_t* port, bool isInput, const juce::String& defaultPeer)
{
    const auto shortName = juce::String::fromUTF8 (jack_port_short_name (port));
    const auto peers = memory.knows (shortName) ? memory.getPeers (shortName) : juce::StringArray (defaultPeer);
    const auto ours = juce::String::fromUTF8 (jack_port_name (port));

    for (const auto& peer : peers)
    {
        const auto peerName = resolvePeer (peer);
        if (jack_port_by_name (client, peerName.toRawUTF8()) == nullptr)
            continue;   // its client is not there (yet): remembered, not wired
        if (isInput)
            jack_connect (client, peerName.toRawUTF8(), ours.toRawUTF8());
        else
            jack_connect (client, ours.toRawUTF8(), peerName.toRawUTF8());
    }
}

// Lock held.
JackSession::PortSet* JackSession::findPorts (const juce::String& device)
{
    for (auto& ports : portSets)
        if (ports->device == device)
            return ports.get();
    return nullptr;
}

void JackSession::startDelivery (const void* owner, const juce::String& device, juce::AudioIODeviceCallback* callback,
                                 const juce::BigInteger& inputs, const juce::BigInteger& outputs)
{
    const juce::ScopedLock sl (lock);
    if (client != nullptr)
        publish (makeCycle (owner, device, callback, inputs, outputs));
}

void JackSession::stopDelivery (const void* owner)
{
    const juce::ScopedLock sl (lock);
    const auto* now = current.load();
    if (now != nullptr && now->owner == owner)
        publish (client != nullptr ? makeCycle (nullptr, {}, nullptr, {}, {}) : nullptr);
}

// Lock held.
std::unique_ptr<JackSession::Cycle> JackSession::makeCycle (const void* owner, const juce::String& device,
                                                            juce::AudioIODeviceCallback* callback,
                                                            const juce::BigInteger& inputs, const juce::BigInteger& outputs)
{
    auto cycle = std::make_unique<Cycle>();
    cycle->owner = owner;
    cycle->callback = callback;
    cycle->device = device;
    cycle->inputChannels = inputs;
    cycle->outputChannels = outputs;

    for (auto& ports : portSets)
    {
        const bool delivered = ports->device == device && callback != nullptr;
        for (size_t i = 0; i < ports->inputs.size(); ++i)
            if (delivered && inputs[(int) i])
                cycle->inputs.push_back (ports->inputs[i]);
        for (size_t i = 0; i < ports->outputs.size(); ++i)
            (delivered && outputs[(int) i] ? cycle->outputs : cycle->silentOutputs).push_back (ports->outputs[i]);
    }
    cycle->inputBuffers.resize (cycle->inputs.size());
    cycle->outputBuffers.resize (cycle->outputs.size());
    return cycle;
}

// Lock held. The old record goes once no cycle reads it.
void JackSession::publish (std::unique_ptr<Cycle> next)
{
    std::unique_ptr<Cycle> old (current.exchange (next.release()));
    for (int waited = 0; inCycle.load(); ++waited)
    {
        if (waited >= cycleWaitMs)
        {
            abandoned.push_back (std::move (old));
            return;
        }
        juce::Thread::sleep (1);
    }
}

int JackSession::processCallback (jack_nframes_t numFrames, void* session)
{
    const int cancellation = holdOffCancellation();
    static_cast<JackSession*> (session)->process ((int) numFrames);
    allowCancellation (cancellation);
    return 0;
}

// JACK's process thread: no lock, no allocation.
void JackSession::process (int numFrames)
{
    inCycle.store (true);
    if (auto* cycle = current.load())
    {
        const auto frames = (jack_nframes_t) numFrames;
        for (auto* port : cycle->silentOutputs)
            std::memset (jack_port_get_buffer (port, frames), 0, sizeof (float) * (size_t) numFrames);

        if (cycle->callback != nullptr)
        {
            for (size_t i = 0; i < cycle->inputs.size(); ++i)
                cycle->inputBuffers[i] = static_cast<const float*> (jack_port_get_buffer (cycle->inputs[i], frames));
            for (size_t i = 0; i < cycle->outputs.size(); ++i)
                cycle->outputBuffers[i] = static_cast<float*> (jack_port_get_buffer (cycle->outputs[i], frames));

            cycle->callback->audioDeviceIOCallbackWithContext (cycle->inputBuffers.data(), (int) cycle->inputs.size(),
                                                                cycle->outputBuffers.data(), (int) cycle->outputs.size(),
                                                                numFrames, {});
        }
    }
    inCycle.store (false);
}

// JACK's notification thread: a flag and a post.
void JackSession::portConnectCallback (jack_port_id_t, jack_port_id_t, int, void* session)
{
    const int cancellation = holdOffCancellation();
    auto& self = *static_cast<JackSession*> (session);
    if (! self.closing)
    {
        self.connectionsChanged = true;
        self.triggerAsyncUpdate();
    }
    allowCancellation (cancellation);
}

// JACK's notification thread, or its process thread when it finds the server gone.
void JackSession::infoShutdownCallback (jack_status_t, const char*, void* session)
{
    const int cancellation = holdOffCancellation();
    auto& self = *static_cast<JackSession*> (session);
    self.serverLost = true;
    if (! self.closing)
        self.triggerAsyncUpdate();
    allowCancellation (cancellation);
}

void JackSession::handleAsyncUpdate()
{
    if (serverLost)
    {
        {
            const juce::ScopedLock sl (lock);
            if (client == nullptr)
                return;
            closeClient();
        }
        connectionsChanged = false;
        if (onServerLost)
            onServerLost();
        return;
    }

    if (connectionsChanged.exchange (false))
        rememberConnections();
}

// Message thread.
void JackSession::rememberConnections()
{
    bool changed = false;
    {
        const juce::ScopedLock sl (lock);
        if (client == nullptr || serverLost)
            return;

        const auto exists = [this] (const juce::String& peer)
        {
            return jack_port_by_name (client, resolvePeer (peer).toRawUTF8()) != nullptr;
        };

        for (auto& ports : portSets)
        {
            for (auto* list : { &ports->inputs, &ports->outputs })
            {
                for (auto* port : *list)
                {
                    juce::StringArray peers;
                    if (const char** connections = jack_port_get_all_connections (client, port))
                    {
                        for (int i = 0; connections[i] != nullptr; ++i)
                            peers.add (toPeerName (connections[i]));
                        jack_free (connections);
                    }
                    changed |= memory.update (juce::String::fromUTF8 (jack_port_short_name (port)), peers, exists);
                }
            }
        }
    }
    if (changed)
        ConfigStore::getInstance()->replaceSection (memory.createXml());
}

// Lock held. Our own ports are kept by their short names behind a colon.
juce::String JackSession::toPeerName (const char* fullName) const
{
    const auto name = juce::String::fromUTF8 (fullName);
    const auto ownPrefix = juce::String::fromUTF8 (jack_get_client_name (client)) + ":";
    return name.startsWith (ownPrefix) ? ":" + name.substring (ownPrefix.length()) : name;
}

juce::String JackSession::resolvePeer (const juce::String& peer) const
{
    return peer.startsWithChar (':') ? juce::String::fromUTF8 (jack_get_client_name (client)) + peer : peer;
}

// Lock held.
void JackSession::closeClient()
{
    if (client == nullptr)
        return;
    // Closing disconnects our ports: that is not the user's doing, so it is not remembered.
    const bool wasClosing = closing.exchange (true);
    if (! serverLost)
        jack_deactivate (client);
    publish (nullptr);
    jack_client_close (client);
    client = nullptr;
    portSets.clear();
    closing = wasClosing;
}
