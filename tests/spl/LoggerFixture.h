#pragma once

#include "DataManagerFixture.h"

#include "spl/DeviceDataList.h"
#include "spl/LevelLogger.h"

#include <cstdlib>
#include <ctime>

namespace vantor::test
{
/** Local time is UTC while it lives, so that log times are the same on every machine. */
class ScopedUtc
{
public:
    ScopedUtc()
    {
        if (const char* tz = std::getenv ("TZ"))
            previous = tz;
        setenv ("TZ", "UTC", 1);
        tzset();
    }
    ~ScopedUtc()
    {
        if (previous.empty())
            unsetenv ("TZ");
        else
            setenv ("TZ", previous.c_str(), 1);
        tzset();
    }

private:
    std::string previous;
};

/** A data manager with the source "Quad" (device "Scripted: Quad", channels In 1 .. In 6, the
    second calibrated on 2026/12/01 10:00:00 UTC), the ledger's device list holding its data, a
    level logger with a hand-moved clock writing into a fresh log folder, its passes run by hand. */
class LoggerTest : public DataManagerTest
{
protected:
    LoggerTest()
    {
        scan ({ deviceWithInputs ("Quad", 6) });
        auto source = makeSource ("Quad", "Scripted: Quad", { 0, 1, 2, 3, 4, 5 });
        source->rebuildChannels ({ "In 1", "In 2", "In 3", "In 4", "In 5", "In 6" }, { 0, 1, 2, 3, 4, 5 }, { 0, 94.0f },
                                 { 0, calibrationTime }, {});
        manager().addSource (std::move (source));
        deviceId = manager().findSourceByName ("Quad")->getSourceId();
        {
            const juce::ScopedLock sl (devices.lock);
            devices.devices.push_back (std::make_unique<DeviceData> (deviceId));
        }
        logs = home.getHome().getChildFile ("logs");
        logs.createDirectory();
        logger = std::make_unique<LevelLogger> (devices, [this] { return clock; });
        logger->setManualPasses (true);
        logger->setRootPath (logs.getFullPathName());
    }

    ~LoggerTest() override
    {
        logger.reset();
        devices.devices.clear();
    }

    DeviceData& data() { return *devices.devices.front(); }

    /** Logs the channel (its data and its logger), as the ledger does. */
    void logChannel (int channel, bool on = true)
    {
        const juce::ScopedLock sl (devices.lock);
        logger->setChannelLogging (deviceId, channel, on);
        data().setChannelLogging (channel, on);
    }

    /** One assessment of every level at dB, at the clock's time. */
    void assess (int channel, float dB, bool clipped = false)
    {
        ILevelAssessor::Assessment a;
        for (int id = 1; id <= SPLMetricId::last; id <<= 1)
            a.setLevel (id, dB);
        a.leq1C = dB + 1.5f;
        a.leqTC = dB + 2.25f;
        a.peak = -3.0f;
        a.clipped = clipped;
        a.time = clock;
        data().update (channel, a);
    }

    juce::Array<juce::File> finalLogs() const
    {
        return logs.findChildFiles (juce::File::findFiles, false, "*.txt");
    }

    static constexpr juce::int64 calibrationTime = 1796119200000;   // 2026/12/01 10:00:00 UTC
    ScopedUtc utc;
    juce::int64 clock = 1797076800000;   // 2026/12/12 12:00:00 UTC
    int deviceId = 0;
    juce::File logs;
    DeviceDataList devices;
    std::unique_ptr<LevelLogger> logger;
};
}
