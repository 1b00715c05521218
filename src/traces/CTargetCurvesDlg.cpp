/*
 * Shows the target curves in a table that edits a working copy of their settings. loadRows fills
 * four parallel arrays from the library, the cells and click handlers work on those arrays, and
 * apply writes them back to the curves and saves them. One row number indexes all four arrays, and
 * since the table also shows filler rows without a curve, a row has to be checked before it is
 * used as an index. Import and delete change the library directly and then call loadRows, which
 * replaces edits that were not applied. Their callbacks run later, so they hold the dialog by a
 * weak reference.
 */
#include "traces/CTargetCurvesDlg.h"

#include "app/Localiser.h"
#include "traces/CColorButton.h"
#include "traces/CComboBox.h"
#include "traces/CGridToggleBtn.h"
#include "traces/CurveDialogLinks.h"
#include "traces/CurveFileChooser.h"
#include "traces/TargetCurveLibrary.h"

namespace
{
const juce::Colour selectedRowColour (0xffadd8e6);
const juce::String saveFailKey { "TargetCurveSaveFail" };
const juce::String saveFailDefault { "These target curves could not be saved, so their changes will be lost at the next start:" };

/** The table and the buttons at their fixed places; the dialog listens to the buttons. */
class Content : public juce::Component
{
public:
    Content (juce::TableListBoxModel& model, juce::Button::Listener& listener)
        : table ("ListCurves", &model)
    {
        setSize (CTargetCurvesDlg::contentWidth, CTargetCurvesDlg::contentHeight);
        table.setComponentID ("ListCurves");
        table.setHeaderHeight (CTargetCurvesDlg::headerHeight);
        auto& header = table.getHeader();
        // The only flag is visible, so the user can't sort, drag or resize a column, and the equal
        // minimum and maximum widths fix the sizes. The columns take 3 * 40 + 190 = 310 of the
        // table's 330 pixels.
        const int fixed = juce::TableHeaderComponent::visible;
        header.addColumn ("Show", CTargetCurvesDlg::showColumn, 40, 40, 40, fixed);
        header.addColumn ("Color", CTargetCurvesDlg::colourColumn, 40, 40, 40, fixed);
        header.addColumn ("Size", CTargetCurvesDlg::sizeColumn, 40, 40, 40, fixed);
        header.addColumn ("Name", CTargetCurvesDlg::nameColumn, 190, 190, 190, fixed);
        header.setStretchToFitActive (false);
        addAndMakeVisible (table);
        table.setBounds (10, 10, 330, 285);

        for (auto* button : { &import, &remove, &ok, &cancel, &apply })
        {
            button->setComponentID (button->getName());
            button->addListener (&listener);
            addAndMakeVisible (button);
        }
        import.setBounds (113, 302, 60, 19);
        remove.setBounds (178, 302, 60, 19);
        ok.setBounds (80, 346, 60, 19);
        cancel.setBounds (145, 346, 60, 19);
        apply.setBounds (210, 346, 60, 19);
    }

    juce::TableListBox table;
    // A TextButton takes this text as its component name too, and buttonClicked picks the action
    // by that name, so a text changed here must be changed there as well.
    juce::TextButton import { "Import" }, remove { "Delete" }, ok { "OK" }, cancel { "Cancel" }, apply { "Apply" };
};

/** The curve's name in black on a transparent background; the table takes the clicks. */
class NameCell : public juce::TextEditor
{
public:
    explicit NameCell (const juce::Font& font)
    {
        setFont (font);
        setEnabled (false);
        setReadOnly (true);
        setInterceptsMouseClicks (false, false);
        // Set before any text arrives: a TextEditor gives its text colour to text inserted
        // afterwards, not to text it already holds.
        setColour (juce::TextEditor::textColourId, juce::Colours::black);
        setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
        setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    }
};
}

CTargetCurvesDlg::CTargetCurvesDlg()
    : juce::DialogWindow ("Target Curves",
                          juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                          true, true)
{
    setTitleBarButtonsRequired (juce::DocumentWindow::closeButton, false);
    // The two interfaces are private bases, so the conversion has to happen here, inside the
    // class; make_unique could not do it.
    auto content = std::make_unique<Content> (static_cast<juce::TableListBoxModel&> (*this), static_cast<juce::Button::Listener&> (*this));
    // Taken while the content is still at hand, because loadRows and the table callbacks reach the
    // table through this pointer.
    table = &content->table;
    setContentOwned (content.release(), true);
    loadRows();
    // Needs the rows loaded first, as selectedRowsChanged accepts only a row that has a curve.
    // With an empty library the filler row 0 is refused and nothing stays selected.
    table->selectRow (0);
}

CTargetCurvesDlg::~CTargetCurvesDlg()
{
    // The table and its cells call back into this object: they go before it does.
    table->setModel (nullptr);
    clearContentComponent();
}

void CTargetCurvesDlg::loadRows()
{
    names.clear();
    shown.clear();
    colours.clear();
    lineWidths.clear();
    auto* library = TargetCurveLibrary::getInstance();
    for (const auto& name : library->getNames())
        if (auto curve = library->findByName (name))
        {
            names.add (name);
            shown.push_back (curve->isShown());
            colours.push_back (curve->getColour());
            // A width of -1, the value for none given, stays -1 here and is passed over by apply.
            lineWidths.push_back ((int) curve->getLineWidth());
        }
    // Every cell is asked again, also those of rows that keep their row number.
    table->updateContent();
    table->repaint();
}

int CTargetCurvesDlg::getNumRows()
{
    // Asked while the table is being made, before the dialog holds it.
    const int rowsThatFit = table != nullptr ? (table->getHeight() - headerHeight) / juce::jmax (1, table->getRowHeight()) : 0;
    // Filler rows cover the empty part of the table. Its 285 pixels less the header's 26 leave
    // 259, which at JUCE's default row height of 22 is 11 rows, so three curves still give 11 rows
    // and callbacks can name rows 3 to 10.
    return juce::jmax (1, names.size(), rowsThatFit);
}

void CTargetCurvesDlg::paintRowBackground (juce::Graphics& g, int, int, int, bool selected)
{
    g.fillAll (selected ? selectedRowColour : juce::Colours::white);
}

// The table hands over ownership of the existing component: it must be returned again or deleted
// here. Each case reuses a component of the right type and builds a new one otherwise; deleting a
// null pointer does nothing. The values are set outside the creation block because a reused
// component may have shown another row or an older value.
juce::Component* CTargetCurvesDlg::refreshComponentForCell (int row, int column, bool, juce::Component* existing)
{
    if (row < 0 || row >= names.size())
    {
        delete existing;
        return nullptr;
    }

    switch (column)
    {
        case showColumn:
        {
            auto* toggle = dynamic_cast<CGridToggleBtn*> (existing);
            if (toggle == nullptr)
            {
                delete existing;
                toggle = new CGridToggleBtn();
                // Clicks pass through to the table, whose cellClicked changes the array; the
                // toggle only displays the state. The colour swatch works the same way.
                toggle->setInterceptsMouseClicks (false, false);
                toggle->getButton().setColour (juce::ToggleButton::tickColourId, juce::Colours::black);
                toggle->getButton().setColour (juce::ToggleButton::tickDisabledColourId, juce::Colours::darkgrey);
            }
            toggle->setToggleState (shown[(size_t) row]);
            return toggle;
        }
        case colourColumn:
        {
            auto* swatch = dynamic_cast<CColorButton*> (existing);
            if (swatch == nullptr)
            {
                delete existing;
                swatch = new CColorButton();
                swatch->setInterceptsMouseClicks (false, false);
            }
            swatch->setColour (colours[(size_t) row].toPixelARGB());
            return swatch;
        }
        case sizeColumn:
        {
            auto* box = dynamic_cast<CComboBox*> (existing);
            if (box == nullptr)
            {
                delete existing;
                box = new CComboBox ("CboLine", *table);
                // The item id is the width itself. Ids start at 1 because a ComboBox uses 0 for no
                // selection.
                for (int width = 1; width <= 5; ++width)
                    box->addItem (juce::String (width), width);
                box->setJustificationType (juce::Justification::centred);
                box->setColour (juce::ComboBox::backgroundColourId, juce::Colours::transparentBlack);
                box->setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
                box->setColour (juce::ComboBox::textColourId, juce::Colours::black);
                box->setColour (juce::ComboBox::arrowColourId, juce::Colours::black);
                box->addListener (this);
            }
            // comboBoxChanged learns its row from the box, so the row must be renewed whenever the
            // box is reused.
            box->setRow (row);
            // A width outside the items (a file's 7) selects nothing and is kept.
            const int width = lineWidths[(size_t) row];
            // Without dontSendNotification this refresh would come back through comboBoxChanged as
            // if the user had picked a width.
            box->setSelectedId (width >= 1 && width <= 5 ? width : 0, juce::dontSendNotification);
            return box;
        }
        case nameColumn:
        {
            auto* text = dynamic_cast<NameCell*> (existing);
            if (text == nullptr)
            {
                delete existing;
                text = new NameCell (font);
            }
            text->setText (names[row], false);
            return text;
        }
        default:
            delete existing;
            return nullptr;
    }
}

void CTargetCurvesDlg::selectedRowsChanged (int lastRowSelected)
{
    // Ends the round trip when selectRow or deselectAllRows below calls this method again with the
    // row already held. With three curves and row 1 selected, a click on filler row 7 selects row
    // 1 again, and that second call stops here.
    if (lastRowSelected == currentRow)
        return;
    if (lastRowSelected >= 0 && lastRowSelected < names.size())
    {
        previousRow = currentRow;
        currentRow = lastRowSelected;
        return;
    }
    // A row without a curve is never selected: the selection stays where it was.
    if (currentRow >= 0 && currentRow < names.size())
        table->selectRow (currentRow);
    else
        table->deselectAllRows();
}

void CTargetCurvesDlg::cellClicked (int row, int column, const juce::MouseEvent&)
{
    if (row < 0 || row >= names.size())
        return;

    if (column == showColumn)
    {
        shown[(size_t) row] = ! shown[(size_t) row];
        // Has the cells refreshed from the arrays, which is what makes the toggle show its new
        // state.
        table->updateContent();
    }
    else if (column == colourColumn)
    {
        openColourPicker (this, row, colours[(size_t) row].toPixelARGB());
    }
}

// Puts the colour into the working copy only; the curve itself gets it in apply.
void CTargetCurvesDlg::colourChosen (CColorSelectorDlg& dialog)
{
    CColorF colour;
    colour.setFromColour (dialog.getSelectedColour());
    const int row = dialog.getIndex();
    if (row >= 0 && row < (int) colours.size())
        colours[(size_t) row] = colour;
    else
        colours.push_back (colour);
    table->updateContent();
    table->repaint();
}

void CTargetCurvesDlg::comboBoxChanged (juce::ComboBox* box)
{
    auto* sizeBox = dynamic_cast<CComboBox*> (box);
    const int row = sizeBox != nullptr ? sizeBox->getRow() : -1;
    // An id of 0 means no item is selected, so a width from a file that the list doesn't offer is
    // left as it is.
    if (row >= 0 && row < (int) lineWidths.size() && box->getSelectedId() > 0)
        lineWidths[(size_t) row] = box->getSelectedId();
}

void CTargetCurvesDlg::buttonClicked (juce::Button* button)
{
    const auto name = button->getName();
    if (name.equalsIgnoreCase ("Apply"))
    {
        apply();
    }
    else if (name.equalsIgnoreCase ("OK"))
    {
        apply();
        close();
    }
    else if (name.equalsIgnoreCase ("Cancel"))
    {
        close();
    }
    else if (name.equalsIgnoreCase ("Import"))
    {
        // The files are chosen after this handler has returned, and the dialog may have been
        // deleted by then.
        juce::WeakReference<CTargetCurvesDlg> safe (this);
        importTargetCurve ([safe]
        {
            if (auto* dialog = safe.get())
                dialog->loadRows();
        });
    }
    else if (name.equalsIgnoreCase ("Delete"))
    {
        deleteSelected();
    }
}

void CTargetCurvesDlg::apply()
{
    auto* library = TargetCurveLibrary::getInstance();
    // Curves are looked up again by name, so one that has left the library since loadRows is
    // passed over.
    for (int row = 0; row < names.size(); ++row)
        if (auto curve = library->findByName (names[row]))
        {
            curve->setShown (shown[(size_t) row]);
            curve->setColour (colours[(size_t) row]);
            if (lineWidths[(size_t) row] > 0)
                curve->setLineWidth ((float) lineWidths[(size_t) row]);
        }

    // The settings live in the files: a curve whose file was not written loses them at the next start.
    const auto notSaved = library->saveAll();
    if (! notSaved.isEmpty())
    {
        auto* localiser = Localiser::getInstance();
        localiser->showAlertAsync (localiser->getText (saveFailKey, saveFailDefault) + " " + notSaved.joinIntoString (", "), {}, false);
    }
}

void CTargetCurvesDlg::deleteSelected()
{
    const int formerRow = table->getSelectedRow();
    // StringArray gives an empty string for an index outside it, so the next check covers both no
    // selection (-1) and a filler row.
    const auto name = names[formerRow];
    if (name.isEmpty())
        return;

    // The answer comes later: name and row are captured by value, so it acts on the curve that was
    // asked about.
    juce::WeakReference<CTargetCurvesDlg> safe (this);
    Localiser::getInstance()->askYesNoAsync ("TargetCurveDeletePrompt", [safe, name, formerRow] (bool yes)
    {
        auto* dialog = safe.get();
        if (! yes || dialog == nullptr)
            return;
        TargetCurveLibrary::getInstance()->remove (name);
        CurveDialogLinks::refreshActiveTargetCurveView();
        dialog->loadRows();
        if (dialog->names.isEmpty())
        {
            // Set before deselectAllRows, so that the callback with -1 finds the row already held
            // and returns at once.
            dialog->currentRow = -1;
            dialog->table->deselectAllRows();
            return;
        }
        // Keeps the place in the list: after deleting row 0 of three the new row 0 is selected,
        // after deleting row 2 the new last row, 1.
        const int row = juce::jmin (formerRow, dialog->names.size() - 1);
        // Set directly, because the table makes no callback when the row number to select is the
        // one already selected.
        dialog->currentRow = row;
        dialog->table->selectRow (row);
    });
}

void CTargetCurvesDlg::close()
{
    exitModalState (0);
}

void CTargetCurvesDlg::closeButtonPressed()
{
    close();
}

CTargetCurvesDlg* showTargetCurvesDialog()
{
    auto* dialog = new CTargetCurvesDlg();
    dialog->centreWithSize (dialog->getWidth(), dialog->getHeight());
    dialog->setVisible (true);
    // Deleted by the framework when the modal state ends.
    dialog->enterModalState (true, nullptr, true);
    return dialog;
}

void importTargetCurve (std::function<void()> afterwards)
{
    CurveFileChooser::chooseFiles ("Import Target Curve", {}, "*.crv;*.txt;", true,
                                   [afterwards = std::move (afterwards)] (const juce::Array<juce::File>& files)
    {
        int imported = 0, failed = 0;
        auto* library = TargetCurveLibrary::getInstance();
        // The conditional yields the counter itself, so ++ raises the chosen one. Three files of
        // which one fails give imported 2 and failed 1, and then one refresh and one alert for the
        // whole batch.
        for (const auto& file : files)
            (library->importFile (file.getFullPathName()) ? imported : failed)++;
        if (imported > 0)
            CurveDialogLinks::refreshEveryActiveTargetCurveView();
        if (failed > 0)
            Localiser::getInstance()->showAlertAsync ("TargetCurveImportFail");
        // Runs last, so that a dialog reloading its rows already finds the imported curves in the
        // library.
        if (afterwards)
            afterwards();
    });
}
