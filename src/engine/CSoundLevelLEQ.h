#pragma once

#include "engine/ISoundLevel.h"

#include <atomic>
#include <vector>

/** The equivalent continuous level meter: the mean square over the last integration time
    (10 minutes when made), or over everything since the reset while less than that has been
    measured, reported at the end of each block.

    Time is counted in samples, not blocks or wall-clock time: the signal is summed in chunks of
    1 ms (rate / 1000 samples; longer chunks for integration times above about 17 minutes, so
    that a window holds at most 2^20 of them), and the window holds the chunks of one
    integration time plus the chunk in progress. The level therefore does not depend on the
    driver's block length, and the window is exactly as long at every block length.

    Cost: one multiply-add per sample and 8 bytes per chunk of the window per channel (4.8 MB for
    10 minutes), allocated on the meter thread when the rate is first seen or changes. */
class CSoundLevelLEQ final : public ISoundLevel
{
public:
    CSoundLevelLEQ();
    ~CSoundLevelLEQ() override;

    /** False for ms <= 0; otherwise true, resetting the meter when the time changes. */
    bool setIntegrationTime (juce::int64 ms);
    juce::int64 getIntegrationTime() const;

    /** Whether the first channel's window holds a whole integration time, and how much of it
        it holds in whole percent (0 to 100). Any thread. */
    bool isWindowFull() const noexcept { return windowFull.load(); }
    int getFillPercent() const noexcept { return fillPercent.load(); }

    std::unique_ptr<ISoundLevel> clone() const override;
    void resetMeter() override;
    /** "Leq", or "LAeq" / "LCeq" ... with a filter, then the integration time in whole minutes. */
    juce::String getLabel() const override;

protected:
    bool measureChannel (int slot, const double* samples, int count, float sampleRate, int bitDepth,
                         float& levelDb, bool& clipped) override;
    void slotCountChanged (int slots) override;

private:
    struct ChannelState
    {
        std::vector<double> chunks;   // a ring of chunk energies (sums of squares)
        int oldest = 0, held = 0;
        int sinceResum = 0;           // chunks added since the window's sum was last recomputed
        double sum = 0.0;             // of the held chunks
        double chunkSum = 0.0;        // of the chunk in progress
        int chunkCount = 0;
    };

    void prepare (float sampleRate);
    void addChunk (ChannelState& s) noexcept;
    static void clearState (ChannelState& s) noexcept;

    juce::int64 integrationTime = 600000;
    std::vector<ChannelState> states { 1 };
    float cachedRate = 0.0f;
    int chunkLength = 0, windowChunks = 0;
    std::atomic<bool> windowFull { false };
    std::atomic<int> fillPercent { 0 };
};
