/*
 * Checks how the manager finds interfaces by audio device name, which ones it keeps, and how it
 * passes gain reports on. Fake interfaces are added to a FakeHidPlatform before the manager is
 * built over it, since no test asks for a rescan. Where a ScopedRuntimeDir is used, it is declared
 * before the manager, so the private runtime folder outlives it. One test works on the shared
 * instance instead and reaches it through a real pipe client.
 */
#include "FakeHidPlatform.h"
#include "PipeTestSupport.h"
#include "TestSupport.h"

#include "audio/CVantorIOMgr.h"

namespace
{
std::unique_ptr<CVantorIOMgr> makeManager (std::initializer_list<const char*> names)
{
    auto platform = std::make_shared<FakeHidPlatform>();
    for (const auto* name : names)
        platform->addInterface (name);
    return std::make_unique<CVantorIOMgr> (platform);
}

// A null device gives the empty string, so a case table can state "no match" as "".
juce::String nameOf (IIODevice* device)
{
    juce::String name;
    if (device != nullptr)
        device->getName (name);
    return name;
}
}

TEST (CVantorIOMgr, FindsTheInterfaceThatLeavesTheLeastOfTheAudioName)
{
    struct Case { std::vector<const char*> interfaces; const char* audioName; const char* expected; };
    const Case cases[] = {
        { { "IO", "IO 2" }, "ASIO: IO 2", "IO 2" },     // cutting "IO 2" leaves 6, "IO" 8
        { { "IO 2", "IO" }, "ASIO: IO 2", "IO 2" },
        { { "Desk IO" }, "Wave: In 1-2 (Desk IO)", "Desk IO" },
        { { "Desk IO" }, "Wave: In 1-2 (desk io)", "" },  // the name must occur as it is
        { { "Desk IO" }, "", "" },
        { {}, "ASIO: IO 2", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.audioName);
        ScopedRuntimeDir runtime;
        auto platform = std::make_shared<FakeHidPlatform>();
        for (const auto* name : c.interfaces)
            platform->addInterface (name);
        CVantorIOMgr manager (platform);
        EXPECT_EQ (nameOf (manager.findDevice (c.audioName)), c.expected);
    }
}

TEST (CVantorIOMgr, EqualRemaindersGoToTheLaterInterface)
{
    ScopedRuntimeDir runtime;
    auto platform = std::make_shared<FakeHidPlatform>();
    platform->addInterface ("AB");
    platform->addInterface ("BC");
    CVantorIOMgr manager (platform);
    // Cutting AB from ABC leaves C and cutting BC leaves A, one character each, so the interface
    // added later wins the tie.
    EXPECT_EQ (nameOf (manager.findDevice ("ABC")), "BC");
}

TEST (CVantorIOMgr, NamesMustDifferIgnoringCase)
{
    struct Case { std::initializer_list<const char*> names; bool unique; };
    const Case cases[] = {
        { { "IO", "io" }, false },
        { { "IO", "IO 2" }, true },
        { {}, true },
    };
    for (const auto& c : cases)
    {
        ScopedRuntimeDir runtime;
        // The temporary manager is destroyed at the end of this statement, before the runtime
        // folder goes.
        EXPECT_EQ (makeManager (c.names)->hasUniqueDeviceNames(), c.unique);
    }
}

TEST (CVantorIOMgr, KeepsOnlyInterfacesThatOpenAndIdentifyThemselves)
{
    ScopedRuntimeDir runtime;
    auto platform = std::make_shared<FakeHidPlatform>();
    platform->addInterface ("Closed", false);
    // The returned state is shared with the device that is opened later, so a field emptied after
    // adding still counts: the manager is built only below.
    platform->addInterface ("Nameless")->product = "";
    platform->addInterface ("Serialless")->serial = "";
    platform->addInterface ("Good");
    CVantorIOMgr manager (platform);

    EXPECT_EQ (manager.findDevice ("Closed"), nullptr);
    EXPECT_EQ (manager.findDevice ("Serialless"), nullptr);
    EXPECT_EQ (nameOf (manager.findDevice ("USB: Good")), "Good");
}

TEST (CVantorIOMgr, SystemInstanceWithoutHardware)
{
    ScopedRuntimeDir runtime;
    auto* manager = CVantorIOMgr::getInstance();
    ASSERT_NE (manager, nullptr);
    EXPECT_EQ (CVantorIOMgr::getInstance(), manager);
    EXPECT_TRUE (manager->isLinkOpen());
    EXPECT_EQ (manager->findDevice ("ASIO: Desk IO"), nullptr);
    EXPECT_TRUE (manager->hasUniqueDeviceNames());

    // A report for an interface nobody has is posted and dropped by its command.
    {
        // The inner scope disconnects the client before shutdown() is called.
        ServiceClient client;
        ASSERT_TRUE (client.connectToPipe (runtime.getPipePath(), -1));
        ASSERT_TRUE (client.send ("1;Desk IO;0;24.998745;1679.0"));
        // The posted command needs a running message loop, so the test has to pump it before going
        // on.
        vantor::test::runMessageLoopFor (400);
    }

    CVantorIOMgr::shutdown();
    // JUCE's POSIX pipe is a pair of FIFOs, the path with _in and _out added, so the missing file
    // shows that the pipe is gone.
    EXPECT_FALSE (juce::File (runtime.getPipePath() + "_in").exists());
    vantor::test::runMessageLoopFor (50);

    // The next use makes a new manager.
    EXPECT_NE (CVantorIOMgr::getInstance(), nullptr);
    CVantorIOMgr::shutdown();
}

namespace
{
TEST (CVantorIOMgr, HandsGainReportsToItsHandler)
{
    auto manager = makeManager ({ "Desk IO" });
    manager->gainReported ("Desk IO", 0, 12.0f, 1679.0f);  // no handler yet: dropped quietly

    juce::String device;
    // The start values differ from the reported ones, so the checks below pass only if the handler
    // ran.
    int channel = -1;
    float gain = 0.0f, fullScale = 0.0f;
    manager->setGainReportHandler ([&] (const juce::String& d, int c, float g, float f)
    {
        device = d;
        channel = c;
        gain = g;
        fullScale = f;
    });
    manager->gainReported ("Desk IO", 1, 24.998745f, 1679.0f);
    EXPECT_EQ (device, "Desk IO");
    EXPECT_EQ (channel, 1);
    EXPECT_FLOAT_EQ (gain, 24.998745f);
    EXPECT_FLOAT_EQ (fullScale, 1679.0f);
}
}
