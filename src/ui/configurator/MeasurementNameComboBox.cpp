/*
 * Offers the names of live measurements in other tabs while the user types a name, in a list of
 * its own instead of the combo box's menu. The constructor collects the entries once; typing
 * refilters them into filteredNames, which feeds the suggestion list through the ListBoxModel
 * methods. The text editor belongs to the base class's label and exists only during editing, so
 * the listeners are attached in editorShown and removed in editorHidden. Keys and clicks end in
 * pickName for a suggestion or commitText for free text, and both close the editor and the list.
 */
#include "ui/configurator/MeasurementNameComboBox.h"

#include "data/CDataMgr.h"
#include "data/CMeasurementLive.h"
#include "data/MeasurementGroup.h"
#include "ui/widgets/FileNameFilter.h"

namespace
{
const juce::Colour selectedRowColour { 0xffadd8e6 };

/** Selects the first item whose text equals the text ignoring case; id 1 when none does. */
void selectItemIgnoringCase (juce::ComboBox& box, const juce::String& text, juce::NotificationType notification)
{
    for (int i = 0; i < box.getNumItems(); ++i)
        if (box.getItemText (i).equalsIgnoreCase (text))
            return box.setSelectedItemIndex (i, notification);
    box.setSelectedId (1, notification);
}
}

MeasurementNameComboBox::MeasurementNameComboBox (const juce::String& tabName, int kind) : ComboBoxEx ("MeasName")
{
    // Kind 1 offers live measurements whose own kind is 0, and kind 2 those whose kind is 1; any
    // other value gives -1.
    const int offeredKind = kind == 1 ? 0 : kind == 2 ? 1 : -1;
    auto& manager = *CDataMgr::getInstance();
    juce::StringArray ownNames;
    for (const auto& groupName : manager.getGroupNames())
    {
        const auto* tab = manager.findGroupByName (groupName);
        if (tab == nullptr)
            continue;
        const auto names = tab->getMeasurementNames();
        if (groupName == tabName)
        {
            ownNames = names;
            continue;
        }
        for (int i = 0; i < names.size(); ++i)
        {
            const auto& name = names[i];
            // The first tab that offers a name supplies its sources and colour; later ones of
            // exactly the same name are passed over.
            if (std::any_of (entries.begin(), entries.end(), [&name] (const Entry& e) { return e.name == name; }))
                continue;
            // Averages and impulse measurements are never offered: only live inputs can be shared.
            const auto* live = dynamic_cast<const CMeasurementLive*> (tab->getMeasurementList().getMeasurement (i));
            // The names and the measurement list are read by the same index; the name comparison
            // drops an entry if the two do not match.
            if (live == nullptr || live->getName() != name || live->getKind() != offeredKind)
                continue;
            entries.push_back ({ name, live->getReferenceSourceName(), live->getReferenceChannelName(),
                                 live->getMeasurementSourceName(), live->getMeasurementChannelName(), live->getColour() });
        }
    }
    // Done after the loop because this tab may come after others whose names were already
    // collected. A name it has itself is not offered.
    entries.erase (std::remove_if (entries.begin(), entries.end(), [&ownNames] (const Entry& e) { return ownNames.contains (e.name); }),
                   entries.end());

    // Item ids are the entry index plus one, since id 0 means no selection in a combo box.
    // getSelectedEntry reverses this.
    for (size_t i = 0; i < entries.size(); ++i)
        addItem (entries[i].name, (int) i + 1);

    setEditableText (true);
    suggestions.setModel (this);
    suggestions.setVisible (false);
    // The focus must stay in the text editor, so that typing goes on while the list is open and a
    // click on a row does not end the editing first.
    suggestions.setWantsKeyboardFocus (false);
    suggestions.setMouseMoveSelectsRows (true);
    suggestions.setColour (juce::ListBox::outlineColourId, juce::Colours::grey);
    suggestions.setOutlineThickness (1);
    // The base constructor cannot reach this class's lookAndFeelChanged, so the first label is
    // attached here.
    attachLabelProxy();
}

MeasurementNameComboBox::~MeasurementNameComboBox()
{
    // The label and its editor belong to the base class and outlive this part of the object, so
    // every listener is removed here. The list also has to leave the top-level component and drop
    // its model, which is this object.
    hideListProxy.stopTimer();
    if (activeEditor != nullptr)
    {
        activeEditor->removeListener (this);
        activeEditor->removeKeyListener (this);
    }
    if (proxiedLabel != nullptr)
        proxiedLabel->removeListener (&labelProxy);
    hideSuggestionList();
    suggestions.setModel (nullptr);
}

const MeasurementNameComboBox::Entry& MeasurementNameComboBox::getSelectedEntry() const
{
    static const Entry none;
    // Free text that matches no item leaves the selected id at 0, which gives index -1 and the
    // empty entry. The reference is valid only until the entries change.
    const auto index = getSelectedId() - 1;
    return index >= 0 && index < (int) entries.size() ? entries[(size_t) index] : none;
}

juce::String MeasurementNameComboBox::getEntryName (int index) const
{
    return index >= 0 && index < (int) entries.size() ? entries[(size_t) index].name : juce::String();
}

juce::StringArray MeasurementNameComboBox::getAllEntryNames() const
{
    juce::StringArray names;
    for (const auto& entry : entries)
        names.add (entry.name);
    return names;
}

juce::StringArray MeasurementNameComboBox::getEntryNamesStartingWith (const juce::String& text) const
{
    juce::StringArray names;
    for (const auto& entry : entries)
        if (entry.name.startsWithIgnoreCase (text))
            names.add (entry.name);
    return names;
}

void MeasurementNameComboBox::clearEntries()
{
    // The combo box's own items stay, so a selected id now leads to the empty entry.
    entries.clear();
}

juce::Label* MeasurementNameComboBox::getLabel() const
{
    // The base keeps its label private, so it is searched for among the children.
    for (auto* child : getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;
    return nullptr;
}

juce::TextEditor* MeasurementNameComboBox::getEditor() const
{
    auto* label = getLabel();
    return label != nullptr ? label->getCurrentTextEditor() : nullptr;
}

juce::String MeasurementNameComboBox::getTypedText() const
{
    // During editing getText still gives the text from before, so the editor is asked first.
    auto* editor = getEditor();
    return editor != nullptr ? editor->getText() : getText();
}

void MeasurementNameComboBox::attachLabelProxy()
{
    if (proxiedLabel != nullptr)
        proxiedLabel->removeListener (&labelProxy);
    proxiedLabel = getLabel();
    if (proxiedLabel != nullptr)
        proxiedLabel->addListener (&labelProxy);
}

void MeasurementNameComboBox::lookAndFeelChanged()
{
    // The base replaces the label here, so the proxy can be attached only afterwards.
    ComboBoxEx::lookAndFeelChanged();
    attachLabelProxy();
}

void MeasurementNameComboBox::editorShown (juce::TextEditor& editor)
{
    if (editor.getInputFilter() == nullptr)
        editor.setInputFilter (new FileNameFilter(), true);
    editor.addListener (this);
    editor.addKeyListener (this);
    activeEditor = &editor;

    // The label makes itself modal while it edits, which would swallow the first click on a
    // suggestion or on "OK" just to close the editor; losing the focus ends the editing too.
    juce::MessageManager::callAsync ([label = juce::Component::SafePointer<juce::Label> (getLabel())]
    {
        // Deferred because the label becomes modal only after it has called editorShown. By the
        // time this runs the label may be deleted or no longer editing, hence both checks.
        if (label != nullptr && label->isBeingEdited())
            label->exitModalState (0);
    });
}

void MeasurementNameComboBox::editorHidden (juce::TextEditor& editor)
{
    editor.removeListener (this);
    editor.removeKeyListener (this);
    activeEditor = nullptr;
}

void MeasurementNameComboBox::showPopup()
{
    // No menu: the suggestion list stands in for it. Clearing the base's "menu active" state
    // lets the next click ask again.
    hidePopup();
    if (auto* label = getLabel(); label != nullptr && isEnabled())
        label->showEditor();
    showSuggestionList();
}

void MeasurementNameComboBox::mouseDown (const juce::MouseEvent& e)
{
    // The base does not open its popup for a click in an editable label; this opens the list for
    // such clicks as well.
    if (! suggestions.isVisible() && isEnabled())
        showPopup();
    ComboBoxEx::mouseDown (e);
}

void MeasurementNameComboBox::filterAndPlace (const juce::String& text)
{
    filteredNames = text.isEmpty() ? getAllEntryNames() : getEntryNamesStartingWith (text);
    auto* topLevel = getTopLevelComponent();
    if (topLevel == nullptr || topLevel == this)
        return;
    const auto field = topLevel->getLocalArea (getParentComponent(), getBounds());
    const int rowHeight = suggestions.getRowHeight();
    const int room = juce::jmax (0, topLevel->getHeight() - field.getBottom());
    // Rounded down to whole rows: 10 names of 22 pixels need 220, but with room for 100 the list
    // gets 100 / 22 = 4 rows, 88 pixels, and scrolls. Callers must run updateContent afterwards,
    // as the number of rows may have changed.
    const int height = juce::jmin (filteredNames.size() * rowHeight, room) / rowHeight * rowHeight;
    suggestions.setBounds (field.getX(), field.getBottom(), field.getWidth(), height);
}

void MeasurementNameComboBox::showSuggestionList()
{
    auto* topLevel = getTopLevelComponent();
    if (topLevel == nullptr || topLevel == this)
        return;
    filterAndPlace (getTypedText());
    // As a child of the top-level component the list can extend beyond the box's own parent, which
    // would clip it.
    topLevel->addAndMakeVisible (suggestions);
    suggestions.toFront (false);
    suggestions.deselectAllRows();
    suggestions.updateContent();
    suggestions.repaint();
}

void MeasurementNameComboBox::hideSuggestionList()
{
    if (auto* parent = suggestions.getParentComponent())
        parent->removeChildComponent (&suggestions);
    suggestions.setVisible (false);
}

void MeasurementNameComboBox::textEditorTextChanged (juce::TextEditor& editor)
{
    if (! isSuggestionListShowing())
        showSuggestionList();
    filterAndPlace (editor.getText());
    // The rows now stand for other names, so an old selection would make Return pick a name the
    // user did not choose.
    suggestions.deselectAllRows();
    suggestions.updateContent();
    suggestions.repaint();
}

void MeasurementNameComboBox::selectRow (int row)
{
    suggestions.selectRow (row, false, true);
}

bool MeasurementNameComboBox::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // As a key listener this runs before the editor's own key handling; returning true keeps the
    // key from it.
    if (! isSuggestionListShowing())
    {
        if (key != juce::KeyPress::returnKey)
            return false;
        // The label would end the editing by itself; the dialog must hear the Return too.
        commitText (getTypedText());
        if (onReturnKey != nullptr)
            onReturnKey();
        return true;
    }

    const int rows = filteredNames.size();
    const int selected = suggestions.getSelectedRow();
    if (key == juce::KeyPress::upKey)
    {
        // The selection stops at both ends without wrapping; with nothing selected (-1), up and
        // down both choose the first row.
        if (rows > 0)
            selectRow (selected <= 0 ? 0 : selected - 1);
        return true;
    }
    if (key == juce::KeyPress::downKey)
    {
        if (selected < 0 && rows > 0)
            selectRow (0);
        else if (selected + 1 < rows)
            selectRow (selected + 1);
        return true;
    }
    // Escape closes only the list. The editor does not get the key, which would make the label
    // discard the typed text.
    if (key == juce::KeyPress::escapeKey)
    {
        if (auto* label = getLabel(); label != nullptr && ! label->isBeingEdited())
            label->showEditor();
        hideListProxy.startTimer (1);
        return true;
    }
    if (key == juce::KeyPress::returnKey)
    {
        // While the list offers names, Return belongs to it and does not accept the dialog.
        const bool listTakesReturn = rows > 0;
        // With three names and none selected, the typed text is committed but onReturnKey is not
        // called; with no matching name, both happen on the same Return.
        if (juce::isPositiveAndBelow (selected, rows))
            pickName (filteredNames[selected]);
        else
            commitText (getTypedText());
        if (! listTakesReturn && onReturnKey != nullptr)
            onReturnKey();
        return true;
    }
    return false;
}

void MeasurementNameComboBox::pickName (const juce::String& name)
{
    // No change message is sent: it would reach textEditorTextChanged, which rebuilds
    // filteredNames, and name may refer to one of its elements.
    if (auto* editor = getEditor())
        editor->setText (name, false);
    // True discards the editor's content, so the label reports no edit of its own; the selection
    // below sets the text.
    if (auto* label = getLabel())
        label->hideEditor (true);
    selectItemIgnoringCase (*this, name, juce::sendNotificationAsync);
    hideSuggestionList();
}

void MeasurementNameComboBox::commitText (const juce::String& text)
{
    if (auto* label = getLabel())
        label->hideEditor (true);
    // Text equal to an item, letter case included, selects that item; other text leaves no item
    // selected.
    setText (text, juce::sendNotificationAsync);
    hideSuggestionList();
}

int MeasurementNameComboBox::getNumRows()
{
    return filteredNames.size();
}

void MeasurementNameComboBox::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // A list box may ask for rows beyond the last one to fill its height.
    if (row < 0 || row >= filteredNames.size())
        return;
    if (selected)
        g.fillAll (selectedRowColour);
    g.setColour (juce::Colours::black);
    g.setFont ((float) height * 0.7f);
    g.drawText (filteredNames[row], 5, 0, width - 5, height, juce::Justification::centredLeft, true);
}

void MeasurementNameComboBox::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    if (juce::isPositiveAndBelow (row, filteredNames.size()))
        pickName (filteredNames[row]);
}
