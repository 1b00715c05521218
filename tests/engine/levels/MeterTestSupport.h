#pragma once

#include "DeviceManagerFixture.h"

#include "engine/ISoundLevel.h"

#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

namespace vantor::test
{
/** One level a meter reported. */
struct LevelReport
{
    juce::String deviceName;
    int channel = -1;
    float levelDb = 0.0f;
    bool clipped = false;
};

/** Keeps every level it is told, in order. */
class RecordingLevelListener : public ISoundLevelListener
{
public:
    void soundLevel (const juce::String& deviceName, int channel, float levelDb, bool clipped) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        reports.push_back ({ deviceName, channel, levelDb, clipped });
    }

    std::vector<LevelReport> get() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return reports;
    }

    size_t size() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return reports.size();
    }

    /** Waits (up to 30 s) until at least count levels have come. */
    bool waitFor (size_t count) const
    {
        for (int i = 0; i < 30000 && size() < count; ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        return size() >= count;
    }

private:
    mutable std::mutex mutex;
    std::vector<LevelReport> reports;
};

/** One signal per device input (the same length). */
using Signals = std::vector<std::vector<float>>;

constexpr double testRate = 48000.0;

/** amplitude sin (2 pi f i / rate) for i in [0, n). */
inline std::vector<float> sine (double frequency, double amplitude, int n)
{
    std::vector<float> s ((size_t) n);
    for (int i = 0; i < n; ++i)
        s[(size_t) i] = (float) (amplitude * std::sin (2.0 * M_PI * frequency * i / testRate));
    return s;
}

inline std::vector<float> constant (float value, int n)
{
    return std::vector<float> ((size_t) n, value);
}

inline std::vector<float> operator+ (std::vector<float> a, const std::vector<float>& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

/** The driver block lengths every meter behaviour is checked at. */
const int driverBlockLengths[] = { 32, 256, 2048 };

/** A device manager with three scripted four-input devices at 48 kHz whose drivers work in
    blocks of 32, 256 and 2048 samples ("Scripted: Block32" ...). */
class MeterOnDeviceTest : public DeviceManagerTest
{
protected:
    void SetUp() override
    {
        std::vector<ScriptedDeviceDescription> devices;
        for (const int length : driverBlockLengths)
        {
            ScriptedDeviceDescription deviceDescription;
            deviceDescription.name = "Block" + juce::String (length);
            deviceDescription.inputChannelNames = { "In 1", "In 2", "In 3", "In 4" };
            deviceDescription.sampleRates = { testRate };
            deviceDescription.bufferSizes = { length };
            deviceDescription.defaultBufferSize = length;
            devices.push_back (deviceDescription);
        }
        install ({ { "Scripted", devices } });
    }

    static juce::String deviceFor (int blockLength) { return "Scripted: Block" + juce::String (blockLength); }

    /** Registers the meter on the device of that block length, opens it on the given inputs,
        feeds the signals block by block from the driver's thread, waits for the levels
        (reportsPerBlock per block) and unregisters the meter. The signals' length must be a
        whole number of blocks. */
    std::vector<LevelReport> run (ISoundLevel& meter, const Signals& inputs, int blockLength,
                                  const juce::BigInteger& activeInputs, int reportsPerBlock = 1)
    {
        RecordingLevelListener listener;
        meter.addListener (&listener);
        const auto name = deviceFor (blockLength);
        int id = -1;
        EXPECT_TRUE (manager().addDeviceListener (name, &meter, id));
        openAndStart (name, activeInputs);
        EXPECT_EQ (type().getOpenLog ("Block" + juce::String (blockLength)).bufferSize, blockLength);

        auto* driver = type().findDevice ("Block" + juce::String (blockLength));
        EXPECT_NE (driver, nullptr);
        const int blocks = (int) inputs.front().size() / blockLength;
        EXPECT_EQ ((size_t) blocks * (size_t) blockLength, inputs.front().size());
        for (int b = 0; b < blocks && driver != nullptr; ++b)
        {
            Signals block;
            for (const auto& channel : inputs)
                block.emplace_back (channel.begin() + b * blockLength, channel.begin() + (b + 1) * blockLength);
            EXPECT_TRUE (driver->deliver (block, blockLength).delivered);
        }

        EXPECT_TRUE (listener.waitFor ((size_t) (blocks * reportsPerBlock)));
        manager().removeDeviceListener (name, id);
        manager().stopDevice (name, false);
        meter.stop();
        meter.removeListener (&listener);
        EXPECT_EQ (meter.getDroppedBlockCount(), 0u);
        return listener.get();
    }
};

/** The level reported for the block that ends at sample end (one channel measured). */
inline float levelAt (const std::vector<LevelReport>& reports, int blockLength, int end)
{
    const auto index = (size_t) (end / blockLength - 1);
    return index < reports.size() ? reports[index].levelDb : -9999.0f;
}

inline float maximumLevel (const std::vector<LevelReport>& reports)
{
    float best = -9999.0f;
    for (const auto& r : reports)
        best = std::max (best, r.levelDb);
    return best;
}
}
