/*
 * Runs a timed capture and turns the level measured at its end into a calibration offset and
 * sensitivity. Control passes from a one-shot timer to the capture thread, which posts
 * captureFinished to the message thread; compute then reads the source, fills the labels and
 * decides whether OK may be enabled. Editing the reference runs compute again, and a failed check
 * starts a second one-shot timer that shows the alert. Each way out stops the thread before the
 * modal state ends.
 */
#include "ui/controlbar/dialogs/CCalibrationProgressDlg.h"

#include "app/Localiser.h"
#include "app/Numbers.h"
#include "dsp/NumericHelpers.h"

namespace
{
const juce::String windowTitle { "Calibration Progress" };

juce::String levelText (float level)  { return "Measured Level is: " + vantor::Numbers::formatFixed (level, 1) + " dBFS RMS"; }
juce::String offsetText (float value) { return "Offset required is: " + vantor::Numbers::formatFixed (value, 1) + " dB"; }

// Silence reads as the converter's floor: an offset worked out from it (some 230 dB) would
// make every later reading of the channel meaningless.
bool isAtDigitalFloor (float level) { return ! (level > bitDepthFloorDecibels (24) + 0.5f); }
}

CCalibrationProgressDlg::CCalibrationProgressDlg (CalibrationSource& calibrationSource)
    : juce::DialogWindow (windowTitle, juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                          true, true),
      juce::Thread ("calibration"),
      source (calibrationSource)
{
    setUsingNativeTitleBar (false);
    setTitleBarHeight (22);
    buildContent();
    // The callback needs a running message loop, so the capture thread can't start before the
    // constructor has returned.
    startTimer (startTimerId, 100);
}

CCalibrationProgressDlg::~CCalibrationProgressDlg()
{
    // The timers go first: a start timer firing after stopCapture would launch the thread on a
    // dying object. Removing the editor's listener keeps a focus loss during teardown from running
    // compute.
    stopTimer (startTimerId);
    stopTimer (alertTimerId);
    referenceEditor.removeListener (this);
    cancelled = true;
    stopCapture();
    clearContentComponent();
}

void CCalibrationProgressDlg::buildContent()
{
    content.setSize (300, 185);

    const auto addLabel = [this] (juce::Label& label, const juce::String& text, juce::Rectangle<int> bounds)
    {
        label.setName ("Lbl");
        label.setText (text, juce::dontSendNotification);
        label.setJustificationType (juce::Justification::centredLeft);
        label.setBounds (bounds);
        content.addAndMakeVisible (label);
    };

    progressBar.setBounds (10, 15, 280, 30);
    content.addAndMakeVisible (progressBar);
    addLabel (levelLabel, levelText (0.0f), { 20, 55, 200, 20 });
    addLabel (setLabel, "Set this value to:", { 20, 80, 100, 20 });

    referenceEditor.setName ("TxtLevel");
    // Seven characters are enough for the largest value applyReference writes back, "1000.00". No
    // minus sign can be typed.
    referenceEditor.setInputRestrictions (7, ".0123456789");
    referenceEditor.setText ("94.0", false);
    referenceEditor.setBounds (120, 80, 60, 20);
    referenceEditor.addListener (this);
    // With a factory calibration the reference stays at 94.0, so that the offset can be compared
    // with the factory's figure.
    referenceEditor.setEnabled (! source.hasFactoryCalibration());
    content.addAndMakeVisible (referenceEditor);

    addLabel (unitLabel, "dB", { 183, 80, 60, 20 });
    addLabel (offsetLabel, offsetText (0.0f), { 20, 105, 200, 20 });
    addLabel (sensitivityLabel, "Mic sensitivity is: NA", { 20, 125, 200, 20 });

    okButton.setBounds (65, 156, 80, 19);
    okButton.addShortcut (juce::KeyPress (juce::KeyPress::returnKey));
    // captureFinished is the one place that enables it, after compute has succeeded.
    okButton.setEnabled (false);
    okButton.addListener (this);
    content.addAndMakeVisible (okButton);

    cancelButton.setBounds (150, 156, 80, 19);
    cancelButton.addShortcut (juce::KeyPress (juce::KeyPress::escapeKey));
    cancelButton.addShortcut (juce::KeyPress ('c'));
    cancelButton.addListener (this);
    content.addAndMakeVisible (cancelButton);

    setContentNonOwned (&content, true);
}

//==============================================================================
void CCalibrationProgressDlg::run()
{
    // Capture thread: sleeps, moves the bar and posts the result; it never waits for the
    // message thread, which may be waiting for it to end.
    if (captureSeconds < 1)
        return;

    // Five seconds give 50 steps: the loop sets 1/50 to 49/50 at 100 ms each, and the full bar
    // follows after it.
    const auto steps = captureSeconds * 10;
    for (int i = 1; i < steps; ++i)
    {
        // wait() rather than a sleep, so that notify() in stopCapture ends it early; the exit flag
        // is then tested before the bar is touched.
        wait (100);
        if (threadShouldExit())
            return;
        progressBar.setProgress ((float) i / (float) steps, true);
    }

    progressBar.setProgress (1.0f, true);
    wait (200);
    if (threadShouldExit())
        return;

    // The lambda takes a weak reference instead of this, because the dialog may be deleted before
    // the message is delivered.
    auto dialog = self;
    juce::MessageManager::callAsync ([dialog]
    {
        if (dialog != nullptr)
            dialog->captureFinished();
    });
}

void CCalibrationProgressDlg::captureFinished()
{
    // Cancel may come after the thread has posted this call but before it is delivered.
    if (cancelled)
        return;
    if (compute())
        okButton.setEnabled (true);
}

bool CCalibrationProgressDlg::compute()
{
    ++computations;
    const auto measured = source.getMeasuredLevel();
    levelLabel.setText (levelText (measured), juce::dontSendNotification);

    // The test is written as a negated "greater than", so a NaN level counts as no signal too.
    // Both results return to 0, so that figures from an earlier computation don't remain.
    if (isAtDigitalFloor (measured))
    {
        offset = sensitivity = 0.0f;
        offsetLabel.setText ("Offset required is: NA", juce::dontSendNotification);
        sensitivityLabel.setText ("Mic sensitivity is: NA", juce::dontSendNotification);
        alertText = noSignalText;
        // timerCallback shows the alert after this call has returned. Starting a timer that
        // already runs resets it, so two quick failures give one alert.
        startTimer (alertTimerId, 100);
        return false;
    }

    const auto reference = (float) vantor::Numbers::parseLeadingDouble (referenceEditor.getText());
    // With a reference of 94.0 and a measured level of -26.0 the offset is 120.0 dB.
    offset = reference - measured;
    offsetLabel.setText (offsetText (offset), juce::dontSendNotification);

    // Stays 0, shown as NA, when the source gives no positive voltage.
    sensitivity = 0.0f;
    const auto voltage = source.getChannelVoltage();
    if (voltage > 0.0f)
        sensitivity = (float) sensitivityPerPascal (offset + source.getChannelGain(), voltage * 1.4142);
    sensitivityLabel.setText (sensitivity > 0.0f ? "Mic sensitivity is: " + vantor::Numbers::formatFixed (sensitivity, 2) + " mV/Pa"
                                                 : juce::String ("Mic sensitivity is: NA"),
                              juce::dontSendNotification);

    // Exactly 1.5 dB still passes: against a factory value of 120.0 an offset of 121.5 is accepted
    // and 122.0 is not. The computed figures stay in place after a failure.
    if (source.hasFactoryCalibration() && std::abs (source.getFactoryCalibration() - offset) > factoryTolerance)
    {
        alertText = factoryCheckText;
        startTimer (alertTimerId, 100);
        return false;
    }
    return true;
}

void CCalibrationProgressDlg::applyReference()
{
    // Clamps first, then writes the value back with two decimals; compute reads that text, so the
    // offset matches what the user sees. Typing 5000 gives "1000.00".
    const auto reference = juce::jlimit (-1000.0, 1000.0, vantor::Numbers::parseLeadingDouble (referenceEditor.getText()));
    referenceEditor.setText (vantor::Numbers::formatFixed (reference, 2), false);
    compute();
}

void CCalibrationProgressDlg::textEditorReturnKeyPressed (juce::TextEditor&) { applyReference(); }
void CCalibrationProgressDlg::textEditorFocusLost (juce::TextEditor&)        { applyReference(); }

void CCalibrationProgressDlg::timerCallback (int timerId)
{
    // These timers repeat until stopped, so stopping here makes each of them fire once.
    stopTimer (timerId);
    if (timerId == startTimerId)
    {
        startThread();
        return;
    }

    // No signal, or the factory check failed: the alert goes through the localiser (no lock
    // held while it shows); dismissing it cancels the dialog.
    auto dialog = self;
    if (auto* localiser = Localiser::getInstance())
        localiser->showAlertAsync (alertText, [dialog]
        {
            if (dialog != nullptr)
                dialog->closeButtonPressed();
        }, false);
}

//==============================================================================
void CCalibrationProgressDlg::stopCapture()
{
    // The flag must be set before the wake-up, or the thread could wake, see no request and wait
    // another step. The unlimited wait can't deadlock because run() never waits for the message
    // thread.
    signalThreadShouldExit();
    notify();
    waitForThreadToExit (-1);
}

void CCalibrationProgressDlg::finish (int result)
{
    stopCapture();
    // A second call, or one outside a modal state, only stops the thread.
    if (isCurrentlyModal (false))
        exitModalState (result);
}

void CCalibrationProgressDlg::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
        finish (1);
    else
        closeButtonPressed();
}

void CCalibrationProgressDlg::closeButtonPressed()
{
    // Set before finish, so that a captureFinished already in the message queue does nothing.
    cancelled = true;
    finish (0);
}

bool CCalibrationProgressDlg::escapeKeyPressed()
{
    closeButtonPressed();
    return true;
}
