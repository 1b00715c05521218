// The "Skin" page as a user works it: a colour changed on a built-in scheme going to a new
// custom scheme with its dependent colours, the name prompts refusing taken names and keeping
// file-name characters out, the buttons following the selection, and the proposed names.

#include "OptionsFixture.h"

#include "ui/options/OptionsSkin.h"
#include "ui/options/SchemeNameValidator.h"

using namespace vantor::test;

namespace
{
// Searches from the last desktop index down and returns the first component that is a T and is
// showing. A hidden one is passed over, and the result is null when none matches, so callers
// compare it with nullptr.
template <typename T> T* findOnDesktop()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* found = dynamic_cast<T*> (desktop.getComponent (i)); found != nullptr && found->isShowing())
            return found;
    return nullptr;
}

class SkinPage : public OptionsFixture
{
protected:
    // Dereferences the cast at once, so the skin page has to be open before this is called.
    OptionsSkin& page() { return *dynamic_cast<OptionsSkin*> (currentPage()); }

    // Runs the message loop until a prompt is both showing and modal, because keys sent before it
    // is modal could miss it. When the wait runs out the result may be null, which is why the
    // tests assert on it before they answer.
    InputPrompt* waitForPrompt()
    {
        InputPrompt* prompt = nullptr;
        runMessageLoopUntil ([&] { return (prompt = findOnDesktop<InputPrompt>()) != nullptr && prompt->isCurrentlyModal(); });
        return prompt;
    }

    /** Types into the open prompt's editor and presses Return. */
    void answerPrompt (InputPrompt& prompt, const juce::String& text)
    {
        // The assertions in this helper end only the helper when they fail; the calling test goes
        // on to its own checks.
        XDriver promptDriver (prompt);
        ASSERT_TRUE (promptDriver.focus());
        ASSERT_TRUE (runMessageLoopUntil ([&] { return prompt.getEditor().hasKeyboardFocus (true); }));
        // Selects the proposed name first, so that the typed text replaces it instead of being
        // added to it.
        ASSERT_TRUE (promptDriver.key ("ctrl+a"));
        ASSERT_TRUE (promptDriver.type (text));
        ASSERT_TRUE (promptDriver.key ("Return"));
        // A fixed wait, since Return may either close the prompt or leave it open with a refusal,
        // and the callers check which of the two happened.
        runMessageLoopFor (100);
    }
};

// Picks a colour through the real selector window while a built-in scheme is current, then checks
// the new scheme, its file, the page and the untouched original.
TEST_F (SkinPage, AColourChangedOnDefaultDarkGoesToANewCustomSkin)
{
    open (COptions::skinPage);
    ASSERT_EQ (schemes.getCurrentSchemeName(), "Default Dark");
    // Read before the change, to compare with the built-in scheme at the end.
    const auto darkGrid = schemes.getColour (0x200);
    screenshot ("skin");

    auto* gridSwatch = page().getSwatch (3);
    ASSERT_EQ (gridSwatch->getColourId(), 0x200);
    click (*gridSwatch);
    CColorSelectorDlg* picker = nullptr;
    // The condition also stores the window it finds, so the picker pointer is set once this
    // assertion has passed.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return (picker = findOnDesktop<CColorSelectorDlg>()) != nullptr; }));
    // The selector is expected to be the first child of the window's content; the cast gives null
    // if that layout changes, and the next line stops the test.
    auto* selector = dynamic_cast<juce::ColourSelector*> (picker->getContentComponent()->getChildComponent (0));
    ASSERT_NE (selector, nullptr);
    const juce::Colour chosen (0xff336699);
    // The colour is set on the selector directly, while the choice is confirmed from the keyboard,
    // so the path from Return to the new scheme is the real one.
    selector->setCurrentColour (chosen);
    XDriver pickerDriver (*picker);
    ASSERT_TRUE (pickerDriver.focus());
    ASSERT_TRUE (pickerDriver.key ("Return"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return schemes.getCurrentSchemeName() == "New Custom Skin"; }));

    EXPECT_EQ (schemes.getColour (0x200), chosen);
    // 0x1721 was not set by anyone here: it depends on 0x200 and has to take the same colour.
    EXPECT_EQ (schemes.getColour (0x1721), chosen);
    EXPECT_EQ (page().getSchemeList().getSelectedSchemeName(), "New Custom Skin");
    EXPECT_EQ (gridSwatch->getSwatchColour(), chosen);
    EXPECT_TRUE (ColorSchemeController::getSkinsFolder().getChildFile ("New Custom Skin.xml").existsAsFile());
    // Going back to the built-in scheme shows that the edit went into the copy.
    ASSERT_TRUE (schemes.selectScheme ("Default Dark"));
    EXPECT_EQ (schemes.getColour (0x200), darkGrid) << "the built-in scheme keeps its colours";
}

// A refused name leaves the prompt open with a bubble, and the same prompt then accepts a free
// name.
TEST_F (SkinPage, SaveAsRefusesATakenNameIgnoringCaseWithABubble)
{
    open (COptions::skinPage);
    click (*findChildByName (&page(), "Save As..."));
    auto* prompt = waitForPrompt();
    ASSERT_NE (prompt, nullptr);
    EXPECT_EQ (prompt->getName(), "Skin Name");
    EXPECT_EQ (prompt->getText(), "Default Dark 2") << "the current name with the next free number";
    // Differs from the existing "Default Dark" only in case, so an exact comparison would let it
    // through.
    answerPrompt (*prompt, "default dark");
    EXPECT_NE (findOnDesktop<InputPrompt>(), nullptr) << "the prompt stays open";
    auto* bubble = findOnDesktop<juce::BubbleMessageComponent>();
    EXPECT_NE (bubble, nullptr);
    screenshot ("skinNameTaken");
    // The prompt pointer is used again here, which holds only because the refusal did not close
    // the prompt.
    answerPrompt (*prompt, "Night");
    EXPECT_TRUE (runMessageLoopUntil ([] { return findOnDesktop<InputPrompt>() == nullptr; }));
    EXPECT_EQ (schemes.getCurrentSchemeName(), "Night");
    // The two built-in schemes and "Night"; the refused attempt must not have added a row.
    EXPECT_EQ (page().getSchemeList().getNumRows(), 3);
}

// Follows the custom scheme "Stage" through renaming and deleting, with the state of the buttons
// checked for a built-in and for a custom row.
TEST_F (SkinPage, RenameKeepsFileNameCharactersOutAndTheButtonsFollowTheSelection)
{
    // Saved before the page opens, so that the list already has a third row and "Stage" is the
    // current scheme.
    ASSERT_TRUE (schemes.saveCurrentSchemeAs ("Stage"));
    open (COptions::skinPage);
    auto& list = page().getSchemeList();
    auto* load = findChildByName (&page(), "Load");
    auto* rename = findChildByName (&page(), "Rename");
    auto* remove = findChildByName (&page(), "Delete");
    EXPECT_FALSE (load->isEnabled());

    list.selectRow (1);   // "Default Light": loadable only
    EXPECT_EQ (list.getSelectedSchemeName(), "Default Light");
    EXPECT_TRUE (load->isEnabled());
    EXPECT_FALSE (rename->isEnabled());
    EXPECT_FALSE (remove->isEnabled());

    list.selectRow (2);
    ASSERT_EQ (list.getSelectedSchemeName(), "Stage");
    EXPECT_TRUE (rename->isEnabled());
    click (*rename);
    auto* prompt = waitForPrompt();
    ASSERT_NE (prompt, nullptr);
    EXPECT_EQ (prompt->getName(), "Rename Skin");
    // The slash is dropped and not refused: "a/b" becomes "ab", both as the scheme's name and as
    // its file's name.
    answerPrompt (*prompt, "a/b");
    EXPECT_TRUE (runMessageLoopUntil ([] { return findOnDesktop<InputPrompt>() == nullptr; }));
    EXPECT_EQ (schemes.getSchemeNames(), juce::StringArray ("Default Dark", "Default Light", "ab"));
    EXPECT_TRUE (ColorSchemeController::getSkinsFolder().getChildFile ("ab.xml").existsAsFile());

    // No row is selected again after the rename, so the selection has to have stayed on the
    // renamed scheme for Delete to reach it.
    click (*remove);
    EXPECT_EQ (schemes.getNumSchemes(), 2);
    EXPECT_EQ (schemes.getCurrentSchemeName(), "Default Dark") << "deleting the current scheme selects Default Dark";
}

TEST_F (SkinPage, ProposedNamesDropTheirNumberOrTakeTheNextFreeOne)
{
    ASSERT_TRUE (schemes.saveCurrentSchemeAs ("Ocean 2"));
    // "Ocean 2" is taken, but without its number the name is free, so "Ocean" is proposed.
    EXPECT_EQ (OptionsSkin::makeUniqueSchemeName (schemes, "Ocean 2"), "Ocean");
    ASSERT_TRUE (schemes.saveCurrentSchemeAs ("Ocean"));
    // Now "Ocean" and "Ocean 2" are both taken, and counting goes on to 3.
    EXPECT_EQ (OptionsSkin::makeUniqueSchemeName (schemes, "Ocean 2"), "Ocean 3");
    // The count starts from the bare name and not from the given number: "ocean" and "ocean 2" are
    // taken, so the answer is 3 and not 13.
    EXPECT_EQ (OptionsSkin::makeUniqueSchemeName (schemes, "ocean 12"), "ocean 3") << "names collide ignoring case";
    EXPECT_EQ (OptionsSkin::makeUniqueSchemeName (schemes, "New Custom Skin"), "New Custom Skin");
}

// Sets one element at a time through the page's static function, without opening the page, and
// reads back the colours that depend on it.
TEST_F (SkinPage, DependentColoursFollowTheirElement)
{
    ASSERT_TRUE (schemes.saveCurrentSchemeAs ("Mine"));
    // The two colours differ only in brightness, 0.9 against 0.3, so brightness alone decides
    // whether 0x801 is made darker or brighter.
    const auto light = juce::Colour::fromHSV (0.5f, 0.5f, 0.9f, 1.0f);
    const auto dark = juce::Colour::fromHSV (0.5f, 0.5f, 0.3f, 1.0f);
    OptionsSkin::setElementColour (schemes, 0x800, light);
    EXPECT_EQ (schemes.getColour (0x801), light.darker (0.4f));
    OptionsSkin::setElementColour (schemes, 0x800, dark);
    EXPECT_EQ (schemes.getColour (0x801), dark.brighter (0.4f));

    const juce::Colour border (0xff123456);
    OptionsSkin::setElementColour (schemes, 0x100, border);
    // One change of 0x100 has to reach all twelve of these; the hexadecimal id in the message
    // tells which one was missed.
    for (int id : { 0x501, 0x1600, 0x1500, 0x601, 0x904, 0x1005801, 0x1005812, 0x1005814, 0x400, 0x621, 0x650, 0x1700 })
        EXPECT_EQ (schemes.getColour (id), border) << juce::String::toHexString (id);

    const auto dataBar = juce::Colours::white;
    OptionsSkin::setElementColour (schemes, 0x1000500, dataBar);
    EXPECT_EQ (schemes.getColour (0x622), dataBar);
    EXPECT_EQ (schemes.getColour (0x1000541), dataBar.contrasting (1.0f));
    EXPECT_EQ (schemes.getColour (0x624), dataBar.contrasting (1.0f));
    // 0x623 has to stand out against both the bar colour and the colour that contrasts with it,
    // hence the two-colour form of contrasting.
    EXPECT_EQ (schemes.getColour (0x623), juce::Colour::contrasting (dataBar, dataBar.contrasting (1.0f)));
}
}
