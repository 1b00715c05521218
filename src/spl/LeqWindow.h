#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** A sliding energy window: the mean square of the samples of the last length milliseconds.

    Time is counted in samples, not blocks: the squares are summed in chunks of a fixed number
    of samples, and the window holds the chunks of one length plus the chunk in progress. So the
    value does not depend on the driver's block length, and the memory is fixed when the window
    is made (at most maxChunks chunks of 8 bytes), whatever the length: a window of 24 hours
    costs what a window of one minute costs. The chunk length is the shortest that keeps a
    window within maxChunks (one minute at 48 kHz: 720 samples, 15 ms).

    A new sample rate starts the window afresh. setLength keeps the newest chunks: a shorter
    window drops its oldest ones at once; a window longer than the chunks can span joins
    neighbouring chunks in pairs (forgetting the oldest chunk when their number is odd).

    Not thread-safe; add() allocates nothing. */
class LeqWindow
{
public:
    static constexpr int maxChunks = 4096;

    explicit LeqWindow (double lengthMs);

    /** The length in ms; nothing when equal. */
    void setLength (double lengthMs);
    double getLength() const noexcept { return lengthMs; }

    /** Empties the window. */
    void clear() noexcept;

    /** Adds the squares of count samples taken at that rate (a new rate empties it first). */
    void add (const double* squares, int count, int sampleRate) noexcept;
    /** add() to several windows at once, of squares given as running sums: count + 1 values
        stride apart, the i-th the sum of the first i squares. */
    static void addToAll (LeqWindow* const* windows, int windowCount, const double* runningSums, int stride, int count,
                          int sampleRate) noexcept;

    /** The mean of the squares in the window; 0 when empty. */
    double getMean() const noexcept;
    /** Milliseconds of signal held (at most a chunk more than the length). */
    double getAccumulatedMs() const noexcept;
    /** Whole percent of the length held, 0 .. 100. */
    int getFillPercent() const noexcept;

private:
    void layOut() noexcept;
    juce::int64 samplesPerWindow() const noexcept;
    void pushChunk() noexcept;
    void dropOldest() noexcept;
    void joinPairs() noexcept;

    double lengthMs;
    int rate = 0;
    juce::int64 chunkLength = 1;   // samples per chunk
    int windowChunks = 1;          // whole chunks the window holds
    std::vector<double> chunks;    // ring of chunk sums, maxChunks long
    int oldest = 0, held = 0;
    double heldSum = 0.0;          // of the held chunks
    int sinceResum = 0;
    double partSum = 0.0;          // of the chunk in progress
    juce::int64 partCount = 0;
};
