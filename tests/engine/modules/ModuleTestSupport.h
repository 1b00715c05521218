#pragma once

#include "DeviceManagerFixture.h"
#include "SteppedClock.h"

#include "engine/CInput.h"
#include "engine/CMathModuleSpectrum.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace vantor::test
{
constexpr double testRate = 48000.0;

/** amplitude sin (2 pi f i / rate + phase) for i = first .. first + count - 1, as floats. */
inline std::vector<float> sine (int count, double frequency, double amplitude, int64_t first = 0, double phase = 0.0)
{
    std::vector<float> samples ((size_t) count);
    for (int i = 0; i < count; ++i)
        samples[(size_t) i] = (float) (amplitude * std::sin (2.0 * M_PI * frequency * (double) (first + i) / testRate + phase));
    return samples;
}

/** Sample i is i / 2^20, exact in a float: a frame's mean tells where it starts. */
inline std::vector<float> ramp (int count, int64_t first = 0)
{
    std::vector<float> samples ((size_t) count);
    for (int i = 0; i < count; ++i)
        samples[(size_t) i] = (float) ((double) (first + i) / 1048576.0);
    return samples;
}

/** Uniform noise in [-amplitude, amplitude) from a fixed linear congruential generator. */
inline std::vector<float> whiteNoise (int count, double amplitude, uint32_t seed = 12345)
{
    std::vector<float> samples ((size_t) count);
    uint64_t state = seed;
    for (auto& s : samples)
    {
        state = (1103515245u * state + 12345u) % 2147483648u;
        s = (float) (((double) state / 2147483648.0 * 2.0 - 1.0) * amplitude);
    }
    return samples;
}

inline double meanSquare (const float* samples, int count)
{
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += (double) samples[i] * samples[i];
    return sum / count;
}

/** The sum of a level array over the bins whose frequency lies in [low, high]. */
inline double sumBins (const CDataSet& set, const double* levels, double low, double high)
{
    double sum = 0.0;
    for (int k = 0; k < set.getBinCount(); ++k)
        if (set.getFrequencies()[k] >= low && set.getFrequencies()[k] <= high)
            sum += levels[k];
    return sum;
}

/** The bin whose frequency is nearest to hz. */
inline int binOf (const CDataSet& set, double hz)
{
    return (int) std::lround (hz / set.binWidth);
}

/** A spectrum module fed through the device manager: a scripted two-input device
    "Scripted: Analyser" at 48000 Hz, a CInput for one channel, and a stepped clock. The other
    channel carries a constant 0.75, so a frame of the wrong channel shows. */
class SpectrumModuleFixture : public DeviceManagerTest
{
protected:
    const juce::String deviceName = "Analyser";
    const juce::String fullName = "Scripted: Analyser";

    /** Creates and starts the module (fault detection cleared, as the data manager does),
        registers its input and starts the device on the given active inputs. */
    void startModule (int fftSize, int channel = 1, juce::BigInteger activeInputs = channelSet ({ 0, 1 }))
    {
        install ({ { "Scripted", { inputDescription (deviceName) } } });
        measuredChannel = channel;
        module = std::make_unique<CMathModuleSpectrum> ("Meas 1", fullName, channel);
        if (useSteppedClock)
            module->setClock (clock);
        module->clearFaultDetection();
        module->setFFTSize (fftSize);
        module->setRunning (true);
        input = std::make_unique<CInput> (module.get(), fullName, channel, "", -1);
        ASSERT_TRUE (manager().addDeviceListener (fullName, input.get(), listenerId));
        openAndStart (fullName, activeInputs);
    }

    /** Delivers the samples on the measured channel in blocks of blockSize. */
    void feed (const std::vector<float>& samples, int blockSize = 512)
    {
        auto* driver = type().findDevice (deviceName);
        ASSERT_NE (driver, nullptr);
        for (size_t start = 0; start < samples.size(); start += (size_t) blockSize)
        {
            const auto count = std::min ((size_t) blockSize, samples.size() - start);
            std::vector<std::vector<float>> block (2, std::vector<float> (count, 0.75f));
            std::copy (samples.begin() + (long) start, samples.begin() + (long) (start + count), block[(size_t) measuredChannel].begin());
            ASSERT_TRUE (driver->deliver (block, (int) count).delivered);
        }
    }

    /** Lets the module size its ring for its current settings, delivers the samples and
        returns the frame of them. */
    std::shared_ptr<CDataSetSpectrum> frameOf (const std::vector<float>& samples)
    {
        nextFrame();
        feed (samples);
        return nextFrame();
    }

    /** Takes the current data set, lets the module run one period and returns what it
        published (the same set when it computed nothing). */
    std::shared_ptr<CDataSetSpectrum> nextFrame (juce::int64 advanceMs = 42)
    {
        module->getDataSet();
        EXPECT_TRUE (clock->step (advanceMs));
        return module->getDataSet();
    }

    void TearDown() override
    {
        if (input != nullptr)
            manager().removeDeviceListener (fullName, listenerId);
        if (module != nullptr)
            module->setRunning (false);
        DeviceManagerTest::TearDown();
    }

    bool useSteppedClock = true;   // false: the system clock, periods of real time
    std::shared_ptr<SteppedClock> clock = std::make_shared<SteppedClock>();
    std::unique_ptr<CMathModuleSpectrum> module;
    std::unique_ptr<CInput> input;
    int listenerId = -1;
    int measuredChannel = 1;
};

/** A module that only records what pushSamples receives. */
class RecordingModule : public IMathModule
{
public:
    struct Push
    {
        std::vector<float> reference, measurement;
        bool hasReference = false, hasMeasurement = false;
        float sampleRate = 0.0f;
        int bitDepth = 0;
    };

    RecordingModule() : IMathModule ("Recorder") {}

    void reset() override {}
    int getAverageCount() override { return 0; }
    juce::String getAveragingName() override { return {}; }
    void setAverager (std::unique_ptr<IAverage>) override {}
    bool isRunning() override { return true; }
    void setRunning (bool) override {}

    void pushSamples (const float* reference, const float* measurement, int count, float rate, int bits) override
    {
        Push push;
        push.hasReference = reference != nullptr;
        push.hasMeasurement = measurement != nullptr;
        if (reference != nullptr)
            push.reference.assign (reference, reference + count);
        if (measurement != nullptr)
            push.measurement.assign (measurement, measurement + count);
        push.sampleRate = rate;
        push.bitDepth = bits;
        const std::lock_guard<std::mutex> sl (mutex);
        pushes.push_back (std::move (push));
    }

    std::vector<Push> getPushes()
    {
        const std::lock_guard<std::mutex> sl (mutex);
        return pushes;
    }

private:
    std::mutex mutex;
    std::vector<Push> pushes;
};

/** Every change of a module's fault verdict, as told. */
class RecordingFaultListener : public ISignalFaultListener
{
public:
    struct Notice
    {
        juce::String input;
        int channel;
        bool fault;
    };

    void signalFaultChanged (const juce::String& input, int channel, bool fault) override
    {
        const std::lock_guard<std::mutex> sl (mutex);
        notices.push_back ({ input, channel, fault });
    }

    std::vector<Notice> get()
    {
        const std::lock_guard<std::mutex> sl (mutex);
        return notices;
    }

private:
    std::mutex mutex;
    std::vector<Notice> notices;
};
}
