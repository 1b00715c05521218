/*
 * Turns the samples of one channel into power spectra on a thread of its own. pushSamples feeds
 * the ring without taking a lock; computeFrame, called once per period from run, copies the newest
 * frame out, windows, transforms, scales, averages, weights and peak-holds it, then leaves the
 * finished set for getDataSet. Two locks split the state: the outer one covers averager,
 * weighting, peaks and frame buffers, dataSetLock the published set and its flag. Where both are
 * held, the outer one is taken first. A new FFT size or rate is picked up by the next frame.
 */
#include "engine/CMathModuleSpectrum.h"
#include "app/ThreadNames.h"

#include "dsp/FftSizeLabels.h"
#include "dsp/NumericHelpers.h"

#include <cmath>
#include <new>

namespace
{
// Where a peak hold starts, below any level a frame can hold.
constexpr double peakFloor = -100000.0;
}

CMathModuleSpectrum::CMathModuleSpectrum (const juce::String& moduleName, const juce::String& source, int channelIndex)
    : IMathModule (moduleName),
      juce::Thread (ThreadNames::fitted ("RTA " + moduleName)),
      channel (channelIndex),
      sourceName (source)
{
}

CMathModuleSpectrum::~CMathModuleSpectrum()
{
    // The thread works on this object's members, so it must end before they are destroyed.
    if (isThreadRunning())
        stopModuleThread (*this);
}

void CMathModuleSpectrum::reset()
{
    // Held over the whole reset, so a frame under way finishes first and cannot publish its old
    // result afterwards.
    const juce::ScopedLock sl (lock);
    if (averager != nullptr)
        averager->reset();
    {
        const juce::ScopedLock dl (dataSetLock);
        dataSet.reset();
        taken = false;
    }
    clearPeakHold();
}

int CMathModuleSpectrum::getAverageCount()
{
    const juce::ScopedLock sl (lock);
    return averager != nullptr ? averager->getResultCount() : 0;
}

juce::String CMathModuleSpectrum::getAveragingName()
{
    const juce::ScopedLock sl (lock);
    return averager != nullptr ? averager->getName() : juce::String();
}

void CMathModuleSpectrum::setAverager (std::unique_ptr<IAverage> newAverager)
{
    const juce::ScopedLock sl (lock);
    averager = std::move (newAverager);
    clearPeakHold();
}

bool CMathModuleSpectrum::isRunning()
{
    return isThreadRunning();
}

void CMathModuleSpectrum::setRunning (bool run)
{
    if (run && ! isThreadRunning())
        startModuleThread (*this);
    else if (! run && isThreadRunning())
        stopModuleThread (*this);
}

// Driver thread.
void CMathModuleSpectrum::pushSamples (const float*, const float* measurement, int count, float rate, int bits)
{
    // The negated comparison also refuses a NaN rate.
    if (measurement == nullptr || count <= 0 || ! (rate > 0.0f) || ! isThreadRunning())
        return;
    if (rate != sampleRate.load (std::memory_order_relaxed))
    {
        sampleRate.store (rate);
        ring.clear();
    }
    bitDepth.store (bits, std::memory_order_relaxed);
    ring.push (measurement, count);
}

std::shared_ptr<CDataSetSpectrum> CMathModuleSpectrum::getDataSet()
{
    const juce::ScopedLock dl (dataSetLock);
    // Raised even when there is no data set yet: the first call returns null and is what gets the
    // first frame computed.
    taken = true;
    return dataSet;
}

bool CMathModuleSpectrum::setPeakHold (int mode, int holdMs, bool ofInstantaneous)
{
    const juce::ScopedLock sl (lock);
    clearPeakHold();
    peakOfInstantaneous = ofInstantaneous;
    // A refused call has still cleared the held peaks and taken over ofInstantaneous.
    if (mode == 1 && holdMs <= 0)
    {
        peakHoldMode = 0;
        peakHoldMs = 0;
        return false;
    }
    peakHoldMode = mode;
    peakHoldMs = mode == 1 ? holdMs : 0;
    return true;
}

void CMathModuleSpectrum::setWeighting (std::unique_ptr<CWeighting> curve)
{
    const juce::ScopedLock sl (lock);
    weighting.reset();
    if (curve == nullptr)
        return;
    weighting = curve->clone();
    weighting->setInverted (true);
    weighting->setLinear (true);
    // The clone may carry a table prepared for another axis of the same length.
    weightingChanged = true;
}

void CMathModuleSpectrum::run()
{
    while (waitForNextPeriod (*this))
        computeFrame();

    // This sets the prepared size back to 0, so a restarted thread builds its buffers anew;
    // averager and peaks are kept.
    const juce::ScopedLock sl (lock);
    releaseFrameBuffers();
}

void CMathModuleSpectrum::clearPeakHold()
{
    peaks.release();
    peakTimes.release();
}

void CMathModuleSpectrum::releaseFrameBuffers()
{
    fft.reset();
    frame.release();
    frequencies.release();
    frameSize = binCount = 0;
    preparedFftSize = 0;
    preparedRate = 0.0f;
}

bool CMathModuleSpectrum::prepareForSize (int n)
{
    releaseFrameBuffers();
    if (! isPowerOfTwo (n) || n < 2)
        return false;
    // Bins run from DC to Nyquist inclusive: n = 8 gives 5. With n of at least 2 these are two
    // different bins, as the end scaling in computeFrame needs.
    const int bins = n / 2 + 1;
    fft.reset (new (std::nothrow) vantor::kit::RealFft (n));
    if (fft == nullptr || ! fft->isValid() || ! frame.reset (n) || ! frequencies.reset (bins))
    {
        releaseFrameBuffers();
        return false;
    }
    frameSize = n;
    binCount = bins;
    return true;
}

// Module thread.
void CMathModuleSpectrum::computeFrame()
{
    {
        // Released before the outer lock is taken: reset nests the two the other way round, so
        // waiting for that lock while holding this one could deadlock.
        const juce::ScopedLock dl (dataSetLock);
        if (! taken)
            return;
    }

    const juce::ScopedLock sl (lock);
    if (fftSize == 1)
        return;

    bool axisChanged = false;
    if (fftSize != preparedFftSize)
    {
        // On failure fft stays null and the check below ends the frame. The call also zeroes
        // preparedFftSize and preparedRate, so the new size must be stored after it, and any
        // positive rate then counts as changed.
        prepareForSize (frameLength);
        preparedFftSize = fftSize;
        axisChanged = true;
    }
    const float rate = sampleRate.load();
    if (rate != preparedRate)
    {
        preparedRate = rate;
        axisChanged = true;
    }
    if (fft == nullptr || ! (rate > 0.0f))
        return;

    const int n = frameSize;
    // Room for the frame plus a delay of up to one second. Calling this every frame is cheap, as
    // an unchanged capacity allocates nothing.
    ring.setCapacity (msToSamples (1000.0f, rate) + n);
    // 10 ms at 48000 Hz gives 480 samples; a negative delay counts as none.
    const double delaySamples = delayMs > 0.0f ? std::round ((double) delayMs / 1000.0 / (1.0 / (double) rate)) : 0.0;

    if (axisChanged)
    {
        // At 48000 Hz and n = 16384 a bin is 2.9296875 Hz wide, and the last one, k = 8192, lies
        // at 24000 Hz.
        binWidth = rate / (float) n;
        frequencies[0] = 0.0f;
        for (int k = 1; k < binCount; ++k)
            frequencies[k] = (float) k * binWidth;
    }
    if (weighting != nullptr && (axisChanged || weightingChanged || ! weighting->isPrepared()))
    {
        weighting->prepareForFrequencies (frequencies.get(), binCount);
        weightingChanged = false;
    }

    // Compared as doubles, so a huge delay is turned away here before the cast to int below could
    // overflow.
    if ((double) ring.getSize() < (double) n + delaySamples)
        return;
    const int delay = (int) delaySamples;

    std::shared_ptr<CDataSetSpectrum> set;
    try
    {
        // A new set for each frame, because a reader may still hold the previous one. The early
        // returns from here on leave the taken flag alone, so the next period can try again.
        set = std::make_shared<CDataSetSpectrum> (sourceName, channel, binCount);
    }
    catch (const std::bad_alloc&)
    {
        return;
    }
    double* levels = set->getLevelBuffer (false);
    float* setFrequencies = set->getFrequencies();
    if (levels == nullptr || setFrequencies == nullptr)
        return;

    // A rate change between reading the rate and copying would mix the two rates.
    if (! ring.copyNewest (frame.get(), n, delay) || sampleRate.load() != rate)
        return;
    if (isFrameDropped (frame.get(), n, sourceName, channel, lastFault))
        return;

    window.apply (frame.get(), n);
    if (! fft->forward (frame.get()))
        return;
    // Scaled by 2/n (a float, exact for powers of two) and halved: the bins of a sine of
    // amplitude A add up to its mean square A^2/2.
    const double scale = (double) (2.0f / (float) n);
    // For n = 1024 and an unwindowed sine of amplitude 1 centred on a bin, the magnitude is 512,
    // and 512^2 * 0.5 * (2/1024)^2 = 0.5, its mean square.
    const double powerScale = 0.5 * scale * scale;
    const double* spectrum = fft->getSpectrum();
    for (int k = 0; k < binCount; ++k)
        levels[k] = powerScale * (spectrum[2 * k] * spectrum[2 * k] + spectrum[2 * k + 1] * spectrum[2 * k + 1]);
    // DC and Nyquist have no mirror bin in the one-sided spectrum: they are scaled once, so a
    // DC offset a reads a^2 and a tone at Nyquist its mean square.
    levels[0] *= 0.5;
    levels[binCount - 1] *= 0.5;

    set->binWidth = binWidth;
    set->fftSize = fftSize;
    set->fftSizeLabel = fftSizeToString (fftSize);
    set->value = delayMs;
    set->bitDepth = bitDepth.load();
    set->sampleRate = rate;
    set->time = nowMs();
    set->windowType = window.getType();
    vantor::kit::copy (frequencies.get(), setFrequencies, binCount);

    const double* averaged = nullptr;
    if (averager != nullptr)
    {
        set->averagingName = averager->getName();
        averager->addFrame (levels, binCount, frequencies.get());   // always the unweighted power
        const double* result = averager->getResult();
        double* averagedLevels = set->getLevelBuffer (true);
        // Without a result of matching length averaged stays null, and the peak hold falls back to
        // the instantaneous levels.
        if (result != nullptr && averagedLevels != nullptr && averager->getResultCount() == binCount)
        {
            vantor::kit::copy (result, averagedLevels, binCount);
            averaged = averagedLevels;
        }
    }

    if (weighting != nullptr)
    {
        // Weights the set's copy, not the averager's own result, so the curve is not applied again
        // with each frame.
        if (averaged != nullptr)
            weighting->applyToArray (set->getLevelBuffer (true), binCount);
        weighting->applyToArray (levels, binCount);
    }

    applyPeakHold (*set, levels, averaged);

    // The set is complete by now, so readers wait only for the pointer swap and never see a
    // half-filled set.
    const juce::ScopedLock dl (dataSetLock);
    dataSet = std::move (set);
    taken = false;
}

void CMathModuleSpectrum::applyPeakHold (CDataSetSpectrum& set, const double* levels, const double* averaged)
{
    if (peakHoldMode == 0)
        return;
    set.peakHoldMode = peakHoldMode;
    set.peakHoldMs = peakHoldMs;

    const bool ofInstantaneous = peakOfInstantaneous || averaged == nullptr;
    const double* source = ofInstantaneous ? levels : averaged;
    double* held = set.getPeakLevelBuffer (! ofInstantaneous);
    if (held == nullptr)
        return;

    // True on the first frame after clearPeakHold or a change of bin count; old peaks belong to
    // other frequencies then, so all bins start from the floor.
    if (peaks.getSize() != binCount || peakTimes.getSize() != binCount)
    {
        if (! peaks.reset (binCount) || ! peakTimes.reset (binCount))
        {
            clearPeakHold();
            return;
        }
        vantor::kit::set (peakFloor, peaks.get(), binCount);
        std::fill (peakTimes.get(), peakTimes.get() + binCount, (juce::int64) 0);
    }

    const auto now = nowMs();
    const bool timed = peakHoldMode == 1;
    for (int k = 0; k < binCount; ++k)
    {
        // An equal level renews the time stamp. With a hold of 1000 ms, a peak set at 5000 still
        // stands at 6000 and from 6001 gives way to the current level, however low. Without timing
        // a peak can only rise.
        if (source[k] >= peaks[k] || (timed && now - peakTimes[k] > peakHoldMs))
        {
            peaks[k] = source[k];
            peakTimes[k] = now;
        }
        held[k] = peaks[k];
    }
}
