/*
 * Routes one measurement's channels from device input blocks to its math module.
 * activeChannelsChanged turns device channel numbers into positions within a block and stores them
 * in atomics, which audioBlockReceived reads on the driver thread. Both positions start at -1, so
 * no samples are pushed until activeChannelsChanged has found an active channel.
 */
#include "engine/CInput.h"

#include "engine/IMathModule.h"

namespace
{
/** True when full is "<type>: " followed by name (no allocation: this runs per block). */
bool isFullNameOf (const juce::String& full, const juce::String& name) noexcept
{
    const int nameLength = name.length(), fullLength = full.length();
    // The 3 stands for the colon, the space and at least one character of type. For "JACK: system"
    // and "system" the lengths are 12 and 6, so the separator is looked for at 12 - 6 - 2 = 4.
    if (nameLength == 0 || fullLength < nameLength + 3 || ! full.endsWith (name))
        return false;
    auto separator = full.getCharPointer() + (fullLength - nameLength - 2);
    return separator[0] == ':' && separator[1] == ' ';
}

const float* channelAt (const float* const* channels, int numChannels, int position) noexcept
{
    // The upper bound matters as well: a stored position may exceed the channel count of the block
    // at hand, and that side is then skipped.
    return position >= 0 && position < numChannels ? channels[position] : nullptr;
}
}

CInput::CInput (IMathModule* moduleToFeed, const juce::String& measurementDeviceName, int measurementChannelIndex,
                const juce::String& referenceDeviceName, int referenceChannelIndex)
    : referenceChannel (referenceChannelIndex),
      measurementChannel (measurementChannelIndex),
      referenceDevice (referenceDeviceName),
      measurementDevice (measurementDeviceName),
      module (moduleToFeed),
      sameDevice (isSameDevice (referenceDeviceName, measurementDeviceName))
{
}

int CInput::blockPosition (int channel, const juce::BigInteger& activeInputs)
{
    if (channel < 0 || ! activeInputs[channel])
        return -1;
    // Counts the active channels below this one. With inputs 0, 2 and 5 active, channel 5 is at
    // position 2, while channel 3 has already returned -1.
    int position = 0;
    for (int c = activeInputs.findNextSetBit (0); c >= 0 && c < channel; c = activeInputs.findNextSetBit (c + 1))
        ++position;
    return position;
}

bool CInput::isSameDevice (const juce::String& a, const juce::String& b) noexcept
{
    return a == b || isFullNameOf (a, b) || isFullNameOf (b, a);
}

// Driver thread.
void CInput::audioBlockReceived (const juce::String& deviceName, const float* const* channels, int numChannels,
                                 int numSamples, float sampleRate, int bitDepth)
{
    if (channels == nullptr || numChannels <= 0 || numSamples <= 0 || ! (sampleRate > 0.0f) || module == nullptr)
        return;

    if (sameDevice)
    {
        if (! isSameDevice (deviceName, measurementDevice))
            return;
        // A side that is not used (or not active) passes null; a measurement of one channel
        // on the device of its (unused) reference still gets its samples.
        const auto* reference = channelAt (channels, numChannels, referencePosition.load (std::memory_order_relaxed));
        const auto* measurement = channelAt (channels, numChannels, measurementPosition.load (std::memory_order_relaxed));
        // Both sides go in one call, so the module receives samples of the same block together.
        if (reference != nullptr || measurement != nullptr)
            module->pushSamples (reference, measurement, numSamples, sampleRate, bitDepth);
        return;
    }

    // With two devices, each side is pushed alone with null for the other, and pairing them is
    // left to the module.
    if (isSameDevice (deviceName, referenceDevice))
        if (const auto* reference = channelAt (channels, numChannels, referencePosition.load (std::memory_order_relaxed)))
            module->pushSamples (reference, nullptr, numSamples, sampleRate, bitDepth);

    if (isSameDevice (deviceName, measurementDevice))
        if (const auto* measurement = channelAt (channels, numChannels, measurementPosition.load (std::memory_order_relaxed)))
            module->pushSamples (nullptr, measurement, numSamples, sampleRate, bitDepth);
}

void CInput::getRequiredChannels (juce::BigInteger& channels)
{
    // Only sets bits, so channels already requested by the caller are kept.
    if (measurementChannel >= 0)
        channels.setBit (measurementChannel);
    if (referenceChannel >= 0)
        channels.setBit (referenceChannel);
}

void CInput::activeChannelsChanged (const juce::String& deviceName, juce::BigInteger activeInputs)
{
    // Two separate tests rather than an else, because one device may carry both sides. A channel
    // that is no longer active gets -1, which stops its samples from the next block that reads it.
    if (isSameDevice (deviceName, referenceDevice))
        referencePosition.store (blockPosition (referenceChannel, activeInputs));
    if (isSameDevice (deviceName, measurementDevice))
        measurementPosition.store (blockPosition (measurementChannel, activeInputs));
}
