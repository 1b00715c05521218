/*
 * Shows the channels of one input or output device as a table and passes the user's edits on to
 * the source or destination record behind it. Choosing a device looks up its record, rebuilds the
 * columns and copies the channel data into row arrays, from which the cells are filled. Edited
 * names, offsets, microphones and curves go into these arrays first and then on to the record or
 * the data manager. Changes of a watched source's names and offsets come back through
 * sourceChannelChanged. The table may hold filler rows below the channels, so row numbers are
 * tested with isRow before use.
 */
#include "ui/configurator/CConfigDevice.h"

#include "app/Localiser.h"
#include "app/Numbers.h"
#include "audio/CDAMgr.h"
#include "data/CDataMgr.h"
#include "traces/CComboBox.h"
#include "traces/CGridToggleBtn.h"
#include "traces/MicCorrectionCurveLibrary.h"
#include "traces/MicrophoneList.h"
#include "ui/configurator/CCalibrationFilesDlg.h"
#include "ui/configurator/CMicrophonesDlg.h"
#include "ui/configurator/DeviceTableCells.h"
#include "ui/configurator/MeterContainer.h"

namespace
{
CDataMgr& dataManager()
{
    return *CDataMgr::getInstance();
}

// These are the two box entries that comboCell adds for no microphone: "None" heads the list of a
// gain-reporting source, "NA" is the single entry of another source.
bool meansNoMicrophone (const juce::String& text)
{
    return text == "None" || text == "NA";
}
}

CConfigDevice::CConfigDevice (const juce::String& componentName)
    : juce::Component (componentName), table ("Table", this)
{
    table.setHeaderHeight (26);
    table.getHeader().setPopupMenuActive (false);
    table.setColour (juce::ListBox::backgroundColourId, DeviceTableCells::rowColour);
    table.setOutlineThickness (1);
    addAndMakeVisible (table);

    const std::pair<juce::TextButton*, int> buttons[] { { &clearButton, 90 }, { &calibrateButton, 70 }, { &curvesButton, 130 },
                                                        { &microphonesButton, 80 }, { &splLogButton, 125 } };
    for (const auto& [button, width] : buttons)
    {
        button->setName (button->getButtonText());
        button->setSize (width, 19);
        button->addListener (this);
        addAndMakeVisible (button);
    }
}

CConfigDevice::~CConfigDevice()
{
    // The feeder was given pointers to the meters in the table's cells, so it goes while the table
    // still exists. The source must then forget this listener before the component is gone.
    meterFeeder.reset();
    detachSource();
}

void CConfigDevice::resized()
{
    table.setBounds (0, 0, getWidth(), getHeight() - 29);
    const int y = getHeight() - 19;
    int x = 0;
    // Hidden buttons take no room. For an output device the three input buttons are skipped, so
    // the one after the 90 wide clear button starts at x = 95.
    for (auto* button : { &clearButton, &calibrateButton, &curvesButton, &microphonesButton, &splLogButton })
    {
        if (! button->isVisible())
            continue;
        button->setTopLeftPosition (x, y);
        x = button->getRight() + 5;
    }
    auto& header = table.getHeader();
    // The header has no columns until a device has been shown.
    if (header.getNumColumns (false) > 0)
    {
        // The two name columns share what is left: 465 is the input table's fixed columns (445)
        // plus 20, and 70 is the output table's (50) plus 20. An input table 865 wide gives (865 -
        // 465) / 2 = 200 for each, and neither is set below 100.
        const int nameWidth = juce::jmax (100, (getWidth() - (input ? 465 : 70)) / 2);
        header.setColumnWidth (channelNameColumn, nameWidth);
        header.setColumnWidth (friendlyNameColumn, nameWidth);
    }
    // getNumRows depends on the table as well as on the channels, so it is asked again after a
    // change of size.
    table.updateContent();
}

//==============================================================================
void CConfigDevice::showInputDevice (const juce::String& name)
{
    input = true;
    deviceName = name;
    rebuildForDevice();
}

void CConfigDevice::showOutputDevice (const juce::String& name)
{
    input = false;
    deviceName = name;
    rebuildForDevice();
}

// Clearing the source also makes updates still queued by sourceChannelChanged drop out, as they
// compare their record with it.
void CConfigDevice::detachSource()
{
    if (source != nullptr)
        source->removeListener (this);
    source = nullptr;
    destination = nullptr;
}

void CConfigDevice::rebuildForDevice()
{
    // The old feeder and records are dropped before the lookup, so a name that is empty or no
    // longer a present device leaves an empty table instead of the previous device's channels.
    meterFeeder.reset();
    detachSource();
    calibratedDevice = false;
    if (deviceName.isNotEmpty() && CDAMgr::getInstance()->hasDevice (deviceName))
    {
        if (input)
        {
            source = dataManager().findSourceByDeviceName (deviceName);
            // A present device may have no source; then there is neither a feeder nor a listener,
            // and reloadChannels finds no rows.
            if (source != nullptr)
            {
                meterFeeder = std::make_unique<MeterLevelProxy> (source->getName());
                source->addListener (this);
            }
        }
        else
        {
            destination = dataManager().findDestinationByDeviceName (deviceName);
        }
    }
    addColumns();
    for (auto* button : { &calibrateButton, &curvesButton, &microphonesButton })
        button->setVisible (input);
    // Has to follow the visibility changes, because the layout places just the visible buttons.
    resized();
    reloadChannels();
}

void CConfigDevice::addColumns()
{
    auto& header = table.getHeader();
    header.removeAllColumns();
    header.setSize (getWidth(), header.getHeight());
    const int fixed = juce::TableHeaderComponent::visible;
    const int named = fixed | juce::TableHeaderComponent::draggable | juce::TableHeaderComponent::appearsOnColumnMenu;
    const int nameWidth = juce::jmax (100, juce::jmax (getWidth() - (input ? 465 : 70), 10) / 2);
    // Of all the columns this one alone is sortable. A click on its header arrives in
    // sortOrderChanged, which switches the channels instead of sorting them.
    header.addColumn ("Use", useColumn, 30, 30, 30, fixed | juce::TableHeaderComponent::sortable);
    header.addColumn ("Ch", chColumn, 20, 20, 20, input ? fixed : named);
    header.addColumn ("Channel Name", channelNameColumn, nameWidth, 30, -1, named);
    header.addColumn ("Friendly Name", friendlyNameColumn, nameWidth, 30, -1, named);
    if (! input)
        return;
    const std::tuple<const char*, int, int> inputColumns[] { { "Cal. Offset", offsetColumn, 60 }, { "Microphone", microphoneColumn, 70 },
                                                             { "Mic Correction Curve", curveColumn, 122 }, { "Level", levelColumn, 143 } };
    for (const auto& [title, id, width] : inputColumns)
        header.addColumn (title, id, width, width, width, fixed);
}

// Copies the channel data of the current record into the row arrays, starting from empty ones. An
// ignored device, or one without a record, keeps them empty and so shows no channels.
void CConfigDevice::reloadChannels()
{
    channelNames.clear();
    friendlyNames.clear();
    micNames.clear();
    curveNames.clear();
    offsets.clear();
    fullScales.clear();
    calibratedDevice = false;
    deviceDisabled = false;

    auto* devices = CDAMgr::getInstance();
    if (deviceName.isNotEmpty() && devices->hasDevice (deviceName))
    {
        if (input && source != nullptr)
        {
            deviceDisabled = source->isIgnored();
            if (deviceDisabled)
            {
                // The feeder is stopped but kept, so a later reload can start it again once the
                // source is no longer ignored.
                if (meterFeeder != nullptr)
                    meterFeeder->stop();
            }
            else
            {
                channelNames = devices->getInputChannelNames (deviceName);
                friendlyNames = source->getChannelNames();
                curveNames = source->getChannelCurveNames();
                micNames = source->getChannelMicNames();
                offsets = source->getChannelCalibrationOffsets();
                fullScales = source->getChannelSensitivities();
                // The rows are the source's channels; the device may offer more or fewer.
                while (channelNames.size() < friendlyNames.size())
                    channelNames.add (friendlyNames[channelNames.size()]);
                // The count may run past the end, where StringArray removes just what is there.
                // With 8 device names and 2 source channels, rows 0 and 1 remain.
                channelNames.removeRange (friendlyNames.size(), channelNames.size());
                if (meterFeeder != nullptr)
                    meterFeeder->start();
            }
            calibratedDevice = source->isCalibratedDevice();
        }
        else if (! input && destination != nullptr)
        {
            deviceDisabled = destination->ignored;
            if (! deviceDisabled)
            {
                friendlyNames = destination->channelNames;
                const auto deviceChannels = devices->getOutputChannelNames (deviceName);
                // Rows follow the destination's positions, and channelIndices leads from a
                // position to the device's own channel: if position 0 holds index 2, row 0 shows
                // the device's name number 2. An index beyond the device's list gives an empty
                // string, and the destination's name is shown instead.
                for (int position = 0; position < friendlyNames.size(); ++position)
                    channelNames.add (deviceChannels[destination->channelIndices[position]].isNotEmpty()
                                          ? deviceChannels[destination->channelIndices[position]]
                                          : friendlyNames[position]);
            }
        }
    }
    updateButtons();
    table.updateContent();
    // Keeps the selection across a reload as far as it still exists: row 5 becomes row 2 when 3
    // channels are left, and row 0 is asked for when there are none.
    table.selectRow (juce::jmax (0, juce::jmin (selectedRow, getNumChannels() - 1)));
    table.repaint();
}

void CConfigDevice::updateButtons()
{
    const bool any = getNumChannels() > 0;
    clearButton.setEnabled (any);
    curvesButton.setEnabled (any);
    calibrateButton.setEnabled (any);
}

// Shows the row arrays again without reading the record. updateContent sends the visible cells
// through refreshComponentForCell, which is how editors and boxes get their new values. When the
// set of channels has changed, reloadChannels is needed instead.
void CConfigDevice::refresh()
{
    table.updateContent();
    table.repaint();
}

// The state is asked for each time, not stored in a row array. An input counts as used while the
// feeder meters it, so without a feeder no input is used; an output takes the destination's active
// flag.
bool CConfigDevice::isChannelUsed (int row) const
{
    if (deviceDisabled || ! isRow (row))
        return false;
    if (input)
        return meterFeeder != nullptr && meterFeeder->isMetered (row);
    return destination != nullptr && destination->isChannelActive (row);
}

//==============================================================================
void CConfigDevice::enableChannel (int row)
{
    if (! isRow (row))
        return;
    // juce::Array::set appends when the index is past the end, so the size test keeps a shorter
    // channelActive from growing by a stray entry.
    if (input && meterFeeder != nullptr)
        meterFeeder->enableChannel (row);
    else if (! input && destination != nullptr && row < destination->channelActive.size())
        destination->channelActive.set (row, true);
    // The listener hears of the change after the data manager has been told to apply it.
    commitDevice();
    if (listener != nullptr)
        listener->channelEnabled (deviceName, channelNames[row]);
}

void CConfigDevice::disableChannel (int row)
{
    if (! isRow (row))
        return;
    if (input && meterFeeder != nullptr)
        meterFeeder->disableChannel (row);
    else if (! input && destination != nullptr && row < destination->channelActive.size())
        destination->channelActive.set (row, false);
    commitDevice();
    if (listener != nullptr)
        listener->channelDisabled (deviceName, channelNames[row]);
}

void CConfigDevice::commitDevice()
{
    if (input)
        dataManager().applySources();
    else
        dataManager().applyDestinations();
}

void CConfigDevice::clearSettings()
{
    friendlyNames = channelNames;
    micNames.clear();
    curveNames.clear();
    // A calibrated device keeps its offsets. Otherwise the array is filled with one zero per
    // channel, because writeAllChannelSettings reads an offset for each row.
    if (! calibratedDevice)
    {
        offsets.clear();
        offsets.insertMultiple (0, 0.0f, getNumChannels());
    }
    writeAllChannelSettings();
    refresh();
}

void CConfigDevice::writeAllChannelSettings()
{
    // Each write is echoed back into the rows at once (sourceChannelChanged): a rename would
    // put the stored offset back into the row before the new offset is written.
    const auto names = friendlyNames;
    const auto wantedOffsets = offsets;
    for (int row = 0; row < getNumChannels(); ++row)
    {
        if (input && source != nullptr)
        {
            source->renameChannel (row, names[row]);
            source->setChannelCalibrationOffset (wantedOffsets[row], row, true);
        }
        else if (! input && destination != nullptr)
        {
            destination->renameChannel (row, names[row]);
        }
    }
    if (input && source != nullptr)
    {
        juce::StringArray curves, mics;
        // The name arrays can be shorter than the table, as clearSettings empties them. An index
        // past the end gives an empty string, so a cleared device with 4 channels sends four empty
        // names and each channel loses its curve and microphone.
        for (int row = 0; row < getNumChannels(); ++row)
        {
            curves.add (curveNames[row]);
            mics.add (micNames[row]);
        }
        source->setChannelCurveNames (curves);
        source->setChannelMicNames (mics);
    }
    // Applied once after all rows are written, not once per channel.
    commitDevice();
}

//==============================================================================
int CConfigDevice::getNumRows()
{
    // The count can exceed the number of channels, so the table also asks for cells of rows that
    // have no channel behind them.
    return DeviceTableCells::countToFill (table, getNumChannels());
}

void CConfigDevice::paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected)
{
    DeviceTableCells::paintRow (g, selected, isRow (row), width, height);
}

void CConfigDevice::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool)
{
    const auto colour = isChannelUsed (row) ? DeviceTableCells::textColour : DeviceTableCells::unusedColour;
    juce::String text;
    auto justification = juce::Justification::centredLeft;
    if (isRow (row))
    {
        if (columnId == chColumn)
        {
            text = juce::String (row + 1);
            justification = juce::Justification::centredRight;
        }
        else if (columnId == channelNameColumn)
        {
            text = channelNames[row];
        }
        else if (calibratedDevice && (columnId == microphoneColumn || columnId == curveColumn))
        {
            // These two cells get no combo box on a calibrated device, so their text is painted
            // here.
            text = " NA";
        }
    }
    DeviceTableCells::paintText (g, text, font, colour, justification, width, height);
}

// The table hands over the cell's present component, and each path either returns it, brought up
// to date, or deletes it before returning another or null. Returning null leaves the cell to
// paintCell.
juce::Component* CConfigDevice::refreshComponentForCell (int row, int columnId, bool, juce::Component* existing)
{
    if (! isRow (row))
    {
        delete existing;
        return nullptr;
    }
    switch (columnId)
    {
        case friendlyNameColumn:
        case offsetColumn:
            return editorCell (row, columnId, existing);
        case microphoneColumn:
        case curveColumn:
            if (source != nullptr && ! calibratedDevice)
                return comboCell (row, columnId, existing);
            break;
        case levelColumn:
            if (source != nullptr && meterFeeder != nullptr)
                return meterCell (row, existing);
            break;
        case useColumn:
            return toggleCell (row, existing);
        default:
            break;
    }
    // Reached when a column has no component or its conditions fail, so a combo box or meter left
    // from an earlier state is removed here.
    delete existing;
    return nullptr;
}

juce::Component* CConfigDevice::editorCell (int row, int columnId, juce::Component* existing)
{
    const bool isName = columnId == friendlyNameColumn;
    auto* editor = DeviceTableCells::contained<juce::TextEditor> (existing);
    // An editor is reused just for its own kind of column, since name and offset editors are made
    // with different settings and the key handlers tell them apart by name.
    if (editor == nullptr || editor->getName() != (isName ? "TxtCh" : "TxtOffset"))
    {
        delete existing;
        auto made = isName ? DeviceTableCells::makeEditor ("TxtCh", 32, {}, *this)
                           : DeviceTableCells::makeEditor ("TxtOffset", 6, ".01234567890", *this);
        editor = made.get();
        existing = DeviceTableCells::wrap (std::move (made));
    }
    // Reused editors can move to another row, so the row is stamped on each refresh; rowOf reads
    // it back when a key is pressed.
    editor->getProperties().set (rowProperty, row);
    const bool used = isChannelUsed (row);
    bool editable = true;
    if (! isName)
    {
        // A nonzero full scale together with a chosen microphone locks the offset; either one
        // alone does not. The channel must also be in use and the device not calibrated. Names
        // stay editable even for an unused channel.
        const bool reportedWithMicrophone = fullScales[row] != 0.0f && micNames[row].isNotEmpty();
        editable = used && ! reportedWithMicrophone && ! calibratedDevice;
        editor->setReadOnly (! editable);
        editor->setCaretVisible (editable);
        editor->setEnabled (editable);
    }
    // A refresh can arrive while the user is typing, for example after a change in the source, and
    // must not overwrite the unfinished text.
    if (! editor->hasKeyboardFocus (true))
    {
        editor->setText (isName ? friendlyNames[row] : formatOffset (offsets[row]), juce::dontSendNotification);
        DeviceTableCells::showWhole (*editor);
    }
    DeviceTableCells::setTextColour (*editor, used && editable ? DeviceTableCells::textColour : DeviceTableCells::unusedColour);
    return existing;
}

juce::Component* CConfigDevice::comboCell (int row, int columnId, juce::Component* existing)
{
    const bool isMicrophone = columnId == microphoneColumn;
    const juce::String name = isMicrophone ? "CboMic" : "CboFile";
    auto* box = DeviceTableCells::contained<CComboBox> (existing);
    if (box == nullptr || box->getName() != name)
    {
        delete existing;
        auto made = std::make_unique<CComboBox> (name, table);
        box = made.get();
        box->setColour (juce::ComboBox::backgroundColourId, juce::Colours::transparentWhite);
        box->setColour (juce::ComboBox::outlineColourId, juce::Colours::white);
        // The rows are white whatever the skin: the table's text colour keeps the choice readable.
        box->setColour (juce::ComboBox::textColourId, DeviceTableCells::textColour);
        box->setColour (juce::ComboBox::arrowColourId, DeviceTableCells::textColour);
        box->addListener (this);
        existing = DeviceTableCells::wrap (std::move (made));
    }
    box->setRow (row);
    // The box is refilled on each refresh, and no step of it sends a notification: comboBoxChanged
    // would take the refill for a choice by the user and write it to the source.
    box->clear (juce::dontSendNotification);
    const bool used = isChannelUsed (row);
    if (isMicrophone)
    {
        // Microphones are offered just for a source that reports its gain; any other gets a single
        // disabled entry.
        if (source->isGainReporter())
        {
            box->addItem ("None", 1);
            box->addItemList (MicrophoneList::getInstance()->getNames(), 2);
            const int index = box->indexOfItemId (1);
            box->setSelectedItemIndex (index, juce::dontSendNotification);
            // "None" is already selected, so it stays when the stored name is empty or no longer
            // in the microphone list. The stored name itself is not changed by that.
            for (int i = 0; i < box->getNumItems(); ++i)
                if (micNames[row].isNotEmpty() && box->getItemText (i) == micNames[row])
                    box->setSelectedItemIndex (i, juce::dontSendNotification);
            box->setEnabled (used);
        }
        else
        {
            box->addItem ("NA", 1);
            box->setSelectedId (1, juce::dontSendNotification);
            box->setEnabled (false);
        }
        return existing;
    }
    box->addItemList (MicCorrectionCurveLibrary::getInstance()->getNames(), 1);
    // An empty name means no curve and is looked up as "None". A name the library no longer has
    // leaves the first entry selected.
    const auto curve = curveNames[row].isNotEmpty() ? curveNames[row] : juce::String ("None");
    box->setSelectedItemIndex (0, juce::dontSendNotification);
    for (int i = 0; i < box->getNumItems(); ++i)
        if (box->getItemText (i) == curve)
            box->setSelectedItemIndex (i, juce::dontSendNotification);
    box->setEnabled (used);
    return existing;
}

juce::Component* CConfigDevice::meterCell (int row, juce::Component* existing)
{
    auto* meter = dynamic_cast<MeterContainer*> (existing);
    // Unlike the other cells, a meter is not moved to another row: the feeder was given it
    // together with its row, so after a move it would show the level of the wrong channel.
    if (meter == nullptr || meter->getRow() != row)
    {
        delete existing;
        meter = new MeterContainer();
        meter->setRow (row);
        meterFeeder->addMeter (row, &meter->getMeter());
    }
    return meter;
}

juce::Component* CConfigDevice::toggleCell (int row, juce::Component* existing)
{
    auto* toggle = DeviceTableCells::contained<CGridToggleBtn> (existing);
    if (toggle == nullptr)
    {
        delete existing;
        auto made = DeviceTableCells::makeToggle();
        toggle = made.get();
        existing = DeviceTableCells::wrap (std::move (made), false);
    }
    // The toggle just displays the state and gets no listener; the switching happens in
    // cellClicked.
    toggle->setToggleState (isChannelUsed (row));
    return existing;
}

void CConfigDevice::cellClicked (int row, int columnId, const juce::MouseEvent&)
{
    if (columnId != useColumn || ! isRow (row) || deviceDisabled)
        return;
    if (isChannelUsed (row))
        disableChannel (row);
    else
        enableChannel (row);
    refresh();
}

void CConfigDevice::selectedRowsChanged (int lastRowSelected)
{
    // A click on a filler row, or a lost selection, goes back to the last real row: with 3
    // channels and row 1 selected, choosing row 5 selects row 1 again. That call re-enters this
    // method with a valid row and ends there. If neither remembered row exists, nothing is
    // selected, so the calls cannot repeat.
    if (! isRow (lastRowSelected))
    {
        if (isRow (previousRow) || isRow (selectedRow))
            table.selectRow (isRow (selectedRow) ? selectedRow : previousRow);
        return;
    }
    if (lastRowSelected != selectedRow)
        previousRow = selectedRow;
    selectedRow = lastRowSelected;
}

void CConfigDevice::sortOrderChanged (int newSortColumnId, bool isForwards)
{
    // Clearing the sort mark at the end makes the header report again with column 0, which the
    // column test turns away.
    if (switchingAll || newSortColumnId != useColumn)
        return;
    const juce::ScopedValueSetter<bool> guard (switchingAll, true);
    if (! deviceDisabled && getNumChannels() > 0)
    {
        int used = 0;
        // Counted before anything is switched, so one decision holds for all the rows.
        for (int row = 0; row < getNumChannels(); ++row)
            used += isChannelUsed (row) ? 1 : 0;
        // Half the channels in use, rounded down, is enough to switch all off: 2 of 4 or 2 of 5
        // do, 1 of 4 switches all on. The test for more than 0 matters for a single unused
        // channel, where 1 / 2 = 0 would otherwise choose switching off.
        const bool disableAll = used > 0 && used >= getNumChannels() / 2;
        for (int row = 0; row < getNumChannels(); ++row)
        {
            if (disableAll && isChannelUsed (row))
                disableChannel (row);
            else if (! disableAll && ! isChannelUsed (row))
                enableChannel (row);
        }
        refresh();
    }
    // Never shows a sort mark, so that the next click works again.
    table.getHeader().setSortColumnId (0, ! isForwards);
}

//==============================================================================
void CConfigDevice::buttonClicked (juce::Button* button)
{
    // Clearing and calibrating need a real selected row; the other three buttons work without one.
    if (! isRow (selectedRow) && button != &microphonesButton && button != &curvesButton && button != &splLogButton)
        return;
    if (button == &clearButton)
    {
        // The answer comes after this method has returned, when the component may no longer exist.
        juce::Component::SafePointer<CConfigDevice> self (this);
        Localiser::getInstance()->askYesNoAsync ("DeviceClearPrompt", [self] (bool yes)
        {
            if (yes && self != nullptr)
                self->clearSettings();
        });
    }
    else if (button == &calibrateButton)
    {
        if (input && source != nullptr && listener != nullptr)
            listener->calibrationRequested (source->getName(), friendlyNames[selectedRow], new ConfigHandler (*this));
    }
    else if (button == &curvesButton)
    {
        // The handler is passed on with the dialog to the modal manager, which runs it when the
        // dialog is dismissed and then deletes it.
        showCalibrationFilesDialog (new ConfigHandler (*this));
    }
    else if (button == &microphonesButton)
    {
        showMicrophonesDialog (new ConfigHandler (*this));
    }
    else if (button == &splLogButton && listener != nullptr)
    {
        listener->splLogConfigRequested();
    }
}

void CConfigDevice::comboBoxChanged (juce::ComboBox* box)
{
    auto* cellBox = dynamic_cast<CComboBox*> (box);
    // The row comes from the box and not from the selection, since a box can be used in a row that
    // is not selected. A box of another type gives -1, which isRow rejects.
    const int row = cellBox != nullptr ? cellBox->getRow() : -1;
    if (! isRow (row) || source == nullptr)
        return;
    const auto text = box->getText();
    if (box->getName() == "CboFile")
    {
        if (text == curveNames[row])
            return;
        curveNames.set (row, text);
        juce::StringArray curves;
        for (int i = 0; i < getNumChannels(); ++i)
            curves.add (curveNames[i]);
        source->setChannelCurveNames (curves);
        commitDevice();
        return;
    }
    // No microphone is held as an empty string, so choosing "None" for a channel that has none
    // compares equal below and writes nothing.
    const auto micName = meansNoMicrophone (text) ? juce::String() : text;
    if (micName == micNames[row])
        return;
    micNames.set (row, micName);
    source->setChannelMicName (row, micName);
    // Taking the microphone away also resets the offset to 0, in the row first and then through
    // the data manager. Choosing a microphone leaves the row's offset as it is here.
    if (micName.isEmpty())
    {
        offsets.set (row, 0.0f);
        dataManager().setChannelCalibrationOffset (source->getName(), source->getChannelName (row), true, 0.0f);
    }
    commitDevice();
    // The choice can lock or free the offset editor in the same row, so the cells are brought up
    // to date.
    refresh();
}

//==============================================================================
int CConfigDevice::rowOf (juce::Component& cell) const
{
    // An editor without the row property is taken to belong to the selected row.
    return cell.getProperties().getWithDefault (rowProperty, selectedRow);
}

juce::String CConfigDevice::formatOffset (float offset)
{
    return vantor::Numbers::formatFixed (offset, 2);
}

void CConfigDevice::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    const int row = rowOf (editor);
    if (! isRow (row))
        return;
    // editorCell makes editors of two names, so the other branch is the offset editor.
    if (editor.getName() == "TxtCh")
        commitName (editor, row);
    else
        commitOffset (editor, row);
}

void CConfigDevice::commitName (juce::TextEditor& editor, int row)
{
    const auto newName = editor.getText().trim();
    // A refused name leaves before the row, the record or the listener has been touched.
    if (DeviceTableCells::isRefusedName (friendlyNames, row, newName))
    {
        DeviceTableCells::refuseName (editor, "InvalidChName");
        return;
    }
    // Kept for the listener, which is told both names after the row has been overwritten.
    const auto oldName = friendlyNames[row];
    // The row must hold the new name before the focus moves: losing the focus causes a refresh,
    // which would otherwise put the old name back into the editor.
    friendlyNames.set (row, newName);
    table.grabKeyboardFocus();
    refresh();
    if (input && source != nullptr)
        source->renameChannel (row, newName);
    else if (! input && destination != nullptr)
        destination->renameChannel (row, newName);
    commitDevice();
    if (listener != nullptr)
        listener->channelRenamed (deviceName, oldName, newName);

    // The next name can be typed at once.
    const int next = row + 1;
    if (! isRow (next))
        return;
    // Selecting scrolls the row into view, so that its cell component exists when it is fetched
    // below.
    table.selectRow (next);
    if (auto* nextEditor = DeviceTableCells::contained<juce::TextEditor> (table.getCellComponent (friendlyNameColumn, next)))
    {
        nextEditor->grabKeyboardFocus();
        nextEditor->setCaretVisible (true);
        activateProxy.activateSoon (friendlyNameColumn, next);
    }
}

void CConfigDevice::commitOffset (juce::TextEditor& editor, int row)
{
    if (! input || source == nullptr)
        return;
    const auto text = editor.getText().trim();
    // An emptied field counts as an offset of 0.
    const float value = text.isEmpty() ? 0.0f : text.getFloatValue();
    if (value == offsets[row])
        return;
    // Stored in the row before the data manager is called, so that if the write is echoed,
    // sourceChannelChanged finds equal values and has nothing to do.
    offsets.set (row, value);
    dataManager().setChannelCalibrationOffset (source->getName(), friendlyNames[row], true, value);
    table.grabKeyboardFocus();
    refresh();
    if (listener != nullptr)
        listener->calibrationOffsetChanged (deviceName, row);
}

void CConfigDevice::textEditorEscapeKeyPressed (juce::TextEditor& editor)
{
    const int row = rowOf (editor);
    if (! isRow (row))
        return;
    // The text comes from the row arrays, in the same format editorCell uses, so nothing is read
    // from or written to the record.
    DeviceTableCells::restoreText (editor, editor.getName() == "TxtCh" ? friendlyNames[row] : formatOffset (offsets[row]), table);
}

void CConfigDevice::textEditorFocusLost (juce::TextEditor&)
{
    // Text not confirmed with Return is dropped: the editor no longer has the focus, so the
    // refresh puts the stored value back.
    refresh();
}

void CConfigDevice::activateCell (int columnId, int row)
{
    if (auto* editor = DeviceTableCells::contained<juce::TextEditor> (table.getCellComponent (columnId, row)))
    {
        // Going from the start to the end with selection marks the whole text, so that typing
        // replaces it.
        editor->setCaretPosition (0);
        editor->moveCaretToEnd (true);
    }
}

//==============================================================================
void CConfigDevice::calibrationOffsetChanged (SourceRecord& changed, int position)
{
    sourceChannelChanged (changed, position);
}

void CConfigDevice::channelRenamed (SourceRecord& changed, int position)
{
    sourceChannelChanged (changed, position);
}

// Brings a name or offset changed in the source into the matching row. Both listener callbacks
// lead here, and both values are compared, so one notice can deliver two changes.
void CConfigDevice::sourceChannelChanged (SourceRecord& changed, int position)
{
    // The record may change on another thread; the rows are read on the message thread.
    juce::Component::SafePointer<CConfigDevice> self (this);
    // Used just to compare addresses. By the time a queued update runs, another device may be
    // shown or the record may be gone, so the values are read through the current source.
    const auto* changedRecord = &changed;
    auto update = [self, changedRecord, position]
    {
        if (self == nullptr || self->source != changedRecord || ! self->isRow (position))
            return;
        // Read when the update runs, not when the notice came, so several queued notices all
        // deliver the latest values.
        const float offset = self->source->getChannelCalibrationOffset (position);
        const auto name = self->source->getChannelName (position);
        // An echo of this table's own edit normally ends here, because the row was set before the
        // record.
        if (offset == self->offsets[position] && name == self->friendlyNames[position])
            return;
        self->offsets.set (position, offset);
        self->friendlyNames.set (position, name);
        self->refresh();
    };
    // On the message thread the rows change before the writing call returns, which is why
    // writeAllChannelSettings works from copies; from another thread the update waits in the
    // message queue.
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
        update();
    else
        juce::MessageManager::callAsync (update);
}
