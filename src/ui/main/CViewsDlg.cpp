/*
 * Lists the user presets in a table and offers buttons that act on the selected row; the row
 * number is used directly as the slot number. The dialog is the table's model and reads the names
 * from the preset manager when painting, so it keeps no copy that could go stale. Capture and
 * apply go to the view adjuster, while delete, rename and move go to the manager. The manager
 * reports changes back through viewsChanged, for which the dialog registers in its constructor and
 * unregisters in its destructor.
 */
#include "ui/main/CViewsDlg.h"

#include "ui/main/CNewViewDlg.h"
#include "ui/main/ViewAdjuster.h"

namespace
{
/** Up and Down: a filled triangle on the look-and-feel's button background. */
class TriangleButton : public juce::Button
{
public:
    TriangleButton (const juce::String& name, juce::Point<float> a, juce::Point<float> b, juce::Point<float> c)
        : juce::Button (name)
    {
        triangle.addTriangle (a, b, c);
    }

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override
    {
        auto& lf = getLookAndFeel();
        lf.drawButtonBackground (g, *this, findColour (juce::TextButton::buttonColourId), highlighted, down);
        // The triangle is painted here rather than by the look-and-feel, so the disabled state has
        // to be shown by fading it.
        g.setColour (findColour (juce::TextButton::textColourOffId).withMultipliedAlpha (isEnabled() ? 1.0f : 0.4f));
        g.fillPath (triangle);
    }

private:
    juce::Path triangle;
};
}

class CViewsDlg::Content : public juce::Component
{
public:
    // The triangle points are in each button's own coordinates. The tips lie 16 pixels either side
    // of the edge the two buttons share at x 305: 270 + 19 = 289 and 305 + 16 = 321.
    explicit Content (CViewsDlg& owner)
        : up ("Up", { 15.0f, 13.0f }, { 19.0f, 5.0f }, { 23.0f, 13.0f }),
          down ("Down", { 12.0f, 5.0f }, { 16.0f, 13.0f }, { 20.0f, 5.0f })
    {
        table.setName ("ListMics");
        table.setComponentID ("ListMics");
        table.setModel (&owner);
        table.setHeaderHeight (headerHeight);
        auto& header = table.getHeader();
        // Width, minimum and maximum are equal, so this column stays fixed and the name column
        // takes up the rest when the header stretches.
        header.addColumn ("Slot", slotColumn, slotColumnWidth, slotColumnWidth, slotColumnWidth, juce::TableHeaderComponent::notResizableOrSortable);
        header.addColumn ("Name", nameColumn, 250 - slotColumnWidth, 30, -1, juce::TableHeaderComponent::notResizableOrSortable);
        header.setStretchToFitActive (true);
        table.setBounds (10, 10, 250, 230);
        addAndMakeVisible (table);

        const std::pair<juce::TextButton*, const char*> named[] = {
            { &capture, "Capture" }, { &apply, "Apply" }, { &remove, "Delete" }, { &rename, "Rename" }, { &ok, "OK" } };
        for (auto [button, text] : named)
        {
            button->setButtonText (text);
            button->setName (text);
            addAndMakeVisible (*button);
        }
        capture.setBounds (270, 70, 70, 19);
        apply.setBounds (270, 96, 70, 19);
        remove.setBounds (270, 122, 70, 19);
        rename.setBounds (270, 148, 70, 19);
        up.setBounds (270, 174, 35, 19);
        up.setConnectedEdges (juce::Button::ConnectedOnRight);
        down.setBounds (305, 174, 35, 19);
        down.setConnectedEdges (juce::Button::ConnectedOnLeft);
        addAndMakeVisible (up);
        addAndMakeVisible (down);
        ok.setBounds (140, 251, 70, 19);

        // The handlers hold the dialog by reference; it owns this component and so outlives them.
        capture.onClick = [&owner] { owner.captureSelected(); };
        apply.onClick = [&owner] { owner.applySelected(); };
        remove.onClick = [&owner] { owner.deleteSelected(); };
        rename.onClick = [&owner] { owner.renameSelected(); };
        up.onClick = [&owner] { owner.moveSelected (-1); };
        down.onClick = [&owner] { owner.moveSelected (1); };
        ok.onClick = [&owner] { owner.exitModalState (0); };

        setSize (contentWidth, contentHeight);
    }

    juce::TableListBox table;
    juce::TextButton capture, apply, remove, rename, ok;
    TriangleButton up, down;
};

CViewsDlg* CViewsDlg::show (ViewAdjuster& adjuster, juce::Component* centreOn)
{
    auto* dialog = new CViewsDlg (adjuster);
    dialog->centreAroundComponent (centreOn, dialog->getWidth(), dialog->getHeight());
    dialog->setVisible (true);
    // The last argument makes the framework delete the dialog when it is dismissed, so the
    // returned pointer is not the caller's to delete and ends with the dialog.
    dialog->enterModalState (true, nullptr, true);
    return dialog;
}

CViewsDlg::CViewsDlg (ViewAdjuster& windowAdjuster)
    : juce::DialogWindow ("User Views", juce::Colours::grey, true, true), adjuster (windowAdjuster)
{
    setBackgroundColour (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    setUsingNativeTitleBar (false);
    content = new Content (*this);
    setContentOwned (content, true);
    setResizable (false, false);
    // The manager holds one listener, so this replaces any earlier one.
    CViewMgr::getInstance()->setListener (this);
    // Selecting a row can call selectedRowsChanged, which uses content, so content must be set by
    // now.
    content->table.selectRow (0);
    // Sets the buttons for the first row: up is disabled and down enabled.
    selectedRowsChanged (0);
}

CViewsDlg::~CViewsDlg()
{
    // The place is cleared only if it is still this dialog's; another listener may have taken it
    // since.
    if (auto* manager = CViewMgr::getInstance(); manager->getListener() == this)
        manager->setListener (nullptr);
    // The base class deletes the content after this destructor, so the table must let go of its
    // model before then.
    content->table.setModel (nullptr);
}

juce::TableListBox& CViewsDlg::getTable()
{
    return content->table;
}

void CViewsDlg::viewsChanged()
{
    content->table.updateContent();
    // The row count is fixed, so a changed name does not alter the table's structure; the repaint
    // makes it show.
    content->table.repaint();
}

void CViewsDlg::closeButtonPressed()
{
    exitModalState (0);
}

int CViewsDlg::getSelectedRow()
{
    return content->table.getSelectedRow();
}

void CViewsDlg::captureSelected()
{
    if (const int row = getSelectedRow(); row >= 0)
        adjuster.captureView (row);
}

void CViewsDlg::applySelected()
{
    if (const int row = getSelectedRow(); row >= 0)
        adjuster.applyView (row);
}

void CViewsDlg::deleteSelected()
{
    if (const int row = getSelectedRow(); row >= 0)
        CViewMgr::getInstance()->deleteView (row);
}

void CViewsDlg::renameSelected()
{
    const int row = getSelectedRow();
    // Row -1 (nothing selected) gives an empty name here, as does an empty slot, so neither opens
    // the dialog.
    const auto name = CViewMgr::getInstance()->getViewName (row);
    if (row < 0 || name.isEmpty())
        return;
    auto* dialog = new CNewViewDlg (name, -1);
    dialog->centreWithSize (dialog->getWidth(), dialog->getHeight());
    dialog->setVisible (true);
    // The callback holds a pointer that turns null if the dialog is deleted, and the row by value.
    // It does not use this object, and a later change of selection does not redirect the rename.
    juce::Component::SafePointer<CNewViewDlg> safeDialog (dialog);
    dialog->enterModalState (true, juce::ModalCallbackFunction::create ([safeDialog, row] (int result)
    {
        if (result == 0 && safeDialog != nullptr)
            CViewMgr::getInstance()->renameView (row, safeDialog->getViewName());
    }), true);
}

// Moving row 3 up gives target 2. Row 0 up gives -1 and row 8 down gives 9, both of which
// swapViews refuses, leaving presets and selection as they were.
void CViewsDlg::moveSelected (int direction)
{
    const int row = getSelectedRow();
    const int target = row + direction;
    // Slot 9 holds the fixed multi-spectrum preset: the user slots end at 8.
    if (row < 0 || ! CViewMgr::getInstance()->swapViews (row, target))
        return;
    // The selection follows the moved preset, so repeated clicks carry the same one further.
    content->table.selectRow (target);
}

int CViewsDlg::getNumRows()
{
    return CViewMgr::numUserSlots;
}

void CViewsDlg::paintRowBackground (juce::Graphics& g, int, int, int, bool selected)
{
    if (selected)
        g.fillAll (findColour (juce::TextEditor::highlightColourId));
}

void CViewsDlg::paintCell (juce::Graphics& g, int row, int column, int width, int height, bool)
{
    g.setColour (juce::Colour (0xff000000));
    g.setFont (juce::Font (14.0f));
    // Leaves 2 pixels free on each side; a column narrower than 4 pixels gets width 0 instead of a
    // negative one.
    const auto area = juce::Rectangle<int> (2, 0, juce::jmax (0, width - 4), height);
    if (column == slotColumn)
    {
        g.drawText (juce::String (row + 1), area, juce::Justification::centred);
        return;
    }
    const auto name = CViewMgr::getInstance()->getViewName (row);
    g.drawText (name.isEmpty() ? juce::String ("--Empty--") : name, area, juce::Justification::centredLeft);
}

// Row -1 disables both up and down, and row 8 disables down. Capture depends on the window's
// present layout, not on the row, and is looked up again at each call.
void CViewsDlg::selectedRowsChanged (int row)
{
    content->capture.setEnabled (adjuster.isStandardView());
    content->up.setEnabled (row > 0);
    content->down.setEnabled (row >= 0 && row < CViewMgr::numUserSlots - 1);
}
