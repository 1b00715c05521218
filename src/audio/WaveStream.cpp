/*
 * Runs one ALSA PCM in one direction and passes caller-owned buffers through it in queue order.
 * After open, each buffer is prepared and then queued with addBuffer or write; input also needs
 * start. Samples move only inside waitForCompletion, so the caller has to keep calling it.
 * Finished buffers leave the front of the queue marked done, and the signalled flag reports that
 * to the next return. A limit taken from the clock keeps a PCM that is not paced by hardware from
 * running ahead of real time. The methods take no lock.
 */
#include "audio/WaveStream.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <limits>
#include <new>
#include <thread>

namespace
{
snd_pcm_stream_t toAlsa (WaveDirection direction)
{
    return direction == WaveDirection::input ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK;
}

snd_pcm_format_t toAlsaFormat (int bitsPerSample)
{
    switch (bitsPerSample)
    {
        case 16: return SND_PCM_FORMAT_S16_LE;
        case 24: return SND_PCM_FORMAT_S24_3LE;
        // restrictToFormat turns this into -EINVAL.
        default: return SND_PCM_FORMAT_UNKNOWN;
    }
}

// A busy hardware device would make a blocking open wait until it is free.
int openPcm (snd_pcm_t*& pcm, WaveDirection direction, const WaveCaps& device)
{
    // The mode stays on after opening: reads and writes return -EAGAIN instead of waiting, which
    // the transfer methods rely on.
    const int error = snd_pcm_open (&pcm, device.pcmName.c_str(), toAlsa (direction), SND_PCM_NONBLOCK);

    // A null pcm is how the other methods know that nothing is open.
    if (error < 0)
        pcm = nullptr;

    return error;
}

// Interleaved samples of the format, never resampled: a measurement runs at the rate the
// converters really run at.
int restrictToFormat (snd_pcm_t* pcm, snd_pcm_hw_params_t* params, const WaveFormat& format)
{
    const auto alsaFormat = toAlsaFormat (format.bitsPerSample);

    if (alsaFormat == SND_PCM_FORMAT_UNKNOWN || format.channels < 1)
        return -EINVAL;

    // Each call narrows the set of possible configurations, and the first error skips the rest.
    int error = snd_pcm_hw_params_any (pcm, params);

    // This has to be settled before a rate is set or tested, or a "plughw" PCM could accept a rate
    // by converting to it.
    if (error >= 0) error = snd_pcm_hw_params_set_rate_resample (pcm, params, 0);
    if (error >= 0) error = snd_pcm_hw_params_set_access (pcm, params, SND_PCM_ACCESS_RW_INTERLEAVED);
    if (error >= 0) error = snd_pcm_hw_params_set_format (pcm, params, alsaFormat);
    if (error >= 0) error = snd_pcm_hw_params_set_channels (pcm, params, (unsigned int) format.channels);

    return std::min (error, 0);
}
}

// The clock counts seconds; an empty one is replaced by the steady clock.
WaveStream::WaveStream (Clock clockToUse)
    : clock (clockToUse != nullptr ? std::move (clockToUse)
                                   : [] { return std::chrono::duration<double> (std::chrono::steady_clock::now().time_since_epoch()).count(); })
{
}

WaveStream::~WaveStream()
{
    close();
}

int WaveStream::open (WaveDirection newDirection, const WaveCaps& device, const WaveFormat& format,
                      int framesPerBuffer, int bufferCount)
{
    // An open stream is closed even if the new arguments are then refused.
    close();

    if (format.sampleRate < 1 || framesPerBuffer < 1 || bufferCount < 1)
        return -EINVAL;

    // configure reads the direction to choose the start threshold, so it is set first.
    direction = newDirection;

    if (const int error = openPcm (pcm, direction, device); error < 0)
        return error;

    if (const int error = configure (format, framesPerBuffer, bufferCount); error < 0)
    {
        close();
        return error;
    }

    // The first waitForCompletion therefore returns true at once without a transfer, so true alone
    // does not mean that a buffer is done.
    signalled = true;   // like a device that reports being opened
    return 0;
}

// Sets the hardware parameters first, then the software parameters that depend on the sizes the
// device granted. The stream's own fields change only when both succeed.
int WaveStream::configure (const WaveFormat& format, int framesPerBuffer, int bufferCount)
{
    snd_pcm_hw_params_t* hardware = nullptr;
    snd_pcm_hw_params_alloca (&hardware);

    int error = restrictToFormat (pcm, hardware, format);
    // The final 0 asks for exactly this rate; a device that cannot run at it makes open fail.
    if (error >= 0) error = snd_pcm_hw_params_set_rate (pcm, hardware, (unsigned int) format.sampleRate, 0);

    auto period = (snd_pcm_uframes_t) framesPerBuffer;
    // Four buffers of 512 frames ask for a ring of 2048. The device may settle on other sizes, so
    // both are read back after the parameters are applied.
    auto ring = period * (snd_pcm_uframes_t) bufferCount;

    if (error >= 0) error = snd_pcm_hw_params_set_period_size_near (pcm, hardware, &period, nullptr);
    if (error >= 0) error = snd_pcm_hw_params_set_buffer_size_near (pcm, hardware, &ring);
    if (error >= 0) error = snd_pcm_hw_params (pcm, hardware);
    if (error < 0)
        return error;

    snd_pcm_hw_params_get_buffer_size (hardware, &ring);
    snd_pcm_hw_params_get_period_size (hardware, &period, nullptr);

    snd_pcm_sw_params_t* software = nullptr;
    snd_pcm_sw_params_alloca (&software);
    snd_pcm_uframes_t boundary = 0;

    // Wake-ups come per period (a buffer where the device allows it). Output starts playing
    // with its first buffer; input starts only when asked.
    const auto wakeUp = std::min ((snd_pcm_uframes_t) framesPerBuffer, period);
    // Limited to the ring, because a threshold above it could not be reached and playback would
    // not begin by itself.
    const auto outputStart = std::min ((snd_pcm_uframes_t) framesPerBuffer, ring);

    error = snd_pcm_sw_params_current (pcm, software);
    if (error >= 0) error = snd_pcm_sw_params_get_boundary (software, &boundary);
    if (error >= 0) error = snd_pcm_sw_params_set_avail_min (pcm, software, wakeUp);
    // A capture PCM starts itself when a read asks for at least the threshold. The boundary is far
    // larger than such a read, so recording waits for start.
    if (error >= 0) error = snd_pcm_sw_params_set_start_threshold (pcm, software,
                                                                   direction == WaveDirection::output ? outputStart : boundary);
    if (error >= 0) error = snd_pcm_sw_params (pcm, software);
    if (error < 0)
        return error;

    frameBytes = format.getBlockAlign();
    sampleRate = format.sampleRate;
    ringFrames = (long) ring;
    return 0;
}

void WaveStream::close()
{
    if (pcm != nullptr)
    {
        // Drops what is still pending instead of waiting for it to play out.
        snd_pcm_drop (pcm);
        snd_pcm_close (pcm);
        pcm = nullptr;
    }

    // The headers belong to the caller. They are released without being marked done, and they stay
    // prepared until unprepareHeader.
    for (auto* header : queue)
        header->flags &= ~WaveHeader::inQueue;

    // Swapping also frees the capacity, which enqueue uses as its limit. A buffer prepared before
    // closing must be unprepared and prepared again to count in a reopened stream.
    std::vector<WaveHeader*>().swap (queue);
    preparedCount = 0;
    running = false;
    failed = false;
    signalled = false;
    clockStarted = false;
}

// Tests rates without applying a configuration, so one opened PCM serves all candidates. The rate
// inside the format is ignored. A device that cannot be opened gives an empty list, just like one
// that accepts none of the rates.
std::vector<int> WaveStream::queryRates (WaveDirection direction, const WaveCaps& device,
                                         const WaveFormat& format, const std::vector<int>& candidates)
{
    std::vector<int> accepted;
    snd_pcm_t* pcm = nullptr;

    if (openPcm (pcm, direction, device) < 0)
        return accepted;

    snd_pcm_hw_params_t* hardware = nullptr;
    snd_pcm_hw_params_alloca (&hardware);

    if (restrictToFormat (pcm, hardware, format) >= 0)
        for (const int rate : candidates)
            if (rate > 0 && snd_pcm_hw_params_test_rate (pcm, hardware, (unsigned int) rate, 0) == 0)
                accepted.push_back (rate);

    snd_pcm_close (pcm);
    return accepted;
}

int WaveStream::prepareHeader (WaveHeader& header)
{
    if (pcm == nullptr)
        return -EBADFD;

    // Only whole frames are allowed, since transfers count in frames and a remainder would never
    // be filled. For 24-bit stereo the length must be a multiple of 6.
    if (header.data == nullptr || header.bufferLength == 0 || header.bufferLength % (uint32_t) frameBytes != 0)
        return -EINVAL;

    // Preparing twice must not count the buffer twice.
    if ((header.flags & WaveHeader::prepared) != 0)
        return 0;

    try
    {
        // The count goes up only after the reservation succeeds, so a failure leaves the stream as
        // it was.
        queue.reserve ((size_t) preparedCount + 1);   // queueing never allocates
    }
    catch (const std::bad_alloc&)
    {
        return -ENOMEM;
    }

    ++preparedCount;
    header.flags |= WaveHeader::prepared;
    return 0;
}

int WaveStream::unprepareHeader (WaveHeader& header)
{
    if ((header.flags & WaveHeader::inQueue) != 0)
        return -EBUSY;

    if ((header.flags & WaveHeader::prepared) != 0)
    {
        header.flags &= ~WaveHeader::prepared;
        // close sets the count to 0 while headers may still be prepared; the limit keeps a later
        // unprepare from making it negative.
        preparedCount = std::max (0, preparedCount - 1);
    }

    return 0;
}

int WaveStream::addBuffer (WaveHeader& header)
{
    return enqueue (header, WaveDirection::input);
}

int WaveStream::write (WaveHeader& header)
{
    return enqueue (header, WaveDirection::output);
}

int WaveStream::enqueue (WaveHeader& header, WaveDirection expected)
{
    if (pcm == nullptr || direction != expected)
        return -EBADFD;

    // The capacity check keeps push_back from allocating: the queue takes no more buffers than
    // were reserved for.
    if ((header.flags & WaveHeader::prepared) == 0 || (header.flags & WaveHeader::inQueue) != 0
         || queue.size() >= queue.capacity())
        return -EINVAL;

    header.flags = (header.flags & ~WaveHeader::done) | WaveHeader::inQueue;
    header.bytesTransferred = 0;
    header.endPosition = 0;
    queue.push_back (&header);
    return 0;
}

int WaveStream::start()
{
    if (pcm == nullptr || direction != WaveDirection::input)
        return -EBADFD;

    // A second start must not restart the clock, which would also reset framesMoved.
    if (running)
        return 0;

    const int error = snd_pcm_start (pcm);
    running = error >= 0;

    if (running)
        startClock();

    return std::min (error, 0);
}

int WaveStream::reset()
{
    if (pcm == nullptr)
        return -EBADFD;

    snd_pcm_drop (pcm);
    // After a drop the PCM has to be prepared again before it can run; when this works, a failed
    // stream is usable again.
    const int error = snd_pcm_prepare (pcm);

    running = false;
    failed = error < 0;
    clockStarted = false;
    // Every queued buffer comes back done, even if empty or partly filled; bytesTransferred tells
    // how far it got. Input then needs start again.
    complete ((int) queue.size());
    return std::min (error, 0);
}

// A pending signal is reported at once. Otherwise it tries a transfer and, if that finishes no
// buffer, waits once and tries again. It can return false before the timeout is over, because the
// wait may end after a single period.
bool WaveStream::waitForCompletion (int timeoutMs)
{
    if (! signalled)
    {
        const auto transfer = [this] { return direction == WaveDirection::input ? transferInput() : transferOutput(); };

        if (transfer() == 0)
        {
            waitFor (timeoutMs);
            transfer();
        }
    }

    const bool wasSignalled = signalled;
    // Several finished buffers share one signal, so after a true result the caller has to check
    // the flag of each buffer.
    signalled = false;
    return wasSignalled;
}

void WaveStream::startClock()
{
    clockStart = clock();
    clockStarted = true;
    framesMoved = 0;
}

// Gives the highest frame position the stream may have reached by now: elapsed time at the sample
// rate, scaled by clockTolerance, plus one ring. With a tolerance of 1, half a second at 48000 Hz
// and a ring of 4096 allow 24000 + 4096 = 28096 frames.
long long WaveStream::getClockLimit() const
{
    if (! clockStarted)
        return ringFrames;

    return (long long) ((clock() - clockStart) * sampleRate * clockTolerance) + ringFrames;
}

void WaveStream::waitFor (int timeoutMs)
{
    const auto sleepFor = [timeoutMs, this] (long long frames)
    {
        // 480 frames at 48000 Hz are 10 ms. The lower bound of 1 ms keeps the caller from
        // spinning; timeoutMs must be at least 1 for the clamp's bounds to be in order.
        const auto milliseconds = std::clamp (frames * 1000 / sampleRate, 1LL, (long long) timeoutMs);
        std::this_thread::sleep_for (std::chrono::milliseconds (milliseconds));
    };

    if (pcm == nullptr || failed || queue.empty() || (direction == WaveDirection::input && ! running))
    {
        // Nothing can progress here, and the huge frame count is cut down to the full timeout.
        sleepFor (std::numeric_limits<int>::max());
        return;
    }

    // The PCM would not make us wait when it is ahead of the sample clock (input) or has room
    // to spare with everything written (output): sleep until the oldest buffer is due instead.
    const auto* oldest = queue.front();

    if (direction == WaveDirection::input)
    {
        // The position at which the oldest buffer will be full. With 1000 frames moved and 512
        // left it is 1512; if the limit is 1400, the sleep covers 112 frames, 2 ms at 48000 Hz.
        const auto due = framesMoved + (long long) ((oldest->bufferLength - oldest->bytesTransferred) / (uint32_t) frameBytes);
        const auto limit = getClockLimit();

        if (due > limit)
        {
            sleepFor (due - limit);
            return;
        }
    }
    else if (queue.back()->bytesTransferred == queue.back()->bufferLength)
    {
        // Everything is written, so the wait lasts until the oldest buffer has been played to its
        // end.
        sleepFor (std::max (0LL, oldest->endPosition - getFramesPlayed()));
        return;
    }

    if (const int result = snd_pcm_wait (pcm, timeoutMs); result < 0)
        recover (result);
}

int WaveStream::transferInput()
{
    if (! running || failed)
        return 0;

    int filled = 0;
    // With a limit of 3000 and 2800 frames moved, at most 200 are read, even if the PCM offers
    // more.
    auto allowed = getClockLimit() - framesMoved;

    for (auto* header : queue)
    {
        const auto framesLeft = (long long) ((header->bufferLength - header->bytesTransferred) / (uint32_t) frameBytes);
        const auto framesWanted = std::min (framesLeft, allowed);

        if (framesWanted <= 0)
            break;

        const auto frames = snd_pcm_readi (pcm, header->data + header->bytesTransferred, (snd_pcm_uframes_t) framesWanted);

        if (frames < 0)
        {
            // -EAGAIN only means that no samples are ready yet.
            if (frames != -EAGAIN)
                recover ((int) frames);
            break;
        }

        header->bytesTransferred += (uint32_t) frames * (uint32_t) frameBytes;
        framesMoved += frames;
        allowed -= frames;

        // A short read ends the pass. The buffer keeps its place and goes on filling at the next
        // call, so the samples stay in order.
        if (frames < framesLeft)
            break;

        ++filled;
    }

    // The loop stops at the first unfilled buffer, so the filled ones are at the front.
    complete (filled);
    return filled;
}

// Works in two passes: the first writes as much as the PCM takes, the second counts the buffers at
// the front that have been played. A written buffer stays queued until its end is reached, so the
// caller gets it back in step with the sound.
int WaveStream::transferOutput()
{
    if (failed)
        return 0;

    for (auto* header : queue)
    {
        const auto framesLeft = (snd_pcm_uframes_t) ((header->bufferLength - header->bytesTransferred) / (uint32_t) frameBytes);

        if (framesLeft == 0)
            continue;

        // The clock begins with the first write after open or reset; startClock also sets
        // framesMoved to 0.
        if (! clockStarted)
            startClock();

        const auto frames = snd_pcm_writei (pcm, header->data + header->bytesTransferred, framesLeft);

        if (frames < 0)
        {
            if (frames != -EAGAIN)
                recover ((int) frames);
            break;
        }

        header->bytesTransferred += (uint32_t) frames * (uint32_t) frameBytes;
        framesMoved += frames;
        // Two buffers of 480 frames end at 480 and 960; once 700 frames are played, only the first
        // is finished.
        header->endPosition = framesMoved;

        if ((snd_pcm_uframes_t) frames < framesLeft)
            break;
    }

    const auto played = getFramesPlayed();
    int finished = 0;

    for (const auto* header : queue)
    {
        if (header->bytesTransferred < header->bufferLength || header->endPosition > played)
            break;

        ++finished;
    }

    complete (finished);
    return finished;
}

long long WaveStream::getFramesPlayed()
{
    // Written minus what the PCM still holds; after an underrun it holds nothing.
    auto avail = snd_pcm_avail_update (pcm);

    if (avail < 0)
    {
        recover ((int) avail);
        // After the error the ring counts as empty, so everything written so far is taken as
        // played, up to the clock limit.
        avail = ringFrames;
    }

    // With 2048 frames written to a ring of 2048 and 512 free, 1536 are still held and 512 are
    // played. An underrun can report more free frames than the ring has, hence the limit.
    const auto played = framesMoved - (ringFrames - std::min ((long) avail, ringFrames));
    // A PCM that swallows samples at once would otherwise finish its buffers immediately.
    return std::min (played, getClockLimit());
}

int WaveStream::recover (int error)
{
    // Under- and overruns lose samples but the stream goes on; a device that is gone stays failed.
    error = snd_pcm_recover (pcm, error, 1);

    // Capture does not restart by itself because of its threshold. Output never sets running; it
    // starts again when enough has been written.
    if (error >= 0 && running)
        error = snd_pcm_start (pcm);

    // While this is set both transfer methods do nothing; reset or a new open clears it.
    failed = error < 0;
    return error;
}

void WaveStream::complete (int count)
{
    // A count of 0 must not raise the signal.
    if (count <= 0)
        return;

    for (int i = 0; i < count; ++i)
        queue[(size_t) i]->flags = (queue[(size_t) i]->flags | WaveHeader::done) & ~WaveHeader::inQueue;

    // erase keeps the capacity, so the freed places can be queued into again without allocating.
    queue.erase (queue.begin(), queue.begin() + count);
    signalled = true;
}
