// The transfer-function module's costs, measured on the module thread itself: each iteration
// lets the thread run exactly one period through the stepped clock and waits for it. The
// counters use the processor time of both threads (module thread and this one).
//
// - TransferFrame/n/tracking/averaging: one frame of n points (n = 1: the multi-time-window
//   mode with the default windows) with the averaging of that menu index (3: 16 frames FIFO,
//   4: "1 Sec", 16: "Inf", 15: "Slow") of the spectra and the dB magnitude, the coherence, and with
//   tracking = 1 the live impulse response (8192 points) of the delay tracking. "share_of_period" is that time over 42 ms; "module_us" the module thread's
//   part alone (the frame and its own wake-up, without the benchmark thread's side of the
//   hand-over). With fallen = 1 the threshold stood 25 dB higher for one frame once the
//   histories were full, so that bins fell under it once and lag their neighbours in the FIFO
//   histories from then on.
// - TransferFrameBesideBare/n/averaging/fallen: TransferFrame without tracking, and after each
//   frame the plain r2c pair of BareTransforms (inPlace = 0) of the same n on this thread, twice:
//   "module_us" the module thread's time a frame, "bare_us" this thread's time for the first
//   pair (its arrays and FFTW's tables as the frame left the caches), "warm_bare_us" for the
//   second (warm, as BareTransforms times it), "over_bare" and "over_warm_bare" the frame's
//   time over each. The two cases timed apart meet the machine at different moments (the other
//   loads, FFTW's plans made anew each run): their ratio moved more from run to run than the
//   frame's gains, where the three alternated in one loop meet the same load. The module
//   thread waits through the two pairs between frames, so its frame starts colder than
//   TransferFrame's (15 to 45 % more "module_us", also with both threads pinned): the two
//   cases' module times do not compare.
// - LeanFrameBesideBare/n/averaging/phase: a floor for the frame, beside the plain r2c pair of
//   TransferFrameBesideBare (its own plans and arrays), alternately in one loop on this thread.
//   The lean frame, written here in plain double precision: the newest n samples of each side
//   out of a ring of doubles (capacity max (32768, 2 n), wrapping; the end moves a period each
//   frame) times the window into its own transforms' inputs, each side transformed at once;
//   then one pass over the bins that stores what a frame's record holds (both spectra split,
//   the threshold mask, H with the marker where Gxx is not usable, its dB), feeds Gxy re and
//   im, Gxx, Gyy and the dB to the averaging ("16": 16 rows a quantity with running sums, a bin
//   that skipped rotated back into line when it takes a value again, so that its oldest value
//   leaves; "1 Sec": the running mean, then the two smoothers; "Inf": counts and sums), and
//   stores the averaged H, the averaged dB (the mean of the dB values), the coherence and the
//   averaged mask. The products are not stored apart (the FIFO's new row holds them). The record
//   holds no phase (readers take it from H): phase = 1 also stores the phase of both H, to show
//   its price. Logarithms: the kit's four-lane ones, within 1e-14 of the C library's; quotients
//   are divisions. Left out: the FIFO's re-summing once its rounding grows. Nothing else runs
//   between the frames: this is the warm floor, its arrays and state in the caches as far as
//   they fit (64k "16": some 21 MB of rows). "lean_us" and "bare_us" each a frame, their ratio
//   "lean_over_bare", "pass_us" the pass alone, "kept_share" the bins that passed the threshold,
//   "realigned_groups" the groups of four with a bin moved into line, a frame. With module = 1
//   each iteration starts with a module frame as TransferFrameBesideBare runs it ("module_us",
//   "module_over_bare" over the same pairs); its histories then press on the lean frame's in
//   the shared cache, so that floor is no longer the warm one.
// - TransferPeriodAt48k/n/tracking: everything one module costs per period at 48000 Hz: 2016
//   samples of both inputs (four blocks of 504) and one frame (n = 1: the multi-time window,
//   whose frame filters the period's new samples). "modules_per_core" is 42 ms over that time.
// - BareTransforms/n/inPlace: the frame's two real FFTW transforms of n points alone; a
//   frame's cost over this is its overhead factor. inPlace = 0: FFTW's plain r2c, each plan
//   with its own input and output; 1: as the frame runs them, each in the array its samples
//   were written into (the samples written again while the timing is paused, as the
//   transform overwrites them).
// - BareMtwTransforms: the transforms the multi-time-window mode runs per frame (two of each
//   window's length).
//
// Every allocation is counted (operator new, the C allocator and its aligned forms): after the
// first frames have set the module up, a frame or an input block that allocates fails the
// benchmark ("allocs_per_frame").
#include "../../support/AllocationCounting.h"
#include "../../support/CpuPerIteration.h"
#include "SteppedClock.h"

#include "dsp/DspKit.h"
#include "dsp/NumericHelpers.h"
#include "engine/CMathModuleResponse.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <memory>
#include <pthread.h>
#include <vector>

// The lean frame's four-lane loops are built for AVX2 and for plain x86-64, as the kit's are;
// their vectors never cross a call.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace
{
constexpr float rate = 48000.0f;
constexpr double periodSeconds = 0.042;
constexpr int samplesPerPeriod = 2016;

std::vector<float> noise (int count)
{
    std::vector<float> samples ((size_t) count);
    uint64_t state = 1;
    for (auto& s : samples)
    {
        state = (1103515245u * state + 12345u) % 2147483648u;
        s = (float) ((double) state / 2147483648.0 - 0.5);
    }
    return samples;
}

/** A running module fed with noise on both inputs (the measurement a scaled copy). */
struct Rig
{
    Rig (int n, bool tracking, int averaging = 3)
    {
        module.setClock (clock);
        module.clearFaultDetection();
        if (n == 1)
            for (const auto& window : CMathModuleResponse::getStandardMTWWindows())
                module.addMTWWindow (window);
        module.setFFTSize (n);
        module.setAverager (createAverage (averaging));
        module.setDelayTracking (tracking);
        module.setRunning (true);
        reference = noise (48000 + std::max (n == 1 ? 49152 : n, 8192) + 4 * samplesPerPeriod);
        measurement = reference;
        for (auto& s : measurement)
            s *= 0.5f;
        push (0, 512);
        frame();   // sizes the rings for the rate seen
        push (512, (int) reference.size());
        frame();
    }

    ~Rig() { module.setRunning (false); }

    void push (int from, int to)
    {
        for (int start = from; start < to; start += 504)
            module.pushSamples (reference.data() + start, measurement.data() + start, std::min (504, to - start), rate, 24);
    }

    bool frame()
    {
        module.getDataSet();
        if (! clock->step (42, 60000))
            return false;
        return module.getDataSet() != nullptr;
    }

    std::shared_ptr<vantor::test::SteppedClock> clock = std::make_shared<vantor::test::SteppedClock>();
    CMathModuleResponse module { "Bench", "Input", 0, "Input", 1, 1024 };
    std::vector<float> reference, measurement;
};

// The first frames make the spare data sets; fallen: bins fall under the threshold once the
// histories are full, as in a running measurement.
void settle (Rig& rig, bool fallen)
{
    rig.frame();
    if (fallen)
    {
        for (int f = 0; f < 16; ++f)
            rig.frame();
        const float threshold = rig.module.getThresholdDb();
        rig.module.setThresholdDb (threshold + 25.0f);
        rig.frame();
        rig.module.setThresholdDb (threshold);
    }
    rig.frame();
}

void TransferFrame (benchmark::State& state)
{
    Rig rig ((int) state.range (0), state.range (1) != 0, state.range (2));
    settle (rig, state.range (3) != 0);
    CpuPerIteration timer (rig.module);
    const long allocationsBefore = allocationCount.load();
    for (auto _ : state)
        if (! rig.frame())
            state.SkipWithError ("the module published no frame");
    const double seconds = timer.seconds (state);
    const long allocations = allocationCount.load() - allocationsBefore;
    state.counters["cpu_us"] = seconds * 1e6;
    state.counters["module_us"] = timer.moduleSeconds (state) * 1e6;
    state.counters["share_of_period"] = seconds / periodSeconds;
    state.counters["allocs_per_frame"] = (double) allocations / (double) state.iterations();
    if (allocations != 0)
        state.SkipWithError ("a frame allocated");
}
BENCHMARK (TransferFrame)
    ->ArgNames ({ "n", "tracking", "averaging", "fallen" })
    ->Args ({ 16384, 0, 3, 0 })
    ->Args ({ 16384, 1, 3, 0 })
    ->Args ({ 65536, 0, 3, 0 })
    ->Args ({ 65536, 0, 3, 1 })
    ->Args ({ 16384, 0, 3, 1 })
    ->Args ({ 65536, 1, 3, 0 })
    ->Args ({ 1, 0, 3, 0 })
    ->Args ({ 1, 1, 3, 0 })
    ->Args ({ 16384, 0, 4, 0 })
    ->Args ({ 65536, 0, 4, 0 })
    ->Args ({ 16384, 0, 16, 0 })
    ->Args ({ 65536, 0, 16, 0 })
    ->Args ({ 16384, 0, 15, 0 })
    ->Unit (benchmark::kMillisecond);

double threadSeconds (clockid_t id)
{
    timespec t {};
    clock_gettime (id, &t);
    return (double) t.tv_sec + 1e-9 * (double) t.tv_nsec;
}

/** The plain r2c pair of BareTransforms (inPlace = 0): two plans, each with its own input. */
struct BarePair
{
    explicit BarePair (int n) : transforms { vantor::kit::RealFft (n), vantor::kit::RealFft (n) }
    {
        const auto samples = noise (2 * n);
        for (int side = 0; side < 2; ++side)
        {
            inputs[side].reset (n);
            std::copy (samples.begin() + side * n, samples.begin() + (side + 1) * n, inputs[side].get());
        }
        run();
    }

    void run() noexcept
    {
        for (int side = 0; side < 2; ++side)
        {
            transforms[side].forward (inputs[side].get());
            benchmark::DoNotOptimize (transforms[side].getSpectrum());
        }
    }

    vantor::kit::RealFft transforms[2];
    vantor::kit::AlignedArray<double> inputs[2];
};

void TransferFrameBesideBare (benchmark::State& state)
{
    const int n = (int) state.range (0);
    Rig rig (n, false, state.range (1));
    settle (rig, state.range (2) != 0);
    BarePair bare (n);
    // The module thread waits between frames, so its clock over the loop is its frames' time.
    clockid_t moduleClock {};
    pthread_getcpuclockid ((pthread_t) rig.module.getThreadId(), &moduleClock);
    double bareSeconds = 0.0, warmBareSeconds = 0.0;
    const long allocationsBefore = allocationCount.load();
    const double moduleStart = threadSeconds (moduleClock);
    for (auto _ : state)
    {
        if (! rig.frame())
            state.SkipWithError ("the module published no frame");
        for (double* pairSeconds : { &bareSeconds, &warmBareSeconds })
        {
            const double bareStart = threadSeconds (CLOCK_THREAD_CPUTIME_ID);
            bare.run();
            *pairSeconds += threadSeconds (CLOCK_THREAD_CPUTIME_ID) - bareStart;
        }
    }
    const double iterations = (double) std::max<benchmark::IterationCount> (1, state.iterations());
    const double moduleSeconds = (threadSeconds (moduleClock) - moduleStart) / iterations;
    const long allocations = allocationCount.load() - allocationsBefore;
    state.counters["module_us"] = moduleSeconds * 1e6;
    state.counters["bare_us"] = bareSeconds / iterations * 1e6;
    state.counters["warm_bare_us"] = warmBareSeconds / iterations * 1e6;
    state.counters["over_bare"] = bareSeconds > 0.0 ? moduleSeconds * iterations / bareSeconds : 0.0;
    state.counters["over_warm_bare"] = warmBareSeconds > 0.0 ? moduleSeconds * iterations / warmBareSeconds : 0.0;
    state.counters["allocs_per_frame"] = (double) allocations / iterations;
    if (allocations != 0)
        state.SkipWithError ("a frame allocated");
}
BENCHMARK (TransferFrameBesideBare)
    ->ArgNames ({ "n", "averaging", "fallen" })
    ->Args ({ 16384, 3, 0 })
    ->Args ({ 16384, 3, 1 })
    ->Args ({ 65536, 3, 0 })
    ->Args ({ 65536, 3, 1 })
    ->Args ({ 16384, 4, 0 })
    ->Args ({ 65536, 4, 0 })
    ->Args ({ 16384, 16, 0 })
    ->Args ({ 65536, 16, 0 })
    ->Unit (benchmark::kMillisecond);

using vantor::kit::detail::Double4;
using vantor::kit::detail::Mask4;
typedef int32_t Int4 __attribute__ ((vector_size (16)));

__attribute__ ((always_inline)) inline Double4 load4 (const double* p) noexcept
{
    Double4 v;
    std::memcpy (&v, p, sizeof (v));
    return v;
}

__attribute__ ((always_inline)) inline Int4 load4 (const int32_t* p) noexcept
{
    Int4 v;
    std::memcpy (&v, p, sizeof (v));
    return v;
}

template <typename V, typename T>
__attribute__ ((always_inline)) inline void store4 (T* p, V v) noexcept
{
    std::memcpy (p, &v, sizeof (v));
}

__attribute__ ((always_inline)) inline void storeFlags (uint8_t* p, Mask4 m) noexcept
{
    for (int j = 0; j < 4; ++j)
        p[j] = m[j] != 0 ? 1 : 0;
}

__attribute__ ((always_inline)) inline bool anyLane (Mask4 m) noexcept
{
    return (m[0] | m[1] | m[2] | m[3]) != 0;
}

// Lane by lane: the pass waits on memory, not on the four roots.
__attribute__ ((always_inline)) inline Double4 roots (Double4 v) noexcept
{
    return Double4 { std::sqrt (v[0]), std::sqrt (v[1]), std::sqrt (v[2]), std::sqrt (v[3]) };
}

// Positive and finite (NaN fails both).
__attribute__ ((always_inline)) inline Mask4 usableLanes (Double4 g) noexcept
{
    return (g > 0.0) & (g <= 1.7976931348623157e308);
}

enum LeanAveraging { fifo16, oneSecond, infinite };
constexpr int quantities = 5;   // Gxy re, Gxy im, Gxx, Gyy, dB
constexpr int fifoRows = 16;
constexpr int warmUpFrames = 16;   // "1 Sec": 24 frames, the running mean for the first min (24, 16)

/** Everything a lean frame reads and writes, allocated once. */
struct LeanFrame
{
    LeanFrame (int size, LeanAveraging kind, bool withPhase)
        : n (size), bins (size / 2 + 1), stride ((bins + 7) & ~7), capacity (std::max (32768, 2 * size)), averaging (kind),
          phase (withPhase)
    {
        transforms[0] = std::make_unique<vantor::kit::RealFft> (n);
        transforms[1] = std::make_unique<vantor::kit::RealFft> (n);
        const auto samples = noise (2 * capacity);
        for (int side = 0; side < 2; ++side)
        {
            ring[side].reset (capacity);
            for (int i = 0; i < capacity; ++i)
                ring[side][i] = (side == 0 ? 1.0 : 0.5) * samples[(size_t) (side * capacity + i)] + (side == 0 ? 0.0 : 0.1 * samples[(size_t) i]);
            input[side].reset (n);
        }
        window.reset (n);
        vantor::kit::set (1.0, window.get(), n);
        vantor::kit::windowHann (window.get(), n);
        // The module's threshold: -58 dB, falling by 3 dB per octave, in the unscaled power.
        threshold.reset (stride);
        const double t = std::pow (10.0, (-58.0 + 22.0) / 20.0);
        threshold[0] = 0.0;
        for (int k = 1; k < stride; ++k)
        {
            const double a = std::sqrt (1.0 / (double) k) * t * (n / 2);
            threshold[k] = a * a;
        }
        for (auto* a : { &referenceRe, &referenceIm, &measurementRe, &measurementIm, &hRe, &hIm, &db, &hPhase, &coherence, &averagedRe,
                         &averagedIm, &averagedDb, &averagedPhase })
        {
            a->reset (stride);
            vantor::kit::set (0.0, a->get(), stride);
        }
        for (auto* m : { &mask, &averagedMask })
        {
            m->reset (stride);
            std::fill (m->get(), m->get() + stride, uint8_t (0));
        }
        counts.reset (stride);
        lags.reset (stride);
        std::fill (counts.get(), counts.get() + stride, 0);
        std::fill (lags.get(), lags.get() + stride, 0);
        for (int q = 0; q < quantities; ++q)
        {
            sums[q].reset (stride);
            vantor::kit::set (0.0, sums[q].get(), stride);
            if (averaging == fifo16)
            {
                rows[q].reset (fifoRows * stride);
                vantor::kit::set (0.0, rows[q].get(), fifoRows * stride);
            }
            if (averaging == oneSecond)
            {
                middle[q].reset (stride);
                vantor::kit::set (0.0, middle[q].get(), stride);
            }
        }
        double zero = 0.0;
        powerToDecibels (&zero, 1);
        zeroDecibels = zero;
    }

    int n, bins, stride, capacity;
    LeanAveraging averaging;
    bool phase;
    std::unique_ptr<vantor::kit::RealFft> transforms[2];
    vantor::kit::AlignedArray<double> ring[2], input[2], window, threshold;
    vantor::kit::AlignedArray<double> referenceRe, referenceIm, measurementRe, measurementIm, hRe, hIm, db, hPhase, coherence;
    vantor::kit::AlignedArray<double> averagedRe, averagedIm, averagedDb, averagedPhase;
    vantor::kit::AlignedArray<uint8_t> mask, averagedMask;
    // "16": the rows (16 a quantity, newest row (frame - lag) % 16), the running sums, the values
    // held (counts); "1 Sec": the intermediate smoother (middle), the result (sums), the frames;
    // "Inf": the sums and the frames.
    vantor::kit::AlignedArray<double> rows[quantities], sums[quantities], middle[quantities];
    vantor::kit::AlignedArray<int32_t> counts, lags;
    int frame = 0;
    int end = 0;   // the ring's newest sample + 1
    long kept = 0;
    double passSeconds = 0.0;
    double zeroDecibels = 0.0;
};

// One group of four bins through the averaging: v the frame's values (the marker's place where
// kept is 0), out the means, has: the bin holds averages.
/** The lean frame's arrays as plain pointers, copied onto the stack for a pass: its stores then
    cannot alias them, and they stay in registers. */
struct LeanStreams
{
    explicit LeanStreams (LeanFrame& f) noexcept
        : reference (f.transforms[0]->getSpectrum()), measurement (f.transforms[1]->getSpectrum()), threshold (f.threshold.get()),
          split { f.referenceRe.get(), f.referenceIm.get(), f.measurementRe.get(), f.measurementIm.get() }, hRe (f.hRe.get()), hIm (f.hIm.get()), db (f.db.get()), hPhase (f.hPhase.get()),
          coherence (f.coherence.get()), averagedRe (f.averagedRe.get()), averagedIm (f.averagedIm.get()),
          averagedDb (f.averagedDb.get()), averagedPhase (f.averagedPhase.get()), mask (f.mask.get()),
          averagedMask (f.averagedMask.get()), counts (f.counts.get()), lags (f.lags.get()), bins (f.bins), stride (f.stride),
          frame (f.frame), zeroDecibels (f.zeroDecibels)
    {
        for (int q = 0; q < quantities; ++q)
        {
            rows[q] = f.rows[q].get();
            sums[q] = f.sums[q].get();
            middle[q] = f.middle[q].get();
        }
    }

    const double *reference, *measurement, *threshold;
    double* split[4];   // reference re, im, measurement re, im
    double *hRe, *hIm, *db, *hPhase, *coherence;
    double *averagedRe, *averagedIm, *averagedDb, *averagedPhase;
    uint8_t *mask, *averagedMask;
    int32_t *counts, *lags;
    double *rows[quantities], *sums[quantities], *middle[quantities];
    int bins, stride, frame;
    double zeroDecibels;
};

// Groups with a bin moved into line, over the timed frames.
long realignedGroups = 0;
template <LeanAveraging kind>
__attribute__ ((always_inline)) inline Mask4 average (const LeanStreams& f, int b, const Double4 (&v)[quantities], Mask4 kept, Double4 (&out)[quantities]) noexcept
{
    const Int4 keptLanes = __builtin_convertvector (kept, Int4);
    const Int4 held = load4 (f.counts + b);
    if constexpr (kind == fifo16)
    {
        // Every row of a group in line: each value a bin holds is in the row of the frame it came
        // in, less the frames the bin has skipped since it was last moved into line (its lag). A
        // bin that takes a value again after a skip is moved into line first (its 16 values
        // rotated by its lag), so that its oldest value is where the group's leave.
        const Int4 lag = load4 (f.lags + b);
        const Int4 returning = keptLanes & (lag != 0);
        if ((returning[0] | returning[1] | returning[2] | returning[3]) != 0)
        {
            ++realignedGroups;
            for (int j = 0; j < 4; ++j)
                if (returning[j] != 0)
                    for (int q = 0; q < quantities; ++q)
                    {
                        double held16[fifoRows];
                        for (int x = 0; x < fifoRows; ++x)
                            held16[x] = f.rows[q][(size_t) x * (size_t) f.stride + (size_t) (b + j)];
                        for (int x = 0; x < fifoRows; ++x)
                            f.rows[q][(size_t) ((x + lag[j]) & (fifoRows - 1)) * (size_t) f.stride + (size_t) (b + j)] = held16[x];
                    }
        }
        const Int4 size = keptLanes != 0 ? (held < fifoRows ? held + 1 : held) : held;
        store4 (f.counts + b, size);
        store4 (f.lags + b, keptLanes != 0 ? Int4 {} : ((lag + 1) & (fifoRows - 1)));
        const Double4 divisor = __builtin_convertvector (size > 0 ? size : Int4 {} + 1, Double4);
        // A bin that skips keeps its row's value (the one written back) and its sum.
        const size_t row = (size_t) (f.frame & (fifoRows - 1)) * (size_t) f.stride + (size_t) b;
        for (int q = 0; q < quantities; ++q)
        {
            const Double4 leaving = load4 (f.rows[q] + row);
            store4 (f.rows[q] + row, kept ? v[q] : leaving);
            const Double4 sum = load4 (f.sums[q] + b);
            const Double4 next = kept ? (sum - leaving) + v[q] : sum;
            store4 (f.sums[q] + b, next);
            out[q] = next / divisor;
        }
        return __builtin_convertvector (size > 0, Mask4);
    }
    else if constexpr (kind == oneSecond)
    {
        const Int4 count = keptLanes != 0 ? held + 1 : held;
        store4 (f.counts + b, count);
        const Mask4 cold = __builtin_convertvector (count <= warmUpFrames, Mask4);
        const Double4 c = __builtin_convertvector (count > 0 ? count : Int4 {} + 1, Double4);
        const Mask4 first = __builtin_convertvector (count == 1, Mask4);
        const bool anyCold = anyLane (kept & cold);
        const Double4 keep = anyCold ? (c - 1.0) / c : Double4 {}, add = anyCold ? 1.0 / c : Double4 {};
        constexpr double o = (double) (2.0f / 12.0f * 0.5f), t = (double) (2.0f / 24.0f * 0.5f);
        for (int q = 0; q < quantities; ++q)
        {
            const Double4 mid = load4 (f.middle[q] + b), smooth = load4 (f.sums[q] + b);
            const Double4 m = (1.0 - o) * mid + o * v[q];
            Double4 r = t * m + (1.0 - t) * smooth, newMid = m;
            if (anyCold)
            {
                const Double4 mean = first ? v[q] : keep * smooth + add * v[q];
                r = cold ? mean : r;
                newMid = cold ? mean : m;
            }
            r = kept ? r : smooth;
            store4 (f.middle[q] + b, kept ? newMid : mid);
            store4 (f.sums[q] + b, r);
            out[q] = r;
        }
        return __builtin_convertvector (count > 0, Mask4);
    }
    else
    {
        const Int4 count = keptLanes != 0 ? held + 1 : held;
        store4 (f.counts + b, count);
        const Double4 c = __builtin_convertvector (count > 0 ? count : Int4 {} + 1, Double4);
        for (int q = 0; q < quantities; ++q)
        {
            const Double4 sum = load4 (f.sums[q] + b);
            const Double4 next = kept ? sum + v[q] : sum;
            store4 (f.sums[q] + b, next);
            out[q] = next / c;
        }
        return __builtin_convertvector (count > 0, Mask4);
    }
}

// The pass over bins 1 .. bins - 1 (a whole number of groups for a power of two n).
template <LeanAveraging kind>
__attribute__ ((always_inline)) inline long leanPass (LeanFrame& frame, bool phase) noexcept
{
    const LeanStreams f (frame);
    const double* r = f.reference;
    const double* m = f.measurement;
    const Double4 marker = Double4 {} + noValueMarker, one = Double4 {} + 1.0, zero {};
    long keptBins = 0;
    for (int k = 1; k + 4 <= f.bins; k += 4)
    {
        const Double4 r0 = load4 (r + 2 * k), r1 = load4 (r + 2 * k + 4), m0 = load4 (m + 2 * k), m1 = load4 (m + 2 * k + 4);
        const Double4 rr = __builtin_shufflevector (r0, r1, 0, 2, 4, 6), ri = __builtin_shufflevector (r0, r1, 1, 3, 5, 7);
        const Double4 mr = __builtin_shufflevector (m0, m1, 0, 2, 4, 6), mi = __builtin_shufflevector (m0, m1, 1, 3, 5, 7);
        const Double4 parts[4] = { rr, ri, mr, mi };
        for (int p = 0; p < 4; ++p)
            store4 (f.split[p] + k, parts[p]);
        const Double4 gxx = rr * rr + ri * ri, gyy = mr * mr + mi * mi;
        const Double4 gxyRe = rr * mr + ri * mi, gxyIm = rr * mi - ri * mr;
        const Mask4 usable = usableLanes (gxx);
        const Mask4 passes = load4 (f.threshold + k) <= gxx;
        const Mask4 kept = passes & usable;
        storeFlags (f.mask + k, passes);
        const Double4 inverse = usable ? one / (usable ? gxx : one) : zero;
        const Double4 re = gxyRe * inverse, im = gxyIm * inverse;
        store4 (f.hRe + k, usable ? re : marker);
        store4 (f.hIm + k, usable ? im : marker);
        const Double4 db = usable ? vantor::kit::detail::scaledLog10Lanes (usable ? re * re + im * im : one, 10.0, f.zeroDecibels) : marker;
        store4 (f.db + k, db);
        if (phase)
            store4 (f.hPhase + k, usable ? vantor::kit::detail::atan2Lanes (im, re) : marker);
        keptBins += -(kept[0] + kept[1] + kept[2] + kept[3]);

        const Double4 values[quantities] = { gxyRe, gxyIm, gxx, gyy, db };
        Double4 means[quantities];
        const Mask4 has = average<kind> (f, k, values, kept, means);
        // The averaged H = <Gxy> / <Gxx>, the mean dB, the coherence.
        const Mask4 ratio = has & usableLanes (means[2]);
        const Double4 averagedInverse = ratio ? one / (ratio ? means[2] : one) : zero;
        const Double4 aRe = means[0] * averagedInverse, aIm = means[1] * averagedInverse;
        storeFlags (f.averagedMask + k, has);
        store4 (f.averagedRe + k, ratio ? aRe : marker);
        store4 (f.averagedIm + k, ratio ? aIm : marker);
        store4 (f.averagedDb + k, has ? means[4] : marker);
        if (phase)
            store4 (f.averagedPhase + k, ratio ? vantor::kit::detail::atan2Lanes (aIm, aRe) : marker);
        const Double4 product = has ? means[2] * means[3] : zero;
        const Mask4 defined = product != zero;
        const Double4 quotient = defined ? (means[0] * means[0] + means[1] * means[1]) / (defined ? product : one) : zero;
        const Double4 gamma = roots (quotient);
        const Mask4 inRange = (gamma >= zero) & (gamma <= one), above = (gamma > one) & (gamma <= 1.7976931348623157e308);
        store4 (f.coherence + k, inRange ? gamma : (above ? one : zero));
    }
    return keptBins;
}

VANTOR_KIT_CLONES
long leanPassFifo (LeanFrame& f, bool phase) noexcept { return leanPass<fifo16> (f, phase); }
VANTOR_KIT_CLONES
long leanPassOneSecond (LeanFrame& f, bool phase) noexcept { return leanPass<oneSecond> (f, phase); }
VANTOR_KIT_CLONES
long leanPassInfinite (LeanFrame& f, bool phase) noexcept { return leanPass<infinite> (f, phase); }

// The newest n samples of each side, windowed, into its transform's input, each side
// transformed while its samples are in the cache; then the pass.
VANTOR_KIT_CLONES
void windowedCopy (const double* ring, int capacity, int start, const double* window, double* out, int n) noexcept
{
    const int first = std::min (n, capacity - start);
    for (int i = 0; i < first; ++i)
        out[i] = ring[start + i] * window[i];
    for (int i = first; i < n; ++i)
        out[i] = ring[i - first] * window[i];
}

void leanFrame (LeanFrame& f) noexcept
{
    const int start = (f.end - f.n + f.capacity) % f.capacity;
    for (int side = 0; side < 2; ++side)
    {
        windowedCopy (f.ring[side].get(), f.capacity, start, f.window.get(), f.input[side].get(), f.n);
        f.transforms[side]->forward (f.input[side].get());
    }
    const double* r = f.transforms[0]->getSpectrum();
    const double* m = f.transforms[1]->getSpectrum();
    // Bin 0 as the module leaves it: the spectra, no H, no averages.
    f.referenceRe[0] = r[0];
    f.referenceIm[0] = r[1];
    f.measurementRe[0] = m[0];
    f.measurementIm[0] = m[1];
    f.hRe[0] = f.hIm[0] = 0.0;
    f.db[0] = f.zeroDecibels;
    f.averagedRe[0] = f.averagedIm[0] = 0.0;
    f.averagedDb[0] = noValueMarker;
    f.coherence[0] = 0.0;
    const double passStart = threadSeconds (CLOCK_THREAD_CPUTIME_ID);
    switch (f.averaging)
    {
        case fifo16: f.kept += leanPassFifo (f, f.phase); break;
        case oneSecond: f.kept += leanPassOneSecond (f, f.phase); break;
        case infinite: f.kept += leanPassInfinite (f, f.phase); break;
    }
    f.passSeconds += threadSeconds (CLOCK_THREAD_CPUTIME_ID) - passStart;
    ++f.frame;
    f.end = (f.end + samplesPerPeriod) % f.capacity;
}

void LeanFrameBesideBare (benchmark::State& state)
{
    const int n = (int) state.range (0);
    const auto kind = state.range (1) == 3 ? fifo16 : (state.range (1) == 4 ? oneSecond : infinite);
    LeanFrame lean (n, kind, state.range (2) != 0);
    BarePair bare (n);
    // The histories full and past the warm-up, as in a running module.
    for (int f = 0; f < 2 * fifoRows; ++f)
        leanFrame (lean);
    lean.kept = 0;
    lean.passSeconds = 0.0;
    realignedGroups = 0;
    // With module = 1 a running module's frame (TransferFrameBesideBare's) comes first in each
    // iteration, on its own thread: its ratio over the same pairs.
    std::unique_ptr<Rig> rig;
    clockid_t moduleClock {};
    if (state.range (3) != 0)
    {
        rig = std::make_unique<Rig> (n, false, state.range (1));
        settle (*rig, false);
        pthread_getcpuclockid ((pthread_t) rig->module.getThreadId(), &moduleClock);
    }
    double leanSeconds = 0.0, bareSeconds = 0.0;
    const double moduleStart = rig != nullptr ? threadSeconds (moduleClock) : 0.0;
    const long allocationsBefore = allocationCount.load();
    for (auto _ : state)
    {
        if (rig != nullptr && ! rig->frame())
            state.SkipWithError ("the module published no frame");
        const double leanStart = threadSeconds (CLOCK_THREAD_CPUTIME_ID);
        leanFrame (lean);
        benchmark::ClobberMemory();
        const double bareStart = threadSeconds (CLOCK_THREAD_CPUTIME_ID);
        bare.run();
        benchmark::ClobberMemory();
        const double bareEnd = threadSeconds (CLOCK_THREAD_CPUTIME_ID);
        leanSeconds += bareStart - leanStart;
        bareSeconds += bareEnd - bareStart;
    }
    const double iterations = (double) std::max<benchmark::IterationCount> (1, state.iterations());
    const long allocations = allocationCount.load() - allocationsBefore;
    state.counters["pass_us"] = lean.passSeconds / iterations * 1e6;
    state.counters["lean_us"] = leanSeconds / iterations * 1e6;
    state.counters["bare_us"] = bareSeconds / iterations * 1e6;
    state.counters["lean_over_bare"] = bareSeconds > 0.0 ? leanSeconds / bareSeconds : 0.0;
    state.counters["realigned_groups"] = (double) realignedGroups / iterations;
    if (rig != nullptr)
    {
        const double moduleSeconds = threadSeconds (moduleClock) - moduleStart;
        state.counters["module_us"] = moduleSeconds / iterations * 1e6;
        state.counters["module_over_bare"] = bareSeconds > 0.0 ? moduleSeconds / bareSeconds : 0.0;
    }
    state.counters["kept_share"] = (double) lean.kept / (iterations * (lean.bins - 1));
    state.counters["allocs_per_frame"] = (double) allocations / iterations;
    if (allocations != 0)
        state.SkipWithError ("a frame allocated");
}
BENCHMARK (LeanFrameBesideBare)
    ->ArgNames ({ "n", "averaging", "phase", "module" })
    ->ArgsProduct ({ { 16384, 65536 }, { 3, 4, 16 }, { 0, 1 }, { 0 } })
    ->ArgsProduct ({ { 16384, 65536 }, { 3, 4, 16 }, { 0 }, { 1 } })
    ->Unit (benchmark::kMillisecond);

void TransferPeriodAt48k (benchmark::State& state)
{
    Rig rig ((int) state.range (0), state.range (1) != 0);
    rig.frame();
    rig.frame();
    CpuPerIteration timer (rig.module);
    int offset = 0;
    const long allocationsBefore = allocationCount.load();
    for (auto _ : state)
    {
        rig.push (offset, offset + samplesPerPeriod);
        offset = (offset + samplesPerPeriod) % (4 * samplesPerPeriod);
        if (! rig.frame())
            state.SkipWithError ("the module published no frame");
    }
    const double seconds = timer.seconds (state);
    const long allocations = allocationCount.load() - allocationsBefore;
    state.counters["cpu_us"] = seconds * 1e6;
    state.counters["modules_per_core"] = periodSeconds / seconds;
    state.counters["allocs_per_frame"] = (double) allocations / (double) state.iterations();
    if (allocations != 0)
        state.SkipWithError ("a frame or an input block allocated");
}
BENCHMARK (TransferPeriodAt48k)->Args ({ 16384, 1 })->Args ({ 1, 0 })->Args ({ 1, 1 })->Unit (benchmark::kMillisecond);

void BareTransforms (benchmark::State& state)
{
    const int n = (int) state.range (0);
    const bool inPlace = state.range (1) != 0;
    vantor::kit::RealFft transforms[2] = { vantor::kit::RealFft (n, inPlace), vantor::kit::RealFft (n, inPlace) };
    const auto samples = noise (2 * n);
    vantor::kit::AlignedArray<double> inputs[2];
    for (int side = 0; side < 2; ++side)
    {
        inputs[side].reset (n);
        std::copy (samples.begin() + side * n, samples.begin() + (side + 1) * n, inputs[side].get());
    }
    for (auto _ : state)
    {
        if (inPlace)
        {
            state.PauseTiming();
            for (int side = 0; side < 2; ++side)
                std::copy (inputs[side].get(), inputs[side].get() + n, transforms[side].getBuffer());
            state.ResumeTiming();
        }
        for (int side = 0; side < 2; ++side)
        {
            if (inPlace)
                transforms[side].transformInPlace();
            else
                transforms[side].forward (inputs[side].get());
            benchmark::DoNotOptimize (transforms[side].getSpectrum());
        }
    }
}
BENCHMARK (BareTransforms)->ArgNames ({ "n", "inPlace" })->ArgsProduct ({ { 16384, 65536 }, { 0, 1 } })->Unit (benchmark::kMillisecond);

void BareMtwTransforms (benchmark::State& state)
{
    std::vector<std::unique_ptr<CFFT>> transforms;
    std::vector<vantor::kit::AlignedArray<double>> re, im, input;
    for (const auto& window : CMathModuleResponse::getStandardMTWWindows())
    {
        const int n = (int) window.fftLength;
        transforms.push_back (std::make_unique<CFFT>());
        transforms.back()->initDftiDescriptor (n, true);
        re.emplace_back (n);
        im.emplace_back (n);
        input.emplace_back (n);
        const auto samples = noise (n);
        std::copy (samples.begin(), samples.end(), input.back().get());
    }
    for (auto _ : state)
        for (size_t i = 0; i < transforms.size(); ++i)
            for (int side = 0; side < 2; ++side)
                transforms[i]->transformAnySize (true, input[i].get(), nullptr, re[i].get(), im[i].get(), input[i].getSize(), false, false);
}
BENCHMARK (BareMtwTransforms)->Unit (benchmark::kMillisecond);
}

BENCHMARK_MAIN();
