#pragma once

#include "app/ComponentEx.h"
#include "engine/CSoundLevelSignal.h"
#include "engine/ISoundLevelListener.h"
#include "ui/controlbar/PairLevels.h"
#include "ui/controlbar/TextEditorEx.h"
#include "ui/widgets/CMeterCtrl.h"
#include "ui/widgets/ShowingWatcher.h"


class CCtrlPanelIR;

/** The measurement row of the impulse control panel: for the transfer-function measurement
    the panel chose as "TF Pair", the live levels of its measurement ("M") and reference ("R")
    inputs on two bar meters, its delay typed in ms ("TxtDelay"), and "P", which takes the
    delay from the peak of the view's impulse.

    The row meters with level signals of its own that keep their devices open (one signal
    for both channels when they share a device): attached when a measurement is chosen or the
    row comes on the screen, detached at the next choice, when the row leaves the screen (a
    hidden impulse view holds no device open) and at destruction.

    Threads: soundLevel comes from the meter thread and only stores atomics; the 60 ms timer
    shows them, and runs only while the row is on the screen. Everything else runs on the
    message thread under the row lock. */
class CMeasurementCtrlIR : public ComponentEx,
                           private juce::Timer,
                           public juce::Button::Listener,
                           public juce::TextEditor::Listener,
                           public ISoundLevelListener
{
public:
    static constexpr int rowWidth = 164, rowHeight = 40;
    static constexpr int frameColourId = 0x800, borderColourId = 0x802;
    static constexpr int timerIntervalMs = 60;
    static constexpr float noLevel = -9999.0f;   // dB: no level reported yet

    explicit CMeasurementCtrlIR (CCtrlPanelIR& owner);
    ~CMeasurementCtrlIR() override;

    /** Meters and delay follow the tab's (null: none) measurement of that name. */
    void setMeasurement (const juce::Uuid& tabId, const juce::String& measurementName);
    juce::Uuid getTabId() const;
    juce::String getMeasurementName() const;

    /** The measurement's delay through the delay command, then shown as the measurement
        has it; nothing without a tab. */
    void setDelay (float delayMs);
    /** The delay the field shows, in ms. */
    float getShownDelay() const;

    /** Whether the meters' 60 ms tick runs (only while the row is on the screen). */
    bool isTicking() const { return isTimerRunning(); }
    /** The level signals registered on a device (0, 1 or 2). */
    int getAttachedSignalCount() const;
    /** The newest levels stored for the meters, in dB. */
    float getMeasurementLevel() const noexcept { return levels.getMeasurementLevel(); }
    float getReferenceLevel() const noexcept { return levels.getReferenceLevel(); }

    // Meter thread: stores the level of the measurement or reference channel.
    void soundLevel (const juce::String& deviceName, int channel, float levelDb, bool clipped) override;

    void buttonClicked (juce::Button* button) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;
    void textEditorFocusLost (juce::TextEditor& editor) override;
    void lookAndFeelChanged() override;
    void paint (juce::Graphics& g) override;

private:
    struct Side
    {
        CSoundLevelSignal signal;
        juce::String device;
        int listenerId = -1;
    };

    void buildChildren();
    CMeterCtrl& addMeter (const juce::String& name, juce::Rectangle<int> bounds, juce::uint32 lowZoneColour);
    void addLetter (const juce::String& text, juce::Rectangle<int> bounds);
    void showingMayHaveChanged();
    void updateAttachment();
    void attachMeters();
    void detachMeters();
    bool attach (Side& side, const juce::BigInteger& channels, int sampleRate, int bitDepth);
    void updateDelayText();
    void showDelay();
    void updatePeakButtonImages();
    void readColours();
    void timerCallback() override;

    CCtrlPanelIR& panel;
    juce::CriticalSection rowLock;
    juce::Uuid tabId = juce::Uuid::null();
    juce::String measurementName;
    juce::Colour frameColour, borderColour;
    juce::OwnedArray<juce::Component> children;
    CMeterCtrl* measurementMeter = nullptr;
    CMeterCtrl* referenceMeter = nullptr;
    TextEditorEx* delayField = nullptr;
    juce::ImageButton* peakButton = nullptr;
    float delay = 0.0f;   // ms, as last shown
    Side measurementSide, referenceSide;

    PairLevels levels { noLevel };   // written by the meter thread
    ShowingWatcher showingWatcher { *this, [this] { showingMayHaveChanged(); } };

    JUCE_DECLARE_NON_COPYABLE (CMeasurementCtrlIR)
};
