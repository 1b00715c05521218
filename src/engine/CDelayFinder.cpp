/*
 * Finds the delay between two captured channels by averaging impulse responses and converting the
 * position of the peak to milliseconds. The constructor prepares the capture, find opens the
 * devices and runs the search on the calling thread, and the device callbacks meanwhile feed the
 * capture from the driver thread. The search polls the capture for enough samples, pushes each
 * frame through the impulse module and sleeps on the clock in between. Cancelling sets a flag and
 * wakes that clock; the flag is never reset, so later searches on the same finder end as cancelled
 * too.
 */
#include "engine/CDelayFinder.h"

#include "audio/CDAMgr.h"
#include "dsp/IAverage.h"
#include "dsp/NumericHelpers.h"

#include <algorithm>
#include <vector>

namespace
{
constexpr int infiniteAverager = 16;
constexpr int extraRingSamples = 524288;
constexpr int overlapWaitStepMs = 10;
// Counted in nominal wait steps, not measured time: at most 3000 steps of 10 ms for each frame.
constexpr int overlapWaitLimitMs = 30000;
constexpr int minimumSearchMs = 2000;

/** Real time, cut short by wake(). */
class EventClock : public CDelayFinder::Clock
{
public:
    void wait (int ms) override { woken.wait ((double) ms); }
    void wake() override { woken.signal(); }

private:
    juce::WaitableEvent woken { true };   // stays signalled: every later wait returns at once
};
}

CDelayFinder::CDelayFinder (const juce::String& referenceDevice, int referenceChannel,
                            const juce::String& measurementDevice, int measurementChannel, float rate, int bits)
    : sampleRate (rate), bitDepth (bits), clock (std::make_shared<EventClock>())
{
    // With a negative channel capture stays null; find then reports deviceFailed and the device
    // callbacks do nothing.
    if (referenceChannel >= 0 && measurementChannel >= 0)
        capture = std::make_unique<DualChannelCapture> (referenceDevice, referenceChannel, measurementDevice, measurementChannel,
                                                        msToSamples (1000.0f, rate) + extraRingSamples);
}

CDelayFinder::~CDelayFinder()
{
    if (capture != nullptr)
        capture->closeDevices();
}

juce::String CDelayFinder::failureAlertKey (Failure reason)
{
    return reason == Failure::otherAsioDeviceOpen ? juce::String ("OtherAsioDeviceOpen") : juce::String();
}

void CDelayFinder::setClock (std::shared_ptr<Clock> newClock)
{
    clock = newClock != nullptr ? std::move (newClock) : std::make_shared<EventClock>();
    // A new clock knows nothing of an earlier cancel, so the wake is passed on to it.
    if (cancelled.load())
        clock->wake();
}

void CDelayFinder::cancel()
{
    // The flag is set before the wake, so a search that wakes up already sees it.
    cancelled.store (true);
    clock->wake();
}

// Returns false so that callers can record the reason and leave in one statement.
bool CDelayFinder::fail (Failure reason)
{
    failure.store (reason);
    return false;
}

bool CDelayFinder::find (float* delayMs, int fftSize, bool etcSwitch, int frames, IDelayFinderProgress* progress)
{
    if (delayMs == nullptr)
        return false;
    *delayMs = 0.0f;
    failure.store (Failure::none);
    if (capture == nullptr)
        return fail (Failure::deviceFailed);

    // Only one ASIO (here: JACK) device may be open at a time. The alert is the caller's to
    // show, on the message thread.
    auto* manager = CDAMgr::getInstance();
    if (! manager->canOpenDevice (capture->getMeasurementDevice()) || ! manager->canOpenDevice (capture->getReferenceDevice()))
        return fail (Failure::otherAsioDeviceOpen);
    if (! capture->openDevices (*this, sampleRate, bitDepth))
        return fail (Failure::deviceFailed);

    // Every failure inside search returns through here, so the devices are closed whatever the
    // outcome, and *delayMs keeps its 0 unless a delay was found.
    const bool found = search (delayMs, fftSize, etcSwitch, frames, progress);
    capture->closeDevices();
    return found;
}

bool CDelayFinder::search (float* delayMs, int fftSize, bool etcSwitch, int frames, IDelayFinderProgress* progress)
{
    if (fftSize <= 1)
        return fail (Failure::unsupportedSize);
    if (module == nullptr)
        module = std::make_unique<CMathModuleImpulseResponse> ("DelayFinder", capture->getReferenceDevice(), capture->getReferenceChannel(),
                                                               capture->getMeasurementDevice(), capture->getMeasurementChannel());
    module->setEnvelopes (etcSwitch, true);
    module->setFFTSize (fftSize);

    const int frameMs = (int) ((float) fftSize / sampleRate * 1000.0f);
    // At least 1 ms, because very short frames round to 0 and the next line divides by it.
    const int stepMs = std::max (1, frameMs / 2);
    // Gives short frames more tries: 4096 samples at 48000 Hz make 85 ms frames and 42 ms steps,
    // so 2000 / 42 = 47 tries. With 65536 samples the step is 682 ms and 4 tries suffice.
    const int tries = 4 * stepMs >= minimumSearchMs ? 4 : minimumSearchMs / stepMs;
    const int count = std::max (1, frames);
    std::vector<double> reference ((size_t) fftSize), measurement ((size_t) fftSize);

    clock->wait (frameMs);
    for (int attempt = 0; attempt < tries; ++attempt)
    {
        if (cancelled.load())
            return fail (Failure::cancelled);
        // Tries are spent only on waiting for a first full frame; once one is held, this attempt
        // runs all frames and returns.
        if (capture->getHeldSamples() < fftSize)
        {
            clock->wait (stepMs);
            continue;
        }

        // A new averager for the run, set before the first block is pushed.
        module->setAverager (createAverage (infiniteAverager));
        for (int frame = 0; frame < count; ++frame)
        {
            if (! capture->readNewest (reference.data(), measurement.data(), fftSize, 0, 0))
                continue;   // overwritten while copied: the next frame reads afresh
            module->pushBlocks (reference.data(), measurement.data(), fftSize, capture->getSampleRate(), bitDepth);
            module->computeImpulse();
            if (module->getImpulse (count > 1) == nullptr)
                return fail (Failure::noImpulse);
            if ((progress != nullptr && ! progress->frameDone (frame + 1, count)) || cancelled.load())
                return fail (Failure::cancelled);
            // Half-overlapped frames: wait for half a frame of new samples.
            for (int waited = 0; frame + 1 < count && capture->getNewSamples() < fftSize / 2 && waited < overlapWaitLimitMs;
                 waited += overlapWaitStepMs)
            {
                // 65536-point frames wait for 32768 new samples, about 683 ms at 48000 Hz. When
                // the limit runs out, the search goes on with the newest samples instead of
                // failing.
                clock->wait (overlapWaitStepMs);
                if (cancelled.load())
                    return fail (Failure::cancelled);
            }
        }
        // Averaged frames help only when the delay is read from the averaged impulse.
        *delayMs = count > 1 ? averagedPeakDelay (etcSwitch, capture->getSampleRate()) : module->getDelay();
        return true;
    }
    // Reached when no try found a full frame of held samples.
    return fail (Failure::noSamples);
}

float CDelayFinder::averagedPeakDelay (bool onEnvelope, float rate)
{
    const int length = module->getLength();
    // Without an envelope the peak is read from the averaged impulse itself.
    const double* envelope = onEnvelope ? module->getEnvelope (true) : nullptr;
    const double* values = envelope != nullptr ? envelope : module->getImpulse (true);
    if (values == nullptr || length < 1 || ! (rate > 0.0f))
        return 0.0f;
    // Lags in the second half of the block are negative; no peak at all reads as lag 0.
    int lag = std::max (0, findPeakIndex (values, length, true));
    // With a length of 8, index 6 becomes lag -2 while index 4 stays +4. At 48000 Hz a lag of 480
    // samples is 10 ms.
    if (lag > length / 2)
        lag -= length;
    return (float) lag / (rate / 1000.0f);
}

// Driver thread.
void CDelayFinder::audioBlockReceived (const juce::String& deviceName, const float* const* channels, int numChannels,
                                       int numSamples, float rate, int)
{
    // The block's own bit depth is ignored; the module gets the one given to the constructor.
    if (capture != nullptr)
        capture->receiveBlock (deviceName, channels, numChannels, numSamples, rate);
}

void CDelayFinder::getRequiredChannels (juce::BigInteger& channels)
{
    if (capture != nullptr)
        capture->addRequiredChannels (channels);
}

void CDelayFinder::activeChannelsChanged (const juce::String& deviceName, juce::BigInteger activeInputs)
{
    if (capture != nullptr)
        capture->activeChannelsChanged (deviceName, activeInputs);
}
