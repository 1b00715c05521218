#include "engine/CMathModuleImpulseResponse.h"

#include "dsp/NumericHelpers.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>
#include <tuple>

// The four-lane loop is built for AVX2 and for plain x86-64; its vectors never cross a call.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace
{
// A reference bin this far below the frame's strongest is silent, not a divisor: what a 24-bit
// converter's noise leaves in a bin lies above it, what single-precision rounding leaves in a
// bin the signal has nothing in (175 dB and more below the strongest) lies below it. A
// reference taken digitally from the generator's periodic noise has its Nyquist bin at
// rounding level, and whatever the measurement held there (its noise, a glitch of a late audio
// cycle), divided by it, swamped the whole impulse.
constexpr double silentBelowStrongest = 1.0e-15;   // -150 dB

// One bin of H = Gxy / Gxx from the reference's bin (rRe, rIm) and the measurement's. A silent
// or band-limited reference gives Gxx = 0 or a rounding residue: such a bin (one under the
// floor, which also holds the threshold when one is set) carries no transfer function, and 0
// keeps Inf and NaN out of the impulse and its peak.
__attribute__ ((always_inline)) inline void transferBin (double rRe, double rIm, double mRe, double mIm, double& hRe, double& hIm,
                                                         double floor) noexcept
{
    const double gRe = rRe * mRe + rIm * mIm;
    const double gIm = rRe * mIm - rIm * mRe;
    const double g = rRe * rRe + rIm * rIm;
    hRe = hIm = 0.0;
    if (! (g >= floor) || ! (g > 0.0) || ! std::isfinite (g))
        return;
    const double re = gRe / g, im = gIm / g;
    hRe = std::isfinite (re) ? re : 0.0;
    hIm = std::isfinite (im) ? im : 0.0;
}

// transferBin over bins 1 .. binCount - 1 (bin 0 becomes 0), four bins at a time with the same
// arithmetic lane by lane; r, m and h hold their bins as (re, im) pairs.
VANTOR_KIT_CLONES
void transferBins (const double* r, const double* m, double* h, int binCount, double floor) noexcept
{
    using vantor::kit::detail::absOf;
    using vantor::kit::detail::Double4;
    using vantor::kit::detail::Mask4;
    h[0] = h[1] = 0.0;
    const Double4 floors = Double4 {} + floor;
    int k = 1;
    // One vector a load and a store: a pair of vectors copied through an array went through
    // the stack in halves, and each whole-vector load of them waited on those stores.
    const auto load = [] (const double* p)
    {
        Double4 v;
        std::memcpy (&v, p, sizeof (v));
        return v;
    };
    const auto store = [] (double* p, Double4 v) { std::memcpy (p, &v, sizeof (v)); };
    for (; k + 4 <= binCount; k += 4)
    {
        const Double4 r0 = load (r + 2 * k), r1 = load (r + 2 * k + 4);
        const Double4 m0 = load (m + 2 * k), m1 = load (m + 2 * k + 4);
        const Double4 rRe = __builtin_shufflevector (r0, r1, 0, 2, 4, 6);
        const Double4 rIm = __builtin_shufflevector (r0, r1, 1, 3, 5, 7);
        const Double4 mRe = __builtin_shufflevector (m0, m1, 0, 2, 4, 6);
        const Double4 mIm = __builtin_shufflevector (m0, m1, 1, 3, 5, 7);
        const Double4 gRe = rRe * mRe + rIm * mIm;
        const Double4 gIm = rRe * mIm - rIm * mRe;
        const Double4 g = rRe * rRe + rIm * rIm;
        const Mask4 usable = (g >= floors) & (g > 0.0) & (absOf (g) <= DBL_MAX);
        const Double4 divisor = usable ? g : Double4 {} + 1.0;
        const Double4 re = gRe / divisor, im = gIm / divisor;
        const Double4 zero {};
        const Double4 outRe = (usable & (absOf (re) <= DBL_MAX)) ? re : zero;
        const Double4 outIm = (usable & (absOf (im) <= DBL_MAX)) ? im : zero;
        store (h + 2 * k, __builtin_shufflevector (outRe, outIm, 0, 4, 1, 5));
        store (h + 2 * k + 4, __builtin_shufflevector (outRe, outIm, 2, 6, 3, 7));
    }
    for (; k < binCount; ++k)
        transferBin (r[2 * k], r[2 * k + 1], m[2 * k], m[2 * k + 1], h[2 * k], h[2 * k + 1], floor);
}

// The largest power re^2 + im^2 of bins 0 .. binCount - 1 ((re, im) pairs), four bins at a
// time with the same arithmetic lane by lane; a NaN is passed over, as std::max has it.
VANTOR_KIT_CLONES
double strongestPower (const double* bins, int binCount) noexcept
{
    using vantor::kit::detail::Double4;
    Double4 lanes {};
    int k = 0;
    for (; k + 4 <= binCount; k += 4)
    {
        Double4 b0, b1;
        std::memcpy (&b0, bins + 2 * k, sizeof (b0));
        std::memcpy (&b1, bins + 2 * k + 4, sizeof (b1));
        const Double4 re = __builtin_shufflevector (b0, b1, 0, 2, 4, 6);
        const Double4 im = __builtin_shufflevector (b0, b1, 1, 3, 5, 7);
        const Double4 g = re * re + im * im;
        lanes = lanes < g ? g : lanes;
    }
    double strongest = 0.0;
    for (int lane = 0; lane < 4; ++lane)
        strongest = std::max (strongest, lanes[lane]);
    for (; k < binCount; ++k)
        strongest = std::max (strongest, bins[2 * k] * bins[2 * k] + bins[2 * k + 1] * bins[2 * k + 1]);
    return strongest;
}
}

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
    if (arrays[averagedImpulse])
        vantor::kit::zero (arrays[averagedImpulse].get(), length);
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
    impulseValid = averagedImpulseValid = envelopesValid = false;   // the instantaneous one lay in a transform's array
    bool ok = true;
    for (auto& transform : forward)
    {
        transform.reset (new (std::nothrow) vantor::kit::RealFft (length, true));
        ok = ok && transform != nullptr && transform->isValid();
    }
    realInverse.reset (new (std::nothrow) vantor::kit::RealInverseFft (length));
    ok = ok && realInverse != nullptr && realInverse->isValid() && fft.initDftiDescriptor (length, true)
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
        for (auto& transform : forward)
            transform.reset();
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
    return impulseValid ? forward[1]->getBuffer() : nullptr;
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

double* CMathModuleImpulseResponse::getWindowedBlock (bool reference)
{
    const juce::ScopedLock sl (lock);
    if (! prepareArrays())
        return nullptr;
    if (! reference)
        impulseValid = false;   // the instantaneous impulse lies in that array
    return forward[reference ? 0 : 1]->getBuffer();
}

const double* CMathModuleImpulseResponse::getWindowWeights()
{
    const juce::ScopedLock sl (lock);
    return prepareArrays() ? window.coefficientsFor (length) : nullptr;
}

bool CMathModuleImpulseResponse::computeWindowedImpulse (float rate, int bits)
{
    const juce::ScopedLock sl (lock);
    impulseValid = averagedImpulseValid = envelopesValid = false;
    if (! (rate > 0.0f) || bits <= 0 || ! prepareArrays())
        return false;
    blockRate = rate;
    blockBitDepth = bits;
    sampleRate.store (rate);
    bitDepth.store (bits);
    computing = true;
    const bool valid = impulseOfWindowedBlocks();
    computing = false;
    return valid;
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
    invertBins (bins, binCount, out);
}

void CMathModuleImpulseResponse::invertBins (double* bins, int binCount, double* out)
{
    if (length % 2 == 0)
    {
        bins[2 * (binCount - 1)] *= 2.0;
        bins[2 * (binCount - 1) + 1] = 0.0;
    }
    // Half the complex inverse's scale (2 / n) undoes the doubled bins.
    const double factor = 0.5 * (double) (2.0f / (float) length);
    if (out != nullptr)
        realInverse->inverse (out, factor);
    else
        realInverse->inverseInPlace (bins, factor);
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

    // Windowed copies into the transforms' own arrays: the blocks stay as they came (pushed
    // ones serve the next compute).
    const double* weights = window.coefficientsFor (length);
    const double* blocks[2] = { reference, measurement };
    for (int side = 0; side < 2; ++side)
    {
        double* windowed = forward[side]->getBuffer();
        if (weights != nullptr)
            for (int i = 0; i < length; ++i)
                windowed[i] = blocks[side][i] * weights[i];
        else
            vantor::kit::copy (blocks[side], windowed, length);
    }
    return done (impulseOfWindowedBlocks());
}

// Under the lock, with both windowed blocks in the transforms' arrays.
bool CMathModuleImpulseResponse::impulseOfWindowedBlocks()
{
    if (! forward[0]->transformInPlace() || ! forward[1]->transformInPlace())
        return false;

    const int binCount = (int) ((double) length * 0.5 + 1.0);
    const double* reference = forward[0]->getSpectrum();
    const double silent = strongestPower (reference, binCount) * silentBelowStrongest;
    const double limit = (double) ((float) (binCount - 1) * (float) (binCount - 1)) * std::pow (10.0, thresholdDb / 10.0);
    // H replaces the measurement's bins one by one and the impulse then comes out in the same
    // array (its real and imaginary parts apart only for the averagers): among many modules
    // every other array would be cold by the next frame.
    double* h = forward[1]->getBuffer();
    transferBins (reference, h, h, binCount, thresholdDb < 0.0f ? std::max (limit, silent) : silent);

    double* hRe = arrays[spectrumRe].get();
    double* hIm = arrays[spectrumIm].get();
    const bool averaging = averagers[0] != nullptr && averagers[1] != nullptr;
    if (averaging)
    {
        for (int k = 0; k < binCount; ++k)
        {
            hRe[k] = h[2 * k];
            hIm[k] = h[2 * k + 1];
        }
        averagers[0]->addFrame (hRe, binCount, nullptr);
        averagers[1]->addFrame (hIm, binCount, nullptr);
    }

    if (computeInstantaneous || ! averaging)
    {
        invertBins (h, binCount, nullptr);
        const double* instantaneous = h;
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
    return impulseValid || averagedImpulseValid;
}
