/*
 * Presents JACK as a device type whose devices all share one session. The type caches the
 * session's device names under a lock; when the server is lost it empties them, tells its
 * listeners and polls until names appear again. A device must be opened before it is started:
 * open() registers the ports and fixes the active channels, start() hands the callback to the
 * session for delivery, and stop() takes it back.
 */
#include "audio/JackAudioIODeviceType.h"

#include <utility>

namespace
{
constexpr int serverSearchIntervalMs = 1000;

// Drops the channels at or above count: with channels 0, 1 and 5 and a count of 2, the four bits
// from 2 to 5 are cleared and 0 and 1 remain.
juce::BigInteger within (const juce::BigInteger& channels, int count)
{
    auto result = channels;
    if (count <= 0)
        return {};
    result.setRange (count, juce::jmax (0, result.getHighestBit() + 1 - count), false);
    return result;
}
}

JackAudioIODeviceType::JackAudioIODeviceType()
    : juce::AudioIODeviceType ("JACK"), session (std::make_shared<JackSession>())
{
    session->onServerLost = [this] { serverLost(); };
}

JackAudioIODeviceType::~JackAudioIODeviceType()
{
    stopTimer();
    // The devices share the session and may keep it alive after this type is gone, so the handler
    // that captured this must not stay in it.
    session->onServerLost = nullptr;
}

void JackAudioIODeviceType::scanForDevices()
{
    // The session is asked before the lock is taken, so readers of the names wait only for the two
    // assignments.
    const auto inputs = session->getDeviceNames (true);
    const auto outputs = session->getDeviceNames (false);
    const juce::ScopedLock sl (namesLock);
    inputNames = inputs;
    outputNames = outputs;
}

juce::StringArray JackAudioIODeviceType::getDeviceNames (bool wantInputNames) const
{
    const juce::ScopedLock sl (namesLock);
    return wantInputNames ? inputNames : outputNames;
}

int JackAudioIODeviceType::getDefaultDeviceIndex (bool) const
{
    return 0;
}

int JackAudioIODeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const
{
    return device != nullptr ? getDeviceNames (asInput).indexOf (device->getName()) : -1;
}

juce::AudioIODevice* JackAudioIODeviceType::createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName)
{
    // One device serves both directions, so a single name is enough; the input name wins when both
    // are given. A name in neither list gives nullptr.
    const auto name = inputDeviceName.isNotEmpty() ? inputDeviceName : outputDeviceName;
    if (! getDeviceNames (true).contains (name) && ! getDeviceNames (false).contains (name))
        return nullptr;
    return new JackAudioIODevice (name, session);
}

// Message thread, once per loss: the devices go as an unplugged interface does.
void JackAudioIODeviceType::serverLost()
{
    {
        const juce::ScopedLock sl (namesLock);
        inputNames.clear();
        outputNames.clear();
    }
    // The names are already empty here, so a listener that compares lists sees each device as
    // removed.
    callDeviceChangeListeners();
    startTimer (serverSearchIntervalMs);
}

void JackAudioIODeviceType::timerCallback()
{
    scanForDevices();
    // One name in either direction ends the search; until then the timer keeps rescanning every
    // second.
    if (getDeviceNames (true).isEmpty() && getDeviceNames (false).isEmpty())
        return;
    stopTimer();
    callDeviceChangeListeners();
}

//==============================================================================
JackAudioIODevice::JackAudioIODevice (const juce::String& deviceName, std::shared_ptr<JackSession> sessionToUse)
    : juce::AudioIODevice (deviceName, "JACK"), session (std::move (sessionToUse))
{
}

JackAudioIODevice::~JackAudioIODevice()
{
    close();
}

juce::StringArray JackAudioIODevice::getOutputChannelNames() { return session->getChannelNames (getName(), false); }
juce::StringArray JackAudioIODevice::getInputChannelNames() { return session->getChannelNames (getName(), true); }

juce::Array<double> JackAudioIODevice::getAvailableSampleRates()
{
    const auto rate = session->getSampleRate();
    // The server sets the rate, so the list holds that one value, or nothing while there is no
    // positive rate.
    return rate > 0 ? juce::Array<double> { rate } : juce::Array<double>();
}

juce::Array<int> JackAudioIODevice::getAvailableBufferSizes()
{
    const auto size = session->getBufferSize();
    return size > 0 ? juce::Array<int> { size } : juce::Array<int>();
}

int JackAudioIODevice::getDefaultBufferSize() { return session->getBufferSize(); }
int JackAudioIODevice::getCurrentBufferSizeSamples() { return session->getBufferSize(); }
double JackAudioIODevice::getCurrentSampleRate() { return session->getSampleRate(); }

juce::String JackAudioIODevice::open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels,
                                      double sampleRate, int)
{
    stop();
    lastError.clear();
    if (! session->registerPorts (getName(), lastError))
        return lastError;

    const auto serverRate = session->getSampleRate();
    // A rate of 0 or less accepts whatever the server runs at. Others are compared in whole Hz, so
    // 44100.5 matches 44100. The requested buffer size is ignored.
    if (sampleRate > 0 && (int) sampleRate != (int) serverRate)
    {
        lastError = "The JACK server runs at " + juce::String ((int) serverRate) + " Hz";
        return lastError;
    }

    activeInputs = within (inputChannels, getInputChannelNames().size());
    activeOutputs = within (outputChannels, getOutputChannelNames().size());
    deviceIsOpen = true;
    return {};
}

void JackAudioIODevice::close()
{
    stop();
    deviceIsOpen = false;
}

void JackAudioIODevice::start (juce::AudioIODeviceCallback* newCallback)
{
    // Starting again with the callback already in use changes nothing; a different one replaces it
    // after stop() has told the old one.
    if (! deviceIsOpen || newCallback == nullptr || newCallback == callback)
        return;

    stop();
    // The callback prepares itself before delivery begins, so it is ready for its first block.
    newCallback->audioDeviceAboutToStart (this);
    callback = newCallback;
    session->startDelivery (this, getName(), callback, activeInputs, activeOutputs);
}

void JackAudioIODevice::stop()
{
    if (callback == nullptr)
        return;
    // Delivery ends before the callback is told. The pointer is cleared first as well, so a stop()
    // made from within audioDeviceStopped returns at once.
    session->stopDelivery (this);
    auto* stopped = std::exchange (callback, nullptr);
    stopped->audioDeviceStopped();
}
