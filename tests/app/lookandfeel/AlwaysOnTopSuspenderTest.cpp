// The always-on-top suspender: windows lose always-on-top while a dialog holds one and get
// it back, exactly those that had it, when it goes.

#include "app/AlwaysOnTopSuspender.h"

#include "TestSupport.h"

namespace
{
struct DesktopWindow : juce::Component
{
    explicit DesktopWindow (bool onTop)
    {
        setSize (120, 80);
        addToDesktop (juce::ComponentPeer::windowIsTemporary);
        setVisible (true);
        setAlwaysOnTop (onTop);
    }
};

class SuspenderTest : public ::testing::Test
{
protected:
    std::unique_ptr<DesktopWindow> meterA = std::make_unique<DesktopWindow> (true);
    std::unique_ptr<DesktopWindow> meterB = std::make_unique<DesktopWindow> (true);
    std::unique_ptr<DesktopWindow> normal = std::make_unique<DesktopWindow> (false);

    std::array<bool, 3> onTop() const { return { meterA->isAlwaysOnTop(), meterB->isAlwaysOnTop(), normal->isAlwaysOnTop() }; }
};

TEST_F (SuspenderTest, ClearsAndRestoresExactlyTheWindowsThatWereOnTop)
{
    ASSERT_EQ (onTop(), (std::array<bool, 3> { true, true, false }));
    {
        AlwaysOnTopSuspender suspender;
        EXPECT_EQ (onTop(), (std::array<bool, 3> { false, false, false }));

        // A second one finds nothing left; its end restores nothing.
        {
            AlwaysOnTopSuspender nested;
        }
        EXPECT_EQ (onTop(), (std::array<bool, 3> { false, false, false }));
    }
    EXPECT_EQ (onTop(), (std::array<bool, 3> { true, true, false }));
}

TEST_F (SuspenderTest, SkipsWindowsDeletedMeanwhileAndDroppedEntries)
{
    {
        AlwaysOnTopSuspender suspender;
        meterA.reset();
        suspender.removeEntriesForComponent (meterB.get());
    }
    EXPECT_FALSE (meterB->isAlwaysOnTop());
    EXPECT_FALSE (normal->isAlwaysOnTop());
}

TEST_F (SuspenderTest, SuspendingAgainAddsWindowsPutOnTopMeanwhile)
{
    AlwaysOnTopSuspender suspender;
    normal->setAlwaysOnTop (true);
    suspender.suspendAll();
    EXPECT_FALSE (normal->isAlwaysOnTop());

    suspender.restoreAll();
    EXPECT_EQ (onTop(), (std::array<bool, 3> { true, true, true }));
    suspender.restoreAll();   // the list is empty now: nothing changes
    EXPECT_EQ (onTop(), (std::array<bool, 3> { true, true, true }));
}
}
