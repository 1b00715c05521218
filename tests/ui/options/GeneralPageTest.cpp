// The "General" page as a user edits it: the speed of sound from the stored temperature in
// either unit, the readout choices, what applying stores, and other windows losing their
// always-on-top state while the dialog is open.

#include "FakeSplEngine.h"
#include "OptionsFixture.h"

#include "ui/spl/BroadbandMeterController.h"
#include "ui/options/COptionsGeneral.h"

using namespace vantor::test;

namespace
{
// Opens the real options dialog and works its controls by name, then compares the shown texts, the
// config store and the option models. The small readers text() and isOn() look controls up on each
// call, so a test sees the state after its last click. Most settings reach the store only through
// the Apply button, while the two model switches act on the click itself. The last test leaves the
// page aside and follows a meter window through opening and closing the dialog.
class GeneralPage : public OptionsFixture
{
protected:
    juce::String text (const juce::String& name)
    {
        // An editor is tried before a label, and a missing control gives a text with its name, so
        // a failed comparison says which control was not found.
        if (auto* editor = control<juce::TextEditor> (name))
            return editor->getText();
        if (auto* label = control<juce::Label> (name))
            return label->getText();
        return "(missing " + name + ")";
    }

    bool isOn (const juce::String& name)
    {
        // A missing control reads as off, so expecting true also proves that the control is there.
        auto* button = control<juce::Button> (name);
        return button != nullptr && button->getToggleState();
    }
};

TEST_F (GeneralPage, WithoutAStoredTemperatureItShows68FahrenheitAnd1127FeetPerSecond)
{
    open (COptions::generalPage);
    EXPECT_EQ (text ("TxtTemperature"), "68.0");
    EXPECT_EQ (text ("TxtDistance"), "1127.4");
    EXPECT_EQ (text ("LblDistance"), "Feet/Sec @");
    EXPECT_EQ (text ("LblTemperature"), juce::String (juce::CharPointer_UTF8 ("\xc2\xb0 Fahrenheit")));
    EXPECT_TRUE (isOn ("RdoNone"));
    EXPECT_TRUE (isOn ("RdoTime"));
    EXPECT_TRUE (isOn ("TxtFreeTrack")) << "the free cursor tracks by default";
    EXPECT_FALSE (isOn ("TxtLockedTrack"));
    EXPECT_EQ (dynamic_cast<juce::ComboBox*> (findChildByName (currentPage(), "CboLineForeground"))->getSelectedId(), 2);
    screenshot ("generalImperial");
}

TEST_F (GeneralPage, MetricShowsCelsiusAndMetresAndApplyStoresTheTemperature)
{
    open (COptions::generalPage);
    // The switch converts what is shown: 68 Fahrenheit is (68 - 32) * 5 / 9 = 20 Celsius, and the
    // speed changes from feet to metres with it.
    click (*control<juce::Button> ("ChkMetric"));
    EXPECT_EQ (text ("TxtTemperature"), "20.0");
    EXPECT_EQ (text ("TxtDistance"), "343.6");
    EXPECT_EQ (text ("LblDistance"), "Meters/Sec @");
    const auto celsius = text ("LblTemperature");
    EXPECT_EQ (celsius, juce::String (juce::CharPointer_UTF8 ("\xc2\xb0 Celsius")));
    // The two UTF-8 bytes must be decoded into a single character; read byte by byte they would
    // show as two.
    EXPECT_EQ ((int) celsius[0], 0x00b0) << "the degree sign is one character";
    screenshot ("generalMetric");

    // Typing a speed gives its temperature, keystroke by keystroke.
    typeInto (*control<juce::TextEditor> ("TxtDistance"), "346.65");
    EXPECT_EQ (text ("TxtTemperature"), "25.0");

    clickButton ("Apply");
    EXPECT_EQ (stored ("DelaySettings", "SpeedOfSoundTemperature"), "25.00");
    EXPECT_EQ (stored ("DelaySettings", "SpeedOfSoundMetric"), "1");
    // Only the temperature is stored, so the speed is worked out again from 25.00 and its decimals
    // may differ from the 346.65 typed.
    EXPECT_TRUE (text ("TxtDistance").startsWith ("346.")) << "applying recomputes the speed from the temperature";
}

TEST_F (GeneralPage, BothFrequencyReadoutsStoredOpenWithNeitherAndApplyStoresThem)
{
    // The readouts are radio buttons and can show one choice at most, so two stored at once open
    // as "none".
    store ("Global", "NoteID", "1");
    store ("Global", "Wavelength", "1");
    store ("Global", "Distance", "1");
    // The cursor keys are inverted: 0 means that the cursor tracks, so TxtLockedTrack opens
    // switched on.
    store ("Global", "FreeLocked", "0");
    open (COptions::generalPage);
    EXPECT_TRUE (isOn ("RdoNone"));
    EXPECT_FALSE (isOn ("RdoNoteID"));
    EXPECT_FALSE (isOn ("RdoWaveLength"));
    EXPECT_TRUE (isOn ("RdoTimeDistance"));
    EXPECT_TRUE (isOn ("TxtLockedTrack"));

    click (*control<juce::Button> ("RdoNoteID"));
    // The free cursor tracks by default, so this click switches it off and the key is stored as 1.
    click (*control<juce::Button> ("TxtFreeTrack"));
    auto* foreground = control<juce::ComboBox> ("CboLineForeground");
    foreground->setSelectedId (5);
    typeInto (*control<juce::TextEditor> ("dBIncrementTextEditor"), "0.5");
    clickButton ("Apply");

    EXPECT_EQ (stored ("Global", "NoteID"), "1");
    // Choosing one readout also clears the key of the other, which ends the double state stored
    // above.
    EXPECT_EQ (stored ("Global", "Wavelength"), "0");
    EXPECT_EQ (stored ("Global", "Distance"), "1");
    EXPECT_EQ (stored ("Global", "FreeCursor"), "1") << "stored as: does not track";
    EXPECT_EQ (stored ("Global", "FreeLocked"), "0");
    // Applying also updates the graph options in memory; the item id 5 arrives there as a
    // thickness of 5.
    EXPECT_EQ (graphOptions->getForegroundLineThickness(), 5.0f);
    EXPECT_FLOAT_EQ (graphOptions->getDbIncrement(), 0.5f);
}

TEST_F (GeneralPage, TheModelSwitchesTakeEffectWhenClicked)
{
    open (COptions::generalPage);
    click (*control<juce::Button> ("useCommaDecimalMark"));
    click (*control<juce::Button> ("stopRunningMeasurements"));
    // Both start as the opposite of the expected value, so a read that left them untouched would
    // fail the test. Apply is not pressed here.
    bool comma = false, stop = true;
    appModel.getBoolProperty (IAppModel::useCommaAsDecimalMark, comma);
    appModel.getBoolProperty (IAppModel::stopRunningMeasurementsOnTabChange, stop);
    EXPECT_TRUE (comma);
    EXPECT_FALSE (stop);
}

TEST_F (GeneralPage, AnSplMeterWindowKeptOnTopLosesItWhileTheDialogIsOpen)
{
    // The engine is declared before the controller that refers to it, so it is destroyed after it.
    FakeSplEngine engine;
    BroadbandMeter::Controller meters { engine };
    BroadbandMeter::Controller::WindowHooks hooks;
    // A plain window is enough here, since only its always-on-top state is looked at. The hooks
    // have to be set before the meters are first made visible.
    hooks.createWindow = [] (BroadbandMeter::Controller&)
    {
        auto window = std::make_unique<juce::DocumentWindow> ("SPL Meters", juce::Colours::black, 0, true);
        window->setBounds (50, 50, 200, 150);
        return window;
    };
    meters.setWindowHooks (hooks);
    ASSERT_TRUE (meters.setMeterGrid (1, 1));
    meters.setWindowVisible (true);
    auto* meterWindow = meters.getWindow();
    ASSERT_NE (meterWindow, nullptr);
    meters.setAlwaysOnTop (true);
    ASSERT_TRUE (meterWindow->isAlwaysOnTop());

    // The skin page is opened on purpose: the rule belongs to the dialog and holds whichever page
    // is in front.
    open (COptions::skinPage, &meters);
    EXPECT_FALSE (meterWindow->isAlwaysOnTop()) << "taken away when the dialog opens";

    // Set on top again while the dialog is open: taken away again, and behind the dialog.
    meters.setAlwaysOnTop (true);
    EXPECT_FALSE (meterWindow->isAlwaysOnTop());

    // The driver is released first, then the dialog is deleted directly, because its going away is
    // what has to give the state back.
    driver.reset();
    delete window.getComponent();
    EXPECT_TRUE (meterWindow->isAlwaysOnTop()) << "given back when the dialog goes";

    // Switched off while the dialog is open: it stays off afterwards.
    open (COptions::generalPage, &meters);
    // What counts at closing is the last state asked for, not the one found when the dialog
    // opened; otherwise the window would go back on top.
    meters.setAlwaysOnTop (false);
    driver.reset();
    delete window.getComponent();
    EXPECT_FALSE (meterWindow->isAlwaysOnTop());

    meters.restoreFromXml (nullptr);
    meters.shutdown();
}
}
