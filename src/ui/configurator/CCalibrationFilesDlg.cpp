/*
 * Runs a modal list of curve names copied from the curve library and read again after an import or
 * a delete. Construction sets up just the window frame, so buildContent has to follow before the
 * dialog is shown. The file chooser and the delete question answer later through callbacks, which
 * hold weak references because the dialog may be gone by then. The import function and its start
 * folder stand outside the class, so importing needs no open dialog.
 */
#include "ui/configurator/CCalibrationFilesDlg.h"

#include "app/Localiser.h"
#include "data/CDataMgr.h"
#include "traces/MicCorrectionCurveLibrary.h"
#include "ui/configurator/NameListRows.h"
#include "ui/widgets/OpenFileChooser.h"

namespace
{
// One function-local static shared by the getter and the setter below; until a file is chosen it
// is an empty File.
juce::File& lastImportFolder()
{
    static juce::File folder;
    return folder;
}
}

juce::File getMicCurveImportFolder()                    { return lastImportFolder(); }
void setMicCurveImportFolder (const juce::File& folder) { lastImportFolder() = folder; }

CCalibrationFilesDlg::CCalibrationFilesDlg()
    : juce::DialogWindow ("Mic Correction Curves",
                          juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId), true, true)
{
    setUsingNativeTitleBar (false);
    setTitleBarHeight (22);
}

CCalibrationFilesDlg::~CCalibrationFilesDlg()
{
    // The content is a member the window does not own, so it is detached before the members are
    // destroyed.
    clearContentComponent();
}

void CCalibrationFilesDlg::buildContent()
{
    font = juce::Font (juce::LookAndFeel::getDefaultLookAndFeel().getTypefaceForFont (juce::Font (14.0f))).withHeight (14.0f);
    content.setSize (260, 300);

    list.setBounds (10, 10, 240, 210);
    // Below the last whole row the list looks filled too.
    list.setColour (juce::ListBox::backgroundColourId, NameListRows::rowColour);
    content.addAndMakeVisible (list);

    const std::pair<juce::TextButton*, juce::Rectangle<int>> buttons[] {
        { &importButton, { 68, 227, 60, 19 } }, { &deleteButton, { 133, 227, 60, 19 } }, { &okButton, { 100, 271, 60, 19 } },
    };
    for (const auto& [button, bounds] : buttons)
    {
        button->setName (button->getButtonText());
        button->setBounds (bounds);
        button->addListener (this);
        content.addAndMakeVisible (button);
    }

    // Passing true fits the window to the content, which therefore got its 260 x 300 size first.
    setContentNonOwned (&content, true);
    refreshCurveList();
    list.selectRow (0);
}

void CCalibrationFilesDlg::refreshCurveList()
{
    names = MicCorrectionCurveLibrary::getInstance()->getNames();
    // With this entry taken out, a row number is directly an index into names.
    names.removeString (MicCorrectionCurveLibrary::noneName, false);
    list.updateContent();
    list.repaint();
}

void CCalibrationFilesDlg::closeButtonPressed()
{
    // Gives the same result as "OK", so a callback cannot tell the two apart.
    exitModalState (1);
}

void CCalibrationFilesDlg::buttonClicked (juce::Button* button)
{
    // The name is the caption buildContent copied, so a changed caption needs the same change
    // here.
    const auto name = button->getName();
    if (name == "OK")
    {
        exitModalState (1);
    }
    else if (name == "Import")
    {
        importCurve();
    }
    else if (name == "Delete")
    {
        const int row = list.getSelectedRow (0);
        if (row < 0 || row >= names.size())
            return;
        juce::WeakReference<CCalibrationFilesDlg> self (this);
        Localiser::getInstance()->askYesNoAsync ("MicCurveDeletePrompt", [self, row] (bool yes)
        {
            if (yes && self != nullptr)
                self->deleteCurve (row);
        });
    }
}

void CCalibrationFilesDlg::importCurve()
{
    juce::WeakReference<CCalibrationFilesDlg> self (this);
    importMicCorrectionCurve ([self]
    {
        if (self != nullptr)
            self->refreshCurveList();
    });
}

void importMicCorrectionCurve (std::function<void()> afterwards)
{
    OpenFileChooser::chooseFile ("Import Mic Correction Curve", getMicCurveImportFolder(), "*.crv;*.txt;*.csv",
                                 [afterwards] (const juce::File& chosen)
    {
        // An empty File means nothing was chosen: the shared folder stays and afterwards does not
        // run.
        if (chosen == juce::File())
            return;
        setMicCurveImportFolder (chosen.getParentDirectory());
        if (! MicCorrectionCurveLibrary::getInstance()->importFile (chosen.getFullPathName()))
            Localiser::getInstance()->showAlertAsync ("MicCurveImportFail");
        else if (afterwards)
            afterwards();
    });
}

void CCalibrationFilesDlg::deleteCurve (int row)
{
    // Checked again because the names may have been read anew while the question was open.
    if (row < 0 || row >= names.size())
        return;
    MicCorrectionCurveLibrary::getInstance()->remove (names[row]);
    CDataMgr::getInstance()->applySources();
    refreshCurveList();
}

int CCalibrationFilesDlg::getNumRows()
{
    return NameListRows::countToFill (list, names.size());
}

void CCalibrationFilesDlg::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // A row past the last name is painted as filler; names[row] is then an empty string, not an
    // error.
    NameListRows::paintBackground (g, selected, row >= 0 && row < names.size());
    NameListRows::paintName (g, names[row], font, width, height);
}

void showCalibrationFilesDialog (juce::ModalComponentManager::Callback* callback)
{
    auto* dialog = new CCalibrationFilesDlg();
    dialog->buildContent();
    // Centring uses the size that buildContent gave the window, so it cannot come earlier.
    dialog->centreWithSize (dialog->getWidth(), dialog->getHeight());
    dialog->setVisible (true);
    dialog->enterModalState (true, callback, true);
}
