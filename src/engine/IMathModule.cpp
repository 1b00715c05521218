#include "engine/IMathModule.h"

#include <cmath>
#include <utility>

namespace
{
class SystemClock : public IMathModule::Clock
{
public:
    juce::int64 nowMs() override { return juce::Time::currentTimeMillis(); }
    void waitForPeriod (juce::Thread& thread, int periodMs) override { thread.wait (periodMs); }
};

// A run must exceed these to count as a fault.
constexpr int zeroRunLimit = 10;
constexpr double clipLevel = 0.99;
}

std::shared_ptr<IMathModule::Clock> IMathModule::getSystemClock()
{
    static const auto systemClock = std::make_shared<SystemClock>();
    return systemClock;
}

IMathModule::IMathModule (const juce::String& moduleName)
    : name (moduleName), clock (getSystemClock())
{
}

IMathModule::~IMathModule()
{
    for (;;)
    {
        Listener* last = nullptr;
        {
            const juce::ScopedLock sl (lock);
            if (listeners.isEmpty())
                break;
            last = listeners.removeAndReturn (listeners.size() - 1);
        }
        last->mathModuleDeleted (this);
    }
}

void IMathModule::setFFTSize (int size)
{
    const juce::ScopedLock sl (lock);
    reset();
    fftSize = size;
    frameLength = size;
}

int IMathModule::getFFTSize() const
{
    const juce::ScopedLock sl (lock);
    return fftSize;
}

int IMathModule::getFrameLength() const
{
    const juce::ScopedLock sl (lock);
    return frameLength;
}

void IMathModule::setDelay (float ms)
{
    {
        const juce::ScopedLock sl (lock);
        delayMs = ms;
        dirty = true;
        reset();
    }
    notifySettingsListeners (ms);
}

float IMathModule::getDelay() const
{
    const juce::ScopedLock sl (lock);
    return delayMs;
}

void IMathModule::addListener (Listener* listener)
{
    const juce::ScopedLock sl (lock);
    listeners.addIfNotAlreadyThere (listener);
}

void IMathModule::removeListener (Listener* listener)
{
    const juce::ScopedLock sl (lock);
    listeners.removeAllInstancesOf (listener);
}

void IMathModule::addSettingsListener (IDelayListener* listener)
{
    const juce::ScopedLock sl (lock);
    if (listener != nullptr)
        delayListeners.add (listener);
}

void IMathModule::removeSettingsListener (IDelayListener* listener)
{
    const juce::ScopedLock sl (lock);
    delayListeners.removeAllInstancesOf (listener);
}

void IMathModule::notifySettingsListeners (float ms)
{
    const juce::ScopedLock sl (lock);
    for (auto* listener : delayListeners)
        listener->delayChanged (name, ms);
}

void IMathModule::clearFaultDetection()
{
    const juce::ScopedLock sl (lock);
    faultListener = nullptr;
    dropOnFault = false;
    clipRunLimit = 3;
}

void IMathModule::setFaultListener (ISignalFaultListener* listener)
{
    const juce::ScopedLock sl (lock);
    faultListener = listener;
}

void IMathModule::setDropOnFault (bool shouldDrop)
{
    const juce::ScopedLock sl (lock);
    dropOnFault = shouldDrop;
}

void IMathModule::setDetectZeroRuns (bool shouldDetect)
{
    const juce::ScopedLock sl (lock);
    detectZeroRuns = shouldDetect;
}

void IMathModule::setClipRunLimit (int samples)
{
    const juce::ScopedLock sl (lock);
    clipRunLimit = samples;
}

bool IMathModule::detectSignalFault (const double* samples, int n)
{
    if (samples == nullptr || n <= 1)
        return false;

    const juce::ScopedLock sl (lock);

    // Almost every frame holds neither an exact zero nor a sample at the clip level: one pass
    // without branches rules out both runs before the exact walk below.
    bool suspicious = false;
    for (int k = 1; k < n; ++k)
        suspicious |= (samples[k] == 0.0) | (std::abs (samples[k]) >= clipLevel);
    if (! suspicious)
        return false;

    int zeros = 0, positiveClips = 0, negativeClips = 0;
    // The first sample is not examined.
    for (int k = 1; k < n; ++k)
    {
        const double x = samples[k];
        if (x == 0.0)
        {
            if (detectZeroRuns && ++zeros > zeroRunLimit)
                return true;
            continue;
        }
        zeros = 0;
        if (x >= clipLevel)
        {
            negativeClips = 0;
            if (++positiveClips > clipRunLimit)
                return true;
        }
        else if (x <= -clipLevel)
        {
            positiveClips = 0;
            if (++negativeClips > clipRunLimit)
                return true;
        }
        else
        {
            positiveClips = negativeClips = 0;
        }
    }
    return false;
}

bool IMathModule::checksSignalFaults()
{
    const juce::ScopedLock sl (lock);
    return dropOnFault || faultListener != nullptr;
}

bool IMathModule::isFrameDropped (const double* frame, int n, const juce::String& inputName, int channel, bool& lastFault)
{
    const juce::ScopedLock sl (lock);
    if (! checksSignalFaults())
        return false;
    return reportSignalFault (detectSignalFault (frame, n), inputName, channel, lastFault);
}

bool IMathModule::reportSignalFault (bool fault, const juce::String& inputName, int channel, bool& lastFault)
{
    if (fault != lastFault)
    {
        lastFault = fault;
        if (faultListener != nullptr)
            faultListener->signalFaultChanged (inputName, channel, fault);
    }
    return fault && dropOnFault;
}

bool IMathModule::mayHoldSignalFault (const CSampleRing::Extremes& seen) noexcept
{
    // Every fault is a run of exact zeros or of samples at the clip level.
    return seen.anyZero || seen.largestMagnitude >= clipLevel;
}

IMathModule::FrameVerdict IMathModule::checkCopiedFrame (const CSampleRing& ring, int64_t position, double* frame, int n,
                                                         const double* factors, const CSampleRing::Extremes& seen,
                                                         const juce::String& inputName, int channel, bool& lastFault)
{
    const juce::ScopedLock sl (lock);
    if (! checksSignalFaults())
        return FrameVerdict::kept;
    if (! mayHoldSignalFault (seen))
        return reportSignalFault (false, inputName, channel, lastFault) ? FrameVerdict::dropped : FrameVerdict::kept;
    if (factors != nullptr && ! ring.copyFrom (position, frame, n))
        return FrameVerdict::lost;
    if (isFrameDropped (frame, n, inputName, channel, lastFault))
        return FrameVerdict::dropped;
    if (factors != nullptr)
        vantor::kit::multiply (factors, frame, n);
    return FrameVerdict::kept;
}

void IMathModule::setWindowType (int type)
{
    const juce::ScopedLock sl (lock);
    window.release();
    window.setType (type);
}

int IMathModule::getWindowType() const
{
    const juce::ScopedLock sl (lock);
    return window.getType();
}

void IMathModule::setClock (std::shared_ptr<Clock> newClock)
{
    jassert (! isRunning());
    const juce::ScopedLock sl (lock);
    clock = newClock != nullptr ? std::move (newClock) : getSystemClock();
}

bool IMathModule::startModuleThread (juce::Thread& thread)
{
    if (! thread.startThread (juce::Thread::Priority::high))
        return false;
    juce::Thread::sleep (10);
    thread.notify();
    return true;
}

void IMathModule::stopModuleThread (juce::Thread& thread)
{
    // The framework's stopThread kills a thread that outlives its time-out; a frame always
    // ends, so wait for it instead.
    thread.signalThreadShouldExit();
    thread.notify();
    thread.waitForThreadToExit (-1);
}

bool IMathModule::waitForNextPeriod (juce::Thread& thread)
{
    // A fixed schedule (each deadline one period after the last), so that the frame's own work
    // does not lengthen the period. A thread more than a period behind (or a clock that jumped)
    // starts a new schedule. A frame that catches up still waits minimumGapMs after the last
    // one ended, so that two published frames are never closer than that.
    // A retry comes from a frame that published nothing, so it keeps no gap.
    const int minimumGapMs = periodMs - 2;
    const auto now = clock->nowMs();
    if (nextDeadlineMs == 0 || now > nextDeadlineMs + periodMs || now < nextDeadlineMs - periodMs)
        nextDeadlineMs = now;
    nextDeadlineMs += periodMs;
    auto wait = juce::jlimit ((juce::int64) minimumGapMs, (juce::int64) periodMs, nextDeadlineMs - now);
    if (const int retry = std::exchange (retryMs, -1); retry >= 0 && retry < wait)
    {
        wait = retry;
        nextDeadlineMs = now + retry;
    }
    clock->waitForPeriod (thread, (int) wait);
    return ! thread.threadShouldExit();
}

juce::String peakHoldTypeName (int type)
{
    switch (type)
    {
        case 1: return "Timed";
        case 2: return "Infinite";
        default: return "None";
    }
}
