// Devices that appear and disappear while the program runs: the monitors compare the names
// of both lists, the records follow, and listeners hear about it on the message thread.

#include "DeviceManagerFixture.h"

using namespace vantor::test;

namespace
{
/** Records device-list notices and the thread they came on. */
class NoticeRecorder : public CDAMgr::Listener
{
public:
    void deviceAdded (const juce::String& fullName) override { record ("added " + fullName); }
    void deviceRemoved (const juce::String& fullName) override { record ("removed " + fullName); }

    std::vector<juce::String> notices;
    bool allOnMessageThread = true;

private:
    // Keeps the notices in order of arrival. The thread flag is sticky: one notice on another
    // thread turns it false, and later ones cannot turn it back.
    void record (const juce::String& notice)
    {
        notices.push_back (notice);
        allOnMessageThread = allOnMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
    }
};
}

TEST_F (DeviceManagerTest, HotPlugReportsEveryNameThatChangedInEitherList)
{
    struct Case
    {
        const char* what;
        // The complete device list that replaces the installed one, not a list of changes.
        std::vector<ScriptedDeviceDescription> after;
        std::vector<juce::String> expectedNotices;
    };
    // In the first case B gives way to C, so the number of inputs stays at two and a comparison of
    // counts would see no change; the names have to be compared. The removal is expected before
    // the addition. The two middle cases change the outputs alone, which a check of the input list
    // would miss.
    const Case cases[] = {
        { "one input unplugged and another plugged between checks",
          { inputDescription ("A"), inputDescription ("C"), outputDescription ("Out") },
          { "removed Scripted: B", "added Scripted: C" } },
        { "an output-only device unplugged",
          { inputDescription ("A"), inputDescription ("B") },
          { "removed Scripted: Out" } },
        { "an output-only device plugged",
          { inputDescription ("A"), inputDescription ("B"), outputDescription ("Out"), outputDescription ("Out 2") },
          { "added Scripted: Out 2" } },
        { "nothing changed",
          { inputDescription ("A"), inputDescription ("B"), outputDescription ("Out") },
          {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        install ({ { "Scripted", { inputDescription ("A"), inputDescription ("B"), outputDescription ("Out") } } });
        // A recorder per case, so notices from one case cannot show up in the next.
        NoticeRecorder recorder;
        manager().addListener (&recorder);

        types.back()->setDevices (c.after);
        types.back()->announce();
        // Notices are posted to the message thread rather than sent from within announce(), so the
        // loop has to run before they can be compared.
        vantor::test::runMessageLoopFor (50);

        EXPECT_EQ (recorder.notices, c.expectedNotices);
        EXPECT_TRUE (recorder.allOnMessageThread);

        // The loopback input leads the input list whatever the scripted type offers; it has no
        // outputs, so the output list below starts empty.
        juce::StringArray expectedNames ("Generator");
        for (const auto& deviceDescription : c.after)
            if (! deviceDescription.inputChannelNames.isEmpty())
                expectedNames.add ("Scripted: " + deviceDescription.name);
        EXPECT_EQ (manager().getDeviceNames (true), expectedNames);

        juce::StringArray expectedOutputs;
        for (const auto& deviceDescription : c.after)
            if (! deviceDescription.outputChannelNames.isEmpty())
                expectedOutputs.add ("Scripted: " + deviceDescription.name);
        EXPECT_EQ (manager().getDeviceNames (false), expectedOutputs);

        // The recorder dies at the end of this iteration, so the manager must let go of its
        // pointer first.
        manager().removeListener (&recorder);
        CDAMgr::closeAll();
    }
}

TEST_F (DeviceManagerTest, ADeviceListedAgainAfterItsRemovalGetsANewRecord)
{
    install ({ { "Scripted", { inputDescription ("A"), inputDescription ("B") } } });
    NoticeRecorder recorder;
    manager().addListener (&recorder);

    int id = 0;
    auto& listener = makeListener();
    // The record gets a listener and, on the next line, a device object, so the removal has both
    // to dispose of.
    ASSERT_TRUE (manager().addDeviceListener ("Scripted: B", &listener, id));
    ASSERT_NE (manager().getDevice ("Scripted: B", true), nullptr);

    type().setDevices ({ inputDescription ("A") });
    type().announce();
    // The message loop has not run yet: the records change within announce(), while the notices
    // wait.
    EXPECT_FALSE (manager().hasDevice ("Scripted: B"));
    EXPECT_EQ (type().findDevice ("B"), nullptr);   // its device object went with it

    type().setDevices ({ inputDescription ("A"), inputDescription ("B") });
    type().announce();
    ASSERT_TRUE (manager().hasDevice ("Scripted: B"));
    EXPECT_EQ (manager().getInputChannelNames ("Scripted: B"), inputDescription ("B").inputChannelNames);

    // Both notices arrive, in order, even though the second came before the first was delivered.
    vantor::test::runMessageLoopFor (50);
    EXPECT_EQ (recorder.notices, (std::vector<juce::String> { "removed Scripted: B", "added Scripted: B" }));

    // The new record starts with no listeners.
    EXPECT_TRUE (manager().getCallback ("Scripted: B")->getListenerIds().isEmpty());
    manager().removeListener (&recorder);
}

TEST_F (DeviceManagerTest, ACalibratedDevicePluggedLaterKeepsItsCalibration)
{
    // The type starts with no devices, so the levels checked at the end can come only from
    // handling the later announcement, not from the first probe.
    install ({ { "USB", {} } });

    type().setDevices ({ meterDescription ("Meter #9", 100.0f, 101.0f, 50.0f) });
    type().announce();

    expectCalibration (manager(), "USB: Meter #9", 100.0f, 101.0f, 50.0f);
}
