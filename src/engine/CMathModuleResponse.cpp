#include "engine/CMathModuleResponse.h"
#include "app/ThreadNames.h"

#include "engine/LiveImpulse.h"

#include "engine/ResponseBins.h"

#include "dsp/CAverageVariable.h"
#include "dsp/DecimationTaps.h"
#include "dsp/FftSizeLabels.h"
#include "dsp/NumericHelpers.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
// The quietest reference peak (-48 dBFS) a tracking block needs before its impulse is trusted.
const double trackingFloor = std::pow (10.0, -48.0 / 20.0);

enum Work { gxyRe, gxyIm, gxx, gyy };

// How often the rings are looked at while their last samples are due.
constexpr int fillPollMs = 4;

// The dB of a zero magnitude: the 24-bit floor, as powerToDecibels gives it.
const double zeroDecibels = []
{
    double zero = 0.0;
    powerToDecibels (&zero, 1);
    return zero;
}();

// Applies a correction to a dB array; bins holding the no-value marker keep it.
void applyKeepingMarkers (IWeighting& correction, double* values, double* scratch, int n)
{
    vantor::kit::copy (values, scratch, n);
    correction.applyToArray (values, n);
    for (int k = 0; k < n; ++k)
        if (scratch[k] == noValueMarker)
            values[k] = noValueMarker;
}
}

CMathModuleResponse::CMathModuleResponse (const juce::String& moduleName, const juce::String& refName, int refChannel,
                                          const juce::String& measName, int measChannel, int ringCapacity)
    : IMathModule (moduleName),
      juce::Thread (ThreadNames::fitted ("TF " + moduleName)),
      referenceChannel (refChannel),
      measurementChannel (measChannel),
      referenceName (refName),
      measurementName (measName)
{
    if (ringCapacity < 0)
        return;
    referenceRing = std::make_unique<CSampleRing> (std::max (1, ringCapacity));
    measurementRing = std::make_unique<CSampleRing> (std::max (1, ringCapacity));
    sync = std::make_unique<CInputSignalSync> (referenceRing.get(), measurementRing.get());
}

CMathModuleResponse::~CMathModuleResponse()
{
    if (isThreadRunning())
        stopModuleThread (*this);
}

void CMathModuleResponse::reset()
{
    const juce::ScopedLock sl (lock);
    for (auto& averager : averagers)
        if (averager != nullptr)
            averager->reset();
    if (tracker != nullptr)
        tracker->reset();
    const juce::ScopedLock dl (dataSetLock);
    dataSet.reset();
    taken = false;
}

int CMathModuleResponse::getAverageCount()
{
    const juce::ScopedLock sl (lock);
    return averagers[0] != nullptr ? averagers[0]->getResultCount() : 0;
}

juce::String CMathModuleResponse::getAveragingName()
{
    const juce::ScopedLock sl (lock);
    return averagers[0] != nullptr ? averagers[0]->getName() : juce::String();
}

void CMathModuleResponse::setAverager (std::unique_ptr<IAverage> averager)
{
    const juce::ScopedLock sl (lock);
    for (auto& slot : averagers)
        slot = averager != nullptr ? averager->clone() : nullptr;
    averagingName = averager != nullptr ? averager->getName() : juce::String();
}

bool CMathModuleResponse::isRunning()
{
    return isThreadRunning();
}

void CMathModuleResponse::setRunning (bool run)
{
    if (run && ! isThreadRunning())
        startModuleThread (*this);
    else if (! run && isThreadRunning())
    {
        stopModuleThread (*this);
        if (sync != nullptr)
            sync->reset();
    }
}

// Driver thread.
void CMathModuleResponse::pushSamples (const float* reference, const float* measurement, int count, float rate, int bits)
{
    if (sync == nullptr || (reference == nullptr && measurement == nullptr) || count <= 0 || ! (rate > 0.0f) || ! isThreadRunning())
        return;
    if (rate != sampleRate.load (std::memory_order_relaxed))
    {
        sampleRate.store (rate);
        sync->reset();
    }
    bitDepth.store (bits, std::memory_order_relaxed);
    sync->push (reference, measurement, count);
}

std::shared_ptr<CDataSetResponse> CMathModuleResponse::getDataSet()
{
    const juce::ScopedLock dl (dataSetLock);
    taken = true;
    return dataSet;
}

void CMathModuleResponse::setDbMagnitudeAveraging (bool dbAveraging)
{
    {
        const juce::ScopedLock sl (lock);
        dbMagnitudeAveraging = dbAveraging;
    }
    reset();
}

void CMathModuleResponse::setDelayTracking (bool track)
{
    const juce::ScopedLock sl (lock);
    delayTracking = track;
}

void CMathModuleResponse::setDelayTrackSensitivity (int samples)
{
    const juce::ScopedLock sl (lock);
    if (samples >= 0)
        trackSensitivity = samples;
}

void CMathModuleResponse::setDelayTrackTether (float ms)
{
    const juce::ScopedLock sl (lock);
    if (ms >= 0.0f)
        trackTetherMs = ms;
}

void CMathModuleResponse::setLiveIRFFTSize (int size)
{
    const juce::ScopedLock sl (lock);
    if (size != 1 && size > 0)
        trackingFftSize = size;
}

void CMathModuleResponse::setLiveIRAveraging (int count)
{
    const juce::ScopedLock sl (lock);
    liveIrAveraging = std::max (0, count);
}

int CMathModuleResponse::getLiveIRAveraging()
{
    const juce::ScopedLock sl (lock);
    return liveIrAveraging;
}

void CMathModuleResponse::setLiveIREnabled (bool enabled)
{
    const juce::ScopedLock sl (lock);
    liveIrEnabled = enabled;
}

bool CMathModuleResponse::isLiveIREnabled()
{
    const juce::ScopedLock sl (lock);
    return liveIrEnabled;
}

void CMathModuleResponse::setThresholdDb (float db)
{
    const juce::ScopedLock sl (lock);
    thresholdDb = db;
    thresholdChanged = true;
}

float CMathModuleResponse::getThresholdDb()
{
    const juce::ScopedLock sl (lock);
    return thresholdDb;
}

bool CMathModuleResponse::isDbMagnitudeAveraging()
{
    const juce::ScopedLock sl (lock);
    return dbMagnitudeAveraging;
}

bool CMathModuleResponse::addMTWWindow (const MTWWindow& record)
{
    if (isThreadRunning() || ! (record.fftLength > 0.0f) || record.lowHz < 0.0f || ! (record.highHz > record.lowHz))
        return false;
    const juce::ScopedLock sl (lock);
    mtwWindows.push_back (record);
    mtwChanged = true;
    return true;
}

std::vector<CMathModuleResponse::MTWWindow> CMathModuleResponse::getMTWWindows()
{
    const juce::ScopedLock sl (lock);
    return mtwWindows;
}

bool CMathModuleResponse::clearMTWWindows()
{
    if (isThreadRunning())
        return false;
    const juce::ScopedLock sl (lock);
    mtwWindows.clear();
    mtwChanged = true;
    return true;
}

void CMathModuleResponse::setCorrection (std::unique_ptr<CWeighting> curve, bool measurement, bool reference)
{
    const juce::ScopedLock sl (lock);
    const auto make = [&curve] (bool inverted) -> std::unique_ptr<IWeighting>
    {
        if (curve == nullptr)
            return nullptr;
        auto copy = curve->clone();
        copy->setInverted (inverted);
        copy->setLinear (false);
        return copy;
    };
    if (measurement)
        measurementCorrection = make (true);
    if (reference)
        referenceCorrection = make (false);
    correctionsChanged = true;
}

void CMathModuleResponse::run()
{
    while (waitForNextPeriod (*this))
        computeFrame();

    const juce::ScopedLock sl (lock);
    releaseFrameBuffers();
}

void CMathModuleResponse::releaseFrameBuffers()
{
    referenceFrame.release();
    measurementFrame.release();
    for (auto& array : work)
        array.release();
    scratch.release();
    for (auto& array : mergedSpectra)
        array.release();
    for (auto& transform : transforms)
        transform.reset();
    for (auto& spare : dataSets)
        spare.reset();
    scratchFrame.release();
    stageRe.release();
    stageIm.release();
    frequencies.release();
    thresholdBins.release();
    mtwStages.clear();
    for (auto& block : mtwBlock)
        block.release();
    mtwPrimed = false;
    frameSize = binCount = 0;
    preparedFftSize = 0;
    preparedRate = 0.0f;
}

bool CMathModuleResponse::allocateFrameBuffers (int n, int bins)
{
    bool ok = frequencies.reset (bins) && thresholdBins.reset (bins) && scratch.reset (bins);
    for (auto& array : work)
        ok = ok && array.reset (bins);
    if (! ok)
        return false;
    frameSize = n;
    binCount = bins;
    return true;
}

bool CMathModuleResponse::prepareSingleFft (int n, float rate)
{
    releaseFrameBuffers();
    const int bins = (int) ((double) n * 0.5 + 1.0);
    for (auto& transform : transforms)
        transform.reset (new (std::nothrow) vantor::kit::RealFft (n, true));
    if (n < 2 || ! (rate > 0.0f) || transforms[0] == nullptr || ! transforms[0]->isValid() || transforms[1] == nullptr
        || ! transforms[1]->isValid() || ! allocateFrameBuffers (n, bins))
    {
        releaseFrameBuffers();
        return false;
    }
    frequencies[0] = 0.0f;
    for (int k = 1; k < bins; ++k)
        frequencies[k] = (float) k * rate / (float) n;
    return true;
}

// Each window's used bins lie in its range and below the lowest frequency of the window before
// it, so that the merged axis ascends without overlap.
bool CMathModuleResponse::planMTW (const std::vector<MTWWindow>& windows, float rate, std::vector<MTWStagePlan>& plans,
                                   std::vector<float>& collected, int& frameLength)
{
    plans.clear();
    collected.clear();
    frameLength = 0;
    if (windows.size() < 2)
        return false;
    bool supported = false;
    for (const float base : { 48000.0f, 44100.0f })
        for (const float factor : { 1.0f, 2.0f, 3.0f, 4.0f })
            supported = supported || rate == base * factor;
    if (! supported)
        return false;

    double product = std::max (1, windows.front().decimation);   // 0 stands for 1
    double previousLowest = 0.0;
    double lastDuration = 0.0;
    for (size_t i = 0; i < windows.size(); ++i)
    {
        const auto& record = windows[i];
        if (i > 0 && record.decimation > 0)
            product *= record.decimation;
        const double stageRate = product <= 1.0 ? (double) rate : (double) rate / product;
        const double b = stageRate / record.fftLength;
        lastDuration = record.fftLength / stageRate;
        const double limit = i == 0 ? (double) record.highHz : previousLowest - b;

        MTWStagePlan plan;
        for (int k = 1; (double) k * b < limit; ++k)
        {
            if ((double) k * b < record.lowHz)
                continue;
            if (plan.usedBins++ == 0)
                plan.firstBin = k;
            collected.push_back ((float) (k * b));
        }
        if (plan.usedBins > 0)
        {
            previousLowest = (double) plan.firstBin * b;
            plan.firstHz = (float) previousLowest;
            plan.lastHz = (float) ((plan.firstBin + plan.usedBins - 1) * b);
        }
        plans.push_back (plan);
    }
    frameLength = (int) std::lround (lastDuration * rate);
    std::sort (collected.begin(), collected.end());
    return true;
}

std::vector<float> CMathModuleResponse::getMTWAxis (const std::vector<MTWWindow>& windows, float rate)
{
    std::vector<MTWStagePlan> plans;
    std::vector<float> collected;
    int frameLength = 0;
    if (! planMTW (windows, rate, plans, collected, frameLength))
        return {};
    collected.insert (collected.begin(), 0.0f);
    return collected;
}

const std::vector<CMathModuleResponse::MTWWindow>& CMathModuleResponse::getStandardMTWWindows()
{
    // (decimation, FFT length, lowest Hz, highest Hz), the highest range first.
    static const std::vector<MTWWindow> ranges {
        { 0, 360.0f, 9600.0f, 20100.0f },
        { 2, 900.0f, 1850.0f, 9599.0f },
        { 4, 750.0f, 560.0f, 1849.0f },
        { 3, 512.0f, 280.0f, 559.0f },
        { 0, 1024.0f, 140.0f, 279.0f },
        { 2, 1024.0f, 10.0f, 139.0f },
    };
    return ranges;
}

bool CMathModuleResponse::prepareMtw (float rate)
{
    releaseFrameBuffers();
    std::vector<MTWStagePlan> plans;
    std::vector<float> collected;
    int n = 0;
    if (! planMTW (mtwWindows, rate, plans, collected, n))
        return false;
    for (size_t i = 0; i < plans.size(); ++i)
    {
        auto stage = std::make_unique<MTWStage>();
        stage->window = mtwWindows[i];
        stage->length = (int) mtwWindows[i].fftLength;
        stage->firstBin = plans[i].firstBin;
        stage->usedBins = plans[i].usedBins;
        stage->firstHz = plans[i].firstHz;
        stage->lastHz = plans[i].lastHz;
        mtwStages.push_back (std::move (stage));
    }

    const int bins = (int) collected.size() + 1;
    if (n < 2 || ! allocateFrameBuffers (n, std::max (bins, 2)) || ! referenceFrame.reset (n) || ! measurementFrame.reset (n)
        || ! scratchFrame.reset (n) || ! stageRe.reset (n) || ! stageIm.reset (n)
        || ! mergedSpectra[0].reset (2 * std::max (bins, 2)) || ! mergedSpectra[1].reset (2 * std::max (bins, 2)))
    {
        releaseFrameBuffers();
        return false;
    }
    // New input is filtered in blocks of whole multiples of the chain's decimation, about
    // 4096 samples at most (a first frame fills the histories with several).
    mtwGranularity = 1;
    for (auto& stage : mtwStages)
        mtwGranularity *= std::max (1, stage->window.decimation);
    const int block = mtwGranularity * std::max (1, 4096 / mtwGranularity);
    bool ready = mtwBlock[0].reset (block) && mtwBlock[1].reset (block);
    int inputLength = block;   // the most samples one block brings to a stage
    for (auto& stage : mtwStages)
    {
        const int decimation = stage->window.decimation;
        int tapCount = 0;
        const double* taps = decimation > 1 ? decimationTaps (decimation, tapCount) : nullptr;
        stage->fft = std::make_unique<CFFT>();
        ready = ready && stage->length >= 1 && stage->fft->initDftiDescriptor (stage->length, true);
        for (int side = 0; side < 2; ++side)
        {
            ready = ready && (decimation <= 1 || (taps != nullptr && stage->decimators[side].prepare (taps, tapCount, decimation, inputLength)));
            ready = ready && stage->histories[side].prepare (std::max (1, stage->length));
        }
        if (decimation > 1)
            inputLength /= decimation;
    }
    if (! ready)
    {
        releaseFrameBuffers();
        return false;
    }
    frequencies[0] = 0.0f;
    std::copy (collected.begin(), collected.end(), frequencies.get() + 1);
    for (auto& merged : mergedSpectra)
        vantor::kit::zero (merged.get(), 2);   // no range covers 0 Hz
    binCount = bins;
    mtwChanged = false;
    return true;
}

// Module thread: filters the new samples of both inputs, up to referenceEnd (whole multiples
// of the chain's decimation), through every stage into its history, so that a period costs
// what its new samples cost. A new delay, a gap of more than a frame or a clock that went back
// starts the histories again from silence with the last frame's samples. False when the rings
// no longer hold the samples or a faulty block is still within the frame.
bool CMathModuleResponse::advanceMtw (int64_t referenceEnd, int d)
{
    const int64_t granularity = mtwGranularity;
    if (! mtwPrimed || d != mtwDelay || referenceEnd < mtwPosition || referenceEnd - mtwPosition > frameSize)
    {
        for (auto& stage : mtwStages)
            for (int side = 0; side < 2; ++side)
            {
                stage->decimators[side].reset();
                stage->histories[side].clear();
            }
        mtwPosition = referenceEnd - frameSize / granularity * granularity;
        mtwDroppedUntil = mtwPosition;
        mtwDelay = d;
        mtwPrimed = true;
    }
    CSampleRing* rings[2] = { referenceRing.get(), measurementRing.get() };
    const int64_t offsets[2] = { 0, d };   // the measurement's position of a reference sample
    bool* faults[2] = { &lastReferenceFault, &lastMeasurementFault };
    while (referenceEnd - mtwPosition >= granularity)
    {
        const int count = (int) std::min ((int64_t) mtwBlock[0].getSize(), (referenceEnd - mtwPosition) / granularity * granularity);
        for (int side = 0; side < 2; ++side)
        {
            double* block = mtwBlock[side].get();
            CSampleRing::Extremes seen;
            if (! rings[side]->copyFrom (mtwPosition + offsets[side], block, count, nullptr, &seen))
            {
                mtwPrimed = false;
                return false;
            }
            if (checkCopiedFrame (*rings[side], mtwPosition + offsets[side], block, count, nullptr, seen,
                                  side == 0 ? referenceName : measurementName, side == 0 ? referenceChannel : measurementChannel,
                                  *faults[side])
                == FrameVerdict::dropped)
                mtwDroppedUntil = mtwPosition + count + frameSize;
            const double* input = block;
            int length = count;
            for (auto& stage : mtwStages)
            {
                if (stage->window.decimation > 1)
                {
                    length = stage->decimators[side].process (input, length, block);
                    if (length < 0)
                    {
                        mtwPrimed = false;
                        return false;
                    }
                    input = block;
                }
                stage->histories[side].push (input, length);
            }
        }
        mtwPosition += count;
    }
    return mtwPosition >= mtwDroppedUntil;
}

// Module thread: the windowed, transformed and merged spectra of both inputs' histories. False
// when a stage fails or its bins fall outside the merged spectrum.
bool CMathModuleResponse::mtwSpectra()
{
    int top = binCount;   // the merged spectra fill from the top, the first stage highest
    for (auto& stagePointer : mtwStages)
    {
        auto& stage = *stagePointer;
        if (stage.dataWindow.getType() != window.getType())
        {
            stage.dataWindow.setType (window.getType());
            stage.dataWindow.release();
        }
        const int n = stage.length;
        top -= stage.usedBins;
        if (top < 0 || n > frameSize)
            return false;
        for (int side = 0; side < 2; ++side)
        {
            double* block = scratchFrame.get();
            vantor::kit::copy (stage.histories[side].newest (n), block, n);
            stage.dataWindow.apply (block, n);
            double* re = stageRe.get();
            double* im = stageIm.get();
            if (! stage.fft->transformAnySize (true, block, nullptr, re, im, n, false, false))
                return false;
            double* merged = mergedSpectra[side].get() + 2 * top;
            for (int k = 0; k < stage.usedBins; ++k)
            {
                merged[2 * k] = re[stage.firstBin + k];
                merged[2 * k + 1] = im[stage.firstBin + k];
            }
        }
    }
    return true;
}

// The threshold falls by 3 dB per octave (pink noise); in the unscaled power of the reference
// spectrum, so that it compares directly with Gxx.
void CMathModuleResponse::rebuildThreshold()
{
    const bool mtw = ! mtwStages.empty();
    const double t = std::pow (10.0, (thresholdDb + (mtw ? 0.0 : 22.0)) / 20.0);
    thresholdBins[0] = 0.0;
    for (int k = 1; k < binCount; ++k)
    {
        const double f = frequencies[k];
        double first = frequencies[1];
        double length = frameSize;
        // In MTW mode each bin takes the FFT length and lowest frequency of its own window,
        // searched from the lowest range upwards.
        for (auto stage = mtwStages.rbegin(); stage != mtwStages.rend(); ++stage)
        {
            if ((*stage)->usedBins > 0 && f >= (*stage)->firstHz && f <= (*stage)->lastHz)
            {
                first = (*stage)->firstHz;
                length = (*stage)->window.fftLength;
                break;
            }
        }
        const double a = std::sqrt (first) / std::sqrt (f) * t * (length / 2.0);
        thresholdBins[k] = a * a;
    }
    thresholdChanged = false;
}

int CMathModuleResponse::limitDelay (int d, int capacity, int n) const noexcept
{
    const int largest = std::max (0, capacity - n);
    return std::clamp (d, -largest, largest);
}

// Module thread, under the lock. False when the frame must be discarded.
bool CMathModuleResponse::trackDelay (int& d, int capacity, float rate)
{
    if (! delayTracking || tracker == nullptr)
        return true;
    // The tracking blocks are windowed as they leave the rings, into the arrays the tracker's
    // transforms work in.
    const int length = trackingFftSize;
    double* const blocks[2] = { tracker->getWindowedBlock (true), tracker->getWindowedBlock (false) };
    const double* weights = tracker->getWindowWeights();
    if (blocks[0] == nullptr || blocks[1] == nullptr)
        return true;

    const int64_t end = measurementRing->getWritePosition();
    const int64_t starts[2] = { end - std::max (d, 0) - length, end - std::max (-d, 0) - length };
    CSampleRing::Extremes seen[2];
    if (! referenceRing->copyFrom (starts[0], blocks[0], length, weights, &seen[0]))
        return true;
    if (! (seen[0].largestMagnitude >= trackingFloor))
        return true;
    if (! measurementRing->copyFrom (starts[1], blocks[1], length, weights, &seen[1]))
        return true;

    const auto referenceVerdict = checkCopiedFrame (*referenceRing, starts[0], blocks[0], length, weights, seen[0],
                                                    referenceName, referenceChannel, lastTrackerReferenceFault);
    const auto measurementVerdict = checkCopiedFrame (*measurementRing, starts[1], blocks[1], length, weights,
                                                      seen[1], measurementName, measurementChannel, lastTrackerMeasurementFault);
    if (referenceVerdict == FrameVerdict::dropped || measurementVerdict == FrameVerdict::dropped)
        return false;
    // A block the rings no longer held as it was examined tells nothing about the delay.
    if (referenceVerdict == FrameVerdict::lost || measurementVerdict == FrameVerdict::lost)
        return true;

    if (! tracker->computeWindowedImpulse (rate, std::max (1, bitDepth.load())))
        return true;

    const int moved = limitDelay (d + tracker->getPeakLag(), capacity, frameSize);
    if (moved == d)
        return true;
    const int step = moved - d;
    const int tether = msToSamples (trackTetherMs, rate);
    const int next = limitDelay (std::abs (step) > tether ? d + (step > 0 ? tether : -tether) : moved, capacity, frameSize);

    // The tracked delay replaces the set one without resetting the averages.
    delayMs = (float) next / (rate / 1000.0f);
    preparedDelayMs = delayMs;
    delaySamples = next;
    d = next;
    notifySettingsListeners (delayMs);
    return std::abs (step) <= trackSensitivity;
}

// Module thread.
void CMathModuleResponse::computeFrame()
{
    {
        const juce::ScopedLock dl (dataSetLock);
        if (! taken)
            return;
    }
    const float rate = sampleRate.load();
    if (! (rate > 0.0f))
        return;

    const juce::ScopedLock sl (lock);
    if (sync == nullptr)
        return;
    const bool averaging = std::all_of (std::begin (averagers), std::end (averagers), [] (const auto& a) { return a != nullptr; });

    bool changed = false;
    if (trackingFftSize != preparedTrackingSize)
    {
        tracker.reset();
        preparedTrackingSize = trackingFftSize;
        changed = true;
    }
    const bool mtw = fftSize == 1;
    if (fftSize != preparedFftSize || rate != preparedRate || (mtw && mtwChanged))
    {
        if (mtw)
            prepareMtw (rate);
        else
            prepareSingleFft (frameLength, rate);
        preparedFftSize = fftSize;
        fftSizeLabel = fftSizeToString (fftSize);
        preparedRate = rate;
        changed = true;
        thresholdChanged = true;
    }
    if (frameSize == 0)
        return;
    const int n = frameSize;

    const int oneSecond = msToSamples (1000.0f, rate);
    if (changed || delayMs != preparedDelayMs)
    {
        preparedDelayMs = delayMs;
        delaySamples = std::clamp (msToSamples (delayMs, rate), -oneSecond, oneSecond);
    }
    if (thresholdChanged)
        rebuildThreshold();
    for (auto* correction : { measurementCorrection.get(), referenceCorrection.get() })
        if (correction != nullptr && (changed || correctionsChanged || ! correction->isPrepared()))
            correction->prepareForFrequencies (frequencies.get(), binCount);
    correctionsChanged = false;

    const int capacity = oneSecond + std::max (n, trackingFftSize);
    if (changed)
    {
        referenceRing->setCapacity (capacity);
        measurementRing->setCapacity (capacity);
    }
    if (referenceRing->getSize() < capacity || measurementRing->getSize() < capacity)
    {
        // Planning the live impulse's transform takes a good part of a frame period and more
        // (FFTW measures it): done while the input fills, it does not hold back the first frame.
        if (liveIrEnabled)
            prepareLiveImpulse (mtw);
        // The last period of the filling is looked at every few milliseconds while blocks
        // keep coming, so that the first frame follows the last block at once.
        const int64_t written = measurementRing->getWritePosition();
        const auto now = nowMs();
        if (written != fillSeenAt)
        {
            fillSeenAt = written;
            fillGrewAtMs = now;
        }
        const int missing = capacity - std::min (referenceRing->getSize(), measurementRing->getSize());
        if (1000.0 * missing / rate <= periodMs && now - fillGrewAtMs <= periodMs)
            retryWithin (fillPollMs);
        return;
    }

    if (! delayTracking)
        tracker.reset();
    else if (tracker == nullptr)
    {
        tracker.reset (new (std::nothrow) CMathModuleImpulseResponse (getName() + ":LIR", referenceName, referenceChannel,
                                                                       measurementName, measurementChannel));
        if (tracker != nullptr)
        {
            tracker->clearFaultDetection();   // this module checks the tracking blocks itself
            tracker->setFFTSize (trackingFftSize);
        }
    }

    int d = limitDelay (delaySamples, capacity, n);
    if (! trackDelay (d, capacity, rate))
        return;

    // Both rings receive the same pairs, so equal positions hold samples of the same instant;
    // the measurement ring is written last, so its newest position is held by both.
    const int64_t end = measurementRing->getWritePosition();
    bool transformed[2] = { false, false };
    if (mtw)
    {
        if (! advanceMtw (end - std::max (d, 0), d) || sampleRate.load() != rate)
            return;
    }
    else
    {
        // The window is applied as the samples leave the rings, into the arrays the transforms
        // then work in; the same pass tells whether a frame could hold a signal fault at all
        // (only such a frame is examined further).
        double* const frames[2] = { transforms[0]->getBuffer(), transforms[1]->getBuffer() };
        const bool checked = checksSignalFaults();
        const double* weights = window.coefficientsFor (n);
        const int64_t starts[2] = { end - std::max (d, 0) - n, end - std::max (-d, 0) - n };
        const CSampleRing* rings[2] = { referenceRing.get(), measurementRing.get() };
        CSampleRing::Extremes seen[2];
        for (int side = 0; side < 2; ++side)
        {
            if (! rings[side]->copyFrom (starts[side], frames[side], n, weights, checked ? &seen[side] : nullptr))
                return;
            // A copy that is not examined again is transformed at once, while its samples are
            // still in this core's cache: the other side's copy would push them out first.
            if (! checked || ! mayHoldSignalFault (seen[side]))
                transformed[side] = transforms[side]->transformInPlace();
        }
        if (sampleRate.load() != rate)
            return;
        if (checked)
        {
            const auto referenceVerdict = checkCopiedFrame (*referenceRing, starts[0], frames[0], n, weights, seen[0],
                                                            referenceName, referenceChannel, lastReferenceFault);
            const auto measurementVerdict = checkCopiedFrame (*measurementRing, starts[1], frames[1], n, weights, seen[1],
                                                              measurementName, measurementChannel, lastMeasurementFault);
            if (referenceVerdict != FrameVerdict::kept || measurementVerdict != FrameVerdict::kept)
                return;
        }
    }

    // Every array of the record exists after its first frame; a record no reader holds any
    // more is filled again, so a frame allocates nothing.
    bool fresh = false;
    const auto set = acquireDataSet (fresh);
    if (set == nullptr)
        return;
    double* R[2] = { set->getSpectrumBuffer (true, false), set->getSpectrumBuffer (true, true) };
    double* M[2] = { set->getSpectrumBuffer (false, false), set->getSpectrumBuffer (false, true) };
    double* hRe = set->getRealBuffer (false, false);
    double* hIm = set->getImagBuffer (false, false);
    double* magnitude = set->getMagnitudeBuffer (false, false);
    double* coherence = set->getCoherenceBuffer();
    uint8_t* thresholdMask = set->getMaskBuffer (false);
    float* setFrequencies = set->getFrequencies();
    if (R[0] == nullptr || R[1] == nullptr || M[0] == nullptr || M[1] == nullptr || hRe == nullptr || hIm == nullptr
        || magnitude == nullptr || coherence == nullptr || thresholdMask == nullptr || setFrequencies == nullptr)
        return;

    // Both spectra as bins of interleaved real and imaginary parts.
    const double* r = nullptr;
    const double* m = nullptr;
    if (mtw)
    {
        if (! mtwSpectra())
            return;
        r = mergedSpectra[0].get();
        m = mergedSpectra[1].get();
    }
    else
    {
        for (int side = 0; side < 2; ++side)
            if (! transformed[side] && ! transforms[side]->transformInPlace())
                return;
        r = transforms[0]->getSpectrum();
        m = transforms[1]->getSpectrum();
    }

    // One pass splits the spectra into the set's arrays and gives their products, the
    // threshold, H and its dB. A bin without usable reference energy (Gxx 0 or not finite: a
    // silent or band-limited reference) carries the no-value marker in H and its magnitude; it
    // and a bin below the threshold are left out of every average (the marker in their
    // averager inputs). With dB averaging the dB magnitudes that go in come out of it too.
    double* products[4] = { work[gxyRe].get(), work[gxyIm].get(), work[gxx].get(), work[gyy].get() };
    double* keptMagnitude = averaging && dbMagnitudeAveraging ? scratch.get() : nullptr;
    R[0][0] = r[0];
    R[1][0] = r[1];
    M[0][0] = m[0];
    M[1][0] = m[1];
    hRe[0] = hIm[0] = 0.0;
    magnitude[0] = zeroDecibels;
    for (int p = 0; p < 4; ++p)
        products[p][0] = noValueMarker;
    if (keptMagnitude != nullptr)
        keptMagnitude[0] = noValueMarker;
    const vantor::responseBins::FramePass framePass { r, m, thresholdBins.get(), zeroDecibels, R[0], R[1], M[0], M[1], products[gxyRe],
                                                      products[gxyIm], products[gxx], products[gyy], hRe, hIm, magnitude, keptMagnitude,
                                                      thresholdMask };
    if (averaging)
        set->averagingName = averagingName;
    if (averaging && ! smoothedFrame (framePass, *set))
    {
        vantor::responseBins::frame (framePass, binCount);
        // The four products, and the kept dB magnitudes, hold the marker in the same bins.
        IAverage* const together[] = { averagers[avgGxyRe].get(), averagers[avgGxyIm].get(), averagers[avgGxx].get(), averagers[avgGyy].get(),
                                       averagers[avgDb].get() };
        const double* const inputs[] = { products[gxyRe], products[gxyIm], products[gxx], products[gyy], keptMagnitude };
        IAverage::addFrames (together, inputs, dbMagnitudeAveraging ? 5 : 4, binCount, frequencies.get());

        double* averagedRe = set->getRealBuffer (true, false);
        double* averagedIm = set->getImagBuffer (true, false);
        double* averagedMagnitude = set->getMagnitudeBuffer (true, false);
        uint8_t* averagedMask = set->getMaskBuffer (true);
        const double* sRe = averagers[avgGxyRe]->getResult();
        const double* sIm = averagers[avgGxyIm]->getResult();
        const double* sXx = averagers[avgGxx]->getResult();
        const double* sYy = averagers[avgGyy]->getResult();
        if (averagedRe == nullptr || averagedIm == nullptr || averagedMagnitude == nullptr || averagedMask == nullptr
            || sRe == nullptr || sIm == nullptr || sXx == nullptr || sYy == nullptr)
            return;
        // The averaged H is the ratio of the averaged spectra: a frame with little reference
        // energy in a bin then weighs little, where a mean of per-frame ratios would let it
        // dominate (1 / |X| has heavy tails), and uncorrelated noise on the measurement
        // averages out of the cross spectrum instead of biasing the magnitude. This thread
        // alone writes the averagers' results.
        // With dB averaging the averaged magnitude is the dB averager's result, copied in the
        // same pass.
        const double* meanDb = dbMagnitudeAveraging ? averagers[avgDb]->getResult() : nullptr;
        if (dbMagnitudeAveraging && meanDb == nullptr)
            return;
        averagedRe[0] = averagedIm[0] = 0.0;
        averagedMagnitude[0] = meanDb != nullptr ? meanDb[0] : zeroDecibels;
        coherence[0] = 0.0;
        vantor::responseBins::averaged ({ sRe, sIm, sXx, sYy, zeroDecibels, averagedRe, averagedIm, averagedMagnitude, meanDb, coherence,
                                          averagedMask },
                                        binCount);
    }
    else if (! averaging)
    {
        vantor::responseBins::frame (framePass, binCount);
        set->releaseAveraged();
        set->averagingName = noAveragingName;
        vantor::kit::set (1.0, coherence, binCount);
    }

    set->binWidth = mtw ? 0.0f : rate / (float) n;
    set->fftSize = fftSize;
    set->fftSizeLabel = fftSizeLabel;
    set->value = thresholdDb;
    set->delayMs = delayMs;
    set->bitDepth = bitDepth.load();
    set->sampleRate = rate;
    set->time = nowMs();
    set->windowType = window.getType();
    // A new axis drops every spare (releaseFrameBuffers), so a reused record holds it already.
    if (fresh)
        vantor::kit::copy (frequencies.get(), setFrequencies, binCount);

    fillLiveImpulse (*set, averaging, liveIrEnabled, mtw, end, d);

    for (auto* correction : { measurementCorrection.get(), referenceCorrection.get() })
    {
        if (correction == nullptr)
            continue;
        if (averaging)
            applyKeepingMarkers (*correction, set->getMagnitudeBuffer (true, false), scratch.get(), binCount);
        applyKeepingMarkers (*correction, magnitude, scratch.get(), binCount);
    }

    const juce::ScopedLock dl (dataSetLock);
    dataSet = set;
    taken = false;
}

// Module thread, under the lock: the frame pass, the smoothing of "1 Sec" .. "10 Sec" and the
// averaged pass in one pass over the bins, the averagers' locks held through it; false, with
// nothing done, when the averagers are of another kind or a bin still in its running mean
// gets a value (the three passes then run as usual).
bool CMathModuleResponse::smoothedFrame (const vantor::responseBins::FramePass& framePass, CDataSetResponse& set)
{
    const int used = dbMagnitudeAveraging ? averagerCount : avgDb;
    CAverageVariable* smoothing[averagerCount] = {};
    for (int i = 0; i < used; ++i)
        if ((smoothing[i] = dynamic_cast<CAverageVariable*> (averagers[i].get())) == nullptr)
            return false;
    double* averagedRe = set.getRealBuffer (true, false);
    double* averagedIm = set.getImagBuffer (true, false);
    double* averagedMagnitude = set.getMagnitudeBuffer (true, false);
    uint8_t* averagedMask = set.getMaskBuffer (true);
    double* coherence = set.getCoherenceBuffer();
    if (averagedRe == nullptr || averagedIm == nullptr || averagedMagnitude == nullptr || averagedMask == nullptr || coherence == nullptr)
        return false;

    CAverageVariable::Smoothing states[averagerCount];
    int entered = 0;
    while (entered < used && smoothing[entered]->beginSmoothing (binCount, states[entered]))
        ++entered;
    bool ready = entered == used;
    // Bin 0 never gets a value.
    for (int i = 0; ready && i < used; ++i)
        for (int c = 0; ready && c < states[i].coldCount; ++c)
            ready = states[i].coldBins[c] == 0 || ! vantor::responseBins::keptAt (framePass, states[i].coldBins[c]);
    if (ready)
    {
        vantor::responseBins::Smoother smoothers[averagerCount];
        for (int i = 0; i < used; ++i)
            smoothers[i] = { states[i].middle, states[i].smoothed, states[i].o, states[i].t };
        const bool smoothsDb = used == averagerCount;
        averagedRe[0] = averagedIm[0] = 0.0;
        averagedMagnitude[0] = smoothsDb ? states[avgDb].smoothed[0] : zeroDecibels;
        coherence[0] = 0.0;
        vantor::responseBins::frameSmoothed (framePass, smoothers, smoothsDb,
                                             { nullptr, nullptr, nullptr, nullptr, zeroDecibels, averagedRe, averagedIm, averagedMagnitude,
                                               nullptr, coherence, averagedMask },
                                             binCount);
    }
    while (entered > 0)
        smoothing[--entered]->endSmoothing();
    return ready;
}

int CMathModuleResponse::liveImpulseSpan (bool mtw) const
{
    // The merged multi-time-window axis is not evenly spaced, so no inverse transform of it
    // gives a time signal: that impulse comes from an evenly spaced H of its own, over the
    // newest samples of both inputs at the full rate (the frame's own length is no power of
    // two: the largest power of two within it bounds the setting).
    return mtw ? (int) nextPowerOfTwo ((unsigned) frameSize + 1u) / 2 : frameSize;
}

bool CMathModuleResponse::prepareLiveImpulse (bool mtw)
{
    // Set up once per length: the arrays and the transforms' plans.
    const int m = liveImpulseLength (liveImpulseSpan (mtw), trackingFftSize);
    if (liveImpulseRe.getSize() == m && (! mtw || liveImpulseSpectra[0].getSize() == m))
        return true;
    bool ready = liveImpulseFft.initDftiDescriptor (m, false) && liveImpulseRe.reset (m) && liveImpulseIm.reset (m);
    if (mtw)
    {
        ready = ready && liveImpulseFft.initDftiDescriptor (m, true);
        for (auto& array : liveImpulseSpectra)
            ready = ready && array.reset (m);
    }
    if (! ready)
        liveImpulseRe.release();
    return ready;
}

void CMathModuleResponse::fillLiveImpulse (CDataSetResponse& set, bool averaged, bool wanted, bool mtw, int64_t end, int d)
{
    const int n = liveImpulseSpan (mtw);
    const int m = wanted ? liveImpulseLength (n, trackingFftSize) : 0;
    if (m > 0 && ! prepareLiveImpulse (mtw))
    {
        set.setImpulseLength (0);
        return;
    }
    const double* hRe = mtw ? liveImpulseSpectra[2].get() : set.getPart (averaged, false, false);
    const double* hIm = mtw ? liveImpulseSpectra[3].get() : set.getPart (averaged, false, true);
    if (m == 0 || (mtw && ! evenlySpacedResponse (m, end, d))
        || ! computeLiveImpulse (hRe, hIm, mtw ? m : n, m, liveImpulseFft, liveImpulseRe.get(), liveImpulseIm.get()))
    {
        set.setImpulseLength (0);
        return;
    }
    set.setImpulseLength (m);
    if (double* impulse = set.getImpulseBuffer (false))
        vantor::kit::copy (liveImpulseRe.get(), impulse, m);
}

// Module thread, under the lock: H = M conj (R) / |R|^2 of the newest m samples of both
// inputs, aligned and windowed as a single-FFT frame is, into liveImpulseSpectra[2] and [3]
// (bins 0 .. m/2 - 1); a bin without reference energy carries the no-value marker. The
// frame arrays (unused in this mode, and at least m long) hold the samples.
bool CMathModuleResponse::evenlySpacedResponse (int m, int64_t end, int d)
{
    const double* weights = window.coefficientsFor (m);
    const int64_t starts[2] = { end - std::max (d, 0) - m, end - std::max (-d, 0) - m };
    double* frames[2] = { referenceFrame.get(), measurementFrame.get() };
    if (referenceFrame.getSize() < m || measurementFrame.getSize() < m
        || ! referenceRing->copyFrom (starts[0], frames[0], m, weights, nullptr)
        || ! measurementRing->copyFrom (starts[1], frames[1], m, weights, nullptr))
        return false;
    double* re[2] = { liveImpulseSpectra[0].get(), liveImpulseSpectra[2].get() };
    double* im[2] = { liveImpulseSpectra[1].get(), liveImpulseSpectra[3].get() };
    for (int side = 0; side < 2; ++side)
        if (! liveImpulseFft.transformAnySize (true, frames[side], nullptr, re[side], im[side], m, false, false))
            return false;
    for (int k = 0; k < m / 2; ++k)
    {
        const double rRe = re[0][k], rIm = im[0][k], mRe = re[1][k], mIm = im[1][k];
        const double gxx = rRe * rRe + rIm * rIm;
        const bool usable = gxx > 0.0 && std::isfinite (gxx);
        re[1][k] = usable ? (mRe * rRe + mIm * rIm) / gxx : noValueMarker;
        im[1][k] = usable ? (mIm * rRe - mRe * rIm) / gxx : noValueMarker;
    }
    return true;
}

// Module thread, under the lock: a record that no reader holds (or a new one, made true, when
// every spare is still read, or the bin count changed).
std::shared_ptr<CDataSetResponse> CMathModuleResponse::acquireDataSet (bool& made)
{
    made = false;
    for (auto& spare : dataSets)
        if (spare != nullptr && spare.use_count() == 1 && spare->getBinCount() == binCount)
            return spare;
    made = true;
    std::shared_ptr<CDataSetResponse> fresh;
    try
    {
        fresh = std::make_shared<CDataSetResponse> (referenceName, referenceChannel, measurementName, measurementChannel, binCount);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
    for (auto& spare : dataSets)
        if (spare == nullptr || spare.use_count() == 1 || spare->getBinCount() != binCount)
        {
            spare = fresh;
            break;
        }
    return fresh;
}
