#pragma once

#include "app/ChangeMessageHub.h"
#include "app/ISoundLevelMeterModel.h"
#include "ui/controlbar/panels/CClock.h"
#include "ui/controlbar/panels/CSoundLevelMeter.h"
#include "ui/controlbar/panels/ISoundLevelControl.h"

#include <map>

/** The SPL and clock area of a main window (186 x 82): either the input chooser ("CboInput")
    above the level readout, or the clock, as the window's sound level meter model says
    (its clock-visible flag); "connectionLabel" replaces all three while a message shows.

    The chooser lists "None" and, under a heading per input source that is not ignored, the
    source's channels that are not ignored; a choice is handed to the model in one batch, and
    the readout follows the model. Command 9001 "Toggle SPL/Clock" (key K) switches readout
    and clock while the area shows. A left click runs "SPL Config..." (8998), a right click
    offers "Toggle SPL". Message thread; change messages from other threads are posted here. */
class CSoundLevelCtrl : public ISoundLevelControl,
                        private juce::ComboBox::Listener,
                        private IChangeMessageListener,
                        private IDataModel::Listener
{
public:
    static constexpr juce::CommandID toggleSplClockCommand = 9001;

    explicit CSoundLevelCtrl (const juce::String& componentName);
    ~CSoundLevelCtrl() override;

    // ISoundLevelControl
    void setEngine (ISPLEngine* engine) override { meter.setEngine (engine); }
    void setCalibrationHandler (CalibrationHandler handler) override { meter.setCalibrationHandler (std::move (handler)); }
    void showMessage (const juce::String& text) override;
    void setSplTypeModel (IDataModel* model) override;
    void setModel (IDataModel* model) override;
    void toggleSplClock() override;
    bool isUnavailable() const override { return messageLabel.isVisible(); }

    /** Rebuilds the input chooser from the data manager's sources. */
    void fillInputChooser();

    CClock& getClock() noexcept { return clock; }
    CSoundLevelMeter& getMeter() noexcept { return meter; }
    juce::ComboBox& getInputChooser() noexcept { return inputChooser; }

    // juce::ApplicationCommandTarget
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override;
    bool perform (const InvocationInfo& info) override;

    void mouseUp (const juce::MouseEvent& event) override;
    void lookAndFeelChanged() override;

private:
    void comboBoxChanged (juce::ComboBox* box) override;
    void changeMessageReceived (const CChangeMsg& message) override;
    void modelChanged (IDataModel* model) override;
    void selectModelInput();

    CClock clock;
    CSoundLevelMeter meter;
    juce::ComboBox inputChooser { "CboInput" };
    juce::Label messageLabel { "connectionLabel", {} };
    std::map<int, juce::String> inputSources;   // chooser item id -> source name
    juce::String deviceName, channelName;
    int selectedItemId = -1;
    ISoundLevelMeterModel* model = nullptr;
};
