/*
 * Shows the measurements of the current tab and turns clicks, buttons and in-place name edits into
 * calls on CDataMgr. When the list asks for its row count, readRows copies the tab into rows;
 * painting, selection and button states work from that copy, so update the list after a change
 * before using row numbers again. Row numbers include the separator: getRow translates them, while
 * updateButtons and selectedRowsChanged allow for it themselves. Creations, deletions and renames
 * end in notifyChanged, which informs the listener or, without one, refreshes the table. Name
 * rules are left to ConfigMeasurementNameHandler.
 */
#include "ui/configurator/ConfigMeasurementGroupTable.h"

#include "app/VantorConstants.h"
#include "data/CDataMgr.h"
#include "data/MeasurementGroup.h"
#include "ui/configurator/ConfigMeasurementNameHandler.h"
#include "ui/configurator/MeasurementCreator.h"

namespace
{
const juce::Colour selectedRowColour { 0xFFADD8E6 };

struct ColumnSpec
{
    int id;
    const char* title;
    // Passed to the header as the preferred, smallest and largest width alike, so the column stays
    // at this width.
    int width;
};

constexpr ColumnSpec columns[] = {
    { ConfigMeasurementGroupTable::typeColumn, "Type", 40 },
    { ConfigMeasurementGroupTable::colourColumn, "Color", 40 },
    { ConfigMeasurementGroupTable::nameColumn, "Name", 150 },
    { ConfigMeasurementGroupTable::deviceColumn, "Device", 110 },
    { ConfigMeasurementGroupTable::measurementChannelColumn, "Meas Ch", 120 },
    { ConfigMeasurementGroupTable::referenceChannelColumn, "Ref Ch", 120 },
};

// Any kind other than the two named here reads "Avg"; the row's place above or below the separator
// then shows its family.
juce::String typeText (int kind)
{
    switch (kind)
    {
        case CMeasurement::transferFunction: return "TF";
        case CMeasurement::spectrum: return "Spec";
        default: return "Avg";
    }
}
}

//==============================================================================
ConfigMeasurementGroupTable::LinedTableListBox::LinedTableListBox (const juce::String& name, juce::TableListBoxModel* model)
    : juce::TableListBox (name, model), lineColour (findColour (juce::ListBox::backgroundColourId))
{
    // The initialiser has to read the background colour before this line makes it transparent, or
    // paint would fill with nothing visible. A later change of the theme colour does not reach
    // lineColour.
    setColour (juce::ListBox::backgroundColourId, juce::Colour (0x00FFFFFF));
}

void ConfigMeasurementGroupTable::LinedTableListBox::paint (juce::Graphics& g)
{
    g.fillAll (lineColour);
}

void ConfigMeasurementGroupTable::LinedTableListBox::paintOverChildren (juce::Graphics& g)
{
    juce::TableListBox::paintOverChildren (g);
    g.setColour (juce::Colours::black);
    auto& header = getHeader();
    const int visibleColumns = header.getNumColumns (true);
    for (int i = 0; i < visibleColumns - 1; ++i)
    {
        const auto cell = header.getColumnPosition (i);
        // Column positions are relative to the header and ignore horizontal scrolling. With the
        // default order the name column ends at 40 + 40 + 150 = 230, so a view scrolled by 30
        // needs its line at 200. The full height carries the line through the empty space below
        // the last row.
        g.fillRect (cell.getRight() - getViewport()->getViewPositionX(), 0, 1, getHeight());
    }
}

//==============================================================================
void ConfigMeasurementGroupTable::MeasurementClickHandler::singleClick (int row, int columnId)
{
    // An edit needs two separate clicks: the first click on a row, or one in another column, only
    // records the row.
    if (columnId == nameColumn && row == clickedRow)
    {
        // Forgets an earlier double click on this row, which would still equal clickedRow when the
        // delay ends and suppress the edit.
        doubleClickedRow = -1;
        editProxy = std::make_unique<TimerProxy<MeasurementClickHandler>> (*this, &MeasurementClickHandler::editIfNotDoubleClicked,
                                                                           editDelayMs);
        return;
    }
    clickedRow = row;
}

void ConfigMeasurementGroupTable::MeasurementClickHandler::doubleClick (int row)
{
    // Cancels a pending edit by making both rows equal. If row 4 was clicked before and is now
    // double-clicked, the first click starts the delay, this sets doubleClickedRow to 4, and the
    // delayed check opens no editor.
    doubleClickedRow = row;
}

void ConfigMeasurementGroupTable::MeasurementClickHandler::editIfNotDoubleClicked()
{
    if (clickedRow != doubleClickedRow)
        table.beginNameEdit (clickedRow);
}

//==============================================================================
ConfigMeasurementGroupTable::ConfigMeasurementGroupTable() : list (listName, this)
{
    list.setMultipleSelectionEnabled (true);
    list.setHeaderHeight (26);
    auto& header = list.getHeader();
    for (const auto& column : columns)
        header.addColumn (column.title, column.id, column.width, column.width, column.width,
                          juce::TableHeaderComponent::visible | juce::TableHeaderComponent::notResizableOrSortable);
    addAndMakeVisible (list);

    // The list keeps the keyboard: after an arrow click the keys go on moving the selection.
    downButton.setWantsKeyboardFocus (false);
    upButton.setWantsKeyboardFocus (false);
    downButton.setConnectedEdges (juce::Button::ConnectedOnRight);
    upButton.setConnectedEdges (juce::Button::ConnectedOnLeft);
    // Disabled until updateButtons finds a selection that allows them.
    for (auto* button : { static_cast<juce::Button*> (&downButton), static_cast<juce::Button*> (&upButton),
                          static_cast<juce::Button*> (&deleteButton) })
    {
        button->setEnabled (false);
        button->addListener (this);
        addAndMakeVisible (*button);
    }

    const std::pair<juce::TextButton*, int> newButtons[] = { { &newResponseButton, newResponseCommand },
                                                             { &newSpectrumButton, newSpectrumCommand },
                                                             { &newResponseAverageButton, newResponseAverageCommand },
                                                             { &newSpectrumAverageButton, newSpectrumAverageCommand } };
    for (auto [button, command] : newButtons)
    {
        // No command manager: the id only tells the buttons apart.
        button->setCommandToTrigger (nullptr, command, false);
        button->addListener (this);
        addAndMakeVisible (*button);
    }
    // The command modifier is Cmd on macOS and Ctrl elsewhere.
    newResponseButton.addShortcut (juce::KeyPress ('t', juce::ModifierKeys::commandModifier, 0));
    newSpectrumButton.addShortcut (juce::KeyPress ('s', juce::ModifierKeys::commandModifier, 0));

    // Typing replaces the whole old name at once. The editor is not added as a child here, because
    // having a parent is what marks an edit in progress.
    nameEditor.setSelectAllWhenFocused (true);
    nameEditor.addListener (this);
}

ConfigMeasurementGroupTable::~ConfigMeasurementGroupTable()
{
    // Takes the editor out of its modal state while the table is still whole.
    endNameEdit();
}

void ConfigMeasurementGroupTable::setGroupNumber (int runningNumber)
{
    // Setting the same number again reads nothing; use refreshContent to show changed data of the
    // same tab.
    if (runningNumber == groupNumber)
        return;
    // Must come before the number changes: editedId belongs to the old tab, and Return looks it up
    // in the tab of groupNumber.
    endNameEdit();
    groupNumber = runningNumber;
    // A row of the old tab must not decide the direction in which the separator is passed.
    previousRow = -1;
    list.deselectAllRows();
    refreshContent();
}

void ConfigMeasurementGroupTable::refreshContent()
{
    // Makes the list call getNumRows, which reads the tab again. updateButtons has to follow, as
    // it works from the new rows and transferFunctionCount.
    list.updateContent();
    updateButtons();
    list.repaint();
}

void ConfigMeasurementGroupTable::selectRow (int row)
{
    if (row < 0)
        list.deselectAllRows();
    else
        list.selectRow (row);
}

void ConfigMeasurementGroupTable::resized()
{
    // Two button rows of 19 with a pitch of 24 take 43 pixels, and 10 more separate them from the
    // list. At a height of 400 the list ends at 347, and the button rows cover 357 to 376 and 381
    // to 400.
    const int y = getHeight() - 43;
    list.setBounds (0, 0, getWidth(), getHeight() - 53);
    downButton.setBounds (0, y, 19, 19);
    upButton.setBounds (19, y, 19, 19);
    deleteButton.setBounds (43, y, 60, 19);
    newResponseButton.setBounds (108, y, 200, 19);
    newSpectrumButton.setBounds (313, y, 200, 19);
    newResponseAverageButton.setBounds (108, y + 24, 200, 19);
    newSpectrumAverageButton.setBounds (313, y + 24, 200, 19);
}

//==============================================================================
void ConfigMeasurementGroupTable::readRows()
{
    // Cleared before the tab is looked up, so a missing tab or number 0 leaves an empty table
    // instead of the old rows.
    rows.clear();
    transferFunctionCount = 0;
    auto& manager = *CDataMgr::getInstance();
    // Held for the whole read, so the counts and the members fetched by position belong to the
    // same state.
    const juce::ScopedLock sl (manager.getLock());
    const auto* tab = groupNumber != 0 ? manager.findGroupByNumber (groupNumber) : nullptr;
    if (tab == nullptr)
        return;

    auto add = [&] (const CMeasurement* member)
    {
        if (member != nullptr)
            rows.push_back ({ member->getId(), member->getName(), member->getKind(), member->getColour(),
                              manager.getMeasurementInputNames (member->getId()) });
    };
    const auto& members = tab->getMeasurementList();
    for (int i = 0, count = tab->getResponseCount(); i < count; ++i)
        add (members.getTransferFunctionMember (i));
    // Taken from the rows added, not from getResponseCount, because null members are skipped and
    // getRow uses this number as an index limit.
    transferFunctionCount = (int) rows.size();
    // Member positions count the spectra first.
    for (int i = 0, count = tab->getSpectrumCount(); i < count; ++i)
        add (members.getMeasurement (i));
}

int ConfigMeasurementGroupTable::getSeparatorRow() const noexcept
{
    // Rows hold measurements only, so the separator's row number equals the number of transfer
    // functions: with 3 of them and 2 spectra it is row 3. One family alone needs no separator.
    const bool both = transferFunctionCount > 0 && (int) rows.size() > transferFunctionCount;
    return both ? transferFunctionCount : -1;
}

const ConfigMeasurementGroupTable::Row* ConfigMeasurementGroupTable::getRow (int row) const
{
    if (row < 0)
        return nullptr;
    if (row < transferFunctionCount)
        return &rows[(size_t) row];
    // Below the separator the list is one row ahead of the vector. With 3 transfer functions and 2
    // spectra, rows 4 and 5 give indices 3 and 4. The separator, row 3, gives 2 and is refused for
    // being under transferFunctionCount; row 6 gives 5 and is past the end.
    int index = row - (getSeparatorRow() >= 0 ? 1 : 0);
    if (index < transferFunctionCount || index >= (int) rows.size())
        return nullptr;
    return &rows[(size_t) index];
}

juce::String ConfigMeasurementGroupTable::getMeasurementIdForRow (int row) const
{
    const auto* found = getRow (row);
    return found != nullptr ? found->id : juce::String();
}

int ConfigMeasurementGroupTable::getNumRows()
{
    // The only place where rows is renewed, so a pointer from getRow must not be kept across an
    // update of the list.
    readRows();
    return (int) rows.size() + (getSeparatorRow() >= 0 ? 1 : 0);
}

void ConfigMeasurementGroupTable::paintRowBackground (juce::Graphics& g, int, int, int, bool selected)
{
    g.fillAll (selected ? selectedRowColour : juce::Colours::white);
}

void ConfigMeasurementGroupTable::paintCell (juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool)
{
    g.setColour (juce::Colours::black);
    if (columnId != referenceChannelColumn)
        g.fillRect (width - 2, 0, 2, height);

    const auto* row = getRow (rowNumber);
    if (row == nullptr)
    {
        // A row without a measurement is either the separator, drawn as a line along its bottom
        // edge, or past the end and left blank.
        if (rowNumber == getSeparatorRow())
            g.fillRect (0, height - 1, width, 1);
        return;
    }

    const bool live = CMeasurement::isLiveKind (row->kind);
    juce::String text;
    switch (columnId)
    {
        case typeColumn:
            g.setFont ((float) height * 0.7f);
            g.drawText (typeText (row->kind), 0, 0, width, height, juce::Justification::centred, true);
            return;
        case colourColumn:
            g.setColour (row->colour);
            g.fillRect (juce::Rectangle<int> (width, height).reduced (2));
            return;
        case nameColumn:
            text = row->name;
            break;
        case deviceColumn:
            // Kinds that are not live have no inputs of their own to show, so their device and
            // channel cells stay empty.
            if (live)
            {
                // Sources "A" and "B" give "A/B", while the same source twice is written once. A
                // StringArray returns an empty string for an index past its end, so a short list
                // of inputs just leaves the text empty.
                text = row->inputs[0];
                if (row->inputs[2].isNotEmpty() && row->inputs[2] != row->inputs[0])
                    text << "/" << row->inputs[2];
            }
            break;
        case measurementChannelColumn:
            text = live ? row->inputs[1] : juce::String();
            break;
        case referenceChannelColumn:
            text = live ? row->inputs[3] : juce::String();
            break;
        default:
            return;
    }
    g.setFont ((float) height * 0.7f);
    g.drawText (text, 3, 0, width - 6, height, juce::Justification::centredLeft, true);
}

void ConfigMeasurementGroupTable::selectedRowsChanged (int lastRowSelected)
{
    // selectRow and deselectRow below call back into this method; the flag keeps those calls from
    // adjusting and reporting a second time.
    if (adjustingSelection)
        return;
    int row = lastRowSelected;
    const int separator = getSeparatorRow();
    {
        const juce::ScopedValueSetter<bool> adjusting (adjustingSelection, true);
        // The separator is never selected: the selection passes it in the direction of travel.
        if (separator >= 0 && row == separator)
        {
            // With the separator at row 3, coming down from row 2 leads to row 4 and coming up
            // from row 4 leads to row 2. Both neighbours exist, since there is a separator only
            // when both families have rows.
            row = previousRow > separator ? separator - 1 : separator + 1;
            list.selectRow (row, false, true);
        }
        previousRow = row;
        // A range selected across both families includes the separator: rows 2 to 5 become 2, 4
        // and 5.
        if (separator >= 0)
            list.deselectRow (separator);
    }
    updateButtons();
    // Clearing the selection arrives here as row -1, which has no id and is therefore not
    // reported.
    if (const auto id = getMeasurementIdForRow (row); id.isNotEmpty() && listener != nullptr)
        listener->groupTableMeasurementSelected (id);
}

void ConfigMeasurementGroupTable::cellClicked (int row, int columnId, const juce::MouseEvent& event)
{
    // The second press of a double click also arrives here, with a count of 2, and must not count
    // as a slow click.
    if (event.getNumberOfClicks() == 1)
        clickHandler.singleClick (row, columnId);
}

void ConfigMeasurementGroupTable::cellDoubleClicked (int row, int, const juce::MouseEvent&)
{
    // Told first, so a pending name edit is already called off when the listener opens the
    // measurement.
    clickHandler.doubleClick (row);
    if (listener != nullptr && groupNumber != 0)
        if (const auto id = getMeasurementIdForRow (row); id.isNotEmpty())
            listener->groupTableMeasurementOpened (id);
}

//==============================================================================
void ConfigMeasurementGroupTable::updateButtons()
{
    const int selected = list.getNumSelectedRows();
    deleteButton.setEnabled (selected > 0);

    bool up = false, down = false;
    if (selected == 1)
    {
        const int row = list.getSelectedRow();
        const int separator = getSeparatorRow();
        const int spectra = (int) rows.size() - transferFunctionCount;
        if (row < transferFunctionCount)
        {
            up = row > 0;
            down = row < transferFunctionCount - 1;
        }
        else if (row != separator)
        {
            // Position within the spectra. With 3 transfer functions, a separator and 2 spectra,
            // row 4 gives 0 and can only go down; row 5 gives 1 and can only go up.
            const int index = row - transferFunctionCount - (separator >= 0 ? 1 : 0);
            up = index > 0;
            down = index < spectra - 1;
        }
    }
    upButton.setEnabled (up);
    downButton.setEnabled (down);
}

void ConfigMeasurementGroupTable::buttonClicked (juce::Button* button)
{
    // The tab is looked up at the time of the click, as it may have been removed since it was set.
    if (CDataMgr::getInstance()->findGroupByNumber (groupNumber) == nullptr)
        return;
    if (button == &upButton || button == &downButton)
        moveSelected (button == &upButton);
    else if (button == &deleteButton)
        confirmDelete();
    else
        createMeasurement (button->getCommandID());
}

void ConfigMeasurementGroupTable::moveSelected (bool up)
{
    // The button's own rule keeps the move inside the family; a click past it does nothing.
    if (! (up ? upButton : downButton).isEnabled())
        return;
    const int row = list.getSelectedRow();
    const auto id = getMeasurementIdForRow (row);
    if (id.isEmpty())
        return;
    CDataMgr::getInstance()->moveMeasurement (id, up);
    // Reads the new order before the selection moves, so the id reported for the new row is that
    // of the moved measurement.
    list.updateContent();
    list.repaint();
    // The list keeps row numbers, not measurements: after moving row 1 up, row 1 holds its
    // neighbour. Selecting row 0 follows the measurement and sets the arrows for its new place.
    list.selectRow (up ? row - 1 : row + 1);
    if (listener != nullptr)
        listener->groupTableOrderChanged();
}

void ConfigMeasurementGroupTable::confirmDelete()
{
    if (list.getNumSelectedRows() == 0)
        return;
    // The box returns at once and is answered later, when the table may already be gone.
    juce::Component::SafePointer<ConfigMeasurementGroupTable> self (this);
    juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::WarningIcon, vantor::kProductTitle, deleteQuestion, {}, {}, this,
                                        juce::ModalCallbackFunction::create ([self] (int result)
    {
        if (result != 1 || self == nullptr)
            return;
        // Last row first, as the rows were chosen.
        juce::StringArray ids;
        const auto selected = self->list.getSelectedRows();
        // Range ends are exclusive: rows 1, 2 and 4 are the ranges 1 to 3 and 4 to 5, and give 4,
        // 2, 1. Ids are gathered before anything is deleted, since row numbers would not survive
        // the deletions.
        for (int range = selected.getNumRanges(); --range >= 0;)
            for (int row = selected.getRange (range).getEnd(); --row >= selected.getRange (range).getStart();)
                if (const auto id = self->getMeasurementIdForRow (row); id.isNotEmpty())
                    ids.add (id);
        self->deleteMeasurements (ids);
    }));
}

void ConfigMeasurementGroupTable::deleteMeasurements (const juce::StringArray& ids)
{
    if (ids.isEmpty())
        return;
    for (const auto& id : ids)
        CDataMgr::getInstance()->deleteMeasurement (id);
    // Otherwise the selection would pass to whichever measurements move up into the deleted rows.
    list.deselectAllRows();
    notifyChanged();
}

void ConfigMeasurementGroupTable::createMeasurement (int commandId)
{
    const auto* tab = CDataMgr::getInstance()->findGroupByNumber (groupNumber);
    if (tab == nullptr)
        return;
    list.deselectAllRows();
    // A copy of the name, so the creator does not depend on the tab object.
    const auto tabName = tab->getName();
    MeasurementCreator creator (this);
    switch (commandId)
    {
        case newResponseCommand: creator.createResponse (tabName); break;
        case newSpectrumCommand: creator.createSpectrum (tabName); break;
        case newResponseAverageCommand: creator.createResponseAverage (tabName); break;
        case newSpectrumAverageCommand: creator.createSpectrumAverage (tabName); break;
        default: break;
    }
}

void ConfigMeasurementGroupTable::measurementDialogClosed()
{
    updateButtons();
    notifyChanged();
}

void ConfigMeasurementGroupTable::measurementSettingsChanged()
{
    notifyChanged();
}

void ConfigMeasurementGroupTable::notifyChanged()
{
    // With a listener set, the table does not refresh itself; the old rows stay until the listener
    // calls refreshContent.
    if (listener != nullptr)
        listener->groupTableChanged();
    else
        refreshContent();
}

//==============================================================================
void ConfigMeasurementGroupTable::beginNameEdit (int row)
{
    const auto* measurement = getRow (row);
    // Checked again because the call comes after a delay: the row may have gone, and a hidden
    // component can't take the keyboard focus.
    if (measurement == nullptr || ! isShowing())
        return;
    // Kept as an id, because row numbers can change while the editor is open.
    editedId = measurement->id;
    nameEditor.setText (measurement->name, true);
    addAndMakeVisible (nameEditor);
    // The cell position is relative to the list and already allows for scrolling; the editor is a
    // child of the table, hence the conversion.
    nameEditor.setBounds (getLocalArea (&list, list.getCellPosition (nameColumn, row, true)));
    nameEditor.grabKeyboardFocus();
    // Focus was taken just above, and the editor is a member, so it must not be deleted when the
    // modal state ends.
    nameEditor.enterModalState (false, nullptr, false);
}

void ConfigMeasurementGroupTable::endNameEdit()
{
    // Without a parent no edit is running, so this may be called at any time, even twice.
    if (nameEditor.getParentComponent() == nullptr)
        return;
    nameEditor.exitModalState (0);
    removeChildComponent (&nameEditor);
}

void ConfigMeasurementGroupTable::textEditorReturnKeyPressed (juce::TextEditor&)
{
    auto& manager = *CDataMgr::getInstance();
    const auto* tab = manager.findGroupByNumber (groupNumber);
    const auto* measurement = tab != nullptr ? tab->findMeasurementById (editedId) : nullptr;
    // The measurement or its tab may have been removed during the edit; the typed name is then
    // dropped.
    if (measurement == nullptr)
        return endNameEdit();
    // The same rules as every other name editor: trimmed, unique in the tab, one name one
    // measurement across tabs. A refused name keeps the editor open beside its bubble.
    if (ConfigMeasurementNameHandler::changeName (tab->getName(), measurement->getName(), this, nameEditor))
        endNameEdit();
}

void ConfigMeasurementGroupTable::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    endNameEdit();
}
