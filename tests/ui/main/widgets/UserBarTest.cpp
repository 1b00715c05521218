// The user bar: its ten-slot layout, buttons left out for empty texts, buttons that follow
// their commands' enabled state, and a click that runs its command once, in a real window.
#include "GraphTestWindow.h"
#include "TestCommandTarget.h"
#include "TestSupport.h"
#include "XDriver.h"
#include "XScreen.h"

#include "ui/main/widgets/UserBar.h"

namespace vantor::test
{
namespace
{
class UserBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The manager learns the commands from the target and then sends each invocation to it, so
        // a click on the bar ends up in the target's counts.
        commands.registerAllCommandsForTarget (&target);
        commands.setFirstCommandTarget (&target);
    }

    void TearDown() override
    {
        driver.reset();
        if (window != nullptr)
            window->getContent().removeAllChildren();
        window.reset();
        commands.setFirstCommandTarget (nullptr);
    }

    // Lists the bar's buttons in child order. The tests fetch the list anew after setCommands,
    // since that call changes which buttons there are.
    std::vector<juce::Button*> buttons() const
    {
        std::vector<juce::Button*> found;
        for (auto* child : bar.getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child))
                found.push_back (button);
        return found;
    }

    void show()
    {
        if (std::getenv ("DISPLAY") == nullptr || ! canDriveDisplay())
            GTEST_SKIP() << "needs the display and xdotool that scripts/test.sh provides";
        auto holder = std::make_unique<juce::Component>();
        holder->setSize (700, 70);
        holder->addAndMakeVisible (bar);
        bar.setBounds (10, 10, 680, 50);
        window = std::make_unique<GraphTestWindow> ("User bar", std::move (holder), 700, 70);
        driver = std::make_unique<XDriver> (window->getWindow());
        ASSERT_TRUE (driver->focus());
    }

    // The target and the manager are declared before the bar that works with them. Members are
    // destroyed in reverse order, so the bar goes first.
    TestCommandTarget target;
    juce::ApplicationCommandManager commands;
    UserBar bar { "Command Bar", commands };
    std::unique_ptr<GraphTestWindow> window;
    std::unique_ptr<XDriver> driver;
};

TEST_F (UserBarTest, TenSlotsAcrossTheBar)
{
    juce::Array<juce::CommandID> ids;
    juce::StringArray texts;
    for (int i = 0; i < 10; ++i)
    {
        // All ten share one command, since the layout depends on the number of buttons and not on
        // their ids.
        ids.add (8993);
        texts.add ("B" + juce::String (i));
    }
    bar.setCommands (ids, texts);
    ASSERT_EQ (buttons().size(), 10u);

    struct Case
    {
        int width, slot, firstX;
    };
    // The numbers fit a slot of (width - 5) / 10, with half of the remainder added to a left
    // margin of 5. Width 1004 gives 999 / 10 = 99 with 9 left over, so the first button starts at
    // 5 + 4 = 9.
    for (const auto& c : { Case { 105, 10, 5 }, Case { 1000, 99, 7 }, Case { 1004, 99, 9 } })
    {
        bar.setSize (c.width, 50);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ (buttons()[(size_t) i]->getBounds(), juce::Rectangle<int> (c.firstX + i * c.slot, 5, c.slot - 5, 40))
                << "width " << c.width << ", button " << i;
    }
}

TEST_F (UserBarTest, EmptyTextsAndNoCommandLeaveGapsThatCloseUp)
{
    bar.setSize (1000, 50);
    // The second entry has no text and the third has command 0, so neither gets a button.
    bar.setCommands ({ 8993, 8981, 0, 8973 }, { "Data", "", "Nothing", "Reset" });
    const auto shown = buttons();
    ASSERT_EQ (shown.size(), 2u);
    EXPECT_EQ (shown[0]->getButtonText(), "Data");
    EXPECT_EQ (shown[1]->getButtonText(), "Reset");
    // "Reset" stands in the second slot, at 106, and not in the fourth, where its place in the
    // list would put it.
    EXPECT_EQ (shown[1]->getX(), 7 + 99);

    bar.setCommands ({}, {});
    EXPECT_TRUE (buttons().empty());
}

TEST_F (UserBarTest, AClickRunsItsCommandOnceAndADisabledCommandGreysItsButton)
{
    bar.setCommands ({ 8993, 8981, 4242 }, { "Data Bar", "Capture", "Gone" });
    show();
    auto shown = buttons();
    ASSERT_EQ (shown.size(), 3u);

    ASSERT_TRUE (driver->click (*shown[1]));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return target.performed[8981] == 1; })) << target.performed[8981] << " " << target.performed.size();
    // Leaves time for a second invocation to arrive, which the wait above would not notice.
    runMessageLoopFor (100);
    EXPECT_EQ (target.performed[8981], 1);
    EXPECT_EQ (target.performed[8993], 0);

    // The disabled state shows after the command manager says the commands changed.
    target.disabled[8981] = true;
    // The flag alone changes nothing on the bar; the button follows only after
    // commandStatusChanged, and then through the message loop.
    EXPECT_TRUE (shown[1]->isEnabled());
    commands.commandStatusChanged();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! shown[1]->isEnabled(); }));
    EXPECT_TRUE (shown[0]->isEnabled());
    EXPECT_TRUE (shown[2]->isEnabled()) << "a command nobody knows leaves its button as it is";
    driver->screenshot (juce::File (VANTOR_ARTEFACT_DIR), "disabled-capture");

    ASSERT_TRUE (driver->click (*shown[1]));
    // A click that does nothing gives no event to wait for, so the loop runs for a fixed time
    // before the count is read.
    runMessageLoopFor (200);
    EXPECT_EQ (target.performed[8981], 1);

    target.disabled.erase (8981);
    commands.commandStatusChanged();
    EXPECT_TRUE (runMessageLoopUntil ([&] { return shown[1]->isEnabled(); }));
}
}
}
