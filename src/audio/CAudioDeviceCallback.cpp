#include "audio/CAudioDeviceCallback.h"

#include <algorithm>

namespace
{
// Depth of listener calls on this thread (the loopback nests one device's input side inside
// another's output side).
thread_local int listenerCallDepth = 0;

struct ListenerCallScope
{
    ListenerCallScope() noexcept { ++listenerCallDepth; }
    ~ListenerCallScope() { --listenerCallDepth; }
};
}

bool CAudioDeviceCallback::isInsideListenerCall() noexcept
{
    return listenerCallDepth > 0;
}

//==============================================================================
CAudioDeviceCallback::InversionScratch::InversionScratch (int pointerCount, int slotCount, int slotLength)
    : pointers ((size_t) pointerCount), samples ((size_t) slotCount * (size_t) slotLength),
      numPointers (pointerCount), numSlots (slotCount), samplesPerSlot (slotLength)
{
    if (pointers == nullptr || (slotCount > 0 && samples == nullptr))
        numPointers = numSlots = samplesPerSlot = 0;
}

bool CAudioDeviceCallback::InversionScratch::fits (int pointerCount, int slotCount, int slotLength) const noexcept
{
    return pointerCount <= numPointers && slotCount <= numSlots && slotLength <= samplesPerSlot;
}

//==============================================================================
CAudioDeviceCallback::CAudioDeviceCallback (const juce::String& fullDeviceName)
    : deviceName (fullDeviceName)
{
}

CAudioDeviceCallback::~CAudioDeviceCallback()
{
    clearGenerator();
    setOutputListener (nullptr);

    const juce::ScopedLock registry (registryLock);
    const juce::ScopedLock sl (inputLock);
    listeners.clear();
}

// Driver thread.
void CAudioDeviceCallback::audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs,
                                                             float* const* outputs, int numOutputs, int numSamples,
                                                             const juce::AudioIODeviceCallbackContext&)
{
    noteBlockLength (numSamples);

    if (inputs != nullptr)
        processInput (inputs, numInputs, numSamples);

    if (outputs != nullptr)
        processOutput (outputs, numOutputs, numSamples);
}

void CAudioDeviceCallback::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    if (device != nullptr)
        noteBlockLength (device->getCurrentBufferSizeSamples());

    reserveInversionScratch();
    reserveRenderScratch();
}

// Driver thread.
void CAudioDeviceCallback::noteBlockLength (int numSamples) noexcept
{
    auto longest = longestBlock.load (std::memory_order_relaxed);
    while (numSamples > longest && ! longestBlock.compare_exchange_weak (longest, numSamples, std::memory_order_relaxed)) {}
}

//==============================================================================
bool CAudioDeviceCallback::addListener (IDeviceListener* listener, int& id)
{
    id = -1;
    if (listener == nullptr)
        return false;

    const juce::ScopedLock registry (registryLock);
    auto updated = listeners;
    updated.push_back ({ lastId + 1, listener });   // ids only grow, so the list stays ascending

    {
        const juce::ScopedLock sl (inputLock);
        listeners.swap (updated);
        id = ++lastId;
    }
    return true;
}

void CAudioDeviceCallback::removeListener (int id)
{
    const juce::ScopedLock registry (registryLock);
    auto updated = listeners;
    const auto removed = std::remove_if (updated.begin(), updated.end(), [id] (const ListenerEntry& e) { return e.id == id; });
    if (removed == updated.end())
        return;
    updated.erase (removed, updated.end());

    const juce::ScopedLock sl (inputLock);
    listeners.swap (updated);
}

IDeviceListener* CAudioDeviceCallback::getListener (int id) const
{
    const juce::ScopedLock registry (registryLock);
    for (const auto& entry : listeners)
        if (entry.id == id)
            return entry.listener;
    return nullptr;
}

juce::Array<int> CAudioDeviceCallback::getListenerIds() const
{
    const juce::ScopedLock registry (registryLock);
    juce::Array<int> ids;
    for (const auto& entry : listeners)
        ids.add (entry.id);
    return ids;
}

//==============================================================================
void CAudioDeviceCallback::setGenerator (const juce::BigInteger& channels, ISignalGenerator* newGenerator)
{
    if (newGenerator == nullptr)
        return;

    {
        const juce::ScopedLock sl (outputLock);
        generator = newGenerator;
        outputChannels |= channels;
    }
    reserveRenderScratch();
}

void CAudioDeviceCallback::clearGenerator()
{
    juce::HeapBlock<float> released;
    const juce::ScopedLock sl (outputLock);
    outputChannels.clear();
    generator = nullptr;
    renderScratch.swapWith (released);
    renderScratchLength = 0;
}

bool CAudioDeviceCallback::hasGenerator() const
{
    const juce::ScopedLock sl (outputLock);
    return generator != nullptr && ! outputChannels.isZero();
}

bool CAudioDeviceCallback::setOutputListener (IDeviceOutputListener* listener)
{
    const juce::ScopedLock sl (outputLock);
    outputListener = listener;
    return true;
}

void CAudioDeviceCallback::setFormat (int newBitDepth, float newSampleRate) noexcept
{
    bitDepth.store (newBitDepth, std::memory_order_relaxed);
    sampleRate.store (newSampleRate, std::memory_order_relaxed);
}

void CAudioDeviceCallback::setActiveInputs (const juce::BigInteger& inputs)
{
    {
        const juce::ScopedLock sl (inputLock);
        activeInputs = inputs;
    }
    reserveInversionScratch();
}

void CAudioDeviceCallback::setChannelInverted (int channel, bool inverted)
{
    if (channel < 0)
        return;

    {
        const juce::ScopedLock sl (inputLock);
        invertedChannels.setBit (channel, inverted);
    }
    reserveInversionScratch();
}

//==============================================================================
// Driver thread.
void CAudioDeviceCallback::processInput (const float* const* inputs, int numChannels, int numSamples)
{
    const juce::ScopedLock sl (inputLock);
    if (listeners.empty())
        return;

    const auto* block = invertedChannels.isZero() ? inputs : invertChannels (inputs, numChannels, numSamples);
    const auto rate = sampleRate.load (std::memory_order_relaxed);
    const auto depth = bitDepth.load (std::memory_order_relaxed);

    const ListenerCallScope scope;
    for (const auto& entry : listeners)
        entry.listener->audioBlockReceived (deviceName, block, numChannels, numSamples, rate, depth);
}

// Driver thread, input lock held. Block position p carries the p-th active channel.
const float* const* CAudioDeviceCallback::invertChannels (const float* const* inputs, int numChannels, int numSamples)
{
    int numInverted = 0;
    for (int p = 0, channel = activeInputs.findNextSetBit (0); p < numChannels && channel >= 0;
         ++p, channel = activeInputs.findNextSetBit (channel + 1))
        if (invertedChannels[channel] && inputs[p] != nullptr)
            ++numInverted;

    if (numInverted == 0 || numSamples <= 0)
        return inputs;

    if (! inversionScratch.fits (numChannels, numInverted, numSamples))
    {
        // Only a block longer than any announced one gets here.
        InversionScratch grown (std::max (numChannels, inversionScratch.numPointers),
                                std::max (numInverted, inversionScratch.numSlots),
                                std::max (numSamples, inversionScratch.samplesPerSlot));
        if (grown.numPointers == 0)
            return inputs;
        std::swap (inversionScratch, grown);
    }

    int slot = 0;
    for (int p = 0, channel = activeInputs.findNextSetBit (0); p < numChannels; ++p)
    {
        const float* source = inputs[p];
        if (channel >= 0 && invertedChannels[channel] && source != nullptr)
        {
            auto* negated = inversionScratch.samples + (size_t) slot++ * (size_t) inversionScratch.samplesPerSlot;
            juce::FloatVectorOperations::negate (negated, source, numSamples);
            source = negated;
        }
        inversionScratch.pointers[p] = source;
        if (channel >= 0)
            channel = activeInputs.findNextSetBit (channel + 1);
    }
    return inversionScratch.pointers;
}

// Driver thread.
void CAudioDeviceCallback::processOutput (float* const* outputs, int numChannels, int numSamples)
{
    const juce::ScopedLock sl (outputLock);

    for (int i = 0; i < numChannels; ++i)
        if (outputs[i] != nullptr)
            juce::FloatVectorOperations::clear (outputs[i], numSamples);

    if (! outputChannels.isZero() && ensureRenderScratch (numSamples))
    {
        // Cleared every time, so a generator that writes nothing plays silence, not the last block.
        juce::FloatVectorOperations::clear (renderScratch.get(), numSamples);
        if (generator != nullptr)
            generator->render (renderScratch.get(), numSamples, 0, (int) sampleRate.load (std::memory_order_relaxed));

        for (int p = 0, channel = outputChannels.findNextSetBit (0); channel >= 0 && p < numChannels;
             ++p, channel = outputChannels.findNextSetBit (channel + 1))
            if (outputs[p] != nullptr)
                juce::FloatVectorOperations::copy (outputs[p], renderScratch.get(), numSamples);
    }

    if (outputListener != nullptr)
        outputListener->receiveOutput (deviceName, outputs, numChannels, numSamples, sampleRate.load (std::memory_order_relaxed));
}

// Driver thread, output lock held.
bool CAudioDeviceCallback::ensureRenderScratch (int numSamples)
{
    if (numSamples <= 0)
        return false;

    if (numSamples > renderScratchLength)
    {
        // Only a block longer than any announced one gets here.
        renderScratch.free();
        renderScratchLength = 0;
        renderScratch.allocate ((size_t) numSamples, true);
        if (renderScratch == nullptr)
            return false;
        renderScratchLength = numSamples;
    }
    return true;
}

//==============================================================================
void CAudioDeviceCallback::reserveInversionScratch()
{
    const auto length = longestBlock.load (std::memory_order_relaxed);
    int numActive = 0, numInverted = 0;
    {
        const juce::ScopedLock sl (inputLock);
        numActive = activeInputs.countNumberOfSetBits();
        for (int channel = invertedChannels.findNextSetBit (0); channel >= 0; channel = invertedChannels.findNextSetBit (channel + 1))
            if (activeInputs[channel])
                ++numInverted;

        if (numInverted == 0 || length <= 0 || inversionScratch.fits (numActive, numInverted, length))
            return;
    }

    InversionScratch prepared (numActive, numInverted, length);
    const juce::ScopedLock sl (inputLock);
    if (prepared.fits (inversionScratch.numPointers, inversionScratch.numSlots, inversionScratch.samplesPerSlot))
        std::swap (inversionScratch, prepared);
}   // the smaller block is freed here, outside the lock

void CAudioDeviceCallback::reserveRenderScratch()
{
    const auto length = longestBlock.load (std::memory_order_relaxed);
    {
        const juce::ScopedLock sl (outputLock);
        if (outputChannels.isZero() || length <= renderScratchLength)
            return;
    }

    juce::HeapBlock<float> prepared ((size_t) length, true);
    if (prepared == nullptr)
        return;

    const juce::ScopedLock sl (outputLock);
    if (length > renderScratchLength && ! outputChannels.isZero())
    {
        renderScratch.swapWith (prepared);
        renderScratchLength = length;
    }
}   // the smaller block is freed here, outside the lock
