#pragma once

#include "ui/controlbar/dialogs/CProgressBar.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

/** "Calibration Progress": lets an input's level meter run for five seconds while a bar fills,
    then shows the captured level, the offset that makes it read the reference level (94.0 dB
    unless the user types another) and, when the channel's voltage is known, the microphone
    sensitivity in mV/Pa. A level at the digital floor (no signal) gives no offset, and for an
    input with a factory calibration the result must lie within 1.5 dB of it: else "OK" stays
    disabled, an alert says why and the dialog closes as cancelled.

    Use: make it with the opener's source, centre it, enter its modal state with delete on
    dismiss; result 1 means accepted (read getOffset and getSensitivity), 0 cancelled.

    Threads: the capture thread ("Calibration Progress") only sleeps, sets the bar and, at the
    end, posts the computation to the message thread (to this dialog through a weak reference);
    it never takes the message-manager lock. Cancel and OK wake it at once and wait for it
    to end. Everything else runs on the message thread. */
class CCalibrationProgressDlg : public juce::DialogWindow,
                                private juce::Thread,
                                private juce::Button::Listener,
                                private juce::TextEditor::Listener,
                                private juce::MultiTimer
{
public:
    /** What the opener measures: the channel's voltage figure (mV at full scale, 0 when not
        known), its gain (dB), the level captured so far (dBFS RMS) and a factory calibration. */
    class CalibrationSource
    {
    public:
        virtual ~CalibrationSource() = default;
        virtual float getChannelVoltage() = 0;
        virtual float getChannelGain() = 0;
        virtual float getMeasuredLevel() = 0;
        virtual bool hasFactoryCalibration() = 0;
        virtual float getFactoryCalibration() = 0;
    };

    /** Builds the content and starts capturing 100 ms later. The source must outlive it. */
    explicit CCalibrationProgressDlg (CalibrationSource& source);
    ~CCalibrationProgressDlg() override;

    /** dB; 0 until computed. */
    float getOffset() const noexcept { return offset; }
    /** mV/Pa; 0 until computed or when the voltage is not known. */
    float getSensitivity() const noexcept { return sensitivity; }

    /** The close button, Cancel and Escape: stop capturing and leave with 0. */
    void closeButtonPressed() override;
    bool escapeKeyPressed() override;

    /** The texts of the level, offset and sensitivity lines. */
    juce::String getLevelText() const     { return levelLabel.getText(); }
    juce::String getOffsetText() const    { return offsetLabel.getText(); }
    juce::String getSensitivityText() const { return sensitivityLabel.getText(); }
    juce::TextEditor& getReferenceEditor() noexcept { return referenceEditor; }
    juce::TextButton& getOkButton() noexcept       { return okButton; }
    juce::TextButton& getCancelButton() noexcept   { return cancelButton; }
    CProgressBar& getProgressBar() noexcept        { return progressBar; }
    /** How many computations ran (the capture's and the reference's). */
    int getComputationCount() const noexcept { return computations; }

    static constexpr int captureSeconds = 5;
    static constexpr float factoryTolerance = 1.5f;   // dB
    static inline const juce::String factoryCheckText {
        "The calculated calibration value is more than 1.5 dB different from the factory calibration.  "
        "Please contact a 10EaZy representative to arrange for service." };
    static inline const juce::String noSignalText {
        "There is no signal to calibrate against: the input's level is at the digital floor. "
        "Check that the calibrator is on and reaches this input, then calibrate again." };

private:
    void buildContent();
    /** Reads the source, shows level, offset and sensitivity; false when there is no signal
        or the factory check fails (the alert follows 100 ms later). */
    bool compute();
    void captureFinished();
    void applyReference();
    /** Stops the capture thread and waits for it; nothing when it does not run. */
    void stopCapture();
    void finish (int result);

    void run() override;
    void buttonClicked (juce::Button* button) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;
    void timerCallback (int timerId) override;

    CalibrationSource& source;
    juce::Component content;
    CProgressBar progressBar;
    juce::Label levelLabel, setLabel, unitLabel, offsetLabel, sensitivityLabel;
    juce::TextEditor referenceEditor;
    juce::TextButton okButton { "OK" }, cancelButton { "Cancel" };
    std::atomic<bool> cancelled { false };
    float offset = 0.0f, sensitivity = 0.0f;
    juce::String alertText;   // what the alert timer shows
    int computations = 0;
    // Made here on the message thread, copied by the capture thread to post to us.
    const juce::Component::SafePointer<CCalibrationProgressDlg> self { this };

    enum { startTimerId = 1, alertTimerId = 2 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CCalibrationProgressDlg)
};
