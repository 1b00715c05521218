/*
 * Carries input blocks from the driver thread to a level assessor per chosen channel and passes
 * the results to one listener. Control threads edit the entries under the channel lock and then
 * open the device. Its answer to activeChannelsChanged gives each entry its position in the blocks
 * and publishes a queue. The driver thread then only pushes, while the thread drains the queue
 * under the same lock. Leq times and the weighting are kept as fields too, so that a channel added
 * later starts with the current settings.
 */
#include "spl/DeviceAssessor.h"
#include "app/ThreadNames.h"

#include "audio/CDAMgr.h"
#include "data/CDataMgr.h"
#include "spl/CalibratedChannelAssessor.h"
#include "spl/SourceLookup.h"

#include <algorithm>

namespace
{
// Queue room per assessed channel: over a second at 48 kHz, whatever the block length.
constexpr int queueSamplesPerChannel = 1 << 16;
// Upper bound of the pause between two drains; notify() cuts it short when the thread is to end.
constexpr int pollMs = 5;
}

DeviceAssessor::DeviceAssessor (int id, ILevelAssessor::Listener* assessmentListener)
    : juce::Thread (ThreadNames::fitted ("SPL assess " + juce::String (id))), deviceId (id), listener (assessmentListener)
{
    // Without a source the name stays empty, so nothing is registered and listenerId keeps its -1,
    // which the destructor takes as nothing to undo.
    if (const auto* source = SourceLookup::findSource (deviceId))
    {
        deviceName = source->getDeviceName();
        calibrated = source->isCalibratedDevice();
    }
    if (deviceName.isNotEmpty() && ! CDAMgr::getInstance()->addDeviceListener (deviceName, this, listenerId))
        listenerId = -1;
}

DeviceAssessor::~DeviceAssessor()
{
    // The SPL engine, and with it every device assessor, goes before the device manager.
    if (listenerId >= 0)
    {
        auto& devices = *CDAMgr::getInstance();
        devices.removeDeviceListener (deviceName, listenerId);
        devices.closeDeviceIfUnused (deviceName);
    }
    // The thread uses the entries and queues, so it must have ended before the members are
    // destroyed.
    endThread();
    watchSource (false);
}

// Waits without a time limit. The caller must not hold the channel lock, which run() takes every
// round, and must not be the assessor thread itself, so a listener cannot call this from
// assessed().
void DeviceAssessor::endThread()
{
    signalThreadShouldExit();
    notify();
    waitForThreadToExit (-1);
}

// Call it without the channel lock: the source notifies us with its own lock held and
// calibrationOffsetChanged then takes the channel lock, so the opposite order could deadlock. The
// flag keeps repeated calls from registering twice.
void DeviceAssessor::watchSource (bool on)
{
    if (on == watchingSource)
        return;
    if (auto* source = SourceLookup::findSource (deviceId))
    {
        if (on)
            source->addListener (this);
        else
            source->removeListener (this);
    }
    watchingSource = on;
}

// Reads the Leq times and the weighting, so the caller holds the channel lock. A calibrated device
// always gets the calibrated kind, on which the casts in the setters rely.
std::unique_ptr<ChannelAssessor> DeviceAssessor::makeChannelAssessor (int channel, float offset) const
{
    std::unique_ptr<ChannelAssessor> assessor;
    if (calibrated)
    {
        auto meter = std::make_unique<CalibratedChannelAssessor> (offset, channel);
        meter->setLongLeqTime (calibratedLeqTime);
        meter->setWeighting (calibratedWeighting);
        assessor = std::move (meter);
    }
    else
    {
        assessor = std::make_unique<ChannelAssessor> (offset, channel);
    }
    assessor->setLeqTime (userLeqTime);
    return assessor;
}

void DeviceAssessor::setChannelAssessed (int channel, bool on)
{
    // The source is read before the channel lock is taken: the data manager and the source
    // call us with their own locks held, and we then take the channel lock.
    const auto* source = SourceLookup::findSource (deviceId);
    if (source == nullptr)
        return;
    const float offset = SourceLookup::getCalibrationOffset (*source, channel);

    // A copy taken under the lock, so that the source and the device manager are called after it
    // is released.
    juce::BigInteger channels;
    {
        const juce::ScopedLock sl (channelLock);
        if (assessedChannels[channel] == on)
            return;

        if (on)
        {
            Entry entry;
            entry.channel = channel;
            entry.assessor = makeChannelAssessor (channel, offset);
            // The result type follows the same flag as the assessor, so the two always match.
            if (calibrated)
                entry.result = std::make_unique<ILevelAssessor::CalibratedAssessment>();
            else
                entry.result = std::make_unique<ILevelAssessor::Assessment>();
            // Keeps the entries in ascending channel order: with 0, 2 and 5 present, channel 3
            // goes in before 5. The new entry's position stays -1, and drain() skips it, until
            // activeChannelsChanged sets it.
            const auto place = std::find_if (entries.begin(), entries.end(), [channel] (const Entry& e) { return e.channel > channel; });
            entries.insert (place, std::move (entry));
            // Allocates here on the control thread, so that the push_back calls in drain() find
            // room.
            blockAssessors.reserve (entries.size());
            blockSamples.reserve (entries.size());
            blockResults.reserve (entries.size());
        }
        else
        {
            entries.erase (std::remove_if (entries.begin(), entries.end(), [channel] (const Entry& e) { return e.channel == channel; }),
                           entries.end());
        }
        assessedChannels.setBit (channel, on);
        channels = assessedChannels;
    }

    watchSource (! channels.isZero());
    auto& devices = *CDAMgr::getInstance();
    if (channels.isZero())
    {
        // The thread is only told to end, not waited for; a later start does the waiting.
        devices.stopDevice (deviceName, false);
        signalThreadShouldExit();
        notify();
        return;
    }

    // The thread runs from now on; one that is still ending after the last channel went is
    // waited for first (it holds no lock we hold).
    if (isThreadRunning() && threadShouldExit())
        waitForThreadToExit (-1);
    startThread();

    const auto settings = CDataMgr::getInstance()->getAnalysisSettings();
    if (devices.openDevice (deviceName, &channels, nullptr, true, true, settings.sampleRate, settings.bitDepth))
        devices.startDevice (deviceName);
}

bool DeviceAssessor::hasChannels() const
{
    const juce::ScopedLock sl (channelLock);
    return ! entries.empty();
}

bool DeviceAssessor::isChannelAssessed (int channel) const
{
    const juce::ScopedLock sl (channelLock);
    return assessedChannels[channel];
}

// The thread is ended before the lock is taken, since it needs that lock to finish its round.
void DeviceAssessor::stopAll()
{
    endThread();
    {
        const juce::ScopedLock sl (channelLock);
        entries.clear();
        assessedChannels.clear();
    }
    watchSource (false);
}

// The thread calls the listener with this lock held, so once this returns to another thread, the
// old listener is in no call and gets no further one.
void DeviceAssessor::setListener (ILevelAssessor::Listener* newListener)
{
    const juce::ScopedLock sl (channelLock);
    listener = newListener;
}

// Changes the assessors that exist and keeps the value for those made later.
void DeviceAssessor::setUserLeqTime (int minutes)
{
    const juce::ScopedLock sl (channelLock);
    if (minutes == userLeqTime)
        return;
    userLeqTime = minutes;
    for (auto& entry : entries)
        entry.assessor->setLeqTime (minutes);
}

void DeviceAssessor::setCalibratedLeqTime (int minutes)
{
    const juce::ScopedLock sl (channelLock);
    if (minutes == calibratedLeqTime)
        return;
    calibratedLeqTime = minutes;
    // The flag is set only in the constructor, so it tells the type of every entry's assessor and
    // the cast holds.
    if (calibrated)
        for (auto& entry : entries)
            static_cast<CalibratedChannelAssessor&> (*entry.assessor).setLongLeqTime (minutes);
}

void DeviceAssessor::setCalibratedWeighting (SPLWeighting weighting)
{
    const juce::ScopedLock sl (channelLock);
    if (weighting == calibratedWeighting)
        return;
    calibratedWeighting = weighting;
    if (calibrated)
        for (auto& entry : entries)
            static_cast<CalibratedChannelAssessor&> (*entry.assessor).setWeighting (weighting);
}

bool DeviceAssessor::resetChannel (int channel)
{
    const juce::ScopedLock sl (channelLock);
    for (auto& entry : entries)
        if (entry.channel == channel)
        {
            entry.assessor->reset();
            return true;
        }
    return false;
}

// Replaced queues stay in the list, so blocks dropped before a larger queue took over still count.
std::uint64_t DeviceAssessor::getDroppedBlockCount() const
{
    const juce::ScopedLock sl (channelLock);
    std::uint64_t dropped = 0;
    for (const auto& queue : queues)
        dropped += queue->getDroppedBlockCount();
    return dropped;
}

//==============================================================================
void DeviceAssessor::audioBlockReceived (const juce::String&, const float* const* channels, int numChannels,
                                         int numSamples, float sampleRate, int bitDepth)
{
    // Driver thread: a copy into the queue, nothing else.
    if (auto* queue = driverQueue.load (std::memory_order_acquire))
        queue->push (channels, numChannels, numSamples, (int) sampleRate, bitDepth);
}

// Adds our channels to the set and leaves bits that are already there.
void DeviceAssessor::getRequiredChannels (juce::BigInteger& channels)
{
    const juce::ScopedLock sl (channelLock);
    channels |= assessedChannels;
}

void DeviceAssessor::activeChannelsChanged (const juce::String&, juce::BigInteger activeInputs)
{
    const juce::ScopedLock sl (channelLock);
    juce::BigInteger positions;
    for (auto& entry : entries)
    {
        // Blocks hold only active channels, packed in ascending order, so the position is the
        // number of active channels below this one. With inputs 0, 2 and 3 active, channel 3 has
        // two below it and gets position 2; channel 1 is not active and gets -1.
        entry.position = activeInputs[entry.channel] ? activeInputs.getBitRange (0, entry.channel).countNumberOfSetBits() : -1;
        if (entry.position >= 0)
            positions.setBit (entry.position);
    }

    // Three active assessed channels need 3 * 65536 = 196608 samples, unless the default capacity
    // is larger. The capacity only grows: with fewer channels the current queue is kept. As it
    // starts at 0, the first call makes a queue.
    const int needed = std::max (CSoundLevelQueue::defaultCapacity, queueSamplesPerChannel * positions.countNumberOfSetBits());
    if (needed > queueCapacity)
    {
        // The older queue stays alive, because the driver thread may still be pushing into it
        // through a pointer it has already loaded.
        queues.push_back (std::make_unique<CSoundLevelQueue> (needed));
        queueCapacity = needed;
    }
    auto* queue = queues.back().get();
    // Blocks copied under the old positions would go to the wrong channels: forgotten. The
    // thread reads the queue only under this lock, so clearing it here is safe.
    queue->clear();
    queue->setPositions (positions);
    // Stored last: the release pairs with the acquire in audioBlockReceived, so a driver thread
    // that sees a new queue also sees its positions.
    driverQueue.store (queue, std::memory_order_release);
}

// The source counts positions in its own channel list, while entries are keyed by device channel,
// hence the translation. A channel that is not assessed is ignored; it gets its offset when it is
// added.
void DeviceAssessor::calibrationOffsetChanged (SourceRecord& source, int channelPosition)
{
    const int channel = SourceLookup::getChannelAt (source, channelPosition);
    const float offset = source.getChannelCalibrationOffset (channelPosition);
    const juce::ScopedLock sl (channelLock);
    for (auto& entry : entries)
        if (entry.channel == channel)
            entry.assessor->setCalibrationOffset (offset);
}

//==============================================================================
void DeviceAssessor::run()
{
    while (! threadShouldExit())
    {
        {
            // Released before the wait, so that setters get their turn between drains.
            const juce::ScopedLock sl (channelLock);
            drain();
        }
        wait (pollMs);
    }
}

void DeviceAssessor::drain()
{
    // Assessor thread, channel lock held.
    auto* queue = queues.empty() ? nullptr : queues.back().get();
    if (queue == nullptr)
        return;
    CSoundLevelQueue::Block block;
    // The exit flag is checked for every block, so a long backlog does not delay the end; blocks
    // left over are cleared at the next activeChannelsChanged.
    while (! threadShouldExit() && queue->front (block))
    {
        blockAssessors.clear();
        blockSamples.clear();
        blockResults.clear();
        // The three lists are filled in step, so index i means the same channel in each. Entries
        // without a position or without samples in this block are left out and report nothing for
        // it.
        for (auto& entry : entries)
        {
            if (entry.position < 0 || entry.position >= block.getNumChannels())
                continue;
            if (const float* samples = block.findChannel (entry.position))
            {
                entry.result->reset();
                blockAssessors.push_back (entry.assessor.get());
                blockSamples.push_back (samples);
                blockResults.push_back (entry.result.get());
            }
        }
        ChannelAssessor::assessAll (blockAssessors.data(), blockSamples.data(), blockResults.data(), (int) blockAssessors.size(),
                                    block.getNumSamples(), block.getSampleRate());
        if (listener != nullptr)
            for (size_t i = 0; i < blockResults.size(); ++i)
                listener->assessed (deviceId, blockAssessors[i]->getChannelIndex(), *blockResults[i]);
        // Popped only after assessing, since the sample pointers come from the block at the front.
        queue->pop();
    }
}
