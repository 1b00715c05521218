// "All Bands" over the real analysis of synthetic impulses: the cells and figures a user reads
// against closed forms of an exponential decay and of its STI, the export text byte for byte in
// any locale, sorting and selection by clicks on the display, the refresh by itself, Save through
// the framework's chooser, Copy to the clipboard and "Detail".

#include "ImpulseDialogFixture.h"

#include "app/ConfigStore.h"
#include "app/Numbers.h"
#include "ui/controlbar/dialogs/CImpulseAllBandsDlg.h"
#include "ui/controlbar/dialogs/CImpulseSTIDlg.h"

#include <algorithm>
#include <cmath>

using namespace vantor::test;

namespace
{
// Seconds. The same constant builds most of the impulses and feeds the closed forms they are
// checked against, so a change here moves both sides together. The tolerances further down stay
// fixed.
constexpr double reverberationTime = 0.8;

/** C(te) of an ideal exponential decay of reverberation time t: early against late energy. */
double closedFormClarity (double windowMs, double t)
{
    // The factor is 6 ln 10, since energy falls by 60 dB, or a factor of a million, in t. For C80
    // at t = 0.8 the decay is 6 dB by the window's end, so late = 0.2512 and the result is 10
    // log10 (0.7488 / 0.2512) = 4.74 dB. The window must be longer than zero, or the logarithm
    // gets a zero.
    const double late = std::exp (-13.815510557964274 * windowMs / 1000.0 / t);
    return 10.0 * std::log10 ((1.0 - late) / late);
}

// Cells carry units, so only the number in front counts: "1.25 kHz" gives 1.25 and the caller has
// to scale it.
double numberIn (const juce::String& text)
{
    return vantor::Numbers::parseLeadingDouble (text);
}

// Builds a result row without any analysis. Clarity values are matched to the windows 10, 35, 50
// and 80 ms by position, so pass at most four, in that order.
CImpulseAnalysisDataSet row (int tag, float centre, double rt60, double edt, double dr, std::vector<double> clarity)
{
    CImpulseAnalysisDataSet set;
    set.tag = tag;
    set.centre = centre;
    set.rt60 = rt60;
    set.edt = edt;
    set.directToReverberant = dr;
    const float windows[] = { 10.0f, 35.0f, 50.0f, 80.0f };
    for (size_t i = 0; i < clarity.size(); ++i)
        set.clarity.push_back ({ true, windows[i], clarity[i] });
    return set;
}

/** Runs a step once the framework's file chooser is on the screen, from within its modal loop. */
class WhenChooserShows : private juce::Timer
{
public:
    // Create it before the click that opens the chooser: the chooser blocks in its own modal loop,
    // and only a timer that is already running gets a turn in there.
    explicit WhenChooserShows (std::function<void (juce::FileChooserDialogBox&)> stepToRun) : step (std::move (stepToRun))
    {
        startTimer (50);
    }
    bool ran = false;

private:
    void timerCallback() override
    {
        // Another modal window, or none, leaves box null and the timer simply polls again 50 ms
        // later.
        auto* modal = juce::Component::getCurrentlyModalComponent();
        auto* box = modal != nullptr ? dynamic_cast<juce::FileChooserDialogBox*> (modal->getTopLevelComponent()) : nullptr;
        if (box == nullptr || ! box->isShowing())
            return;
        // Stopped before the step, because the step runs the message loop itself and a live timer
        // would start it a second time from inside.
        stopTimer();
        ran = true;
        step (*box);
    }

    std::function<void (juce::FileChooserDialogBox&)> step;
};

// Depth-first search in child order: each child is tested before its own descendants, and the
// parent passed in is not tested. Returns null when nothing below it has the type.
template <typename Type>
Type* findFirst (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<Type*> (child))
            return found;
        if (auto* deeper = findFirst<Type> (*child))
            return deeper;
    }
    return nullptr;
}

// Holds the dialog under test and reads it through cell texts, named editors and points for the
// mouse. A test calls open() before it uses any other helper, since they all go through the dialog
// or its table.
class AllBands : public ImpulseDialogTest
{
protected:
    ~AllBands() override
    {
        // The safe pointer is already null when the dialog deleted itself, as it does after "OK".
        // Otherwise the dialog goes here, while the store and the base class's localiser still
        // exist.
        if (dialog != nullptr)
            delete dialog.getComponent();
        ConfigStore::deleteInstance();   // Save reads "LastPath" from the store of the fresh HOME
    }

    // The ASSERTs end only this helper, not the test that called it. The name given here becomes
    // the file name that Save proposes, "Hall A.csv" for the default.
    void open (CImpulseAnalysis& analysis, const juce::String& impulseName = "Hall A")
    {
        dialog = new CImpulseAllBandsDlg (&analysis);
        dialog->setImpulseName (impulseName);
        ASSERT_TRUE (dialog->showDialog());
        table = findNamed<juce::TableListBox> (*dialog, "ListAllBands");
        ASSERT_NE (table, nullptr);
    }

    juce::String editorText (const juce::String& name)
    {
        // A missing editor yields a marker text instead of a null access, so the failed comparison
        // names the control that was not found.
        auto* editor = findNamed<juce::TextEditor> (*dialog, name);
        return editor != nullptr ? editor->getText() : "<missing " + name + ">";
    }

    /** Clicks a column's header on the display until its sort shows. */
    void clickHeader (XDriver& driver, int columnId, bool forwards)
    {
        auto& header = table->getHeader();
        const auto area = header.getColumnPosition (header.getIndexOfColumnId (columnId, true));
        // The driver clicks in the dialog's coordinates, so the header's point is converted first.
        const auto point = dialog->getLocalPoint (&header, area.getCentre());
        // A click on the column that is already sorted reverses it, so the wanted direction can
        // take two clicks. Each attempt waits up to three seconds for the header to show the
        // result before clicking again.
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            ASSERT_TRUE (driver.click (point));
            if (runMessageLoopUntil ([&] { return header.getSortColumnId() == columnId && header.isSortedForwards() == forwards; }, 3000))
                return;
        }
        FAIL() << "column " << columnId << " did not sort";
    }

    juce::Point<int> rowPoint (int row)
    {
        // The position is relative to the table as it is scrolled now, so the row must be in view.
        // The point lies 30 pixels in from the row's left edge.
        const auto area = table->getRowPosition (row, true);
        return dialog->getLocalPoint (table, area.getCentre().withX (area.getX() + 30));
    }

    // Drops the date line, which differs between two exports made at different seconds. The split
    // is at the line feed alone, so the remaining lines keep their trailing carriage return.
    juce::StringArray exportLinesAfterDate (const juce::String& text)
    {
        juce::StringArray lines;
        lines.addTokens (text, "\n", {});
        lines.remove (0);
        return lines;
    }

    juce::Component::SafePointer<CImpulseAllBandsDlg> dialog;
    // Owned by the dialog and not cleared with it, so it must not be used once the dialog is gone.
    juce::TableListBox* table = nullptr;
};
}

TEST_F (AllBands, TheExportOfFixedFiguresIsByteExactInAnyLocale)
{
    CImpulseAllBandsDlg::Figures f;
    f.alconsS = 1.234;
    f.alconsL = 2.5;
    f.bassRatio = 1.1;
    f.tLow = 0.88;
    f.tMid = 0.8;
    f.cis = 0.8451;
    f.sti = 0.7;
    f.stipa = 0.69;
    const double mti[] = { 0.61, 0.62, 0.63, 0.64, 0.65, 0.66, 0.67 };
    for (size_t i = 0; i < 7; ++i)
    {
        StiBandRecord record;
        record.centre = CSpeechTransmissionIndex::stiBandCentres()[i];
        record.mti = mti[i];
        f.stiBands.push_back (record);
        // The same record goes in twice with different values, so swapped STI and STIPA lines
        // would show: the first band prints 0.610 and 0.510.
        record.mti = mti[i] - 0.1;
        f.stipaBands.push_back (record);
    }
    f.eq.assign (7, 0.0f);
    f.noise.assign (7, 0.0f);
    // One row of each kind: tag 0 prints no filter and no band, tag 1 prints "Oct" and tag 3
    // prints "1/3".
    const std::vector<CImpulseAnalysisDataSet> rows {
        row (0, 0.0f, 0.8, 0.79, 9.5424, { -5.0, 1.25, 2.5, 4.0 }),
        row (1, 1000.0f, 0.81, 0.8, 9.1, { -4.5, 1.0, 2.0, 3.5 }),
        row (3, 1250.0f, 0.7, 0.69, 8.0, { -4.0, 1.5, 2.25, 3.75 }) };

    // The STI, STIPA, EQ and Noise lines have eight figures for seven bands, because the first
    // stands in the overall column before 125Hz. EQ and Noise print two decimals, the other
    // figures three.
    const juce::String expected =
        "Date\tWed Dec 16 19:48:43 2026\r\n\r\n"
        "%Alcons (S)\t1.234\r\n%Alcons (L)\t2.500\r\nBass Ratio\t1.100\r\nT Low\t0.880\r\nT Mid\t0.800\r\nCIS\t0.845\r\n\r\n"
        "\t\t125Hz\t250Hz\t500Hz\t1kHz\t2kHz\t4kHz\t8kHz\r\n"
        "STI\t0.700\t0.610\t0.620\t0.630\t0.640\t0.650\t0.660\t0.670\r\n"
        "STIPA(IR)\t0.690\t0.510\t0.520\t0.530\t0.540\t0.550\t0.560\t0.570\r\n"
        "EQ\t0.00\t0.00\t0.00\t0.00\t0.00\t0.00\t0.00\t0.00\r\n"
        "Noise\t0.00\t0.00\t0.00\t0.00\t0.00\t0.00\t0.00\t0.00\r\n\r\n"
        "Filter\tBand\tRT60\tEDT\tD/R\tC10\tC35\tC50\tC80\r\n"
        "\t\t0.800\t0.790\t9.542\t-5.000\t1.250\t2.500\t4.000\r\n"
        "Oct\t1kHz\t0.810\t0.800\t9.100\t-4.500\t1.000\t2.000\t3.500\r\n"
        "1/3\t1.25kHz\t0.700\t0.690\t8.000\t-4.000\t1.500\t2.250\t3.750\r\n";
    // Turns tabs and line ends into visible marks, so that a failure message shows which of them
    // differs.
    const auto visible = [] (const juce::String& s) { return s.replace ("\t", "<T>").replace ("\r", "<R>").replace ("\n", "<N>").toStdString(); };
    EXPECT_EQ (visible (CImpulseAllBandsDlg::formatExportText (f, rows, "Wed Dec 16 19:48:43 2026")), visible (expected));

    // Switched on only after the first comparison, so a machine without such a locale still checks
    // the format before it skips.
    ScopedDecimalCommaLocale comma;
    if (! comma.isActive())
        GTEST_SKIP() << "no decimal-comma locale on this machine";
    EXPECT_EQ (CImpulseAllBandsDlg::formatExportText (f, rows, "Wed Dec 16 19:48:43 2026"), expected);
    // The date of a real export keeps the C locale's form too.
    const auto date = vantor::Numbers::formatDateTimeC (std::time (nullptr));
    // Each question mark stands for one character, so the date must have the fixed width of the C
    // form, with a colon and not a comma in the time.
    EXPECT_TRUE (date.matchesWildcard ("??? ??? ?? ??:??:?? ????", false)) << date;
}

TEST_F (AllBands, FrequenciesReadAsTheTableAndTheExportWriteThem)
{
    struct Case { float hz; const char *table, *exported; };
    // The unit changes to kHz at 1000 Hz, and trailing zeros are dropped: 6300 reads 6.3 and 8000
    // reads 8. The table puts a space before the unit, the export does not.
    const Case cases[] = { { 31.5f, "31.5 Hz", "31.5Hz" }, { 125.0f, "125 Hz", "125Hz" }, { 1000.0f, "1 kHz", "1kHz" },
                           { 1250.0f, "1.25 kHz", "1.25kHz" }, { 3150.0f, "3.15 kHz", "3.15kHz" },
                           { 6300.0f, "6.3 kHz", "6.3kHz" }, { 8000.0f, "8 kHz", "8kHz" }, { 12500.0f, "12.5 kHz", "12.5kHz" } };
    for (const auto& c : cases)
    {
        EXPECT_EQ (CImpulseAllBandsDlg::formatBandFrequency (c.hz), c.table);
        EXPECT_EQ (CImpulseAllBandsDlg::formatExportFrequency (c.hz), c.exported);
    }
}

TEST_F (AllBands, TheLevelsOfAnExportAreTheAcousticLevelsOnlyWhenTheyAreOnWithAnOffset)
{
    struct Case { bool on; float offset; float expectedOffset; float expectedEq; float expectedNoise; };
    // Only the first case passes the levels on. An offset of zero, or the level switched off with
    // an offset of 90 still set, must give zeros for offset, EQ and noise alike.
    const Case cases[] = { { true, 90.0f, 90.0f, -3.5f, 40.0f }, { true, 0.0f, 0.0f, 0.0f, 0.0f }, { false, 90.0f, 0.0f, 0.0f, 0.0f } };
    for (const auto& c : cases)
    {
        CImpulseAnalysis analysis;
        ASSERT_TRUE (analysis.setSpeechLevel (c.on, c.offset));
        // Noise comes first and EQ second. The two values differ so that an exchange of them would
        // fail the checks below.
        ASSERT_TRUE (analysis.setStiCorrections (std::vector<float> (7, 40.0f), std::vector<float> (7, -3.5f), false));
        const auto f = CImpulseAllBandsDlg::readFigures (analysis);
        EXPECT_EQ (f.levelOffset, c.expectedOffset);
        EXPECT_EQ (f.eq, std::vector<float> (7, c.expectedEq));
        EXPECT_EQ (f.noise, std::vector<float> (7, c.expectedNoise));
    }
}

TEST_F (AllBands, TheBroadbandRowOfAnExponentialDecayReadsItsClosedForms)
{
    auto analysis = analysisOf (exponentialDecay (reverberationTime, 96000), Steps::decay);
    open (*analysis);
    // With only the decay step switched on there are no band rows, just the broadband one.
    ASSERT_EQ (dialog->getBandRowCount(), 1);
    EXPECT_EQ (dialog->getCellText (0, CImpulseAllBandsDlg::filterColumn), "");
    EXPECT_EQ (dialog->getCellText (0, CImpulseAllBandsDlg::bandColumn), "Broadband");
    EXPECT_NEAR (numberIn (dialog->getCellText (0, CImpulseAllBandsDlg::rt60Column)), reverberationTime, 0.01);
    EXPECT_NEAR (numberIn (dialog->getCellText (0, CImpulseAllBandsDlg::edtColumn)), reverberationTime, 0.01);
    // D up to the -10 dB point holds nine tenths of the energy.
    EXPECT_NEAR (numberIn (dialog->getCellText (0, CImpulseAllBandsDlg::drColumn)), 10.0 * std::log10 (9.0), 0.02);
    const std::pair<int, double> clarity[] = { { CImpulseAllBandsDlg::c10Column, 10.0 }, { CImpulseAllBandsDlg::c35Column, 35.0 },
                                               { CImpulseAllBandsDlg::c50Column, 50.0 }, { CImpulseAllBandsDlg::c80Column, 80.0 } };
    // The expected values run from -7.25 dB for C10 to 4.74 dB for C80, so columns in the wrong
    // order fail by far more than the tolerance.
    for (const auto& [column, windowMs] : clarity)
        EXPECT_NEAR (numberIn (dialog->getCellText (0, column)), closedFormClarity (windowMs, reverberationTime), 0.06) << "C" << windowMs;

    // The export carries the same row with three decimals.
    const auto lines = exportLinesAfterDate (dialog->buildExportText());
    std::vector<CImpulseAnalysisDataSet> sets;
    ASSERT_TRUE (analysis->copyBandDataSets (sets));
    // The two leading tabs are the empty Filter and Band fields. The text is built from the
    // analysis's own values, as the table's cells are too coarse to compare three decimals.
    const auto broadband = "\t\t" + vantor::Numbers::formatFixed (sets[0].rt60, 3) + "\t" + vantor::Numbers::formatFixed (sets[0].edt, 3) + "\t";
    EXPECT_TRUE (std::any_of (lines.begin(), lines.end(), [&] (const juce::String& line) { return line.startsWith (broadband); }))
        << lines.joinIntoString ("|");
}

TEST_F (AllBands, TheBandsAndFiguresOfAReverberantRoomReadItsReverberationTimeAndSti)
{
    auto analysis = analysisOf (reverberantImpulse (reverberationTime, 96000, 48000.0));
    open (*analysis);
    int octaves = 0;
    for (int r = 0; r < dialog->getBandRowCount(); ++r)
    {
        if (dialog->getCellText (r, CImpulseAllBandsDlg::filterColumn) != "Oct")
            continue;
        const auto band = dialog->getCellText (r, CImpulseAllBandsDlg::bandColumn);
        // Only the seven octaves that the STI uses are checked; any other octave row is passed
        // over.
        if (! juce::StringArray { "125 Hz", "250 Hz", "500 Hz", "1 kHz", "2 kHz", "4 kHz", "8 kHz" }.contains (band))
            continue;
        ++octaves;
        EXPECT_NEAR (numberIn (dialog->getCellText (r, CImpulseAllBandsDlg::rt60Column)), reverberationTime, 0.03) << band;
    }
    // Without this count the loop would also pass if no row matched.
    EXPECT_EQ (octaves, 7);
    EXPECT_NEAR (numberIn (editorText ("TxtSTI")), closedFormSti (reverberationTime), 0.011);
    // CIS is 1 + log10 (STI): an STI of 0.7 gives 0.845.
    EXPECT_NEAR (numberIn (editorText ("TxtCIS")), 1.0 + std::log10 (closedFormSti (reverberationTime)), 0.011);
    // The reverberation time is the same in all bands, so the ratio of low to mid times is one.
    EXPECT_NEAR (numberIn (editorText ("TxtBassRatio")), 1.0, 0.03);
    EXPECT_NEAR (numberIn (editorText ("TxtTLo")), reverberationTime, 0.03);
    EXPECT_NEAR (numberIn (editorText ("TxtTMid")), reverberationTime, 0.03);
    EXPECT_GT (numberIn (editorText ("TxtAlconsS")), 0.0);
    EXPECT_TRUE (editorText ("TxtSTIPA").containsOnly ("0123456789."));

    // Only the picture needs a display, so the figures above are checked without one as well.
    if (canDriveDisplay())
    {
        XDriver driver (*dialog);
        driver.screenshot (artefacts(), "AllBandsReverberantRoom");
    }
}

TEST_F (AllBands, WithoutResultsTheTableHasBlankRowsAndEveryFigureIsZero)
{
    CImpulseAnalysis analysis;
    open (analysis);
    EXPECT_EQ (dialog->getBandRowCount(), 0);
    // The model offers blank rows to fill the list, so its row count is not the number of bands;
    // getBandRowCount() is.
    EXPECT_GE (table->getModel()->getNumRows(), 9);
    for (int column = CImpulseAllBandsDlg::filterColumn; column <= CImpulseAllBandsDlg::c80Column; ++column)
        EXPECT_EQ (dialog->getCellText (0, column), "");
    for (const auto* name : { "TxtCIS", "TxtSTI", "TxtSTIPA", "TxtBassRatio", "TxtTLo", "TxtTMid", "TxtAlconsS", "TxtAlconsL" })
        EXPECT_EQ (editorText (name), "0.00") << name;
    // The export ends with the column titles when there are no rows to follow.
    EXPECT_TRUE (dialog->buildExportText().endsWith ("Filter\tBand\tRT60\tEDT\tD/R\tC10\tC35\tC50\tC80\r\n"));
}

TEST_F (AllBands, ClickedHeadersSortTheRows)
{
    VANTOR_NEEDS_DISPLAY();
    auto analysis = analysisOf (reverberantImpulse (reverberationTime, 96000, 48000.0));
    open (*analysis);
    const int count = dialog->getBandRowCount();
    // Makes sure that octaves and third-octaves are both there in number, or the order checks
    // below would prove little.
    ASSERT_GT (count, 20);
    XDriver driver (*dialog);
    ASSERT_TRUE (driver.focus());

    const auto centre = [&] (int r)
    {
        const auto text = dialog->getCellText (r, CImpulseAllBandsDlg::bandColumn);   // "Broadband" reads 0
        // Brings both units to hertz, so 1.25 kHz becomes 1250 and compares correctly with 125 Hz.
        return numberIn (text) * (text.endsWith ("kHz") ? 1000.0 : 1.0);
    };

    // Filter ascending: broadband, then the octaves, then the third-octaves, each by frequency.
    clickHeader (driver, CImpulseAllBandsDlg::filterColumn, true);
    EXPECT_EQ (dialog->getCellText (0, CImpulseAllBandsDlg::bandColumn), "Broadband");
    EXPECT_EQ (dialog->getCellText (1, CImpulseAllBandsDlg::filterColumn), "Oct");
    EXPECT_EQ (dialog->getCellText (count - 1, CImpulseAllBandsDlg::filterColumn), "1/3");
    // Starts at 2 because row 0 is broadband. Only neighbours with the same filter are compared,
    // since the frequency starts again from the bottom where the third-octaves begin.
    for (int r = 2; r < count; ++r)
        if (dialog->getCellText (r, 1) == dialog->getCellText (r - 1, 1))
        {
            EXPECT_LT (centre (r - 1), centre (r)) << r;
        }

    // Band ascending: broadband first, then by frequency; descending: the highest band first.
    clickHeader (driver, CImpulseAllBandsDlg::bandColumn, true);
    EXPECT_EQ (dialog->getCellText (0, CImpulseAllBandsDlg::filterColumn), "");
    // Equal neighbours are allowed here: an octave and a third-octave can share a centre such as 1
    // kHz.
    for (int r = 2; r < count; ++r)
        EXPECT_LE (centre (r - 1), centre (r)) << r;
    clickHeader (driver, CImpulseAllBandsDlg::bandColumn, false);
    double highest = 0.0;
    // The top band is taken from the rows themselves, so the check does not depend on which bands
    // the analysis delivers.
    for (int r = 0; r < count; ++r)
        highest = std::max (highest, centre (r));
    EXPECT_EQ (centre (0), highest);
    EXPECT_EQ (dialog->getCellText (count - 1, CImpulseAllBandsDlg::filterColumn), "");
    driver.screenshot (artefacts(), "AllBandsSortedByBandDescending");

    // A value column sorts by its value; the export follows the table's order.
    clickHeader (driver, CImpulseAllBandsDlg::rt60Column, true);
    // The cells show rounded text, so the comparison leaves half a hundredth of slack.
    for (int r = 1; r < count; ++r)
        EXPECT_LE (numberIn (dialog->getCellText (r - 1, 3)), numberIn (dialog->getCellText (r, 3)) + 0.005) << r;
    const auto lines = exportLinesAfterDate (dialog->buildExportText());
    // The title line still has its carriage return after the split. If it is missing, indexOf
    // gives -1, the sum is 0 and the next check stops the test.
    const int firstRow = lines.indexOf ("Filter\tBand\tRT60\tEDT\tD/R\tC10\tC35\tC50\tC80\r") + 1;
    ASSERT_GT (firstRow, 0);
    juce::StringArray fields;
    fields.addTokens (lines[firstRow], "\t", {});
    EXPECT_EQ (fields[0], dialog->getCellText (0, 1));
}

TEST_F (AllBands, AClickOnABlankRowKeepsTheHighlightOnTheLastBandRow)
{
    VANTOR_NEEDS_DISPLAY();
    auto analysis = analysisOf (exponentialDecay (reverberationTime, 48000), Steps::decay);
    ASSERT_TRUE (analysis->selectBand (1000.0f, 1));   // a second row
    open (*analysis);
    ASSERT_EQ (dialog->getBandRowCount(), 2);
    EXPECT_EQ (table->getSelectedRow(), 0);   // the first row at the start
    XDriver driver (*dialog);
    ASSERT_TRUE (driver.focus());
    ASSERT_TRUE (driver.click (rowPoint (1)));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return table->getSelectedRow() == 1; }));
    // Row 6 lies beyond the two band rows, so this is a blank one.
    ASSERT_TRUE (driver.click (rowPoint (6)));
    // The result is ignored on purpose: the wait is expected to run out, and it gives a wrong
    // change of selection 800 ms to appear.
    runMessageLoopUntil ([&] { return table->getSelectedRow() != 1; }, 800);
    EXPECT_EQ (table->getSelectedRow(), 1);
    EXPECT_EQ (dialog->getSelectedRow(), 1);

    // What the user sees: the light blue highlight on the band row, none on the blank row.
    const auto shot = driver.screenshot (artefacts(), "AllBandsBlankRowClicked");
    ASSERT_TRUE (shot.isValid());
    const auto highlight = juce::Colour (0xFFADD8E6);
    // Two pixels are trimmed from each side, so a neighbouring row's colour at the edge is not
    // counted.
    const auto rowArea = [&] (int r) { return dialog->getLocalArea (table, table->getRowPosition (r, true)).reduced (2); };
    // More pixels than the row is wide means that the highlight covers more than a single line.
    EXPECT_GT (countPixelsOfColour (shot, rowArea (1), highlight), rowArea (1).getWidth());
    EXPECT_EQ (countPixelsOfColour (shot, rowArea (6), highlight), 0);
}

TEST_F (AllBands, ANewerResultRefreshesTheWindowByItself)
{
    auto analysis = analysisOf (reverberantImpulse (reverberationTime, 96000, 48000.0), Steps::sti);
    open (*analysis);
    const auto before = editorText ("TxtSTI");
    ASSERT_NE (before, "0.00");

    // The STI detail's path: the speech level with noise lowers the STI.
    ASSERT_TRUE (analysis->setSpeechLevel (true, 60.0f));
    ASSERT_TRUE (analysis->setStiCorrections (std::vector<float> (7, 60.0f), {}, true));
    double sti = 0.0, stipa = 0.0, cis = 0.0;
    ASSERT_TRUE (analysis->getSti (sti, stipa, cis));
    const auto expected = vantor::Numbers::formatFixed (sti, 2);
    // The change must survive rounding to two decimals, or the wait below would succeed without
    // any refresh.
    ASSERT_NE (expected, before);
    // Nothing tells the dialog to update; the test only runs the message loop and watches the
    // editor.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return editorText ("TxtSTI") == expected; }, 2000)) << editorText ("TxtSTI");

    // A new impulse brings its own rows.
    const auto shorter = exponentialDecay (0.4, 48000);
    // Loaded into the same analysis the open dialog was given. Half the reverberation time makes
    // the new broadband row easy to tell from the old one.
    ASSERT_TRUE (analysis->loadImpulse (48000.0f, shorter.data(), (int) shorter.size(), 24));
    EXPECT_TRUE (runMessageLoopUntil ([&] { return std::abs (numberIn (dialog->getCellText (0, 3)) - 0.4) < 0.01; }, 2000))
        << dialog->getCellText (0, 3);
}

TEST_F (AllBands, SaveWritesTheExportWithCrlfLinesAndAddsTheExtension)
{
    VANTOR_NEEDS_DISPLAY();
    const auto folder = home.getHome().getChildFile ("Reports");
    ASSERT_TRUE (folder.createDirectory());
    // Set before Save is clicked, because the chooser is expected to open in this folder.
    ConfigStore::getInstance()->setValue ({ "IRAnalysis" }, "LastPath", folder.getFullPathName());
    auto analysis = analysisOf (reverberantImpulse (reverberationTime, 96000, 48000.0));
    open (*analysis, "Hall A");
    XDriver driver (*dialog);
    ASSERT_TRUE (driver.focus());

    const auto target = folder.getChildFile ("Hall report");
    juce::File proposedRoot;
    juce::String proposedName;
    WhenChooserShows typing ([&] (juce::FileChooserDialogBox& box)
    {
        auto* browser = findFirst<juce::FileBrowserComponent> (box);
        auto* nameBox = browser != nullptr ? findFirst<juce::TextEditor> (*browser) : nullptr;
        // Leaving early types nothing, so the test then fails at the checks after the click.
        if (nameBox == nullptr)
            return;
        // Root and name are read before any typing, as the keys below replace both.
        proposedRoot = browser->getRoot();
        proposedName = nameBox->getText();
        XDriver chooser (box);
        vantor::test::XDriver::xdotool ({ "windowraise", chooser.getWindowId() });
        chooser.focus();
        chooser.click (*nameBox);
        chooser.key ("ctrl+a");
        chooser.type (target.getFullPathName());
        chooser.key ("Return");
        // The first Return takes the path apart; the next one saves.
        if (runMessageLoopUntil ([&] { return ! box.isShowing() || nameBox->getText() == target.getFileName(); }, 3000) && box.isShowing())
            chooser.key ("Return");
    });
    ASSERT_TRUE (driver.click (*findNamed<juce::TextButton> (*dialog, "Save")));
    const auto written = target.withFileExtension (".csv");
    // The long limit covers the whole exchange with the chooser, which takes place while this
    // waits.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return written.existsAsFile(); }, 15000));
    EXPECT_TRUE (typing.ran);
    EXPECT_EQ (proposedRoot, folder);
    EXPECT_EQ (proposedName, "Hall A.csv");

    juce::MemoryBlock bytes;
    ASSERT_TRUE (written.loadFileAsData (bytes));
    const auto text = bytes.toString();
    EXPECT_TRUE (text.startsWith ("Date\t"));
    // A character outside ASCII takes more than one byte in UTF-8, so equal counts rule it out.
    EXPECT_EQ (text.length(), (int) bytes.getSize());   // plain ASCII
    // With all CRLF pairs removed, any line feed or carriage return left over would be a lone one.
    EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\n'), -1);   // every line ends with CRLF
    EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\r'), -1);
    EXPECT_EQ (exportLinesAfterDate (text), exportLinesAfterDate (dialog->buildExportText()));
    EXPECT_TRUE (text.contains ("\r\nOct\t1kHz\t"));
    EXPECT_TRUE (kept->alerts.isEmpty());
    // The folder chosen is not remembered.
    juce::String lastPath;
    ConfigStore::getInstance()->getValue ({ "IRAnalysis" }, "LastPath", lastPath, {});
    EXPECT_EQ (lastPath, folder.getFullPathName());
}

TEST_F (AllBands, WritingAddsCsvUnlessAnyCaseOfItIsThereAndReportsAFailure)
{
    auto analysis = analysisOf (exponentialDecay (reverberationTime, 48000), Steps::decay);
    open (*analysis);
    const auto folder = home.getHome();
    struct Case { const char *chosen, *written; };
    // The extension is added, not exchanged: "notes.txt" becomes "notes.txt.csv". "upper.CSV"
    // already counts as having it and keeps its capitals.
    for (const auto& c : { Case { "plain", "plain.csv" }, Case { "upper.CSV", "upper.CSV" }, Case { "notes.txt", "notes.txt.csv" },
                           Case { "kept.csv", "kept.csv" } })
    {
        // Old contents under the final name show that writing replaces an existing file.
        ASSERT_TRUE (folder.getChildFile (c.written).replaceWithText ("old contents"));
        ASSERT_TRUE (dialog->writeCsv (folder.getChildFile (c.chosen)));
        EXPECT_TRUE (folder.getChildFile (c.written).loadFileAsString().startsWith ("Date\t")) << c.chosen;
    }
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, "*.tmp"), 0);

    const auto notAFolder = folder.getChildFile ("plain.csv");   // a file where a folder should be
    EXPECT_FALSE (dialog->writeCsv (notAFolder.getChildFile ("report")));
    // Exactly one alert in the list also shows that the four successful writes raised none.
    EXPECT_EQ (kept->alerts, juce::StringArray { text ("FailedSaveFile") });
}

TEST_F (AllBands, CopyPutsTheExportOnTheClipboard)
{
    VANTOR_NEEDS_DISPLAY();
    auto analysis = analysisOf (reverberantImpulse (reverberationTime, 96000, 48000.0));
    open (*analysis);
    // A known text on the clipboard first, so that the wait can tell when the copy has arrived.
    juce::SystemClipboard::copyTextToClipboard ("before");
    XDriver driver (*dialog);
    ASSERT_TRUE (driver.focus());
    ASSERT_TRUE (driver.clickUntil (*findNamed<juce::TextButton> (*dialog, "Copy"),
                                    [] { return juce::SystemClipboard::getTextFromClipboard() != "before"; }));
    const auto copied = juce::SystemClipboard::getTextFromClipboard();
    EXPECT_TRUE (copied.startsWith ("Date\t"));
    EXPECT_EQ (exportLinesAfterDate (copied), exportLinesAfterDate (dialog->buildExportText()));
}

TEST_F (AllBands, DetailOpensStiDetailModallyAndOkOrEscapeCloses)
{
    VANTOR_NEEDS_DISPLAY();
    auto analysis = analysisOf (reverberantImpulse (reverberationTime, 96000, 48000.0), Steps::sti);
    open (*analysis);
    XDriver driver (*dialog);
    ASSERT_TRUE (driver.focus());
    const auto findDetail = [] { return dynamic_cast<CImpulseSTIDlg*> (juce::Component::getCurrentlyModalComponent()); };
    ASSERT_TRUE (driver.clickUntil (*findNamed<juce::TextButton> (*dialog, "Detail"), [&] { return findDetail() != nullptr; }));
    // The safe pointer turns null when the detail window deletes itself, which is how the closing
    // is noticed below.
    juce::Component::SafePointer<CImpulseSTIDlg> detail (findDetail());
    EXPECT_EQ (detail->getName(), "STI Detail");
    EXPECT_EQ (detail->getContentComponent()->getWidth(), 446);
    XDriver detailDriver (*detail);
    ASSERT_TRUE (detailDriver.focus());
    ASSERT_TRUE (detailDriver.key ("Escape"));
    EXPECT_TRUE (runMessageLoopUntil ([&] { return detail == nullptr; }));

    // "OK" closes All Bands, which deletes itself.
    ASSERT_TRUE (driver.focus());
    ASSERT_TRUE (driver.clickUntil (*findNamed<juce::TextButton> (*dialog, "OK"), [&] { return dialog == nullptr; }));
}
