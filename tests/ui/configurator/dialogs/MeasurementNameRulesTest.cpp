// Renaming a measurement from a name editor, as the settings pages do: refusals in a bubble,
// letter case alone, the "Singularity of Names" questions answered with the keyboard and the
// mouse, and answers that arrive after the page has gone.

#include "DialogFixture.h"

#include "data/CMeasurementLive.h"
#include "data/MeasurementGroup.h"
#include "ui/configurator/ConfigMeasurementNameHandler.h"

namespace vantor::test
{
namespace
{
// The count is never reset, so tests compare it with a running total of accepted changes rather
// than with one per step.
struct CountingHost : ConfigMeasurementSettings::Listener
{
    void measurementSettingsChanged() override { ++changes; }
    int changes = 0;
};

/** A name editor in a window of its own, as a settings page has it. */
class NameEditorWindow : public juce::DocumentWindow, private juce::TextEditor::Listener
{
public:
    NameEditorWindow() : juce::DocumentWindow ("Name Editor", juce::Colours::lightgrey, 0)
    {
        setUsingNativeTitleBar (false);
        setTitleBarHeight (0);
        editor.setBounds (10, 10, 200, 22);
        editor.addListener (this);
        content.setSize (260, 60);
        content.addAndMakeVisible (editor);
        // The content is a member, so the window must not delete it; true makes the window take
        // its 260 by 60 size.
        setContentNonOwned (&content, true);
        setTopLeftPosition (60, 60);
        setVisible (true);
    }
    // Members are destroyed before the base class, so the content is detached here while it still
    // exists.
    ~NameEditorWindow() override { clearContentComponent(); }

    juce::Component content;
    juce::TextEditor editor { "TxtMeasName" };
    int escapes = 0;

private:
    void textEditorEscapeKeyPressed (juce::TextEditor&) override { ++escapes; }
};

class MeasurementNameRules : public ConfigDialogTest
{
protected:
    void SetUp() override
    {
        ConfigDialogTest::SetUp();
        // A skip in the base SetUp only returns from that function, so this one has to stop by
        // itself.
        if (IsSkipped())
            return;
        scan ({ deviceWithInputs ("Quad", 4) });
        manager().init();
        for (const auto* name : { "A", "B", "C" })
            ASSERT_NE (manager().createGroup ("Vantor", name, {}), nullptr);
        // The order matters: tests read "Kick" as entry 0 and "Snare" as entry 1 of tab A. "Kick"
        // ends up in all three tabs on the same input, while "Overhead" exists in B alone, on
        // another input than "Snare".
        spectrum ("A", "Kick", "In 1");
        spectrum ("A", "Snare", "In 2");
        spectrum ("B", "Overhead", "In 3");
        spectrum ("C", "Kick", "In 1");
        spectrum ("B", "Kick", "In 1");
        manager().setMeasurementColour ("Overhead", juce::Colour (0xff2040c0));
        window = std::make_unique<NameEditorWindow>();
        driver = &drive (*window);
    }

    void TearDown() override
    {
        window.reset();
        ConfigDialogTest::TearDown();
    }

    void spectrum (const juce::String& tabName, const juce::String& name, const juce::String& channel)
    {
        // A failed assertion here returns from this helper only, and SetUp carries on; googletest
        // then leaves out the test body because of the fatal failure.
        ASSERT_TRUE (manager().createMeasurement (tabName, 0, 16384, name, "Quad", channel, {}, {}));
    }

    juce::StringArray names (const juce::String& tabName) { return manager().findGroup (tabName)->getMeasurementNames(); }

    /** Types the name into the editor and applies it as the page does on Return. */
    bool rename (const juce::String& tabName, const juce::String& oldName, const juce::String& typed)
    {
        window->editor.setText (typed, false);
        // True does not mean that the name has changed: when a question is needed the call returns
        // true at once, and the answer decides later.
        return ConfigMeasurementNameHandler::changeName (tabName, oldName, &host, window->editor);
    }

    /** The question in front; the button of that text clicked (again when the click is lost). */
    bool answer (const juce::String& buttonText)
    {
        // The pointer turns null when the box is deleted, which is how the click below is known to
        // have worked.
        juce::Component::SafePointer<juce::AlertWindow> alert;
        // The box opens asynchronously, and the driver needs it on screen with a native window
        // before it can click.
        if (! runMessageLoopUntil ([&] { alert = findAlertWindow(); return alert != nullptr && alert->isShowing() && alert->getPeer() != nullptr; }))
            return false;
        XDriver alertDriver (*alert);
        alertDriver.screenshot (artefacts, "nameQuestion-" + buttonText);
        auto* button = findNamed<juce::Button> (*alert, buttonText);
        return button != nullptr && alertDriver.clickUntil (*button, [&alert] { return alert == nullptr; });
    }

    std::unique_ptr<NameEditorWindow> window;
    XDriver* driver = nullptr;
    CountingHost host;
};

TEST_F (MeasurementNameRules, RefusalsShowInABubbleAndCaseAloneOrANewNameIsTakenTrimmed)
{
    // The names and the number of changes are those expected after the case, and the cases build
    // on each other: the changes run 0, 0, 0, 1, 2.
    struct Case { const char* what; juce::String typed; bool kept; juce::String bubble; juce::StringArray namesOfA; int changes; };
    const Case cases[] = {
        { "empty", "   ", false, ConfigMeasurementNameHandler::emptyNameText, { "Kick", "Snare" }, 0 },
        { "another name of the tab in other case", "kick", false, ConfigMeasurementNameHandler::takenNameText, { "Kick", "Snare" }, 0 },
        { "unchanged", "Snare", true, {}, { "Kick", "Snare" }, 0 },
        { "letter case alone", " SNARE ", true, {}, { "Kick", "SNARE" }, 1 },
        { "a new name, trimmed", "  Snare Top  ", true, {}, { "Kick", "Snare Top" }, 2 },
    };
    // Follows the second measurement of A through its accepted names, "Snare", "SNARE" and "Snare
    // Top", because each rename must start from the present one.
    juce::String current = "Snare";
    for (const auto& c : cases)
    {
        EXPECT_EQ (rename ("A", current, c.typed), c.kept) << c.what;
        if (c.bubble.isNotEmpty())
        {
            EXPECT_TRUE (runMessageLoopUntil ([&c] { return bubbleShows (c.bubble); })) << c.what;
        }
        EXPECT_EQ (names ("A"), c.namesOfA) << c.what;
        EXPECT_EQ (host.changes, c.changes) << c.what;
        // No case may ask. Even "kick", which tabs B and C also have, is refused for the clash
        // within A before any question comes up.
        EXPECT_EQ (findAlertWindow(), nullptr) << c.what;
        current = c.namesOfA[1];
    }
    driver->screenshot (artefacts, "nameRefused");
}

TEST_F (MeasurementNameRules, TakingAnotherTabsNameAsksAndOkTakesItsInputsAndColour)
{
    // Cancel: no name changes, the editor hears Escape to show the kept name again.
    EXPECT_TRUE (rename ("A", "Snare", "Overhead"));
    ASSERT_TRUE (answer ("Cancel"));
    EXPECT_EQ (names ("A"), juce::StringArray ({ "Kick", "Snare" }));
    // Escape may reach the editor only after the box has gone, so the message loop runs until it
    // is counted.
    EXPECT_TRUE (runMessageLoopUntil ([this] { return window->escapes == 1; }));
    EXPECT_EQ (host.changes, 0);
    EXPECT_TRUE (lookAndFeel.alerts[0].startsWith ("Singularity of Names|To use this name, the inputs must match existing measurements "
                                                   "with the same name.\n\nWould you like this measurement's inputs to be set to those "
                                                   "of the existing measurement's definition?|"));

    EXPECT_TRUE (rename ("A", "Snare", "Overhead"));
    ASSERT_TRUE (answer ("OK"));
    // The cast gives null both for a missing measurement and for one of another type, so the
    // assertion below covers the two.
    auto* renamed = dynamic_cast<CMeasurementLive*> (manager().findGroup ("A")->findMeasurementByName ("Overhead"));
    ASSERT_NE (renamed, nullptr);
    // "Snare" was created on "In 2"; "In 3" is the input of B's "Overhead", so the definition was
    // taken over along with the name.
    EXPECT_EQ (renamed->getMeasurementChannelName(), "In 3");
    EXPECT_EQ (renamed->getColour(), juce::Colour (0xff2040c0));
    EXPECT_EQ (host.changes, 1);
}

TEST_F (MeasurementNameRules, ANameSharedWithTwoOtherTabsAsksWhetherToRenameThemAll)
{
    // The last field is how many measurements bear the new name afterwards: none for Cancel, those
    // of A, B and C for Yes, and the one in A for No.
    struct Case { const char* button; juce::String newName; int renamed; };
    const Case cases[] = { { "Cancel", "Bass Drum", 0 }, { "Yes", "BD", 3 }, { "No", "Kick In", 1 } };
    int changes = 0;
    for (const auto& c : cases)
    {
        // Read afresh for each case, as the answers change it: Cancel leaves "Kick" for the second
        // case, and Yes leaves "BD" in all three tabs for the third.
        const auto oldName = manager().findGroup ("A")->getMeasurementNames()[0];
        const auto before = manager().countMeasurementsNamed (oldName);
        EXPECT_TRUE (rename ("A", oldName, c.newName));
        ASSERT_TRUE (answer (c.button)) << c.button;
        EXPECT_EQ (manager().countMeasurementsNamed (c.newName), c.renamed) << c.button;
        // The listener hears one change per accepted answer, even when Yes renames three
        // measurements.
        if (c.renamed > 0)
            ++changes;
        EXPECT_EQ (host.changes, changes) << c.button;
        if (c.renamed == 0)
        {
            EXPECT_EQ (manager().countMeasurementsNamed (oldName), before);
        }
    }
    EXPECT_TRUE (lookAndFeel.alerts.joinIntoString ("\n").contains ("Singularity of Names|Do you wish to apply this to all 'Kick'?|"));
}

TEST_F (MeasurementNameRules, AnAnswerAfterTheEditorAndThePageHaveGoneChangesOnlyTheName)
{
    // A listener of its own, since the fixture's host lives until the test ends and this one has
    // to go while the question is open.
    auto host2 = std::make_unique<CountingHost>();
    window->editor.setText ("Overhead", false);
    EXPECT_TRUE (ConfigMeasurementNameHandler::changeName ("A", "Snare", host2.get(), window->editor));
    // The question must be up before the listener and the editor are destroyed, or the answer
    // would not be the late one meant here.
    ASSERT_TRUE (runMessageLoopUntil ([] { return findAlertWindow() != nullptr && findAlertWindow()->isShowing(); }));
    host2.reset();
    window.reset();
    ASSERT_TRUE (answer ("Cancel"));
    EXPECT_EQ (names ("A"), juce::StringArray ({ "Kick", "Snare" }));

    // The first window went with its editor, and changeName needs a living editor to start from.
    window = std::make_unique<NameEditorWindow>();
    host2 = std::make_unique<CountingHost>();
    window->editor.setText ("Overhead", false);
    EXPECT_TRUE (ConfigMeasurementNameHandler::changeName ("A", "Snare", host2.get(), window->editor));
    ASSERT_TRUE (runMessageLoopUntil ([] { return findAlertWindow() != nullptr && findAlertWindow()->isShowing(); }));
    // This time the listener alone goes and the editor stays; OK must still rename "Snare" with
    // nobody left to notify.
    host2.reset();
    ASSERT_TRUE (answer ("OK"));
    EXPECT_EQ (names ("A"), juce::StringArray ({ "Kick", "Overhead" }));
}
}
}
