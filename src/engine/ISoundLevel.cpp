/*
 * Carries audio blocks from the driver thread to a meter thread, which turns each selected channel
 * into a level for the listeners. activeChannelsChanged must come first: it creates the queue,
 * opens it to the driver and registers the meter with SoundLevelThread, whose thread then weights
 * and measures the queued blocks. meterLock guards settings, filters and listeners; the driver's
 * path does without it and relies on two atomics and a try-lock for the device name. stop closes
 * the intake before it leaves the thread and resets the meter.
 */
#include "engine/ISoundLevel.h"

#include "dsp/CFilterA.h"
#include "dsp/CFilterB.h"
#include "dsp/CFilterC.h"
#include "dsp/DspKit.h"
#include "dsp/NumericHelpers.h"
#include "dsp/OptionNames.h"
#include "engine/SoundLevelThread.h"

#include <cmath>
#include <cstring>

// The four-lane loop is built for AVX2 and for plain x86-64; its vectors never cross a call.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace
{
// Widens a channel's samples to doubles; the largest of their magnitudes (0 for none; a NaN is
// passed over), four samples at a time.
VANTOR_KIT_CLONES
float widenChannel (const float* source, double* samples, int count) noexcept
{
    using vantor::kit::detail::Double4;
    typedef float Float4 __attribute__ ((vector_size (16)));
    typedef int Int4 __attribute__ ((vector_size (16)));
    // Adding a scalar to a zero vector copies it into all four lanes. The mask clears a float's
    // sign bit, which gives the magnitude without a call.
    const Int4 magnitudeBits = Int4 {} + 0x7fffffff;
    Float4 largest {};
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        Float4 x;
        // Copied bytewise because the driver's samples need not lie on a 16-byte boundary.
        std::memcpy (&x, source + i, sizeof (x));
        const Double4 wide = __builtin_convertvector (x, Double4);
        std::memcpy (samples + i, &wide, sizeof (wide));
        const Float4 magnitude = (Float4) ((Int4) x & magnitudeBits);
        // A comparison with NaN is false, so that lane keeps its earlier maximum.
        largest = magnitude > largest ? magnitude : largest;
    }
    float result = 0.0f;
    for (int lane = 0; lane < 4; ++lane)
        result = largest[lane] > result ? largest[lane] : result;
    // The samples left over from the groups of four: of 10, the loop above takes 8 and this one 2.
    for (; i < count; ++i)
    {
        samples[i] = source[i];
        const float magnitude = std::fabs (source[i]);
        result = magnitude > result ? magnitude : result;
    }
    return result;
}

// A fresh filter of the same weighting (the weighting filters carry no settings beyond it).
std::unique_ptr<IFilter> sameWeighting (const IFilter* filter)
{
    if (filter == nullptr)
        return nullptr;
    if (filter->getName() == OptionNames::weightingA)
        return std::make_unique<CFilterA>();
    if (filter->getName() == "B")
        return std::make_unique<CFilterB>();
    if (filter->getName() == OptionNames::weightingC)
        return std::make_unique<CFilterC>();
    jassertfalse;   // a weighting this meter does not know
    // Without a filter the channel is measured unweighted, as measureBlock passes over an empty
    // slot.
    return nullptr;
}
}

ISoundLevel::ISoundLevel() = default;

ISoundLevel::~ISoundLevel()
{
    leaveMeterThread();
}

void ISoundLevel::leaveMeterThread()
{
    // Closed first, so that the driver queues nothing more and drainQueue ends after the block in
    // hand.
    accepting.store (false, std::memory_order_release);
    SoundLevelThread::remove (*this);
}

//==============================================================================
void ISoundLevel::audioBlockReceived (const juce::String& deviceName, const float* const* channelData, int numChannels,
                                      int numSamples, float sampleRate, int bitDepth)
{
    // Driver thread.
    auto* target = driverQueue.load (std::memory_order_acquire);
    if (target == nullptr || ! accepting.load (std::memory_order_acquire))
        return;
    // Written as a negation so that a NaN rate is refused too; a rate below 1 would become 0 in
    // the cast to int below.
    if (channelData == nullptr || numChannels <= 0 || numSamples <= 0 || ! (sampleRate >= 1.0f))
        return;

    // driverSideName is the driver thread's own copy, so comparing it needs no lock.
    if (deviceName != driverSideName)
    {
        // Only when the name changes; should the meter thread be reading it just now, the next
        // block tries again.
        const juce::SpinLock::ScopedTryLockType tryLock (nameLock);
        if (tryLock.isLocked())
        {
            blockDeviceName = deviceName;
            driverSideName = deviceName;
        }
    }
    target->push (channelData, numChannels, numSamples, (int) sampleRate, bitDepth);
    SoundLevelThread::blockQueued();
}

void ISoundLevel::getRequiredChannels (juce::BigInteger& set)
{
    const juce::ScopedLock sl (meterLock);
    set |= channels;
}

void ISoundLevel::activeChannelsChanged (const juce::String&, juce::BigInteger activeInputs)
{
    {
        const juce::ScopedLock sl (meterLock);
        positions = computePositions (channels, activeInputs);
        // Created once and kept across stops, so the pointer the driver loads stays valid. It is
        // published only after its positions are set.
        if (queue == nullptr)
            queue = std::make_unique<CSoundLevelQueue>();
        queue->setPositions (positions);
        driverQueue.store (queue.get(), std::memory_order_release);
    }

    // A meter that is already registered only gets its new positions; its queued blocks and
    // running measurement stay.
    if (! SoundLevelThread::contains (*this))
    {
        // Blocks left from before a stop belong to no measurement. Forgotten here, before the
        // meter thread drains the queue, so that none that come from now on are lost.
        queue->clear();
        accepting.store (true, std::memory_order_release);
        SoundLevelThread::add (*this);
    }
}

// Turns channel numbers into places among the active channels, by counting the active ones below
// each. Wanted 2 and 5 with 0, 2 and 5 active gives positions 1 and 2.
juce::BigInteger ISoundLevel::computePositions (const juce::BigInteger& wanted, const juce::BigInteger& active)
{
    juce::BigInteger result;
    for (int channel = wanted.findNextSetBit (0); channel >= 0; channel = wanted.findNextSetBit (channel + 1))
    {
        // Stops rather than skips, because measureBlock pairs channels and positions in order.
        // With 2, 3 and 5 wanted but 3 inactive, skipping would pair channel 3 with the position
        // of channel 5; stopping leaves only channel 2 measured.
        if (! active[channel])
            break;
        result.setBit (active.getBitRange (0, channel).countNumberOfSetBits());
    }
    return result;
}

//==============================================================================
void ISoundLevel::setChannels (const juce::BigInteger& newChannels)
{
    const juce::ScopedLock sl (meterLock);
    // An unchanged selection returns early, so the slot filters are not replaced in
    // mid-measurement.
    if (newChannels == channels)
        return;
    channels = newChannels;
    rebuildSlots();
}

juce::BigInteger ISoundLevel::getChannels() const
{
    const juce::ScopedLock sl (meterLock);
    return channels;
}

juce::BigInteger ISoundLevel::getPositions() const
{
    const juce::ScopedLock sl (meterLock);
    return positions;
}

void ISoundLevel::addListener (ISoundLevelListener* listener)
{
    if (listener == nullptr)
        return;
    const juce::ScopedLock sl (meterLock);
    listeners.add (listener);
}

void ISoundLevel::removeListener (ISoundLevelListener* listener)
{
    const juce::ScopedLock sl (meterLock);
    listeners.removeAllInstancesOf (listener);
}

void ISoundLevel::removeAllListeners()
{
    const juce::ScopedLock sl (meterLock);
    listeners.clear();
}

void ISoundLevel::setFilter (std::unique_ptr<IFilter> newFilter)
{
    const juce::ScopedLock sl (meterLock);
    // This filter only tells which weighting is wanted; the samples pass through the copies in
    // slotFilters. Null turns weighting off.
    filter = std::move (newFilter);
    rebuildSlots();
}

juce::String ISoundLevel::getFilterName() const
{
    const juce::ScopedLock sl (meterLock);
    return filter != nullptr ? filter->getName() : juce::String();
}

void ISoundLevel::rebuildSlots()
{
    // The caller holds meterLock. At least one slot exists even without channels, because
    // computeLevel measures in slot 0.
    const int slots = juce::jmax (1, channels.countNumberOfSetBits());
    slotFilters.clear();
    if (filter != nullptr)
        for (int i = 0; i < slots; ++i)
            slotFilters.push_back (sameWeighting (filter.get()));
    slotCountChanged (slots);
}

void ISoundLevel::copySettingsTo (ISoundLevel& copy, bool withFilter) const
{
    // The setters take the copy's lock while this one is held. Listeners and positions are not
    // copied, so the copy needs its own activeChannelsChanged before it measures.
    const juce::ScopedLock sl (meterLock);
    copy.setChannels (channels);
    copy.setPassive (passive.load());
    if (withFilter)
        copy.setFilter (sameWeighting (filter.get()));
}

void ISoundLevel::stop()
{
    accepting.store (false, std::memory_order_release);
    SoundLevelThread::remove (*this);
    resetMeter();
}

bool ISoundLevel::computeLevel (const double* samples, int count, float sampleRate, int bitDepth, float& levelDb, bool& clipped)
{
    const juce::ScopedLock sl (meterLock);
    // Runs on the caller's thread, past queue, weighting and listeners, but in the same slot 0 as
    // the first channel.
    return measureChannel (0, samples, count, sampleRate, bitDepth, levelDb, clipped);
}

std::uint64_t ISoundLevel::getDroppedBlockCount() const
{
    const juce::ScopedLock sl (meterLock);
    return queue != nullptr ? queue->getDroppedBlockCount() : 0;
}

float ISoundLevel::powerLevel (double meanSquare) noexcept
{
    // The conversion works in place, so the by-value parameter serves as a one-element array.
    powerToDecibels (&meanSquare, 1);
    return (float) meanSquare;
}

float ISoundLevel::amplitudeLevel (double amplitude) noexcept
{
    amplitudeToDecibels (&amplitude, 1);
    return (float) amplitude;
}

void ISoundLevel::addSquares (const double* samples, int n, double& sum, bool& clipped) noexcept
{
    double total = sum;
    bool reached = false;
    for (int i = 0; i < n; ++i)
    {
        total += samples[i] * samples[i];
        reached = reached || std::fabs (samples[i]) >= 1.0;
    }
    sum = total;
    clipped = clipped || reached;
}

double ISoundLevel::blockMeanSquare (const double* samples, int n, bool& clipped) noexcept
{
    double sum = 0.0;
    addSquares (samples, n, sum, clipped);
    // n must be above 0, since 0 would give 0 times infinity, a NaN. The reciprocal is rounded to
    // float, so the result may differ slightly from sum / n in double.
    return sum * (double) (1.0f / (float) n);
}

//==============================================================================
// Meter thread.
void ISoundLevel::drainQueue()
{
    CSoundLevelQueue::Block block;
    // Checked before each block, so that a stop takes effect without working through the rest of
    // the queue.
    while (accepting.load (std::memory_order_acquire) && queue->front (block))
    {
        measureBlock (block);
        // Removed only after measuring, so the block keeps its place in the queue while it is
        // read.
        queue->pop();
    }
}

void ISoundLevel::measureBlock (const CSoundLevelQueue::Block& block)
{
    // Meter thread.
    juce::String deviceName;
    {
        const juce::SpinLock::ScopedLockType sl (nameLock);
        deviceName = blockDeviceName;
    }

    const int count = block.getNumSamples();
    const float sampleRate = (float) block.getSampleRate();
    const juce::ScopedLock sl (meterLock);
    // Grows only, so allocation ends once the largest block has been seen.
    if ((int) scratch.size() < count)
        scratch.resize ((size_t) count);

    int slot = 0;
    // Channels, positions and slots advance together, also past a channel without data, so a slot
    // keeps its own filter. The walk ends with the shorter list.
    for (int channel = channels.findNextSetBit (0), position = positions.findNextSetBit (0);
         channel >= 0 && position >= 0;
         channel = channels.findNextSetBit (channel + 1), position = positions.findNextSetBit (position + 1), ++slot)
    {
        const float* source = position < block.getNumChannels() ? block.findChannel (position) : nullptr;
        if (source == nullptr)
            continue;

        // Clipping is a property of the input, judged before any weighting changes the peaks.
        double* samples = scratch.data();
        const bool clipped = widenChannel (source, samples, count) >= 1.0f;
        if (slot < (int) slotFilters.size() && slotFilters[(size_t) slot] != nullptr)
            slotFilters[(size_t) slot]->process ((double) sampleRate, &samples, count);

        float levelDb = -1000.0f;
        // This verdict is judged on weighted samples and is not passed on; listeners get the one
        // from the input.
        bool weightedClipped = false;
        // Listeners are called on the meter thread with meterLock held, so a slow one holds up the
        // setters.
        if (measureChannel (slot, samples, count, sampleRate, block.getBitDepth(), levelDb, weightedClipped))
            for (int i = 0; i < listeners.size(); ++i)   // by index: a listener may remove itself
                listeners.getUnchecked (i)->soundLevel (deviceName, channel, levelDb, clipped);
    }
}
