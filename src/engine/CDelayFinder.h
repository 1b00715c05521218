#pragma once

#include "audio/IDeviceListener.h"
#include "engine/CMathModuleImpulseResponse.h"
#include "engine/DualChannelCapture.h"
#include "engine/IDelayFinderProgress.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

/** Measures the propagation delay between a reference and a measurement channel: opens both
    devices, captures both channels, averages several half-overlapped frames into an impulse
    response with its own CMathModuleImpulseResponse ("DelayFinder") and gives the lag of the
    impulse peak in milliseconds.

    find() runs synchronously on its caller's thread (a worker: it sleeps one frame duration
    and more) and shows nothing: a failure leaves its reason in getFailure(), and the caller
    shows the alert of failureAlertKey() on the message thread. cancel() from any thread ends a
    running search at its next wait.

    Cost: two rings of one second plus 524288 samples (doubles); per frame one impulse
    response of the FFT size. A finder serves one search. */
class CDelayFinder : public IDeviceListener
{
public:
    /** What the search waits with; tests replace it to run without real time. */
    class Clock
    {
    public:
        virtual ~Clock() = default;
        /** Waits ms, or less once wake() was called (after which every wait returns at once). */
        virtual void wait (int ms) = 0;
        virtual void wake() = 0;
    };

    enum class Failure
    {
        none,
        otherAsioDeviceOpen,   // a second JACK (ASIO) device would be needed
        deviceFailed,          // a device could not be opened or started
        unsupportedSize,       // the multi-time-window marker 1, or no frame length
        noSamples,             // the samples never arrived within the tries
        noImpulse,             // the module gave no impulse (a signal fault)
        cancelled
    };

    /** A negative channel makes a finder that never captures. */
    CDelayFinder (const juce::String& referenceDevice, int referenceChannel,
                  const juce::String& measurementDevice, int measurementChannel, float sampleRate, int bitDepth);
    ~CDelayFinder() override;

    /** Sets *delayMs to 0, then searches: true with *delayMs set when a delay was found. With
        etcSwitch the peak is searched on the impulse's envelope; frames < 1 counts as one. */
    bool find (float* delayMs, int fftSize, bool etcSwitch, int frames, IDelayFinderProgress* progress);

    /** Any thread: ends a running (or the next) search as cancelled at its next wait. */
    void cancel();

    Failure getFailure() const noexcept { return failure.load(); }
    /** The localised alert key of a failure the user must be told about ("OtherAsioDeviceOpen"),
        empty for the others. */
    static juce::String failureAlertKey (Failure failure);

    /** Replaces the clock (null: real time). Not during a search. */
    void setClock (std::shared_ptr<Clock> newClock);

    /** Driver thread. */
    void audioBlockReceived (const juce::String& deviceName, const float* const* channels, int numChannels,
                             int numSamples, float sampleRate, int bitDepth) override;
    void getRequiredChannels (juce::BigInteger& channels) override;
    void activeChannelsChanged (const juce::String& deviceName, juce::BigInteger activeInputs) override;

private:
    bool search (float* delayMs, int fftSize, bool etcSwitch, int frames, IDelayFinderProgress* progress);
    bool fail (Failure reason);
    /** ms: the lag of the averaged impulse's peak (of its envelope with onEnvelope); 0 without. */
    float averagedPeakDelay (bool onEnvelope, float rate);

    const float sampleRate;
    const int bitDepth;
    std::unique_ptr<DualChannelCapture> capture;
    std::unique_ptr<CMathModuleImpulseResponse> module;
    std::shared_ptr<Clock> clock;
    std::atomic<bool> cancelled { false };
    std::atomic<Failure> failure { Failure::none };

    JUCE_DECLARE_NON_COPYABLE (CDelayFinder)
};
