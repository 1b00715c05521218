#pragma once

#include "ui/audio/AlertingComboBox.h"
#include "ui/audio/LookAndFeelSliderOld.h"
#include "engine/CSoundLevelSPL.h"
#include "engine/ISoundLevelListener.h"
#include "ui/configurator/CNewMicDlg.h"
#include "ui/controlbar/dialogs/CCalibrationProgressDlg.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>

class CMeterCtrl;
class IIODevice;
class ISPLEngine;
class ISPLMetric;
class SourceRecord;

/** "Amplitude Calibration": calibrates one input channel of an input source. It meters the
    channel live (Slow) on a bar meter, lets the user type the calibration offset (dB) or, for
    a source whose USB interface reports its gain, a microphone sensitivity (mV/Pa) from which
    the offset follows, choose a microphone of the list, calibrate against a 94 dB calibrator
    in "Calibration Progress", store a new microphone, and set the interface's gain and 48 V
    phantom power. Offsets reach the channel through the calibration-offset command.

    A factory-calibrated source (the 10EaZy meter) takes no typed offset and shows its own
    level ("SPL Value", read from the SPL engine every 125 ms) instead of the microphone and
    sensitivity rows.

    Offset from sensitivity s, with the channel's reported gain g (dB) and full scale F (mV):
    o = 20 log10 (1.4142 F / s) + 94 - g; back again s = 1.4142 F / 10^((g + o - 94) / 20),
    0 for an offset of 0. Numbers are written and read with a dot whatever the locale.

    Open it with showCalibrationDialog. Message thread, but for the level callback (the meter's
    thread), which only stores the latest level. */
class CCalibrationDlg : public juce::DialogWindow,
                        private juce::Button::Listener,
                        private juce::ComboBox::Listener,
                        private juce::Slider::Listener,
                        private ISoundLevelListener,
                        private juce::MultiTimer,
                        private juce::TextEditor::Listener,
                        private AlertingComboBox::AlertListener,
                        private CNewMicDlg::Listener,
                        private CCalibrationProgressDlg::CalibrationSource
{
public:
    /** engine may be null (no SPL value then); the device (source) and channel names choose
        the first selection, else the first entries. */
    CCalibrationDlg (ISPLEngine* engine, const juce::String& sourceName, const juce::String& channelName);
    ~CCalibrationDlg() override;

    /** The close button and Escape close with 1 without applying the editors. */
    void closeButtonPressed() override;
    bool escapeKeyPressed() override;

    /** A control by its component name ("CboDevice", "TxtSens", "Calibrate", "gain slider", ...). */
    juce::Component* findControl (const juce::String& name) const;
    /** The label of the SPL value, while the source is factory-calibrated. */
    juce::Label* getSplValueLabel() const noexcept { return splValueLabel.get(); }
    /** The open progress dialog, or null. */
    CCalibrationProgressDlg* getProgressDialog() const noexcept { return progressDialog.getComponent(); }
    CMeterCtrl& getMeter() const noexcept { return *meter; }

    static inline const juce::String windowTitle { "Amplitude Calibration" };
    static inline const juce::String noMicrophone { "None" };
    static inline const juce::String notApplicable { "NA" };

private:
    class Content;

    void buildContent();
    void fillChannels();
    void fillMicrophones();
    void selectSource();
    void updateControls();
    void updateGainControls();
    void deriveFromSensitivity();
    void deriveFromOffset();
    void applyOffset();
    /** False when the user answers that the microphone must be set first. */
    bool confirmMicrophone();
    void releaseFactoryReading();
    void calibrate();
    void calibrationFinished (int result, float measuredOffset, float measuredSensitivity);

    void showOffsetAndSensitivity (float offset, float sensitivity);
    juce::TextEditor& editor (const char* name) const;
    juce::ComboBox& box (const char* name) const;
    SourceRecord* findSource() const;
    IIODevice* findInterface() const;
    float readEditor (const juce::TextEditor& editor) const;
    static juce::String sensitivityText (float sensitivity);

    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void sliderValueChanged (juce::Slider*) override;
    void soundLevel (const juce::String& deviceName, int channel, float levelDb, bool clipped) override;
    void timerCallback (int timerId) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    bool popupRequested (AlertingComboBox& box) override;
    void microphoneCreated (const juce::String& name, float sensitivity) override;

    float getChannelVoltage() override;
    float getChannelGain() override;
    float getMeasuredLevel() override;
    bool hasFactoryCalibration() override;
    float getFactoryCalibration() override;

    /** The SPL engine's own reading of a factory-calibrated channel. */
    struct FactoryReading
    {
        int deviceId = 0;
        int channel = 0;
        std::unique_ptr<ISPLMetric> metric;
    };

    ISPLEngine* const splEngine;
    const juce::String initialChannelName;
    juce::String sourceName;
    juce::String deviceName;        // the device the meter listens to; empty when none is open
    std::atomic<int> channelIndex { -1 };
    int listenerId = -1;
    CSoundLevelSPL levelMeter;
    LookAndFeelSliderOld sliderLook;
    juce::String openedBox;
    std::unique_ptr<FactoryReading> factoryReading;
    std::unique_ptr<juce::Label> splValueLabel;
    std::atomic<float> currentLevel { -9999.0f };

    std::unique_ptr<Content> content;
    CMeterCtrl* meter = nullptr;    // owned by the content
    juce::Slider* gainSlider = nullptr;
    juce::TextButton* phantomButton = nullptr;
    juce::Component::SafePointer<CCalibrationProgressDlg> progressDialog;

    enum { levelTimerId = 0, splValueTimerId = 1 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CCalibrationDlg)
};

/** Opens "Amplitude Calibration" modally for that source (device) and channel, centred; it is
    deleted when dismissed and onClosed (may be empty) gets its result. */
void showCalibrationDialog (ISPLEngine* engine, const juce::String& sourceName, const juce::String& channelName,
                            std::function<void (int)> onClosed);
