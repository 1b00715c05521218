/*
 * Declares an editor that listens to its own controls, to the engine and to the devices. Changes
 * in the controls are written to the alarm, while engine and device callbacks refresh the lists.
 * The alarm is looked up by index at each use, not held. The controller must outlive the group,
 * whose destructor unregisters through it.
 */
#pragma once

#include "spl/BroadbandMeterIController.h"
#include "spl/ISPLAlarm.h"
#include "ui/widgets/GrayingTextEditor.h"
#include "ui/widgets/SPLTypeComboBox.h"

namespace BroadbandMeter
{
/** The editor of one of the engine's two level alarms: on/off, the calibrated device and
    channel, the metric, the level (dB) and the duration (s). Every change goes to the alarm at
    once. Message thread only. */
class AlarmGroup : public juce::GroupComponent,
                   private juce::Button::Listener,
                   private juce::ComboBox::Listener,
                   private juce::TextEditor::Listener,
                   private ISPLEngine::Listener,
                   private DeviceDataArray::Listener,
                   private DeviceData::Listener
{
public:
    /** Index 0 is "Alarm 1", index 1 "Alarm 2". */
    AlarmGroup (IController& controller, int alarmIndex);
    ~AlarmGroup() override;

    /** The device list, then the channel list, then the alarm's values. */
    void refresh();

    juce::ToggleButton& getActiveToggle() noexcept { return activeToggle; }
    juce::ComboBox& getDeviceBox() noexcept { return deviceBox; }
    juce::ComboBox& getChannelBox() noexcept { return channelBox; }
    SPLTypeComboBox& getTypeBox() noexcept { return typeBox; }
    juce::TextEditor& getLevelEditor() noexcept { return levelEditor; }
    juce::TextEditor& getDurationEditor() noexcept { return durationEditor; }

    void resized() override;
    /* Goes through showAlarm because the controls depend on both the group's enablement and the
       alarm's active state. */
    void enablementChanged() override { showAlarm(); }

private:
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    /* A number is applied on Return or when the editor loses focus, so a half-typed one is not
       stored at each key. */
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override { applyEditor (editor); }
    void textEditorFocusLost (juce::TextEditor& editor) override { applyEditor (editor); }
    void leqTimeChanged() override { refreshTypeItems(); }
    void deviceAdded (DeviceData& device) override { device.addListener (this); }
    /* The destructor's loop reaches only devices still in the array, so a device leaving it is let
       go here. */
    void deviceRemoved (DeviceData& device) override { device.removeListener (this); }
    void calibrationOffsetChanged (DeviceData& device, int position) override;
    void channelRenamed (DeviceData&, int) override { refillWhileEmpty(); }
    void channelEnabledChanged (DeviceData&, int) override { refillWhileEmpty(); }
    void deviceRenamed (DeviceData&) override { refillWhileEmpty(); }

    /* Can be null, so callers check the result before using it. */
    ISPLAlarm* getAlarm() const;
    void fillDevices();
    void fillChannels();
    /* Works in both directions: it shows the alarm's values, and a missing metric, device or
       channel gets a default that is stored in the alarm. */
    void showAlarm();
    void refreshTypeItems();
    /* Leaves out the toggle, which has to stay usable for an inactive alarm to be switched on. */
    void setControlsEnabled (bool enabled);
    /* Serves both editors and tells them apart by address. */
    void applyEditor (juce::TextEditor& editor);
    void refillWhileEmpty();

    IController& controller;
    const int index;
    juce::ToggleButton activeToggle { "Alarm Active" };
    juce::Label deviceLabel { "Device", "Device:" }, channelLabel { "Channel", "Channel:" },
        typeLabel { "Type/Weight", "Type/Weight:" }, levelLabel { "Alarm Level", "Alarm Level (dB):" },
        durationLabel { "Alarm Duration", "Duration (sec):" };
    juce::ComboBox deviceBox, channelBox;
    SPLTypeComboBox typeBox;
    GrayingTextEditor levelEditor { "Alarm Level Editor" }, durationEditor { "Alarm Duration Editor" };
};
}
