/*
 * Shows the controller's meters as table rows and writes each edit straight back to it; no copy of
 * the meter data is kept here. Text cells are painted from getCellText(), while device, channel
 * and metric cells hold combo boxes that refreshComponentForCell() makes, fills and tags with
 * their row. A choice arrives in comboBoxChanged(), which reads that tag. Names and calibrations
 * share one text editor: startEditing() places it and records the cell, and editingFinished()
 * stores the text and moves on to the next row.
 */
#include "ui/spl/BroadbandMeterTableList.h"

namespace BroadbandMeter
{
namespace
{
constexpr const char* rowProperty = "RowIndex";
}

TableList::TableList (const juce::String& name, IController& c) : juce::TableListBox (name, nullptr), controller (c)
{
    editor.setListener (this);
    setModel (this);
    auto& header = getHeader();
    setHeaderHeight (26);
    const std::pair<const char*, int> columns[] { { "Meter", 40 }, { "Name", 170 }, { "Device", 170 },
                                                  { "Channel", 170 }, { "Calibrate", 60 }, { "Type", 139 } };
    // Ids are handed out in array order from meterColumn (1), so the array must follow the order
    // of ColumnIds: "Calibrate" is fifth and gets 5, which is calibrateColumn.
    int id = meterColumn;
    for (auto [title, width] : columns)
        header.addColumn (title, id++, width, 30, -1, juce::TableHeaderComponent::visible);
    for (auto* device : controller.getDeviceDataArray())
        device->addListener (this);
}

TableList::~TableList()
{
    for (auto* device : controller.getDeviceDataArray())
        device->removeListener (this);
    editor.endEdit();
}

int TableList::getNumRows()
{
    return controller.getNumMeters();
}

void TableList::paintRowBackground (juce::Graphics& g, int row, int, int, bool selected)
{
    g.fillAll (juce::Colour (selected ? 0xffadd8e6 : row % 2 == 0 ? 0xffffffff : 0xffeeeeee));
}

juce::String TableList::getCellText (int row, int columnId) const
{
    switch (columnId)
    {
        case meterColumn:     return juce::String (row + 1) + "  ";
        case nameColumn:      return controller.getMeterName (row);
        case calibrateColumn: return juce::String (controller.getMeterCalibrationOffset (row), 2);
        default:              return {};
    }
}

void TableList::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool)
{
    if (columnId != meterColumn && columnId != nameColumn && columnId != calibrateColumn)
        return;
    g.setColour (juce::Colours::black);
    g.setFont (juce::Font ((float) height * 0.6f));
    const auto justification = columnId == nameColumn ? juce::Justification::centredLeft : juce::Justification::centredRight;
    g.drawText (getCellText (row, columnId), 2, 0, width - 4, height, justification, true);
}

// The table hands over ownership of existing: it must be returned or deleted here. A component of
// another kind, or none at all, fails the cast and is replaced; a fitting one is reused and filled
// again.
juce::Component* TableList::refreshComponentForCell (int row, int columnId, bool, juce::Component* existing)
{
    if (columnId == deviceColumn || columnId == channelColumn)
    {
        auto* container = dynamic_cast<ComboBoxContainer*> (existing);
        if (container == nullptr)
        {
            delete existing;
            container = new ComboBoxContainer (columnId == deviceColumn ? "Device" : "Channel");
            container->getComboBox().addListener (this);
        }
        auto& box = container->getComboBox();
        // Set on each refresh, not just on creation, because a reused box may now stand in another
        // row; comboBoxChanged() finds the meter by this number.
        box.getProperties().set (rowProperty, row);
        const int deviceId = controller.getMeterDevice (row);
        if (columnId == channelColumn)
        {
            fillChannels (row, deviceId, box);
            return container;
        }
        box.clear (juce::dontSendNotification);
        auto& devices = controller.getDeviceDataArray();
        for (auto* device : devices)
            if (device->isAvailable())
                box.addItem (device->getName(), device->getId());
        // A meter may sit on a device that is not available now. Its name is added as a disabled
        // item, so the cell still shows it but the user cannot pick it.
        if (box.indexOfItemId (deviceId) < 0)
            if (auto* device = devices.findById (deviceId))
                box.addItem (device->getName(), deviceId), box.setItemEnabled (deviceId, false);
        box.setSelectedId (deviceId, juce::dontSendNotification);
        return container;
    }
    if (columnId == typeColumn)
    {
        auto* container = dynamic_cast<TypeComboBoxContainer*> (existing);
        if (container == nullptr)
        {
            delete existing;
            container = new TypeComboBoxContainer (controller.getEngine());
            container->getComboBox().addListener (this);
        }
        auto& box = container->getComboBox();
        box.getProperties().set (rowProperty, row);
        box.refreshItems (controller.getMeterCalibrationOffset (row) > 0.0f);
        if (box.getSelectedId() == 0)
            box.setSelectedItemIndex (0, juce::dontSendNotification);
        box.setSelectedId (controller.getMeterMetric (row), juce::dontSendNotification);
        return container;
    }
    delete existing;
    return nullptr;
}

// Lists the device's flagged channels under the id channel index + 1, since a ComboBox uses id 0
// for no selection: channel 0 gets id 1. An unknown device leaves the box empty. Changes are made
// without notification, or filling the box would come back as a user's choice.
void TableList::fillChannels (int row, int deviceId, juce::ComboBox& box)
{
    box.clear (juce::dontSendNotification);
    auto* device = controller.getDeviceDataArray().findById (deviceId);
    if (device == nullptr)
        return;
    for (int position = 0; position < device->getNumChannels(); ++position)
    {
        if (! device->getChannelFlag (position))
            continue;
        const int id = device->getChannelIndex (position) + 1;
        box.addItem (device->getChannelName (position), id);
        box.setItemEnabled (id, device->isAvailable());
    }
    const int channel = controller.getMeterChannel (row);
    if (channel < 0)
        return;
    // The meter's channel is not among the flagged ones: it is added disabled to keep the
    // selection visible, named by the device if that still has the channel, otherwise by the
    // controller.
    if (box.indexOfItemId (channel + 1) < 0)
    {
        const int position = device->findPosition (channel);
        box.addItem (position >= 0 ? device->getChannelName (position) : controller.getMeterChannelName (row), channel + 1);
        box.setItemEnabled (channel + 1, false);
    }
    box.setSelectedId (channel + 1, juce::dontSendNotification);
}

void TableList::refreshTypeItems()
{
    for (int row = 0; row < getNumRows(); ++row)
        if (auto* container = dynamic_cast<TypeComboBoxContainer*> (getCellComponent (typeColumn, row)))
            container->getComboBox().refreshItems (controller.getMeterCalibrationOffset (row) > 0.0f);
}

bool TableList::isCalibratedDevice (int row) const
{
    auto* device = controller.getDeviceDataArray().findById (controller.getMeterDevice (row));
    return device != nullptr && device->isCalibrated();
}

void TableList::cellClicked (int row, int columnId, const juce::MouseEvent&)
{
    // A click abandons an open edit: endEdit() stores nothing, unlike Return.
    if (editor.isOpen())
        editor.endEdit();
    if (columnId == calibrateColumn && isCalibratedDevice (row))
        return;
    startEditing (row, columnId);
}

void TableList::startEditing (int row, int columnId)
{
    juce::String text;
    if (columnId == nameColumn)
    {
        // Lifts the digits-only limit that an earlier calibration edit may have left on the shared
        // editor.
        editor.setInputRestrictions (0);
        text = controller.getMeterName (row);
    }
    else if (columnId == calibrateColumn)
    {
        if (controller.isMeterChannelMarked (row))
            return;
        editor.setInputRestrictions (0, "0123456789.");
        text = juce::String (controller.getMeterCalibrationOffset (row), 2);
    }
    // The text stays empty for columns without in-place editing and for a meter without a name;
    // the editor is not opened then.
    if (text.isEmpty())
        return;

    editor.setText (text, true);
    editor.setEditingCell (row, columnId);
    if (editor.getParentComponent() != this)
        addChildComponent (editor);
    editor.setBounds (getLocalArea (this, getCellPosition (columnId, row, true)));
    editor.setScrollbarsShown (false);
    editor.setVisible (true);
    editor.selectAll();
    editor.toFront (false);
    editor.grabKeyboardFocus();
}

void TableList::editingFinished (TableTextEditor& e)
{
    const int row = e.getEditingRow(), columnId = e.getEditingColumn();
    if (row < 0)
        return;
    const auto text = e.getText();
    if (columnId == nameColumn && text.isNotEmpty() && text != controller.getMeterName (row))
        controller.setMeterName (row, text, true);
    if (columnId == calibrateColumn)
    {
        // An emptied cell or a lone point is no offset: storing 0 would erase the channel's
        // calibration and stop its logging.
        if (text.containsAnyOf ("0123456789"))
            controller.setMeterCalibrationOffset (row, text.getFloatValue());
    }
    updateContent();
    repaint();

    // Return walks down the column. Calibration rows whose device has its own calibration are
    // passed over: from row 0, with row 1 on such a device, the editor goes to row 2. After the
    // last row it closes.
    int next = row + 1;
    while (columnId == calibrateColumn && next < getNumRows() && isCalibratedDevice (next))
        ++next;
    if (next < getNumRows())
        startEditing (next, columnId);
    else
        e.endEdit();
}

void TableList::selectedRowsChanged (int lastRowSelected)
{
    if (listener != nullptr)
        listener->rowSelected (lastRowSelected);
}

void TableList::comboBoxChanged (juce::ComboBox* box)
{
    const auto property = box->getProperties()[rowProperty];
    if (property.isVoid() || (int) property < 0)
        return;
    const int row = property;
    if (auto* type = dynamic_cast<SPLTypeComboBox*> (box))
    {
        controller.setMeterMetric (row, type->getSelectedId(), true);
        return;
    }
    if (box->getName() == "Device")
    {
        controller.setMeterDevice (row, box->getSelectedId(), true);
        // The channels belong to the device, so the row's channel box is refilled from the device
        // the controller now reports, not from the id just picked.
        if (auto* channels = dynamic_cast<ComboBoxContainer*> (getCellComponent (channelColumn, row)))
            fillChannels (row, controller.getMeterDevice (row), channels->getComboBox());
    }
    else if (box->getName() == "Channel")
    {
        controller.setMeterChannel (row, box->getSelectedId() - 1, true);
    }
    repaintRow (row);
    updateContent();
}

void TableList::calibrationOffsetChanged (DeviceData& device, int position)
{
    // The position is a place in the device's list, while meters store the channel index, so it is
    // translated first. Several meters may watch the same channel, hence no early exit.
    // updateContent() then refreshes the metric boxes, whose items depend on the calibration being
    // above 0.
    const int channel = device.getChannelIndex (position);
    for (int row = 0; row < getNumRows(); ++row)
        if (controller.getMeterDevice (row) == device.getId() && controller.getMeterChannel (row) == channel)
            repaintRow (row);
    updateContent();
}
}
