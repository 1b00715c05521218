#pragma once

#include "audio/WaveLayer.h"

#include <functional>
#include <vector>

typedef struct _snd_pcm snd_pcm_t;

/** One open wave device in one direction, on an ALSA PCM (see WaveLayer.h).

    Life: open → prepareHeader for every buffer → (input) addBuffer ×n, start /
    (output) write as buffers get filled → reset → unprepareHeader → close.

    The stream has no thread of its own. Its owner's thread calls waitForCompletion, which
    moves samples between the PCM and the queued buffers and reports whether buffers came
    back done; like an auto-reset event it is also "signalled" once after open and after a
    reset that returned buffers. An input buffer completes when it is full. An output buffer
    completes when its last frame has been played (the frames written minus those still
    queued in the PCM), so the queued buffers are the whole output latency.

    The PCM runs with a period of one buffer and room for the given buffer count; its
    samples are interleaved, never resampled. A stream never runs more than that room ahead
    of its sample clock (the rate + 1 %, from the start of recording or of playing): a PCM
    without timing of its own (null, file) then behaves like a sound card instead of
    completing buffers as fast as the thread can go, while a card's own clock never comes
    near the limit. Nothing is allocated after prepareHeader.
    Not thread-safe: one thread at a time (the owner's stream thread while running, its
    control thread otherwise). */
class WaveStream
{
public:
    /** Seconds on a steady clock; tests pass their own. */
    using Clock = std::function<double()>;

    explicit WaveStream (Clock clock = {});
    ~WaveStream();

    /** Opens the device's PCM with the format, a period of framesPerBuffer frames and
        room for bufferCount periods. */
    int open (WaveDirection direction, const WaveCaps& device, const WaveFormat& format,
              int framesPerBuffer, int bufferCount);

    /** Drops the PCM; buffers still queued are forgotten (not returned). */
    void close();

    bool isOpen() const noexcept { return pcm != nullptr; }

    /** Of the candidate rates, those at which the device accepts the format (channels and
        bits; the rate in the format is ignored), in the candidates' order; empty when the
        device cannot be opened. Opens the PCM once. */
    static std::vector<int> queryRates (WaveDirection direction, const WaveCaps& device,
                                        const WaveFormat& format, const std::vector<int>& candidates);

    /** Makes the buffer usable by this stream (its length must be whole frames). Preparing
        a prepared buffer changes nothing. */
    int prepareHeader (WaveHeader& header);
    /** Fails for a queued buffer. */
    int unprepareHeader (WaveHeader& header);

    /** Input: queues an empty prepared buffer to be recorded. */
    int addBuffer (WaveHeader& header);
    /** Output: queues a filled prepared buffer to be played. */
    int write (WaveHeader& header);

    /** Input: starts recording into the queued buffers. Starting a started stream does nothing. */
    int start();

    /** Stops the device and returns every queued buffer done, in queue order (input buffers
        keep what was recorded so far); the stream can be started (input) or written again. */
    int reset();

    /** Moves samples and waits up to timeoutMs for buffers to complete; true when at least
        one buffer came back done (or the stream was signalled). Stream thread only. */
    bool waitForCompletion (int timeoutMs);

private:
    int configure (const WaveFormat& format, int framesPerBuffer, int bufferCount);
    int enqueue (WaveHeader& header, WaveDirection expected);
    int transferInput();
    int transferOutput();
    int recover (int error);
    void waitFor (int timeoutMs);
    void complete (int count);
    void startClock();
    long long getClockLimit() const;
    long long getFramesPlayed();

    static constexpr double clockTolerance = 1.01;

    const Clock clock;
    double clockStart = 0.0;
    bool clockStarted = false;
    long long framesMoved = 0;          // since the clock started: read (input) or written (output)

    snd_pcm_t* pcm = nullptr;
    WaveDirection direction = WaveDirection::input;
    int frameBytes = 0;
    int sampleRate = 0;
    long ringFrames = 0;                // the PCM's buffer size
    bool running = false;               // input: started
    bool failed = false;                // the PCM broke and could not be recovered
    bool signalled = false;
    std::vector<WaveHeader*> queue;     // oldest first; capacity = prepared buffers
    int preparedCount = 0;
};
