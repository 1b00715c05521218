// "Microphones" and "Create Microphone" as a user keeps a rig's microphones: a new microphone
// written to "Mics.txt" as the next start reads it, names refused, sensitivities typed into the
// table and taken only with Return or Tab, "Apply", "Cancel" and "Delete".

#include "DialogFixture.h"

#include "ui/configurator/CMicrophonesDlg.h"

namespace vantor::test
{
namespace
{
class MicrophonesDialogTest : public ConfigDialogTest
{
protected:
    /** "Mics.txt" with these lines, read by a fresh list. */
    void writeMicList (const juce::String& lines)
    {
        getMicListFile().getParentDirectory().createDirectory();
        getMicListFile().replaceWithText (lines);
        MicrophoneList::setInstance (nullptr);
    }

    CMicrophonesDlg& open()
    {
        showMicrophonesDialog();
        dialog = waitForFront<CMicrophonesDlg>();
        EXPECT_NE (dialog, nullptr);
        driver = &drive (*dialog);
        return *dialog;
    }

    /** The sensitivity editor of a row of the table. */
    juce::TextEditor* cell (int row)
    {
        return dynamic_cast<juce::TextEditor*> (dialog->getTable().getCellComponent (2, row));
    }

    /** Clicks into the row's cell, types the text over it and presses the keys. */
    bool typeIntoCell (int row, const juce::String& text, const juce::String& keys)
    {
        auto* editor = cell (row);
        return editor != nullptr && driver->clickUntil (*editor, [editor] { return editor->hasKeyboardFocus (false); })
               && driver->key ("ctrl+a")
               && driver->type (text) && (keys.isEmpty() || driver->key (keys));
    }

    bool click (const juce::String& buttonName)
    {
        auto* button = findNamed<juce::Button> (*dialog, buttonName);
        return button != nullptr && driver->click (*button);
    }

    /** "Add", and the "Create Microphone" dialog in front with the focus in its name. */
    CNewMicDlg* add()
    {
        auto* button = findNamed<juce::Button> (*dialog, "Add");
        if (button == nullptr
            || ! driver->clickUntil (*button, [] { return dynamic_cast<CNewMicDlg*> (juce::Component::getCurrentlyModalComponent()) != nullptr; }))
            return nullptr;
        auto* create = waitForFront<CNewMicDlg>();
        if (create == nullptr || ! runMessageLoopUntil ([create] { return create->getNameEditor().hasKeyboardFocus (false); }))
            return nullptr;
        return create;
    }

    /** "Delete", and the question in front. */
    bool deleteSelected()
    {
        auto* button = findNamed<juce::Button> (*dialog, "Delete");
        return button != nullptr && driver->clickUntil (*button, [] { return findAlertWindow() != nullptr; });
    }

    /** The middle of a row's name cell, in the dialog's coordinates. */
    juce::Point<int> nameCellOf (int row)
    {
        auto& table = dialog->getTable();
        const auto rowArea = table.getRowPosition (row, true).withX (0);
        return dialog->getLocalPoint (&table, rowArea.getCentre().withX (40));
    }

    CMicrophonesDlg* dialog = nullptr;
    XDriver* driver = nullptr;
};

TEST_F (MicrophonesDialogTest, AnAddedMicrophoneIsStoredTrimmedAndSortedAndAnotherCaseOfItsNameIsRefused)
{
    writeMicList ("alpha\t10\nZed\t20");
    open();
    // The name has the focus about 100 ms after the dialog shows.
    auto* create = add();
    ASSERT_NE (create, nullptr);
    auto& createDriver = drive (*create);
    EXPECT_EQ (create->getSensitivityEditor().getText(), "0.00");
    ASSERT_TRUE (createDriver.type ("  MKE 2 "));
    ASSERT_TRUE (createDriver.key ("Tab") && createDriver.key ("ctrl+a") && createDriver.type ("12.5"));
    createDriver.screenshot (artefacts, "create-microphone");
    ASSERT_TRUE (createDriver.key ("Return"));

    ASSERT_TRUE (runMessageLoopUntil ([] { return juce::Component::getCurrentlyModalComponent() != nullptr
                                                  && dynamic_cast<CNewMicDlg*> (juce::Component::getCurrentlyModalComponent()) == nullptr; }));
    EXPECT_EQ (getMicListFile().loadFileAsString(), "alpha\t10\nMKE 2\t12.5\nZed\t20");
    EXPECT_EQ (dialog->getWorkingSensitivities(), (std::vector<float> { 10.0f, 12.5f, 20.0f }));
    ASSERT_TRUE (runMessageLoopUntil ([this] { return cell (1) != nullptr && cell (1)->getText() == "12.50"; }));
    driver->screenshot (artefacts, "microphones");

    // The next start reads the same name: channels that carry it keep it.
    MicrophoneList::setInstance (nullptr);
    EXPECT_EQ (MicrophoneList::getInstance()->indexOf ("MKE 2"), 1);
    EXPECT_EQ (MicrophoneList::getInstance()->getName (1), "MKE 2");

    // Another case of a listed name: refused, the dialog stays with the focus in the name.
    create = add();
    ASSERT_NE (create, nullptr);
    auto& secondDriver = drive (*create);
    ASSERT_TRUE (secondDriver.type ("mke 2") && secondDriver.key ("Tab") && secondDriver.key ("ctrl+a") && secondDriver.type ("3")
                 && secondDriver.key ("Return"));
    ASSERT_TRUE (answerAlertWithReturn());
    EXPECT_TRUE (alerted ("MicInvalidName"));
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), create);
    EXPECT_TRUE (runMessageLoopUntil ([create] { return create->getNameEditor().hasKeyboardFocus (false); }));
    EXPECT_EQ (MicrophoneList::getInstance()->getCount(), 3);

    // A sensitivity of 0 is refused too, with the focus put into the sensitivity.
    ASSERT_TRUE (secondDriver.key ("ctrl+a") && secondDriver.type ("Other") && secondDriver.key ("Tab")
                 && secondDriver.key ("ctrl+a") && secondDriver.type ("0") && secondDriver.key ("Return"));
    now += 5000;
    ASSERT_TRUE (answerAlertWithReturn());
    EXPECT_TRUE (alerted ("MicInvalidSensitivity"));
    EXPECT_TRUE (runMessageLoopUntil ([create] { return create->getSensitivityEditor().hasKeyboardFocus (false); }));
    EXPECT_FALSE (MicrophoneList::getInstance()->contains ("Other"));
}

TEST_F (MicrophonesDialogTest, AZeroSensitivityIsRefusedOnceAndAValueLeftWithoutReturnIsDropped)
{
    writeMicList ("A\t10\nB\t20");
    open();
    ASSERT_TRUE (runMessageLoopUntil ([this] { return cell (0) != nullptr && cell (1) != nullptr; }));

    // 0 and Return: the alert, and the cell shows the kept value again.
    ASSERT_TRUE (typeIntoCell (0, "0", "Return"));
    ASSERT_TRUE (answerAlertWithReturn());
    EXPECT_TRUE (alerted ("MicInvalidSensitivity"));
    ASSERT_TRUE (runMessageLoopUntil ([this] { return cell (0)->getText() == "10.00"; }));

    // Again within a second of that alert: no second alert, the cell reverts at once.
    now += 500;
    const auto alertsBefore = lookAndFeel.alerts.size();
    ASSERT_TRUE (typeIntoCell (0, "0", "Return"));
    ASSERT_TRUE (runMessageLoopUntil ([this] { return cell (0)->getText() == "10.00"; }));
    runMessageLoopFor (200);
    EXPECT_EQ (findAlertWindow(), nullptr);
    EXPECT_EQ (lookAndFeel.alerts.size(), alertsBefore);

    // Typed, then a click elsewhere: dropped.
    ASSERT_TRUE (typeIntoCell (1, "33", {}));
    ASSERT_TRUE (driver->click (nameCellOf (0)));
    ASSERT_TRUE (runMessageLoopUntil ([this] { return cell (1) != nullptr && cell (1)->getText() == "20.00"; }));
    EXPECT_EQ (dialog->getWorkingSensitivities()[1], 20.0f);

    // Only digits and the point, at most six of them.
    ASSERT_TRUE (typeIntoCell (1, "1a2,3456789", "Tab"));
    EXPECT_EQ (dialog->getWorkingSensitivities()[1], 123456.0f);
}

TEST_F (MicrophonesDialogTest, ApplyWritesTheTakenValuesAndCancelKeepsOnlyAdditions)
{
    writeMicList ("A\t10\nB\t20");
    open();
    ASSERT_TRUE (runMessageLoopUntil ([this] { return cell (0) != nullptr; }));
    ASSERT_TRUE (typeIntoCell (0, "11.5", "Tab"));
    EXPECT_EQ (dialog->getWorkingSensitivities()[0], 11.5f);
    EXPECT_EQ (MicrophoneList::getInstance()->getSensitivity (0), 10.0f);   // nothing written yet
    ASSERT_TRUE (click ("Apply"));
    ASSERT_TRUE (runMessageLoopUntil ([] { return MicrophoneList::getInstance()->getSensitivity (0) == 11.5f; }));
    EXPECT_EQ (getMicListFile().loadFileAsString(), "A\t11.5\nB\t20");

    // An edit taken but not applied goes with "Cancel"; the microphone added meanwhile stays.
    ASSERT_TRUE (typeIntoCell (1, "25", "Return"));
    EXPECT_EQ (dialog->getWorkingSensitivities()[1], 25.0f);
    auto* create = add();
    ASSERT_NE (create, nullptr);
    auto& createDriver = drive (*create);
    ASSERT_TRUE (createDriver.type ("C") && createDriver.key ("Tab") && createDriver.key ("ctrl+a") && createDriver.type ("5")
                 && createDriver.key ("Return"));
    ASSERT_TRUE (runMessageLoopUntil ([] { return MicrophoneList::getInstance()->getCount() == 3; }));
    ASSERT_TRUE (runMessageLoopUntil ([this] { return juce::Component::getCurrentlyModalComponent() == dialog; }));
    ASSERT_TRUE (click ("Cancel"));
    ASSERT_TRUE (runMessageLoopUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }));
    MicrophoneList::setInstance (nullptr);
    EXPECT_EQ (getMicListFile().loadFileAsString(), "A\t11.5\nB\t20\nC\t5");
}

TEST_F (MicrophonesDialogTest, DeletingTheLastRowSelectsTheNewLastRowAndTheOnlyOneLeavesNone)
{
    writeMicList ("A\t10\nB\t20\nC\t30");
    open();
    ASSERT_TRUE (driver->click (nameCellOf (2)));
    ASSERT_TRUE (runMessageLoopUntil ([this] { return dialog->getTable().getSelectedRow() == 2; }));
    // A click on a filler row keeps the microphone selected.
    ASSERT_TRUE (driver->click (nameCellOf (5)));
    runMessageLoopFor (200);
    EXPECT_EQ (dialog->getTable().getSelectedRow(), 2);

    ASSERT_TRUE (deleteSelected());
    ASSERT_TRUE (answerAlertWithReturn());   // "Yes"
    ASSERT_TRUE (runMessageLoopUntil ([] { return MicrophoneList::getInstance()->getCount() == 2; }));
    EXPECT_EQ (dialog->getTable().getSelectedRow(), 1);
    EXPECT_EQ (dialog->getWorkingSensitivities(), (std::vector<float> { 10.0f, 20.0f }));
    EXPECT_EQ (getMicListFile().loadFileAsString(), "A\t10\nB\t20");

    for (int left = 1; left >= 0; --left)
    {
        ASSERT_TRUE (deleteSelected());
        ASSERT_TRUE (answerAlertWithReturn());
        ASSERT_TRUE (runMessageLoopUntil ([left] { return MicrophoneList::getInstance()->getCount() == left; }));
    }
    EXPECT_EQ (dialog->getTable().getSelectedRow(), -1);
    // Nothing left to delete: no question.
    ASSERT_TRUE (click ("Delete"));
    runMessageLoopFor (200);
    EXPECT_EQ (findAlertWindow(), nullptr);
}
}
}
