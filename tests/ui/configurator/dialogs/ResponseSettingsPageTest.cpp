// The transfer-function settings page in a real window: a live transfer function with its
// analysis settings and both inputs, an average with coherence weighting and contributors of
// one FFT size; the use-global tick boxes, the question before a contributor changes its FFT
// size, and the reference device that follows the measurement device.

#include "SettingsPageFixture.h"

#include "ui/configurator/CConfigResponse.h"

namespace vantor::test
{
namespace
{
// Adds to the base's tab "Room", which already has "Main", two more transfer functions and an
// average. "Main" and "Left" are 16k and "Right" is 8k, so one contributor list holds both
// matching and unequal sizes. showResponse() puts a page for one of them into the window, the
// tests work its controls, and the result is read back from the measurement itself, because the
// page applies changes at once without an OK.
class ResponseSettingsPage : public SettingsPageTest
{
protected:
    void SetUp() override
    {
        SettingsPageTest::SetUp();
        if (IsSkipped())
            return;
        live ("Room", CMeasurement::transferFunction, "Left", 16384, "In 2");
        live ("Room", CMeasurement::transferFunction, "Right", 8192, "In 3");
        // "Mains" starts without contributors. Tests that need "Main" in it add it themselves.
        ASSERT_TRUE (manager().createLiveAverage (CMeasurement::transferFunction, "Room", "Mains"));
    }

    // The host has one reload function, so after two calls only the page shown last is refreshed
    // through it.
    CConfigResponse& showResponse (const juce::String& name)
    {
        auto& page = showPage<CConfigResponse> (name);
        host.reload = [&page] { page.refresh(); page.refreshDeviceLists(); };
        return page;
    }

    /** The question in front; its button of that text clicked (again when the click is lost). */
    bool answer (const juce::String& buttonText)
    {
        // The safe pointer turns null when the alert window is deleted, which is how the click
        // below is known to have been taken.
        juce::Component::SafePointer<juce::AlertWindow> alert;
        // The window has to be on screen with a native peer before it can be clicked through the
        // display. An alert that merely exists is not enough.
        if (! runMessageLoopUntil ([&] { alert = findAlertWindow(); return alert != nullptr && alert->isShowing() && alert->getPeer() != nullptr; }))
            return false;
        XDriver alertDriver (*alert);
        auto* button = findNamed<juce::Button> (*alert, buttonText);
        return button != nullptr && alertDriver.clickUntil (*button, [&alert] { return alert == nullptr; });
    }
};

TEST_F (ResponseSettingsPage, ALiveTransferFunctionShowsItsInputsAndAnAverageCoherenceAndContributors)
{
    auto& main = showResponse ("Main");
    auto& mains = showResponse ("Mains");

    EXPECT_EQ (control<juce::ComboBox> (main, "CboFFT")->getText(), "16k");
    EXPECT_EQ (control<juce::ComboBox> (main, "CboMagAvgType")->getText(), "Polar");
    EXPECT_EQ (control<juce::ComboBox> (main, "CboDeviceMea")->getText(), "Quad");
    EXPECT_EQ (control<juce::ComboBox> (main, "CboChMea")->getText(), "In 4");
    EXPECT_EQ (control<juce::ComboBox> (main, "CboDeviceRef")->getText(), "Quad");
    EXPECT_EQ (control<juce::ComboBox> (main, "CboChRef")->getText(), "In 1");
    // Without "MultiDevice" the reference device only mirrors the measurement device, so its box
    // is shown but cannot be used.
    EXPECT_FALSE (control<juce::ComboBox> (main, "CboDeviceRef")->isEnabled()) << "one device for both signals";
    EXPECT_EQ (itemTexts (*control<juce::ComboBox> (main, "CboFFT")), "MTW|32k|16k|8k|4k|2k|1k|512|256|128");
    EXPECT_TRUE (main.getGlobalPanel().isShowing());
    EXPECT_EQ (control (main, "ChkCohWeight"), nullptr);

    // An average has no inputs or analysis of its own, so these controls must not exist at all,
    // rather than being disabled.
    for (const auto* name : { "TxtDelay", "CboFFT", "CboAvg", "CboMagAvgType", "ChkFFT", "CboDeviceMea", "CboChRef" })
        EXPECT_EQ (control (mains, name), nullptr) << name;
    EXPECT_NE (control (mains, "ChkCohWeight"), nullptr);
    EXPECT_FALSE (mains.getGlobalPanel().isShowing());
    // Every live transfer function of the tab is offered, in tab order and whatever its size,
    // while "Mains" itself is left out.
    EXPECT_EQ (control<ContributorsListBox> (mains, "ListOfContributors")->getNames(), juce::StringArray ({ "Main", "Left", "Right" }));
    driver->screenshot (artefacts, "responsePages");

    // Laid out once: a new size moves nothing.
    auto& fft = *control (main, "CboFFT");
    const auto before = fft.getBounds();
    main.setSize (main.getWidth() + 100, main.getHeight() + 50);
    EXPECT_EQ (fft.getBounds(), before);
}

TEST_F (ResponseSettingsPage, AMeasurementMissingWhenThePageIsBuiltShowsTheDefaults)
{
    // No measurement has the id 99. The page is built on its own, without the window, and must
    // fill its controls without a measurement to read from.
    CConfigResponse page ("Room", "99:Response");
    page.setBounds (0, 0, 584, 480);
    EXPECT_EQ (control<juce::ComboBox> (page, "CboFFT")->getText(), "MTW");
    EXPECT_EQ (control<juce::ComboBox> (page, "CboMagAvgType")->getText(), "Polar");
    for (const auto* name : { "ChkFFT", "ChkAvg", "ChkPhase", "ChkMag", "ChkWeighting", "ChkMagAvgType" })
        EXPECT_TRUE (control<juce::Button> (page, name)->getToggleState()) << name;
    // The ticks alone do not decide what is enabled here: both use-global boxes are ticked, yet
    // the weighting box is disabled and the FFT box is not.
    EXPECT_FALSE (control (page, "CboWeighting")->isEnabled());
    EXPECT_TRUE (control (page, "CboFFT")->isEnabled());
}

TEST_F (ResponseSettingsPage, AUseGlobalTickShowsTheGlobalValueAndUntickingKeepsIt)
{
    auto& page = showResponse ("Main");
    auto& main = liveMember ("Main");
    // Each row names a tick box, its combo box, the follow flag, an id of the measurement's own
    // and the id of the global value. FFT ids are the sizes themselves. The flag of
    // getDefaultSmoothing() selects magnitude with true and phase with false.
    struct Case { const char* toggle; const char* box; int bit; int ownId; int globalId; };
    const Case cases[] = {
        { "ChkFFT", "CboFFT", CMeasurement::followsFFTSize, 4096, manager().getAnalysisSettings().responseFFTSize },
        { "ChkAvg", "CboAvg", CMeasurement::followsAveraging, 18, manager().getDefaultAveraging (false) },
        { "ChkMag", "CboSmoothgMag", CMeasurement::followsMagnitudeSmoothing, 3, manager().getDefaultSmoothing (true) },
        { "ChkPhase", "CboSmoothPhase", CMeasurement::followsPhaseSmoothing, 7, manager().getDefaultSmoothing (false) },
        { "ChkWeighting", "CboWeighting", CMeasurement::followsWeighting, 2, 1 },
    };
    for (const auto& c : cases)
    {
        auto& box = *control<juce::ComboBox> (page, c.box);
        auto& toggle = *control<juce::Button> (page, c.toggle);
        // A new measurement follows: its box opens for a choice of its own once unticked.
        EXPECT_TRUE (main.followsGlobal (c.bit)) << c.toggle;
        EXPECT_FALSE (box.isEnabled()) << c.toggle;
        ASSERT_TRUE (clickToggle (toggle, false)) << c.toggle;
        ASSERT_TRUE (box.isEnabled()) << c.toggle;
        // The own choice must leave the follow flag cleared. It also gives the box a value that
        // ticking has to replace: for the weighting, 2 gives way to the global 1.
        box.setSelectedId (c.ownId, juce::sendNotificationSync);
        EXPECT_FALSE (main.followsGlobal (c.bit)) << c.toggle;

        ASSERT_TRUE (clickToggle (toggle, true)) << c.toggle;
        EXPECT_TRUE (main.followsGlobal (c.bit)) << c.toggle;
        EXPECT_FALSE (box.isEnabled()) << c.toggle;
        EXPECT_EQ (box.getSelectedId(), c.globalId) << c.toggle;

        // Unticking again does not bring the earlier choice back. The weighting box stays at 1 and
        // not at 2, so the measurement goes on with the global value as its own.
        ASSERT_TRUE (clickToggle (toggle, false)) << c.toggle;
        EXPECT_FALSE (main.followsGlobal (c.bit)) << c.toggle;
        EXPECT_TRUE (box.isEnabled()) << c.toggle;
        EXPECT_EQ (box.getSelectedId(), c.globalId) << c.toggle << " keeps the value";
    }
    // The first row ended with the global size kept, so the measurement itself has it, not just
    // the box. "Left" still has 16384, which shows that the page changed only its own measurement.
    EXPECT_EQ (main.getFFTSize(), manager().getAnalysisSettings().responseFFTSize);
    EXPECT_EQ (liveMember ("Left").getFFTSize(), 16384) << "one measurement only";
}

TEST_F (ResponseSettingsPage, MagnitudeAveragingTypePolarityAndCoherenceActOnTheMeasurement)
{
    auto& page = showResponse ("Main");
    auto& main = liveMember ("Main");
    auto& type = *control<juce::ComboBox> (page, "CboMagAvgType");
    // Id 2 is the complex type. Mind the getter: isMagAvgPolar() is true for the complex type and
    // false when the box reads "Polar".
    type.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_TRUE (main.isMagAvgPolar()) << "the complex (non-polar) flag";

    // Following the global type: the global "Polar".
    ASSERT_TRUE (clickToggle (*control<juce::Button> (page, "ChkMagAvgType"), true));
    EXPECT_TRUE (main.followsGlobal (CMeasurement::followsMagAvgType));
    EXPECT_FALSE (main.isMagAvgPolar());
    // The measurement has already changed at this point, but the box may catch up only through the
    // message loop, so its text is waited for.
    ASSERT_TRUE (runMessageLoopUntil ([&type] { return type.getText() == "Polar"; }));
    EXPECT_FALSE (type.isEnabled());

    ASSERT_TRUE (clickToggle (*control<juce::Button> (page, "ChkInverted"), true));
    EXPECT_TRUE (main.isInverted());

    auto& mains = showResponse ("Mains");
    ASSERT_TRUE (clickToggle (*control<juce::Button> (mains, "ChkCohWeight"), true));
    EXPECT_TRUE (average ("Mains").isCoherenceWeighted());
}

TEST_F (ResponseSettingsPage, AContributorsNewFFTSizeIsAskedForAndNoKeepsTheOldOne)
{
    ASSERT_TRUE (tab().addContributor ("Mains", "Main"));
    auto& page = showResponse ("Main");
    auto& fft = *control<juce::ComboBox> (page, "CboFFT");

    // The call returns while the question is still open, so the test can answer it afterwards.
    // Until "Yes" the measurement keeps its size, and "No" also sets the box back from 8k to 16k.
    fft.setSelectedId (8192, juce::sendNotificationSync);
    ASSERT_TRUE (answer ("No"));
    EXPECT_TRUE (alerted ("WillBeRemovedFromAvg"));
    EXPECT_EQ (fft.getText(), "16k");
    EXPECT_EQ (liveMember ("Main").getFFTSize(), 16384);
    EXPECT_EQ (average ("Mains").getContributors(), juce::StringArray ("Main"));

    fft.setSelectedId (8192, juce::sendNotificationSync);
    ASSERT_TRUE (answer ("Yes"));
    EXPECT_EQ (liveMember ("Main").getFFTSize(), 8192);
    // The average may hold only one FFT size, so "Yes" both changes "Main" to 8192 and takes it
    // out of "Mains", which is then empty.
    EXPECT_TRUE (average ("Mains").getContributors().isEmpty());

    // A measurement in no average changes at once.
    auto& left = showResponse ("Left");
    control<juce::ComboBox> (left, "CboFFT")->setSelectedId (4096, juce::sendNotificationSync);
    EXPECT_EQ (liveMember ("Left").getFFTSize(), 4096);
    EXPECT_EQ (findAlertWindow(), nullptr);
}

TEST_F (ResponseSettingsPage, AQuestionAnsweredAfterThePageWentLeavesTheBoxAlone)
{
    ASSERT_TRUE (tab().addContributor ("Mains", "Main"));
    auto& page = showResponse ("Main");
    control<juce::ComboBox> (page, "CboFFT")->setSelectedId (8192, juce::sendNotificationSync);
    // The question must be up before the page goes, otherwise the test would not cover an answer
    // that arrives for a deleted page.
    ASSERT_TRUE (runMessageLoopUntil ([] { return findAlertWindow() != nullptr && findAlertWindow()->isShowing(); }));
    // The drivers go before the window they work on, and the window before the pages it shows.
    // From here on page refers to a deleted object, so only the alert and the measurement are
    // used.
    drivers.clear();
    window.reset();
    pages.clear();
    ASSERT_TRUE (answer ("No"));
    EXPECT_EQ (liveMember ("Main").getFFTSize(), 16384);
}

TEST_F (ResponseSettingsPage, TheReferenceDeviceFollowsTheMeasurementDeviceUnlessMultiDevice)
{
    auto& page = showResponse ("Main");
    // "Mono" has a single input, so when the reference follows, both signals end on "In 1". The
    // page accepts that, unlike the dialog for a new transfer function, which refuses equal
    // inputs.
    setComboSelectionByText (*control<juce::ComboBox> (page, "CboDeviceMea"), "Mono", juce::sendNotificationSync);
    EXPECT_EQ (control<juce::ComboBox> (page, "CboDeviceRef")->getText(), "Mono");
    EXPECT_EQ (itemTexts (*control<juce::ComboBox> (page, "CboChRef")), "In 1");
    EXPECT_EQ (manager().getMeasurementInputNames (idOf ("Main")), juce::StringArray ({ "Mono", "In 1", "Mono", "In 1" }));

    // A removed device: shown in both boxes, selected and not to be chosen.
    manager().findSourceByName ("Mono")->setIgnored (true);
    page.refreshDeviceLists();
    page.refreshChannelLists();
    EXPECT_EQ (itemTexts (*control<juce::ComboBox> (page, "CboDeviceMea")), "Quad|Mono (off)");
    EXPECT_EQ (control<juce::ComboBox> (page, "CboDeviceRef")->getText(), "Mono");

    // With several devices the reference is chosen on its own.
    manager().findSourceByName ("Mono")->setIgnored (false);
    // Stored before the page for "Left" is built, so that page is the one with a free reference
    // device. Choosing "Mono" there must leave the measurement input at "Quad", "In 2".
    store().setValue ({ "SettingsResp" }, "MultiDevice", "1");
    auto& left = showResponse ("Left");
    auto& reference = *control<juce::ComboBox> (left, "CboDeviceRef");
    EXPECT_TRUE (reference.isEnabled());
    setComboSelectionByText (reference, "Mono", juce::sendNotificationSync);
    EXPECT_EQ (control<juce::ComboBox> (left, "CboDeviceMea")->getText(), "Quad");
    EXPECT_EQ (manager().getMeasurementInputNames (idOf ("Left")), juce::StringArray ({ "Quad", "In 2", "Mono", "In 1" }));
}

TEST_F (ResponseSettingsPage, OnceA16kContributorIsTickedOnlyRowsOfItsSizeCanBeTicked)
{
    auto& page = showResponse ("Mains");
    auto& list = *control<ContributorsListBox> (page, "ListOfContributors");
    auto& mains = average ("Mains");
    // One digit for each row in list order, "Main", "Left", "Right", with 1 for a row that can be
    // ticked. "110" therefore means that only the 8k row is locked.
    const auto enabledRows = [&list] { return juce::String (list.isRowEnabled (0) ? "1" : "0") + (list.isRowEnabled (1) ? "1" : "0")
                                              + (list.isRowEnabled (2) ? "1" : "0"); };
    EXPECT_EQ (enabledRows(), "111");

    ASSERT_TRUE (clickToggle (*list.getToggleForRow (0), true));
    EXPECT_EQ (mains.getContributors(), juce::StringArray ("Main"));
    EXPECT_EQ (enabledRows(), "110") << "Right is 8k";
    EXPECT_FALSE (list.getToggleForRow (2)->isEnabled());

    // "Left" is ticked before "Main" is unticked, so the average is never empty in between and the
    // 16k size stays fixed. Only when "Left" goes as well do the rows return to "111".
    ASSERT_TRUE (clickToggle (*list.getToggleForRow (1), true));
    ASSERT_TRUE (clickToggle (*list.getToggleForRow (0), false));
    EXPECT_EQ (mains.getContributors(), juce::StringArray ("Left"));
    EXPECT_EQ (enabledRows(), "110");

    ASSERT_TRUE (clickToggle (*list.getToggleForRow (1), false));
    EXPECT_TRUE (mains.getContributors().isEmpty());
    EXPECT_EQ (enabledRows(), "111");
    driver->screenshot (artefacts, "responseAveragePage");
}

TEST_F (ResponseSettingsPage, ADelayLeftWithoutReturnStaysUnappliedAndThePlotSendsNoMessage)
{
    RecordingChangeListener changes;
    auto& page = showResponse ("Main");
    auto& delay = *control<juce::TextEditor> (page, "TxtDelay");
    auto& name = *control<juce::TextEditor> (page, "TxtName");
    // No key is given after the text, so the value is typed but not confirmed.
    ASSERT_TRUE (typeInto (delay, "2.5", {}));
    ASSERT_TRUE (driver->clickUntil (name, [&name] { return name.hasKeyboardFocus (false); }));
    // Gives a wrongly applied delay time to arrive, since there is no event to wait for when
    // nothing should happen. The field goes on showing 2.5 while the measurement stays at 0.
    runMessageLoopFor (200);
    EXPECT_EQ (delay.getText(), "2.5");
    EXPECT_EQ (liveMember ("Main").getDelay(), 0.0f);

    // Escape puts the applied value back into the field, so the unconfirmed 2.5 becomes "0.00".
    ASSERT_TRUE (typeInto (delay, "2.5", "Escape"));
    ASSERT_TRUE (runMessageLoopUntil ([&delay] { return delay.getText() == "0.00"; }));

    // The preferred plot is stored at once, but no change message with its key may follow. The
    // listener has been recording since before the page was built, so one sent at any point would
    // show.
    control<juce::Slider> (page, "SpnPlot")->setValue (2.0, juce::sendNotificationSync);
    EXPECT_EQ (member ("Main").getPreferredPlot(), 2);
    EXPECT_FALSE (changes.keys.contains ("1:PreferredPlot"));
}
}
}
