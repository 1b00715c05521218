/*
 * Checks the conversion between traces and delimited text in both directions, and the dialog that
 * drives the import. Two builders, `spectrum` and `response`, make three-bin traces whose printed
 * digits can be worked out by hand, and the export tests compare text with them. The parser is
 * tested on literal strings first, then through files, where a known curve is exported, imported
 * and compared with its formula or with the original trace. The dialog test reaches the same
 * import through the controls and receives the result in a listener.
 */
#include "TestSupport.h"

#include "app/ConfigStore.h"
#include "dsp/IBanding.h"
#include "dsp/NumericHelpers.h"
#include "engine/CMathModuleResponse.h"
#include "traces/CTraceImportDlg.h"
#include "traces/CTraceResponse.h"
#include "traces/CTraceSpectrum.h"
#include "traces/TraceAscii.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

using namespace vantor::test;

namespace
{
/** 3 bins (8-point FFT would give 5; a 4-point one gives 3) at 48 kHz: 0, 12000, 24000 Hz. */
std::shared_ptr<CTraceSpectrum> spectrum (const juce::String& name, bool withPeak)
{
    auto set = std::make_shared<CDataSetSpectrum> ("Device", 0, 3);
    set->sampleRate = 48000.0f;
    set->fftSize = 4;
    for (int k = 0; k < 3; ++k)
    {
        set->getFrequencies()[k] = k * 12000.0f;
        // Levels are stored as powers and exported in dB. The extra -0.004 makes bin 1 -10.004 dB,
        // which has to print as -10.00, and with the offset of 94 it is 83.996, which has to print
        // as 84.00, so rounding to two decimals is tested too.
        set->getLevelBuffer (false)[k] = std::pow (10.0, (-10.0 * k - 0.004) / 10.0);
        // A trace whose peak buffer is never filled is exported with one column instead of two.
        if (withPeak)
            set->getPeakLevelBuffer (false)[k] = std::pow (10.0, -5.0 * k / 10.0);
    }
    auto trace = std::make_shared<CTraceSpectrum> ("1:SpectrumTrace", name);
    trace->setDataSet (set);
    // The offset shows up in the text only when the second argument of the export call is true.
    trace->setCalibrationOffset (94.0f);
    return trace;
}

std::shared_ptr<CTraceResponse> response (const juce::String& name)
{
    auto set = std::make_shared<CDataSetResponse> ("Device", 0, "Device", 1, 3);
    set->sampleRate = 48000.0f;
    set->fftSize = 4;
    for (int k = 0; k < 3; ++k)
    {
        set->getFrequencies()[k] = k * 12000.0f;
        // The magnitude is held in dB here, unlike the powers of a spectrum. The phase is worked
        // out from the real and imaginary parts, and the coherence of 0.875 prints as 0.88.
        set->getMagnitudeBuffer (true, false)[k] = -3.0 * k;
        set->getRealBuffer (true, false)[k] = 0.0;
        set->getImagBuffer (true, false)[k] = 1.0;   // 90 degrees
        set->getCoherenceBuffer()[k] = 0.875;
    }
    // Bin 2 keeps its numbers but is marked as invalid, so the export has to print asterisks
    // instead of -6.00, 90.00 and 0.88.
    set->setBinMask (2, true, false);
    auto trace = std::make_shared<CTraceResponse> ("2:ResponseTrace", name);
    trace->setDataSet (set);
    return trace;
}
}

TEST (TraceAscii, SpectrumExportIsByteExactWithCrLfAndAnEmptyLineAfterTheHeader)
{
    const auto withPeak = spectrum ("Left", true);
    const auto plain = spectrum ("Right", false);
    // A trace with peaks fills two columns, so an empty cell follows "Left" to keep "Right" above
    // its own level. The 0 Hz bin is not exported. The line break comes before each data row,
    // which leaves none at the end of the text.
    const juce::String expected = "Trace Name\tLeft\t\tRight\r\n"
                                  "Frequency (Hz)\tLevel (dB)\tPeak (dB)\tLevel (dB)\r\n"
                                  "\r\n12000.000000\t-10.00\t-5.00\t-10.00"
                                  "\r\n24000.000000\t-20.00\t-10.00\t-20.00";
    EXPECT_EQ (TraceAscii::buildExportText ({ withPeak, plain }, false), expected);
    EXPECT_EQ (TraceAscii::buildExportText ({ plain }, true),
               "Trace Name\tRight\r\nFrequency (Hz)\tLevel (dB)\r\n\r\n12000.000000\t84.00\r\n24000.000000\t74.00");

    ScopedDecimalCommaLocale comma;   // numbers keep their dot
    EXPECT_EQ (TraceAscii::buildExportText ({ withPeak, plain }, false), expected);
}

TEST (TraceAscii, TransferFunctionExportMarksBlankedBins)
{
    const auto trace = response ("Main");
    // With the threshold at 0 the coherence blanks nothing, so the asterisks at 24000 Hz come from
    // the bin mask alone.
    trace->setCoherenceBlanking (0.0f);
    // The layout differs from that of a spectrum: the first header cell is empty, no empty line
    // follows the headers, and the last row ends with a line break.
    EXPECT_EQ (TraceAscii::buildExportText ({ trace }, false),
               "\tMain\t\t\r\n"
               "Frequency (Hz)\tMagnitude (dB)\tPhase (degrees)\tCoherence\r\n"
               "12000.000000\t-3.00\t90.00\t0.88\r\n"
               "24000.000000\t*\t*\t*\r\n");
}

TEST (TraceAscii, MismatchedTracesGiveNoText)
{
    const auto banded = spectrum ("Banded", false);
    // Both spectra of the last case come from the same builder with the same bins, so the banding
    // is what makes them incompatible.
    banded->setBanding (createBanding (3));
    struct Case { const char* what; TraceAscii::Traces traces; };
    // Both orders of the mixed pair are listed, so a check that looks at the first trace alone
    // would not pass.
    const Case cases[] = {
        { "nothing", {} },
        { "spectrum with transfer function", { spectrum ("A", false), response ("B") } },
        { "transfer function with spectrum", { response ("B"), spectrum ("A", false) } },
        { "banded with unbanded", { banded, spectrum ("A", false) } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (TraceAscii::buildExportText (c.traces, false), "") << c.what;

    ScopedFreshHome home;
    const auto file = home.getHome().getChildFile ("export.txt");
    // The file has to exist beforehand to show that a refused export removes it. A caller
    // therefore loses the old contents when the traces do not match.
    ASSERT_TRUE (file.replaceWithText ("old"));
    EXPECT_FALSE (TraceAscii::exportTracesToFile (file, cases[1].traces, false));
    EXPECT_FALSE (file.exists());
    EXPECT_TRUE (TraceAscii::exportToFile (file, response ("B"), false));
    EXPECT_TRUE (file.loadFileAsString().startsWith ("\tB\t\t\r\n"));
}

TEST (TraceAscii, ImportedRowsSkipCommentsKeepTheFirstOfARepeatAndAreSorted)
{
    // Lines starting with a semicolon or an asterisk are skipped. The second row for 100 Hz loses
    // to the first, the negative frequency is dropped, and so are the rows with an empty first or
    // second field. That leaves 100, 200 and 300 Hz, sorted although 300 came first.
    const auto rows = TraceAscii::parseRows ("; comment\r\n* note\n300,3\n100\t1\t10\n200,2\n100,9\n-5,1\n\n,4\n400\t\t1\n");
    ASSERT_EQ (rows.size(), 3u);
    EXPECT_EQ (rows[0].frequency, 100.0);
    EXPECT_EQ (rows[0].first, 1.0);
    EXPECT_EQ (rows[0].second, 10.0);
    EXPECT_EQ (rows[1].frequency, 200.0);
    EXPECT_EQ (rows[2].first, 3.0);
}

TEST (TraceAscii, ImportedRowsWithNumbersBeyondRangeAreRefused)
{
    // A number too large for a double, or infinite, costs the whole row, even when it is in the
    // third field as at 60 Hz. A number too small is no error: 1e-9999999999 becomes 0 and the row
    // for 70 Hz stays.
    const auto rows = TraceAscii::parseRows ("1e400,3\n50,1e9999999999\n60,2,inf\n70,1e-9999999999\n80,4\n");
    ASSERT_EQ (rows.size(), 2u);
    EXPECT_EQ (rows[0].frequency, 70.0);
    EXPECT_EQ (rows[0].first, 0.0);
    EXPECT_EQ (rows[1].frequency, 80.0);
    EXPECT_EQ (rows[1].first, 4.0);
}

TEST (TraceAscii, RowsSplitAtEveryLineBreakAndAtTabsAndCommas)
{
    struct Case
    {
        const char* name;
        const char* text;
        // Expected frequency, first and second value of each row; a third field that is absent
        // reads as 0.
        std::vector<std::array<double, 3>> rows;
    };
    // Separators are not merged: in "200,\t2" the comma and the tab enclose an empty second field,
    // so the row is dropped. A number is read as far as it goes, so "-4.5e1x" gives -45 and "3 dB"
    // gives 3.
    const Case cases[] = {
        { "bare carriage returns", "100,1\r200,2\r", { { 100, 1, 0 }, { 200, 2, 0 } } },
        { "mixed line ends and an empty line", "100\t1\t5\r\n200,2,6\n\n300,3", { { 100, 1, 5 }, { 200, 2, 6 }, { 300, 3, 0 } } },
        { "blank first or second fields", " \t1\n100, \n200,\t2\n300,3", { { 300, 3, 0 } } },
        { "space around numbers, words after them", "  100 , 2 ,3 dB\n200,-4.5e1x,7", { { 100, 2, 3 }, { 200, -45, 7 } } },
        { "a word for a number reads as 0", "100,level,phase", { { 100, 0, 0 } } },
        { "a single field", "100\n200", {} },
        { "nothing", "", {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto rows = TraceAscii::parseRows (c.text);
        // The sizes must agree before the loop below uses one index for both lists.
        ASSERT_EQ (rows.size(), c.rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ ((std::array<double, 3> { rows[i].frequency, rows[i].first, rows[i].second }), c.rows[i]) << i;
    }
}

TEST (TraceAscii, ImportReadsUtf8WithOrWithoutAMarkLatin1AndStopsAtAZeroByte)
{
    ScopedFreshHome home;
    const std::string rows = "0,-10\r\n8000,-20\r\n16000,-30\r\n24000,-40\r\n";
    struct Case { const char* name; std::string bytes; };
    // The Latin-1 literal is split after \xb0 because the C that follows is a hexadecimal digit
    // and would be taken into the escape. Adding an explicit one-character string keeps the zero
    // byte, which a plain literal would lose on conversion.
    const Case cases[] = {
        { "plain", rows },
        { "byte-order mark", "\xef\xbb\xbf" + rows },
        { "Latin-1 comment", "; 20 \xb0" "C\r\n" + rows },
        { "zero byte ends the text", rows + std::string (1, '\0') + "12000,50\r\n" },
    };
    std::vector<double> expected;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = home.getHome().getChildFile ("rows.txt");
        ASSERT_TRUE (file.replaceWithData (c.bytes.data(), c.bytes.size()));
        // An 8-point FFT at 48000 Hz gives bins 6000 Hz apart, so most levels must be interpolated
        // between the rows. At 12000 Hz that gives -25 dB; had the row behind the zero byte been
        // read, it would be 50.
        const auto trace = TraceAscii::importAsciiTrace (file, true, 8, 48000, true, {});
        ASSERT_NE (trace, nullptr);
        std::vector<double> levels;
        for (int bin = 1; bin < trace->getNumBins(); ++bin)
            levels.push_back (trace->getValue (ITrace::levelData, bin, true));
        // The first case sets the reference for the others, so the plain file has to stay at the
        // top of the list.
        if (expected.empty())
            expected = levels;
        EXPECT_EQ (levels, expected);
    }
    // The interpolation runs on dB values: -10 + 6000 / 8000 * -10 = -17.5. Interpolating the
    // powers 0.1 and 0.01 instead would give about -14.9 dB.
    EXPECT_NEAR (expected.at (0), -17.5, 1e-6);   // 6000 Hz, between 0 and 8000 Hz
}

TEST (TraceAscii, ExportThenImportRoundTripsOnTheGrid)
{
    ScopedFreshHome home;
    // A transfer function of 513 bins with a smooth magnitude and phase.
    auto set = std::make_shared<CDataSetResponse> ("Device", 0, "Device", 1, 513);
    set->sampleRate = 48000.0f;
    set->fftSize = 1024;
    for (int k = 0; k < 513; ++k)
    {
        const double f = k * 48000.0 / 1024;
        set->getFrequencies()[k] = (float) f;
        const double db = -6.0 * std::sin (f / 4000.0);
        // The phase stays within 30 degrees of zero, so no jump at 180 degrees comes between
        // neighbouring rows.
        const double degrees = -30.0 * std::cos (f / 6000.0);
        set->getMagnitudeBuffer (false, false)[k] = db;
        // The complex value must agree with the dB magnitude and the phase above, because the
        // export takes the magnitude from its own buffer and the phase from these two.
        set->getRealBuffer (false, false)[k] = std::pow (10.0, db / 20.0) * std::cos (juce::degreesToRadians (degrees));
        set->getImagBuffer (false, false)[k] = std::pow (10.0, db / 20.0) * std::sin (juce::degreesToRadians (degrees));
    }
    auto original = std::make_shared<CTraceResponse> ("1:ResponseTrace", "Smooth");
    original->setDataSet (set);
    const auto file = home.getHome().getChildFile ("smooth.txt");
    ASSERT_TRUE (TraceAscii::exportToFile (file, original, false));

    for (bool linear : { true, false })
    {
        // The counter starts again for each method, so the id is "1:K2" both times; the 2 is the
        // kind passed for a transfer function.
        int next = 0;
        const auto imported = std::dynamic_pointer_cast<CTraceResponse> (
            TraceAscii::importAsciiTrace (file, false, 2048, 48000, linear, [&next] (int kind) { return juce::String (++next) + ":K" + juce::String (kind); }));
        ASSERT_NE (imported, nullptr);
        EXPECT_EQ (imported->getName(), "Import");
        EXPECT_EQ (imported->getId(), "1:K2");
        EXPECT_EQ (imported->getOrigin(), ITrace::loaded);
        EXPECT_EQ (imported->getNumBins(), 1025);
        EXPECT_EQ (imported->getFFTLabel(), "2k");
        // The import grid is twice as fine, 23.4375 Hz against 46.875 Hz. Bin 2 is the first
        // exported frequency, even bins fall on exported rows and odd ones between them.
        for (int k = 2; k < 1024; ++k)   // on bin centres and half-way between them
        {
            const double f = k * 48000.0 / 2048;
            // Two printed decimals cost up to 0.005, which leaves the other half of the tolerance
            // to the interpolation.
            ASSERT_NEAR (imported->getValue (ITrace::magnitudeData, k, true), -6.0 * std::sin (f / 4000.0), 0.01) << k;
            ASSERT_NEAR (imported->getValue (ITrace::phaseData, k, true), -30.0 * std::cos (f / 6000.0), 0.01) << k;
        }
    }
    // Size 1 selects the multi-time-window grid, which is refused for a spectrum and for a
    // transfer function at 32000 or 96000 Hz. The last two cases are refused for a size of 65536
    // and a rate of 192000.
    struct Case { bool spectrum; int fft, rate; };
    for (const auto& c : { Case { true, 1, 48000 }, Case { false, 1, 32000 }, Case { false, 1, 96000 }, Case { true, 65536, 48000 },
                           Case { true, 1024, 192000 } })
        EXPECT_EQ (TraceAscii::importAsciiTrace (file, c.spectrum, c.fft, c.rate, true, {}), nullptr) << c.fft << " " << c.rate;
    EXPECT_EQ (TraceAscii::importAsciiTrace (home.getHome().getChildFile ("missing.txt"), true, 1024, 48000, true, {}), nullptr);
}

TEST (TraceAscii, AMultiTimeWindowTraceComesBackOntoItsOwnGrid)
{
    ScopedFreshHome home;
    for (const int rate : { 48000, 44100 })
    {
        // A transfer function on the axis a multi-time-window measurement publishes at that rate.
        const auto axis = CMathModuleResponse::getMTWAxis (CMathModuleResponse::getStandardMTWWindows(), (float) rate);
        ASSERT_GT (axis.size(), 500u);
        const int n = (int) axis.size();
        auto set = std::make_shared<CDataSetResponse> ("Device", 0, "Device", 1, n);
        set->sampleRate = (float) rate;
        set->fftSize = 1;
        // Adding 1 keeps the logarithm finite at 0 Hz, and its slow change suits an axis with
        // uneven steps.
        const auto db = [] (double f) { return -6.0 * std::sin (std::log (f + 1.0)); };
        // A swing of 150 degrees covers much of the range without reaching the wrap at 180.
        const auto degrees = [] (double f) { return 150.0 * std::cos (std::log (f + 1.0) / 2.0); };
        for (int k = 0; k < n; ++k)
        {
            const double f = axis[(size_t) k];
            set->getFrequencies()[k] = (float) f;
            set->getMagnitudeBuffer (false, false)[k] = db (f);
            set->getRealBuffer (false, false)[k] = std::pow (10.0, db (f) / 20.0) * std::cos (juce::degreesToRadians (degrees (f)));
            set->getImagBuffer (false, false)[k] = std::pow (10.0, db (f) / 20.0) * std::sin (juce::degreesToRadians (degrees (f)));
        }
        auto original = std::make_shared<CTraceResponse> ("1:ResponseTrace", "MTW");
        original->setDataSet (set);
        const auto file = home.getHome().getChildFile ("mtw" + juce::String (rate) + ".txt");
        ASSERT_TRUE (TraceAscii::exportToFile (file, original, false));

        for (bool linear : { true, false })
        {
            const auto imported = std::dynamic_pointer_cast<CTraceResponse> (TraceAscii::importAsciiTrace (file, false, 1, rate, linear, {}));
            ASSERT_NE (imported, nullptr) << rate;
            ASSERT_EQ (imported->getNumBins(), n);
            EXPECT_EQ (imported->getFFTLabel(), "MTW");
            for (int k = 1; k < n; ++k)
            {
                // Frequencies must match exactly, while values may be off by 0.01 because the text
                // keeps two decimals of them. Bin 0 is skipped, as in the export.
                ASSERT_EQ (imported->getXValue (ITrace::magnitudeData, k), original->getXValue (ITrace::magnitudeData, k)) << k;
                ASSERT_NEAR (imported->getValue (ITrace::magnitudeData, k, true), original->getValue (ITrace::magnitudeData, k, true), 0.01) << k;
                ASSERT_NEAR (imported->getValue (ITrace::phaseData, k, true), original->getValue (ITrace::phaseData, k, true), 0.01) << k;
            }
        }
    }
}

TEST (TraceAscii, ClipboardTakesTheText)
{
    // An empty list gives no text, and the call reports that as a failure.
    EXPECT_FALSE (TraceAscii::exportTracesToClipboard ({}, false));
    ASSERT_TRUE (TraceAscii::exportToClipboard (spectrum ("Clip", false), false));
    EXPECT_TRUE (juce::SystemClipboard::getTextFromClipboard().startsWith ("Trace Name\tClip\r\n"));
}

namespace
{
// Holds a share of the trace, so it can still be examined once the dialog has gone.
struct ImportListener : CTraceImportDlg::Listener
{
    void traceImported (std::shared_ptr<ITrace> trace) override { imported = trace; }
    std::shared_ptr<ITrace> imported;
};
}

TEST (TraceImportDialog, HasItsControlsFollowsTypeAndSizeAndImports)
{
    ScopedFreshHome home;
    ImportListener listener;
    // The safe pointer turns null when the dialog is deleted, which the end of this test waits
    // for.
    juce::Component::SafePointer<CTraceImportDlg> dialog (CTraceImportDlg::show (&listener, [] (int) { return juce::String ("9:Import"); }));
    ASSERT_NE (dialog, nullptr);
    // This reference is valid only as long as the dialog exists.
    auto& content = dialog->getContent();
    EXPECT_EQ (dialog->getName(), "ASCII Import");
    EXPECT_EQ (content.getWidth(), 340);
    EXPECT_EQ (content.getHeight(), 190);
    for (const char* id : { "CboType", "CboFFT", "CboSR", "RdoLinear", "RdoSpline", "TxtName", "TxtFile", "Browse", "Import", "Cancel" })
        EXPECT_NE (content.findChildWithID (id), nullptr) << id;

    EXPECT_EQ (content.type.getText(), "Spectrum");
    EXPECT_EQ (content.fft.getText(), "32k");
    EXPECT_EQ (content.fft.getItemText (0), "32k");
    EXPECT_EQ (content.rate.getText(), "48000");
    EXPECT_EQ (content.rate.getNumItems(), 10);
    // Synchronous notification runs the dependent updates before the call returns, so the next
    // check already sees the new lists.
    content.rate.setText ("44100", juce::sendNotificationSync);
    content.type.setSelectedId (2, juce::sendNotificationSync);   // transfer function: MTW offered first
    EXPECT_EQ (content.fft.getItemText (0), "MTW");
    EXPECT_EQ (content.fft.getText(), "32k");
    // The ids of this list are the FFT sizes, with 1 for MTW. Choosing it cuts the rates from 10
    // to 2, and 44100 stays selected because it is one of them.
    content.fft.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (content.rate.getNumItems(), 2);
    EXPECT_EQ (content.rate.getText(), "44100");   // kept
    content.rate.setSelectedId (48000, juce::sendNotificationSync);
    content.fft.setSelectedId (1024, juce::sendNotificationSync);
    // The list changes with the type, but a size found in both, here 1024, stays selected.
    content.type.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (content.fft.getText(), "1k");

    // Rendered for a look: the picture lands in the temporary folder.
    const auto snapshot = content.createComponentSnapshot (content.getLocalBounds());
    EXPECT_EQ (snapshot.getWidth(), 340);
    const auto picture = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vantor_ascii_import_dialog.png");
    juce::FileOutputStream out (picture);
    // The stream opens an existing file at its end, so without these two calls a second run would
    // append to the old picture.
    out.setPosition (0);
    out.truncate();
    juce::PNGImageFormat().writeImageToStream (snapshot, out);

    const auto rows = home.getHome().getChildFile ("rows.txt");
    ASSERT_TRUE (rows.replaceWithText ("100\t-1\n200\t-2\n300\t-3\n400\t-4\n20000\t-5\n"));
    content.file.setText (rows.getFullPathName());
    content.name.setText ("   ");
    EXPECT_FALSE (content.importNow());   // no name: nothing happens
    content.name.setText (" Measured ");
    ASSERT_TRUE (content.importNow());
    ASSERT_NE (listener.imported, nullptr);
    EXPECT_EQ (listener.imported->getName(), "Measured");
    EXPECT_EQ (listener.imported->getId(), "9:Import");
    // 1024 / 2 + 1 = 513, which shows that the size chosen in the list reached the import.
    EXPECT_EQ (listener.imported->getNumBins(), 513);
    // The dialog closes through the message loop, so the loop has to run here. It also has to be
    // gone before `listener`, a local object it was given a pointer to, goes out of scope.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return dialog == nullptr; }));
    ConfigStore::deleteInstance();
}
