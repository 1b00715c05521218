#pragma once

#include "DeviceManagerFixture.h"
#include "ImpulseTestSupport.h"

#include "dsp/CFFT.h"

#include <atomic>
#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

namespace vantor::test
{
constexpr float captureRate = 48000.0f;

/** One period of n samples of noise with a flat magnitude spectrum (every bin but DC at the
    same level, phases from a fixed recurrence), scaled to the given RMS. Looped, it excites
    every bin of an n-point frame exactly, so a rectangular frame of any n consecutive samples
    gives the system's transfer function without leakage. */
inline std::vector<double> periodicNoise (int n, double rms)
{
    std::vector<double> re ((size_t) n, 0.0), im ((size_t) n, 0.0);
    std::uint32_t state = 2024u;
    for (int k = 1; k <= n / 2; ++k)
    {
        state = state * 1664525u + 1013904223u;
        const double phase = k == n / 2 ? 0.0 : 2.0 * M_PI * (double) state / 4294967296.0;
        re[(size_t) k] = std::cos (phase);
        im[(size_t) k] = std::sin (phase);
        if (k < n / 2)
        {
            re[(size_t) (n - k)] = re[(size_t) k];
            im[(size_t) (n - k)] = -im[(size_t) k];
        }
    }
    CFFT fft;
    EXPECT_TRUE (fft.initIppSpec (n, false));
    EXPECT_TRUE (fft.transformInPlace (false, re.data(), im.data(), n, false, false));
    double sum = 0.0;
    for (const double v : re)
        sum += v * v;
    const double scale = rms / std::sqrt (sum / n);
    for (auto& v : re)
        v *= scale;
    return re;
}

/** The circular convolution of one period x with h (both n samples). */
inline std::vector<double> circularConvolution (const std::vector<double>& x, const std::vector<double>& h)
{
    const int n = (int) x.size();
    std::vector<double> xr = x, xi ((size_t) n, 0.0), hr = h, hi ((size_t) n, 0.0);
    CFFT fft;
    EXPECT_TRUE (fft.initIppSpec (n, true) && fft.initIppSpec (n, false));
    EXPECT_TRUE (fft.transformInPlace (true, xr.data(), xi.data(), n, false, false));
    EXPECT_TRUE (fft.transformInPlace (true, hr.data(), hi.data(), n, false, false));
    for (size_t k = 0; k < (size_t) n; ++k)
    {
        const auto y = std::complex<double> (xr[k], xi[k]) * std::complex<double> (hr[k], hi[k]);
        xr[k] = y.real();
        xi[k] = y.imag();
    }
    EXPECT_TRUE (fft.transformInPlace (false, xr.data(), xi.data(), n, false, false));
    for (auto& v : xr)
        v /= n;
    return xr;
}

/** Feeds two looped signals (input 0 and input 1) of a scripted device in blocks. */
class LoopFeeder
{
public:
    LoopFeeder (std::vector<double> in0, std::vector<double> in1) : first (std::move (in0)), second (std::move (in1)) {}

    /** Delivers count samples; false when the device did not take them (not playing). */
    bool feed (ScriptedDriver& driver, int count, int blockSize = 512)
    {
        for (int done = 0; done < count; done += blockSize)
        {
            const int n = std::min (blockSize, count - done);
            std::vector<std::vector<float>> block (2, std::vector<float> ((size_t) n));
            for (int i = 0; i < n; ++i, ++position)
            {
                block[0][(size_t) i] = (float) first[(size_t) (position % (int64_t) first.size())];
                block[1][(size_t) i] = (float) second[(size_t) (position % (int64_t) second.size())];
            }
            if (! driver.deliver (block, n).delivered)
                return false;
        }
        return true;
    }

private:
    std::vector<double> first, second;
    int64_t position = 0;
};
}
