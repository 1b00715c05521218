/*
 * Shows the speech and decay figures of an impulse analysis above a sortable table with one row
 * per band, and exports both as text. refreshValues is the hub: it reads the figures into the
 * editors, copies the band data sets into rows and sorts them, and a timer calls it again whenever
 * a result stamp changes. The table callbacks and the export work on that same rows vector, so the
 * export follows the order on screen. Window, table and buttons live on the message thread, and
 * buildContent must run before the table has anything to show.
 */
#include "ui/controlbar/dialogs/CImpulseAllBandsDlg.h"

#include "app/ConfigStore.h"
#include "app/Localiser.h"
#include "app/Numbers.h"
#include "app/SafeFiles.h"
#include "engine/CImpulseAnalysis.h"
#include "ui/controlbar/dialogs/CImpulseSTIDlg.h"
#include "ui/controlbar/dialogs/ImpulseDialogParts.h"
#include "ui/widgets/OpenFileChooser.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <string>

namespace
{
constexpr int pollMs = 100;
constexpr int stiOctaves = CSpeechTransmissionIndex::bandCount;

/** Whole numbers without decimals, others with as few as show them (1.25, not 1.2). */
juce::String shortNumber (double value)
{
    // 1000 gives "1000", 31.5 gives "31.5" and 1.25 gives "1.25". The small tolerance in the next
    // test absorbs rounding in value * 10, which would otherwise push a one-decimal number to two.
    if (value == std::round (value))
        return vantor::Numbers::formatFixed (value, 0);
    if (std::abs (value * 10.0 - std::round (value * 10.0)) < 1e-6)
        return vantor::Numbers::formatFixed (value, 1);
    return vantor::Numbers::formatFixed (value, 2);
}

juce::String frequencyText (float hz, const char* separator)
{
    // The unit changes at exactly 1000: with a space as separator 800 reads "800 Hz", 1000 reads
    // "1 kHz" and 1250 reads "1.25 kHz".
    return hz >= 1000.0f ? shortNumber (hz / 1000.0) + separator + "kHz" : shortNumber (hz) + separator + "Hz";
}

double clarityOf (const CImpulseAnalysisDataSet& set, int columnId)
{
    // Indexed by distance from the C10 column, so the four clarity columns must stay consecutive
    // and in this order: C35 is index 1 and gives 35. Any other column would read outside the
    // array.
    const float windows[] = { 10.0f, 35.0f, 50.0f, 80.0f };
    return set.getClarity (windows[columnId - CImpulseAllBandsDlg::c10Column]);
}

/** Value column (3..9) of a row. */
double metricOf (const CImpulseAnalysisDataSet& set, int columnId)
{
    // Every column not named here goes to clarityOf, so callers must keep the id within the value
    // columns.
    switch (columnId)
    {
        case CImpulseAllBandsDlg::rt60Column: return set.rt60;
        case CImpulseAllBandsDlg::edtColumn:  return set.edt;
        case CImpulseAllBandsDlg::drColumn:   return set.directToReverberant;
        default:                              return clarityOf (set, columnId);
    }
}

bool isBand (const CImpulseAnalysisDataSet& set)
{
    // getBand needs somewhere to write; only its answer matters here, true for a filtered band and
    // false for broadband.
    int tag = 0;
    float centre = 0.0f;
    return set.getBand (tag, centre);
}

void appendLevels (std::string& out, const char* name, float first, const std::vector<float>& levels)
{
    // Writes no line ending; the caller adds it.
    out += name;
    out += '\t';
    vantor::Numbers::appendFixed (out, first, 2);
    for (const float level : levels)
    {
        out += '\t';
        vantor::Numbers::appendFixed (out, level, 2);
    }
}
}

CImpulseAllBandsDlg::CImpulseAllBandsDlg (CImpulseAnalysis* analysisToShow)
    : juce::DialogWindow (windowTitle, ImpulseDialogParts::windowBackground(), true, true),
      analysis (analysisToShow),
      font (ImpulseDialogParts::cellFont())
{
    ImpulseDialogParts::setUpWindow (*this, content, 530, 390);
}

CImpulseAllBandsDlg::~CImpulseAllBandsDlg()
{
    // Polling stops first, so no refresh can run on a half-destroyed window. The table is then cut
    // off from its model, which is this object.
    stopTimer();
    delete detail.getComponent();   // the owner of the analysis deletes this window before it
    table.setModel (nullptr);
    clearContentComponent();   // the content is a member, gone before the window's own destructor
}

bool CImpulseAllBandsDlg::showDialog()
{
    // Makes the window delete itself on closing, so it has to be created with new and callers must
    // not keep a plain pointer to it past that.
    keepOnClose = false;
    buildContent();
    centreWithSize (getWidth(), getHeight());
    setVisible (true);
    toFront (true);
    startTimer (pollMs);
    return true;
}

void CImpulseAllBandsDlg::closeButtonPressed()
{
    setVisible (false);
    // Nothing may touch a member after this, here or in a caller such as buttonClicked.
    if (! keepOnClose)
        delete this;
}

void CImpulseAllBandsDlg::buildContent()
{
    // The table's model doubles as the "already built" mark, so showing the window again doesn't
    // add the columns and editors twice.
    if (table.getModel() != nullptr)
        return;
    ImpulseDialogParts::setUpTable (table, "ListAllBands");
    table.setBounds (10, 10, 510, 240);
    auto& header = table.getHeader();
    // (510 - 2 - 20) / 9 gives 54 pixels in whole numbers. The same width is passed as minimum and
    // maximum, so the columns can't be resized.
    const int width = (table.getWidth() - 2 - 20) / 9;
    const int flags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::draggable | juce::TableHeaderComponent::sortable;
    const char* titles[] = { "Filter", "Band", "RT60", "EDT", "D/R", "C10", "C35", "C50", "C80" };
    // Column ids start at 1, because the header uses 0 for "no column"; hence titles[id - 1].
    for (int id = filterColumn; id <= c80Column; ++id)
        header.addColumn (titles[id - 1], id, width, width, width, flags);
    table.setModel (this);
    content.addAndMakeVisible (table);

    ImpulseDialogParts::setUpValueEditor (content, cisEditor, cisLabel, "TxtCIS", "CIS:", { 60, 260, 50, 20 });
    ImpulseDialogParts::setUpValueEditor (content, stiEditor, stiLabel, "TxtSTI", "STI:", { 60, 290, 50, 20 });
    ImpulseDialogParts::setUpValueEditor (content, stipaEditor, stipaLabel, "TxtSTIPA", "STIPA(IR):", { 60, 320, 50, 20 });
    ImpulseDialogParts::setUpValueEditor (content, bassRatioEditor, bassRatioLabel, "TxtBassRatio", "Bass Ratio:", { 250, 260, 50, 20 });
    ImpulseDialogParts::setUpValueEditor (content, tLowEditor, tLowLabel, "TxtTLo", "T Low:", { 250, 290, 50, 20 });
    ImpulseDialogParts::setUpValueEditor (content, tMidEditor, tMidLabel, "TxtTMid", "T Mid:", { 250, 320, 50, 20 });
    ImpulseDialogParts::setUpValueEditor (content, alconsSEditor, alconsSLabel, "TxtAlconsS", "%Alcons (S):", { 440, 260, 50, 20 });
    ImpulseDialogParts::setUpValueEditor (content, alconsLEditor, alconsLLabel, "TxtAlconsL", "%Alcons (L):", { 440, 290, 50, 20 });

    ImpulseDialogParts::addButtons (content, *this, {
        { &detailButton, { 60, 350, 50, 19 } }, { &saveButton, { 330, 361, 60, 19 } },
        { &copyButton, { 395, 361, 60, 19 } }, { &okButton, { 460, 361, 60, 19 } } });
    // Needs the editors and the columns in place. Selecting row 0 afterwards also sets currentRow
    // through selectedRowsChanged.
    refreshValues();
    table.selectRow (0);
}

//============================================================================== results
CImpulseAllBandsDlg::Figures CImpulseAllBandsDlg::readFigures (CImpulseAnalysis& analysis)
{
    Figures f;
    // The getters fill their arguments by reference, so after a failure the values are set to zero
    // explicitly rather than trusting what was left in them.
    if (! analysis.getAlcons (f.alconsS, f.alconsL))
        f.alconsS = f.alconsL = 0.0;
    // Read into a local, so that a failed call leaves the three fields at their starting values.
    CDecayAnalysis::BassRatio bassRatio;
    if (analysis.getBassRatio (bassRatio))
    {
        f.bassRatio = bassRatio.ratio;
        f.tLow = bassRatio.low;
        f.tMid = bassRatio.mid;
    }
    if (! analysis.getSti (f.sti, f.stipa, f.cis))
        f.sti = f.stipa = f.cis = 0.0;
    analysis.copyStiRecords (f.stiBands, f.stipaBands);

    bool on = false;
    float offset = 0.0f;
    analysis.getSpeechLevel (on, offset);
    // Noise and EQ are taken only with the speech level switched on and a positive offset.
    // Otherwise both lists stay empty and are filled with zeros below, so the export still has a
    // value for each octave.
    if (on && offset > 0.0f)
    {
        f.levelOffset = offset;
        analysis.copyStiCorrections (f.noise, f.eq);
    }
    // The analysis reads an empty list as seven zeros.
    for (auto* levels : { &f.eq, &f.noise })
        if (levels->empty())
            levels->assign ((size_t) stiOctaves, 0.0f);
    return f;
}

juce::String CImpulseAllBandsDlg::formatExportText (const Figures& f, const std::vector<CImpulseAnalysisDataSet>& bandRows,
                                                    const juce::String& date)
{
    using vantor::Numbers::appendFixed;
    // The text is tab-separated with CRLF line ends: date, single figures, the index table with
    // its octave columns, then one line per band row.
    std::string out = "Date\t";
    out += date.toStdString();
    out += "\r\n\r\n";

    const std::pair<const char*, double> figures[] = { { "%Alcons (S)", f.alconsS }, { "%Alcons (L)", f.alconsL },
                                                       { "Bass Ratio", f.bassRatio }, { "T Low", f.tLow },
                                                       { "T Mid", f.tMid }, { "CIS", f.cis } };
    for (const auto& [name, value] : figures)
    {
        out += name;
        out += '\t';
        appendFixed (out, value, 3);
        out += "\r\n";
    }
    // This tab and the one before each frequency leave two empty cells, above the row name and the
    // overall index, so the centres stand over the band values. The STIPA row shares this heading,
    // which comes from the STI records.
    out += "\r\n\t";
    for (const auto& band : f.stiBands)
        out += ("\t" + formatExportFrequency (band.centre)).toStdString();
    out += "\r\n";

    const std::pair<const char*, std::pair<double, const std::vector<StiBandRecord>*>> indices[] = {
        { "STI", { f.sti, &f.stiBands } }, { "STIPA(IR)", { f.stipa, &f.stipaBands } } };
    for (const auto& [name, index] : indices)
    {
        out += name;
        out += '\t';
        appendFixed (out, index.first, 3);
        for (const auto& band : *index.second)
        {
            out += '\t';
            appendFixed (out, band.mti, 3);
        }
        out += "\r\n";
    }
    // The offset falls in the overall-index column and the levels after it under the octaves.
    appendLevels (out, "EQ", f.levelOffset, f.eq);
    out += "\r\n";
    appendLevels (out, "Noise", f.levelOffset, f.noise);
    out += "\r\n\r\nFilter\tBand\tRT60\tEDT\tD/R\tC10\tC35\tC50\tC80\r\n";

    for (const auto& row : bandRows)
    {
        int tag = 0;
        float centre = 0.0f;
        // Both branches write exactly one tab, between filter and band. Each metric then brings
        // its own leading tab, so a broadband row keeps RT60 in the third column.
        if (row.getBand (tag, centre))
            out += ((tag == 1 ? "Oct\t" : "1/3\t") + formatExportFrequency (centre)).toStdString();
        else
            out += '\t';   // broadband: no filter, no band
        for (int columnId = rt60Column; columnId <= c80Column; ++columnId)
        {
            out += '\t';
            appendFixed (out, metricOf (row, columnId), 3);
        }
        out += "\r\n";
    }
    return juce::String::fromUTF8 (out.data(), (int) out.size());
}

juce::String CImpulseAllBandsDlg::formatExportFrequency (float hz)
{
    return frequencyText (hz, "");
}

juce::String CImpulseAllBandsDlg::formatBandFrequency (float hz)
{
    return frequencyText (hz, " ");
}

juce::String CImpulseAllBandsDlg::buildExportText()
{
    // The figures are read afresh here, while the rows are those on screen in their current sort
    // order.
    return formatExportText (readFigures (*analysis), rows, vantor::Numbers::formatDateTimeC (std::time (nullptr)));
}

juce::int64 CImpulseAllBandsDlg::newestResultStamp() const
{
    using Result = CImpulseAnalysis::Result;
    // The newest of three stamps is enough for polling: whichever result arrives later raises it
    // above lastResultSeen.
    juce::int64 newest = 0;
    for (const auto kind : { Result::analysis, Result::bands, Result::sti })
        newest = std::max (newest, analysis->getTimeStamp (kind));
    return newest;
}

void CImpulseAllBandsDlg::refreshValues()
{
    // Taken before reading, so that a result arriving meanwhile is read on the next poll.
    lastResultSeen = newestResultStamp();
    const auto f = readFigures (*analysis);
    const std::pair<juce::TextEditor*, double> values[] = {
        { &alconsSEditor, f.alconsS }, { &alconsLEditor, f.alconsL }, { &bassRatioEditor, f.bassRatio },
        { &tLowEditor, f.tLow }, { &tMidEditor, f.tMid }, { &stiEditor, f.sti }, { &stipaEditor, f.stipa }, { &cisEditor, f.cis } };
    for (auto [editor, value] : values)
        editor->setText (vantor::Numbers::formatFixed (value, 2), juce::dontSendNotification);

    // A failed copy empties the table rather than leaving the rows of an earlier result beside the
    // new figures.
    if (! analysis->copyBandDataSets (rows))
        rows.clear();
    const auto& header = table.getHeader();
    // Fresh rows arrive in the analysis's own order, so the user's sorting has to be applied
    // again. With no sort column chosen (id 0) they go forwards by filter type and frequency.
    sortRows (header.getSortColumnId(), header.getSortColumnId() == 0 || header.isSortedForwards());
    table.updateContent();
    table.repaint();
}

void CImpulseAllBandsDlg::timerCallback()
{
    if (newestResultStamp() != lastResultSeen)
        refreshValues();
}

//============================================================================== sorting
int CImpulseAllBandsDlg::compareRows (const CImpulseAnalysisDataSet& a, const CImpulseAnalysisDataSet& b, int key)
{
    const auto order = [] (auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    // Keys are column ids less one: 0 sorts by filter type and then centre, 1 by centre alone, 2
    // to 8 by the value columns 3 to 9.
    if (key <= 1)
    {
        if (! isBand (a) && ! isBand (b))
            return 0;
        // Under key 0 a row with tag 1 at 8000 Hz comes before one with tag 3 at 100 Hz; under key
        // 1 the 100 Hz row comes first.
        if (key == 0)
            if (const int byType = order (a.tag, b.tag); byType != 0)
                return byType;
        return order (a.centre, b.centre);
    }
    return order (metricOf (a, key + 1), metricOf (b, key + 1));
}

void CImpulseAllBandsDlg::sortRows (int columnId, bool forwards)
{
    // Any id outside the band and value columns, including 0 and the filter column, falls back to
    // key 0.
    const int key = columnId >= bandColumn && columnId <= c80Column ? columnId - 1 : 0;
    // Sorts pointers into rows and copies each data set once at the end. The pointers stay valid
    // only while rows is unchanged, so the swap must be the last step.
    std::vector<const CImpulseAnalysisDataSet*> order;
    for (const auto& row : rows)
        order.push_back (&row);
    // Descending order flips the wanted sign instead of reversing the result, so equal rows keep
    // their previous order both ways: sorting by band and then by RT60 leaves equal RT60 values in
    // band order.
    std::stable_sort (order.begin(), order.end(), [key, forwards] (const auto* a, const auto* b)
    {
        return compareRows (*a, *b, key) == (forwards ? -1 : 1);
    });
    std::vector<CImpulseAnalysisDataSet> sorted;
    sorted.reserve (rows.size());
    for (const auto* row : order)
        sorted.emplace_back (*row);
    rows.swap (sorted);
}

void CImpulseAllBandsDlg::sortOrderChanged (int columnId, bool forwards)
{
    sortRows (columnId, forwards);
    table.updateContent();
    table.repaint();
}

//============================================================================== table
int CImpulseAllBandsDlg::getNumRows()
{
    // Pads the list with blank rows down to the bottom of the table: at a row height of 20 the
    // 240-pixel table reports 12 rows even for 5 data sets. Every method given a row number must
    // therefore check it against rows.size().
    const int visibleRows = table.getRowHeight() > 0 ? table.getHeight() / table.getRowHeight() : 0;
    return std::max ({ visibleRows, (int) rows.size(), 1 });
}

juce::String CImpulseAllBandsDlg::getCellText (int row, int columnId) const
{
    if (row < 0 || row >= (int) rows.size())
        return {};
    const auto& set = rows[(size_t) row];
    int tag = 0;
    float centre = 0.0f;
    const bool band = set.getBand (tag, centre);
    switch (columnId)
    {
        case filterColumn: return tag == 1 ? "Oct" : (tag == 3 ? "1/3" : "");
        // The broadband row is named: among dozens of rows a nameless one reads as a gap.
        case bandColumn:   return band ? formatBandFrequency (centre) : broadbandName;
        // An id past the last column gives empty text and never reaches the clarity lookup.
        default:           return columnId <= c80Column ? vantor::Numbers::formatFixed (metricOf (set, columnId), 2) : juce::String();
    }
}

void CImpulseAllBandsDlg::paintRowBackground (juce::Graphics& g, int, int width, int height, bool selected)
{
    ImpulseDialogParts::paintRowBackground (g, width, height, selected);
}

void CImpulseAllBandsDlg::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool)
{
    ImpulseDialogParts::paintCell (g, font, getCellText (row, columnId), width, height);
}

void CImpulseAllBandsDlg::selectedRowsChanged (int row)
{
    // Only rows with data are remembered; blank filler rows and -1 (nothing selected) take the
    // other branch.
    if (row >= 0 && row < (int) rows.size())
    {
        previousRow = currentRow;
        currentRow = row;
    }
    else if (currentRow >= 0 && currentRow < (int) rows.size())
    {
        // Calls this method again with the valid row. With 5 data sets and row 2 current,
        // selecting filler row 8 goes back to 2 and leaves both currentRow and previousRow at 2.
        table.selectRow (currentRow);
    }
    table.updateContent();
    table.repaint();
}

void CImpulseAllBandsDlg::cellClicked (int row, int, const juce::MouseEvent&)
{
    // A click on a filler row puts the selection back on a row with data, if one was remembered.
    if (row >= (int) rows.size() && previousRow >= 0 && previousRow < (int) rows.size())
        table.selectRow (previousRow);
}

//============================================================================== buttons
void CImpulseAllBandsDlg::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
        closeButtonPressed();
    else if (button == &saveButton)
        saveAsCsv();
    else if (button == &copyButton)
        copyToClipboard();
    else if (button == &detailButton)
        openStiDetail();
}

void CImpulseAllBandsDlg::saveAsCsv()
{
    juce::String lastPath;
    if (auto* store = ConfigStore::getInstance())
        store->getValue ({ "IRAnalysis" }, "LastPath", lastPath, {});
    // juce::File expects an absolute path, so anything else, such as a setting that was never
    // stored, starts in the documents folder.
    auto start = juce::File::isAbsolutePath (lastPath) ? juce::File (lastPath)
                                                       : juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    const auto name = vantor::SafeFiles::toPlainFileName (impulseName);
    // A name that is still unusable after the conversion isn't proposed, and the chooser opens on
    // the folder alone.
    if (vantor::SafeFiles::isPlainFileName (name))
        start = start.getChildFile (name + ".csv");
    const auto chosen = OpenFileChooser::chooseSaveFileNow ("Save", start, "*.csv");
    if (chosen != juce::File())
        writeCsv (chosen);
}

bool CImpulseAllBandsDlg::writeCsv (const juce::File& chosen)
{
    // Adds the extension instead of replacing one: "Hall.v2" becomes "Hall.v2.csv", while
    // "Hall.CSV" stays as it is.
    const auto target = chosen.getFileExtension().equalsIgnoreCase (".csv") ? chosen
                                                                            : chosen.getSiblingFile (chosen.getFileName() + ".csv");
    const auto text = buildExportText();
    // Points into text's own storage, so text must live until the write is done. strlen gives the
    // length in bytes, which for non-ASCII text is more than the number of characters.
    const auto* bytes = text.toRawUTF8();
    if (vantor::SafeFiles::writeBytesAtomically (target, bytes, std::strlen (bytes)))
        return true;
    if (auto* localiser = Localiser::getInstance())
        localiser->showAlertAsync ("FailedSaveFile");
    return false;
}

void CImpulseAllBandsDlg::copyToClipboard()
{
    juce::SystemClipboard::copyTextToClipboard (buildExportText());
}

void CImpulseAllBandsDlg::openStiDetail()
{
    // The detail window gets the same analysis pointer, so it must not outlive the analysis; this
    // window's destructor deletes it if it is still open.
    detail = new CImpulseSTIDlg (analysis);
    detail->setModal (true);
    detail->setModel (getModel());
    // Has to come before centring, which reads the window's size.
    detail->buildContent();
    detail->centreWithSize (detail->getWidth(), detail->getHeight());
    detail->setVisible (true);
    // The last argument lets JUCE delete the window when its modal state ends. The weak reference
    // in detail then reads null, and the destructor's delete has nothing to do.
    detail->enterModalState (true, nullptr, true);
}
