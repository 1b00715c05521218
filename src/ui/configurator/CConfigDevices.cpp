/*
 * Shows the input or output devices in a table where a device can be switched on or off, renamed
 * or removed, and carries each change into the data manager's records. Three parallel arrays
 * (device name, friendly name, disabled flag) mirror those records, and the row number is the
 * shared index into them. An edit changes the arrays first, then commitDeviceRow writes the row to
 * its record and applies it. The listener hears of a rename right after that, but of a switch only
 * when a short timer has run out. Selection passes through selectedRowsChanged, which keeps
 * selectedRow on a row that has a device.
 */
#include "ui/configurator/CConfigDevices.h"

#include "app/ConfigKeys.h"
#include "app/ConfigStore.h"
#include "app/Localiser.h"
#include "audio/SignalGeneratorEngine.h"
#include "data/CDataMgr.h"
#include "ui/configurator/DeviceTableCells.h"

namespace
{
CDataMgr& dataManager()
{
    return *CDataMgr::getInstance();
}
}

CConfigDevices::PendingToggle::PendingToggle (CConfigDevices& ownerTable, const juce::String& name, bool isEnabled)
    : owner (ownerTable), deviceName (name), enabled (isEnabled)
{
    startTimer (enableDelayMs);
}

void CConfigDevices::PendingToggle::timerCallback()
{
    // A juce::Timer repeats until stopped, and after the next call this object may no longer
    // exist, so the stop has to come first.
    stopTimer();
    owner.reportToggle (deviceName, enabled);   // may delete this timer
}

//==============================================================================
CConfigDevices::CConfigDevices (const juce::String& tableName, bool forInputs)
    : juce::Component (tableName), inputs (forInputs), table ("Table", this)
{
    auto& header = table.getHeader();
    // With the header menu off the user cannot hide columns. Below, each width is passed as the
    // initial, minimum and maximum width and the only flag is visible, so columns can be neither
    // resized, dragged nor sorted.
    header.setPopupMenuActive (false);
    table.setHeaderHeight (26);
    table.setColour (juce::ListBox::backgroundColourId, DeviceTableCells::rowColour);
    table.setOutlineThickness (1);
    const int flags = juce::TableHeaderComponent::visible;
    const std::tuple<const char*, int, int> columns[] { { "Use", useColumn, 30 },
                                                        { "API : Driver Name", deviceColumn, 234 },
                                                        { "Friendly Name", friendlyNameColumn, 194 },
                                                        { "Status", statusColumn, 40 } };
    for (const auto& [title, id, width] : columns)
        header.addColumn (title, id, width, width, width, flags);
    addAndMakeVisible (table);

    removeButton.setName ("Remove");
    removeButton.setSize (60, 19);
    removeButton.addListener (this);
    addAndMakeVisible (removeButton);

    CDAMgr::getInstance()->addListener (this);
    reloadDevices();
    // reloadDevices has just asked for row 0. If that device is switched off, the first enabled
    // one is selected instead; when none is enabled, row 0 stays.
    if (! isDeviceEnabled (0))
        for (int row = 1; row < getNumDevices(); ++row)
            if (isDeviceEnabled (row))
            {
                table.selectRow (row);
                break;
            }
}

CConfigDevices::~CConfigDevices()
{
    // Drops a report still waiting for its delay, so that the timer cannot call back into a table
    // that is being torn down.
    pendingToggle.reset();
    CDAMgr::getInstance()->removeListener (this);
}

void CConfigDevices::resized()
{
    // The 29 pixels hold the 19 pixel button and a gap of 10: at a height of 300 the table ends at
    // 271 and the button starts at 281. The content is updated afterwards because getNumRows works
    // out its count from the table.
    table.setBounds (0, 0, getWidth(), getHeight() - 29);
    removeButton.setTopLeftPosition (getWidth() - removeButton.getWidth(), getHeight() - removeButton.getHeight());
    table.updateContent();
}

//==============================================================================
juce::String CConfigDevices::getSelectedDeviceName() const
{
    // juce::StringArray returns an empty string for an index out of range, so with nothing
    // selected (-1) the result is empty.
    return deviceNames[selectedRow];
}

void CConfigDevices::selectDevice (const juce::String& deviceName)
{
    const int row = deviceNames.indexOf (deviceName);
    if (row >= 0)
        table.selectRow (row);
}

void CConfigDevices::reloadDevices()
{
    // Rebuilds the three arrays together, since a row number must mean the same device in each. A
    // friendly name is added only when its record is found, which is why the sizes are compared
    // before the rows are used.
    deviceNames.clear();
    friendlyNames.clear();
    disabled.clear();

    auto& manager = dataManager();
    juce::StringArray activeNames;
    if (inputs)
    {
        for (auto* source : manager.getSourceList())
        {
            deviceNames.add (source->getDeviceName());
            if (auto* record = manager.findSourceByDeviceName (source->getDeviceName()))
                friendlyNames.add (record->getName());
        }
        activeNames = manager.getSourceDeviceNames (false);
    }
    else
    {
        deviceNames = manager.getDestinationDeviceNames (true);
        for (const auto& name : deviceNames)
            if (auto* record = manager.findDestinationByDeviceName (name))
                friendlyNames.add (record->name);
        activeNames = manager.getDestinationDeviceNames (false);
    }
    // A record that went missing would misalign the rows: show none rather than wrong ones.
    if (friendlyNames.size() != deviceNames.size())
    {
        deviceNames.clear();
        friendlyNames.clear();
    }
    // The full list includes ignored devices and activeNames does not, so a device is disabled
    // exactly when its name is absent from activeNames. With devices A, B, C and active names A, C
    // the flags become false, true, false.
    for (const auto& name : deviceNames)
        disabled.add (! activeNames.contains (name));

    table.updateContent();
    // The old index may stand for another device in the new list, so it is forgotten before row 0
    // is requested. The button is then updated explicitly, which also covers an empty list, where
    // no row gets selected.
    selectedRow = -1;
    table.selectRow (0);
    updateRemoveButton();
    table.repaint();
}

//==============================================================================
void CConfigDevices::commitDeviceRow (int row)
{
    // Writes one row of the arrays into its record. The ignored flag is stored in either case, but
    // the name only if it differs and the manager accepts it as new; otherwise the record keeps
    // its present name.
    if (row < 0 || row >= getNumDevices() || friendlyNames[row].isEmpty())
        return;
    auto& manager = dataManager();
    const auto friendlyName = friendlyNames[row];
    if (inputs)
    {
        auto* source = manager.findSourceByDeviceName (deviceNames[row]);
        if (source == nullptr)
            return;
        source->setIgnored (disabled[row]);
        if (source->getName() != friendlyName && manager.isNewSourceName (friendlyName))
            source->setName (friendlyName);
        manager.applySources();
    }
    else
    {
        auto* destination = manager.findDestinationByDeviceName (deviceNames[row]);
        if (destination == nullptr)
            return;
        destination->ignored = disabled[row];
        if (destination->name != friendlyName && manager.isNewDestinationName (friendlyName))
            destination->name = friendlyName;
        // The id is copied while the record is at hand, so nothing has to be read through the
        // pointer once the destinations have been applied.
        const int destinationId = destination->destinationId;
        manager.applyDestinations();
        if (disabled[row])
            moveGeneratorOffDevice (destinationId);
    }
}

void CConfigDevices::moveGeneratorOffDevice (int destinationId)
{
    namespace Keys = ConfigKeys::SignalGenerator;
    auto* store = ConfigStore::getInstance();
    const ConfigStore::Path path { Keys::section };
    int current = 0;
    store->getInt (path, Keys::device, current, 0);
    // Only a generator set to this very destination has to move; a generator playing elsewhere
    // keeps its settings.
    if (current != destinationId)
        return;

    auto& manager = dataManager();
    for (int row = 0; row < getNumDevices(); ++row)
    {
        // The first enabled row with a record takes over. The device being switched off is skipped
        // too, because its flag was set before the commit. If no row qualifies, the stored
        // settings stay unchanged.
        if (disabled[row])
            continue;
        const auto* destination = manager.findDestinationByDeviceName (deviceNames[row]);
        if (destination == nullptr)
            continue;
        // The stored value is the channel's index, not its position in the list: with
        // channelIndices 4, 5, 6 and position 0 inactive, 5 is stored. Without an active channel
        // it stays 0.
        int firstActive = 0;
        for (int position = 0; position < destination->channelIndices.size(); ++position)
            if (destination->isChannelActive (position))
            {
                firstActive = destination->channelIndices[position];
                break;
            }
        store->setValue (path, Keys::device, juce::String (destination->destinationId));
        store->setValue (path, Keys::ch1, juce::String (firstActive));
        store->setValue (path, Keys::ch2, "-1");
        // The engine loads its setup from the settings, so all three values must be stored before
        // this call.
        SignalGeneratorEngine::getInstance()->loadFromSettings();
        return;
    }
}

void CConfigDevices::makeChannelNamesUnique (const juce::String& deviceName)
{
    auto& manager = dataManager();
    auto* source = manager.findSourceByDeviceName (deviceName);
    if (! inputs || source == nullptr)
        return;

    // Gathers the channel names of the other inputs in use. Ignored inputs do not count, so a
    // clash can arise when a device is switched on, which is when this method runs.
    juce::StringArray taken;
    for (auto* other : manager.getSourceList())
        if (other != source && ! other->isIgnored() && other->getDeviceName() != deviceName)
            taken.addArray (other->getChannelNames());
    if (taken.isEmpty())
        return;

    bool renamed = false;
    for (int position = 0; position < source->getNumChannels(); ++position)
    {
        const auto name = source->getChannelName (position);
        auto candidate = name;
        // The number is always appended to the original name, never to an earlier attempt. If
        // "Mic" and "Mic-1" are taken, the candidates run "Mic", "Mic-1", "Mic-2" and the last is
        // used. The comparison is case-sensitive.
        for (int j = 1; taken.contains (candidate); ++j)
            candidate = name + "-" + juce::String (j);
        if (candidate != name && source->renameChannel (position, candidate))
            renamed = true;
    }
    if (renamed)
        manager.applySources();
}

//==============================================================================
void CConfigDevices::toggleDevice (int row)
{
    // The flag is flipped and the record written at once; only the listener's notice is delayed.
    // The new timer replaces one still waiting, so two quick clicks on a device give a single
    // report with its final state.
    disabled.set (row, ! disabled[row]);
    commitDeviceRow (row);
    if (listener != nullptr)
        pendingToggle = std::make_unique<PendingToggle> (*this, deviceNames[row], ! disabled[row]);
    table.updateContent();
    table.repaint();
}

void CConfigDevices::reportToggle (const juce::String& deviceName, bool enabled)
{
    if (listener == nullptr)
        return;
    if (! enabled)
    {
        listener->deviceDisabled (deviceName);
        return;
    }
    // Clashing channel names are settled before the listener is told, so that it finds the final
    // names when it starts to use the device.
    makeChannelNamesUnique (deviceName);
    listener->deviceEnabled (deviceName);
    // The listener is tested again because the call before may have removed it. The second
    // argument is 1 for inputs and 2 for outputs, as in selectedRowsChanged.
    if (listener != nullptr)
        listener->deviceSelected (deviceName, inputs ? 1 : 2);
}

void CConfigDevices::promptRemoveDevice()
{
    if (selectedRow < 0 || selectedRow >= getNumDevices())
        return;
    // The answer arrives later, when another row may be selected or the table deleted. The name is
    // therefore copied now, and the SafePointer turns null if the component goes away.
    const auto friendlyName = friendlyNames[selectedRow];
    juce::Component::SafePointer<CConfigDevices> self (this);
    Localiser::getInstance()->askYesNoAsync ("RemoveDevicePrompt", [self, friendlyName] (bool yes)
    {
        if (! yes || self == nullptr)
            return;
        auto& manager = dataManager();
        if (self->inputs)
        {
            manager.removeSource (friendlyName);
            manager.applySources();
        }
        else
        {
            manager.removeDestination (friendlyName);
            manager.applyDestinations();
        }
        // The rows are rebuilt first, so the listener finds the table without the device. It is
        // given the friendly name here, while the other notices carry the device name.
        self->reloadDevices();
        if (self->listener != nullptr)
            self->listener->deviceRemoved (friendlyName);
    });
}

void CConfigDevices::updateRemoveButton()
{
    // Only a device that the audio device manager does not currently list can be removed; for a
    // connected one the button stays disabled.
    const bool connected = CDAMgr::getInstance()->getDeviceNames (inputs).contains (getSelectedDeviceName());
    removeButton.setEnabled (selectedRow >= 0 && selectedRow < getNumDevices() && ! connected);
}

bool CConfigDevices::isPresent (int row)
{
    return CDAMgr::getInstance()->hasDevice (deviceNames[row]);
}

//==============================================================================
int CConfigDevices::getNumRows()
{
    // The count can exceed the number of devices, as filler rows pad the table. The row callbacks
    // therefore compare the row with getNumDevices() before they index the arrays.
    return DeviceTableCells::countToFill (table, getNumDevices());
}

void CConfigDevices::paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected)
{
    DeviceTableCells::paintRow (g, selected, row < getNumDevices(), width, height);
}

void CConfigDevices::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool)
{
    if (row >= getNumDevices())
    {
        g.setColour (juce::Colours::black);
        g.drawVerticalLine (width - 1, 0.0f, (float) height);
        return;
    }
    const bool present = isPresent (row);
    // Text is greyed when the device is switched off or absent. An absent device still shows "N/C"
    // in missingColour, even when it is switched off.
    const auto colour = disabled[row] || ! present ? DeviceTableCells::unusedColour : DeviceTableCells::textColour;
    if (columnId == deviceColumn)
        DeviceTableCells::paintText (g, deviceNames[row], font, colour, juce::Justification::centredLeft, width, height);
    else if (columnId == statusColumn)
        DeviceTableCells::paintText (g, present ? "OK" : "N/C", font, present ? colour : DeviceTableCells::missingColour,
                                     juce::Justification::centred, width, height);
    else
        DeviceTableCells::paintText (g, {}, font, colour, juce::Justification::centred, width, height);
}

juce::Component* CConfigDevices::refreshComponentForCell (int row, int columnId, bool, juce::Component* existing)
{
    // The table hands over the cell's earlier component, which must be either returned or deleted
    // here. Filler rows and the two painted columns have none.
    if (row >= getNumDevices() || (columnId != useColumn && columnId != friendlyNameColumn))
    {
        delete existing;
        return nullptr;
    }
    const bool greyed = disabled[row] || ! isPresent (row);
    if (columnId == useColumn)
    {
        auto* toggle = DeviceTableCells::contained<CGridToggleBtn> (existing);
        if (toggle == nullptr)
        {
            delete existing;
            auto made = DeviceTableCells::makeToggle();
            toggle = made.get();
            existing = DeviceTableCells::wrap (std::move (made), false);
        }
        // No listener is attached to the toggle here: a click reaches cellClicked, which flips the
        // flag, and the following content update brings the new state back to this line.
        toggle->setToggleState (! disabled[row]);
        return existing;
    }

    auto* editor = DeviceTableCells::contained<juce::TextEditor> (existing);
    if (editor == nullptr)
    {
        delete existing;
        auto made = DeviceTableCells::makeEditor ("TxtName", 32, {}, *this);
        editor = made.get();
        existing = DeviceTableCells::wrap (std::move (made));
    }
    // Cell components are reused for other rows, so the row number is stored anew at each refresh;
    // rowOf reads it when the editor calls back.
    editor->getProperties().set (rowProperty, row);
    // An editor that has the focus keeps its text, otherwise a refresh during typing would
    // overwrite the input with the stored name.
    if (! editor->hasKeyboardFocus (true))
    {
        editor->setText (friendlyNames[row], juce::dontSendNotification);
        DeviceTableCells::showWhole (*editor);
    }
    DeviceTableCells::setTextColour (*editor, greyed ? DeviceTableCells::unusedColour : DeviceTableCells::textColour);
    return existing;
}

void CConfigDevices::cellClicked (int row, int columnId, const juce::MouseEvent&)
{
    if (row >= getNumDevices())
    {
        table.selectRow (previousRow >= 0 ? previousRow : 0);
        return;
    }
    if (columnId == useColumn)
        toggleDevice (row);
}

void CConfigDevices::backgroundClicked (const juce::MouseEvent&)
{
    if (selectedRow >= 0)
        table.selectRow (selectedRow);
}

void CConfigDevices::selectedRowsChanged (int lastRowSelected)
{
    // Selecting a row from within this callback triggers it again; the flag makes that nested call
    // return at once. With 3 devices, moving from row 2 down to filler row 3 selects row 2 again
    // without a notice to the listener.
    if (reselecting)
        return;
    if (lastRowSelected < 0 || lastRowSelected >= getNumDevices())
    {
        // A row without a device cannot be chosen: the chosen row stays.
        const juce::ScopedValueSetter<bool> guard (reselecting, true);
        if (selectedRow >= 0 && selectedRow < getNumDevices())
            table.selectRow (selectedRow);
        else
            table.deselectAllRows();
        return;
    }
    if (lastRowSelected == selectedRow)
        return;
    previousRow = selectedRow;
    // The new row must be stored before the button is updated, since updateRemoveButton looks up
    // the selected device through it.
    selectedRow = lastRowSelected;
    updateRemoveButton();
    if (listener != nullptr)
        listener->deviceSelected (deviceNames[selectedRow], inputs ? 1 : 2);
}

void CConfigDevices::buttonClicked (juce::Button* button)
{
    if (button == &removeButton && selectedRow >= 0 && selectedRow < getNumDevices())
        promptRemoveDevice();
}

//==============================================================================
int CConfigDevices::rowOf (juce::TextEditor& editor) const
{
    return editor.getProperties().getWithDefault (rowProperty, selectedRow);
}

void CConfigDevices::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    const int row = rowOf (editor);
    if (row < 0 || row >= getNumDevices())
        return;
    const auto newName = editor.getText().trim();
    // An empty name would leave the record unwritable (commitDeviceRow skips it).
    if (DeviceTableCells::isRefusedName (friendlyNames, row, newName))
    {
        DeviceTableCells::refuseName (editor, "InvalidDeviceName");
        return;
    }
    // The name is stored before the focus moves, because losing the focus refreshes the cells from
    // friendlyNames. The focus must leave the editor before the update, as a focused editor is not
    // rewritten. The listener comes last, when the record has been written.
    friendlyNames.set (row, newName);
    table.grabKeyboardFocus();
    table.updateContent();
    table.repaint();
    commitDeviceRow (row);
    if (listener != nullptr)
        listener->deviceRenamed (deviceNames[row]);
}

void CConfigDevices::textEditorEscapeKeyPressed (juce::TextEditor& editor)
{
    DeviceTableCells::restoreText (editor, friendlyNames[rowOf (editor)], table);
}

void CConfigDevices::textEditorFocusLost (juce::TextEditor&)
{
    // Leaving the editor does not store what was typed; only Return does. The refresh puts the
    // stored name back into the cell.
    table.updateContent();
    table.repaint();
}
