// The name prompt as a user meets it: a real window on the test display, typed into and
// answered with xdotool; what the listener and the modal callback get is what counts.

#include "TestSupport.h"
#include "XDriver.h"

#include "ui/widgets/BubbleMessage.h"
#include "ui/widgets/InputPrompt.h"

#include <juce_gui_extra/juce_gui_extra.h>

using namespace vantor::test;

namespace
{
// Keeps the text the prompt holds at the moment it reports success. An empty list therefore means
// that the listener was never told.
struct AcceptedNames : InputPrompt::Listener
{
    void promptFinished (InputPrompt& prompt) override { names.add (prompt.getText()); }
    juce::StringArray names;
};

/** Refuses the listed names with the configuration wording. */
class ConfigurationNameValidator : public InputPrompt::NameValidator
{
public:
    using NameValidator::NameValidator;
    void showError (InputPrompt& prompt, const juce::String&) override
    {
        // Lets the test wait until the refusal has happened; the key press reaches the prompt only
        // while the message loop runs.
        ++errors;
        showBubbleMessage (prompt.getEditor(), "The configuration name already exists.  Please pick a unique name.",
                           InputPrompt::bubbleMilliseconds);
    }
    int errors = 0;
};

// One prompt at a time: open() shows it, the test types through the driver, and closed() waits for
// the answer. The prompt points at the fixture's listener and callback, so it must be gone before
// the fixture is.
class InputPromptOnScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip here leaves out the test body, but TearDown still runs and has to cope with a
        // prompt that was never opened.
        if (! canDriveDisplay())
            GTEST_SKIP() << "needs the display and xdotool that scripts/test.sh provides";
    }

    void TearDown() override
    {
        // A failed ASSERT leaves the prompt open. Ending its modal state with 0 starts the
        // closing, and the loop below waits until the component is really deleted.
        if (prompt != nullptr)
            prompt->exitModalState (0);
        runMessageLoopUntil ([this] { return prompt == nullptr; });
    }

    /** Opens a prompt and gives it the keyboard focus; the driver types into it. */
    XDriver& open (bool withFilter = false, std::unique_ptr<InputPrompt::Validator> validator = nullptr)
    {
        // The SafePointer does not own the prompt, it only turns null when the prompt is deleted.
        // That happens after the modal state ends, so no test deletes it.
        prompt = new InputPrompt (nullptr, "Rename Window");
        prompt->setListener (&accepted);
        // Ownership goes to the prompt here; a test that wants to look at its validator takes a
        // raw pointer beforehand.
        prompt->setValidator (std::move (validator));
        if (withFilter)
            prompt->setFileNameFilter();
        prompt->runModally ([this] (int r) { result = r; });
        driver = std::make_unique<XDriver> (*prompt);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
        // return the driver.
        EXPECT_TRUE (driver->focus());
        // The window's focus and the editor's are two steps; keys typed before the editor has the
        // focus would be lost.
        EXPECT_TRUE (runMessageLoopUntil ([this] { return prompt->getEditor().hasKeyboardFocus (false); }));
        return *driver;
    }

    // Both conditions are needed: the callback has given an answer, and the prompt has been
    // deleted.
    bool closed() { return runMessageLoopUntil ([this] { return result >= 0 && prompt == nullptr; }); }

    juce::Component::SafePointer<InputPrompt> prompt;
    std::unique_ptr<XDriver> driver;
    AcceptedNames accepted;
    // -1 means not answered yet. The prompt itself answers 1 for an accepted name and 0 for a
    // cancelled one.
    int result = -1;
};

/** The bubbles shown now: windows of their own on the desktop. */
juce::Array<juce::BubbleMessageComponent*> shownBubbles()
{
    juce::Array<juce::BubbleMessageComponent*> bubbles;
    auto& desktop = juce::Desktop::getInstance();
    // Top-level windows are searched because a bubble is not a child of the prompt. The pointers
    // hold only until the message loop runs again, as a bubble may then be deleted.
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* bubble = dynamic_cast<juce::BubbleMessageComponent*> (desktop.getComponent (i)); bubble != nullptr && bubble->isVisible())
            bubbles.add (bubble);
    return bubbles;
}
}

TEST_F (InputPromptOnScreen, LayoutAndTitle)
{
    auto& screen = open();
    EXPECT_EQ (prompt->getName(), "Rename Window");
    EXPECT_EQ (prompt->getContentComponent()->getWidth(), 285);
    EXPECT_EQ (prompt->getContentComponent()->getHeight(), 74);
    EXPECT_EQ (prompt->getEditor().getName(), "EditName");
    // The editor ends at 75 + 200 = 275 and so leaves 10 of the 285 pixels at the right; the
    // buttons end at 45 + 19 = 64, 10 above the lower edge.
    EXPECT_EQ (prompt->getEditor().getBounds(), juce::Rectangle<int> (75, 10, 200, 20));
    EXPECT_EQ (prompt->getOkButton().getBounds(), juce::Rectangle<int> (77, 45, 60, 19));
    EXPECT_EQ (prompt->getCancelButton().getBounds(), juce::Rectangle<int> (147, 45, 60, 19));
    ASSERT_TRUE (screen.type ("Room 1"));
    EXPECT_TRUE (screen.screenshot (juce::File (VANTOR_ARTEFACT_DIR), "InputPrompt").isValid());
}

TEST_F (InputPromptOnScreen, ANameWithBlanksAroundIsAcceptedWithoutThem)
{
    auto& screen = open();
    ASSERT_TRUE (screen.type ("  Room 1  "));
    ASSERT_TRUE (screen.key ("Return"));
    ASSERT_TRUE (closed());
    EXPECT_EQ (result, 1);
    // The outer blanks go, the one inside the name stays.
    EXPECT_EQ (accepted.names, juce::StringArray ("Room 1"));
}

TEST_F (InputPromptOnScreen, ARefusedNameKeepsThePromptOpenWithABubble)
{
    // The taken name is in lower case and the typed one in capitals, so the refusal also shows
    // that case is ignored.
    auto validator = std::make_unique<ConfigurationNameValidator> (juce::StringArray ("room 1"));
    auto* refusing = validator.get();
    auto& screen = open (false, std::move (validator));
    ASSERT_TRUE (screen.type ("ROOM 1"));
    ASSERT_TRUE (screen.key ("Return"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return refusing->errors == 1; }));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return shownBubbles().size() == 1; }));
    // All of the text on the screen, whatever the prompt's size.
    const auto screenArea = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
    EXPECT_TRUE (screenArea.contains (shownBubbles()[0]->getScreenBounds()));
    // The whole screen: the bubble is a window of its own beside the prompt.
    EXPECT_TRUE (screenshotOfWindow ("root", juce::File (VANTOR_ARTEFACT_DIR), "InputPromptRefused").isValid());
    EXPECT_NE (prompt, nullptr);
    // Still unanswered: a refusal neither ends the modal state nor tells the listener.
    EXPECT_EQ (result, -1);
    EXPECT_TRUE (accepted.names.isEmpty());
    EXPECT_TRUE (prompt->getEditor().hasKeyboardFocus (false));

    // Another name goes through. The bubble lies over the buttons: a click beside it (on the
    // label) takes it away, and leaves the focus in the editor.
    ASSERT_TRUE (screen.key ("BackSpace"));
    // BackSpace has left "ROOM ", so this makes "ROOM 2". It works only because the refusal kept
    // the text and the caret.
    ASSERT_TRUE (screen.type ("2"));
    // The point is given in the content's coordinates and converted to the prompt's, which also
    // include the title bar and border.
    ASSERT_TRUE (screen.click (juce::Point<int> (prompt->getLocalPoint (prompt->getContentComponent(), juce::Point<int> (20, 20)))));
    ASSERT_TRUE (runMessageLoopUntil ([] { return shownBubbles().isEmpty(); }));
    EXPECT_TRUE (prompt->getEditor().hasKeyboardFocus (false));
    // Confirmed with the button this time, where the first attempt used Return; both run into the
    // same acceptance.
    ASSERT_TRUE (screen.click (prompt->getOkButton()));
    ASSERT_TRUE (closed());
    EXPECT_EQ (result, 1);
    EXPECT_EQ (accepted.names, juce::StringArray ("ROOM 2"));
}

TEST_F (InputPromptOnScreen, AtMost32CharactersGetIn)
{
    auto& screen = open();
    // Four groups of ten make 40 characters. The first 32 stay, which is three groups and "kl",
    // and the last eight are dropped.
    ASSERT_TRUE (screen.type ("abcdefghijABCDEFGHIJ0123456789klmnopqrst"));
    EXPECT_EQ (prompt->getEditor().getText(), "abcdefghijABCDEFGHIJ0123456789kl");
}

TEST_F (InputPromptOnScreen, TheFileNameFilterKeepsSeparatorsAndTabsOut)
{
    auto& screen = open (true);
    ASSERT_TRUE (screen.type ("a/b:c*d\t"));
    EXPECT_EQ (prompt->getEditor().getText(), "abcd");
    // Pasted text passes the same filter as typed text: the tab, the separators and the control
    // character go, and e to m join the "abcd" already there.
    prompt->getEditor().insertTextAtCaret ("e\tf?g|h\"i<j>k\\l\x01m");   // pasted
    EXPECT_EQ (prompt->getEditor().getText(), "abcdefghijklm");
    // 13 characters are in already, so only as many x get in as the limit leaves room for.
    prompt->getEditor().insertTextAtCaret (juce::String::repeatedString ("x", 40));
    EXPECT_EQ (prompt->getEditor().getText().length(), InputPrompt::maxNameLength);
}

TEST_F (InputPromptOnScreen, TheFileNameFilterDropsTheDotsANameBeginsWith)
{
    // A name beginning with a dot would be a hidden file that no folder listing shows again.
    auto& screen = open (true);
    // Typed one by one: each dot and slash is dropped while the text is still empty, so the next
    // dot again stands at the beginning.
    ASSERT_TRUE (screen.type ("../../escape"));
    EXPECT_EQ (prompt->getEditor().getText(), "escape");
    ASSERT_TRUE (screen.type (".v1.2"));
    EXPECT_EQ (prompt->getEditor().getText(), "escape.v1.2") << "dots inside a name stay";
    // With everything selected the paste replaces "escape.v1.2" and becomes the beginning of the
    // name, so its blank and dots are dropped too.
    ASSERT_TRUE (screen.key ("ctrl+a"));
    prompt->getEditor().insertTextAtCaret (" ../Evil");   // pasted over the whole text
    EXPECT_EQ (prompt->getEditor().getText(), "Evil");
    // Puts the caret before the "E". A dot there would come first although the text is not empty,
    // so the filter has to look at the position.
    ASSERT_TRUE (screen.key ("Home"));
    ASSERT_TRUE (screen.type ("."));
    EXPECT_EQ (prompt->getEditor().getText(), "Evil");
}

TEST_F (InputPromptOnScreen, EscapeOrABlankNameCloseAsCancelled)
{
    for (const auto* how : { "Escape", "blanks" })
    {
        SCOPED_TRACE (how);
        // Both rounds share the fixture. Without the reset the 0 of the first round would pass for
        // the answer of the second.
        result = -1;
        auto& screen = open();
        ASSERT_TRUE (screen.type ("Keep"));
        if (juce::String (how) == "Escape")
        {
            ASSERT_TRUE (screen.key ("Escape"));
        }
        else
        {
            ASSERT_TRUE (screen.key ("ctrl+a"));
            // The selection makes the blanks replace "Keep". Return then counts as cancelling: the
            // answer is 0 and the listener hears nothing.
            ASSERT_TRUE (screen.type ("   "));
            ASSERT_TRUE (screen.key ("Return"));
        }
        ASSERT_TRUE (closed());
        EXPECT_EQ (result, 0);
        EXPECT_TRUE (accepted.names.isEmpty());
    }
}

TEST (FileNameValidator, NamesOfDotsAndBlanksAreRefused)
{
    struct Recorder : InputPrompt::FileNameValidator
    {
        using FileNameValidator::FileNameValidator;
        // The two overrides separate the reasons for a refusal, a name already taken and a name
        // that cannot be used, and keep bubbles from being shown.
        void showError (InputPrompt&, const juce::String& text) override          { taken.add (text); }
        void showUnusableName (InputPrompt&, const juce::String& text) override   { unusable.add (text); }
        juce::StringArray taken, unusable;
    };

    // Never shown or made modal, so it can live on the stack; validate() needs it only as an
    // argument.
    InputPrompt prompt (nullptr, "Folder");
    Recorder validator (juce::StringArray ("Traces"));
    struct Case { const char* name; bool accepted; };
    const Case cases[] = { { ".", false }, { "..", false }, { " . ", false }, { "...", false }, { "a/b", false },
                           { "traces", false }, { "Room 1", true }, { ".hidden", false }, { "v1.2", true } };
    for (const auto& c : cases)
        EXPECT_EQ (validator.validate (prompt, c.name), c.accepted) << c.name;
    // The names arrive as they were given, " . " with its blanks, in the order of the cases. The
    // accepted "Room 1" and "v1.2" are in neither list.
    EXPECT_EQ (validator.unusable, juce::StringArray ({ ".", "..", " . ", "...", "a/b", ".hidden" }));
    EXPECT_EQ (validator.taken, juce::StringArray ("traces"));
}
