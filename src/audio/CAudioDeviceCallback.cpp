/*
 * Carries audio blocks between a device's driver thread and the attached listeners and generator
 * while control threads change the set-up. A setter copies the current input or output record,
 * edits the copy and publishes it: the pointer is swapped, and the old record is freed once the
 * count of running readers has dropped to zero. A block holds one record per side from start to
 * end, so it sees that record's old settings or its new ones, not a mix. Scratch memory belongs to
 * its record and is sized when that is published, which is why a start with longer blocks
 * republishes unchanged settings.
 */
#include "audio/CAudioDeviceCallback.h"

#include <algorithm>
#include <thread>

namespace
{
// Depth of listener calls on this thread (the loopback nests one device's input side inside
// another's output side).
thread_local int listenerCallDepth = 0;

// Counts rather than sets a flag, so that the end of a nested call leaves the thread still marked
// as inside the outer one.
struct ListenerCallScope
{
    ListenerCallScope() noexcept { ++listenerCallDepth; }
    ~ListenerCallScope() { --listenerCallDepth; }
};

// The generator renders in pieces of at least this many samples (the device manager's largest
// buffer size), so that a block longer than any announced one needs no allocation.
constexpr int minimumRenderScratch = 2048;
}

// A listener runs while its block is counted as a reader. If it replaced that same input record
// from there, publish() would wait for a count that its own thread holds up.
bool CAudioDeviceCallback::isInsideListenerCall() noexcept
{
    return listenerCallDepth > 0;
}

//==============================================================================
template <typename State>
void CAudioDeviceCallback::Published<State>::publish (std::unique_ptr<State> next)
{
    // The exchange has to come before the wait. A reader raises the count first and loads the
    // pointer second, so once the count is seen at zero, a later block can only load the new
    // record.
    std::unique_ptr<State> previous (current.exchange (next.release()));

    // A block that began before the exchange may still read the previous record. Blocks are
    // short, so this waits microseconds, and never while a block waits for anything of ours.
    for (int spins = 0; readers.load() != 0; ++spins)
    {
        // Yields for the first 100 checks, then sleeps 1 ms per check, so a long block does not
        // keep this thread spinning.
        if (spins < 100)
            std::this_thread::yield();
        else
            juce::Thread::sleep (1);
    }
}   // the previous record is freed here, where no block reads it

//==============================================================================
CAudioDeviceCallback::InversionScratch::InversionScratch (int pointerCount, int slotCount, int slotLength)
    : pointers ((size_t) pointerCount), samples ((size_t) slotCount * (size_t) slotLength),
      numPointers (pointerCount), numSlots (slotCount), samplesPerSlot (slotLength)
{
    // A failed allocation leaves a null block. Zeroing the sizes makes fits() refuse any real
    // block, so the null memory is not written. Null samples are fine when no slots were asked
    // for.
    if (pointers == nullptr || (slotCount > 0 && samples == nullptr))
        numPointers = numSlots = samplesPerSlot = 0;
}

// Each size is compared by itself because slots lie at a fixed stride: 2 slots of 512 samples do
// not hold 1 slot of 1024, though the total is the same.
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
    // Both calls publish on the output side, the second only if a listener is set, so an output
    // block still using the generator or listener finishes first.
    clearGenerator();
    setOutputListener (nullptr);
}

// Driver thread.
void CAudioDeviceCallback::audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs,
                                                             float* const* outputs, int numOutputs, int numSamples,
                                                             const juce::AudioIODeviceCallbackContext&)
{
    // This only raises the size used for scratch made later. The current block copes with what its
    // record has: the input side grows its scratch, the output side renders in pieces.
    noteBlockLength (numSamples);

    if (inputs != nullptr)
        processInput (inputs, numInputs, numSamples);

    if (outputs != nullptr)
        processOutput (outputs, numOutputs, numSamples);
}

void CAudioDeviceCallback::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    if (device != nullptr)
    {
        noteBlockLength (device->getCurrentBufferSizeSamples());
        // A device that restarts itself with other active inputs: the listeners move to the
        // new block positions here, before the first block of the new layout.
        followActiveInputs (device->getActiveInputChannels());
    }

    // Scratch blocks for the device's block length, made here rather than on the driver thread.
    const juce::ScopedLock sl (controlLock);
    // Refers into the published record, which stays alive because the control lock is held. The
    // publishInput() below frees that record, so state must not be read after it.
    const auto& state = input.get();
    const int numInverted = state.countActiveInverted();
    // The copy has the same settings; publishing it is what makes a scratch of the new length.
    if (numInverted > 0 && ! state.inversionScratch.fits (state.activeInputs.countNumberOfSetBits(), numInverted, longestBlock.load()))
        publishInput (copyInputState());
    // With 512-sample buffers an existing scratch of 2048 is kept; with 4096 the record is
    // published again with a scratch of 4096.
    if (! output.get().outputChannels.isZero() && output.get().renderScratchLength < longestBlock.load())
        publishOutput (copyOutputState());
}

// The new set is stored before the listeners hear of it, and an unchanged set tells nobody. They
// are called with the control lock held, so no other thread can alter the list during the loop.
void CAudioDeviceCallback::followActiveInputs (const juce::BigInteger& inputs)
{
    const juce::ScopedLock sl (controlLock);
    if (storeActiveInputs (inputs))
        for (const auto& entry : input.get().listeners)
            entry.listener->activeChannelsChanged (deviceName, inputs);
}

// Control lock held.
bool CAudioDeviceCallback::storeActiveInputs (const juce::BigInteger& inputs)
{
    if (inputs == input.get().activeInputs)
        return false;
    auto next = copyInputState();
    next->activeInputs = inputs;
    publishInput (std::move (next));
    return true;
}

// With inverted channels {1, 4} and active inputs {0, 1} the result is 1: channel 4 keeps its
// setting but needs no scratch until it becomes active.
int CAudioDeviceCallback::InputState::countActiveInverted() const
{
    int count = 0;
    for (int channel = invertedChannels.findNextSetBit (0); channel >= 0; channel = invertedChannels.findNextSetBit (channel + 1))
        count += activeInputs[channel] ? 1 : 0;
    return count;
}

// Driver thread.
void CAudioDeviceCallback::noteBlockLength (int numSamples) noexcept
{
    auto longest = longestBlock.load (std::memory_order_relaxed);
    // A failed exchange reloads longest, so the loop ends as soon as another thread has stored an
    // equal or larger length. The value only grows.
    while (numSamples > longest && ! longestBlock.compare_exchange_weak (longest, numSamples, std::memory_order_relaxed)) {}
}

//==============================================================================
std::unique_ptr<CAudioDeviceCallback::InputState> CAudioDeviceCallback::copyInputState() const
{
    // The scratch is left out on purpose: the driver thread may be writing to the current one, and
    // publishInput() gives the copy its own.
    const auto& current = input.get();
    auto next = std::make_unique<InputState>();
    next->listeners = current.listeners;
    next->activeInputs = current.activeInputs;
    next->invertedChannels = current.invertedChannels;
    return next;
}

std::unique_ptr<CAudioDeviceCallback::OutputState> CAudioDeviceCallback::copyOutputState() const
{
    // The render scratch is not copied; publishOutput() allocates one if the record has output
    // channels.
    const auto& current = output.get();
    auto next = std::make_unique<OutputState>();
    next->outputChannels = current.outputChannels;
    next->generator = current.generator;
    next->outputListener = current.outputListener;
    return next;
}

// Control lock held.
void CAudioDeviceCallback::publishInput (std::unique_ptr<InputState> next)
{
    // The scratch must be complete before the swap, since a block may use the record at once. The
    // pointer list covers all active inputs, the samples only the inverted ones: 8 active, 2
    // inverted and 512 samples give 8 pointers and 1024 floats. While no length is known yet, none
    // is made, and audioDeviceAboutToStart() catches up.
    const int numInverted = next->countActiveInverted();
    const auto length = longestBlock.load (std::memory_order_relaxed);
    if (numInverted > 0 && length > 0)
        next->inversionScratch = InversionScratch (next->activeInputs.countNumberOfSetBits(), numInverted, length);

    input.publish (std::move (next));
}

// Control lock held.
void CAudioDeviceCallback::publishOutput (std::unique_ptr<OutputState> next)
{
    if (! next->outputChannels.isZero())
    {
        const auto length = std::max (minimumRenderScratch, longestBlock.load (std::memory_order_relaxed));
        next->renderScratch.allocate ((size_t) length, true);
        // A length of 0 after a failed allocation makes processOutput() skip rendering and leave
        // the block silent.
        next->renderScratchLength = next->renderScratch != nullptr ? length : 0;
    }
    output.publish (std::move (next));
}

//==============================================================================
bool CAudioDeviceCallback::addListener (IDeviceListener* listener, int& id)
{
    id = -1;
    if (listener == nullptr)
        return false;

    const juce::ScopedLock sl (controlLock);
    auto next = copyInputState();
    next->listeners.push_back ({ lastId + 1, listener });   // ids only grow, so the list stays ascending
    publishInput (std::move (next));
    // Blocks can reach the listener before the caller has this id, because the record is already
    // published.
    id = ++lastId;
    return true;
}

void CAudioDeviceCallback::removeListener (int id)
{
    const juce::ScopedLock sl (controlLock);
    auto next = copyInputState();
    auto& entries = next->listeners;
    const auto removed = std::remove_if (entries.begin(), entries.end(), [id] (const ListenerEntry& e) { return e.id == id; });
    // For an unknown id the unpublished copy is dropped, so nothing is swapped and no block is
    // waited for.
    if (removed == entries.end())
        return;
    entries.erase (removed, entries.end());
    publishInput (std::move (next));
}

IDeviceListener* CAudioDeviceCallback::getListener (int id) const
{
    const juce::ScopedLock sl (controlLock);
    for (const auto& entry : input.get().listeners)
        if (entry.id == id)
            return entry.listener;
    return nullptr;
}

juce::Array<int> CAudioDeviceCallback::getListenerIds() const
{
    const juce::ScopedLock sl (controlLock);
    juce::Array<int> ids;
    for (const auto& entry : input.get().listeners)
        ids.add (entry.id);
    return ids;
}

//==============================================================================
void CAudioDeviceCallback::setGenerator (const juce::BigInteger& channels, ISignalGenerator* newGenerator)
{
    if (newGenerator == nullptr)
        return;

    const juce::ScopedLock sl (controlLock);
    auto next = copyOutputState();
    // A record has one generator, so the new one also takes over the channels attached earlier:
    // {0} followed by {1} leaves both playing the new generator.
    next->generator = newGenerator;
    next->outputChannels |= channels;
    publishOutput (std::move (next));
}

void CAudioDeviceCallback::clearGenerator()
{
    const juce::ScopedLock sl (controlLock);
    auto next = copyOutputState();
    next->outputChannels.clear();
    next->generator = nullptr;
    publishOutput (std::move (next));
}

bool CAudioDeviceCallback::hasGenerator() const
{
    const juce::ScopedLock sl (controlLock);
    return output.get().generator != nullptr && ! output.get().outputChannels.isZero();
}

bool CAudioDeviceCallback::setOutputListener (IDeviceOutputListener* listener)
{
    const juce::ScopedLock sl (controlLock);
    // Setting the same listener again skips a new scratch and the wait for running blocks.
    if (output.get().outputListener != listener)
    {
        auto next = copyOutputState();
        next->outputListener = listener;
        publishOutput (std::move (next));
    }
    return true;
}

void CAudioDeviceCallback::setFormat (int newBitDepth, float newSampleRate) noexcept
{
    // Two separate stores: a block running meanwhile may pair the new depth with the old rate,
    // hence the rule to set them before the device opens.
    bitDepth.store (newBitDepth, std::memory_order_relaxed);
    sampleRate.store (newSampleRate, std::memory_order_relaxed);
}

// Unlike followActiveInputs(), this tells no listener about the change.
void CAudioDeviceCallback::setActiveInputs (const juce::BigInteger& inputs)
{
    const juce::ScopedLock sl (controlLock);
    storeActiveInputs (inputs);
}

void CAudioDeviceCallback::setChannelInverted (int channel, bool inverted)
{
    if (channel < 0)
        return;

    const juce::ScopedLock sl (controlLock);
    // The setting is kept for inactive channels too and takes effect when they become active.
    if (input.get().invertedChannels[channel] == inverted)
        return;
    auto next = copyInputState();
    next->invertedChannels.setBit (channel, inverted);
    publishInput (std::move (next));
}

//==============================================================================
// Driver thread.
void CAudioDeviceCallback::processInput (const float* const* inputs, int numChannels, int numSamples)
{
    // Must live until the last listener returns: the block they receive may point into this
    // record's scratch.
    const Published<InputState>::Reader state (input);
    if (state->listeners.empty())
        return;

    const auto* block = state->invertedChannels.isZero() ? inputs : invertChannels (*state, inputs, numChannels, numSamples);
    const auto rate = sampleRate.load (std::memory_order_relaxed);
    const auto depth = bitDepth.load (std::memory_order_relaxed);

    const ListenerCallScope scope;
    for (const auto& entry : state->listeners)
        entry.listener->audioBlockReceived (deviceName, block, numChannels, numSamples, rate, depth);
}

// Driver thread. Block position p carries the p-th active channel.
const float* const* CAudioDeviceCallback::invertChannels (InputState& state, const float* const* inputs, int numChannels, int numSamples)
{
    const auto& active = state.activeInputs;
    const auto& inverted = state.invertedChannels;
    auto& scratch = state.inversionScratch;

    // Counts only inverted channels this block really carries, which can be fewer than the
    // record's when the driver passes fewer channels or null pointers.
    int numInverted = 0;
    for (int p = 0, channel = active.findNextSetBit (0); p < numChannels && channel >= 0;
         ++p, channel = active.findNextSetBit (channel + 1))
        if (inverted[channel] && inputs[p] != nullptr)
            ++numInverted;

    if (numInverted == 0 || numSamples <= 0)
        return inputs;

    if (! scratch.fits (numChannels, numInverted, numSamples))
    {
        // Only a block longer than any announced one gets here.
        InversionScratch grown (std::max (numChannels, scratch.numPointers),
                                std::max (numInverted, scratch.numSlots),
                                std::max (numSamples, scratch.samplesPerSlot));
        // Without memory for the copies, listeners get the driver's block with its polarity
        // unchanged.
        if (grown.numPointers == 0)
            return inputs;
        // The old scratch leaves with grown at the end of this scope. Later blocks of this length
        // then fit without allocating, as long as this record stays current.
        std::swap (scratch, grown);
    }

    int slot = 0;
    // With active inputs {0, 2, 5} and channel 2 inverted, position 1 points to slot 0 of the
    // scratch, while positions 0 and 2 keep the driver's pointers. Positions beyond the active set
    // also pass through, so the list has numChannels entries.
    for (int p = 0, channel = active.findNextSetBit (0); p < numChannels; ++p)
    {
        const float* source = inputs[p];
        if (channel >= 0 && inverted[channel] && source != nullptr)
        {
            // Slots are samplesPerSlot apart, not numSamples, so a shorter block uses just the
            // start of each slot.
            auto* negated = scratch.samples + (size_t) slot++ * (size_t) scratch.samplesPerSlot;
            juce::FloatVectorOperations::negate (negated, source, numSamples);
            source = negated;
        }
        scratch.pointers[p] = source;
        if (channel >= 0)
            channel = active.findNextSetBit (channel + 1);
    }
    return scratch.pointers;
}

// Driver thread.
void CAudioDeviceCallback::processOutput (float* const* outputs, int numChannels, int numSamples)
{
    const Published<OutputState>::Reader state (output);
    const auto rate = sampleRate.load (std::memory_order_relaxed);

    // Clearing first covers the outputs that get no signal and the case where nothing can be
    // rendered; driver buffers may hold old data.
    for (int i = 0; i < numChannels; ++i)
        if (outputs[i] != nullptr)
            juce::FloatVectorOperations::clear (outputs[i], numSamples);

    if (! state->outputChannels.isZero() && state->renderScratchLength > 0)
    {
        // In pieces of the scratch's length: a longer block than announced needs no allocation.
        for (int done = 0; done < numSamples;)
        {
            // A block of 5000 samples with a scratch of 2048 is rendered as 2048, 2048 and 904.
            const int piece = std::min (numSamples - done, state->renderScratchLength);
            // Cleared every time, so a generator that writes nothing plays silence, not the last block.
            juce::FloatVectorOperations::clear (state->renderScratch.get(), piece);
            // Rendered once per piece, as channel 0, and copied to each output below. A render per
            // output would move the generator's read position on several times per block.
            if (state->generator != nullptr)
                state->generator->render (state->renderScratch.get(), piece, 0, (int) rate);

            // Position p stands for the p-th set channel, as on the input side: channels {2, 3}
            // are written to outputs[0] and outputs[1].
            for (int p = 0, channel = state->outputChannels.findNextSetBit (0); channel >= 0 && p < numChannels;
                 ++p, channel = state->outputChannels.findNextSetBit (channel + 1))
                if (outputs[p] != nullptr)
                    juce::FloatVectorOperations::copy (outputs[p] + done, state->renderScratch.get(), piece);
            done += piece;
        }
    }

    // Comes last so that the listener gets the finished block; without a generator it receives
    // silence.
    if (state->outputListener != nullptr)
        state->outputListener->receiveOutput (deviceName, outputs, numChannels, numSamples, rate);
}
