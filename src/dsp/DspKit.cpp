/*
 * Carries out the kit's array arithmetic, window shapes, FFTs and block-wise filtering, with FFTW
 * doing the transforms. The three transform classes plan once in the constructor under one
 * process-wide lock and later run that plan without locking; a failed allocation or plan leaves a
 * null plan, which the methods returning bool answer with false. FirDecimator and SampleHistory
 * need a successful prepare first and then carry a stream across blocks, one by keeping old
 * samples in front of the new block, the other by storing each sample twice. The vector loops take
 * whole groups of lanes and finish the remainder one value at a time.
 */
#include "dsp/DspKit.h"

#include <fftw3.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>


// The four-lane helpers are always inlined, so the vector-ABI note about AVX arguments never
// applies to a real call.
#pragma GCC diagnostic ignored "-Wpsabi"
namespace vantor::kit
{
namespace
{
// std::mutex has a constexpr constructor: the lock exists before any dynamic initialiser runs.
std::mutex setupLock;

constexpr size_t alignment = 64;

// FFTW_MEASURE finds the fastest algorithm but may time many candidates; the limit keeps a
// set-up (made under the process-wide lock) short. Plans of a size already measured come
// from the process's accumulated wisdom at once.
constexpr double planningTimeLimitSeconds = 0.25;
// FFTW's buffered algorithms take a scratch block from the heap on every execution (most
// lengths other than small powers of two choose one, e.g. 360, 750, 900 or 8192 complex
// points); without them an execution never allocates, so a transform may run on the
// real-time path.
constexpr unsigned planFlags = FFTW_MEASURE | FFTW_NO_BUFFERING;

// Accepts null, which is what a transform holds when its constructor gave up, and then takes no
// lock. The destructors call this in their body, so the plan goes before the array it was planned
// on.
void destroyPlan (void* plan) noexcept
{
    if (plan == nullptr)
        return;
    std::lock_guard<std::mutex> lock (setupLock);
    fftw_destroy_plan (static_cast<fftw_plan> (plan));
}

// Calls w with the angle 2 pi i / (n - 1), so the first and last points are both ends of a full
// period. For n = 5 the angles are 0, pi/2, pi, 3 pi/2 and 2 pi, which gives Hann factors of 0,
// 0.5, 1, 0.5 and 0.
template <typename Window>
bool applyCosineWindow (double* data, int n, Window&& w) noexcept
{
    // One point would divide by n - 1 = 0, and two points would both fall on the ends, where a
    // Hann window is zero.
    if (data == nullptr || n < 3)
        return false;
    const double step = 2.0 * M_PI / (double) (n - 1);
    for (int i = 0; i < n; ++i)
        data[i] *= w (step * i);
    return true;
}
}

void* allocateAlignedBytes (size_t bytes) noexcept
{
    if (bytes == 0)
        return nullptr;
    // aligned_alloc expects a size that is a multiple of the alignment, so the request is rounded
    // up: 100 bytes give 163 / 64 = 2 blocks, that is 128 bytes.
    const size_t rounded = (bytes + alignment - 1) / alignment * alignment;
    return std::aligned_alloc (alignment, rounded);
}

void releaseAligned (void* memory) noexcept
{
    std::free (memory);
}

void set (double value, double* data, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        data[i] = value;
}

void zero (double* data, int n) noexcept
{
    // A negative n would turn into a huge size_t, so it is stopped here along with 0.
    if (n > 0)
        std::memset (data, 0, sizeof (double) * (size_t) n);
}

void zero (float* data, int n) noexcept
{
    if (n > 0)
        std::memset (data, 0, sizeof (float) * (size_t) n);
}

void copy (const double* source, double* destination, int n) noexcept
{
    // memmove rather than memcpy, so the two ranges may overlap.
    if (n > 0 && source != destination)
        std::memmove (destination, source, sizeof (double) * (size_t) n);
}

void copy (const float* source, float* destination, int n) noexcept
{
    if (n > 0 && source != destination)
        std::memmove (destination, source, sizeof (float) * (size_t) n);
}

void reverse (double* data, int n) noexcept
{
    for (int i = 0, j = n - 1; i < j; ++i, --j)
    {
        const double t = data[i];
        data[i] = data[j];
        data[j] = t;
    }
}

void reverse (const double* source, double* destination, int n) noexcept
{
    // The arrays must be separate: with source equal to destination, the second half would read
    // values the first half has already overwritten. The one-array overload swaps pairs instead.
    for (int i = 0; i < n; ++i)
        destination[i] = source[n - 1 - i];
}

void multiplyByConstant (double factor, double* data, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        data[i] *= factor;
}

void subtractConstant (double value, double* data, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        data[i] -= value;
}

void multiply (const double* factors, double* data, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        data[i] *= factors[i];
}

void divide (const double* divisors, double* data, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        data[i] /= divisors[i];
}

VANTOR_KIT_CLONES
void scaledLog10 (const double* x, double* out, int n, double factor, double zeroLevel) noexcept
{
    using detail::Double4;
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        // Loading through memcpy asks for no alignment of x or out. The group is read completely
        // before its results are stored, so out may be x itself.
        Double4 v;
        std::memcpy (&v, x + i, sizeof (v));
        const Double4 r = detail::scaledLog10Lanes (v, factor, zeroLevel);
        std::memcpy (out + i, &r, sizeof (r));
    }
    // The last one to three values go through the C library's logarithm, so the same input may
    // differ in its final digits depending on its position in the array.
    for (; i < n; ++i)
        out[i] = scaledLog10 (x[i], factor, zeroLevel);
}

double quickScaledLog10 (double x, double factor, double zeroLevel) noexcept
{
    // Spreads x over four lanes and keeps the first, so a single value follows the same formula as
    // the four-lane pass.
    return detail::quickScaledLog10Lanes (detail::Double4 {} + x, factor, zeroLevel)[0];
}

VANTOR_KIT_CLONES
void atan2Scaled (const double* y, const double* x, double* out, int n, double factor) noexcept
{
    using detail::Double4;
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        Double4 vy, vx;
        std::memcpy (&vy, y + i, sizeof (vy));
        std::memcpy (&vx, x + i, sizeof (vx));
        const Double4 r = detail::atan2Lanes (vy, vx) * factor;
        std::memcpy (out + i, &r, sizeof (r));
    }
    // fastAtan2 is the same template with one lane, so the tail follows the same steps as the
    // groups of four.
    for (; i < n; ++i)
        out[i] = factor * fastAtan2 (y[i], x[i]);
}

void phase (const double* re, const double* im, double* out, int n) noexcept
{
    atan2Scaled (im, re, out, n, 1.0);
}

bool windowHann (double* data, int n) noexcept
{
    return applyCosineWindow (data, n, [] (double x) { return 0.5 - 0.5 * std::cos (x); });
}

bool windowHamming (double* data, int n) noexcept
{
    // The ends stay at 0.54 - 0.46 = 0.08 rather than falling to zero.
    return applyCosineWindow (data, n, [] (double x) { return 0.54 - 0.46 * std::cos (x); });
}

bool windowBlackman (double* data, int n) noexcept
{
    return applyCosineWindow (data, n, [] (double x) { return 0.42 - 0.5 * std::cos (x) + 0.08 * std::cos (2.0 * x); });
}

std::mutex& fftSetupLock() noexcept
{
    // The mutex is not recursive: a thread holding it must let go before it creates or destroys
    // one of the transforms here, since those lock it themselves.
    return setupLock;
}

//==============================================================================
ComplexFft::ComplexFft (int n, bool forward) noexcept
{
    if (n <= 0 || ! buffer.reset (2 * n))
        return;
    // Planning with FFTW_MEASURE overwrites the buffer, so data belongs in it only after
    // construction. The time limit is a global setting of FFTW's planner and is therefore also set
    // under the lock.
    std::lock_guard<std::mutex> lock (setupLock);
    fftw_set_timelimit (planningTimeLimitSeconds);
    auto* data = reinterpret_cast<fftw_complex*> (buffer.get());
    plan = fftw_plan_dft_1d (n, data, data, forward ? FFTW_FORWARD : FFTW_BACKWARD, planFlags);
    if (plan != nullptr)
        length = n;
}

ComplexFft::~ComplexFft()
{
    destroyPlan (plan);
}

void ComplexFft::executeOnBuffer() noexcept
{
    // Does not check the plan; execute() does so beforehand, and a direct caller must have seen
    // isValid() return true.
    fftw_execute (static_cast<fftw_plan> (plan));
}

bool ComplexFft::execute (const double* inRe, const double* inIm, double* outRe, double* outIm, double factor) noexcept
{
    if (plan == nullptr || (inRe == nullptr && inIm == nullptr) || outRe == nullptr || outIm == nullptr)
        return false;
    double* b = buffer.get();
    const int n = length;
    // All input is gathered before any output is written, which is why the outputs may be the
    // input arrays.
    for (int i = 0; i < n; ++i)
    {
        b[2 * i] = inRe != nullptr ? inRe[i] : 0.0;
        b[2 * i + 1] = inIm != nullptr ? inIm[i] : 0.0;
    }
    executeOnBuffer();
    for (int i = 0; i < n; ++i)
    {
        outRe[i] = b[2 * i] * factor;
        outIm[i] = b[2 * i + 1] * factor;
    }
    return true;
}

//==============================================================================
RealFft::RealFft (int n, bool transformInPlace) noexcept : inPlace (transformInPlace)
{
    // n / 2 + 1 pairs always have room for the n samples as well, as the in-place form needs: n =
    // 8 takes 10 doubles, n = 5 takes 6.
    if (n <= 0 || (! inPlace && ! input.reset (n)) || ! spectrum.reset (2 * (n / 2 + 1)))
        return;
    std::lock_guard<std::mutex> lock (setupLock);
    fftw_set_timelimit (planningTimeLimitSeconds);
    auto* bins = reinterpret_cast<fftw_complex*> (spectrum.get());
    plan = inPlace ? fftw_plan_dft_r2c_1d (n, spectrum.get(), bins, planFlags)
                   : fftw_plan_dft_r2c_1d (n, input.get(), bins, planFlags | FFTW_PRESERVE_INPUT);
    if (plan != nullptr)
        length = n;
}

RealFft::~RealFft()
{
    destroyPlan (plan);
}

bool RealFft::forward (const double* samples) noexcept
{
    if (plan == nullptr || samples == nullptr)
        return false;
    if (inPlace)
    {
        // The samples replace the bins of the previous transform. Passing getBuffer() itself is
        // fine, as copy skips equal pointers.
        copy (samples, spectrum.get(), length);
        return transformInPlace();
    }
    // A plan runs on other arrays only when they share the SIMD alignment of the planned one.
    const double* source = samples;
    if (fftw_alignment_of (const_cast<double*> (samples)) != fftw_alignment_of (input.get()))
    {
        copy (samples, input.get(), length);
        source = input.get();
    }
    // Planned with FFTW_PRESERVE_INPUT: the caller's samples stay untouched.
    fftw_execute_dft_r2c (static_cast<fftw_plan> (plan), const_cast<double*> (source),
                          reinterpret_cast<fftw_complex*> (spectrum.get()));
    return true;
}

bool RealFft::transformInPlace() noexcept
{
    if (plan == nullptr || ! inPlace)
        return false;
    fftw_execute (static_cast<fftw_plan> (plan));
    return true;
}

//==============================================================================
RealInverseFft::RealInverseFft (int n) noexcept
{
    if (n <= 0 || ! spectrum.reset (2 * (n / 2 + 1)))
        return;
    std::lock_guard<std::mutex> lock (setupLock);
    fftw_set_timelimit (planningTimeLimitSeconds);
    plan = fftw_plan_dft_c2r_1d (n, reinterpret_cast<fftw_complex*> (spectrum.get()), spectrum.get(), planFlags);
    if (plan != nullptr)
        length = n;
}

RealInverseFft::~RealInverseFft()
{
    destroyPlan (plan);
}

bool RealInverseFft::inverse (double* output, double factor) noexcept
{
    if (plan == nullptr || output == nullptr)
        return false;
    double* samples = spectrum.get();
    // The transform consumes the bins, so getSpectrum() has to be filled again before the next
    // call.
    fftw_execute_dft_c2r (static_cast<fftw_plan> (plan), reinterpret_cast<fftw_complex*> (samples), samples);
    for (int i = 0; i < length; ++i)
        output[i] = samples[i] * factor;
    return true;
}

bool RealInverseFft::inverseInPlace (double* bins, double factor) noexcept
{
    if (plan == nullptr || bins == nullptr)
        return false;
    // A plan runs on other arrays only when they share the SIMD alignment of the planned one.
    if (fftw_alignment_of (bins) != fftw_alignment_of (spectrum.get()))
    {
        // All the pairs are copied in, but inverse writes back only the n samples: for n = 8, 10
        // doubles go in and bins[8] and bins[9] keep their old values.
        copy (bins, spectrum.get(), 2 * (length / 2 + 1));
        return inverse (bins, factor);
    }
    fftw_execute_dft_c2r (static_cast<fftw_plan> (plan), reinterpret_cast<fftw_complex*> (bins), bins);
    for (int i = 0; i < length; ++i)
        bins[i] *= factor;
    return true;
}

//==============================================================================
bool FirDecimator::prepare (const double* taps, int newTapCount, int newFactor, int newMaxLength) noexcept
{
    // Stays 0 until everything has succeeded, so after a failed prepare process() returns -1.
    maxLength = 0;
    if (taps == nullptr || newTapCount <= 0 || newFactor < 1 || newMaxLength <= 0 || ! reversedTaps.reset (newTapCount)
        || ! line.reset (newTapCount - 1 + newMaxLength))
        return false;
    // Reversing turns the convolution into a forward dot product. With three taps the order is h2,
    // h1, h0, and for output m, h0 meets line[m * factor + 2], which is sample m * factor of the
    // new block.
    reverse (taps, reversedTaps.get(), newTapCount);
    tapCount = newTapCount;
    factor = newFactor;
    maxLength = newMaxLength;
    reset();
    return true;
}

void FirDecimator::reset() noexcept
{
    zero (line.get(), line.getSize());
}

// Requiring whole multiples of the factor keeps the decimation in step from block to block. A
// block may be shorter than the held samples; the closing memmove then overlaps itself and older
// samples slide forward in the line. A count of 0 gives 0 outputs.
int FirDecimator::process (const double* input, int count, double* output) noexcept
{
    if (maxLength == 0 || input == nullptr || output == nullptr || count < 0 || count > maxLength || count % factor != 0)
        return -1;
    // The block goes behind the held samples first, so that output may overwrite input.
    const int held = tapCount - 1;
    copy (input, line.get() + held, count);
    const int outputs = count / factor;
    for (int m = 0; m < outputs; ++m)
        output[m] = dot (reversedTaps.get(), line.get() + m * factor, tapCount);
    // Keeps the newest tapCount - 1 samples for the next block.
    std::memmove (line.get(), line.get() + count, (size_t) held * sizeof (double));
    return outputs;
}

bool SampleHistory::prepare (int newCapacity) noexcept
{
    capacity = 0;
    if (newCapacity <= 0 || ! storage.reset (2 * newCapacity))
        return false;
    capacity = newCapacity;
    clear();
    return true;
}

void SampleHistory::clear() noexcept
{
    zero (storage.get(), storage.getSize());
    writeIndex = 0;
}

void SampleHistory::push (const double* samples, int count) noexcept
{
    if (capacity == 0 || count <= 0)
        return;
    // Only the newest samples can survive: with capacity 4 and 6 samples, the first 2 are skipped.
    if (count > capacity)
    {
        samples += count - capacity;
        count = capacity;
    }
    // Splits the block where the ring wraps. With capacity 4, writeIndex 3 and samples a, b, first
    // is 1: a lands at 3 and 7, b at 0 and 4, and writeIndex becomes 1. newest (2) then starts at
    // 1 + 4 - 2 = 3 and reads a, b without a break.
    const int first = std::min (count, capacity - writeIndex);
    for (double* half : { storage.get(), storage.get() + capacity })
    {
        copy (samples, half + writeIndex, first);
        copy (samples + first, half, count - first);
    }
    writeIndex = (writeIndex + count) % capacity;
}

VANTOR_KIT_CLONES
double dot (const double* a, const double* b, int n) noexcept
{
    using detail::Double4;
    // Two separate sums let one group's additions proceed without waiting for the other's. The
    // order of adding differs from a plain loop, so the last digits may too.
    Double4 sum0 {}, sum1 {};
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        Double4 a0, a1, b0, b1;
        std::memcpy (&a0, a + i, sizeof (a0));
        std::memcpy (&a1, a + i + 4, sizeof (a1));
        std::memcpy (&b0, b + i, sizeof (b0));
        std::memcpy (&b1, b + i + 4, sizeof (b1));
        sum0 += a0 * b0;
        sum1 += a1 * b1;
    }
    const Double4 sum = sum0 + sum1;
    double total = (sum[0] + sum[1]) + (sum[2] + sum[3]);
    // Takes the up to seven products left over from the groups of eight.
    for (; i < n; ++i)
        total += a[i] * b[i];
    return total;
}

//==============================================================================
void UniformRandomStream::fill (double* out, int n, double low, double high) noexcept
{
    // Written as a negation so that a NaN limit also ends up here. Equal or reversed limits fill
    // the array with low and draw nothing, leaving the engine where it was.
    if (! (low < high))
    {
        set (low, out, n);
        return;
    }
    // The distribution lives for one call; only the engine carries the stream on to the next fill.
    std::uniform_real_distribution<double> distribution (low, high);
    for (int i = 0; i < n; ++i)
        out[i] = distribution (engine);
}
}
