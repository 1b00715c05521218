/*
 * Loads the STI figures and per-octave corrections from the analysis, lets the user edit working
 * copies and sends them back only through apply. buildContent lays out the controls and ends in
 * setAcousticEnabled, whose refreshValues fills them for the first time. Edits then live in eq,
 * noise and the text of the offset editor, which apply checks, hands over and reads back. The
 * table draws the two index rows itself and hosts text editors for the two level rows; both kinds
 * of cell map column id 1 to octave index 0. Call buildContent once, before the window is shown.
 */
#include "ui/controlbar/dialogs/CImpulseSTIDlg.h"

#include "app/Localiser.h"
#include "app/Numbers.h"
#include "engine/CImpulseAnalysis.h"
#include "traces/CTraceFile.h"
#include "traces/CTraceSpectrum.h"
#include "ui/controlbar/dialogs/ImpulseDialogParts.h"
#include "ui/widgets/OpenFileChooser.h"
#include "dsp/NumericHelpers.h"

#include <algorithm>

namespace
{
// Must stay 7: the mti and mtipa arrays and the column titles in buildContent have seven entries
// and are indexed up to this count.
constexpr int octaveCount = CSpeechTransmissionIndex::bandCount;
constexpr int spectrumFolderProperty = 2;   // the trace-directory model's spectrum session folder
constexpr int octaveBanding = 3;

// Compares the centres exactly, without tolerance, so a record counts only if its centre is the
// same float as the one in stiBandCentres. The pointer refers into the given vector and is valid
// only while that is unchanged; null means no such band.
const StiBandRecord* findRecord (const std::vector<StiBandRecord>& records, float centre)
{
    for (const auto& record : records)
        if (record.centre == centre)
            return &record;
    return nullptr;
}
}

// The noise list starts as seven zeros, while eq stays empty until refreshValues reads the
// analysis; code that indexes either list therefore checks its size first.
CImpulseSTIDlg::CImpulseSTIDlg (CImpulseAnalysis* analysisToShow)
    : juce::DialogWindow (windowTitle, ImpulseDialogParts::windowBackground(), true, true),
      analysis (analysisToShow),
      noise ((size_t) octaveCount, 0.0f),
      font (ImpulseDialogParts::cellFont())
{
    ImpulseDialogParts::setUpWindow (*this, content, 446, 340);
}

CImpulseSTIDlg::~CImpulseSTIDlg()
{
    // The table holds a plain pointer to this object as its model; dropping it first keeps the
    // table from calling back during destruction.
    table.setModel (nullptr);
    clearContentComponent();   // the content is a member, gone before the window's own destructor
}

juce::String CImpulseSTIDlg::fixed2 (double value)
{
    return vantor::Numbers::formatFixed (value, 2);
}

void CImpulseSTIDlg::buildContent()
{
    ImpulseDialogParts::setUpTable (table, "ListMTI");
    table.setBounds (10, 10, 426, 120);
    auto& header = table.getHeader();
    const int flags = juce::TableHeaderComponent::visible;
    // Two pixels less than the table, which makes the columns fit exactly: 426 - 2 = 424, minus 60
    // for "Value" leaves 364, or 52 for each of the seven octaves.
    const int headerWidth = table.getWidth() - 2;
    // Added first, so it stands leftmost, but with id 8: ids 1 to 7 stay free for the octaves, and
    // id - 1 is the octave index. Its minimum and maximum are both 60, so stretching changes only
    // the octave columns.
    header.addColumn ("Value", valueColumnId, 60, 60, 60, flags);
    const char* titles[] = { "125Hz", "250Hz", "500Hz", "1kHz", "2kHz", "4kHz", "8kHz" };
    for (int i = 0; i < octaveCount; ++i)
        header.addColumn (titles[i], i + 1, (headerWidth - 60) / octaveCount, 10, -1, flags);
    header.setStretchToFitActive (true);
    table.setModel (this);
    content.addAndMakeVisible (table);

    ImpulseDialogParts::setUpValueEditor (content, cisEditor, cisLabel, "TxtCIS", "CIS:", { 60, 140, 55, 20 });
    ImpulseDialogParts::setUpValueEditor (content, stiEditor, stiLabel, "TxtSTI", "STI:", { 200, 140, 55, 20 });
    ImpulseDialogParts::setUpValueEditor (content, stipaEditor, stipaLabel, "TxtSTIPA", "STIPA(IR):", { 350, 140, 55, 20 });
    const std::pair<juce::Label*, int> ratings[] = { { &cisRating, 60 }, { &stiRating, 200 }, { &stipaRating, 350 } };
    for (auto [label, x] : ratings)
    {
        label->setJustificationType (juce::Justification::centredLeft);
        label->setBounds (x, 160, 80, 20);
        content.addAndMakeVisible (*label);
    }

    group.setName ("Grp");
    group.setText ("Acoustic Levels");
    group.setBounds (10, 190, 426, 110);
    content.addAndMakeVisible (group);

    bool on = false;
    float offset = 0.0f;
    analysis->getSpeechLevel (on, offset);
    acousticLevels = on;
    acousticToggle.setName ("ChkAcoustic");
    acousticToggle.setBounds (35, 205, 40, 30);
    acousticToggle.setToggleState (acousticLevels, juce::dontSendNotification);
    acousticToggle.addListener (this);
    content.addAndMakeVisible (acousticToggle);
    enabledLabel.setName ("Label");
    enabledLabel.setText ("Enabled", juce::dontSendNotification);
    enabledLabel.setJustificationType (juce::Justification::centredLeft);
    enabledLabel.setBounds (55, 211, 150, 20);
    enabledLabel.setInterceptsMouseClicks (false, false);   // it lies over the toggle: a click on it ticks the box
    content.addAndMakeVisible (enabledLabel);

    offsetEditor.setName ("TxtOffsetSignal");
    offsetEditor.setInputRestrictions (6, "0123456789.");
    offsetEditor.setBounds (195, 239, 55, 20);
    offsetEditor.setText (fixed2 (offset), juce::dontSendNotification);
    offsetEditor.addListener (this);
    content.addAndMakeVisible (offsetEditor);
    offsetLabel.setText ("Signal Calibration Offset:", juce::dontSendNotification);
    offsetLabel.setJustificationType (juce::Justification::centredRight);
    offsetLabel.attachToComponent (&offsetEditor, true);
    content.addAndMakeVisible (offsetLabel);

    ImpulseDialogParts::addButtons (content, *this, {
        { &clearEqButton, { 315, 210, 80, 19 } }, { &clearNoiseButton, { 315, 239, 80, 19 } },
        { &importNoiseButton, { 315, 268, 80, 19 } }, { &okButton, { 276, 311, 50, 19 } },
        { &cancelButton, { 331, 311, 50, 19 } }, { &applyButton, { 386, 311, 50, 19 } } });
    // Comes last because it touches the offset editor and the buttons and fills every value
    // control. The toggle was set above without notification, so this is the call that brings the
    // controls in line with the flag.
    setAcousticEnabled (acousticLevels);
}

// Reads everything but the flag and the offset afresh from the analysis. This replaces eq and
// noise too, so edits not yet applied are gone afterwards; apply calls it only after a successful
// hand-over.
void CImpulseSTIDlg::refreshValues()
{
    double sti = 0.0, stipa = 0.0, cis = 0.0;
    if (! analysis->getSti (sti, stipa, cis))
        sti = stipa = cis = 0.0;
    // Zero stands for "no value" here and gets no grade; other values read as the number, a space
    // and the category name.
    const auto withGrade = [] (double value)
    {
        auto text = fixed2 (value);
        if (value != 0.0)
            text << " " << CSpeechTransmissionIndex::stiCategoryName ((float) value);
        return text;
    };
    stiEditor.setText (withGrade (sti), juce::dontSendNotification);
    stipaEditor.setText (withGrade (stipa), juce::dontSendNotification);
    cisEditor.setText (fixed2 (cis), juce::dontSendNotification);

    // The ratings depend on an impulse being there, not on the value: with an impulse, a 0.00 is
    // still rated although its grade is left out.
    const bool rated = analysis->hasImpulse();
    stiRating.setText (rated ? CSpeechTransmissionIndex::stiRatingName ((float) sti) : juce::String(), juce::dontSendNotification);
    stipaRating.setText (rated ? CSpeechTransmissionIndex::stiRatingName ((float) stipa) : juce::String(), juce::dontSendNotification);
    cisRating.setText (rated ? CSpeechTransmissionIndex::cisRatingName ((float) cis) : juce::String(), juce::dontSendNotification);

    std::vector<StiBandRecord> stiRecords, stipaRecords;
    analysis->copyStiRecords (stiRecords, stipaRecords);
    const auto centres = CSpeechTransmissionIndex::stiBandCentres();
    for (size_t i = 0; i < (size_t) octaveCount; ++i)
    {
        const auto* record = findRecord (stiRecords, centres[i]);
        const auto* stipaRecord = findRecord (stipaRecords, centres[i]);
        mti[i] = record != nullptr ? record->mti : 0.0;
        mtipa[i] = stipaRecord != nullptr ? stipaRecord->mti : 0.0;
    }

    analysis->copyStiCorrections (noise, eq);
    refreshTable();
}

void CImpulseSTIDlg::refreshTable()
{
    // Makes the table call refreshComponentForCell again, which rewrites the level editors from eq
    // and noise; the repaint covers the index rows, which are drawn rather than hosted.
    table.updateContent();
    table.repaint();
}

// Set acousticLevels before calling this: the level cells take their read-only state and colour
// from that member, not from the parameter, when refreshValues updates the table.
void CImpulseSTIDlg::setAcousticEnabled (bool enabled)
{
    for (juce::Component* c : { (juce::Component*) &offsetEditor, (juce::Component*) &clearEqButton,
                                (juce::Component*) &clearNoiseButton, (juce::Component*) &importNoiseButton })
        c->setEnabled (enabled);
    refreshValues();
}

float CImpulseSTIDlg::parseOffset() const
{
    return (float) vantor::Numbers::parseLeadingDouble (offsetEditor.getText().trim());
}

void CImpulseSTIDlg::setOffsetText()
{
    // Brings the typed text to two decimals, "94" becoming "94.00". No separate member holds the
    // offset: apply parses this text, so the number shown is the number sent.
    offsetEditor.setText (fixed2 (parseOffset()), juce::dontSendNotification);
}

void CImpulseSTIDlg::showAnalysisOffset()
{
    bool on = false;
    float offset = 0.0f;
    analysis->getSpeechLevel (on, offset);
    offsetEditor.setText (fixed2 (offset), juce::dontSendNotification);
}

void CImpulseSTIDlg::alert (const juce::String& key)
{
    if (auto* localiser = Localiser::getInstance())
        localiser->showAlertAsync (key);
}

// Checks all input before the first call that changes the analysis, so a refused value leaves it
// untouched. With acoustic levels off, the offset text and the noise list are not checked, and the
// offset the analysis already has is sent back with the flag.
bool CImpulseSTIDlg::apply()
{
    bool wasOn = false;
    float offset = 0.0f;
    analysis->getSpeechLevel (wasOn, offset);
    if (acousticLevels)
    {
        offset = parseOffset();
        // Written as a negation so that NaN is refused along with zero and negative numbers.
        if (! (offset > 0.0f))
        {
            alert ("STICalibrationOffset");
            return false;
        }
        // An import that did not reach every octave leaves a short list, which the analysis
        // would refuse after the offset was already taken: refuse it here, before anything.
        const bool noiseValid = (noise.empty() || noise.size() == (size_t) octaveCount)
                                && std::none_of (noise.begin(), noise.end(), [] (float v) { return v < 0.0f; });
        if (! noiseValid)
        {
            alert ("STINoiseLevelsInvalid");
            return false;
        }
    }
    // Goes before the corrections because it can refuse. Returning here skips refreshValues, which
    // would overwrite the edited levels with those of the analysis.
    if (! analysis->setSpeechLevel (acousticLevels, offset))
    {
        if (auto* localiser = Localiser::getInstance())
            localiser->showAlertAsync (localiser->getText ("STIAnalysisBusy", busyText), {}, false);
        return false;
    }
    analysis->setStiCorrections (noise, eq, true);
    refreshValues();
    return true;
}

// Outside the modal state the object no longer exists when this returns, so a caller must not
// touch a member afterwards; buttonClicked makes it the last step of its branch.
void CImpulseSTIDlg::closeButtonPressed()
{
    if (modal)
        exitModalState (0);
    else
        delete this;
}

void CImpulseSTIDlg::clearNoise()
{
    // Assigns a full list rather than zeroing the entries, so it also restores seven levels after
    // an import that came out short.
    noise.assign ((size_t) octaveCount, 0.0f);
    refreshTable();
}

void CImpulseSTIDlg::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
    {
        if (apply())
            closeButtonPressed();
    }
    else if (button == &cancelButton)
    {
        closeButtonPressed();
    }
    else if (button == &applyButton)
    {
        apply();
    }
    else if (button == &clearEqButton)
    {
        // Changes the working copy only; the analysis gets the zeros with the next apply.
        eq.assign ((size_t) octaveCount, 0.0f);
        refreshTable();
    }
    else if (button == &clearNoiseButton)
    {
        clearNoise();
    }
    else if (button == &importNoiseButton)
    {
        importNoise();
    }
    else if (button == &acousticToggle)
    {
        acousticLevels = acousticToggle.getToggleState();
        setAcousticEnabled (acousticLevels);
    }
}

//============================================================================== import
void CImpulseSTIDlg::importNoise()
{
    // Stays an empty file, giving the chooser no start folder, unless a model is attached, the
    // property is read without error and it holds an absolute path.
    juce::File start;
    juce::var folder;
    if (auto* model = getModel(); model != nullptr && model->getProperty (spectrumFolderProperty, folder) == IDataModel::ok
                                  && juce::File::isAbsolutePath (folder.toString()))
        start = juce::File (folder.toString());
    // The choice arrives in a callback, by which time the dialog may have been deleted; the safe
    // pointer is then null and the file is ignored.
    juce::Component::SafePointer<CImpulseSTIDlg> self (this);
    OpenFileChooser::chooseFile ("Select Trace", start, "*.srf;*.ref", [self] (const juce::File& chosen)
    {
        if (self != nullptr && chosen != juce::File())
            self->importNoiseFrom (chosen);
    });
}

// Sets the banding of the spectrum passed in, so the caller's object is changed. The result is
// empty when there are no bands or none contains 125 Hz.
std::vector<float> CImpulseSTIDlg::octaveLevels (CTraceSpectrum& spectrum)
{
    // Octave bands: the STI corrections are octave-band levels, and a third-octave holds
    // only about a third of its octave's power.
    spectrum.setBanding (createBanding (octaveBanding));
    std::vector<float> levels;
    const auto* bands = spectrum.getBands (false);
    if (bands == nullptr)
        return levels;
    for (const float centre : CSpeechTransmissionIndex::stiBandCentres())
    {
        const CBandOctave* found = nullptr;
        // Takes the first band whose range contains the centre, both edges included, so a centre
        // on a shared edge goes to the lower index.
        for (int i = 0; i < bands->size() && found == nullptr; ++i)
            if (const auto* band = bands->getBand (i); band->lower <= centre && centre <= band->upper)
                found = band;
        // Stopping instead of skipping keeps index and octave together: a skipped 500 Hz would put
        // the 1 kHz level at index 2. A spectrum ending below 8 kHz thus gives six levels, 125 Hz
        // to 4 kHz.
        if (found == nullptr)
            break;
        // The band value is a power and is converted in a local copy, leaving the band as it is.
        // The offset is added in dB: -30 dB with an offset of 90 gives 60.
        double level = found->value;
        powerToDecibels (&level, 1);
        levels.push_back ((float) level + spectrum.getCalibrationOffset());
    }
    return levels;
}

bool CImpulseSTIDlg::importNoiseFrom (const juce::File& traceFile)
{
    const auto trace = CTraceFile::readTraceFile (traceFile, [] (int) { return juce::Uuid().toString(); });
    // The cast gives null both for a failed read and for a trace of another kind, so one test
    // covers the two.
    auto* spectrum = dynamic_cast<CTraceSpectrum*> (trace.get());
    if (spectrum == nullptr)
        return false;
    auto levels = octaveLevels (*spectrum);
    if (levels.empty())
        return false;
    // Reached only with at least one level, so a failed import keeps the old list. A short list is
    // taken over as it is; apply refuses it while acoustic levels are on.
    noise = std::move (levels);
    refreshTable();
    return true;
}

//============================================================================== table
void CImpulseSTIDlg::paintRowBackground (juce::Graphics& g, int, int width, int height, bool selected)
{
    ImpulseDialogParts::paintRowBackground (g, width, height, selected);
}

juce::String CImpulseSTIDlg::getCellText (int row, int columnId) const
{
    if (columnId == valueColumnId)
    {
        // In the order of the Row enum, which indexes it.
        const char* names[] = { "MTI", "MTIPA", "EQ dB", "Noise dB" };
        return row >= 0 && row < rowCount ? names[row] : "";
    }
    if ((row == mtiRow || row == mtipaRow) && columnId >= 1 && columnId <= octaveCount)
        return vantor::Numbers::formatFixed ((row == mtiRow ? mti : mtipa)[(size_t) columnId - 1], 3);
    return {};
}

void CImpulseSTIDlg::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool)
{
    ImpulseDialogParts::paintCell (g, font, getCellText (row, columnId), width, height);
}

// Follows the table's ownership rule: the component passed in must be returned or deleted here.
// Cells are recycled for other rows and columns, so whatever depends on the position or the flag
// is set again on each call, not just at creation.
juce::Component* CImpulseSTIDlg::refreshComponentForCell (int row, int columnId, bool, juce::Component* existing)
{
    if ((row != eqRow && row != noiseRow) || columnId < 1 || columnId > octaveCount)
    {
        delete existing;
        return nullptr;
    }
    auto* cell = dynamic_cast<juce::TextEditor*> (existing);
    if (cell == nullptr)
    {
        delete existing;
        cell = new juce::TextEditor ("TxtNoise");
        cell->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00FFFFFF));
        cell->setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
        cell->addListener (this);
    }
    const bool eqCell = row == eqRow;
    // The equalisation may be negative, so its cells accept a minus sign and one character more
    // for it.
    cell->setInputRestrictions (eqCell ? 7 : 6, eqCell ? "-0123456789." : "0123456789.");
    // Despite its name the property holds the zero-based octave index, not the column id;
    // storeCell and the Escape handler rely on that.
    cell->getProperties().set ("ColumnId", columnId - 1);
    cell->getProperties().set ("RowId", row);
    cell->setReadOnly (! acousticLevels);
    cell->applyColourToAllText (acousticLevels ? juce::Colour (0xFF000000) : juce::Colour (0xFF808080));
    cell->setColour (juce::TextEditor::textColourId, acousticLevels ? juce::Colour (0xFF000000) : juce::Colour (0xFF808080));
    const auto& levels = levelsOfRow (row);
    const size_t index = (size_t) columnId - 1;
    // An octave beyond a short list shows 0.00 although the list has no entry for it; the entry
    // comes into being only when storeCell runs.
    cell->setText (fixed2 (index < levels.size() ? levels[index] : 0.0f), juce::dontSendNotification);
    return cell;
}

void CImpulseSTIDlg::selectedRowsChanged (int row)
{
    if (row >= 0 && row < rowCount)
        currentRow = row;
    else if (currentRow >= 0)
        table.selectRow (currentRow);
    refreshTable();
    // In the two level rows the focus is left alone, since taking it would end the editing of the
    // cell just clicked.
    if (row != eqRow && row != noiseRow)
        table.grabKeyboardFocus();
}

//============================================================================== editors
void CImpulseSTIDlg::storeCell (juce::TextEditor& cell)
{
    const int row = cell.getProperties()["RowId"];
    const int index = cell.getProperties()["ColumnId"];
    if ((row != eqRow && row != noiseRow) || index < 0 || index >= octaveCount)
        return;
    auto& levels = levelsOfRow (row);
    // Fills the gap up to the edited octave with zeros. After a six-level import, entering the 8
    // kHz level (index 6) makes the list seven long, which apply accepts.
    if ((size_t) index >= levels.size())
        levels.resize ((size_t) index + 1, 0.0f);
    levels[(size_t) index] = (float) vantor::Numbers::parseLeadingDouble (cell.getText().trim());
    cell.setText (fixed2 (levels[(size_t) index]), juce::dontSendNotification);
}

void CImpulseSTIDlg::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    if (&editor == &offsetEditor)
        setOffsetText();
    else
        storeCell (editor);
    // Comes after storing: moving the focus triggers textEditorFocusLost, which rewrites the cells
    // from the lists and would otherwise bring back the old number.
    table.grabKeyboardFocus();
}

// Undoes to different points: the offset returns to the value in the analysis, a level cell to its
// last stored working value, which may not have been applied yet.
void CImpulseSTIDlg::textEditorEscapeKeyPressed (juce::TextEditor& editor)
{
    if (&editor == &offsetEditor)
    {
        showAnalysisOffset();
        return;
    }
    const int row = editor.getProperties()["RowId"];
    const int index = editor.getProperties()["ColumnId"];
    const auto& levels = levelsOfRow (row);
    editor.setText (fixed2 (index >= 0 && (size_t) index < levels.size() ? levels[(size_t) index] : 0.0f), juce::dontSendNotification);
}

void CImpulseSTIDlg::textEditorFocusLost (juce::TextEditor& editor)
{
    if (&editor == &offsetEditor)
        setOffsetText();
    else
        refreshTable();
    // Only when the focus left the dialog's controls: a click into another editor keeps it.
    if (! content.hasKeyboardFocus (true))
        table.grabKeyboardFocus();
}
