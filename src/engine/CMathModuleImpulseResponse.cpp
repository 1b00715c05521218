#include "engine/CMathModuleImpulseResponse.h"

#include "dsp/NumericHelpers.h"

#include <cmath>
#include <new>
#include <tuple>

CMathModuleImpulseResponse::CMathModuleImpulseResponse (const juce::String& moduleName, const juce::String& refName, int refChannel,
                                                        const juce::String& measName, int measChannel)
    : IMathModule (moduleName),
      referenceChannel (refChannel),
      measurementChannel (measChannel),
      referenceName (refName),
      measurementName (measName)
{
}

void CMathModuleImpulseResponse::reset()
{
    const juce::ScopedLock sl (lock);
    for (auto& averager : averagers)
        if (averager != nullptr)
            averager->reset();
    for (auto which : { impulse, impulseQuadrature, averagedImpulse, averagedQuadrature })
        if (arrays[which])
            vantor::kit::zero (arrays[which].get(), length);
    impulseValid = averagedImpulseValid = envelopesValid = false;
}

int CMathModuleImpulseResponse::getAverageCount()
{
    const juce::ScopedLock sl (lock);
    return averagers[0] != nullptr ? averagers[0]->getResultCount() : 0;
}

juce::String CMathModuleImpulseResponse::getAveragingName()
{
    const juce::ScopedLock sl (lock);
    return averagers[0] != nullptr ? averagers[0]->getName() : juce::String();
}

void CMathModuleImpulseResponse::setAverager (std::unique_ptr<IAverage> averager)
{
    const juce::ScopedLock sl (lock);
    for (auto& slot : averagers)
        slot = averager != nullptr ? averager->clone() : nullptr;
}

bool CMathModuleImpulseResponse::isRunning()
{
    const juce::ScopedLock sl (lock);
    return computing;
}

void CMathModuleImpulseResponse::setRunning (bool run)
{
    if (run)
        computeImpulse();
}

template <typename Sample>
void CMathModuleImpulseResponse::copyBlocks (const Sample* reference, const Sample* measurement, int count, float rate, int bits)
{
    if (reference == nullptr || measurement == nullptr || count <= 0 || ! (rate > 0.0f) || bits <= 0)
        return;
    const juce::ScopedLock sl (lock);
    if (! prepareArrays() || count < length)
        return;
    for (int i = 0; i < length; ++i)
    {
        arrays[referenceBlock][i] = (double) reference[i];
        arrays[measurementBlock][i] = (double) measurement[i];
    }
    blockRate = rate;
    blockBitDepth = bits;
    sampleRate.store (rate);
    bitDepth.store (bits);
    blocksPushed = true;
}

void CMathModuleImpulseResponse::pushSamples (const float* reference, const float* measurement, int count, float rate, int bits)
{
    copyBlocks (reference, measurement, count, rate, bits);
}

void CMathModuleImpulseResponse::pushBlocks (const double* reference, const double* measurement, int count, float rate, int bits)
{
    copyBlocks (reference, measurement, count, rate, bits);
}

bool CMathModuleImpulseResponse::prepareArrays()
{
    if (frameLength <= 0)
        return false;
    if (frameLength == length && arrays[0])
        return true;
    length = frameLength;
    blocksPushed = false;
    realForward.reset (new (std::nothrow) vantor::kit::RealFft (length));
    bool ok = realForward != nullptr && realForward->isValid() && fft.initDftiDescriptor (length, true)
              && fft.initDftiDescriptor (length, false);
    for (auto& array : arrays)
    {
        ok = array.reset (length) && ok;
        if (array)
            vantor::kit::zero (array.get(), length);
    }
    if (! ok)
    {
        for (auto& array : arrays)
            array.release();
        realForward.reset();
        length = 0;
    }
    return ok;
}

void CMathModuleImpulseResponse::setEnvelopes (bool compute, bool onEnvelope)
{
    const juce::ScopedLock sl (lock);
    computeEnvelopes = compute;
    peakOnEnvelope = compute && onEnvelope;
}

void CMathModuleImpulseResponse::setComputeInstantaneous (bool compute)
{
    const juce::ScopedLock sl (lock);
    computeInstantaneous = compute;
}

void CMathModuleImpulseResponse::setThresholdDb (float db)
{
    const juce::ScopedLock sl (lock);
    thresholdDb = db;
}

const double* CMathModuleImpulseResponse::getImpulse (bool averaged)
{
    const juce::ScopedLock sl (lock);
    if (averaged)
        return averagedImpulseValid ? arrays[averagedImpulse].get() : nullptr;
    return impulseValid ? arrays[impulse].get() : nullptr;
}

const double* CMathModuleImpulseResponse::getEnvelope (bool averaged)
{
    const juce::ScopedLock sl (lock);
    if (! envelopesValid)
        return nullptr;
    if (averaged)
        return averagedImpulseValid ? arrays[averagedEnvelope].get() : nullptr;
    return impulseValid ? arrays[envelope].get() : nullptr;
}

int CMathModuleImpulseResponse::getPeakLag()
{
    const juce::ScopedLock sl (lock);
    return peakLag;
}

int CMathModuleImpulseResponse::getLength()
{
    const juce::ScopedLock sl (lock);
    return length;
}

bool CMathModuleImpulseResponse::hasReferenceFault()
{
    const juce::ScopedLock sl (lock);
    return referenceFault;
}

bool CMathModuleImpulseResponse::hasMeasurementFault()
{
    const juce::ScopedLock sl (lock);
    return measurementFault;
}

// The analytic signal of re: forward scaled by 2/n (which doubles the positive frequencies),
// DC kept once, the upper half cleared, back unscaled; the envelope is its magnitude.
bool CMathModuleImpulseResponse::computeEnvelope (const double* re, double* result, double* work)
{
    vantor::kit::copy (re, result, length);
    vantor::kit::zero (work, length);
    if (! fft.transformAnySize (true, result, nullptr, result, work, length, true, false))
        return false;
    result[0] *= 0.5;
    work[0] *= 0.5;
    for (int k = length / 2; k < length; ++k)
        result[k] = work[k] = 0.0;
    if (! fft.transformAnySize (false, result, work, result, work, length, false, false))
        return false;
    for (int i = 0; i < length; ++i)
        result[i] = std::sqrt (result[i] * result[i] + work[i] * work[i]);
    return true;
}

bool CMathModuleImpulseResponse::computeImpulse()
{
    const juce::ScopedLock sl (lock);
    computing = true;
    impulseValid = averagedImpulseValid = envelopesValid = false;
    const auto done = [this] (bool result) { computing = false; return result; };

    if (! prepareArrays() || ! blocksPushed)
        return done (false);

    const bool referenceDropped = isFrameDropped (arrays[referenceBlock].get(), length, referenceName, referenceChannel, referenceFault);
    const bool measurementDropped = isFrameDropped (arrays[measurementBlock].get(), length, measurementName, measurementChannel, measurementFault);
    if (referenceDropped || measurementDropped)
        return done (false);

    const int binCount = (int) ((double) length * 0.5 + 1.0);
    double* rRe = arrays[referenceRe].get();
    double* rIm = arrays[referenceIm].get();
    double* mRe = arrays[measurementRe].get();
    double* mIm = arrays[measurementIm].get();
    // Windowed copies: the pushed blocks stay as they came for the next compute.
    vantor::kit::copy (arrays[referenceBlock].get(), arrays[envelopeWork].get(), length);
    vantor::kit::copy (arrays[measurementBlock].get(), arrays[averagedEnvelopeWork].get(), length);
    window.apply (arrays[envelopeWork].get(), length);
    window.apply (arrays[averagedEnvelopeWork].get(), length);
    // Real blocks: the bins up to n/2 are all the pass below reads.
    for (const auto& [block, re, im] : { std::tuple (arrays[envelopeWork].get(), rRe, rIm), std::tuple (arrays[averagedEnvelopeWork].get(), mRe, mIm) })
    {
        if (! realForward->forward (block))
            return done (false);
        const double* pairs = realForward->getSpectrum();
        for (int k = 0; k < binCount; ++k)
        {
            re[k] = pairs[2 * k];
            im[k] = pairs[2 * k + 1];
        }
    }

    double* hRe = arrays[impulse].get();
    double* hIm = arrays[impulseQuadrature].get();
    vantor::kit::zero (hRe, length);
    vantor::kit::zero (hIm, length);
    const bool thresholded = thresholdDb < 0.0f;
    const double limit = (double) ((float) (binCount - 1) * (float) (binCount - 1)) * std::pow (10.0, thresholdDb / 10.0);
    for (int k = 0; k < binCount; ++k)
    {
        const double gRe = rRe[k] * mRe[k] + rIm[k] * mIm[k];
        const double gIm = rRe[k] * mIm[k] - rIm[k] * mRe[k];
        const double g = rRe[k] * rRe[k] + rIm[k] * rIm[k];
        arrays[gxyRe][k] = k >= 1 ? gRe : 0.0;
        arrays[gxyIm][k] = k >= 1 ? gIm : 0.0;
        arrays[gxx][k] = g;
        arrays[gyy][k] = mRe[k] * mRe[k] + mIm[k] * mIm[k];
        // A silent or band-limited reference gives Gxx = 0: such a bin carries no transfer
        // function, and 0 keeps Inf and NaN out of the impulse and its peak.
        if (k == 0 || (thresholded && ! (g >= limit)) || ! (g > 0.0) || ! std::isfinite (g))
            continue;
        const double re = gRe / g, im = gIm / g;
        hRe[k] = std::isfinite (re) ? re : 0.0;
        hIm[k] = std::isfinite (im) ? im : 0.0;
    }

    const bool averaging = averagers[0] != nullptr && averagers[1] != nullptr;
    if (averaging)
    {
        averagers[0]->addFrame (hRe, binCount, nullptr);
        averagers[1]->addFrame (hIm, binCount, nullptr);
    }

    if (computeInstantaneous || ! averaging)
    {
        if (! fft.inverseAnySize (hRe, hIm, length, true))
            return done (false);
        impulseValid = true;
        envelopesValid = computeEnvelopes && computeEnvelope (hRe, arrays[envelope].get(), arrays[envelopeWork].get());
        const bool onEnvelope = peakOnEnvelope && envelopesValid;
        // No peak at all (an all-zero impulse) reads as lag 0.
        int i = std::max (0, findPeakIndex (onEnvelope ? arrays[envelope].get() : hRe, length, true));
        if (i > length / 2)
            i -= length;
        peakLag = i;
        delayMs = blockRate > 0.0f ? (float) peakLag / (blockRate / 1000.0f) : 0.0f;
        notifySettingsListeners (delayMs);
    }

    if (averaging)
    {
        double* aRe = arrays[averagedImpulse].get();
        double* aIm = arrays[averagedQuadrature].get();
        vantor::kit::zero (aRe, length);
        vantor::kit::zero (aIm, length);
        const double* resultRe = averagers[0]->getResult();
        const double* resultIm = averagers[1]->getResult();
        if (resultRe != nullptr && resultIm != nullptr && averagers[0]->getResultCount() == binCount)
        {
            for (int k = 1; k < binCount; ++k)
            {
                // Bins no frame has filled hold the marker; they carry nothing.
                aRe[k] = averagers[0]->hasValueAt (k) ? resultRe[k] : 0.0;
                aIm[k] = averagers[1]->hasValueAt (k) ? resultIm[k] : 0.0;
            }
            averagedImpulseValid = fft.inverseAnySize (aRe, aIm, length, true);
            if (averagedImpulseValid && computeEnvelopes)
                envelopesValid = computeEnvelope (aRe, arrays[averagedEnvelope].get(), arrays[averagedEnvelopeWork].get()) && (envelopesValid || ! impulseValid);
        }
    }
    return done (impulseValid || averagedImpulseValid);
}
