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
    for (auto which : { impulse, averagedImpulse })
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
    realInverse.reset (new (std::nothrow) vantor::kit::RealInverseFft (length));
    bool ok = realForward != nullptr && realForward->isValid() && realInverse != nullptr && realInverse->isValid()
              && fft.initDftiDescriptor (length, true) && fft.initDftiDescriptor (length, false);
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
        realInverse.reset();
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
    if (! prepareArrays() || ! blocksPushed)
    {
        impulseValid = averagedImpulseValid = envelopesValid = false;
        return false;
    }
    return computeFrom (arrays[referenceBlock].get(), arrays[measurementBlock].get());
}

bool CMathModuleImpulseResponse::computeImpulse (const double* reference, const double* measurement, int count, float rate, int bits)
{
    const juce::ScopedLock sl (lock);
    if (reference == nullptr || measurement == nullptr || count <= 0 || ! (rate > 0.0f) || bits <= 0 || ! prepareArrays()
        || count < length)
    {
        impulseValid = averagedImpulseValid = envelopesValid = false;
        return false;
    }
    blockRate = rate;
    blockBitDepth = bits;
    sampleRate.store (rate);
    bitDepth.store (bits);
    return computeFrom (reference, measurement);
}

// One-sided bins k = 0 .. n/2 give the same real part through the real inverse as through a
// complex one when every bin but 0 and (even n) n/2 counts twice: its conjugate twin.
void CMathModuleImpulseResponse::realImpulse (const double* re, const double* im, int binCount, double* out)
{
    double* bins = realInverse->getSpectrum();
    for (int k = 0; k < binCount; ++k)
    {
        bins[2 * k] = re[k];
        bins[2 * k + 1] = im[k];
    }
    if (length % 2 == 0)
    {
        bins[2 * (binCount - 1)] *= 2.0;
        bins[2 * (binCount - 1) + 1] = 0.0;
    }
    // Half the complex inverse's scale (2 / n) undoes the doubled bins.
    realInverse->inverse (out, 0.5 * (double) (2.0f / (float) length));
}

// Under the lock, after prepareArrays.
bool CMathModuleImpulseResponse::computeFrom (const double* reference, const double* measurement)
{
    computing = true;
    impulseValid = averagedImpulseValid = envelopesValid = false;
    const auto done = [this] (bool result) { computing = false; return result; };

    const bool referenceDropped = isFrameDropped (reference, length, referenceName, referenceChannel, referenceFault);
    const bool measurementDropped = isFrameDropped (measurement, length, measurementName, measurementChannel, measurementFault);
    if (referenceDropped || measurementDropped)
        return done (false);

    const int binCount = (int) ((double) length * 0.5 + 1.0);
    // The reference's spectrum, then H in the same bins.
    double* hRe = arrays[spectrumRe].get();
    double* hIm = arrays[spectrumIm].get();
    // Windowed copies: the blocks stay as they came (pushed ones serve the next compute).
    const double* weights = window.coefficientsFor (length);
    double* windowed = arrays[envelopeWork].get();
    const auto transform = [&] (const double* block)
    {
        if (weights != nullptr)
            for (int i = 0; i < length; ++i)
                windowed[i] = block[i] * weights[i];
        else
            vantor::kit::copy (block, windowed, length);
        return realForward->forward (windowed);
    };
    if (! transform (reference))
        return done (false);
    const double* pairs = realForward->getSpectrum();
    for (int k = 0; k < binCount; ++k)
    {
        hRe[k] = pairs[2 * k];
        hIm[k] = pairs[2 * k + 1];
    }
    // The measurement's bins are read where the transform leaves them.
    if (! transform (measurement))
        return done (false);
    const double* m = realForward->getSpectrum();

    const bool thresholded = thresholdDb < 0.0f;
    const double limit = (double) ((float) (binCount - 1) * (float) (binCount - 1)) * std::pow (10.0, thresholdDb / 10.0);
    for (int k = 0; k < binCount; ++k)
    {
        const double rRe = hRe[k], rIm = hIm[k], mRe = m[2 * k], mIm = m[2 * k + 1];
        const double gRe = rRe * mRe + rIm * mIm;
        const double gIm = rRe * mIm - rIm * mRe;
        const double g = rRe * rRe + rIm * rIm;
        hRe[k] = hIm[k] = 0.0;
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
        double* instantaneous = arrays[impulse].get();
        realImpulse (hRe, hIm, binCount, instantaneous);
        impulseValid = true;
        envelopesValid = computeEnvelopes && computeEnvelope (instantaneous, arrays[envelope].get(), arrays[envelopeWork].get());
        const bool onEnvelope = peakOnEnvelope && envelopesValid;
        // No peak at all (an all-zero impulse) reads as lag 0.
        int i = std::max (0, findPeakIndex (onEnvelope ? arrays[envelope].get() : instantaneous, length, true));
        if (i > length / 2)
            i -= length;
        peakLag = i;
        delayMs = blockRate > 0.0f ? (float) peakLag / (blockRate / 1000.0f) : 0.0f;
        notifySettingsListeners (delayMs);
    }

    if (averaging)
    {
        const double* resultRe = averagers[0]->getResult();
        const double* resultIm = averagers[1]->getResult();
        if (resultRe != nullptr && resultIm != nullptr && averagers[0]->getResultCount() == binCount)
        {
            // Bins no frame has filled hold the marker; they carry nothing.
            hRe[0] = hIm[0] = 0.0;
            for (int k = 1; k < binCount; ++k)
            {
                hRe[k] = averagers[0]->hasValueAt (k) ? resultRe[k] : 0.0;
                hIm[k] = averagers[1]->hasValueAt (k) ? resultIm[k] : 0.0;
            }
            double* averaged = arrays[averagedImpulse].get();
            realImpulse (hRe, hIm, binCount, averaged);
            averagedImpulseValid = true;
            if (computeEnvelopes)
                envelopesValid = computeEnvelope (averaged, arrays[averagedEnvelope].get(), arrays[averagedEnvelopeWork].get()) && (envelopesValid || ! impulseValid);
        }
    }
    return done (impulseValid || averagedImpulseValid);
}
