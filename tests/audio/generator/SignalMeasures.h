#pragma once

#include "audio/ISignalGenerator.h"
#include "dsp/DspKit.h"

#include <cmath>
#include <complex>
#include <vector>

/** Measurements of generated signals for the generator's tests: levels, tone amplitudes,
    Welch power spectra and their slope per octave. Plain double-precision loops. */
namespace vantor::test
{
inline double decibels (double amplitude)
{
    return 20.0 * std::log10 (amplitude);
}

inline double rmsOf (const float* x, size_t n)
{
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i)
        sum += (double) x[i] * x[i];
    return std::sqrt (sum / (double) n);
}

inline double rmsOf (const std::vector<float>& x)
{
    return rmsOf (x.data(), x.size());
}

inline float peakOf (const std::vector<float>& x)
{
    float peak = 0.0f;
    for (auto v : x)
        peak = std::max (peak, std::abs (v));
    return peak;
}

/** The amplitude of the component at hz: 2 / n |sum x e^(-i w t)|, exact for a whole number
    of cycles in the n samples. */
inline double toneAmplitude (const float* x, size_t n, double hz, double sampleRate)
{
    std::complex<double> sum;
    const double w = 2.0 * M_PI * hz / sampleRate;
    for (size_t i = 0; i < n; ++i)
        sum += (double) x[i] * std::polar (1.0, -w * (double) i);
    return 2.0 * std::abs (sum) / (double) n;
}

/** Renders total samples of one channel in blocks of blockLength, as a device would. */
inline std::vector<float> renderSignal (ISignalGenerator& generator, int total, int sampleRate, int blockLength = 512, int channel = 0)
{
    std::vector<float> out ((size_t) total, 0.0f);
    for (int done = 0; done < total; done += blockLength)
        generator.render (out.data() + done, std::min (blockLength, total - done), channel, sampleRate);
    return out;
}

/** |X[k]|^2 of one block of n real samples (n = the transform's length), bins 0 .. n/2. */
inline std::vector<double> powerSpectrum (vantor::kit::RealFft& fft, const float* x)
{
    const int n = fft.getLength();
    std::vector<double> input (x, x + n);
    fft.forward (input.data());
    const double* bins = fft.getSpectrum();
    std::vector<double> power ((size_t) (n / 2 + 1));
    for (size_t k = 0; k < power.size(); ++k)
        power[k] = bins[2 * k] * bins[2 * k] + bins[2 * k + 1] * bins[2 * k + 1];
    return power;
}

inline std::vector<double> powerSpectrum (const float* x, int n)
{
    vantor::kit::RealFft fft (n);
    return powerSpectrum (fft, x);
}

/** Welch's estimate: Hann-windowed segments of segmentLength with half overlap, the mean of
    their power spectra (bins 0 .. segmentLength/2, arbitrary scale). */
inline std::vector<double> welchSpectrum (const std::vector<float>& x, int segmentLength)
{
    std::vector<float> window ((size_t) segmentLength);
    for (int i = 0; i < segmentLength; ++i)
        window[(size_t) i] = (float) (0.5 - 0.5 * std::cos (2.0 * M_PI * i / segmentLength));

    vantor::kit::RealFft fft (segmentLength);
    std::vector<double> mean ((size_t) (segmentLength / 2 + 1), 0.0);
    std::vector<float> segment ((size_t) segmentLength);
    int count = 0;
    for (size_t start = 0; start + (size_t) segmentLength <= x.size(); start += (size_t) segmentLength / 2, ++count)
    {
        for (int i = 0; i < segmentLength; ++i)
            segment[(size_t) i] = x[start + (size_t) i] * window[(size_t) i];
        const auto power = powerSpectrum (fft, segment.data());
        for (size_t k = 0; k < mean.size(); ++k)
            mean[k] += power[k];
    }
    for (auto& p : mean)
        p /= count;
    return mean;
}

/** One-third-octave band centres 1000 * 2^(k/3) Hz from about lowHz to highHz. */
inline std::vector<double> thirdOctaveCentres (double lowHz, double highHz)
{
    std::vector<double> centres;
    for (int k = -30; k <= 15; ++k)
    {
        const double fc = 1000.0 * std::pow (2.0, k / 3.0);
        if (fc >= lowHz * 0.99 && fc <= highHz * 1.01)
            centres.push_back (fc);
    }
    return centres;
}

/** The mean power density (dB) of the spectrum's bins in each third-octave band. */
inline std::vector<double> bandDensitiesDb (const std::vector<double>& spectrum, int segmentLength, double sampleRate,
                                            const std::vector<double>& centres)
{
    std::vector<double> levels;
    const double binWidth = sampleRate / segmentLength;
    for (auto fc : centres)
    {
        const double low = fc * std::pow (2.0, -1.0 / 6.0), high = fc * std::pow (2.0, 1.0 / 6.0);
        double sum = 0.0;
        int bins = 0;
        for (size_t k = 1; k < spectrum.size(); ++k)
        {
            const double f = (double) k * binWidth;
            if (f >= low && f < high)
            {
                sum += spectrum[k];
                ++bins;
            }
        }
        levels.push_back (10.0 * std::log10 (sum / std::max (bins, 1)));
    }
    return levels;
}

/** The least-squares slope of the levels (dB) against log2 of the centres: dB per octave. */
inline double slopePerOctave (const std::vector<double>& levelsDb, const std::vector<double>& centres)
{
    double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
    const double n = (double) centres.size();
    for (size_t i = 0; i < centres.size(); ++i)
    {
        const double x = std::log2 (centres[i]);
        sx += x;
        sy += levelsDb[i];
        sxx += x * x;
        sxy += x * levelsDb[i];
    }
    return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

/** The largest distance (dB) of a level from the least-squares line through all of them. */
inline double largestDeviationFromLine (const std::vector<double>& levelsDb, const std::vector<double>& centres)
{
    const double slope = slopePerOctave (levelsDb, centres);
    double meanX = 0.0, meanY = 0.0;
    for (size_t i = 0; i < centres.size(); ++i)
    {
        meanX += std::log2 (centres[i]) / (double) centres.size();
        meanY += levelsDb[i] / (double) centres.size();
    }
    double largest = 0.0;
    for (size_t i = 0; i < centres.size(); ++i)
        largest = std::max (largest, std::abs (levelsDb[i] - (meanY + slope * (std::log2 (centres[i]) - meanX))));
    return largest;
}

/** The Welch slope in dB per octave of a signal between lowHz and highHz. */
inline double welchSlope (const std::vector<float>& x, double sampleRate, double lowHz, double highHz, int segmentLength = 32768)
{
    const auto centres = thirdOctaveCentres (lowHz, highHz);
    return slopePerOctave (bandDensitiesDb (welchSpectrum (x, segmentLength), segmentLength, sampleRate, centres), centres);
}
}
