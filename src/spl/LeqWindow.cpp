/*
 * Keeps the mean square of the newest stretch of samples as a ring of chunk sums, so that no
 * single sample has to be stored. addToAll collects samples in partSum; when partCount reaches
 * chunkLength, pushChunk moves the sum into the ring and drops the oldest chunk if the window is
 * full. The first samples and each change of sample rate lay the chunks out afresh, which empties
 * the window.
 */
#include "spl/LeqWindow.h"

#include <algorithm>
#include <cmath>

LeqWindow::LeqWindow (double length) : lengthMs (length), chunks ((size_t) maxChunks, 0.0)
{
}

juce::int64 LeqWindow::samplesPerWindow() const noexcept
{
    return std::max<juce::int64> (1, (juce::int64) std::llround (lengthMs * rate / 1000.0));
}

void LeqWindow::layOut() noexcept
{
    // The shortest chunk that keeps the window within maxChunks, preferring one that divides
    // the window exactly (whole minutes at the usual rates always have one close by).
    const auto window = samplesPerWindow();
    // Rounded up so that the chunks fit. If maxChunks were 100, a window of 1050 samples would
    // start at 11 and settle on 14, the first exact divisor, giving 75 chunks.
    const auto shortest = (window + maxChunks - 1) / maxChunks;
    chunkLength = shortest;
    for (auto length = shortest; length <= 2 * shortest; ++length)
        if (window % length == 0)
        {
            chunkLength = length;
            break;
        }
    windowChunks = (int) std::min<juce::int64> (maxChunks, std::max<juce::int64> (1, (window + chunkLength / 2) / chunkLength));
    clear();
}

void LeqWindow::clear() noexcept
{
    // The old sums may stay in the ring: with held at 0 nothing reads them before they are
    // overwritten.
    oldest = held = sinceResum = 0;
    heldSum = partSum = 0.0;
    partCount = 0;
}

void LeqWindow::setLength (double newLength)
{
    if (newLength == lengthMs)
        return;
    lengthMs = newLength;
    if (rate == 0)
        return;

    auto window = samplesPerWindow();
    // A longer window keeps its history by doubling the chunk length until the count fits; a
    // shorter one keeps the chunk length and loses its oldest chunks.
    while ((window + chunkLength / 2) / chunkLength > maxChunks)
        joinPairs();
    windowChunks = (int) std::max<juce::int64> (1, (window + chunkLength / 2) / chunkLength);
    while (held > windowChunks)
        dropOldest();
}

void LeqWindow::dropOldest() noexcept
{
    heldSum -= chunks[(size_t) oldest];
    oldest = (oldest + 1) % maxChunks;
    --held;
}

void LeqWindow::joinPairs() noexcept
{
    // Oldest first at index 0, then each pair of neighbours into one chunk of twice the length.
    std::rotate (chunks.begin(), chunks.begin() + oldest, chunks.end());
    oldest = 0;
    // With an odd count the oldest chunk is left out so that the pairs end at the newest: of 5
    // chunks, 1+2 and 3+4 remain.
    const int skip = held % 2;
    int joined = 0;
    heldSum = 0.0;
    for (int i = skip; i + 1 < held; i += 2)
    {
        chunks[(size_t) joined] = chunks[(size_t) i] + chunks[(size_t) i + 1];
        heldSum += chunks[(size_t) joined++];
    }
    held = joined;
    chunkLength *= 2;
}

void LeqWindow::pushChunk() noexcept
{
    // Room is made first, so the slot written next is never one that still counts.
    if (held == windowChunks)
        dropOldest();
    chunks[(size_t) ((oldest + held) % maxChunks)] = partSum;
    ++held;
    heldSum += partSum;
    partSum = 0.0;
    partCount = 0;

    // A running sum that adds and subtracts for days drifts: add it up afresh once per window.
    if (++sinceResum >= windowChunks)
    {
        double exact = 0.0;
        for (int i = 0; i < held; ++i)
            exact += chunks[(size_t) ((oldest + i) % maxChunks)];
        heldSum = exact;
        sinceResum = 0;
    }
}

void LeqWindow::add (const double* squares, int count, int sampleRate) noexcept
{
    if (squares == nullptr)
        return;
    LeqWindow* self = this;
    constexpr int piece = 256;
    // Entry 0 stays 0 and entry i holds the sum of the piece's first i squares, as addToAll
    // expects.
    double runningSums[piece + 1] = {};
    for (int done = 0; done < count; done += piece)
    {
        const int n = std::min (piece, count - done);
        for (int i = 0; i < n; ++i)
            runningSums[i + 1] = runningSums[i] + squares[done + i];
        addToAll (&self, 1, runningSums, 1, n, sampleRate);
    }
}

void LeqWindow::addToAll (LeqWindow* const* windows, int windowCount, const double* runningSums, int stride, int count,
                          int sampleRate) noexcept
{
    if (runningSums == nullptr || count <= 0 || sampleRate <= 0)
        return;
    for (int w = 0; w < windowCount; ++w)
        if (sampleRate != windows[w]->rate)
        {
            windows[w]->rate = sampleRate;
            windows[w]->layOut();
        }
    for (int done = 0; done < count;)
    {
        // Stops at the nearest chunk end among the windows: if one lacks 30 samples and another
        // 100, 30 are taken. partCount stays below chunkLength between steps, so take is at least
        // 1 and the loop ends.
        auto take = (juce::int64) (count - done);
        for (int w = 0; w < windowCount; ++w)
            take = std::min (take, windows[w]->chunkLength - windows[w]->partCount);
        const double sum = runningSums[(done + take) * stride] - runningSums[(juce::int64) done * stride];
        for (int w = 0; w < windowCount; ++w)
        {
            auto& window = *windows[w];
            window.partSum += sum;
            window.partCount += take;
            if (window.partCount == window.chunkLength)
                window.pushChunk();
        }
        done += (int) take;
    }
}

double LeqWindow::getMean() const noexcept
{
    // Divides by the samples really held, so a window still filling gives a true mean. The clamp
    // below catches a sum that rounding left slightly under zero.
    const double samples = (double) held * (double) chunkLength + (double) partCount;
    return samples > 0.0 ? std::max (0.0, heldSum + partSum) / samples : 0.0;
}

double LeqWindow::getAccumulatedMs() const noexcept
{
    if (rate == 0)
        return 0.0;
    return ((double) held * (double) chunkLength + (double) partCount) * 1000.0 / rate;
}

int LeqWindow::getFillPercent() const noexcept
{
    if (rate == 0)
        return 0;
    const auto samples = (juce::int64) held * chunkLength + partCount;
    // Capped because a full ring plus the unfinished chunk can exceed the window.
    return (int) std::min<juce::int64> (100, samples * 100 / samplesPerWindow());
}
