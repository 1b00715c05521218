// The "Options" dialog frame as a user drives it: the tab a page id opens, "Apply" and "OK"
// sending "Config" once and saving the store, a page refusing its edits keeping the user on
// it, leaving a tab applying its page without "Config", and the close button applying nothing.

#include "ChangePropertyRecorder.h"
#include "OptionsFixture.h"

using namespace vantor::test;

namespace
{
class OptionsDialog : public OptionsFixture
{
protected:
    // Reading the file itself, not the store, is what lets a test tell a value that is merely set
    // from one that is saved.
    juce::File configurationFile() const { return home.getDataFolder().getChildFile ("Config/VantorConfig.xml"); }
};

TEST_F (OptionsDialog, EachPageIdOpensItsTab)
{
    // Page ids and tab positions differ because "Skin" is page 1 but sits at tab 6. Pages 2 to 6
    // therefore move down one, so page 2 opens tab 1 and page 6 opens tab 5, while pages 0 and 7
    // keep their number. Code that opens a page must go through tabIndexForPage.
    struct Case { int pageId; int tab; const char* name; };
    for (const auto& c : { Case { 0, 0, "General" }, Case { 1, 6, "Skin" }, Case { 2, 1, "Spectrum" },
                           Case { 3, 2, "Transfer Function" }, Case { 4, 3, "Impulse Response" }, Case { 5, 4, "Delay" },
                           Case { 6, 5, "Zoom" }, Case { 7, 7, "API" } })
        EXPECT_EQ (COptions::tabIndexForPage (c.pageId), c.tab) << c.pageId;

    // Three ids go through a real window: one moved by the mapping and the two at its ends.
    for (const auto& c : { Case { 1, 6, "Skin" }, Case { 7, 7, "API" }, Case { 0, 0, "General" } })
    {
        open (c.pageId);
        EXPECT_EQ (currentTab(), c.tab);
        EXPECT_EQ (options().getTabs().getCurrentTabName(), c.name);
        EXPECT_EQ (window->getName(), "Options");
        EXPECT_EQ (options().getWidth(), 575);
        EXPECT_EQ (options().getHeight(), 575);
        EXPECT_EQ (window->getTitleBarHeight(), 22);
        screenshot ("page" + juce::String (c.pageId) + juce::String (c.name).removeCharacters (" "));
        // The driver was made on this window, so it goes first, in the order TearDown uses.
        // Deleting the dialog clears the SafePointer, and the next open() fills it again.
        driver.reset();
        delete window.getComponent();
    }
}

TEST_F (OptionsDialog, ApplySendsConfigOnceAndSavesTheStore)
{
    open (COptions::apiPage);
    // A setting made elsewhere and not yet written: the dialog's save writes it.
    ConfigStore::getInstance()->setValue ({ "Global" }, "Clock24Hour", "1");
    // This has to hold first. If the key were already in the file, finding it after "Apply" would
    // prove nothing about the save.
    ASSERT_FALSE (configurationFile().loadFileAsString().contains ("Clock24Hour"));
    ChangePropertyRecorder recorder;
    clickButton ("Apply");
    // Comparing the whole list also fails on a second "Config" or on any other message.
    EXPECT_EQ (recorder.messages, juce::StringArray ("Config=;"));
    EXPECT_TRUE (configurationFile().loadFileAsString().contains ("<Clock24Hour>1</Clock24Hour>"));
    EXPECT_NE (window, nullptr) << "Apply keeps the dialog open";
}

TEST_F (OptionsDialog, APageThatRefusesKeepsTheUserOnIt)
{
    open (COptions::zoomPage);
    ChangePropertyRecorder recorder;
    auto* min = control<juce::TextEditor> ("Frequency0Min");
    auto* max = control<juce::TextEditor> ("Frequency0Max");
    ASSERT_NE (min, nullptr);
    // Equal ends make an empty range, which the page refuses just as it would a wrong one: 100 to
    // 100 raises InvalidZoomRange.
    typeInto (*min, "100");
    typeInto (*max, "100");

    clickTab (0);
    EXPECT_EQ (currentTab(), 5) << "the tab change is taken back";
    clickButton ("Apply");
    clickButton ("OK");
    EXPECT_EQ (currentTab(), 5);
    EXPECT_NE (window, nullptr) << "OK leaves the dialog open";
    EXPECT_TRUE (recorder.messages.isEmpty());
    // Three attempts were refused, and the number of alerts they raise is left open. Just the text
    // of the first is fixed.
    EXPECT_GE (alerts.size(), 1);
    EXPECT_EQ (alerts[0], alertText ("InvalidZoomRange"));

    // Mended, the same OK applies, sends "Config" and closes.
    typeInto (*max, "200");
    clickButton ("OK");
    // The dialog goes away while messages are dispatched, so the test waits for the SafePointer to
    // turn null.
    EXPECT_TRUE (runMessageLoopUntil ([this] { return window == nullptr; }));
    // The recorder has run since before the refused attempts, so one message in total means that
    // they sent none.
    EXPECT_EQ (recorder.messages, juce::StringArray ("Config=;"));
    juce::String stop;
    // The control numbered 0 is stored under "Zoom1", and the typed "200" is written with two
    // decimals. The path has two levels, so the fixture's one-section stored() does not fit.
    ConfigStore::getInstance()->getValue ({ "Zooms", "Zoom1" }, "Stop", stop, {});
    EXPECT_EQ (stop, "200.00");
}

TEST_F (OptionsDialog, LeavingATabAppliesItsPageWithoutConfigUntilApply)
{
    open (COptions::generalPage);
    ChangePropertyRecorder recorder;
    auto* clock = control<juce::ToggleButton> ("Chk24Hour");
    ASSERT_NE (clock, nullptr);
    click (*clock);
    ASSERT_TRUE (clock->getToggleState());

    clickTab (7);
    EXPECT_EQ (currentTab(), 7);
    // The value is now in the store but not in the file. The later "Apply", pressed on the API
    // tab, has to save what the General tab left there.
    EXPECT_EQ (stored ("Global", "Clock24Hour"), "1") << "leaving the General tab applied it";
    EXPECT_TRUE (recorder.messages.isEmpty());
    EXPECT_FALSE (configurationFile().loadFileAsString().contains ("Clock24Hour")) << "not saved yet";

    clickButton ("Apply");
    EXPECT_EQ (recorder.messages, juce::StringArray ("Config=;"));
    EXPECT_TRUE (configurationFile().loadFileAsString().contains ("<Clock24Hour>1</Clock24Hour>"));
}

TEST_F (OptionsDialog, TheCloseButtonAppliesNothingOfTheShownPage)
{
    open (COptions::generalPage);
    ChangePropertyRecorder recorder;
    auto* clock = control<juce::ToggleButton> ("Chk24Hour");
    ASSERT_NE (clock, nullptr);
    click (*clock);
    ASSERT_TRUE (clock->getToggleState());

    auto* closeButton = window->getCloseButton();
    ASSERT_NE (closeButton, nullptr);
    click (*closeButton);
    EXPECT_TRUE (runMessageLoopUntil ([this] { return window == nullptr; }));
    // "(absent)" is the default stored() passes in, so this means that the key was never written,
    // not that it holds "0".
    EXPECT_EQ (stored ("Global", "Clock24Hour"), "(absent)");
    EXPECT_TRUE (recorder.messages.isEmpty());
    EXPECT_FALSE (configurationFile().loadFileAsString().contains ("Clock24Hour"));
}
}
