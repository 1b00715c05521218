// The amplitude-calibration dialog over the data manager: offset and sensitivity of a channel
// whose USB interface reports its gain (typed with xdotool), microphones, the question before
// a list opens, the gain controls, a factory-calibrated source with its own SPL value, and a
// JACK device that cannot open while another one is.

#include "FakeHidPlatform.h"
#include "PipeTestSupport.h"
#include "ChangeRecorder.h"
#include "StartStopFixture.h"
#include "XDriver.h"

#include "audio/CVantorIOMgr.h"
#include "ui/audio/CCalibrationDlg.h"
#include "spl/SPLEngine.h"
#include "traces/MicrophoneList.h"
#include "ui/configurator/CNewMicDlg.h"
#include "ui/widgets/CMeterCtrl.h"

using namespace vantor::test;

namespace
{
/** The SPL engine with its own reading of a channel replaced by a value the test sets. */
class FakeSplEngine : public SPLEngine
{
public:
    // Starts and stops are noted as "device/channel" strings instead of metering anything, so
    // source id 7 and channel 0 give "7/0". removeString drops every equal entry, so one stop
    // clears the pair however often it was started.
    void startMetering (int deviceId, int channel) override { metered.add (juce::String (deviceId) + "/" + juce::String (channel)); }
    void stopMetering (int deviceId, int channel) override  { metered.removeString (juce::String (deviceId) + "/" + juce::String (channel)); }
    // Answers for metric id 4 alone. For another id, or for null, it returns false and leaves the
    // metric untouched. Each call counts in reads, refused ones too, which lets a test measure how
    // often the dialog polls.
    bool getValue (int, int, ISPLMetric* metric) const override
    {
        ++reads;
        if (metric == nullptr || metric->getId() != 4)
            return false;
        metric->setValue (value.load());
        return true;
    }

    juce::StringArray metered;
    // Atomic, so the test may change the value or reset the counter whichever thread the dialog
    // reads from. The counter is mutable because getValue is const.
    std::atomic<float> value { 93.27f };
    mutable std::atomic<int> reads { 0 };
};

// Sets up four sources that differ in what the dialog can do with them: "Desk IO" has a gain
// interface and a gain report, "Plain" has neither, "10EaZy" is factory calibrated, and "Mine"
// sits on JACK beside "Other", which gets no source. A test opens the dialog on one of them and
// reads results from the controls, the source's stored offset, the fake HID state and the result
// cell.
class CalibrationDialog : public StartStopTest
{
protected:
    void SetUp() override
    {
        // The flag has to be set on this copy before scan() receives it, because the device list
        // is built from the copy.
        auto calibrated = device ("10EaZy", 1);
        calibrated.calibrated = true;
        scan ({ { "Scripted", { device ("Desk IO", 2), device ("Plain", 2), calibrated } },
                { "JACK", { device ("Other", 2), device ("Mine", 2) } } });

        auto platform = std::make_shared<FakeHidPlatform>();
        hid = platform->addInterface ("Desk IO");
        io = std::make_unique<CVantorIOMgr> (platform);
        // The finder captures the fixture and reads io at each lookup, so it must not outlive
        // them; TearDown replaces it before the members are destroyed.
        manager().setInterfaceFinder ([this] (const juce::String& name) { return io->findDevice (name); });

        addSource ("Desk IO", 2);
        addSource ("Plain", 2);
        addSource ("10EaZy", 1);
        addSource ("Mine", 2, 48000, "JACK");
        auto* meter = manager().findSourceByName ("10EaZy");
        meter->setCalibratedDevice (true);
        meter->setFactoryCalibrationOffset (120.0f);
        // The I/O service reports 20 dB at 1679 mV full scale on the first input.
        ASSERT_TRUE (manager().applyGainReport ("Desk IO", 0, 20.0f, 1679.0f));

        // The two sensitivities are chosen to be told apart on "Desk IO": 12.5 gives an offset of
        // 119.57 and 50 gives 107.53.
        ASSERT_TRUE (MicrophoneList::getInstance()->add ("Mic A", 12.5f));
        ASSERT_TRUE (MicrophoneList::getInstance()->add ("Mic B", 50.0f));
    }

    void TearDown() override
    {
        // The pointer is already null when the test deleted the dialog or the dialog closed
        // itself. One still open goes first, since it holds a pointer to the engine in this
        // fixture.
        if (dialog != nullptr)
            delete dialog.getComponent();
        MicrophoneList::setInstance (nullptr);
        manager().setInterfaceFinder ([] (const juce::String&) -> IIODevice* { return nullptr; });
    }

    // Opens the dialog on one channel and finds it again as the current modal component. It may be
    // called repeatedly in a test once the previous dialog has been deleted; each call starts with
    // a fresh result of -1.
    void open (const juce::String& source, const juce::String& channel)
    {
        // The result goes to a cell of its own: a dialog deleted by the test reports 0 later,
        // from the message loop.
        auto cell = std::make_shared<int> (-1);
        resultCell = cell;
        showCalibrationDialog (&engine, source, channel, [cell] (int r) { *cell = r; });
        dialog = dynamic_cast<CCalibrationDlg*> (juce::Component::getCurrentlyModalComponent());
        ASSERT_NE (dialog, nullptr);
    }

    // The name must belong to a control of the requested type, because the result of the lookup
    // and cast is dereferenced without a check.
    juce::TextEditor& editor (const char* name) { return *dynamic_cast<juce::TextEditor*> (dialog->findControl (name)); }
    juce::ComboBox& box (const char* name)      { return *dynamic_cast<juce::ComboBox*> (dialog->findControl (name)); }
    juce::Component& control (const char* name) { return *dialog->findControl (name); }

    /** Types into an editor and presses Return, through the editor's own key handling. */
    void enter (const char* name, const juce::String& text)
    {
        editor (name).setText (text, true);
        editor (name).keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        drainMessages();
    }

    /** Runs the message loop until everything posted so far (the editor's Return) ran. */
    static void drainMessages()
    {
        // The callback queues behind messages already posted, so its flag turning true means those
        // have run. The flag is shared rather than local, so a callback arriving after the wait
        // gave up still has somewhere to write.
        auto reached = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([reached] { *reached = true; });
        runMessageLoopUntil ([reached] { return *reached; });
    }

    // The position counts from 0, so the default reads "In 1", the input the tests here open.
    float channelOffset (const juce::String& source, int position = 0)
    {
        return manager().findSourceByName (source)->getChannelCalibrationOffset (position);
    }

    ScopedRuntimeDir runtime;
    std::shared_ptr<FakeHidState> hid;
    std::unique_ptr<CVantorIOMgr> io;
    FakeSplEngine engine;
    juce::Component::SafePointer<CCalibrationDlg> dialog;
    // Stays at -1 until the dialog reports its result, which is why tests wait for a value of 0 or
    // more and take -1 as "still open".
    std::shared_ptr<int> resultCell = std::make_shared<int> (-1);
    int result() const { return *resultCell; }
};
}

// Walks through one session with real key presses and clicks: a typed sensitivity, a microphone
// from the list, back to "None", then OK. The steps build on each other, as each starts from the
// text and offset the one before left.
TEST_F (CalibrationDialog, TypingASensitivityAndReturnSetsTheOffsetOfTheChannel)
{
    if (! canDriveDisplay())
        GTEST_SKIP() << "needs the display and xdotool that scripts/test.sh provides";

    open ("Desk IO", "In 1");
    EXPECT_EQ (box ("CboMic").getText(), "None");
    EXPECT_TRUE (editor ("TxtSens").isEnabled());

    XDriver driver (*dialog);
    ASSERT_TRUE (driver.focus());
    ASSERT_TRUE (driver.click (editor ("TxtSens")));
    // Selects the text already in the editor, so that the typed 50 replaces it instead of being
    // inserted into it.
    ASSERT_TRUE (driver.key ("ctrl+a"));
    ASSERT_TRUE (driver.type ("50"));
    ASSERT_TRUE (driver.key ("Return"));
    // The gain report enters the result: 20 log10 (1.4142 x 1679 / 50) is 33.53, and adding 94 -
    // 20 gives 107.53.
    ASSERT_TRUE (runMessageLoopUntil ([this] { return editor ("TxtOffset").getText() == "107.53"; }));
    EXPECT_EQ (editor ("TxtSens").getText(), "50.00");
    EXPECT_NEAR (channelOffset ("Desk IO"), 107.53f, 0.005f);
    driver.screenshot (juce::File (VANTOR_ARTEFACT_DIR), "CalibrationSensitivityTyped");

    // A microphone of the list chosen from the opened list: its sensitivity gives the offset.
    ASSERT_TRUE (driver.click (box ("CboMic")));
    // The keys must wait until the list is up as the top modal component; sent earlier they would
    // go to the dialog itself.
    ASSERT_TRUE (runMessageLoopUntil ([] { return isTopModalShowing(); }));
    // The selection starts on "None", so one step down reaches "Mic A", the first microphone
    // added.
    ASSERT_TRUE (driver.key ("Down"));
    ASSERT_TRUE (driver.key ("Return"));
    ASSERT_TRUE (runMessageLoopUntil ([this] { return box ("CboMic").getText() == "Mic A"; }));
    EXPECT_EQ (editor ("TxtSens").getText(), "12.50");
    EXPECT_EQ (editor ("TxtOffset").getText(), "119.57");   // 20 log10 (1.4142 x 1679 / 12.5) + 94 - 20
    // While a microphone is chosen its sensitivity is the one in force, so neither number can be
    // typed over; both become editable again with "None".
    EXPECT_FALSE (editor ("TxtSens").isEnabled());
    EXPECT_FALSE (editor ("TxtOffset").isEnabled());
    driver.screenshot (juce::File (VANTOR_ARTEFACT_DIR), "CalibrationMicrophoneChosen");

    // "None" chosen from the list resets the channel's offset.
    ASSERT_TRUE (driver.click (box ("CboMic")));
    ASSERT_TRUE (runMessageLoopUntil ([] { return isTopModalShowing(); }));
    ASSERT_TRUE (driver.key ("Up"));
    ASSERT_TRUE (driver.key ("Return"));
    ASSERT_TRUE (runMessageLoopUntil ([this] { return box ("CboMic").getText() == "None"; }));
    EXPECT_EQ (channelOffset ("Desk IO"), 0.0f);
    EXPECT_TRUE (editor ("TxtOffset").isEnabled());

    // OK applies the editors and closes with 1.
    ASSERT_TRUE (driver.click (editor ("TxtOffset")));
    ASSERT_TRUE (driver.key ("ctrl+a"));
    ASSERT_TRUE (driver.type ("100.5"));
    // No Return was pressed after typing 100.5, so the stored value checked below can only come
    // from OK applying the text.
    ASSERT_TRUE (driver.click (control ("OK")));
    ASSERT_TRUE (runMessageLoopUntil ([this] { return result() >= 0; }));
    EXPECT_EQ (result(), 1);
    EXPECT_NEAR (channelOffset ("Desk IO"), 100.5f, 0.001f);
}

// Checks the conversion in both directions, and that a source without a gain report has an offset
// but no sensitivity.
TEST_F (CalibrationDialog, OffsetAndSensitivityFollowEachOther)
{
    struct Case { const char* source; const char* editorName; const char* typed; const char* offset; const char* sensitivity; float stored; };
    // The order matters, since the stored offset carries over from one row to the next. Row two
    // works backwards from 107.532 to 50.00; row three types a sensitivity of 0 and must find that
    // same 107.532 still stored. An offset of 0 has no matching sensitivity and shows "NA".
    const Case cases[] = {
        { "Desk IO", "TxtSens", "50", "107.53", "50.00", 107.53f },
        { "Desk IO", "TxtOffset", "107.532", "107.53", "50.00", 107.532f },
        { "Desk IO", "TxtSens", "0", "107.53", "NA", 107.532f },   // no sensitivity: the offset stays
        { "Desk IO", "TxtOffset", "0", "0.00", "NA", 0.0f },
        { "Plain", "TxtOffset", "3.5", "3.50", "NA", 3.5f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.source) + " " + c.editorName + " " + c.typed);
        open (c.source, "In 1");
        enter (c.editorName, c.typed);
        EXPECT_EQ (editor ("TxtOffset").getText(), c.offset);
        EXPECT_EQ (editor ("TxtSens").getText(), c.sensitivity);
        EXPECT_NEAR (channelOffset (c.source), c.stored, 0.01f);
        // Deleting the dialog clears the safe pointer and ends its modal state, so the next row
        // opens a new one that reads the stored offset afresh.
        delete dialog.getComponent();
    }
}

// Selecting "None" clears an offset only if the list was opened first. That is what separates a
// user's choice from text the program sets, and it keeps a stored calibration from being wiped by
// a mere refresh of the box.
TEST_F (CalibrationDialog, NoneResetsTheOffsetOnlyWhenTheUserChoseIt)
{
    manager().setChannelCalibrationOffset ("Desk IO", "In 1", false, 107.53f);
    open ("Desk IO", "In 1");

    // The synchronous notification runs the dialog's handler inside setText, so the offset can be
    // checked at once without running the message loop.
    box ("CboMic").setText ("Mic B", juce::sendNotificationSync);   // by program
    box ("CboMic").setText ("None", juce::sendNotificationSync);
    EXPECT_NEAR (channelOffset ("Desk IO"), 107.53f, 0.001f);

    box ("CboMic").showPopup();                                       // the user opens the list
    box ("CboMic").hidePopup();
    box ("CboMic").setText ("Mic B", juce::sendNotificationSync);     // and picks: no reset, not None
    // The tolerance matters here: the formula gives 107.532 for the 50 of "Mic B", which is 0.002
    // from the stored 107.53 and would fail at 0.001 if the offset had been recalculated.
    EXPECT_NEAR (channelOffset ("Desk IO"), 107.53f, 0.001f);
    box ("CboMic").showPopup();
    box ("CboMic").hidePopup();
    box ("CboMic").setText ("None", juce::sendNotificationSync);
    EXPECT_EQ (channelOffset ("Desk IO"), 0.0f);
}

TEST_F (CalibrationDialog, OpeningTheDeviceListWithoutAMicrophoneAsksFirst)
{
    open ("Desk IO", "In 1");
    // 12.5 is exactly the sensitivity of "Mic A", yet typing it does not select that microphone,
    // so the box stays at "None" and the question is due.
    enter ("TxtSens", "12.5");
    ASSERT_EQ (box ("CboMic").getText(), "None");

    boxes->answer = true;   // "Yes": the microphone must be set first
    box ("CboDevice").showPopup();
    ASSERT_EQ (boxes->questions.size(), 1);
    EXPECT_EQ (boxes->questions[0], Localiser::getInstance()->getQuestionText ("MicNotSetPrompt"));
    EXPECT_FALSE (box ("CboDevice").isPopupActive());

    // The answer "No" lets the list open although no microphone is set, and the question is put
    // again for this second list.
    boxes->answer = false;
    box ("CboCh").showPopup();
    EXPECT_EQ (boxes->questions.size(), 2);
    EXPECT_TRUE (box ("CboCh").isPopupActive());
    box ("CboCh").hidePopup();

    // OK asks too; "Yes" keeps the dialog open.
    boxes->answer = true;
    // triggerClick only posts the click, so the loop has to run before the question and the
    // unchanged result can be checked.
    dynamic_cast<juce::Button&> (control ("OK")).triggerClick();
    drainMessages();
    EXPECT_EQ (boxes->questions.size(), 3);
    EXPECT_EQ (result(), -1);

    // With a microphone chosen nothing is asked.
    box ("CboMic").setText ("Mic B", juce::sendNotificationSync);
    box ("CboDevice").showPopup();
    EXPECT_EQ (boxes->questions.size(), 3);
    box ("CboDevice").hidePopup();
}

TEST_F (CalibrationDialog, GainControlsFollowTheInterface)
{
    // Has to be in place before the dialog opens, because the slider takes its first value from
    // the interface then.
    hid->featureValues[2] = 20;   // input 1 at gain step 20
    open ("Desk IO", "In 1");
    auto& slider = dynamic_cast<juce::Slider&> (control ("gain slider"));
    auto& phantom = dynamic_cast<juce::Button&> (control ("48V"));
    EXPECT_TRUE (slider.isVisible());
    EXPECT_TRUE (phantom.isVisible());
    EXPECT_EQ (slider.getValue(), 20.0);

    // A moved slider sets the step, and the source learns the interface's gain. (The fake
    // answers its stored report, not what was written: without one the interface keeps the
    // step it wrote.)
    hid->featureValues.erase (2);
    slider.setValue (30.0, juce::sendNotificationSync);
    ASSERT_FALSE (hid->sent.empty());
    // Byte 1 of the sent report carries the step. The gain the source learns is the interface's
    // own figure for it, 29.953869 for step 30, so the two numbers are compared separately.
    EXPECT_EQ (hid->sent.back()[1], 30);
    EXPECT_NEAR (manager().findSourceByName ("Desk IO")->getReportedGain ("In 1"), 29.953869f, 0.0001f);

    // A phantom switch the interface refuses turns the button back.
    hid->failSet = true;
    phantom.triggerClick();
    // A refused switch leaves no event to wait for, so the loop simply runs for a short fixed time
    // before the button is checked.
    runMessageLoopFor (50);
    EXPECT_FALSE (phantom.getToggleState());
    hid->failSet = false;
    // Created after the refused click, so the single "Phantom" message counted below belongs to
    // the accepted one.
    ChangeRecorder changes;
    phantom.triggerClick();
    runMessageLoopUntil ([&] { return changes.withKey ("Phantom").size() == 1; });
    EXPECT_TRUE (phantom.getToggleState());
    EXPECT_EQ (changes.withKey ("Phantom").size(), 1);
    delete dialog.getComponent();

    open ("Plain", "In 1");
    EXPECT_FALSE (control ("gain slider").isVisible());
    EXPECT_FALSE (control ("48V").isVisible());
    // With neither an interface nor a reported gain there is nothing to derive a sensitivity from,
    // so the microphone box is off too and only the offset can be edited.
    EXPECT_EQ (box ("CboMic").getText(), "NA");
    EXPECT_FALSE (box ("CboMic").isEnabled());
    EXPECT_EQ (editor ("TxtSens").getText(), "NA");
    EXPECT_TRUE (editor ("TxtOffset").isEnabled());
}

TEST_F (CalibrationDialog, AFactoryCalibratedSourceShowsItsOwnLevel)
{
    open ("10EaZy", "In 1");
    EXPECT_FALSE (editor ("TxtOffset").isEnabled());
    for (const auto* name : { "SensitivityLabel", "TxtSens", "SensitivityUnits", "CboMic", "Save Mic" })
        EXPECT_FALSE (control (name).isVisible()) << name;
    EXPECT_EQ (control ("Calibrate").getX(), 80);
    EXPECT_FALSE (control ("gain slider").isVisible());
    EXPECT_FALSE (control ("48V").isVisible());
    const auto sourceId = manager().findSourceByName ("10EaZy")->getSourceId();
    // The channel part is the zero-based index, so "In 1" is metered as 0. Comparing the whole
    // array also shows that nothing else was started.
    EXPECT_EQ (engine.metered, juce::StringArray (juce::String (sourceId) + "/0"));

    auto* label = dialog->getSplValueLabel();
    ASSERT_NE (label, nullptr);
    // The label rounds to one decimal and ends in a space: 93.27 reads "93.3 dB " and 101.04 reads
    // "101.0 dB ".
    ASSERT_TRUE (runMessageLoopUntil ([&] { return label->getText() == "93.3 dB "; }));
    engine.value = 101.04f;
    ASSERT_TRUE (runMessageLoopUntil ([&] { return label->getText() == "101.0 dB "; }));
    // Clears the reads made so far. One second at 125 ms makes 8 readings; the bounds of 6 and 9
    // leave room for timer jitter.
    engine.reads = 0;
    runMessageLoopFor (1000);
    EXPECT_GE (engine.reads.load(), 6);    // every 125 ms
    EXPECT_LE (engine.reads.load(), 9);

    if (canDriveDisplay())
        XDriver (*dialog).screenshot (juce::File (VANTOR_ARTEFACT_DIR), "CalibrationFactorySource");

    // Another source: the label goes, "Calibrate" returns, the engine stops metering.
    box ("CboDevice").setText ("Plain", juce::sendNotificationSync);
    EXPECT_EQ (dialog->getSplValueLabel(), nullptr);
    EXPECT_EQ (control ("Calibrate").getX(), 20);
    // Empty shows two things: the stop named the same source and channel as the start, and "Plain"
    // did not start metering of its own.
    EXPECT_TRUE (engine.metered.isEmpty());
}

TEST_F (CalibrationDialog, AnotherJackDeviceOpenIsReportedAndTheDialogStaysUsable)
{
    // The value 1 sets bit 0, which selects the first input. The keeper holds "Other" open during
    // the whole test, so that "Mine" cannot be opened beside it.
    DeviceKeeper keeper (juce::BigInteger (1));
    int keeperId = -1;
    auto* devices = CDAMgr::getInstance();
    ASSERT_TRUE (devices->addDeviceListener ("JACK: Other", &keeper, keeperId));
    juce::BigInteger inputs (1);
    ASSERT_TRUE (devices->openDevice ("JACK: Other", &inputs, nullptr, true, true, 48000, 24));

    open ("Mine", "In 1");
    runMessageLoopFor (50);
    ASSERT_EQ (boxes->alerts.size(), 1);
    EXPECT_EQ (boxes->alerts[0], Localiser::getInstance()->getText ("OtherAsioDeviceOpen", Localiser::alertDefault));
    // The meter rests at the bottom of its scale, as no signal arrives from a device that did not
    // open.
    EXPECT_EQ (dialog->getMeter().getLevel(), dialog->getMeter().getBottom());

    enter ("TxtOffset", "12");
    EXPECT_NEAR (channelOffset ("Mine"), 12.0f, 0.001f);
    box ("CboDevice").setText ("Desk IO", juce::sendNotificationSync);
    EXPECT_TRUE (control ("gain slider").isVisible());
    // Moving on to a source that is not on JACK raises no second alert.
    EXPECT_EQ (boxes->alerts.size(), 1);
    delete dialog.getComponent();
    devices->removeDeviceListener ("JACK: Other", keeperId);
}

TEST_F (CalibrationDialog, SaveMicStoresTheSensitivityUnderANewName)
{
    open ("Desk IO", "In 1");
    enter ("TxtSens", "31.6");
    dynamic_cast<juce::Button&> (control ("Save Mic")).triggerClick();
    // The click is posted, so the new dialog appears later; it then takes over from the
    // calibration dialog as the current modal component.
    ASSERT_TRUE (runMessageLoopUntil ([] { return dynamic_cast<CNewMicDlg*> (juce::Component::getCurrentlyModalComponent()) != nullptr; }));
    auto* newMic = dynamic_cast<CNewMicDlg*> (juce::Component::getCurrentlyModalComponent());
    EXPECT_EQ (newMic->getSensitivityEditor().getText(), "31.60");
    // The spaces around the name are deliberate: the list must hold it trimmed, as "Room Mic".
    newMic->getNameEditor().setText ("  Room Mic ", true);
    newMic->getOkButton().triggerClick();
    ASSERT_TRUE (runMessageLoopUntil ([this] { return box ("CboMic").getText() == "Room Mic"; }));

    auto* list = MicrophoneList::getInstance();
    ASSERT_TRUE (list->contains ("Room Mic"));
    EXPECT_FLOAT_EQ (list->getSensitivity (list->indexOf ("Room Mic")), 31.6f);
    EXPECT_FALSE (editor ("TxtSens").isEnabled());   // a chosen microphone gives the sensitivity
    EXPECT_EQ (editor ("TxtSens").getText(), "31.60");
}
