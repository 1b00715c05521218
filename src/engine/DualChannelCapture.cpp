/*
 * Two channels, from one device or two, are brought together here as a pair of rings addressed by
 * a common sample position. Changes in the active inputs turn the fixed channel numbers into
 * positions within a block, and until that has happened for a side, its blocks yield nothing. Each
 * accepted block goes through those positions into the sync, which feeds the rings. The control
 * side opens and closes the devices and copies frames counted back from the position both rings
 * have reached.
 */
#include "engine/DualChannelCapture.h"

#include "audio/CDAMgr.h"
#include "engine/CInput.h"

#include <algorithm>

namespace
{
// Null stands for a side this block cannot supply: a position of -1, or one beyond the block's
// channels.
const float* channelAt (const float* const* channels, int numChannels, int position) noexcept
{
    return position >= 0 && position < numChannels ? channels[position] : nullptr;
}
}

DualChannelCapture::DualChannelCapture (const juce::String& referenceDeviceName, int referenceChannelIndex,
                                        const juce::String& measurementDeviceName, int measurementChannelIndex, int ringCapacity)
    : referenceDevice (referenceDeviceName),
      measurementDevice (measurementDeviceName),
      referenceChannel (referenceChannelIndex),
      measurementChannel (measurementChannelIndex),
      sameDevice (CInput::isSameDevice (referenceDeviceName, measurementDeviceName))
{
    // The sync is given raw pointers to the rings, so they are made first; being declared before
    // it, they also outlive it.
    referenceRing = std::make_unique<CSampleRing> (ringCapacity);
    measurementRing = std::make_unique<CSampleRing> (ringCapacity);
    sync = std::make_unique<CInputSignalSync> (referenceRing.get(), measurementRing.get());
}

// Driver thread.
void DualChannelCapture::receiveBlock (const juce::String& deviceName, const float* const* channels, int numChannels,
                                       int numSamples, float rate) noexcept
{
    // The negated comparison turns away a NaN rate as well as zero and negative ones.
    if (! accepting.load() || channels == nullptr || numChannels <= 0 || numSamples <= 0 || ! (rate > 0.0f))
        return;
    // The exchange hands back the previous rate, so a change resets once: after 48000, the first
    // block at 44100 resets and the next does not.
    if (sampleRate.exchange (rate) != rate)
        sync->reset();

    const auto* reference = channelAt (channels, numChannels, referencePosition.load (std::memory_order_relaxed));
    const auto* measurement = channelAt (channels, numChannels, measurementPosition.load (std::memory_order_relaxed));
    if (sameDevice)
    {
        // A shared device's block lacking either channel is dropped whole, so neither side
        // advances without the other.
        if (CInput::isSameDevice (deviceName, measurementDevice) && reference != nullptr && measurement != nullptr)
            sync->push (reference, measurement, numSamples);
        return;
    }
    if (reference != nullptr && CInput::isSameDevice (deviceName, referenceDevice))
        sync->push (reference, nullptr, numSamples);
    if (measurement != nullptr && CInput::isSameDevice (deviceName, measurementDevice))
        sync->push (nullptr, measurement, numSamples);
}

void DualChannelCapture::addRequiredChannels (juce::BigInteger& channels) const
{
    if (referenceChannel >= 0)
        channels.setBit (referenceChannel);
    if (measurementChannel >= 0)
        channels.setBit (measurementChannel);
}

void DualChannelCapture::activeChannelsChanged (const juce::String& deviceName, const juce::BigInteger& activeInputs)
{
    // Positions count active inputs only: with channels 2 and 5 active, channel 5 is at position
    // 1.
    if (CInput::isSameDevice (deviceName, referenceDevice))
        referencePosition.store (CInput::blockPosition (referenceChannel, activeInputs));
    if (CInput::isSameDevice (deviceName, measurementDevice))
        measurementPosition.store (CInput::blockPosition (measurementChannel, activeInputs));
}

bool DualChannelCapture::openDevices (IDeviceListener& listener, float rate, int bitDepth)
{
    // A repeated call succeeds without looking at its listener, rate or bit depth.
    if (devicesOpen)
        return true;
    if (referenceChannel < 0 || measurementChannel < 0)
        return false;

    auto* manager = CDAMgr::getInstance();
    const juce::BigInteger noOutputs;
    juce::BigInteger measurementInputs;
    measurementInputs.setBit (measurementChannel);
    if (sameDevice)
        measurementInputs.setBit (referenceChannel);
    // Stored before the start, so a first block at the requested rate causes no reset.
    sampleRate.store (rate);

    bool ok = manager->openDevice (measurementDevice, &measurementInputs, &noOutputs, true, true, (int) rate, bitDepth)
              && manager->addDeviceListener (measurementDevice, &listener, measurementListenerId);
    if (ok && ! sameDevice)
    {
        juce::BigInteger referenceInputs;
        referenceInputs.setBit (referenceChannel);
        ok = manager->openDevice (referenceDevice, &referenceInputs, &noOutputs, true, true, (int) rate, bitDepth)
             && manager->addDeviceListener (referenceDevice, &listener, referenceListenerId);
    }
    // Starting waits until each device is open and has its listener.
    ok = ok && manager->startDevice (measurementDevice) && (sameDevice || manager->startDevice (referenceDevice));
    devicesOpen = true;   // so that closeDevices releases whatever was taken
    if (! ok)
        closeDevices();
    return ok;
}

void DualChannelCapture::closeDevices()
{
    if (! devicesOpen)
        return;
    auto* manager = CDAMgr::getInstance();
    // An id of -1 means no registration, which covers a partial opening and the reference side of
    // a shared device.
    if (measurementListenerId >= 0)
        manager->removeDeviceListener (measurementDevice, measurementListenerId);
    if (referenceListenerId >= 0)
        manager->removeDeviceListener (referenceDevice, referenceListenerId);
    measurementListenerId = referenceListenerId = -1;
    manager->stopDevice (measurementDevice, false);
    if (! sameDevice)
        manager->stopDevice (referenceDevice, false);
    devicesOpen = false;
}

bool DualChannelCapture::ensureCapacity (int samples)
{
    if (referenceRing->getCapacity() >= samples && measurementRing->getCapacity() >= samples)
        return true;
    // The reset follows even a failed resize, so frames held before are gone either way.
    const bool ok = referenceRing->setCapacity (samples) && measurementRing->setCapacity (samples);
    sync->reset();
    return ok;
}

int64_t DualChannelCapture::pairedWritePosition() const noexcept
{
    // With the rings at 5000 and 4800, the newest pair ends at 4800.
    return std::min (referenceRing->getWritePosition(), measurementRing->getWritePosition());
}

int DualChannelCapture::getHeldSamples() const noexcept
{
    return std::min (referenceRing->getSize(), measurementRing->getSize());
}

int DualChannelCapture::getNewSamples() const noexcept
{
    return (int) std::min<int64_t> (pairedWritePosition() - lastRead.load(), std::numeric_limits<int>::max());
}

bool DualChannelCapture::readNewest (double* reference, double* measurement, int count, int referenceSkip, int measurementSkip) noexcept
{
    // Read once, so both frames refer to the same pair while the driver keeps pushing. With end
    // 10000, count 4096 and skips 0 and 480, the copies begin at 5904 and 5424.
    const int64_t end = pairedWritePosition();
    if (! referenceRing->copyFrom (end - referenceSkip - count, reference, count)
        || ! measurementRing->copyFrom (end - measurementSkip - count, measurement, count))
        return false;
    // Reached only when both copies worked; samples pushed during the copying still count as new.
    lastRead.store (end);
    return true;
}
