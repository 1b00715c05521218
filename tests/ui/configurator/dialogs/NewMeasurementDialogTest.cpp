// The new-measurement dialogs as a user creates measurements: a name typed or picked from the
// other tabs' measurements (the suggestion list under the field, Up/Down/Escape/Return), the
// devices and channels offered and remembered, the refusals and notices, several measurements
// in a row with Ctrl+Shift+Return, and the contributors of averages. Real dialogs on the Xvfb
// display, driven with xdotool, over the data manager with scripted devices.

#include "DialogFixture.h"

#include "data/CMeasurementAvg.h"
#include "data/CMeasurementLive.h"
#include "data/MeasurementGroup.h"
#include "data/SourceRecord.h"
#include "ui/configurator/CNewMeasDlg.h"
#include "ui/configurator/MeasurementCreator.h"
#include "ui/configurator/MeasurementNameComboBox.h"

namespace vantor::test
{
namespace
{
// Each test starts with three scripted devices and two empty tabs, "A" and "B". Tests fill the
// tabs with spectrum() and transferFunction(), then open() shows a real dialog and stores it in
// dialog and driver. nameHasFocus(), nameBox(), box() and items() go through dialog, so they may
// be called only after open(). Control values are set directly on the components, while names and
// accepting keys go through the X display and so need a wait before the result is checked.
class NewMeasurementDialog : public ConfigDialogTest
{
protected:
    // The base may skip the test, and a skip returns only from the base's SetUp, so it is asked
    // for again before anything is built on a fixture that is not there.
    void SetUp() override
    {
        ConfigDialogTest::SetUp();
        if (IsSkipped())
            return;
        // The remembered choices are static and outlive a dialog. Without this call a device
        // picked in an earlier test would be the preselected one here, and the checks of defaults
        // would depend on the test order.
        CNewMeasDlg::forgetLastChoices();
        // The generator's loopback input is always there.
        scan ({ deviceWithInputs ("Quad", 4), deviceWithInputs ("Duo", 2), deviceWithInputs ("10EaZy Meter", 1) });
        manager().init();
        // New devices' sources start ignored; these are the user's inputs.
        for (auto* source : manager().getSourceList())
            source->setIgnored (false);
        // Both tabs must exist before a test body runs, because tab() dereferences what it finds.
        // "A" comes before "B" in tab order, which decides whose inputs a suggested name brings
        // along.
        ASSERT_NE (manager().createGroup ("Vantor", "A", {}), nullptr);
        ASSERT_NE (manager().createGroup ("Vantor", "B", {}), nullptr);
    }

    // The choices are forgotten after the base has finished, so nothing remembered during the test
    // or its teardown reaches a later test in the same process.
    void TearDown() override
    {
        ConfigDialogTest::TearDown();
        CNewMeasDlg::forgetLastChoices();
    }

    // The name must be that of an existing tab, "A", "B" or one the test has created, since the
    // pointer found is dereferenced unchecked.
    MeasurementGroup& tab (const juce::String& name) { return *manager().findGroup (name); }

    // The result is null for an unknown name and also for an average of that name, because of the
    // cast. Tests poll it to wait until a measurement has been created.
    CMeasurementLive* live (const juce::String& tabName, const juce::String& name)
    {
        return dynamic_cast<CMeasurementLive*> (tab (tabName).findMeasurementByName (name));
    }

    // Kind 0 with an empty reference device and channel. The assertion ends only this helper:
    // after a failure the test is marked failed but its body runs on.
    void spectrum (const juce::String& tabName, const juce::String& name, const juce::String& device, const juce::String& channel,
                   int fftSize = 16384)
    {
        ASSERT_TRUE (manager().createMeasurement (tabName, 0, fftSize, name, device, channel, {}, {}));
    }

    // Kind 1 with both signals from "Quad", so the channel names are the only difference between
    // the inputs. The size defaults to 16384, and another one is passed where contributors of
    // unequal size are needed.
    void transferFunction (const juce::String& tabName, const juce::String& name, const juce::String& channel,
                           const juce::String& reference, int fftSize = 16384)
    {
        ASSERT_TRUE (manager().createMeasurement (tabName, 1, fftSize, name, "Quad", channel, "Quad", reference));
    }

    /** The dialog of that kind for the tab with the creator's handler, in front with the
        focus in its name field. */
    CNewMeasDlg& open (int kind, const juce::String& tabName)
    {
        // The creator is deleted right after the create call, before the dialog is waited for.
        // Every test that uses open() therefore also checks that the dialog and its handler work
        // without the creator object.
        auto& creator = *new MeasurementCreator();
        switch (kind)
        {
            case 0: creator.createSpectrum (tabName); break;
            case 1: creator.createResponse (tabName); break;
            case 2: creator.createSpectrumAverage (tabName); break;
            default: creator.createResponseAverage (tabName); break;
        }
        delete &creator;
        dialog = waitForFront<CNewMeasDlg>();
        EXPECT_NE (dialog, nullptr);
        driver = &drive (*dialog);
        // Typed keys go to whatever has the keyboard focus, so a test that typed before this wait
        // ended could lose the first letters of its name.
        EXPECT_TRUE (runMessageLoopUntil ([this] { return nameHasFocus(); }));
        return *dialog;
    }

    // The focus usually sits in the text editor inside the combo box, not in the box itself, so
    // children count too. The control is looked up as a plain component because the average
    // dialogs have a text editor under the same name.
    bool nameHasFocus()
    {
        auto* field = dialog->findControl ("MeasName");
        return field != nullptr && field->hasKeyboardFocus (true);
    }

    // Null in the average dialogs, whose "MeasName" is a plain text editor without suggestions.
    MeasurementNameComboBox* nameBox() { return dynamic_cast<MeasurementNameComboBox*> (dialog->findControl ("MeasName")); }
    // Null when this kind of dialog has no such control. The tests use that to check that a box is
    // absent, for example "CboChRef" in the spectrum dialog.
    juce::ComboBox* box (const juce::String& name) { return dynamic_cast<juce::ComboBox*> (dialog->findControl (name)); }

    // The item texts in list order, so a comparison checks the sorting as well. A missing box
    // gives the same empty text as an empty one.
    juce::String items (const juce::String& name)
    {
        juce::StringArray texts;
        if (auto* combo = box (name))
            for (int i = 0; i < combo->getNumItems(); ++i)
                texts.add (combo->getItemText (i));
        return texts.joinIntoString (", ");
    }

    // True only when nothing at all is modal, so an alert in front still counts as not gone and
    // has to be answered first. The dialog pointer is not touched, as the dialog may already be
    // deleted.
    bool dialogGone()
    {
        return juce::Component::getCurrentlyModalComponent() == nullptr;
    }

    CNewMeasDlg* dialog = nullptr;
    XDriver* driver = nullptr;
};

// The name box is built here without a dialog. For tab "B" only "Kick" and "Hat" are left of the
// spectra: the second "Kick" is a duplicate, "Snare" is in "B" already, and "Avg" is not a live
// measurement.
TEST_F (NewMeasurementDialog, TheNameBoxOffersEachOtherTabsLiveMeasurementOnceWithTheFirstTabsInputs)
{
    ASSERT_NE (manager().createGroup ("Vantor", "C", {}), nullptr);
    spectrum ("A", "Kick", "Quad", "In 2");
    spectrum ("C", "Kick", "Duo", "In 1");          // the first tab in tab order wins
    spectrum ("A", "Snare", "Quad", "In 3");
    spectrum ("B", "Snare", "Quad", "In 3");        // the dialog's own tab has it
    spectrum ("B", "hat", "Quad", "In 4");
    spectrum ("A", "Hat", "Quad", "In 4");          // other case: still offered
    transferFunction ("A", "FOH", "In 2", "In 1");
    ASSERT_TRUE (manager().createLiveAverage (0, "A", "Avg"));
    manager().setMeasurementColour ("Kick", juce::Colour (0xff123456));

    struct Case { int kind; juce::StringArray offered; };
    // The box counts its kinds from 1: kind 1 lists spectra and kind 2 transfer functions, where
    // createMeasurement() takes 0 and 1 for the same two.
    const Case cases[] = { { 1, { "Kick", "Hat" } }, { 2, { "FOH" } } };
    for (const auto& c : cases)
    {
        MeasurementNameComboBox names ("B", c.kind);
        EXPECT_EQ (names.getAllEntryNames(), c.offered) << c.kind;
        EXPECT_EQ (names.getNumItems(), c.offered.size());
        EXPECT_EQ (names.getSelectedMeasurementDevice(), "");   // nothing picked yet
    }

    MeasurementNameComboBox names ("B", 1);
    // The prefix is matched without regard to case, so "ki" finds "Kick", although whole names
    // that differ only in case count as different when the list is built.
    EXPECT_EQ (names.getEntryNamesStartingWith ("ki"), juce::StringArray ({ "Kick" }));
    EXPECT_EQ (names.getEntryNamesStartingWith ("x"), juce::StringArray());
    // Item ids start at 1, so this is "Kick". The inputs come from tab "A" ("Quad", "In 2") and
    // not from "C" ("Duo", "In 1"), and the reference is empty because a spectrum has none.
    names.setSelectedId (1, juce::dontSendNotification);
    EXPECT_EQ (names.getSelectedMeasurementDevice(), "Quad");
    EXPECT_EQ (names.getSelectedMeasurementChannel(), "In 2");
    EXPECT_EQ (names.getSelectedReferenceDevice(), "");
    EXPECT_EQ (names.getSelectedColour(), juce::Colour (0xff123456));
}

TEST_F (NewMeasurementDialog, ATypedTransferFunctionIsCreatedWithReturnAndTheFreshDeviceDefaultsToTwoChannels)
{
    auto& newTf = open (1, "B");
    EXPECT_EQ (newTf.getName(), "New TF Measurement");
    // Without "MultiDevice": no meter, no generator; the spectrum dialog has both (below).
    EXPECT_EQ (items ("CboDeviceMea"), "Duo, Quad");
    EXPECT_EQ (box ("CboDeviceRef"), nullptr);
    EXPECT_EQ (box ("CboChMea")->getText(), "In 1");
    EXPECT_EQ (box ("CboChRef")->getText(), "In 2");
    // A device the user picks is remembered for the next dialog, of any kind.
    box ("CboDeviceMea")->setSelectedItemIndex (1, juce::sendNotificationSync);
    EXPECT_EQ (box ("CboChRef")->getText(), "In 2");
    // No other tab has a transfer function, so no suggestion list opens and the Return below goes
    // straight to the dialog.
    ASSERT_TRUE (driver->type ("FOH"));
    driver->screenshot (artefacts, "newTfTyped");
    ASSERT_TRUE (driver->key ("Return"));
    ASSERT_TRUE (runMessageLoopUntil ([this] { return dialogGone(); }));

    auto* foh = live ("B", "FOH");
    ASSERT_NE (foh, nullptr);
    EXPECT_EQ (foh->getKind(), 1);
    EXPECT_EQ (foh->getMeasurementSourceName(), "Quad");
    EXPECT_EQ (foh->getMeasurementChannelName(), "In 1");
    EXPECT_EQ (foh->getReferenceChannelName(), "In 2");

    open (0, "B");
    EXPECT_EQ (items ("CboDeviceMea"), "10EaZy Meter, Duo, Generator, Quad");
    // "Quad" was picked in the transfer function dialog and is preselected in the spectrum dialog,
    // so the memory is shared between the kinds.
    EXPECT_EQ (box ("CboDeviceMea")->getText(), "Quad");
    EXPECT_EQ (box ("CboChRef"), nullptr);
}

TEST_F (NewMeasurementDialog, ASuggestionPickedWithDownAndReturnLocksTheInputsAndOkMakesANamesake)
{
    spectrum ("A", "Kick", "Quad", "In 2");
    // "Keys" also starts with "K" but not with "ki", so it proves that the list is narrowed by the
    // whole typed text. The height check below then expects room for exactly one row.
    spectrum ("A", "Keys", "Quad", "In 3");
    manager().setMeasurementColour ("Kick", juce::Colour (0xffa01010));
    open (0, "B");
    auto* names = nameBox();
    ASSERT_NE (names, nullptr);

    ASSERT_TRUE (driver->type ("ki"));
    ASSERT_TRUE (runMessageLoopUntil ([names] { return names->isSuggestionListShowing(); }));
    EXPECT_EQ (names->getSuggestedNames(), juce::StringArray ({ "Kick" }));
    EXPECT_EQ (names->getSuggestionList().getHeight(), names->getSuggestionList().getRowHeight());
    // Up with no row selected selects the first row.
    ASSERT_TRUE (driver->key ("Up"));
    ASSERT_TRUE (runMessageLoopUntil ([names] { return names->getSuggestionList().getSelectedRow() == 0; }));
    ASSERT_TRUE (driver->key ("Down"));   // past the last row: nothing changes
    runMessageLoopFor (100);
    EXPECT_EQ (names->getSuggestionList().getSelectedRow(), 0);
    driver->screenshot (artefacts, "newSpectrumSuggestion");

    // Return takes the suggestion and does not accept the dialog.
    ASSERT_TRUE (driver->key ("Return"));
    // The locked device box is the sign that the suggestion was taken. Only after this wait do the
    // checks that the dialog is still open and tab "B" still empty mean anything.
    ASSERT_TRUE (runMessageLoopUntil ([this] { return ! box ("CboDeviceMea")->isEnabled(); }));
    EXPECT_FALSE (dialogGone());
    EXPECT_EQ (tab ("B").getMeasurementNames(), juce::StringArray());
    EXPECT_EQ (names->getText(), "Kick");
    EXPECT_FALSE (names->isSuggestionListShowing());
    EXPECT_EQ (box ("CboDeviceMea")->getText(), "Quad");
    EXPECT_EQ (box ("CboChMea")->getText(), "In 2");
    EXPECT_FALSE (box ("CboChMea")->isEnabled());
    driver->screenshot (artefacts, "newSpectrumPicked");

    auto* ok = findNamed<juce::Button> (*dialog, "OK");
    ASSERT_TRUE (driver->clickUntil (*ok, [this] { return dialogGone(); }));
    auto* kick = live ("B", "Kick");
    ASSERT_NE (kick, nullptr);
    EXPECT_EQ (kick->getMeasurementSourceName(), "Quad");
    EXPECT_EQ (kick->getMeasurementChannelName(), "In 2");
    // The colour was set for "Kick" while only tab "A" had one, so the new namesake in "B" must
    // have taken it over.
    EXPECT_EQ (kick->getColour(), juce::Colour (0xffa01010));
}

TEST_F (NewMeasurementDialog, EscapeHidesTheListAndKeepsTheTextAndATypedNameUnlocksTheInputs)
{
    spectrum ("A", "Kick", "Quad", "In 2");
    open (0, "B");
    auto* names = nameBox();
    ASSERT_TRUE (driver->type ("K"));
    ASSERT_TRUE (runMessageLoopUntil ([names] { return names->isSuggestionListShowing(); }));
    // The first Escape closes only the list. "K" stays in the field, so the "ick" typed next
    // completes it to "Kick".
    ASSERT_TRUE (driver->key ("Escape"));
    ASSERT_TRUE (runMessageLoopUntil ([names] { return ! names->isSuggestionListShowing(); }));
    EXPECT_FALSE (dialogGone());
    ASSERT_TRUE (driver->type ("ick") && driver->key ("Return"));   // the exact name: picked
    ASSERT_TRUE (runMessageLoopUntil ([this] { return ! box ("CboChMea")->isEnabled(); }));

    // Another name and Return: the inputs unlock with their values, and the dialog accepts.
    names->showEditor();
    ASSERT_TRUE (runMessageLoopUntil ([this] { return nameHasFocus(); }));
    ASSERT_TRUE (driver->key ("ctrl+a") && driver->type ("Kick 2") && driver->key ("Escape"));
    ASSERT_TRUE (runMessageLoopUntil ([names] { return ! names->isSuggestionListShowing(); }));
    ASSERT_TRUE (driver->key ("Return"));
    ASSERT_TRUE (runMessageLoopUntil ([this] { return dialogGone(); }));
    auto* second = live ("B", "Kick 2");
    ASSERT_NE (second, nullptr);
    // The channel still comes from the picked "Kick": typing another name unlocks the boxes but
    // does not reset them.
    EXPECT_EQ (second->getMeasurementChannelName(), "In 2");
}

TEST_F (NewMeasurementDialog, RefusedNamesAndInputsKeepTheDialogAndCtrlShiftReturnOffersAFreshForm)
{
    spectrum ("A", "Kick", "Quad", "In 2");
    spectrum ("B", "Snare", "Quad", "In 3");
    open (1, "B");
    box ("CboDeviceMea")->setSelectedItemIndex (1, juce::sendNotificationSync);   // Quad
    // A name of the own tab in other case, and a blank name: the bubble, nothing created.
    for (const auto* typed : { "snare", "   " })
    {
        ASSERT_TRUE (driver->key ("ctrl+a") && driver->type (typed));
        // While the list shows, Return takes a suggestion instead of accepting the dialog, so the
        // list is closed first.
        nameBox()->hideSuggestionList();
        ASSERT_TRUE (driver->key ("Return"));
        ASSERT_TRUE (runMessageLoopUntil ([] { return bubbleShows (CNewMeasDlg::notUniqueText); })) << typed;
        EXPECT_FALSE (dialogGone());
        ASSERT_TRUE (runMessageLoopUntil ([this] { return nameHasFocus(); }));
    }

    // Equal channels on one device: "XferUniqueInput", the dialog stays.
    box ("CboChRef")->setSelectedId (1, juce::sendNotificationSync);
    ASSERT_TRUE (driver->key ("ctrl+a") && driver->type ("Same") && driver->key ("Escape") && driver->key ("Return"));
    ASSERT_TRUE (answerAlertWithReturn());
    EXPECT_TRUE (alerted ("XferUniqueInput"));
    EXPECT_FALSE (dialogGone());
    EXPECT_EQ (tab ("B").findMeasurementByName ("Same"), nullptr);

    // Ctrl+Shift+Return creates and offers the form again for the next one.
    box ("CboChRef")->setSelectedId (3, juce::sendNotificationSync);
    ASSERT_TRUE (runMessageLoopUntil ([this] { return nameHasFocus(); }));
    ASSERT_TRUE (driver->key ("ctrl+shift+Return"));
    ASSERT_TRUE (runMessageLoopUntil ([this] { return live ("B", "Same") != nullptr; }));
    // The form comes back empty for the next one, the focus in its name.
    ASSERT_TRUE (runMessageLoopUntil ([this] { return nameBox()->getText().isEmpty() && nameHasFocus(); }));
    ASSERT_NE (live ("B", "Same"), nullptr);
    EXPECT_EQ (live ("B", "Same")->getReferenceChannelName(), "In 3");
    EXPECT_FALSE (dialogGone());
    EXPECT_EQ (nameBox()->getText(), "");
    EXPECT_EQ (box ("CboChRef")->getText(), "In 3");   // remembered
    ASSERT_TRUE (driver->type ("Second") && driver->key ("Escape") && driver->key ("ctrl+shift+Return"));
    ASSERT_TRUE (runMessageLoopUntil ([this] { return live ("B", "Second") != nullptr; }));
    driver->screenshot (artefacts, "newTfKeptOpen");
    // A plain Return after kept ones creates the last and closes the dialog.
    ASSERT_TRUE (runMessageLoopUntil ([this] { return nameBox()->getText().isEmpty() && nameHasFocus(); }));
    ASSERT_TRUE (driver->type ("Third") && driver->key ("Escape") && driver->key ("Return"));
    ASSERT_TRUE (runMessageLoopUntil ([this] { return dialogGone(); }));
    EXPECT_NE (live ("B", "Third"), nullptr);
}

TEST_F (NewMeasurementDialog, ANameTypedBeforeTheFieldHasTheFocusGoesIntoIt)
{
    open (0, "B");
    // Right after the dialog opens the window itself has the focus, until its field takes it.
    dialog->grabKeyboardFocus();
    ASSERT_FALSE (nameHasFocus());
    // The key is handed to the dialog directly, and true means it was used up. "Vox" can only come
    // out if moving the focus leaves the "V" unselected with the caret behind it. Otherwise the
    // "o" would replace it.
    EXPECT_TRUE (dialog->keyPressed (juce::KeyPress ('V', {}, 'V')));
    EXPECT_TRUE (nameHasFocus());
    ASSERT_TRUE (driver->type ("ox"));
    EXPECT_TRUE (runMessageLoopUntil ([this] { return nameBox()->getTypedText() == "Vox"; })) << nameBox()->getTypedText();

    // A character a control of the form passes on stays out of the name.
    box ("CboChMea")->grabKeyboardFocus();
    EXPECT_FALSE (dialog->keyPressed (juce::KeyPress ('z', {}, 'z')));
    EXPECT_EQ (nameBox()->getTypedText(), "Vox");
}

TEST_F (NewMeasurementDialog, MultiDeviceAsksAboutTwoDevicesAndIgnoredChannelsAreNotOffered)
{
    // Has to be stored before open(), as the reference device box exists only with this setting.
    store().setValue ({ "SettingsResp" }, "MultiDevice", "1");
    manager().findSourceByName ("Quad")->setChannelIgnored ("In 1", true);
    open (1, "B");
    EXPECT_EQ (items ("CboDeviceRef"), "Duo, Generator, Quad");
    box ("CboDeviceMea")->setSelectedItemIndex (2, juce::sendNotificationSync);   // Quad
    EXPECT_EQ (items ("CboChMea"), "In 2, In 3, In 4");
    // The preselection wants the first channel, "In 1", which is ignored and not in the list.
    // Nothing is selected instead of a substitute, so the test has to choose a channel itself
    // before accepting.
    EXPECT_EQ (box ("CboChMea")->getText(), "");   // its first channel is ignored
    EXPECT_EQ (box ("CboChMea")->getSelectedId(), 0);
    box ("CboChMea")->setSelectedId (2, juce::sendNotificationSync);
    box ("CboDeviceRef")->setSelectedItemIndex (1, juce::sendNotificationSync);  // Generator
    driver->screenshot (artefacts, "newTfMultiDevice");
    ASSERT_TRUE (driver->type ("Loop") && driver->key ("Escape") && driver->key ("Return"));
    // The generator as reference brings a notice, not a refusal: once it is answered the dialog
    // goes on, creates the measurement and closes.
    ASSERT_TRUE (answerAlertWithReturn());
    ASSERT_TRUE (runMessageLoopUntil ([this] { return dialogGone(); }));
    ASSERT_TRUE (lookAndFeel.alerts.joinIntoString ("\n").contains (text ("Ref2GenWarning")));
    auto* loop = live ("B", "Loop");
    ASSERT_NE (loop, nullptr);
    EXPECT_EQ (loop->getReferenceSourceName(), "Generator");
}

TEST_F (NewMeasurementDialog, AverageContributorsAreTheTabsLiveMeasurementsOfTheKindAndShareOneFFTSize)
{
    // The two spectra are of the other kind and "Old Avg" is not live, so none of them may appear.
    // Of the three transfer functions left, "T8k" alone has a size of 8192.
    spectrum ("B", "S1", "Quad", "In 1");
    spectrum ("B", "S2", "Quad", "In 2");
    transferFunction ("B", "T16k", "In 3", "In 1");
    transferFunction ("B", "T8k", "In 4", "In 1", 8192);
    transferFunction ("B", "T16k b", "In 2", "In 1");
    ASSERT_TRUE (manager().createLiveAverage (1, "B", "Old Avg"));
    open (3, "B");
    auto* list = dynamic_cast<ContributorsListBox*> (dialog->findControl ("ListOfContributors"));
    ASSERT_NE (list, nullptr);
    EXPECT_EQ (list->getNames(), juce::StringArray ({ "T16k", "T8k", "T16k b" }));

    // Ticking a 16k measurement disables the other sizes; unticking the last enables them.
    const auto clickRow = [&] (int row)
    {
        auto* toggle = list->getToggleForRow (row);
        ASSERT_NE (toggle, nullptr);
        const bool before = toggle->getToggleState();
        ASSERT_TRUE (driver->clickUntil (*toggle, [toggle, before] { return toggle->getToggleState() != before; }));
    };
    clickRow (0);
    EXPECT_TRUE (list->isRowEnabled (0));
    EXPECT_FALSE (list->isRowEnabled (1));
    EXPECT_TRUE (list->isRowEnabled (2));
    // With rows 0 and 2 ticked, unticking row 0 must not free the 8k row yet, because row 2 still
    // fixes the size. Only unticking row 2 as well does.
    clickRow (2);
    driver->screenshot (artefacts, "newTfAverage");
    clickRow (0);
    EXPECT_FALSE (list->isRowEnabled (1));   // one still ticked
    clickRow (2);
    EXPECT_TRUE (list->isRowEnabled (1));
    clickRow (2);
    clickRow (0);
    EXPECT_EQ (list->getTickedNames(), juce::StringArray ({ "T16k b", "T16k" }));   // last row first

    auto* weighted = findNamed<juce::Button> (*dialog, "ChkCohWeighted");
    ASSERT_TRUE (driver->clickUntil (*weighted, [weighted] { return ! weighted->getToggleState(); }));
    auto* name = dynamic_cast<juce::TextEditor*> (dialog->findControl ("MeasName"));
    // The clicks on the list and the tick box may have moved the focus, so the name field is
    // clicked before typing.
    ASSERT_TRUE (driver->clickUntil (*name, [name] { return name->hasKeyboardFocus (false); }));
    ASSERT_TRUE (driver->type ("TF Avg") && driver->key ("Return"));
    ASSERT_TRUE (runMessageLoopUntil ([this] { return dialogGone(); }));
    auto* average = dynamic_cast<CMeasurementAvg*> (tab ("B").findMeasurementByName ("TF Avg"));
    ASSERT_NE (average, nullptr);
    EXPECT_FALSE (average->isCoherenceWeighted());
    // Added from the last ticked name to the first: in row order.
    EXPECT_EQ (average->getContributors(), juce::StringArray ({ "T16k", "T16k b" }));
}

TEST_F (NewMeasurementDialog, AnAverageWithoutContributorsIsCreatedAsPowerOrDecibels)
{
    // Tab "B" holds no measurement here, so the list is empty. The dialog must accept that all the
    // same and create an average with no contributors.
    open (2, "B");
    auto* list = dynamic_cast<ContributorsListBox*> (dialog->findControl ("ListOfContributors"));
    ASSERT_NE (list, nullptr);
    EXPECT_TRUE (list->getNames().isEmpty());
    auto* decibels = findNamed<juce::Button> (*dialog, "ChkDB");
    ASSERT_TRUE (driver->clickUntil (*decibels, [decibels] { return decibels->getToggleState(); }));
    // "ChkPow" and "ChkDB" exclude each other: ticking one clears the other, and isAvgAsPower() is
    // false afterwards.
    EXPECT_FALSE (findNamed<juce::Button> (*dialog, "ChkPow")->getToggleState());
    auto* name = dynamic_cast<juce::TextEditor*> (dialog->findControl ("MeasName"));
    ASSERT_TRUE (driver->clickUntil (*name, [name] { return name->hasKeyboardFocus (false); }));
    ASSERT_TRUE (driver->type (" Empty ") && driver->key ("Return"));
    ASSERT_TRUE (runMessageLoopUntil ([this] { return dialogGone(); }));
    auto* average = dynamic_cast<CMeasurementAvg*> (tab ("B").findMeasurementByName ("Empty"));
    ASSERT_NE (average, nullptr);
    EXPECT_EQ (average->getName(), "Empty");   // stored trimmed
    EXPECT_FALSE (average->isAvgAsPower());
    EXPECT_TRUE (average->getContributors().isEmpty());
}
}
}
