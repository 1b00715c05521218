#pragma once

#include "app/ChangeMessageHub.h"
#include "engine/IDelayListener.h"
#include "engine/ISoundLevelListener.h"
#include "ui/controlbar/PairLevels.h"
#include "ui/controlbar/TextEditorEx.h"
#include "ui/widgets/CMeterCtrl.h"
#include "ui/widgets/ConfigurableComponent.h"
#include "ui/widgets/IMeasurementSwatchButton.h"

#include <atomic>
#include <memory>

class CGraph;
class CMeasurement;

/** One line of a group control: one measurement of a tab, started and stopped with "On", its
    trace shown or hidden with the colour swatch, its input levels on bar meters and, on a
    transfer-function row, the delay between reference and measurement (typed, stepped with
    "-"/"+", found and tracked). The row whose trace is in front in the graph is the one
    active row of the whole program: drawn highlighted, and on a transfer-function row grown
    to show the delay buttons. Every change goes through the data manager or a command; the
    row keeps nothing that the measurement does not hold too (refresh re-reads it).

    Modes: 0 live spectrum (one meter, none for a remote-fed measurement), 1 live transfer
    function (two meters and the delay controls), 2 and 3 the spectrum and transfer-function
    live averages (no meters, no delay).

    Threads: everything runs on the message thread except soundLevel (the level thread) and
    delayChanged (the tracking thread), which only store atomics and wake the message thread;
    the 42 ms timer shows what they stored. The destructor leaves the measurement's listener
    lists first: once it has, no level or delay call can still be running in this row. */
class CMeasurementCtrl : public ConfigurableComponent,
                         public juce::Button::Listener,
                         public ISoundLevelListener,
                         public IDelayListener,
                         public juce::Timer,
                         public juce::TextEditor::Listener,
                         public IChangeMessageListener,
                         private juce::AsyncUpdater
{
public:
    enum Mode : int { liveSpectrum = 0, liveResponse = 1, averageSpectrum = 2, averageResponse = 3 };

    static constexpr int rowWidth = 149;
    static constexpr int activeResponseHeight = 73, inactiveResponseHeight = 51;
    static constexpr int timerIntervalMs = 42;
    static constexpr int repeatDelayMs = 300, repeatIntervalMs = 20;
    static constexpr int maxDelayCharacters = 7;
    static inline const juce::String delayCharacters { "-.0123456789" };
    static constexpr int frameColourId = 0x800, activeFrameColourId = 0x801;

    /** Builds the controls of the mode and joins the measurement's level and delay listeners
        (live measurements) and the change messages. The graph is not owned; it may go first. */
    CMeasurementCtrl (int mode, const juce::Uuid& tabId, const juce::String& measurementId, CGraph* graph);
    ~CMeasurementCtrl() override;

    /** The measurement of the row's tab and id, or null. The pointer is valid while the caller
        holds the data manager's lock. */
    CMeasurement* getMeasurement() const;

    /** Starts the measurement (when it does not run yet) and shows its trace; the data
        manager's error text, empty when it runs. */
    juce::String start();
    /** Stops the measurement: a live row empties its meters and hides its trace, an averaged
        row takes its trace out of the graph. */
    void stop();
    /** Re-reads name, colour, running state, trace, channels and delay from the measurement. */
    void refresh();
    /** Puts the measurement's live trace (made when it has none) into the graph's active view
        and in front; whether the graph holds it. */
    bool attachTraceToGraph();
    /** A live row shows or hides its trace in the graph; an averaged row instead takes its
        trace out of the graph or puts it back. */
    void setTraceHidden (bool hidden);
    /** Makes this row the active row (nothing without a trace). */
    void setActive();
    /** Height, delay buttons and highlight for whether this is the active row. */
    void updateActiveState();
    /** The graph's active view shows this row's trace in front. */
    void bringTraceToFront();

    /** Delay actions, also used by the group control for the live view's delay commands. */
    void findDelay();
    /** Moves the delay by the given number of steps of the configured samples. */
    void stepDelay (bool up, int steps = 1);
    /** The steps a press or a repeat of a held step button owes. */
    int stepsDue (const juce::Button& step);
    void setDelayTracking (bool on);

    int getMode() const noexcept { return mode; }
    bool isAveraged() const noexcept { return mode == averageSpectrum || mode == averageResponse; }
    bool isRunning() const noexcept { return running; }
    bool isActive() const noexcept { return activeRow == this; }
    juce::String getMeasurementId() const { return measurementId; }
    juce::String getTraceId() const { return traceId; }
    IMeasurementSwatchButton& getSwatch() noexcept { return *swatch; }
    /** The one active row of the program; null when none. Message thread only. */
    static CMeasurementCtrl* getActiveRow() noexcept { return activeRow; }

    /** The delay as the field shows it ("%.2f" with a dot whatever the locale). */
    static juce::String formatDelay (float delayMs);
    /** Typed text as milliseconds: empty or non-numeric text is 0. */
    static float parseDelay (const juce::String& text);

    // Level thread: stores the level of the row's measurement or reference channel.
    void soundLevel (const juce::String& deviceName, int channel, float levelDb, bool clipped) override;
    // Tracking thread: stores the measurement's new delay and wakes the timer.
    void delayChanged (const juce::String& measurementName, float delayMs) override;
    void changeMessageReceived (const CChangeMsg& message) override;

    void buttonClicked (juce::Button* button) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void timerCallback() override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;
    void textEditorFocusLost (juce::TextEditor& editor) override;
    void lookAndFeelChanged() override;
    void paint (juce::Graphics& g) override;

private:
    void buildControls();
    juce::ImageButton* addImageButton (const juce::String& name, juce::Rectangle<int> bounds);
    juce::Label* addLabel (const juce::String& name, const juce::String& text, juce::Rectangle<int> bounds, float fontHeight, bool bold);
    CMeterCtrl* addMeter (const juce::String& name, juce::Rectangle<int> bounds, bool referenceSide);
    void setButtonImages();
    void updateDelayButtonImages();
    void setDelayControlsShown (bool shown);
    void setDelayText (float delayMs);
    void restoreDelayText();
    void setMeterLevel (float levelDb, CMeterCtrl* meter);
    void startRowTimer();
    void stopRowTimer();
    void registerListeners (bool add);
    void handleAsyncUpdate() override;

    const juce::Uuid tabId;
    juce::String name;
    const juce::String measurementId;
    juce::String traceId;
    std::unique_ptr<TextEditorEx> delayField;
    std::unique_ptr<CMeterCtrl> measurementMeter, referenceMeter;
    std::unique_ptr<IMeasurementSwatchButton> swatch;
    juce::OwnedArray<juce::Component> controls;
    juce::ImageButton* onButton = nullptr;
    juce::ImageButton* trackIndicator = nullptr;
    int stepsTakenWhileHeld = 0;   // of the step button held now
    juce::Label* nameLabel = nullptr;
    bool running = false;
    float shownDelay = 0.0f;   // ms
    const int mode;
    bool traceHidden = false;
    bool repaintPending = false;
    bool refreshPending = false;   // a refresh deferred to the next message-loop turn
    juce::Colour frameColour, activeFrameColour;
    juce::Colour outlineColour { 0x00000000 };
    juce::Component::SafePointer<CGraph> graph;

    // Written by the level and tracking threads.
    PairLevels levels { -3000.0f };
    std::atomic<float> currentDelay { 0.0f };   // ms
    std::atomic<bool> timerActive { false }, timerWanted { false };

    static inline CMeasurementCtrl* activeRow = nullptr;

    JUCE_DECLARE_NON_COPYABLE (CMeasurementCtrl)
};
