#pragma once

#include "dsp/DspKit.h"

#include <memory>

/** The engine's FFT wrapper: power-of-two complex transforms on separate real and imaginary
    arrays, the forward transform of a real block, and complex transforms of any length.

    Forward: X[k] = sum x[j] e^(-2 pi i jk/n); inverse with e^(+2 pi i jk/n). With scale the
    result is multiplied by 2/n (held as a float) in either direction, so that with a window of
    unit mean square the bins a sine of amplitude A occupies add up to A^2 in power. With
    powerPhase (forward only) the real output holds re^2 + im^2 and the imaginary output the
    phase in degrees.

    Use: set up each direction once per length (initIppSpec for power-of-two lengths,
    initDftiDescriptor for any length; they plan FFTW under the process-wide set-up lock and
    may take a fraction of a second for a new length), then transform as often as needed: the
    transforms allocate nothing, take no lock and fail (false, outputs untouched) for a length
    other than the one set up. A transform is cheapest on 64-byte aligned arrays
    (vantor::kit::allocateAligned); others are copied. One thread at a time per object. */
class CFFT
{
public:
    CFFT() noexcept;
    ~CFFT();
    CFFT (const CFFT&) = delete;
    CFFT& operator= (const CFFT&) = delete;

    /** Sets up one direction of the power-of-two transform of length n; false (nothing
        changed) when n is not a power of two, false with that direction freed when planning
        fails. */
    bool initIppSpec (int n, bool forward) noexcept;
    /** Sets up one direction of the any-length transform of length n (> 0). */
    bool initDftiDescriptor (int n, bool forward) noexcept;

    /** Grows the four work arrays to at least n and zeroes them over their whole capacity;
        on a failed allocation all four are freed and the result is false. */
    bool ensureBuffers (int n) noexcept;
    void freeBuffers() noexcept;

    /** Power-of-two complex transform in place; a null re or im means a work array (zeros). */
    bool transformInPlace (bool forward, double* re, double* im, int n, bool scale, bool powerPhase) noexcept;

    /** Forward transform of n real samples into n complex bins (the upper half mirrors the
        lower by conjugate symmetry). Null arrays mean work arrays (a null input is zeros).
        Needs initIppSpec (n, true). */
    bool forward (const double* input, double* outRe, double* outIm, int n, bool scale, bool powerPhase) noexcept;

    /** Any-length complex transform; a null input array counts as zeros (at least one must
        be given); null outputs mean work arrays. Inputs and outputs may coincide. */
    bool transformAnySize (bool forward, const double* inRe, const double* inIm,
                           double* outRe, double* outIm, int n, bool scale, bool powerPhase) noexcept;
    /** transformAnySize backwards with the outputs equal to the inputs. */
    bool inverseAnySize (double* re, double* im, int n, bool scale) noexcept;

private:
    struct Direction
    {
        std::unique_ptr<vantor::kit::ComplexFft> fft;
        float scale = 0.0f;
    };

    bool growBuffers (int n) noexcept;
    double* workOrZeros (int index, int n) noexcept;
    void finishForward (const double* half, double* outRe, double* outIm, int n, double factor, bool powerPhase) noexcept;

    vantor::kit::AlignedArray<double> work[4];
    int capacity = 0;

    Direction powerOfTwo[2], anySize[2];            // [0] inverse, [1] forward
    std::unique_ptr<vantor::kit::RealFft> realForward;
};

/** log2 n when n is a power of two, else 0. */
int log2OfPowerOfTwo (int n) noexcept;

/** power = re^2 + im^2 and phase = 57.29577951308232 atan2 (im', re) per element, where im'
    is im or, for an im of exactly 0, -2.225073858507202e-308 (so (-1, 0) gives -180 and
    (0, 0) gives -90). Either output may be null (not both) and may be an input array. */
bool powerAndPhase (const double* re, const double* im, double* power, double* phaseDeg, int n) noexcept;

/** re = magnitude cos (phase), im = magnitude sin (phase), phase in degrees; either output
    may be null (not both). */
bool polarToCartesian (const double* magnitude, const double* phaseDeg, double* re, double* im, int n) noexcept;
