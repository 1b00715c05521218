// The spectrum settings page in a real window: a live spectrum with its inputs and averaging,
// an average with "Average as:" and its contributors; typed values applied with Return and
// put back when the field is left, the use-global tick boxes, the device and channel lists,
// and the plot announcement.

#include "SettingsPageFixture.h"

#include "dsp/IAverage.h"

namespace vantor::test
{
namespace
{
// Runs the spectrum page for live spectra and for an average. Real clicks and keys are mixed with
// synchronous combo box selections, whose handlers have run by the time the call returns.
class SpectrumSettingsPage : public SettingsPageTest
{
protected:
    CConfigSpectrum& showSpectrum (const juce::String& name)
    {
        auto& page = showPage<CConfigSpectrum> (name);
        // Each call replaces the reload, so with two pages shown the host reloads only the last
        // one. The captured page lives until TearDown.
        host.reload = [&page] { page.refresh(); page.refreshDeviceList(); page.refreshChannelList(); };
        return page;
    }
};

TEST_F (SpectrumSettingsPage, ALiveSpectrumShowsItsInputsAndAnAverageItsCandidatesAndDbOrPower)
{
    // Both settings are made before the pages exist, so the checks below cover what a page loads
    // when it is built.
    ASSERT_TRUE (tab().addContributor ("Drums", "Snare"));
    ASSERT_TRUE (manager().setAverageAsPower (true, idOf ("Drums")));
    auto& spectrum = showSpectrum ("Kick");
    // The second call puts both pages into a new window; the first reference stays good because
    // the page itself does not move.
    auto& drums = showSpectrum ("Drums");

    EXPECT_EQ (control<juce::TextEditor> (spectrum, "TxtName")->getText(), "Kick");
    EXPECT_EQ (control<juce::TextEditor> (spectrum, "TxtDelay")->getText(), "0.00");
    // "Mono" is listed first although "Quad" comes first in the scan.
    EXPECT_EQ (itemTexts (*control<juce::ComboBox> (spectrum, "CboDevice")), "Mono|Quad");
    EXPECT_EQ (control<juce::ComboBox> (spectrum, "CboDevice")->getText(), "Quad");
    EXPECT_EQ (itemTexts (*control<juce::ComboBox> (spectrum, "CboChMea")), "In 1|In 2|In 3|In 4");
    EXPECT_EQ (control<juce::ComboBox> (spectrum, "CboChMea")->getText(), "In 1");
    EXPECT_EQ (control<juce::ComboBox> (spectrum, "CboWeighting")->getText(), "None");
    EXPECT_TRUE (control<juce::ComboBox> (spectrum, "CboAvg")->isShowing());
    EXPECT_TRUE (spectrum.getGlobalPanel().isShowing());
    EXPECT_EQ (control (spectrum, "ChkAvgPow"), nullptr);

    // These controls cannot be found at all on an average's page, whereas the global panel can be
    // reached but is not showing.
    for (const auto* name : { "TxtDelay", "CboAvg", "ChkAvg", "CboDevice", "CboChMea" })
        EXPECT_EQ (control (drums, name), nullptr) << name;
    EXPECT_FALSE (drums.getGlobalPanel().isShowing());
    EXPECT_FALSE (control<juce::Button> (drums, "ChkAvgDB")->getToggleState());
    EXPECT_TRUE (control<juce::Button> (drums, "ChkAvgPow")->getToggleState());
    // The tab's live spectra only: no transfer function, no average.
    auto& list = *control<ContributorsListBox> (drums, "ListOfContributors");
    // "Hat" is offered in spite of its different FFT size; the size counts only when the row is
    // ticked.
    EXPECT_EQ (list.getNames(), juce::StringArray ({ "Kick", "Snare", "Hat" }));
    EXPECT_EQ (list.getTickedNames(), juce::StringArray ("Snare"));
    driver->screenshot (artefacts, "spectrumPages");
}

TEST_F (SpectrumSettingsPage, UseGlobalAveragingFollowsThePanelAndUntickingKeepsTheValue)
{
    auto& page = showSpectrum ("Kick");
    auto& averaging = *control<juce::ComboBox> (page, "CboAvg");
    auto& useGlobal = *control<juce::Button> (page, "ChkAvg");
    auto& kick = liveMember ("Kick");

    // A choice of its own: the factory's "Inf" (id 18), no longer following.
    averaging.setSelectedId (18, juce::sendNotificationSync);
    EXPECT_EQ (kick.getAveragingMenuId(), 18);
    EXPECT_FALSE (kick.followsGlobal (CMeasurement::followsAveraging));
    // Averaging stays with the one measurement, unlike the name, the device and the colour, which
    // go to the namesake in "Stage" too.
    EXPECT_FALSE (liveMember ("Kick", "Stage").getAveragingMenuId() == 18) << "the id addresses one measurement";

    ASSERT_TRUE (clickToggle (useGlobal, true));
    EXPECT_FALSE (averaging.isEnabled());
    EXPECT_TRUE (kick.followsGlobal (CMeasurement::followsAveraging));
    // Ticking drops the measurement's own 18 for the global default, in the measurement and in the
    // box alike.
    EXPECT_EQ (kick.getAveragingMenuId(), manager().getDefaultAveraging (true));
    EXPECT_EQ (averaging.getSelectedId(), manager().getDefaultAveraging (true));

    // The global panel's change reaches the follower and shows at once.
    page.getGlobalPanel().getAveragingBox().setSelectedId (16, juce::sendNotificationSync);
    EXPECT_EQ (kick.getAveragingMenuId(), 16);
    EXPECT_EQ (averaging.getText(), "Fast");

    ASSERT_TRUE (clickToggle (useGlobal, false));
    EXPECT_TRUE (averaging.isEnabled());
    EXPECT_FALSE (kick.followsGlobal (CMeasurement::followsAveraging));
    // Unticking keeps the last global value, 16, as the measurement's own; the 18 chosen before it
    // followed does not come back.
    EXPECT_EQ (kick.getAveragingMenuId(), 16);

    averaging.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (kick.getAveragingName(), "");
}

TEST_F (SpectrumSettingsPage, TypedValuesApplyWithReturnAndGoBackWhenTheFieldIsLeft)
{
    auto& page = showSpectrum ("Kick");
    auto& delay = *control<juce::TextEditor> (page, "TxtDelay");
    auto& name = *control<juce::TextEditor> (page, "TxtName");

    // No keys are sent, so 2.5 stands in the field unconfirmed until the focus moves to the name.
    ASSERT_TRUE (typeInto (delay, "2.5", {}));
    ASSERT_TRUE (driver->clickUntil (name, [&name] { return name.hasKeyboardFocus (false); }));
    ASSERT_TRUE (runMessageLoopUntil ([&delay] { return delay.getText() == "0.00"; }));
    EXPECT_EQ (liveMember ("Kick").getDelay(), 0.0f);
    // Putting the old value back is no change, so the host is not told.
    EXPECT_EQ (host.changes, 0);

    ASSERT_TRUE (typeInto (delay, "1.5", "Return"));
    ASSERT_TRUE (runMessageLoopUntil ([this] { return liveMember ("Kick").getDelay() == 1.5f; }));
    // The field shows the value formatted anew: 1.5 typed reads as 1.50.
    EXPECT_EQ (delay.getText(), "1.50");
    EXPECT_EQ (host.changes, 1);

    // Not a number: 0.
    ASSERT_TRUE (typeInto (delay, "-", "Return"));
    // The field held "-", so reading "0.00" means the entry was taken; the delay falls from 1.5 to
    // 0 instead of staying as it was.
    ASSERT_TRUE (runMessageLoopUntil ([&delay] { return delay.getText() == "0.00"; }));
    EXPECT_EQ (liveMember ("Kick").getDelay(), 0.0f);

    // Escape in the name field: the stored name again, the focus gone.
    ASSERT_TRUE (typeInto (name, "Bass Drum", "Escape"));
    // Both parts are waited for, as Escape has to restore the text and also give up the focus.
    ASSERT_TRUE (runMessageLoopUntil ([&name] { return name.getText() == "Kick" && ! name.hasKeyboardFocus (false); }));

    // Return renames ("Yes": the namesake in "Stage" too); the host's reload shows the name.
    ASSERT_TRUE (typeInto (name, "Bass Drum", "Return"));
    // The rename waits for this answer, since "Kick" exists in both tabs.
    ASSERT_TRUE (answerAlertWithReturn());
    ASSERT_TRUE (runMessageLoopUntil ([this] { return tab().findMeasurementByName ("Bass Drum") != nullptr; }));
    EXPECT_NE (tab ("Stage").findMeasurementByName ("Bass Drum"), nullptr);
    EXPECT_EQ (name.getText(), "Bass Drum");
}

TEST_F (SpectrumSettingsPage, AnotherDeviceMovesEveryNamesakeAndTheChannelListFallsBack)
{
    auto& page = showSpectrum ("Kick");
    auto& device = *control<juce::ComboBox> (page, "CboDevice");
    auto& channel = *control<juce::ComboBox> (page, "CboChMea");

    setComboSelectionByText (device, "Mono", juce::sendNotificationSync);
    EXPECT_EQ (itemTexts (channel), "In 1");
    EXPECT_EQ (channel.getText(), "In 1");
    // The first input name is the device, and it has changed in both tabs although only the page
    // of "Room" was used.
    for (const auto* tabName : { "Room", "Stage" })
        EXPECT_EQ (manager().getMeasurementInputNames (idOf ("Kick", tabName))[0], "Mono") << tabName;

    // A channel the device no longer has: the second channel, or the only one.
    struct Case { const char* source; juce::StringArray channels; juce::Array<int> indices; const char* expected; };
    // From "In 2", "In 3", "In 4" the second, "In 3", is taken; with "In 2" alone there is no
    // second, so that one is.
    const Case cases[] = {
        { "Quad", { "In 2", "In 3", "In 4" }, { 1, 2, 3 }, "In 3" },
        { "Mono", { "In 2" }, { 1 }, "In 2" },
    };
    for (const auto& c : cases)
    {
        setComboSelectionByText (device, c.source, juce::sendNotificationSync);
        manager().findSourceByName (c.source)->rebuildChannels (c.channels, c.indices, {}, {}, {});
        // The test reloads both lists itself, with the calls the host's reload makes.
        page.refreshDeviceList();
        page.refreshChannelList();
        EXPECT_EQ (channel.getText(), c.expected) << c.source;
    }

    // A device that went: shown, selected and not to be chosen.
    manager().findSourceByName ("Mono")->setIgnored (true);
    page.refreshDeviceList();
    // The list read "Mono|Quad" before; the ignored device now comes last and disabled, so the
    // page still shows what the measurement is set to.
    EXPECT_EQ (itemTexts (device), "Quad|Mono (off)");
    EXPECT_EQ (device.getText(), "Mono");
}

TEST_F (SpectrumSettingsPage, ThePlotChoiceIsAnnouncedSoThatTheViewsMoveTheTrace)
{
    // Listens from before the page is built until the test ends, when its destructor takes it off
    // the hub.
    RecordingChangeListener changes;
    auto& page = showSpectrum ("Kick");
    auto& plot = *control<juce::Slider> (page, "SpnPlot");
    juce::Button* increment = nullptr;
    // The slider's step buttons are its own child components, so the one wanted is picked by its
    // "+" text.
    for (auto* child : plot.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == "+")
            increment = button;
    ASSERT_NE (increment, nullptr);
    ASSERT_TRUE (driver->clickUntil (*increment, [&plot] { return plot.getValue() == 2.0; }));
    EXPECT_EQ (member ("Kick").getPreferredPlot(), 2);
    // The recorder joins message kind and property key with a colon. Other messages may be noted
    // as well, so the key only has to be among them.
    EXPECT_TRUE (changes.keys.contains ("1:PreferredPlot"));
}

TEST_F (SpectrumSettingsPage, AnAverageCombinesAsChosenAndTakesOnlyTheTicksItAccepts)
{
    auto& page = showSpectrum ("Drums");
    auto& inDecibels = *control<juce::Button> (page, "ChkAvgDB");
    auto& asPower = *control<juce::Button> (page, "ChkAvgPow");
    auto& drums = average ("Drums");
    ASSERT_TRUE (clickToggle (inDecibels, true));
    EXPECT_FALSE (drums.isAvgAsPower());
    ASSERT_TRUE (clickToggle (asPower, true));
    EXPECT_TRUE (drums.isAvgAsPower());
    // The two buttons exclude each other: switching one on switches the other off.
    EXPECT_FALSE (inDecibels.getToggleState());
    // Power again: the same setting, the same look.
    ASSERT_TRUE (driver->click (asPower));
    // The state is expected to stay as it is, so there is no effect to wait for; a fixed time lets
    // a wrong change show itself.
    runMessageLoopFor (200);
    EXPECT_TRUE (drums.isAvgAsPower());
    EXPECT_TRUE (asPower.getToggleState());
    ASSERT_TRUE (clickToggle (inDecibels, true));
    EXPECT_FALSE (drums.isAvgAsPower());
    EXPECT_FALSE (asPower.getToggleState());

    auto& list = *control<ContributorsListBox> (page, "ListOfContributors");
    // Rows follow the order of the names, "Kick", "Snare", "Hat", so row 2 is the 8192 spectrum.
    auto& kick = *list.getToggleForRow (0);
    auto& hat = *list.getToggleForRow (2);
    ASSERT_TRUE (clickToggle (kick, true));
    EXPECT_EQ (drums.getContributors(), juce::StringArray ("Kick"));

    // An 8k spectrum beside a 16k contributor: refused, and the row shows it.
    ASSERT_TRUE (driver->click (hat));
    // The refused tick ends where it began, off, so waiting for that state could succeed before
    // the click was handled.
    runMessageLoopFor (300);
    EXPECT_FALSE (hat.getToggleState());
    EXPECT_EQ (drums.getContributors(), juce::StringArray ("Kick"));

    ASSERT_TRUE (clickToggle (kick, false));
    EXPECT_TRUE (drums.getContributors().isEmpty());
    // Neither the way of combining nor the ticks are reported to the host, unlike a new delay,
    // name or colour.
    EXPECT_EQ (host.changes, 0);
    driver->screenshot (artefacts, "spectrumAveragePage");
}

TEST_F (SpectrumSettingsPage, TheColourChosenGoesToEveryNamesakeAndTheHostHearsOfIt)
{
    // The namesake gets a colour of its own first, or the match at the end would hold without
    // anything being applied.
    manager().setMeasurementColourById (idOf ("Kick", "Stage"), juce::Colours::red);
    auto& page = showSpectrum ("Kick");
    const auto colour = member ("Kick").getColour();
    ASSERT_NE (colour, juce::Colour (juce::Colours::red));
    ASSERT_TRUE (driver->clickUntil (*control<juce::Button> (page, "BtnColor"), [] { return dynamic_cast<CColorSelectorDlg*> (juce::Component::getCurrentlyModalComponent()) != nullptr; }));
    auto& dialog = *waitForFront<CColorSelectorDlg>();
    // The dialog is a window of its own and needs its own driver; the fixture's one belongs to the
    // window with the pages.
    XDriver dialogDriver (dialog);
    ASSERT_TRUE (dialogDriver.clickUntil (*findNamed<juce::Button> (dialog, "Apply"), [] { return juce::Component::getCurrentlyModalComponent() == nullptr; }));
    // Apply is pressed without picking another colour, so the current colour of "Kick" in "Room"
    // replaces the red in "Stage", and the host is told once even so.
    EXPECT_EQ (member ("Kick", "Stage").getColour(), colour);
    EXPECT_EQ (host.changes, 1);
}

TEST_F (SpectrumSettingsPage, AMeasurementThatWentMakesEveryControlDoNothing)
{
    auto& page = showSpectrum ("Kick");
    // The page is shown first because looking up the id needs the measurement; from here on the
    // page holds an id that no longer leads to one.
    manager().deleteMeasurement (idOf ("Kick"));
    auto& delay = *control<juce::TextEditor> (page, "TxtDelay");
    ASSERT_TRUE (typeInto (delay, "3", "Return"));
    runMessageLoopFor (200);
    control<juce::ComboBox> (page, "CboAvg")->setSelectedId (18, juce::sendNotificationSync);
    // The tick box itself still flips, so the state to wait for is the opposite of the present
    // one.
    ASSERT_TRUE (clickToggle (*control<juce::Button> (page, "ChkWeighting"), ! control<juce::Button> (page, "ChkWeighting")->getToggleState()));
    page.refresh();
    EXPECT_EQ (host.changes, 0);
    // The surviving namesake keeps its delay of 0, so the typed 3 did not reach it by name either.
    EXPECT_EQ (liveMember ("Kick", "Stage").getDelay(), 0.0f);
}
}
}
