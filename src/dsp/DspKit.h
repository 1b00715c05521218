#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <random>

/** The engine's vector and FFT kit: aligned arrays, element-wise loops, the standard
    window shapes, complex and real-input FFTs (FFTW3 underneath) and uniform random streams.

    Conventions every caller relies on:
    - Forward FFT: X[k] = sum x[j] e^(-2 pi i jk/n); inverse with e^(+2 pi i jk/n); neither
      scaled. Callers scale themselves.
    - Arrays the kit touches are best allocated with allocateAligned (64-byte aligned), so that
      transforms run on them directly without a copy.
    - Element-wise routines touch exactly the given count and are plain loops the compiler
      vectorises; they allocate nothing and are safe on any thread for arrays of that thread.
    - FFTW's planner is not thread-safe: every plan anywhere in the process is made and destroyed
      under fftSetupLock(). Executing a plan takes no lock. */
namespace vantor::kit
{
//============================================================================== memory
/** 64-byte aligned memory for count elements, or nullptr (count <= 0 or no memory). */
void* allocateAlignedBytes (size_t bytes) noexcept;
void releaseAligned (void* memory) noexcept;

template <typename T>
T* allocateAligned (int count) noexcept
{
    return count > 0 ? static_cast<T*> (allocateAlignedBytes (sizeof (T) * (size_t) count)) : nullptr;
}

/** An owned aligned array; reset() reallocates (contents undefined), never throws. */
template <typename T>
class AlignedArray
{
public:
    AlignedArray() = default;
    explicit AlignedArray (int count) noexcept { reset (count); }

    /** Holds count elements afterwards, or nothing (false) when count <= 0 or memory ran out. */
    bool reset (int count) noexcept
    {
        data.reset (allocateAligned<T> (count));
        size = data != nullptr ? count : 0;
        return data != nullptr;
    }
    void release() noexcept { data.reset(); size = 0; }

    T* get() const noexcept { return data.get(); }
    int getSize() const noexcept { return size; }
    T& operator[] (int i) const noexcept { return data.get()[i]; }
    explicit operator bool() const noexcept { return data != nullptr; }

private:
    struct Release { void operator() (T* p) const noexcept { releaseAligned (p); } };
    std::unique_ptr<T, Release> data;
    int size = 0;
};

//============================================================================== element-wise
void set (double value, double* data, int n) noexcept;
void zero (double* data, int n) noexcept;
void zero (float* data, int n) noexcept;
void copy (const double* source, double* destination, int n) noexcept;
void copy (const float* source, float* destination, int n) noexcept;
void reverse (double* data, int n) noexcept;
void reverse (const double* source, double* destination, int n) noexcept;
void multiplyByConstant (double factor, double* data, int n) noexcept;
void subtractConstant (double value, double* data, int n) noexcept;
/** data[i] *= factors[i] */
void multiply (const double* factors, double* data, int n) noexcept;
/** data[i] /= divisors[i] */
void divide (const double* divisors, double* data, int n) noexcept;

// Marks a loop to be built for AVX2 and for plain x86-64, the processor's own picked when the
// program loads. Not under the sanitizers, whose runtime is not up yet when the loader picks,
// not off x86-64, and not with clang, which refuses the AVX2 clone's four-lane vectors passed
// to the plain inline helpers (clang builds run the plain x86-64 loops).
#if defined(__x86_64__) && ! defined(__clang__) && ! defined(__SANITIZE_THREAD__) && ! defined(__SANITIZE_ADDRESS__)
 #define VANTOR_KIT_CLONES __attribute__ ((target_clones ("avx2", "default")))
#else
 #define VANTOR_KIT_CLONES
#endif

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
namespace detail
{
// Four doubles in a GCC/Clang vector, so that atan2 runs four lanes at a time without relying
// on the auto-vectoriser (which does not if-convert the division); every choice below is a
// branch-free select. The loops that use it are built twice, for AVX2 (one register) and for
// plain x86-64 (two SSE2 registers), and the processor picks at load time. Always inlined, so
// no vector crosses a call.
typedef double Double4 __attribute__ ((vector_size (32)));
typedef long long Mask4 __attribute__ ((vector_size (32)));

__attribute__ ((always_inline)) inline double absOf (double v) noexcept { return std::fabs (v); }
__attribute__ ((always_inline)) inline Double4 absOf (Double4 v) noexcept { return (Double4) ((Mask4) v & ~(Mask4) (-Double4 {})); }
__attribute__ ((always_inline)) inline bool hasSignBit (double v) noexcept { return std::signbit (v); }
__attribute__ ((always_inline)) inline double withSignOf (double magnitude, double sign) noexcept { return std::copysign (magnitude, sign); }
__attribute__ ((always_inline)) inline Double4 withSignOf (Double4 magnitude, Double4 sign) noexcept
{
    const Mask4 signBit = (Mask4) (-Double4 {});
    return (Double4) (((Mask4) magnitude & ~signBit) | ((Mask4) sign & signBit));
}
// A floating-point compare rather than an integer one (SSE2 has no 64-bit compare); true for -0.
__attribute__ ((always_inline)) inline Mask4 hasSignBit (Double4 v) noexcept { return withSignOf (Double4 {} + 1.0, v) < 0.0; }

template <typename V>
__attribute__ ((always_inline)) inline V atan2Lanes (V y, V x) noexcept
{
    // atan (u) = u Q (u^2) on |u| <= tan (pi/8); Q is a near-minimax fit of atan (sqrt z) / sqrt z
    // on 0 <= z <= tan^2 (pi/8) (made by tools/design/atan_fit.py; error 1.6e-16 relative).
    constexpr double q[] = {
        1.0,
        -0.3333333333333333,
        0.19999999999999804,
        -0.14285714285659828,
        0.11111111105155447,
        -0.09090908753500877,
        0.07692296375032143,
        -0.06666424885738255,
        0.05878928997834775,
        -0.05230454270650244,
        0.04551593220626549,
        -0.034570561981427744,
        0.016285756855221028,
    };
    const V zero = V {}, one = zero + 1.0;
    const V ax = absOf (x), ay = absOf (y);
    const auto swapped = ay > ax;
    const V big = swapped ? ay : ax;
    const V small = swapped ? ax : ay;
    // t = small / big lies in 0..1; above tan (pi/8) it is folded to (t - 1) / (t + 1) and
    // pi/4 added. Deciding before dividing leaves one division per lane (never by zero).
    const auto reduced = small > big * 0.41421356237309503;
    const V numerator = reduced ? small - big : small;
    const V denominator = reduced ? small + big : (big > zero ? big : one);
    const V u = numerator / denominator;                                    // |u| <= tan (pi/8)
    // Estrin's scheme: a short dependency chain instead of Horner's twelve steps.
    const V z = u * u, z2 = z * z, z4 = z2 * z2, z8 = z4 * z4;
    const V e0 = q[0] + q[1] * z, e1 = q[2] + q[3] * z, e2 = q[4] + q[5] * z;
    const V e3 = q[6] + q[7] * z, e4 = q[8] + q[9] * z, e5 = q[10] + q[11] * z;
    const V f0 = e0 + e1 * z2, f1 = e2 + e3 * z2, f2 = e4 + e5 * z2;
    const V p = (f0 + f1 * z4) + (f2 + q[12] * z4) * z8;
    V a = u * p + (reduced ? zero + 0.7853981633974482790 : zero);          // atan (t) <= pi/4
    a = swapped ? 1.570796326794896558 - a : a;
    a = hasSignBit (x) ? 3.141592653589793116 - a : a;
    return withSignOf (a, y);
}

// log10 (x) for finite positive normal x, four lanes at a time: x = 2^e m with m folded into
// [sqrt(1/2), sqrt(2)), ln m = 2 atanh s with s = (m - 1) / (m + 1), |s| <= 0.1716, as its odd
// series to s^17 (truncation 1e-15 relative). Only bit operations and arithmetic, so every
// step is a select or a lane operation.
__attribute__ ((always_inline)) inline Double4 log10Lanes (Double4 x) noexcept
{
    const Mask4 bits = (Mask4) x;
    const Mask4 exponentBits = (bits >> 52) & 0x7ff;
    Double4 m = (Double4) ((bits & 0x000fffffffffffffLL) | 0x3ff0000000000000LL);   // [1, 2)
    // The biased exponent as a double: placed in the mantissa of 2^52 and 2^52 taken away.
    Double4 e = (Double4) (exponentBits | 0x4330000000000000LL) - (4503599627370496.0 + 1023.0);
    const auto folded = m > 1.4142135623730951;
    m = folded ? m * 0.5 : m;
    e = folded ? e + 1.0 : e;
    const Double4 s = (m - 1.0) / (m + 1.0);
    const Double4 z = s * s, z2 = z * z, z4 = z2 * z2;
    const Double4 p0 = 1.0 + z * (1.0 / 3.0), p1 = 1.0 / 5.0 + z * (1.0 / 7.0);
    const Double4 p2 = 1.0 / 9.0 + z * (1.0 / 11.0), p3 = 1.0 / 13.0 + z * (1.0 / 15.0);
    const Double4 p = (p0 + p1 * z2) + (p2 + p3 * z2) * z4 + (1.0 / 17.0) * z4 * z4;
    const Double4 ln = e * 0.6931471805599453094 + 2.0 * s * p;
    return ln * 0.4342944819032518277;
}

// The lanes of scaledLog10: factor * log10 (|x|), zeroLevel where x is 0.
__attribute__ ((always_inline)) inline Double4 scaledLog10Lanes (Double4 x, double factor, double zeroLevel) noexcept
{
    const Double4 v = absOf (x);
    const Double4 zero {};
    // A zero lane is given 1 so that its (discarded) logarithm stays finite.
    const Double4 r = v == zero ? zero + zeroLevel : log10Lanes (v == zero ? zero + 1.0 : v) * factor;
    // Infinity stays infinite and NaN stays NaN, as the C library's logarithm has them.
    return v <= 1.7976931348623157e308 ? r : v * factor;
}

// factor * log10 (|x|) as scaledLog10Lanes has it, but without a division and for subnormal x
// too: ln m = t Q (t) with t = m - 1 on the same folded mantissa, Q a near-minimax fit of
// ln (1 + t) / t on sqrt(1/2) - 1 <= t < sqrt(2) - 1 (Chebyshev interpolation, degree 8):
// at most 1.1e-8 off in ln m, 4.5e-8 dB in 10 log10. For the per-bin frame pass, where every
// bin takes one logarithm.
__attribute__ ((always_inline)) inline Double4 quickScaledLog10Lanes (Double4 x, double factor, double zeroLevel) noexcept
{
    constexpr double q[] = { 0.9999999741310671, -0.4999999638212397, 0.333341932861348, -0.25001352185488634, 0.19955933358385677,
                             -0.16577992896969204, 0.1497740128028464, -0.14269258205119506, 0.08533313081208015 };
    const Double4 zero {};
    const Double4 v = absOf (x);
    // Subnormals are scaled by 2^54 into the normal range first.
    const auto subnormal = v < 2.2250738585072014e-308;
    const Double4 normal = subnormal ? v * 18014398509481984.0 : v;
    const Mask4 bits = (Mask4) normal;
    Double4 m = (Double4) ((bits & 0x000fffffffffffffLL) | 0x3ff0000000000000LL);   // [1, 2)
    Double4 e = (Double4) (((bits >> 52) & 0x7ff) | 0x4330000000000000LL) - (4503599627370496.0 + 1023.0);
    e = subnormal ? e - 54.0 : e;
    const auto folded = m > 1.4142135623730951;
    m = folded ? m * 0.5 : m;
    e = folded ? e + 1.0 : e;
    const Double4 t = m - 1.0, t2 = t * t, t4 = t2 * t2;
    const Double4 p0 = q[0] + q[1] * t, p1 = q[2] + q[3] * t, p2 = q[4] + q[5] * t, p3 = q[6] + q[7] * t;
    const Double4 p = (p0 + p1 * t2) + ((p2 + p3 * t2) + q[8] * t4) * t4;
    const Double4 r = (e * 0.6931471805599453094 + t * p) * (0.4342944819032518277 * factor);
    // Zero gives zeroLevel; infinity stays infinite and NaN stays NaN, as the C library's has them.
    return v == zero ? zero + zeroLevel : (v <= 1.7976931348623157e308 ? r : v * factor);
}
}
#pragma GCC diagnostic pop

/** out[i] = factor * log10 (|x[i]|), or zeroLevel where x[i] is 0; four lanes at a time,
    within 1e-14 of the C library's. For finite normal numbers (powers, magnitudes); out may be
    x. */
void scaledLog10 (const double* x, double* out, int n, double factor, double zeroLevel) noexcept;
/** One value of scaledLog10, with the C library's logarithm. */
inline double scaledLog10 (double x, double factor, double zeroLevel) noexcept
{
    return x == 0.0 ? zeroLevel : factor * std::log10 (std::fabs (x));
}

/** One value as the frame pass's quickScaledLog10Lanes gives it: factor * log10 (|x|) within
    4.5e-8 dB (factor 10) of the C library's for every double, zeroLevel where x is 0. */
double quickScaledLog10 (double x, double factor, double zeroLevel) noexcept;

/** atan2 (y, x) in radians for finite arguments, within a few units in the last place of the
    C library's and several times faster; signed zeros and quadrants as atan2 (atan2 (0, -0) is
    pi); infinities are not handled. */
inline double fastAtan2 (double y, double x) noexcept
{
    return detail::atan2Lanes (y, x);
}

/** out[i] = factor * fastAtan2 (y[i], x[i]), four lanes at a time; out may be y or x. */
void atan2Scaled (const double* y, const double* x, double* out, int n, double factor) noexcept;

/** phase[i] = atan2 (im[i], re[i]) in radians. */
void phase (const double* re, const double* im, double* phase, int n) noexcept;

/** The symmetric textbook windows over the whole array (N = n - 1 in the cosine terms),
    multiplied into data in place. Each refuses fewer than 3 points (false, data untouched). */
bool windowHann (double* data, int n) noexcept;
bool windowHamming (double* data, int n) noexcept;
bool windowBlackman (double* data, int n) noexcept;

//============================================================================== FFT
/** The process-wide lock under which every FFTW plan is made and destroyed. */
std::mutex& fftSetupLock() noexcept;

/** One planned complex transform of length n (any length) in one direction, on interleaved
    (re, im) data. Made and destroyed under fftSetupLock (the constructor and destructor take it).
    execute() is allocation-free. */
class ComplexFft
{
public:
    ComplexFft (int n, bool forward) noexcept;
    ~ComplexFft();
    ComplexFft (const ComplexFft&) = delete;
    ComplexFft& operator= (const ComplexFft&) = delete;

    bool isValid() const noexcept { return plan != nullptr; }
    int getLength() const noexcept { return length; }

    /** Transforms split input into split output: a null input counts as zeros (not both);
        outputs are multiplied by factor. Inputs and outputs may be the same arrays. */
    bool execute (const double* inRe, const double* inIm, double* outRe, double* outIm, double factor) noexcept;

    /** In-place transform of the kit's own interleaved buffer (2 n doubles). */
    double* getBuffer() const noexcept { return buffer.get(); }
    void executeOnBuffer() noexcept;

private:
    int length = 0;
    void* plan = nullptr;
    AlignedArray<double> buffer;
};

/** The forward transform of real data of length n (any length, power of two fastest): the
    n/2 + 1 non-negative-frequency bins, interleaved (re, im); the rest follow by conjugate
    symmetry. Half the work of a complex transform. Made and destroyed under fftSetupLock. */
class RealFft
{
public:
    /** inPlace: the transform leaves the bins where it read the samples (its own array,
        getBuffer()). Cheaper when that array was just written: an out-of-place transform first
        fetches an output array that is cold by the next frame among many transforms. */
    explicit RealFft (int n, bool inPlace = false) noexcept;
    ~RealFft();
    RealFft (const RealFft&) = delete;
    RealFft& operator= (const RealFft&) = delete;

    bool isValid() const noexcept { return plan != nullptr; }
    int getLength() const noexcept { return length; }

    /** Transforms n real samples; the result stays in getSpectrum() until the next call.
        Aligned input is read where it lies; other input is copied first. Allocation-free. */
    bool forward (const double* input) noexcept;
    const double* getSpectrum() const noexcept { return spectrum.get(); }

    /** In place only (null otherwise): the array (n/2 + 1 pairs) to write the n samples into
        before transformInPlace(), which leaves their bins in it (getSpectrum()). */
    double* getBuffer() noexcept { return inPlace ? spectrum.get() : nullptr; }
    bool transformInPlace() noexcept;

private:
    int length = 0;
    bool inPlace = false;
    void* plan = nullptr;
    AlignedArray<double> input, spectrum;   // input: out of place only
};

/** The inverse of RealFft: n real samples from the n/2 + 1 non-negative-frequency bins,
    interleaved (re, im), unscaled (a forward and an inverse give n times the input). The
    imaginary parts of bin 0 and, for even n, bin n/2 are ignored. Half the work of a complex
    transform. It works in place: the samples come out where the bins were, so a caller whose
    bins already lie in an array of n/2 + 1 pairs (a RealFft's) needs no array of its own.
    Made and destroyed under fftSetupLock. */
class RealInverseFft
{
public:
    explicit RealInverseFft (int n) noexcept;
    ~RealInverseFft();
    RealInverseFft (const RealInverseFft&) = delete;
    RealInverseFft& operator= (const RealInverseFft&) = delete;

    bool isValid() const noexcept { return plan != nullptr; }
    int getLength() const noexcept { return length; }

    /** The bins to fill before each inverse (n/2 + 1 pairs); inverse overwrites them. */
    double* getSpectrum() noexcept { return spectrum.get(); }
    /** The samples of the bins in getSpectrum(), each multiplied by factor, into n doubles.
        Allocation-free. */
    bool inverse (double* output, double factor) noexcept;
    /** The samples of the n/2 + 1 pairs in bins, each multiplied by factor, into the first n
        doubles of bins. Allocation-free. */
    bool inverseInPlace (double* bins, double factor) noexcept;

private:
    int length = 0;
    void* plan = nullptr;
    AlignedArray<double> spectrum;
};

//============================================================================== multirate
/** Low-pass FIR filtering with decimation of a stream that arrives in blocks: y[m] = sum
    h[k] x[m D - k], the delay line carried from one block to the next (reset() clears it).
    prepare allocates the delay line for blocks up to maxLength; process is allocation-free. */
class FirDecimator
{
public:
    bool prepare (const double* taps, int tapCount, int factor, int maxLength) noexcept;
    /** Clears the delay line: the stream starts again from silence. */
    void reset() noexcept;
    /** Filters the next count samples of the stream (count a multiple of the factor, at most
        maxLength) into count / factor outputs; output may be input. The number of outputs, or
        -1 when not prepared for this length. */
    int process (const double* input, int count, double* output) noexcept;

private:
    AlignedArray<double> reversedTaps;   // h[tapCount - 1 - j]: a block's outputs are dot products
    int tapCount = 0, factor = 1, maxLength = 0;
    AlignedArray<double> line;           // the last tapCount - 1 samples, then the block
};

/** The newest capacity samples of a stream, readable as one contiguous block (every sample is
    stored twice, capacity apart); silence before the first samples. prepare allocates; the
    rest is allocation-free. */
class SampleHistory
{
public:
    bool prepare (int capacity) noexcept;
    void clear() noexcept;
    /** Appends count samples; of more than capacity only the newest are kept. */
    void push (const double* samples, int count) noexcept;
    /** The newest count (at most capacity) samples, oldest first. */
    const double* newest (int count) const noexcept { return storage.get() + writeIndex + capacity - count; }
    int getCapacity() const noexcept { return capacity; }

private:
    AlignedArray<double> storage;
    int capacity = 0, writeIndex = 0;
};

/** The sum of a[i] b[i]; four lanes at a time. */
double dot (const double* a, const double* b, int n) noexcept;

//============================================================================== random
/** A Mersenne Twister MT19937 stream of uniform doubles. Not shared between threads. */
class UniformRandomStream
{
public:
    explicit UniformRandomStream (uint32_t seed) noexcept : engine (seed) {}
    /** n values uniformly distributed in [low, high). */
    void fill (double* out, int n, double low, double high) noexcept;

private:
    std::mt19937 engine;
};
}
