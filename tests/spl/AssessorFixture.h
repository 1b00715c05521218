/*
 * Lets a test drive a scripted audio device and read back what a level assessor reports. The
 * fixture registers the device with a source on its inputs, and the test then pushes blocks
 * through the driver. A listener given to the assessor files each result under device id and
 * channel. Its containers share one mutex, so a test can query while another thread is still
 * reporting, and waitFor bridges the delay until the expected results are in.
 */
#pragma once

#include "AudioTestSupport.h"
#include "DataManagerFixture.h"

#include "spl/LevelAssessor.h"

#include <atomic>
#include <map>
#include <mutex>

namespace vantor::test
{
/** Counts and keeps the assessments the assessor hands out, per (device id, channel). */
class RecordingAssessmentListener : public ILevelAssessor::Listener
{
public:
    void assessed (int deviceId, int channel, const ILevelAssessor::Assessment& assessment) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        auto& entry = entries[{ deviceId, channel }];
        ++entry.count;
        entry.latest.copyFrom (assessment);
        ++total;
    }

    void channelReset (int deviceId, int channel) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        resets.push_back ({ deviceId, channel });
    }

    int count (int deviceId, int channel)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        /* The subscript inserts an empty entry for a channel not assessed so far, so the answer is
           0 rather than a failure. */
        return entries[{ deviceId, channel }].count;
    }

    ILevelAssessor::Assessment latest (int deviceId, int channel)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return entries[{ deviceId, channel }].latest;
    }

    struct Entry
    {
        int count = 0;
        ILevelAssessor::Assessment latest;
    };

    std::mutex mutex;
    std::map<std::pair<int, int>, Entry> entries;
    std::vector<std::pair<int, int>> resets;
    std::atomic<int> total { 0 };
};

/** The data manager over a scripted six-input device "Quad" with a source on all its inputs. */
class AssessorTest : public DataManagerTest
{
protected:
    AssessorTest()
    {
        auto description = deviceWithInputs ("Quad", 6);
        description.bufferSizes = { 64, 1024 };
        description.defaultBufferSize = 64;
        scan ({ description });
        manager().addSource (makeSource ("Quad", deviceName, { 0, 1, 2, 3, 4, 5 }));
        deviceId = manager().findSourceByDeviceName (deviceName)->getSourceId();
    }

    ScriptedDriver* driver() { return types.at (0)->findDevice ("Quad"); }

    /** Delivers count blocks whose input channel c holds the value (c + 1) / 10. */
    void deliverConstant (int count, int length = 64)
    {
        std::vector<std::vector<float>> inputs;
        for (int c = 0; c < 6; ++c)
            inputs.emplace_back ((size_t) length, (float) (c + 1) / 10.0f);
        /* A failed assertion in this loop leaves only this helper; the calling test runs on with
           fewer blocks delivered. */
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE (driver()->deliver (inputs, length).delivered);
    }

    static bool waitFor (const std::function<bool()>& condition, int timeoutMs = 10000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (! condition() && juce::Time::getMillisecondCounter() < end)
            juce::Thread::sleep (2);
        /* Asked once more after the deadline, so a condition that came true during the last sleep
           still counts. */
        return condition();
    }

    const juce::String deviceName { "Scripted: Quad" };
    int deviceId = 0;
};
}
