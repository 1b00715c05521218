/*
 * Mirrors the curve library in a list box and turns clicks into library calls. The library stays
 * the source of truth: loadList() copies its names into names, and the list box then asks
 * getNumRows() and paintListBoxItem() what to show. Import and Delete finish in callbacks that may
 * run after the window is gone, so they hold a weak reference, change the library first and reload
 * the list only if the dialog still exists. selectedRow remembers the last valid selection, which
 * selectedRowsChanged() restores when a row without a curve is clicked.
 */
#include "traces/CWeightingCurvesDlg.h"

#include "app/Localiser.h"
#include "traces/CurveDialogLinks.h"
#include "traces/CurveFileChooser.h"
#include "traces/WeightingCurveLibrary.h"

namespace
{
const juce::Colour selectedRowColour (0xffadd8e6);

/** The folder of the last imported weighting curve, until the program ends. */
juce::File& lastImportFolder()
{
    static juce::File folder;
    return folder;
}

class Content : public juce::Component
{
public:
    // The size is set here because the dialog takes its own size from the content when it adopts
    // it.
    Content (juce::ListBoxModel& model, juce::Button::Listener& listener)
        : list ("ListCurves", &model)
    {
        setSize (CWeightingCurvesDlg::contentWidth, CWeightingCurvesDlg::contentHeight);
        list.setComponentID ("ListCurves");
        list.setBounds (10, 10, 240, 210);
        addAndMakeVisible (list);
        for (auto* button : { &import, &remove, &ok })
        {
            // A TextButton's name is its constructor text, so the ID is "Import", "Delete" or
            // "OK", the same names buttonClicked() compares.
            button->setComponentID (button->getName());
            button->addListener (&listener);
            addAndMakeVisible (button);
        }
        import.setBounds (68, 227, 60, 19);
        remove.setBounds (133, 227, 60, 19);
        ok.setBounds (100, 271, 60, 19);
    }

    juce::ListBox list;
    juce::TextButton import { "Import" }, remove { "Delete" }, ok { "OK" };
};
}

// The two true arguments make Escape act as the close button and put the window on the desktop.
CWeightingCurvesDlg::CWeightingCurvesDlg()
    : juce::DialogWindow ("Custom Weighting Curves",
                          juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                          true, true)
{
    setTitleBarButtonsRequired (juce::DocumentWindow::closeButton, false);
    // The casts are needed because both bases are private: the conversion is allowed here but not
    // inside make_unique.
    auto content = std::make_unique<Content> (static_cast<juce::ListBoxModel&> (*this), static_cast<juce::Button::Listener&> (*this));
    // Taken before release() below, which leaves content null. loadList() needs the pointer.
    list = &content->list;
    setContentOwned (content.release(), true);
    loadList();
    list->selectRow (0);
}

CWeightingCurvesDlg::~CWeightingCurvesDlg()
{
    // The list calls back into this object: it goes before it does.
    list->setModel (nullptr);
    // Deletes the content, and the list in it, while the members of this class still exist. list
    // must not be used after this.
    clearContentComponent();
}

void CWeightingCurvesDlg::loadList()
{
    names = WeightingCurveLibrary::getInstance()->getNames (true);
    list->updateContent();
    // A selection left on a row that lost its name moves to the last name.
    if (selectedRow >= names.size())
    {
        // With no names left, selectedRowsChanged() never assigns this again, so the old row must
        // be forgotten here. Otherwise, with names left, it takes the new row from the callback:
        // deleting a pair at rows 2 and 3 of 4 moves row 3 to row 1.
        selectedRow = -1;
        if (names.isEmpty())
            list->deselectAllRows();
        else
            list->selectRow (names.size() - 1);
    }
    list->repaint();
}

int CWeightingCurvesDlg::getNumRows()
{
    // Asked while the list is being made, before the dialog holds it.
    const int rowsThatFit = list != nullptr ? list->getHeight() / juce::jmax (1, list->getRowHeight()) : 0;
    // Blank rows fill the visible height: with JUCE's default row height of 22, the 210 pixels
    // hold 9 rows, so 4 names still give 9 rows and 20 names give 20.
    return juce::jmax (1, names.size(), rowsThatFit);
}

void CWeightingCurvesDlg::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    g.fillAll (selected ? selectedRowColour : juce::Colours::white);
    // Filler rows have a background but no text.
    if (row < 0 || row >= names.size())
        return;
    g.setColour (juce::Colours::black);
    g.setFont (font);
    g.drawText (names[row], 2, 0, width - 2, height, juce::Justification::centredLeft, true);
}

void CWeightingCurvesDlg::selectedRowsChanged (int lastRowSelected)
{
    // Also ends the recursion: the selectRow() and deselectAllRows() calls below come back here
    // with the remembered row, or -1.
    if (lastRowSelected == selectedRow)
        return;
    if (lastRowSelected >= 0 && lastRowSelected < names.size())
    {
        selectedRow = lastRowSelected;
        return;
    }
    // A row without a curve is never selected: the selection stays where it was.
    if (selectedRow >= 0 && selectedRow < names.size())
        list->selectRow (selectedRow);
    else
        list->deselectAllRows();
}

void CWeightingCurvesDlg::buttonClicked (juce::Button* button)
{
    const auto name = button->getName();
    if (name.equalsIgnoreCase ("OK"))
    {
        exitModalState (0);
    }
    else if (name.equalsIgnoreCase ("Import"))
    {
        juce::WeakReference<CWeightingCurvesDlg> safe (this);
        importWeightingCurve ([safe]
        {
            if (auto* dialog = safe.get())
                dialog->loadList();
        });
    }
    else if (name.equalsIgnoreCase ("Delete"))
    {
        deleteSelected();
    }
}

void CWeightingCurvesDlg::deleteSelected()
{
    // With nothing selected the row is -1, for which a StringArray gives an empty string, so
    // Delete then does nothing.
    const auto name = names[list->getSelectedRow()];
    if (name.isEmpty())
        return;

    juce::WeakReference<CWeightingCurvesDlg> safe (this);
    // The name is captured by value, so the answer applies to the curve that was asked about even
    // if the list has changed since.
    Localiser::getInstance()->askYesNoAsync ("WeightingCurveDeletePrompt", [safe, name] (bool yes)
    {
        if (! yes)
            return;
        // Either row names the curve: its twin and its file go with it.
        WeightingCurveLibrary::getInstance()->remove (name);
        CurveDialogLinks::weightingCurvesRemoved();
        if (auto* dialog = safe.get())
            dialog->loadList();
    });
}

void CWeightingCurvesDlg::closeButtonPressed()
{
    exitModalState (0);
}

CWeightingCurvesDlg* showWeightingCurvesDialog()
{
    auto* dialog = new CWeightingCurvesDlg();
    dialog->centreWithSize (dialog->getWidth(), dialog->getHeight());
    dialog->setVisible (true);
    // Deleted by the framework when the modal state ends.
    dialog->enterModalState (true, nullptr, true);
    return dialog;
}

void importWeightingCurve (std::function<void()> afterwards)
{
    CurveFileChooser::chooseFiles ("Import Weighting Curve", lastImportFolder(), "*.crv;*.txt;*.csv", false,
                                   [afterwards = std::move (afterwards)] (const juce::Array<juce::File>& files)
    {
        if (files.isEmpty())
            return;
        // Remembered before the import is tried, so a file that fails still sets the next starting
        // folder.
        lastImportFolder() = files.getFirst().getParentDirectory();
        if (WeightingCurveLibrary::getInstance()->importFile (files.getFirst().getFullPathName()))
        {
            if (afterwards)
                afterwards();
            return;
        }
        Localiser::getInstance()->showAlertAsync ("WeightingImportFail", afterwards);
    });
}
