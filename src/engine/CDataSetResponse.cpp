/*
 * Keeps the result arrays in one table indexed by Slot and turns the averaged, windowed and part
 * flags into a slot, so filling and reading reach the same array. The buffer getters allocate on
 * demand; the const getters and copyOut never do, so an unfilled array reads as null or a refusal.
 * setImpulseLength has to precede filling the impulse arrays, which take their size from it.
 * readerLock covers the phase scratch arrays and the time axis, not the result arrays.
 */
#include "engine/CDataSetResponse.h"

#include "dsp/ISmoothing.h"
#include "dsp/IWeighting.h"

namespace
{
constexpr double degreesPerRadian = 57.29577951308232;
}

CDataSetResponse::CDataSetResponse (const juce::String& reference, int referenceChannelIndex,
                                    const juce::String& measurement, int measurementChannelIndex, int bins)
    : CDataSet (reference, referenceChannelIndex, measurement, measurementChannelIndex, bins)
{
}

CDataSetResponse::Slot CDataSetResponse::magnitudeSlot (bool averaged, bool windowed) noexcept
{
    if (averaged)
        return windowed ? averagedWindowedMagnitudeDb : averagedMagnitudeDb;
    return windowed ? windowedMagnitudeDb : magnitudeDb;
}

CDataSetResponse::Slot CDataSetResponse::partSlot (bool averaged, bool windowed, bool imaginary) noexcept
{
    if (averaged)
    {
        if (windowed)
            return imaginary ? averagedWindowedIm : averagedWindowedRe;
        return imaginary ? averagedIm : averagedRe;
    }
    if (windowed)
        return imaginary ? windowedIm : windowedRe;
    return imaginary ? im : re;
}

double* CDataSetResponse::buffer (Slot slot) noexcept
{
    const int length = (slot == impulse || slot == impulseAux) ? impulseLength : binCount;
    // length matters only while the slot is empty: an existing array comes back with its old
    // contents, neither resized nor zeroed again, so setImpulseLength has to release the impulse
    // slots.
    return allocateOnFirstUse (arrays[slot], length);
}

double* CDataSetResponse::getMagnitudeBuffer (bool averaged, bool windowed) noexcept
{
    return buffer (magnitudeSlot (averaged, windowed));
}

double* CDataSetResponse::getRealBuffer (bool averaged, bool windowed) noexcept
{
    return buffer (partSlot (averaged, windowed, false));
}

double* CDataSetResponse::getImagBuffer (bool averaged, bool windowed) noexcept
{
    return buffer (partSlot (averaged, windowed, true));
}

double* CDataSetResponse::getCoherenceBuffer() noexcept
{
    return buffer (coherence);
}

double* CDataSetResponse::getSpectrumBuffer (bool reference, bool imaginary) noexcept
{
    if (reference)
        return buffer (imaginary ? referenceIm : referenceRe);
    return buffer (imaginary ? measurementIm : measurementRe);
}

double* CDataSetResponse::getImpulseBuffer (bool auxiliary) noexcept
{
    return buffer (auxiliary ? impulseAux : impulse);
}

const double* CDataSetResponse::getMagnitude (bool averaged, bool windowed) const noexcept
{
    return arrays[magnitudeSlot (averaged, windowed)].get();
}

const double* CDataSetResponse::getPart (bool averaged, bool windowed, bool imaginary) const noexcept
{
    return arrays[partSlot (averaged, windowed, imaginary)].get();
}

const double* CDataSetResponse::getCoherence() const noexcept
{
    return arrays[coherence].get();
}

bool CDataSetResponse::copyOut (Slot slot, double* out, int n, int length) const noexcept
{
    const auto* source = arrays[slot].get();
    if (out == nullptr || source == nullptr || n < 1 || n > length)
        return false;
    vantor::kit::copy (source, out, n);
    return true;
}

bool CDataSetResponse::copyMagnitude (double* out, int n, bool averaged, bool windowed, IWeighting* weighting, ISmoothing* smoothing)
{
    if (! copyOut (magnitudeSlot (averaged, windowed), out, n, binCount))
        return false;
    // Both steps work on the caller's copy, so the stored magnitude stays unweighted and
    // unsmoothed. The order counts: smoothing sees the weighted values.
    if (weighting != nullptr)
        weighting->applyToArray (out, n);
    if (smoothing != nullptr)
        smoothing->smooth (out, n);
    return true;
}

int CDataSetResponse::copyPhase (double* out, int n, bool averaged, bool windowed, ISmoothing* smoothing)
{
    const auto* real = arrays[partSlot (averaged, windowed, false)].get();
    const auto* imag = arrays[partSlot (averaged, windowed, true)].get();
    if (out == nullptr || real == nullptr || imag == nullptr || n < 1 || n > binCount)
        return 0;

    if (smoothing == nullptr)
    {
        vantor::kit::atan2Scaled (imag, real, out, n, degreesPerRadian);
        return n;
    }

    // work0 and work1 are shared by the readers of the record, so the lock is held until the phase
    // is written; a second caller would otherwise overwrite them midway.
    const std::lock_guard<std::mutex> sl (readerLock);
    auto* smoothRe = allocateOnFirstUse (arrays[work0], binCount);
    auto* smoothIm = allocateOnFirstUse (arrays[work1], binCount);
    if (smoothRe == nullptr || smoothIm == nullptr)
        return 0;
    vantor::kit::copy (real, smoothRe, n);
    vantor::kit::copy (imag, smoothIm, n);
    // Smoothing the parts instead of the angles avoids the wrap at 180 degrees: 179 and -179
    // average to 0 as angles, while equal-length vectors at those angles average to one pointing
    // at 180.
    smoothing->smooth (smoothRe, n);
    smoothing->smooth (smoothIm, n);
    vantor::kit::atan2Scaled (smoothIm, smoothRe, out, n, degreesPerRadian);
    return n;
}

bool CDataSetResponse::copyRealPart (double* out, int n, bool averaged) const noexcept
{
    return copyOut (partSlot (averaged, false, false), out, n, binCount);
}

bool CDataSetResponse::copyImagPart (double* out, int n, bool averaged) const noexcept
{
    return copyOut (partSlot (averaged, false, true), out, n, binCount);
}

bool CDataSetResponse::copyCoherence (double* out, int n) const noexcept
{
    return copyOut (coherence, out, n, binCount);
}

bool CDataSetResponse::copyImpulse (double* out, int n) const noexcept
{
    return copyOut (impulse, out, n, impulseLength);
}

bool CDataSetResponse::copyImpulseAux (double* out, int n) const noexcept
{
    return copyOut (impulseAux, out, n, impulseLength);
}

bool CDataSetResponse::copyTimeAxis (float* out, int n)
{
    // The negated comparison refuses a NaN rate as well.
    if (out == nullptr || n < 1 || n > impulseLength || ! (sampleRate > 0.0f))
        return false;

    const std::lock_guard<std::mutex> sl (readerLock);
    // The axis is built for the whole impulseLength, so later calls with a larger n can reuse it.
    // sampleRate has to be final before the first call, since only a new impulse length marks the
    // axis dirty.
    if (timeAxisDirty || ! timeAxis)
    {
        if (allocateOnFirstUse (timeAxis, impulseLength) == nullptr)
            return false;
        // At 48000 Hz, i = 48 gives 48 * 1000 / 48000 = 1 ms.
        for (int i = 0; i < impulseLength; ++i)
            timeAxis[i] = (float) i * 1000.0f / sampleRate;
        timeAxisDirty = false;
    }
    vantor::kit::copy (timeAxis.get(), out, n);
    return true;
}

void CDataSetResponse::setImpulseLength (int n)
{
    n = std::max (0, n);
    if (n == impulseLength)
        return;
    const std::lock_guard<std::mutex> sl (readerLock);
    impulseLength = n;
    // Pointers taken earlier from getImpulseBuffer end here; its next call allocates zeroed arrays
    // of the new length.
    arrays[impulse].release();
    arrays[impulseAux].release();
    timeAxis.release();
    timeAxisDirty = true;
}

bool CDataSetResponse::getBinMask (int bin, bool averaged) const noexcept
{
    const auto& mask = averaged ? averagedMask : thresholdMask;
    if (! mask || bin < 0 || bin >= binCount)
        return true;
    return mask[bin] != 0;
}

void CDataSetResponse::setBinMask (int bin, bool averaged, bool value) noexcept
{
    if (bin < 0 || bin >= binCount)
        return;
    // When the mask cannot be allocated the value is dropped, and getBinMask goes on reading 1.
    if (uint8_t* mask = getMaskBuffer (averaged))
        mask[bin] = value ? 1 : 0;
}

uint8_t* CDataSetResponse::getMaskBuffer (bool averaged) noexcept
{
    auto& mask = averaged ? averagedMask : thresholdMask;
    if (! mask)
    {
        if (! mask.reset (binCount))
            return nullptr;
        // Starting at 1 matches what getBinMask reports for an absent mask; the zero fill of
        // allocateOnFirstUse would blank the bins not set yet.
        std::fill (mask.get(), mask.get() + binCount, (uint8_t) 1);
    }
    return mask.get();
}

void CDataSetResponse::releaseAveraged() noexcept
{
    // The newest frame's arrays, the coherence and thresholdMask stay; pointers to the released
    // arrays are no longer valid.
    for (const auto slot : { averagedMagnitudeDb, averagedWindowedMagnitudeDb, averagedRe, averagedIm, averagedWindowedRe, averagedWindowedIm })
        arrays[slot].release();
    averagedMask.release();
}
