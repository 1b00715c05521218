// The calibration progress dialog on the display: the five-second capture and its results, the
// factory-calibration check, cancelling mid-capture, the reference level typed with xdotool.

#include "TestSupport.h"
#include "XDriver.h"

#include "app/Localiser.h"
#include "ui/controlbar/dialogs/CCalibrationProgressDlg.h"

using namespace vantor::test;

namespace
{
/** A source with fixed answers. */
struct FixedSource : CCalibrationProgressDlg::CalibrationSource
{
    float getChannelVoltage() override     { return voltage; }
    float getChannelGain() override        { return gain; }
    float getMeasuredLevel() override      { return level; }
    bool hasFactoryCalibration() override  { return factory; }
    float getFactoryCalibration() override { return factoryOffset; }

    // Plain fields, so a test can set its readings before open(). The defaults lead to an offset
    // of 120 dB and a sensitivity of 70.88 mV/Pa.
    float voltage = 1000.0f, gain = 0.0f, level = -26.0f, factoryOffset = 0.0f;
    bool factory = false;
};

/** Keeps the alerts instead of showing them; closeAlert runs the last one's completion. */
struct AlertKeeper : Localiser::Presenter
{
    void showAlert (const juce::String& text) override { alerts.add (text); }
    void showAlertAsync (const juce::String& text, std::function<void()> closed) override
    {
        alerts.add (text);
        // Held back until a test calls it, which allows checks while the alert counts as open. A
        // later alert replaces it.
        onClosed = std::move (closed);
    }
    bool askYesNo (const juce::String&) override { return false; }
    // Answers no immediately, within the call, so nothing is left waiting for a reply.
    void askYesNoAsync (const juce::String&, std::function<void (bool)> answered) override { answered (false); }

    juce::StringArray alerts;
    std::function<void()> onClosed;
};

// Runs the dialog on fixed readings with an alert presenter that records texts. open() starts the
// capture, waitForResults() pumps the message loop until something has been computed, and the
// modal callback stores how the dialog ended.
class CalibrationProgress : public ::testing::Test
{
protected:
    CalibrationProgress()
    {
        auto* localiser = new Localiser();
        auto presenter = std::make_unique<AlertKeeper>();
        // The plain pointer has to be taken before the move, which leaves the local unique_ptr
        // empty.
        alerts = presenter.get();
        localiser->setPresenter (std::move (presenter));
        Localiser::setInstance (localiser);
    }

    ~CalibrationProgress() override
    {
        // Still set when a test ends with the dialog open; it is deleted while the Localiser is
        // still installed.
        if (dialog != nullptr)
            delete dialog.getComponent();
        Localiser::setInstance (nullptr);
    }

    /** Opens the dialog modally as the opener does; the result lands in `result`. */
    void open()
    {
        dialog = new CCalibrationProgressDlg (source);
        dialog->centreWithSize (dialog->getWidth(), dialog->getHeight());
        dialog->setVisible (true);
        // The final true makes the framework delete the dialog after dismissal, so tests watch it
        // through the SafePointer.
        dialog->enterModalState (true, juce::ModalCallbackFunction::create ([this] (int r)
        {
            result = r;
            // The callback runs before that deletion, which makes this the last chance to read the
            // count; -1 would mean the dialog had already gone.
            computationsAtClose = dialog != nullptr ? dialog->getComputationCount() : -1;
        }), true);
        opened = juce::Time::getMillisecondCounterHiRes();
    }

    // The limit leaves room beyond the capture of about five seconds.
    bool waitForResults (int timeoutMs = 8000)
    {
        return runMessageLoopUntil ([this] { return dialog != nullptr && dialog->getComputationCount() > 0; }, timeoutMs);
    }

    FixedSource source;
    AlertKeeper* alerts = nullptr;
    juce::Component::SafePointer<CCalibrationProgressDlg> dialog;
    // -1 means still open, 0 cancelled or refused, 1 accepted with OK.
    int result = -1;
    int computationsAtClose = -1;
    double opened = 0.0;
};
}

TEST_F (CalibrationProgress, AfterFiveSecondsItShowsLevelOffsetAndSensitivity)
{
    open();
    EXPECT_EQ (dialog->getLevelText(), "Measured Level is: 0.0 dBFS RMS");
    EXPECT_EQ (dialog->getSensitivityText(), "Mic sensitivity is: NA");
    EXPECT_FALSE (dialog->getOkButton().isEnabled());

    ASSERT_TRUE (waitForResults());
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - opened;
    // The lower bound catches results that come before the capture is over, the upper one a
    // capture that drags on.
    EXPECT_GE (elapsed, 5100.0);
    EXPECT_LT (elapsed, 6500.0);
    EXPECT_EQ (dialog->getLevelText(), "Measured Level is: -26.0 dBFS RMS");
    // Offset is reference minus level; 120 at a level of -26 implies a starting reference of 94,
    // as 94 + 26 = 120.
    EXPECT_EQ (dialog->getOffsetText(), "Offset required is: 120.0 dB");
    // The figure agrees with 1000 x 10^(-26/20) x sqrt(2): 50.12 x 1.4142 = 70.88.
    EXPECT_EQ (dialog->getSensitivityText(), "Mic sensitivity is: 70.88 mV/Pa");
    EXPECT_TRUE (dialog->getOkButton().isEnabled());
    EXPECT_FLOAT_EQ (dialog->getProgressBar().getProgress(), 1.0f);
    EXPECT_TRUE (alerts->alerts.isEmpty());

    // Without a driveable display the checks above still count; just the click on OK is left out.
    if (canDriveDisplay())
    {
        XDriver driver (*dialog);
        driver.screenshot (juce::File (VANTOR_ARTEFACT_DIR), "CalibrationProgressDone");
        ASSERT_TRUE (driver.focus());
        ASSERT_TRUE (driver.click (dialog->getOkButton()));
        ASSERT_TRUE (runMessageLoopUntil ([this] { return result >= 0; }));
        EXPECT_EQ (result, 1);
    }
}

TEST_F (CalibrationProgress, AVoltageOfZeroGivesNoSensitivity)
{
    source.voltage = 0.0f;
    open();
    ASSERT_TRUE (waitForResults());
    EXPECT_EQ (dialog->getSensitivityText(), "Mic sensitivity is: NA");
    EXPECT_EQ (dialog->getSensitivity(), 0.0f);
    // The offset depends on level and reference alone, so a zero voltage leaves it at 120.
    EXPECT_FLOAT_EQ (dialog->getOffset(), 120.0f);
}

TEST_F (CalibrationProgress, AFactoryCalibrationMoreThanOneAndAHalfDecibelsAwayBlocksOk)
{
    struct Case { float factoryOffset; bool accepted; };
    // The computed offset is 120, so the limits are 118.5 and 121.5, both still accepted; a tenth
    // further out on either side is refused.
    const Case cases[] = { { 121.6f, false }, { 121.5f, true }, { 118.5f, true }, { 118.4f, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.factoryOffset);
        source.factory = true;
        source.factoryOffset = c.factoryOffset;
        alerts->alerts.clear();
        alerts->onClosed = nullptr;
        // All rounds share one fixture, and a result left from the round before would end the next
        // wait at once.
        result = -1;
        open();
        // With a factory calibration present the reference cannot be edited.
        EXPECT_FALSE (dialog->getReferenceEditor().isEnabled());
        ASSERT_TRUE (waitForResults());
        EXPECT_EQ (dialog->getOkButton().isEnabled(), c.accepted);
        if (c.accepted)
        {
            // Gives a late alert time to show up before its absence is checked.
            runMessageLoopFor (300);
            EXPECT_TRUE (alerts->alerts.isEmpty());
            dialog->getOkButton().triggerClick();
            ASSERT_TRUE (runMessageLoopUntil ([this] { return result >= 0; }));
            EXPECT_EQ (result, 1);
            continue;
        }
        ASSERT_TRUE (runMessageLoopUntil ([this] { return alerts->alerts.size() == 1; }));
        EXPECT_EQ (alerts->alerts[0], CCalibrationProgressDlg::factoryCheckText);
        // The dialog stays open until the alert is closed, and then ends as cancelled.
        EXPECT_EQ (result, -1);
        alerts->onClosed();   // the user dismisses the alert
        ASSERT_TRUE (runMessageLoopUntil ([this] { return result >= 0; }));
        EXPECT_EQ (result, 0);
    }
}

TEST_F (CalibrationProgress, CancelMidCaptureReturnsAtOnceAndComputesNothing)
{
    if (! canDriveDisplay())
        GTEST_SKIP() << "needs the display and xdotool that scripts/test.sh provides";

    open();
    // A fifth of the way in, the capture is surely running and far from its end.
    ASSERT_TRUE (runMessageLoopUntil ([this] { return dialog->getProgressBar().getProgress() >= 0.2f; }));
    XDriver driver (*dialog);
    ASSERT_TRUE (driver.focus());
    // The click goes to the button through X; the time counts from the moment the framework
    // hands it over to the moment the modal result arrives.
    double clicked = 0.0;
    dialog->getCancelButton().onStateChange = [&]
    {
        // The handler fires on several state changes; the zero test keeps the first press.
        if (clicked == 0.0 && dialog->getCancelButton().isDown())
            clicked = juce::Time::getMillisecondCounterHiRes();
    };
    double returned = 0.0;
    ASSERT_TRUE (driver.click (dialog->getCancelButton()));
    // The condition doubles as a stopwatch, noting the time when the loop first sees a result.
    ASSERT_TRUE (runMessageLoopUntil ([&] { if (result >= 0 && returned == 0.0) returned = juce::Time::getMillisecondCounterHiRes(); return result >= 0; }, 2000));
    EXPECT_EQ (result, 0);
    EXPECT_EQ (computationsAtClose, 0);
    ASSERT_GT (clicked, 0.0);
    EXPECT_LT (returned - clicked, 150.0);
    // Deletion follows the callback, so the loop runs on before the pointer is checked.
    runMessageLoopFor (300);
    EXPECT_EQ (dialog, nullptr);   // deleted when dismissed
}

TEST_F (CalibrationProgress, ATypedReferenceIsShownWithTwoDecimalsAndRecomputes)
{
    if (! canDriveDisplay())
        GTEST_SKIP() << "needs the display and xdotool that scripts/test.sh provides";

    open();
    XDriver driver (*dialog);
    ASSERT_TRUE (driver.focus());
    ASSERT_TRUE (driver.click (dialog->getReferenceEditor()));
    ASSERT_TRUE (driver.key ("ctrl+a"));
    ASSERT_TRUE (driver.type ("-100"));   // the minus cannot be typed
    ASSERT_TRUE (runMessageLoopUntil ([this] { return dialog->getReferenceEditor().getText() == "100"; }));
    ASSERT_TRUE (driver.key ("Return"));
    // Return commits the entry and brings it into the two-decimal form.
    ASSERT_TRUE (runMessageLoopUntil ([this] { return dialog->getReferenceEditor().getText() == "100.00"; }));
    // 100 + 26 = 126. The level no longer reads its opening 0.0 either, so committing a reference
    // takes a reading without waiting for the capture to end.
    EXPECT_EQ (dialog->getOffsetText(), "Offset required is: 126.0 dB");
    EXPECT_EQ (dialog->getLevelText(), "Measured Level is: -26.0 dBFS RMS");
    EXPECT_FALSE (dialog->getOkButton().isEnabled());   // the reference alone accepts nothing
    driver.screenshot (juce::File (VANTOR_ARTEFACT_DIR), "CalibrationProgressReference");
}
