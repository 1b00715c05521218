#pragma once

#include "app/ChangeMessageHub.h"
#include "app/IDataModel.h"
#include "app/ISoundLevelMeterModel.h"
#include "spl/ISPLEngine.h"
#include "spl/ISPLMeterModel.h"
#include "ui/widgets/BubbleMessageTrigger.h"
#include "ui/widgets/FullnessComponent.h"
#include "ui/widgets/SPLTypeComboBox.h"
#include "ui/controlbar/panels/MaxButton.h"

#include <array>
#include <functional>
#include <memory>

/** The level readout of the SPL and clock area ("Meter"): one input channel's level in a
    bold 50-point number coloured by three alarm levels, the held maximum ("Max 93.4", or
    "OVERLOAD" for a second after the newest clip, with the red lamp), the Leq buffer bar
    with its hover text, and the metric chooser.

    The input and the metric come from the window's sound level meter model; the alarm levels
    (red, yellow, green; 180 dB each until given) from the SPL meter model. While an input of a
    present device is chosen the readout meters it through the SPL engine and reads it every
    125 ms. A left click runs "SPL Config..." (8998); a right click offers "Toggle Clock",
    and with an input "Reset Leq Buffers for this Input" and "Calibrate".

    Message thread only: the engine is read on the timer, and change messages that arrive on
    another thread are posted here first. */
class CSoundLevelMeter : public juce::Component,
                         private juce::Timer,
                         private IChangeMessageListener,
                         private juce::ComboBox::Listener,
                         private juce::Button::Listener,
                         private IDataModel::Listener,
                         private ISPLEngine::Listener,
                         private BubbleMessageTrigger::Delegate
{
public:
    using Clock = std::function<juce::int64()>;
    using CalibrationHandler = std::function<void (const juce::String& sourceName, const juce::String& channelName)>;

    static constexpr int refreshMilliseconds = 125;
    static constexpr juce::int64 overloadMilliseconds = 1000;
    static constexpr float noValue = -99999.0f;
    static constexpr int defaultAlarmLevel = 180;
    static constexpr juce::uint32 red = 0xffea0012, yellow = 0xffffff00, green = 0xff009934;
    static constexpr juce::CommandID splConfigCommand = 8998;

    CSoundLevelMeter();
    ~CSoundLevelMeter() override;

    /** Not owned; null leaves the readout without values. */
    void setEngine (ISPLEngine* engine);
    /** The window's sound level meter model (not owned): its input and metric. */
    void setModel (ISoundLevelMeterModel* model);
    /** The SPL meter model (not owned) whose red, yellow and green limits are the alarm levels. */
    void setAlarmModel (ISPLMeterModel* model);
    /** Makes the metric chooser for the model once (needs the engine). */
    void setSplTypeModel (ISoundLevelMeterModel* model);
    void setCalibrationHandler (CalibrationHandler handler) { calibrate = std::move (handler); }
    /** Tests: the time in ms (default: the system clock). */
    void setClock (Clock clock) { now = std::move (clock); }

    /** Stops metering the old input; meters the source's channel (a device input channel)
        when the source exists, is not ignored and its device is present. */
    void setInput (const juce::String& sourceName, int channelIndex);
    bool isMetering() const { return isTimerRunning(); }
    /** One poll of the engine, as the timer runs it. */
    void refresh();

    // What the readout shows (tests).
    juce::String getLevelText() const;
    /** "OVERLOAD" during an overload, else "Max " and the maximum (0.0 for none). */
    juce::String getMaximumText() const;
    juce::Colour getLevelColour() const noexcept { return levelColour; }
    MaxButton& getMaxButton() noexcept { return maxButton; }
    FullnessComponent& getFullness() noexcept { return fullness; }
    SPLTypeComboBox* getSplTypeChooser() noexcept { return splTypeChooser.get(); }
    juce::String getBubbleText() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseUp (const juce::MouseEvent& event) override;
    void lookAndFeelChanged() override;

private:
    void timerCallback() override { refresh(); }
    void changeMessageReceived (const CChangeMsg& message) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void buttonClicked (juce::Button* button) override;
    void modelChanged (IDataModel* model) override;
    void leqTimeChanged() override;
    void maximumReset (int deviceId, int channel, int metricId) override;

    bool hasInput() const noexcept { return device != -1 && channelIndex >= 0; }
    void stopMetering();
    /** A new record of the model's metric, metering it when an input is chosen. */
    void replaceRecord();
    /** No maximum, no overload, the clip seen so far taken as old. */
    void clearCounters();
    void refreshTypeChooser();
    void readAlarmLevels();
    void setOverloadState (bool overload);
    void setLeqState (bool leq);
    void showMenu();

    ISPLEngine* engine = nullptr;
    ISoundLevelMeterModel* model = nullptr;
    ISoundLevelMeterModel* typeModel = nullptr;
    ISPLMeterModel* alarmModel = nullptr;
    CalibrationHandler calibrate;
    Clock now;

    FullnessComponent fullness;
    BubbleMessageTrigger bubbleTrigger { *this };
    MaxButton maxButton;
    std::unique_ptr<SPLTypeComboBox> splTypeChooser;
    juce::Font levelFont { 50.0f, juce::Font::bold };
    juce::Colour textColour, levelColour;

    juce::String deviceName;        // the source's name
    int channelIndex = -1;          // device input channel
    int device = -1;                // the source id the engine knows the device by
    std::unique_ptr<ISPLMetric> data;
    float level = noValue, maximum = noValue;
    juce::int64 overloadTime = 0;   // ms of the newest clip while "OVERLOAD" shows; 0 for none
    juce::int64 lastClip = 0;
    bool overloadState = false, leqState = true;
    std::array<int, 3> alarmLevels { defaultAlarmLevel, defaultAlarmLevel, defaultAlarmLevel };
};
