/*
 * Implements the rows of the measurement tree and their renaming in place. The factory functions
 * create window, tab and measurement rows, and a row's kind follows from which of its names are
 * set, not from a stored type. Renaming runs from beginRename, which puts a modal editor over the
 * row, to Return, which asks the listener, updates the names here and below, and then reports;
 * every other way out goes through endRename and keeps the old name. The listener may rebuild the
 * tree when it is told of a selection, so that call comes last.
 */
#include "ui/configurator/CGroupTreeItem.h"

#include "ui/widgets/FileNameFilter.h"

namespace
{
const juce::Colour selectionColour { 0xffadd8e6 };
}

/** The in-place name editor. While it is modal a click anywhere else ends the renaming, as
    leaving the editor does. */
class CGroupTreeItem::NameEditor : public juce::TextEditor
{
public:
    // The item owns its editor, so this reference stays valid for as long as the editor exists.
    explicit NameEditor (CGroupTreeItem& itemToRename) : item (itemToRename) { setSelectAllWhenFocused (true); }

    void inputAttemptWhenModal() override { item.endRename(); }

private:
    CGroupTreeItem& item;
};

std::unique_ptr<CGroupTreeItem> CGroupTreeItem::createRoot()
{
    // The constructor is private, so std::make_unique could not call it. With all names empty it
    // would leave "::" as the unique name, which is replaced below.
    std::unique_ptr<CGroupTreeItem> root (new CGroupTreeItem ({}, {}, -1, {}, {}, {}, true));
    // Never shown; the name only keys the saved openness state.
    root->uniqueName = "root:root:root";
    root->setLinesDrawnForSubItems (false);
    return root;
}

std::unique_ptr<CGroupTreeItem> CGroupTreeItem::createWindowItem (const juce::String& windowName)
{
    std::unique_ptr<CGroupTreeItem> item (new CGroupTreeItem (windowName, {}, -1, {}, {}, {}, true));
    // paintItem draws a window's name at a negative x, which needs permission to paint left of the
    // row's own area.
    item->setDrawsInLeftMargin (true);
    return item;
}

std::unique_ptr<CGroupTreeItem> CGroupTreeItem::createTabItem (const juce::String& windowName, const juce::String& tabName,
                                                               int tabNumber)
{
    return std::unique_ptr<CGroupTreeItem> (new CGroupTreeItem (windowName, tabName, tabNumber, {}, {}, {}, true));
}

std::unique_ptr<CGroupTreeItem> CGroupTreeItem::createMeasurementItem (const juce::String& windowName, const juce::String& tabName,
                                                                       int tabNumber, const juce::String& measurementName,
                                                                       const juce::String& measurementId, int kind)
{
    // The last argument makes a measurement a leaf; windows and tabs pass true.
    return std::unique_ptr<CGroupTreeItem> (new CGroupTreeItem (windowName, tabName, tabNumber, measurementName, measurementId,
                                                                labelPrefixFor (kind), false));
}

juce::String CGroupTreeItem::labelPrefixFor (int kind)
{
    switch (kind)
    {
        case 0: return "Spec: ";
        case 1: return "TF: ";
        case 2: return "Spec AVG: ";
        case 3: return "TF AVG: ";
        default: return {};
    }
}

CGroupTreeItem::CGroupTreeItem (const juce::String& window, const juce::String& tab, int number, const juce::String& measurement,
                                const juce::String& id, const juce::String& prefix, bool mayHaveSubItems)
    : windowName (window), tabName (tab), tabNumber (number), measurementName (measurement), measurementId (id),
      labelPrefix (prefix), mayContainSubItems (mayHaveSubItems)
{
    updateUniqueName();
    // Rows start open. No listener is set yet, so opening one here is not reported.
    setOpen (true);
}

CGroupTreeItem::~CGroupTreeItem()
{
    // The editor may still be modal and a child of the tree view. It is taken away while the item
    // is whole, because losing the focus calls back into this object.
    endRename();
}

bool CGroupTreeItem::isWindowItem() const
{
    // Measurement and tab rows also carry the window name, so the other two names must be empty.
    // The root has no name at all and is none of the three kinds.
    return measurementName.isEmpty() && tabName.isEmpty() && windowName.isNotEmpty();
}

bool CGroupTreeItem::isTabItem() const
{
    return measurementName.isEmpty() && tabName.isNotEmpty();
}

juce::String CGroupTreeItem::getDisplayName() const
{
    if (measurementName.isNotEmpty())
        return measurementName;
    return tabName.isNotEmpty() ? tabName : windowName;
}

void CGroupTreeItem::updateUniqueName()
{
    // Empty parts keep their colons: a tab "Left" in window "Main" gives "Main:Left:", its
    // measurement "Mic" gives "Main:Left:Mic".
    uniqueName = windowName + ":" + tabName + ":" + measurementName;
}

//==============================================================================
void CGroupTreeItem::paintItem (juce::Graphics& g, int width, int height)
{
    const auto text = labelPrefix + getDisplayName();
    const juce::Font font ((float) height * 0.75f);
    auto* view = getOwnerView();
    // A window's name stands out to the left, where its open/close button would be.
    const auto x = isWindowItem() && view != nullptr ? -(view->getIndentSize() / 2) : 4;

    if (isSelected())
    {
        g.setColour (selectionColour);
        // The bar covers the text only, from 1 pixel before it to 2 pixels after it, not the whole
        // row.
        g.fillRect (x - 1, 0, font.getStringWidth (text) + 3, height);
    }
    g.setColour (juce::Colours::black);
    g.setFont (font);
    // Subtracting x keeps the right edge at width even when x is negative: for a width of 200 and
    // x of -12 the text area is 212 wide and ends at 200.
    g.drawText (text, x, 0, width - x, height, juce::Justification::centredLeft, true);
}

void CGroupTreeItem::paintOpenCloseButton (juce::Graphics& g, const juce::Rectangle<float>& area, juce::Colour backgroundColour,
                                           bool isMouseOver)
{
    if (! isWindowItem())
        juce::TreeViewItem::paintOpenCloseButton (g, area, backgroundColour, isMouseOver);
}

void CGroupTreeItem::itemOpennessChanged (bool isNowOpen)
{
    // A window always shows its tabs.
    if (isWindowItem())
    {
        // This leads back into the method with isNowOpen true, which returns without another call.
        if (! isNowOpen)
            setOpen (true);
        return;
    }
    if (listener != nullptr)
        listener->treeItemOpennessChanged();
}

void CGroupTreeItem::itemSelectionChanged (bool isNowSelected)
{
    if (! isNowSelected || listener == nullptr)
        return;
    // The tree lays its items out again later; the listener may rebuild the tree, which
    // deletes this item.
    treeHasChanged();
    // Nothing may use the item after this call.
    listener->treeItemSelected (*this);
}

void CGroupTreeItem::itemDoubleClicked (const juce::MouseEvent&)
{
    beginRename();
}

//==============================================================================
void CGroupTreeItem::beginRename()
{
    auto* view = getOwnerView();
    if (view == nullptr || isBeingRenamed())
        return;

    auto& editor = getNameEditor();
    editor.setText (getDisplayName(), juce::sendNotification);
    // The position is relative to the tree view's top left corner, which is what the editor needs
    // as a child of that view.
    auto area = getItemPosition (true);
    if (isWindowItem())
        area.setLeft (view->getIndentSize() / 2);
    view->addAndMakeVisible (editor);
    editor.setBounds (area.withHeight (getItemHeight()));
    editor.grabKeyboardFocus();
    editor.selectAll();
    // Takes the focus, has no callback and is not deleted when dismissed, since nameEditor owns
    // the editor and reuses it for the next renaming.
    editor.enterModalState (true, nullptr, false);
}

void CGroupTreeItem::endRename()
{
    // Taking the focused editor away tells it that it lost the focus, which comes back here.
    auto* view = nameEditor != nullptr ? nameEditor->getParentComponent() : nullptr;
    // An editor without a parent is not showing. This test also ends the nested call caused by the
    // focus loss.
    if (view == nullptr)
        return;
    // The modal state ends before the editor leaves the view, so that a hidden editor does not go
    // on blocking input to the rest of the window.
    if (nameEditor->isCurrentlyModal (false))
        nameEditor->exitModalState (0);
    view->removeChildComponent (nameEditor.get());
}

juce::TextEditor& CGroupTreeItem::getNameEditor()
{
    // Made on first use: a tree of thousands of rows is rebuilt after every change.
    if (nameEditor == nullptr)
    {
        nameEditor = std::make_unique<NameEditor> (*this);
        nameEditor->addListener (this);
        if (isMeasurementItem())
            nameEditor->setInputFilter (new FileNameFilter(), true);
    }
    return *nameEditor;
}

bool CGroupTreeItem::isBeingRenamed() const
{
    return nameEditor != nullptr && nameEditor->getParentComponent() != nullptr;
}

void CGroupTreeItem::textEditorReturnKeyPressed (juce::TextEditor&)
{
    // Both names are copies, so they stay valid after the item's own name changes. A text of
    // spaces only becomes empty and goes to the listener's check like any other name.
    const auto newName = nameEditor->getText().trim();
    const auto oldName = getDisplayName();
    if (newName == oldName)
        return endRename();
    // A refusal leaves the editor open with the typed text, so the user can correct it.
    if (listener != nullptr && ! listener->canRenameTreeItem (*this, newName))
        return;

    if (isMeasurementItem())
    {
        // A measurement has no rows below it, so only its own name and key change.
        measurementName = newName;
        updateUniqueName();
    }
    else if (isTabItem())
    {
        setTabNameBelow (newName);
    }
    else if (isWindowItem())
    {
        setWindowNameBelow (newName);
    }
    // The editor is gone and all affected rows carry the new name before the listener hears of it.
    endRename();
    treeHasChanged();
    if (listener != nullptr)
        listener->treeItemRenamed (*this, oldName, newName);
}

// Works down through all levels, because each row keeps its own copy of the window name and a key
// built from it. Renaming "Main" to "Lab" turns "Main:Left:Mic" into "Lab:Left:Mic".
void CGroupTreeItem::setWindowNameBelow (const juce::String& newName)
{
    windowName = newName;
    updateUniqueName();
    for (int i = 0; i < getNumSubItems(); ++i)
        if (auto* item = dynamic_cast<CGroupTreeItem*> (getSubItem (i)))
            item->setWindowNameBelow (newName);
}

// Starts at the tab row itself, so other tabs of the window keep their names and keys.
void CGroupTreeItem::setTabNameBelow (const juce::String& newName)
{
    tabName = newName;
    updateUniqueName();
    for (int i = 0; i < getNumSubItems(); ++i)
        if (auto* item = dynamic_cast<CGroupTreeItem*> (getSubItem (i)))
            item->setTabNameBelow (newName);
}
