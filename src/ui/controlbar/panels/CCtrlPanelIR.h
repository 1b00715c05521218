#pragma once

#include "app/CThrottledAlert.h"
#include "app/ChangeMessageHub.h"
#include "dsp/CBandOctave.h"
#include "ui/controlbar/panels/ComboBoxWithItemValue.h"
#include "ui/controlbar/panels/ICtrlPanelIR.h"

#include <vector>

class CMeasurementCtrlIR;
class MagicButton;

/** The control-bar panel of the impulse-response view: the capture's FFT size and averages
    ("IRAnalysis" "FFT" and "Avg"), the tab and its transfer-function measurement ("TF Pair")
    whose inputs are captured, Start, Stop, Record and continuous capture ("Cont"), one status
    line, the impulse measurement row, and the band whose metrics the view shows (octave or
    third-octave, "Filter" and "Band"). The panel never measures itself: it asks its view (not
    owned, may be null: every call into it is then skipped).

    Everything runs on the message thread except setStatusText, which the view's worker
    threads call: the text waits under a lock of its own and a 60 ms one-shot timer shows it.
    The panel lock serialises the list handlers, change messages and setGroups; change
    messages from other threads are re-posted to the message thread first. */
class CCtrlPanelIR : public ICtrlPanelIR,
                     private juce::Timer,
                     public juce::ComboBox::Listener,
                     public juce::Button::Listener,
                     public IChangeMessageListener,
                     public juce::ComponentListener
{
public:
    static constexpr int panelWidth = 186;
    static constexpr int fillColourId = 0x903, frameColourId = 0x904, statusBackgroundColourId = 0x905;
    static constexpr int markColourId = 0x900, recordColourId = 0x901, stopColourId = 0x902;
    static constexpr int statusDelayMs = 60;
    static constexpr int scrollBarThickness = 10;
    static constexpr int defaultFFTSize = 16384;
    /** The lowest and highest frequencies of the band tables, made for 48 kHz. */
    static constexpr float bandTableLowHz = 11.0f, bandTableHighHz = 22560.0f;

    explicit CCtrlPanelIR (Owner* impulseView);
    ~CCtrlPanelIR() override;

    /** The window's tabs in order: key a tab's uuid as text, value its name. The selected tab
        stays selected (its TF Pair list refreshed when its name changed); a tab that is gone
        leaves nothing selected and an empty TF Pair list. */
    void setGroups (const juce::StringPairArray& tabs) override;
    /** Shows the tab of that id in "Tab:" (without notification) and refills the TF Pair list. */
    void selectGroup (const juce::Uuid& tabId) override;
    /** Refills "TF Pair" with the live transfer functions of the selected tab (item id = the
        member's position + 1), keeping the shown one when it is still there; otherwise the
        first is selected and applied. */
    void updateMeasurementList() override;
    /** Points the row and the view at the selected tab and TF Pair. */
    void applySelection() override;

    /** Enables or disables every control but Start, Stop, Cont and the status line. */
    void setControlsEnabled (bool enabled) override;
    /** Start shown released, without telling anybody (the view's capture ended). */
    void releaseStartButton() override;
    void releaseContinuousButton() override;
    void start();
    void stop();

    /** The nominal centre of the chosen band in Hz; 0 for broadband or no choice. */
    float getSelectedBandCentre() const override;
    /** 1 octave, 3 third-octave, 0 when none is chosen. */
    int getSelectedFilterFraction() const override;
    /** The id of the chosen averages: 1 for none, else the number of averages; 0 when none. */
    int getSelectedAverages() const override;
    /** The chosen FFT size (the capture's length in samples); 0 when none is chosen. */
    int getSelectedFFTSize() const override;
    juce::Uuid getSelectedGroupUuid() const override;
    juce::String getSelectedMeasurementName() const override;

    /** The rate the band list is made for (the impulse's); 0 or less counts as 48000. */
    void setSampleRate (int sampleRate) override;
    /** Shows "Broadband" without telling the view. */
    void selectBroadband() override;
    int getBandSampleRate() const noexcept { return bandSampleRate; }

    /** Any thread: the status line shows the text within 60 ms. */
    void setStatusText (const juce::String& text) override;
    juce::String getStatusText() const override;

    /** Every list back to its stored "IRAnalysis" setting, without notification. */
    void restoreSettings();
    void updateFFTList();
    void updateBandList();

    Owner* getImpulseView() const noexcept { return view; }
    CMeasurementCtrlIR& getRow() noexcept { return *row; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    /** The clock of the start-error alert's repeat rule (tests). */
    void setAlertClock (CThrottledAlert::Clock clock) { startAlert = CThrottledAlert (std::move (clock)); }

    /** The third-octave label of a nominal centre: "31.5 Hz", "1 kHz", "1.25 kHz". */
    static juce::String bandLabel (double nominalCentreHz);

    void setNotificationsEnabled (bool enabled) override;
    void comboBoxChanged (juce::ComboBox* combo) override;
    void buttonClicked (juce::Button* button) override;
    void changeMessageReceived (const CChangeMsg& message) override;
    void componentVisibilityChanged (juce::Component& component) override;
    void visibilityChanged() override;
    void lookAndFeelChanged() override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

private:
    void buildControls();
    juce::ComboBox& addCombo (juce::ComboBox* combo, juce::Rectangle<int> bounds);
    juce::Label& addLabel (const juce::String& text, juce::Rectangle<int> bounds);
    juce::Label& attachLabel (const juce::String& text, juce::ComboBox& combo, int extraRightBorder);
    juce::ImageButton& addImageButton (const juce::String& name, juce::Rectangle<int> bounds, int connectedEdges, bool toggles);
    void layoutForScrollBar (bool shown);
    void applyContinuous();
    void readColours();
    void updateButtonImages();
    void timerCallback() override;
    void storeSetting (const juce::String& key, int value);

    juce::CriticalSection panelLock;
    Owner* const view;
    juce::Colour fillColour, frameColour;
    juce::CriticalSection statusLock;   // guards the pending status text
    juce::String pendingStatus;
    bool statusPending = false;
    juce::Viewport viewport;
    juce::Component content;
    std::vector<CBandOctave> octaveBands, thirdOctaveBands;
    int bandSampleRate = 0;
    CThrottledAlert startAlert;

    juce::OwnedArray<juce::Component> controls;
    MagicButton* titleButton = nullptr;
    juce::ComboBox* fftCombo = nullptr;
    juce::ComboBox* averagingCombo = nullptr;
    ComboBoxWithItemValue<juce::Uuid>* tabCombo = nullptr;
    juce::ComboBox* pairCombo = nullptr;
    juce::ComboBox* filterCombo = nullptr;
    juce::ComboBox* bandCombo = nullptr;
    juce::ImageButton* configButton = nullptr;
    juce::ImageButton* startButton = nullptr;
    juce::ImageButton* stopButton = nullptr;
    juce::ImageButton* recordButton = nullptr;
    juce::TextButton* continuousButton = nullptr;
    juce::Label* statusLabel = nullptr;
    CMeasurementCtrlIR* row = nullptr;

    JUCE_DECLARE_NON_COPYABLE (CCtrlPanelIR)
};
