// "Command Bar Configuration" on the test display, driven with real X input.
#include "TestCommandTarget.h"
#include "TestSupport.h"
#include "XDriver.h"

#include "ui/controlbar/commands/CommandBarController.h"
#include "ui/controlbar/commands/CommandBarOptionsDialog.h"

namespace vantor::test
{
namespace
{
using Dialog = CommandBar::OptionsDialog;

// Opens the real dialog on a controller and works it with X clicks and keys, then checks what
// reached the controller. Input and closing are asynchronous, so tests wait on the message loop
// for a visible effect before the next step. The fixture is also the controller's listener, which
// lets tests tell an applied change from a dialog closed without one.
class CommandBarDialog : public ::testing::Test, public CommandBar::Controller::Listener
{
protected:
    void SetUp() override
    {
        // A skip here still leads to TearDown, which therefore has to cope with a null dialog and
        // driver.
        if (std::getenv ("DISPLAY") == nullptr || ! canDriveDisplay())
            GTEST_SKIP() << "needs the display and xdotool that scripts/test.sh provides";
        commands.registerAllCommandsForTarget (&target);
        // Registered with a key, but no target performs it: not offered.
        juce::ApplicationCommandInfo orphan (5555);
        orphan.setInfo ("Orphan", "Orphan", "View", 0);
        orphan.addDefaultKeypress ('o', 0);
        commands.registerCommand (orphan);
        commands.setFirstCommandTarget (&target);
        controller.setListener (this);
    }

    void TearDown() override
    {
        if (dialog != nullptr)
        {
            // Leaving the modal state does not delete the dialog at once, so the loop runs until
            // the SafePointer turns null, for two seconds at most. This also cleans up after a
            // test that stopped halfway.
            dialog->exitModalState (0);
            runMessageLoopUntil ([this] { return dialog == nullptr; }, 2000);
        }
        driver.reset();
        commands.setFirstCommandTarget (nullptr);
    }

    void commandBarChanged() override { ++changes; }

    /** Ten rows with texts T1..T10; rows 3 and 7..10 name commands nobody offers. */
    void setTenButtons()
    {
        controller.setButtons ({ 8993, 8981, 4242, 8973, 9014, 8977, 4243, 4244, 4245, 4246 },
                               { "T1", "T2", "T3", "T4", "T5", "T6", "T7", "T8", "T9", "T10" });
    }

    void open()
    {
        // Kept in a SafePointer and not deleted here. A test may call this again once the previous
        // dialog has gone; the driver is then replaced by one for the new window.
        dialog = controller.showOptionsDialog();
        ASSERT_NE (dialog, nullptr);
        driver = std::make_unique<XDriver> (*dialog);
        ASSERT_TRUE (driver->focus());
    }

    Dialog::ContentComponent& content() { return dialog->getContent(); }

    juce::String buttonsText() const { return vantor::test::buttonsText (controller); }

    juce::Point<int> inDialog (juce::Component& component)
    {
        // The driver clicks at points relative to the dialog, while the choosers and editors sit
        // deeper in the component tree.
        return dialog->getLocalPoint (&component, component.getLocalBounds().getCentre());
    }

    juce::Image screenshot (const juce::String& name) { return driver->screenshot (juce::File (VANTOR_ARTEFACT_DIR), name); }

    TestCommandTarget target;
    juce::ApplicationCommandManager commands;
    CommandBar::Controller controller { &commands };
    // Turns null when the dialog is deleted, which the tests take as the sign that it has closed.
    juce::Component::SafePointer<Dialog> dialog;
    std::unique_ptr<XDriver> driver;
    int changes = 0;
};

TEST_F (CommandBarDialog, OffersCommandsWithAKeyAndATargetByCategory)
{
    setTenButtons();
    open();
    ASSERT_EQ (dialog->getName(), "Command Bar Configuration");
    EXPECT_EQ (dialog->getContentComponent()->getBounds().getWidth(), 570);
    EXPECT_EQ (dialog->getContentComponent()->getBounds().getHeight(), 370);

    auto& chooser = content().getChooser (0);
    juce::StringArray items;
    for (int i = 0; i < chooser.getNumItems(); ++i)
        items.add (juce::String (chooser.getItemId (i)) + " " + chooser.getItemText (i));
    // The item ids are the command ids. "New Tab" is missing because it has no key, and "Orphan"
    // because no target performs it. Categories come as View, Traces, Graph, with the lower id
    // first inside each. The scroll command 9014 is listed as "Scroll Left" although its short
    // name is "Left".
    EXPECT_EQ (items.joinIntoString ("|"), "8973 Reset Averager|8993 Data Bar|8981 Capture|8977 No Words|9014 Scroll Left");

    // The rows show the buttons; a button whose command is not offered keeps its name only.
    EXPECT_EQ (chooser.getSelectedId(), 8993);
    EXPECT_EQ (content().getNameEditor (0).getText(), "T1");
    // A ComboBox reports 0 when nothing is selected, here because 4242 is not among the items.
    EXPECT_EQ (content().getChooser (2).getSelectedId(), 0);
    EXPECT_EQ (content().getNameEditor (2).getText(), "T3");
    // Filling the rows from the controller must not count as an edit.
    EXPECT_FALSE (content().isModified());

    // Choosing puts the description into the name, never the chooser's "Scroll ".
    content().getChooser (4).setSelectedId (8981, juce::sendNotificationSync);
    // This row began on 9014, and selecting the id a ComboBox already holds sends no change, which
    // would leave the name at "T5". Hence the detour over 8981. The synchronous notification makes
    // the name ready for the next line.
    content().getChooser (4).setSelectedId (9014, juce::sendNotificationSync);
    EXPECT_EQ (content().getChooser (4).getText(), "Scroll Left");
    EXPECT_EQ (content().getNameEditor (4).getText(), "Left");
    content().getChooser (5).setSelectedId (8973, juce::sendNotificationSync);
    EXPECT_EQ (content().getNameEditor (5).getText(), "Reset Avg");
    content().getChooser (5).setSelectedId (8977, juce::sendNotificationSync);   // no description: the short name
    EXPECT_EQ (content().getNameEditor (5).getText(), "No Words");
    EXPECT_TRUE (content().isModified());
    screenshot ("dialog");
}

TEST_F (CommandBarDialog, ChoosingACommandInRowThreeAndTypingANameStoresIt)
{
    setTenButtons();
    open();

    // Row 3's list opens; Down takes its first command, "Reset Averager".
    ASSERT_TRUE (driver->click (inDialog (content().getChooser (2))));
    // The keys must not be sent before the list is up, or they would go to the dialog instead.
    ASSERT_TRUE (runMessageLoopUntil ([] { return isTopModalShowing(); }));
    ASSERT_TRUE (driver->key ("Down"));
    ASSERT_TRUE (driver->key ("Return"));
    // The name changing from "T3" shows that the choice has been taken over, not merely that the
    // keys were sent.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return content().getNameEditor (2).getText() == "Reset Avg"; }));

    ASSERT_TRUE (driver->click (inDialog (content().getNameEditor (2))));
    // Passing true also accepts focus on a child of the editor. Without this wait the select-all
    // could land elsewhere.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return content().getNameEditor (2).hasKeyboardFocus (true); }));
    ASSERT_TRUE (driver->key ("ctrl+a"));
    ASSERT_TRUE (driver->type ("Go"));
    // Typed keys arrive one by one; pressing OK earlier could store a partial name.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return content().getNameEditor (2).getText() == "Go"; }));
    screenshot ("row-three-named");

    ASSERT_TRUE (driver->click (inDialog (content().getOkButton())));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return dialog == nullptr; }));
    EXPECT_EQ (changes, 1);
    // The rows with a command, in row order; the rows naming commands nobody offers are gone.
    EXPECT_EQ (buttonsText(), "8993=T1,8981=T2,8973=Go,8973=T4,9014=T5,8977=T6");
    EXPECT_TRUE (controller.createXml()->toString().contains ("<Command id=\"8973\">Go</Command>"));
}

TEST_F (CommandBarDialog, OkWithAnEmptyNameSaysSoAndStaysOpen)
{
    setTenButtons();
    open();
    // Row 7 names the unoffered 4243 and would be dropped on storing, yet its empty name still
    // stops OK.
    ASSERT_TRUE (driver->click (inDialog (content().getNameEditor (6))));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return content().getNameEditor (6).hasKeyboardFocus (true); }));
    ASSERT_TRUE (driver->key ("ctrl+a"));
    ASSERT_TRUE (driver->key ("BackSpace"));
    // Waits for both the empty text and the modified mark, so that OK meets an edit the content
    // has already noticed.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return content().isModified() && content().getNameEditor (6).isEmpty(); }));

    ASSERT_TRUE (driver->click (inDialog (content().getOkButton())));
    ASSERT_TRUE (runMessageLoopUntil ([] { return bubbleShows (Dialog::emptyNameText); }));
    EXPECT_EQ (Dialog::emptyNameText, "Each button must have some text.  Please specify a name.");
    EXPECT_TRUE (dialog != nullptr && dialog->isCurrentlyModal());
    EXPECT_EQ (changes, 0);
    screenshot ("empty-name");
}

TEST_F (CommandBarDialog, TwelveButtonsShowTenAndAConfirmedChangeKeepsTheTen)
{
    juce::Array<juce::CommandID> ids;
    juce::StringArray texts;
    for (int i = 1; i <= 12; ++i)
    {
        // Both ids are offered, so any row missing afterwards is due to the ten-row limit and not
        // to an unknown command.
        ids.add (i % 2 == 0 ? 8993 : 8981);
        texts.add ("B" + juce::String (i));
    }
    controller.setButtons (ids, texts);
    open();
    EXPECT_EQ (content().getNameEditor (9).getText(), "B10");

    ASSERT_TRUE (driver->click (inDialog (content().getNameEditor (0))));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return content().getNameEditor (0).hasKeyboardFocus (true); }));
    // End moves the caret behind the existing text, so "x" is appended to "B1" and does not
    // replace it.
    ASSERT_TRUE (driver->key ("End"));
    ASSERT_TRUE (driver->type ("x"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return content().getNameEditor (0).getText() == "B1x"; }));
    ASSERT_TRUE (driver->click (inDialog (content().getOkButton())));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return dialog == nullptr; }));

    // The arrays still hold the twelve entries from above; getButtons replaces their contents, so
    // a size of 10 means B11 and B12 are gone.
    controller.getButtons (ids, texts);
    EXPECT_EQ (ids.size(), 10);
    EXPECT_EQ (texts[0], "B1x");
    EXPECT_EQ (texts[9], "B10");
    EXPECT_EQ (changes, 1);
}

TEST_F (CommandBarDialog, TheCloseButtonAppliesAChangeAndEscapeBeforeOneKeepsTheSet)
{
    setTenButtons();
    const auto before = buttonsText();

    open();
    ASSERT_TRUE (driver->key ("Escape"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return dialog == nullptr; }));
    EXPECT_EQ (buttonsText(), before);

    open();
    ASSERT_NE (dialog->getCloseButton(), nullptr);
    ASSERT_TRUE (driver->click (inDialog (*dialog->getCloseButton())));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return dialog == nullptr; }));
    // An unchanged dialog writes nothing back, so even the buttons with unoffered commands such as
    // 4242 survive.
    EXPECT_EQ (buttonsText(), before);
    EXPECT_EQ (changes, 0);

    open();
    ASSERT_TRUE (driver->click (inDialog (content().getNameEditor (1))));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return content().getNameEditor (1).hasKeyboardFocus (true); }));
    ASSERT_TRUE (driver->key ("ctrl+a"));
    ASSERT_TRUE (driver->type ("Snap"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return content().getNameEditor (1).getText() == "Snap"; }));
    ASSERT_TRUE (driver->click (inDialog (*dialog->getCloseButton())));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return dialog == nullptr; }));
    EXPECT_EQ (changes, 1);
    // Once there is an edit, the close button stores like OK: row 3 with 4242 is dropped and "T4"
    // moves up behind "Snap".
    EXPECT_TRUE (buttonsText().startsWith ("8993=T1,8981=Snap,8973=T4")) << buttonsText();
}
}
}
