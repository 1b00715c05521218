/*
 * Averages squared samples over a sliding window by summing them into fixed-length chunks and
 * keeping the finished sums in one ring per slot. measureChannel feeds the chunk in progress,
 * addChunk moves it into the ring once complete, and the level comes from the running sum plus the
 * unfinished part. A cachedRate of 0 makes the next valid block call prepare, which must size the
 * rings before addChunk indexes them.
 */
#include "engine/CSoundLevelLEQ.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double maxWindowChunks = 1 << 20;
}

CSoundLevelLEQ::CSoundLevelLEQ() = default;

CSoundLevelLEQ::~CSoundLevelLEQ()
{
    leaveMeterThread();
}

bool CSoundLevelLEQ::setIntegrationTime (juce::int64 ms)
{
    if (ms <= 0)
        return false;
    const juce::ScopedLock sl (meterLock);
    if (ms != integrationTime)
    {
        integrationTime = ms;
        resetMeter();
    }
    return true;
}

juce::int64 CSoundLevelLEQ::getIntegrationTime() const
{
    const juce::ScopedLock sl (meterLock);
    return integrationTime;
}

std::unique_ptr<ISoundLevel> CSoundLevelLEQ::clone() const
{
    auto copy = std::make_unique<CSoundLevelLEQ>();
    copySettingsTo (*copy, true);
    copy->setIntegrationTime (getIntegrationTime());
    return copy;
}

void CSoundLevelLEQ::clearState (ChannelState& s) noexcept
{
    s.oldest = s.held = s.sinceResum = s.chunkCount = 0;
    s.sum = s.chunkSum = 0.0;
}

void CSoundLevelLEQ::resetMeter()
{
    const juce::ScopedLock sl (meterLock);
    cachedRate = 0.0f;   // the window is laid out again at the next block
    for (auto& s : states)
        clearState (s);
    windowFull.store (false);
    fillPercent.store (0);
}

juce::String CSoundLevelLEQ::getLabel() const
{
    const juce::ScopedLock sl (meterLock);
    const auto weighting = getFilterName();
    // Integer division drops part minutes: 600000 ms gives 10, 90000 ms gives 1, and less than a
    // minute gives 0.
    return "L" + weighting + "eq" + juce::String (integrationTime / 60000);
}

void CSoundLevelLEQ::slotCountChanged (int slots)
{
    // The new states have empty rings, so the rate is zeroed as well to have prepare allocate
    // them.
    states.assign ((size_t) slots, ChannelState());
    cachedRate = 0.0f;
}

void CSoundLevelLEQ::prepare (float sampleRate)
{
    cachedRate = sampleRate;
    const int samplesPerMs = std::max (1, (int) (sampleRate / 1000.0f));
    // One hour is 3600000 ms, or 3.43 ms per chunk, rounded up to 4; at 48 kHz that makes
    // 192-sample chunks and a window of 900000 of them.
    const double msPerChunk = std::max (1.0, std::ceil ((double) integrationTime / maxWindowChunks));
    chunkLength = (int) std::min ((double) samplesPerMs * msPerChunk, (double) (1 << 30));
    const double windowSamples = (double) integrationTime * sampleRate / 1000.0;
    windowChunks = (int) juce::jlimit (1.0, maxWindowChunks, std::round (windowSamples / chunkLength));
    for (auto& s : states)
    {
        s.chunks.assign ((size_t) windowChunks, 0.0);
        clearState (s);
    }
}

void CSoundLevelLEQ::addChunk (ChannelState& s) noexcept
{
    // While the ring fills, oldest stays 0 and held is the next free index; once full, the oldest
    // sum must leave s.sum before its entry is overwritten.
    if (s.held == windowChunks)
    {
        s.sum -= s.chunks[(size_t) s.oldest];
        s.chunks[(size_t) s.oldest] = s.chunkSum;
        s.oldest = (s.oldest + 1) % windowChunks;
    }
    else
    {
        s.chunks[(size_t) s.held++] = s.chunkSum;
    }
    s.sum += s.chunkSum;
    s.chunkSum = 0.0;
    s.chunkCount = 0;

    // A running sum that adds and subtracts for hours drifts: add it up afresh once per window.
    if (++s.sinceResum >= windowChunks)
    {
        double exact = 0.0;
        for (int i = 0; i < s.held; ++i)
            exact += s.chunks[(size_t) i];
        s.sum = exact;
        s.sinceResum = 0;
    }
}

bool CSoundLevelLEQ::measureChannel (int slot, const double* samples, int count, float sampleRate, int,
                                     float& levelDb, bool& clipped)
{
    if (samples == nullptr || count < 1 || ! (sampleRate > 0.0f) || slot < 0 || slot >= (int) states.size())
        return false;
    if (sampleRate != cachedRate)
        prepare (sampleRate);

    clipped = false;
    auto& s = states[(size_t) slot];
    for (int done = 0; done < count;)
    {
        const int take = std::min (chunkLength - s.chunkCount, count - done);
        addSquares (samples + done, take, s.chunkSum, clipped);
        done += take;
        s.chunkCount += take;
        if (s.chunkCount == chunkLength)
            addChunk (s);
    }

    // A first block of 100 samples with 48-sample chunks gives two held chunks and 4 loose
    // samples, so 100 again. As count is at least 1, this divisor is never 0. The clamp below
    // catches a sum that subtraction has rounded to just under zero.
    const double measured = (double) s.held * chunkLength + s.chunkCount;
    levelDb = powerLevel (std::max (0.0, s.sum + s.chunkSum) / measured);

    if (slot == 0)
    {
        windowFull.store (s.held == windowChunks);
        fillPercent.store ((int) std::min (100.0, std::floor (100.0 * measured / ((double) windowChunks * chunkLength))));
    }
    return true;
}
