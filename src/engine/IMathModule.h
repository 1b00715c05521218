#pragma once

#include "engine/CSampleRing.h"
#include "engine/IDelayListener.h"
#include "engine/ISignalFaultListener.h"
#include "dsp/CDataWindow.h"
#include "dsp/IAverage.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

/** Base of the math modules that turn a running measurement's input blocks into results:
    the spectrum, transfer-function and impulse-response modules.

    It holds what they share: the name (the measurement's), the FFT size and frame length, the
    measurement delay with its listeners, the data window, the listeners told when the module
    goes away, the signal-fault detection and the module thread's period and clock.

    Threads: input arrives through pushSamples on driver threads, which must neither block nor
    allocate; the module thread (of the modules that have one) wakes every period (42 ms),
    holds `lock` for a whole frame and publishes a data set; readers fetch data sets under the
    module's data-set lock alone. Setters take `lock` and therefore wait for a running frame.
    Lock order: the module lock, then the data-set lock.

    A module thread computes a new frame only after a reader has taken the previous data set,
    so an idle view costs nothing and a reader always gets the newest result. */
class IMathModule
{
public:
    /** Told when a module is deleted (the traces attached to it). */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** Called by the module's destructor, after this listener left its list. */
        virtual void mathModuleDeleted (IMathModule* module) = 0;
    };

    /** What the module thread measures time with and waits on between frames; the system's
        clock unless a test installs its own. */
    class Clock
    {
    public:
        virtual ~Clock() = default;
        /** Milliseconds on a steady scale (data-set times, peak-hold ages). */
        virtual juce::int64 nowMs() = 0;
        /** Module thread: waits about periodMs, or less when the thread is notified or told
            to exit. */
        virtual void waitForPeriod (juce::Thread& thread, int periodMs) = 0;
    };

    /** The wall clock (Time::currentTimeMillis) and the thread's own wait. */
    static std::shared_ptr<Clock> getSystemClock();

    explicit IMathModule (const juce::String& name);
    /** Tells every listener mathModuleDeleted, the last added first. A derived module stops
        its thread in its own destructor, before this runs. */
    virtual ~IMathModule();

    /** Resets the averagers and drops the current data set. */
    virtual void reset() = 0;
    /** The first averager's result length; 0 without averager. */
    virtual int getAverageCount() = 0;
    /** The first averager's name; empty without averager. */
    virtual juce::String getAveragingName() = 0;
    /** Takes the averager (null: none). */
    virtual void setAverager (std::unique_ptr<IAverage> averager) = 0;
    /** True while the module thread exists. */
    virtual bool isRunning() = 0;
    /** Starts or stops the module thread. Not from the module thread itself. */
    virtual void setRunning (bool run) = 0;
    /** Driver thread: new input samples; either pointer may be null. Never blocks, never
        allocates. */
    virtual void pushSamples (const float* reference, const float* measurement, int count, float sampleRate, int bitDepth) = 0;

    const juce::String& getName() const noexcept { return name; }

    /** Under the lock: reset, then FFT size and frame length become size (1 means the
        multi-time-window mode). */
    void setFFTSize (int size);
    int getFFTSize() const;
    int getFrameLength() const;

    /** Under the lock: stores the delay (ms), marks it changed and resets; then tells every
        delay listener. */
    void setDelay (float ms);
    float getDelay() const;

    /** Under the lock; add ignores a listener already present, remove takes out every entry. */
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** Under the lock; null is ignored. A delay listener must be removed before it dies. */
    void addSettingsListener (IDelayListener* listener);
    void removeSettingsListener (IDelayListener* listener);
    /** Under the lock: tells every delay listener (name, ms). */
    void notifySettingsListeners (float ms);

    /** Under the lock: no fault listener, no dropping of faulty frames, clip run limit 3.
        The data manager calls it right after creating a spectrum module. */
    void clearFaultDetection();
    /** Under the lock; the listener is not owned. */
    void setFaultListener (ISignalFaultListener* listener);
    void setDropOnFault (bool shouldDrop);
    void setDetectZeroRuns (bool shouldDetect);
    void setClipRunLimit (int samples);

    /** True when, from the second sample on, more than 10 samples in a row are exactly 0
        (only while zero runs are detected) or more than the clip run limit in a row are at or
        beyond +0.99, or at or beyond -0.99. False for n <= 1. */
    bool detectSignalFault (const double* samples, int n);

    /** Under the lock: the data window's type, used from the next frame on. */
    void setWindowType (int type);
    int getWindowType() const;

    /** The rate (Hz) the owner expects before the first block; the blocks' own rate replaces
        it. Set before the thread starts. */
    void setSampleRate (float hz) noexcept { sampleRate.store (hz); }
    /** Rate (Hz) and bit depth given with the last accepted pushSamples (or setSampleRate). */
    float getSampleRate() const noexcept { return sampleRate.load(); }
    int getBitDepth() const noexcept { return bitDepth.load(); }

    int getPeriodMs() const noexcept { return periodMs; }

    /** Replaces the clock (null: the system clock). Only while the module thread is stopped. */
    void setClock (std::shared_ptr<Clock> newClock);

protected:
    /** Starts the thread (above normal priority), then wakes it after 10 ms so that the
        first frame need not wait a whole period. */
    bool startModuleThread (juce::Thread& thread);
    /** Asks the thread to exit and waits until it has; the caller must not hold the lock. */
    void stopModuleThread (juce::Thread& thread);
    /** Module thread: waits until the next frame is due (one period after the last one, or
        sooner as retryWithin asked); false when the thread should exit. */
    bool waitForNextPeriod (juce::Thread& thread);
    /** Module thread, from a frame that found its input still filling and growing: the next
        try comes after ms (when that is less than the wait due) and starts a new schedule, so
        that the first frame follows the input it waited for by a few milliseconds, not by up
        to a period. */
    void retryWithin (int ms) noexcept { retryMs = ms; }
    juce::int64 nowMs() const { return clock->nowMs(); }

    /** Module thread, under the lock: runs the fault detection on a frame while faulty frames
        are dropped or a fault listener is installed, tells the listener when the verdict
        differs from lastFault (updated), and returns true when the frame must be dropped. */
    bool isFrameDropped (const double* frame, int n, const juce::String& inputName, int channel, bool& lastFault);
    /** Under the lock: whether isFrameDropped examines frames at all (it then needs them as
        they arrived, before any window). */
    bool checksSignalFaults();

    /** Whether a copy with these extremes could hold a signal fault (an exact zero or a sample
        at the clip level): only such a copy is examined again by checkCopiedFrame. */
    static bool mayHoldSignalFault (const CSampleRing::Extremes& seen) noexcept;

    enum class FrameVerdict { kept, dropped, lost };
    /** Module thread, under the lock: isFrameDropped for a frame that
        ring.copyFrom (position, frame, n, factors, &seen) has just filled. A frame without an
        exact zero and without a sample at the clip level holds no fault and is kept as it is;
        any other is copied again as it was held, examined, and multiplied by the factors when
        kept. lost: that second copy failed (the ring no longer holds the samples). */
    FrameVerdict checkCopiedFrame (const CSampleRing& ring, int64_t position, double* frame, int n, const double* factors,
                                   const CSampleRing::Extremes& seen, const juce::String& inputName, int channel, bool& lastFault);

    const juce::String name;
    int fftSize = 16384;
    int frameLength = 0;
    float delayMs = 0.0f;
    bool dirty = true;             // set by every delay change
    const int periodMs = 42;       // the module thread's frame period
    juce::int64 nextDeadlineMs = 0;   // module thread: when the next frame is due
    int retryMs = -1;                 // module thread: the next wait when sooner than the schedule's
    juce::CriticalSection lock;    // settings, averagers and the computation of a frame
    std::atomic<int> bitDepth { 0 };
    std::atomic<float> sampleRate { 0.0f };
    CDataWindow window { 6 };      // Hann until the owner sets another

private:
    /** Under the lock: tells the listener when the verdict differs from lastFault (updated);
        true when the frame must be dropped. */
    bool reportSignalFault (bool fault, const juce::String& inputName, int channel, bool& lastFault);

    juce::Array<IDelayListener*> delayListeners;
    juce::Array<Listener*> listeners;
    bool detectZeroRuns = true;
    bool dropOnFault = true;
    int clipRunLimit = 3;
    ISignalFaultListener* faultListener = nullptr;
    std::shared_ptr<Clock> clock;

    JUCE_DECLARE_NON_COPYABLE (IMathModule)
};

/** The peak-hold types' names: 1 "Timed", 2 "Infinite", anything else "None". */
juce::String peakHoldTypeName (int type);
