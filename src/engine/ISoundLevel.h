#pragma once

#include "audio/IDeviceListener.h"
#include "engine/CSoundLevelQueue.h"
#include "engine/ISoundLevelListener.h"
#include "dsp/IFilter.h"

#include <atomic>
#include <memory>
#include <vector>

/** Base of the level meters: a device listener that measures chosen input channels of one
    device on the meter thread that all meters share (SoundLevelThread) and reports one level in
    dB per channel and
    input block to its listeners. The kinds: CSoundLevelSPL (mean square, optionally Fast or
    Slow time-weighted), CSoundLevelLEQ (equivalent level over an integration time) and
    CSoundLevelSignal (block peak). Levels are relative to full scale (a sample of 1.0); the
    calibration offset is the SPL engine's business.

    Use: make a meter, give it channels (setChannels), listeners and optionally a weighting
    filter (setFilter), register it with the device manager on one device. The device manager
    announces the active inputs before every start (activeChannelsChanged): that fixes where
    the channels lie in the device's blocks and hands the meter to the meter thread. From then on
    every block is queued on the driver thread (CSoundLevelQueue: a copy of the meter's channels,
    no lock, no allocation) and measured on the meter thread, which the driver thread wakes and
    which measures everything queued, so no sample is skipped. Unregister the meter before
    destroying it.

    Each measured channel keeps its own filter state and measurement state, so a meter of
    several channels measures each as a meter of its own would. computeLevel() measures a
    caller's own buffer with the state of the first channel, without the thread (the speech
    transmission index uses an unweighted SPL meter this way).

    Locks: meterLock guards channels, positions, listeners, filters and the measurement state,
    and is held while listeners are called; control threads take it alone. The driver thread
    takes none (only a try-lock for a change of device name). */
class ISoundLevel : public IDeviceListener
{
public:
    ~ISoundLevel() override;

    /** Driver thread: queues the meter's channels of the block; ignored without channel data,
        channels, samples or a rate of at least 1 Hz, and while the meter is not measuring
        (before the first activeChannelsChanged and after stop()). */
    void audioBlockReceived (const juce::String& deviceName, const float* const* channels, int numChannels,
                             int numSamples, float sampleRate, int bitDepth) override;
    /** Adds the meter's channels. */
    void getRequiredChannels (juce::BigInteger& set) override;
    /** Recomputes the positions (computePositions) and hands the meter to the meter thread if
        it is not measuring; blocks left from before a stop are forgotten. */
    void activeChannelsChanged (const juce::String& deviceName, juce::BigInteger activeInputs) override;
    /** True when made: the meter neither keeps its device open nor fixes its channels. */
    bool isPassiveListener() override { return passive.load(); }
    void setPassive (bool isPassive) { passive.store (isPassive); }

    /** Replaces the device input channels to measure; their positions follow at the next
        activeChannelsChanged. A changed set starts every channel's measurement afresh. */
    void setChannels (const juce::BigInteger& channels);
    juce::BigInteger getChannels() const;
    /** The block positions of the channels, from the last activeChannelsChanged. */
    juce::BigInteger getPositions() const;

    /** Appends a listener (null ignored; one added twice is called twice). */
    void addListener (ISoundLevelListener* listener);
    /** Removes every entry of the listener. */
    void removeListener (ISoundLevelListener* listener);
    void removeAllListeners();

    /** Takes the weighting filter run over each block before it is measured (null: none);
        every channel gets its own copy, starting from rest. */
    void setFilter (std::unique_ptr<IFilter> filter);
    /** "A", "B", "C", or empty without a filter. */
    juce::String getFilterName() const;

    /** Takes the meter off the meter thread (waiting for a measurement of it in progress,
        unless called from one) and resets the meter. The next activeChannelsChanged starts it
        again. */
    void stop();

    /** Meter thread: measures every queued block and reports the levels. */
    void drainQueue();

    /** Measures one block of a caller's own with the first channel's state: false (nothing
        written) for no samples, count < 1 or a rate that is not positive. */
    bool computeLevel (const double* samples, int count, float sampleRate, int bitDepth, float& levelDb, bool& clipped);

    /** A new meter of the same kind with the same channels, passive flag, time weighting or
        integration time, and a filter of the same weighting (SPL and Leq meters); no
        listeners and no measurement state. */
    virtual std::unique_ptr<ISoundLevel> clone() const = 0;
    /** Forgets the measurement state of every channel. */
    virtual void resetMeter() {}
    /** The unit shown beside a value ("dB A SPL Fast", "LAeq10", "dBFS"). */
    virtual juce::String getLabel() const = 0;

    /** Blocks the driver thread could not queue because the meter thread had fallen a whole
        queue behind. */
    std::uint64_t getDroppedBlockCount() const;

    /** The positions in the device's blocks of the wanted channels: walking the wanted channels
        in ascending order, a channel that is active gets bit j (j the number of active channels
        below it); the walk ends at the first wanted channel that is not active, since the k-th
        wanted channel is paired with the k-th position. */
    static juce::BigInteger computePositions (const juce::BigInteger& wanted, const juce::BigInteger& active);

protected:
    ISoundLevel();

    /** Every concrete meter calls this first in its destructor, so that the meter thread never
        reaches a measurement of a half-destroyed meter. */
    void leaveMeterThread();

    /** Measures one block for the channel of that slot (the k-th wanted channel; 0 for
        computeLevel). Called with meterLock held. */
    virtual bool measureChannel (int slot, const double* samples, int count, float sampleRate, int bitDepth,
                                 float& levelDb, bool& clipped) = 0;
    /** The number of channel slots (at least 1) changed; the measurement state of every slot
        starts afresh. Called with meterLock held. */
    virtual void slotCountChanged (int slots) = 0;

    /** Copies the channels and passive flag, and with withFilter a filter of the same weighting. */
    void copySettingsTo (ISoundLevel& copy, bool withFilter) const;

    /** 10 log10 (x) and 20 log10 (x) in dB, 0 giving the 24-bit floor (-138.4738 dB). */
    static float powerLevel (double meanSquare) noexcept;
    static float amplitudeLevel (double amplitude) noexcept;

    /** The mean of x^2 over the n samples (1/n taken in single precision); clipped is set when
        a sample reaches full scale (|x| >= 1). */
    static double blockMeanSquare (const double* samples, int n, bool& clipped) noexcept;
    /** Adds the squares of n samples to sum, setting clipped as above. */
    static void addSquares (const double* samples, int n, double& sum, bool& clipped) noexcept;

    juce::CriticalSection meterLock;

private:
    void measureBlock (const CSoundLevelQueue::Block& block);
    void rebuildSlots();

    juce::BigInteger channels, positions;
    juce::Array<ISoundLevelListener*> listeners;
    std::unique_ptr<IFilter> filter;
    std::vector<std::unique_ptr<IFilter>> slotFilters;
    std::vector<double> scratch;
    std::atomic<bool> passive { true };

    // Made at the first activeChannelsChanged and kept until destruction; the driver thread
    // reads it through the atomic pointer.
    std::unique_ptr<CSoundLevelQueue> queue;
    std::atomic<CSoundLevelQueue*> driverQueue { nullptr };
    std::atomic<bool> accepting { false };   // blocks are queued only while the meter thread measures

    // The device name the blocks carry: written by the driver thread when it changes.
    juce::SpinLock nameLock;
    juce::String blockDeviceName;
    juce::String driverSideName;   // driver thread only
};
