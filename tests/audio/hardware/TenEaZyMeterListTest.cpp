#include "FakeD2xxDriver.h"
#include "TestSupport.h"

#include "audio/TenEaZyMeterList.h"

#include <thread>

TEST (TenEaZyMeterList, NamesMetersByProductAndSerial)
{
    EXPECT_EQ (TenEaZyMeterList::makeMeterName (0x8082, "S1"), "10EaZy LN #S1");
    EXPECT_EQ (TenEaZyMeterList::makeMeterName (0x8081, "S1"), "10EaZy #S1");
}

TEST (TenEaZyMeterList, WatchdogClearsWhileTheMessageThreadScans)
{
    // A reader thread empties the list while the message thread scans it: each scan sees
    // either the whole list or an empty one that it fills again, never a torn one.
    auto driver = std::make_shared<FakeD2xxDriver>();
    driver->addDevice (TenEaZyMeterList::standardDeviceId, "S1", "10EaZy");
    driver->addDevice (TenEaZyMeterList::lowNoiseDeviceId, "S2", "10EaZy LN");
    TenEaZyMeterList meters (driver);

    std::thread watchdog ([&]
    {
        for (int i = 0; i < 300; ++i)
            meters.clear();
    });

    for (int i = 0; i < 300; ++i)
        ASSERT_EQ (meters.getNames(), juce::StringArray ({ "10EaZy #S1", "10EaZy LN #S2" }));

    watchdog.join();
}
