/*
 * Connects one alarm to a chain of controls in which each choice affects the next: the device
 * decides the channels listed, and the channel decides what the type box offers. refresh fills the
 * lists and showAlarm puts the alarm's values into the controls; the listener callbacks carry
 * changes back to the alarm. Selections made with dontSendNotification do not come back as
 * changes, while those sent with sendNotificationAsync are stored later by comboBoxChanged, which
 * reads whatever is selected by then.
 */
#include "ui/spl/BroadbandMeterAlarmGroup.h"

#include "spl/ISPLMetric.h"

namespace BroadbandMeter
{
AlarmGroup::AlarmGroup (IController& c, int alarmIndex)
    : juce::GroupComponent (alarmIndex == 0 ? "Alarm 1" : "Alarm 2", alarmIndex == 0 ? "Alarm 1" : "Alarm 2"),
      controller (c), index (alarmIndex), typeBox (c.getEngine())
{
    addAndMakeVisible (activeToggle);
    activeToggle.addListener (this);
    const std::pair<juce::Label*, juce::Component*> rows[] { { &deviceLabel, &deviceBox }, { &channelLabel, &channelBox },
                                                             { &typeLabel, &typeBox }, { &levelLabel, &levelEditor },
                                                             { &durationLabel, &durationEditor } };
    for (auto [label, control] : rows)
    {
        addAndMakeVisible (*control);
        addAndMakeVisible (*label);
        label->attachToComponent (control, true);
    }
    for (auto* box : { &deviceBox, &channelBox, (juce::ComboBox*) &typeBox })
        box->addListener (this);
    for (auto* editor : { &levelEditor, &durationEditor })
    {
        // A length of 0 means no limit on the length. With digits only, no minus sign can be
        // typed.
        editor->setInputRestrictions (0, "0123456789");
        editor->addListener (this);
    }

    // Listens to the array for devices that come later and to each device already in it.
    auto& devices = controller.getDeviceDataArray();
    devices.addListener (this);
    for (auto* device : devices)
        device->addListener (this);
    refresh();
    controller.getEngine().addListener (this);
}

AlarmGroup::~AlarmGroup()
{
    // The engine, the array and the devices call this object through its listener bases, so every
    // registration has to end before it is gone.
    controller.getEngine().removeListener (this);
    auto& devices = controller.getDeviceDataArray();
    devices.removeListener (this);
    for (auto* device : devices)
        device->removeListener (this);
}

ISPLAlarm* AlarmGroup::getAlarm() const
{
    return controller.getEngine().getAlarm (index);
}

void AlarmGroup::refresh()
{
    // The device list must be filled first, because showAlarm picks from its items and fills the
    // channels again when it selects another device.
    fillDevices();
    fillChannels();
    showAlarm();
}

void AlarmGroup::resized()
{
    activeToggle.setBounds (20, 22, 100, 22);
    // The labels sit to the left of their boxes, so x leaves room for the channel label's text
    // plus 30 pixels.
    const int x = channelLabel.getFont().getStringWidth (channelLabel.getText()) + 30;
    // The toggle ends at y 44, which puts the two boxes at 54 and 86, level with the editors on
    // the right.
    deviceBox.setBounds (x, activeToggle.getBottom() + 10, 120, 22);
    channelBox.setBounds (x, activeToggle.getBottom() + 42, 120, 22);
    typeBox.setBounds (getWidth() - 140, 22, 120, 22);
    levelEditor.setBounds (getWidth() - 55, 54, 35, 22);
    durationEditor.setBounds (getWidth() - 55, 86, 35, 22);
}

void AlarmGroup::fillDevices()
{
    deviceBox.clear (juce::dontSendNotification);
    for (auto* device : controller.getDeviceDataArray())
    {
        if (! device->isAvailable())
            continue;
        // One channel with a value above 0 is enough to list the device, and the break keeps it
        // from being added once per channel.
        for (int position = 0; position < device->getNumChannels(); ++position)
            if (device->getChannelValue (position) > 0.0f)
            {
                deviceBox.addItem (device->getName(), device->getId());
                break;
            }
    }
}

void AlarmGroup::fillChannels()
{
    channelBox.clear (juce::dontSendNotification);
    auto* device = controller.getDeviceDataArray().findById (deviceBox.getSelectedId());
    if (device == nullptr)
        return;
    for (int position = 0; position < device->getNumChannels(); ++position)
    {
        // Only channels whose flag is set and whose value is above 0 are offered.
        if (! device->getChannelFlag (position) || device->getChannelValue (position) <= 0.0f)
            continue;
        // A combo box uses id 0 for "nothing selected", so the ids are positions plus 1: position
        // 0 has id 1.
        const int id = position + 1;
        channelBox.addItem (device->getChannelName (position), id);
        channelBox.setItemEnabled (id, device->isAvailable());
    }
    // The change is posted, not sent at once, so a caller can still select another channel before
    // comboBoxChanged runs.
    if (device->getNumChannels() > 0)
        channelBox.setSelectedId (1, juce::sendNotificationAsync);
}

void AlarmGroup::setControlsEnabled (bool enabled)
{
    for (juce::Component* control : { (juce::Component*) &deviceLabel, (juce::Component*) &deviceBox, (juce::Component*) &channelLabel,
                                       (juce::Component*) &channelBox, (juce::Component*) &typeLabel, (juce::Component*) &typeBox,
                                       (juce::Component*) &levelLabel, (juce::Component*) &levelEditor,
                                       (juce::Component*) &durationLabel, (juce::Component*) &durationEditor })
        control->setEnabled (enabled);
}

void AlarmGroup::showAlarm()
{
    auto* alarm = getAlarm();
    if (alarm == nullptr)
        return;
    activeToggle.setToggleState (alarm->isActive(), juce::dontSendNotification);
    activeToggle.setEnabled (isEnabled());
    setControlsEnabled (alarm->isActive() && isEnabled());

    refreshTypeItems();
    // Metric id 0 means the alarm has none yet. The default depends on the alarm's index, and the
    // posted change lets comboBoxChanged store it; a metric already stored is selected silently.
    const int metric = alarm->getMetricId() != 0 ? alarm->getMetricId()
                                                 : (index == 0 ? SPLMetricId::splASlow : SPLMetricId::splCSlow);
    typeBox.setSelectedId (metric, alarm->getMetricId() != 0 ? juce::dontSendNotification : juce::sendNotificationAsync);
    levelEditor.setText (juce::String (alarm->getLevel()), false);
    durationEditor.setText (juce::String (alarm->getDuration()), false);

    auto& devices = controller.getDeviceDataArray();
    // Device id 0 means no device was chosen yet. The first one listed is written to the alarm
    // directly, since the silent selection below does not reach comboBoxChanged.
    if (alarm->getDeviceId() == 0 && deviceBox.getNumItems() > 0)
    {
        alarm->setDeviceId (deviceBox.getItemId (0));
        deviceBox.setSelectedId (alarm->getDeviceId(), juce::dontSendNotification);
        fillChannels();
    }
    // The alarm may name a device that fillDevices left out, such as one that is unavailable. It
    // is added as a disabled item, so the setting is still shown but cannot be picked anew.
    if (deviceBox.indexOfItemId (alarm->getDeviceId()) < 0)
        if (auto* device = devices.findById (alarm->getDeviceId()))
        {
            deviceBox.addItem (device->getName(), device->getId());
            deviceBox.setItemEnabled (device->getId(), false);
        }
    if (deviceBox.getSelectedId() != alarm->getDeviceId())
    {
        deviceBox.setSelectedId (alarm->getDeviceId(), juce::dontSendNotification);
        fillChannels();
    }

    // A negative index means no channel was chosen yet. The first listed item is taken and its id
    // turned back into a position: id 3 gives index 2.
    if (alarm->getChannelIndex() < 0 && channelBox.getNumItems() > 0)
        alarm->setChannelIndex (channelBox.getItemId (0) - 1);
    const int channelId = alarm->getChannelIndex() + 1;
    // As with the device, a channel missing from the list is shown as a disabled item.
    if (channelId > 0 && channelBox.indexOfItemId (channelId) < 0)
        if (auto* device = devices.findById (alarm->getDeviceId()))
        {
            channelBox.addItem (device->getChannelName (alarm->getChannelIndex()), channelId);
            channelBox.setItemEnabled (channelId, false);
        }
    // The list's posted choice of its first channel then reads this selection.
    channelBox.setSelectedId (channelId, juce::dontSendNotification);
}

void AlarmGroup::refreshTypeItems()
{
    auto* device = controller.getDeviceDataArray().findById (deviceBox.getSelectedId());
    const int position = channelBox.getSelectedId() - 1;
    // The flag is also false when no device is selected, and the null check keeps the device from
    // being read then.
    typeBox.refreshItems (device != nullptr && device->getChannelValue (position) > 0.0f);
}

void AlarmGroup::buttonClicked (juce::Button* button)
{
    if (button != &activeToggle)
        return;
    if (auto* alarm = getAlarm())
        alarm->setActive (activeToggle.getToggleState());
    setControlsEnabled (activeToggle.getToggleState() && isEnabled());
}

void AlarmGroup::comboBoxChanged (juce::ComboBox* box)
{
    auto* alarm = getAlarm();
    if (alarm == nullptr)
        return;
    if (box == &deviceBox)
    {
        alarm->setDeviceId (deviceBox.getSelectedId());
        fillChannels();
        // Keeps the alarm's channel position across a change of device and replaces the first
        // channel chosen by fillChannels. Index 2 selects id 3, while -1 and 0 both select id 1.
        const int channel = alarm->getChannelIndex();
        channelBox.setSelectedId (channel < 1 ? 1 : channel + 1, juce::sendNotificationAsync);
    }
    else if (box == &channelBox)
    {
        // The id is 0 when the selected id has no item, for example id 1 when the first channel is
        // not listed. The alarm then keeps its channel.
        if (channelBox.getSelectedId() == 0)
            return;
        alarm->setChannelIndex (channelBox.getSelectedId() - 1);
        refreshTypeItems();
    }
    else if (box == &typeBox)
    {
        alarm->setMetricId (typeBox.getSelectedId());
    }
}

void AlarmGroup::applyEditor (juce::TextEditor& editor)
{
    auto* alarm = getAlarm();
    if (alarm == nullptr)
        return;
    const bool isLevel = &editor == &levelEditor;
    const int value = editor.getText().getIntValue();
    // Empty text and "0" both read as 0 and leave the alarm's value alone.
    if (value != 0)
    {
        if (isLevel)
            alarm->setLevel (value);
        else
            alarm->setDuration (value);
    }
    // The editor ends up with what the alarm holds, so a cleared field gets its old value back and
    // "007" becomes "7" once 7 is stored.
    const int stored = isLevel ? alarm->getLevel() : alarm->getDuration();
    if (editor.getText() != juce::String (stored))
        editor.setText (juce::String (stored), false);
}

void AlarmGroup::calibrationOffsetChanged (DeviceData& device, int position)
{
    // A change to the channel on show affects only the type items, so the lists and selections are
    // left alone.
    if (device.getId() == deviceBox.getSelectedId() && position == channelBox.getSelectedId() - 1)
        refreshTypeItems();
    else
        refillWhileEmpty();
}

void AlarmGroup::refillWhileEmpty()
{
    // Lets the first device that becomes usable appear and be given to an alarm without one. Once
    // the list has an item, such changes no longer rebuild it.
    if (deviceBox.getNumItems() == 0)
        refresh();
}
}
