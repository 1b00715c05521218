/*
 * Runs a modal window that edits microphone sensitivities in place and adds or deletes
 * microphones. Cells show workingSensitivities, whose entry i belongs to microphone i of the list;
 * adding and deleting must change both together, or later values land on the wrong microphone.
 * Typed text passes through commitSensitivityEditor into this copy, and applySensitivities carries
 * the copy to the list. Table rows past the microphone count are filler, so selection and deletion
 * check an index first. buildContent has to run before the window is shown.
 */
#include "ui/configurator/CMicrophonesDlg.h"

#include "app/Localiser.h"
#include "app/Numbers.h"
#include "data/CDataMgr.h"
#include "traces/MicrophoneList.h"
#include "ui/configurator/NameListRows.h"

namespace
{
constexpr int nameColumn = 1, sensitivityColumn = 2;

juce::String formatSensitivity (float value)
{
    return vantor::Numbers::formatFixed (value, 2);
}

MicrophoneList& microphones()
{
    return *MicrophoneList::getInstance();
}
}

CMicrophonesDlg::CMicrophonesDlg()
    : juce::DialogWindow ("Microphones",
                          juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId), true, true)
{
    setUsingNativeTitleBar (false);
    setTitleBarHeight (22);
}

CMicrophonesDlg::~CMicrophonesDlg()
{
    // Members are destroyed before the base window, so the window has to let go of content while
    // content still exists.
    clearContentComponent();
}

void CMicrophonesDlg::buildContent()
{
    font = juce::Font (14.0f);
    content.setSize (300, 400);

    note.setText ("This feature is only functional when the Pellham Labs Vantor I-O is connected.", juce::dontSendNotification);
    note.setJustificationType (juce::Justification::centredTop);
    note.setBounds (10, 10, 280, 40);
    content.addAndMakeVisible (note);

    table.setBounds (10, 50, 280, 270);
    table.setOutlineThickness (1);
    // Below the last whole row the table looks filled too.
    table.setColour (juce::ListBox::backgroundColourId, NameListRows::rowColour);
    auto& header = table.getHeader();
    header.setPopupMenuActive (false);
    table.setHeaderHeight (26);
    // The table's bounds must be set by now: (280 - 20) / 2 gives 130 pixels per column and leaves
    // 20 free. Equal minimum and maximum widths hold the columns there.
    const int columnWidth = (table.getWidth() - 20) / 2;
    const int flags = juce::TableHeaderComponent::visible;
    header.addColumn ("Microphone", nameColumn, columnWidth, columnWidth, columnWidth, flags);
    header.addColumn ("Sensitivity (mV/Pa)", sensitivityColumn, columnWidth, columnWidth, columnWidth, flags);
    content.addAndMakeVisible (table);

    const std::pair<juce::TextButton*, juce::Rectangle<int>> buttons[] {
        { &addButton, { 88, 327, 60, 19 } },  { &deleteButton, { 153, 327, 60, 19 } }, { &okButton, { 55, 371, 60, 19 } },
        { &cancelButton, { 120, 371, 60, 19 } }, { &applyButton, { 185, 371, 60, 19 } },
    };
    for (const auto& [button, bounds] : buttons)
    {
        button->setName (button->getButtonText());
        button->setBounds (bounds);
        button->addListener (this);
        content.addAndMakeVisible (button);
    }

    workingSensitivities.clear();
    for (int i = 0, count = microphones().getCount(); i < count; ++i)
        workingSensitivities.push_back (microphones().getSensitivity (i));

    setContentNonOwned (&content, true);
    table.updateContent();
    // This reaches selectedRowsChanged, which sets currentRow to 0. With an empty list row 0 is no
    // microphone, and nothing ends up selected.
    table.selectRow (0);
}

//==============================================================================
void CMicrophonesDlg::buttonClicked (juce::Button* button)
{
    const auto name = button->getName();
    if (name == "OK")
    {
        applySensitivities();
        exitModalState (1);
    }
    else if (name == "Apply")
    {
        applySensitivities();
    }
    else if (name == "Cancel")
    {
        exitModalState (1);
    }
    else if (name == "Add")
    {
        showNewMicDialog (this, 0.0f);
    }
    else if (name == "Delete")
    {
        const int row = table.getSelectedRow (0);
        if (row >= 0 && row < microphones().getCount())
            confirmDelete (row);
    }
}

void CMicrophonesDlg::closeButtonPressed()
{
    exitModalState (1);
}

void CMicrophonesDlg::applySensitivities()
{
    // Values go by position, which is right only while the copy and the list have the same order
    // and length. The data manager is told once, after the last value is in.
    for (size_t i = 0; i < workingSensitivities.size(); ++i)
        microphones().setSensitivity ((int) i, workingSensitivities[i]);
    CDataMgr::getInstance()->applySources();
}

void CMicrophonesDlg::microphoneCreated (const juce::String& name, float sensitivity)
{
    if (! microphones().add (name, sensitivity))
        return;
    // The list decides where the new entry goes, so its row is looked up by name. For example,
    // index 1 turns a copy of 10, 20 and a new 15 into 10, 15, 20, and edits not yet applied stay
    // with their microphones.
    const int index = microphones().indexOf (name);
    if (index < 0)
        return;
    workingSensitivities.insert (workingSensitivities.begin() + juce::jmin ((size_t) index, workingSensitivities.size()),
                                 sensitivity);
    refreshTable();
}

void CMicrophonesDlg::confirmDelete (int row)
{
    // The answer comes later, when the dialog may be gone; the weak reference is then null and the
    // row is left alone.
    juce::WeakReference<CMicrophonesDlg> self (this);
    Localiser::getInstance()->askYesNoAsync ("MicDeletePrompt", [self, row] (bool yes)
    {
        if (yes && self != nullptr)
            self->deleteMicrophone (row);
    });
}

void CMicrophonesDlg::deleteMicrophone (int row)
{
    microphones().remove (row);
    if (row >= 0 && (size_t) row < workingSensitivities.size())
        workingSensitivities.erase (workingSensitivities.begin() + row);

    // Deleting the last of 5 leaves count 4, and the old row 4 is limited to 3; no selection (-1)
    // becomes row 0. An empty list gives -1, which makes selectCurrentRow clear the selection.
    const int count = microphones().getCount();
    currentRow = count > 0 ? juce::jlimit (0, count - 1, table.getLastRowSelected()) : -1;
    table.updateContent();
    selectCurrentRow();
    table.repaint();
    CDataMgr::getInstance()->applySources();
}

//==============================================================================
int CMicrophonesDlg::getNumRows()
{
    return NameListRows::countToFill (table, microphones().getCount());
}

void CMicrophonesDlg::paintRowBackground (juce::Graphics& g, int, int, int, bool selected)
{
    // Filler rows never stay selected.
    NameListRows::paintBackground (g, selected, true);
}

void CMicrophonesDlg::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool)
{
    if (columnId == nameColumn)
        NameListRows::paintName (g, microphones().getName (row), font, width, height);
}

juce::Component* CMicrophonesDlg::refreshComponentForCell (int row, int columnId, bool, juce::Component* existing)
{
    if (columnId != sensitivityColumn || row < 0 || (size_t) row >= workingSensitivities.size())
    {
        // JUCE hands existing over for good: it must be returned or deleted here, otherwise it
        // leaks. Name cells and filler rows get no component.
        delete existing;
        return nullptr;
    }

    auto* editor = dynamic_cast<juce::TextEditor*> (existing);
    if (editor == nullptr)
    {
        delete existing;
        editor = new juce::TextEditor ("TxtSens");
        editor->addListener (this);
        // TextEditor::Listener has no call for Tab, so the dialog listens for keys as well.
        editor->addKeyListener (this);
        editor->setColour (juce::TextEditor::textColourId, NameListRows::textColour);
        editor->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00ffffff));
        editor->setColour (juce::TextEditor::shadowColourId, juce::Colour (0x00000000));
        editor->setColour (juce::TextEditor::outlineColourId, juce::Colour (0x00000000));
        editor->setWantsKeyboardFocus (true);
        editor->setMultiLine (false, false);
        editor->setPopupMenuEnabled (false);
        editor->setSelectAllWhenFocused (true);
        editor->setInputRestrictions (6, ".01234567890");
    }

    // The table may give the same editor to another row while scrolling, so the row number is
    // written on each refresh; rowOf reads it back.
    editor->getProperties().set (rowProperty, row);
    editor->setText (formatSensitivity (workingSensitivities[(size_t) row]), false);
    editor->setCaretPosition (0);
    return editor;
}

void CMicrophonesDlg::selectedRowsChanged (int lastRowSelected)
{
    if (lastRowSelected >= 0 && lastRowSelected < microphones().getCount())
    {
        previousRow = currentRow;
        currentRow = lastRowSelected;
    }
    else if (lastRowSelected >= 0)
    {
        // Filler rows never stay selected.
        selectCurrentRow();
        return;
    }
    refreshTable();
}

void CMicrophonesDlg::cellClicked (int row, int, const juce::MouseEvent&)
{
    // A click on filler row 7 with row 2 current first goes through selectedRowsChanged, which
    // selects row 2 again and so makes previousRow 2 as well; this line then asks for the row
    // already selected.
    if (row >= microphones().getCount() && previousRow >= 0 && previousRow < microphones().getCount())
        table.selectRow (previousRow);
}

void CMicrophonesDlg::selectCurrentRow()
{
    if (currentRow >= 0 && currentRow < microphones().getCount())
        table.selectRow (currentRow);
    else
        table.deselectAllRows();
}

void CMicrophonesDlg::refreshTable()
{
    table.updateContent();
    table.repaint();
}

//==============================================================================
int CMicrophonesDlg::rowOf (const juce::TextEditor& editor) const
{
    const auto* value = editor.getProperties().getVarPointer (rowProperty);
    return value != nullptr ? (int) *value : -1;
}

bool CMicrophonesDlg::commitSensitivityEditor (juce::TextEditor& editor)
{
    const auto text = editor.getText();
    if (text.isEmpty())
        return false;
    const int row = rowOf (editor);
    if (row < 0 || (size_t) row >= workingSensitivities.size())
        return false;
    const auto value = (float) vantor::Numbers::parseLeadingDouble (text);
    // Negating the comparison refuses NaN as well as zero and negative numbers.
    if (! (value > 0.0f))
        return false;

    workingSensitivities[(size_t) row] = value;
    editor.setText (formatSensitivity (value), false);
    return true;
}

void CMicrophonesDlg::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    if (commitSensitivityEditor (editor))
    {
        // The value must already be in the copy: moving the focus calls textEditorFocusLost, which
        // rewrites the cells from it.
        editor.moveKeyboardFocusToSibling (true);
        return;
    }

    // Escape puts the kept value back once the alert is closed (at once when it is a repeat).
    juce::Component::SafePointer<juce::TextEditor> cell (&editor);
    // The table may delete the cell while the alert is open, hence the SafePointer. The Escape key
    // press ends in textEditorEscapeKeyPressed.
    Localiser::getInstance()->showAlertAsync ("MicInvalidSensitivity", [cell]
    {
        if (cell != nullptr)
            cell->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    });
}

void CMicrophonesDlg::textEditorEscapeKeyPressed (juce::TextEditor& editor)
{
    int row = rowOf (editor);
    if (row == -1)
        row = table.getSelectedRow (0);
    if (row >= 0 && (size_t) row >= workingSensitivities.size())
        editor.setText ({}, false);
    else
        editor.setText (formatSensitivity (row >= 0 ? workingSensitivities[(size_t) row] : 0.0f), false);
}

void CMicrophonesDlg::textEditorFocusLost (juce::TextEditor& editor)
{
    // A value typed but not taken with Return or Tab goes: the refresh shows the working copy.
    editor.setCaretPosition (0);
    editor.setHighlightedRegion ({});
    refreshTable();
}

bool CMicrophonesDlg::keyPressed (const juce::KeyPress& key, juce::Component* originating)
{
    auto* editor = dynamic_cast<juce::TextEditor*> (originating);
    if (editor == nullptr || key.getKeyCode() != juce::KeyPress::tabKey)
        return false;
    // False lets Tab travel on and move the focus; true, after a refused value, swallows it and
    // the cell keeps the focus.
    if (commitSensitivityEditor (*editor))
        return false;
    Localiser::getInstance()->showAlertAsync ("MicInvalidSensitivity");
    return true;
}

//==============================================================================
void showMicrophonesDialog (juce::ModalComponentManager::Callback* callback)
{
    auto* dialog = new CMicrophonesDlg();
    dialog->buildContent();
    dialog->centreWithSize (dialog->getWidth(), dialog->getHeight());
    dialog->setVisible (true);
    // JUCE deletes the dialog on dismissal and also takes ownership of the callback, so the
    // callback must be allocated with new.
    dialog->enterModalState (true, callback, true);
}
