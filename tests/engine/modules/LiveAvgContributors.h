#pragma once

// Running math modules with stepped clocks, fed with known signals, that stand as
// contributors of a live average: the live-average and live-average trace tests share them.

#include "ModuleTestSupport.h"
#include "SteppedClock.h"

#include "engine/CMathModuleResponse.h"
#include "engine/CMathModuleSpectrum.h"
#include "engine/ILiveAvgContributor.h"
#include "dsp/IAverage.h"

#include <cmath>
#include <memory>

namespace vantor::test
{
constexpr int contributorFftSize = 1024;
constexpr int contributorTestBin = 64;   // 3000 Hz at 48 kHz, centred: a rectangular window keeps it in one bin

/** A running spectrum module with a stepped clock that has analysed a bin-centred sine of the
    given level (dB of its mean square) and stands as a contributor. */
struct SpectrumContributor : ILiveAvgContributor
{
    SpectrumContributor (const juce::String& contributorName, double levelDb, int size = contributorFftSize, float offset = 0.0f)
        : name (contributorName), size (size), offset (offset)
    {
        module.setClock (clock);
        module.clearFaultDetection();
        module.setFFTSize (size);
        module.setWindowType (0);
        module.setRunning (true);
        const auto samples = sine (48000 + 2 * size, contributorTestBin * 48000.0 / size, amplitudeOf (levelDb));
        // The first block makes the rate known; the next frame sizes the ring for it.
        module.pushSamples (nullptr, samples.data(), 512, 48000.0f, 24);
        module.getDataSet();
        clock->step (42);
        module.pushSamples (nullptr, samples.data() + 512, (int) samples.size() - 512, 48000.0f, 24);
        module.getDataSet();
        clock->step (42);
    }
    ~SpectrumContributor() override { module.setRunning (false); }

    /** One more frame, of the sine at another level (there is no averager: the newest frame
        is what the module holds). */
    void analyse (double levelDb)
    {
        const auto samples = sine (2 * size, contributorTestBin * 48000.0 / size, amplitudeOf (levelDb));
        module.pushSamples (nullptr, samples.data(), (int) samples.size(), 48000.0f, 24);
        module.getDataSet();
        clock->step (42);
    }

    /** The amplitude of a sine whose mean square is levelDb. */
    static double amplitudeOf (double levelDb) { return std::sqrt (2.0 * std::pow (10.0, levelDb / 10.0)); }

    juce::String getContributorName() const override { return name; }
    int getContributorKind() const override { return 0; }
    int getContributorFFTSize() const override { return size; }
    int getContributorSampleRate() const override { return 48000; }
    int getContributorBitDepth() const override { return 24; }
    float getContributorCalibrationOffset() const override { return offset; }
    IMathModule* getContributorModule() override { return &module; }

    juce::String name;
    int size;
    float offset;
    std::shared_ptr<SteppedClock> clock = std::make_shared<SteppedClock>();
    CMathModuleSpectrum module { "Spectrum", "Device", 0 };
};

/** A running transfer-function module (FFT 1024, 4 averages) that has analysed a reference of
    white noise (or silence) against that noise times gain, plus noise of noiseAmplitude. */
struct ResponseContributor : ILiveAvgContributor
{
    ResponseContributor (const juce::String& contributorName, double gain, bool silentReference, double noiseAmplitude = 0.0)
        : name (contributorName)
    {
        module.setClock (clock);
        module.clearFaultDetection();
        module.setFFTSize (contributorFftSize);
        module.setAverager (createAverage (1));
        module.setRunning (true);
        const int length = 48000 + 8192 + 4 * contributorFftSize;
        const auto noise = whiteNoise (length, 0.5, 11);
        const auto extra = whiteNoise (length, noiseAmplitude, 23);
        std::vector<float> reference ((size_t) length, 0.0f), measurement ((size_t) length);
        for (size_t i = 0; i < (size_t) length; ++i)
        {
            reference[i] = silentReference ? 0.0f : noise[i];
            measurement[i] = (float) (gain * noise[i]) + extra[i];
        }
        // In driver-sized blocks: the pairing stage holds less than a second.
        const auto push = [&] (int from, int to)
        {
            for (int start = from; start < to; start += 512)
                module.pushSamples (reference.data() + start, measurement.data() + start, std::min (512, to - start), 48000.0f, 24);
        };
        // The first block makes the rate known; the next frame sizes the rings for it.
        push (0, 512);
        module.getDataSet();
        clock->step (42);
        const int first = length - 4 * contributorFftSize;
        push (512, first);
        for (int frame = 0; frame < 4; ++frame)
        {
            push (first + frame * contributorFftSize, first + (frame + 1) * contributorFftSize);
            module.getDataSet();
            clock->step (42);
        }
    }
    ~ResponseContributor() override { module.setRunning (false); }

    juce::String getContributorName() const override { return name; }
    int getContributorKind() const override { return 1; }
    int getContributorFFTSize() const override { return contributorFftSize; }
    int getContributorSampleRate() const override { return 48000; }
    int getContributorBitDepth() const override { return 24; }
    float getContributorCalibrationOffset() const override { return 0.0f; }
    IMathModule* getContributorModule() override { return &module; }

    juce::String name;
    std::shared_ptr<SteppedClock> clock = std::make_shared<SteppedClock>();
    CMathModuleResponse module { "TF", "Device", 0, "Device", 1, 1024 };
};
}
