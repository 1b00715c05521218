/*
 * Checks the library of weighting curves, which joins built-in curves, a generated X.crv and the
 * user's files in one list and gives each curve an inverted twin named with " Inv". The tests
 * follow a curve through its life: listing, look-up, import, saving from bins or a trace, and
 * removal. Look-up returns independent copies, and built-in names win over files of the same name.
 * Numeric checks go through levelsAt(), which prepares a curve for a set of frequencies and reads
 * its table.
 */
#include "traces/WeightingCurveLibrary.h"
#include "traces/CTraceResponse.h"
#include "traces/CTraceSpectrum.h"
#include "dsp/NumericHelpers.h"

#include "CurveTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Gives only the path; a library makes the folder itself when it has to write X.crv.
juce::File weightingFolder (const vantor::test::ScopedFreshHome& home)
{
    return home.getHome().getChildFile ("WeightingCurves");
}

/** The curve's level at each of its own frequencies (a prepared curve passes through its points). */
std::vector<double> levelsAt (CWeighting& curve, std::vector<float> frequencies)
{
    // The table follows the frequencies passed in: getTableValue (i) is the level at
    // frequencies[i], not at the curve's own point i. A failed preparation is reported here but
    // does not end the test.
    EXPECT_TRUE (curve.prepareForFrequencies (frequencies.data(), (int) frequencies.size()));
    std::vector<double> levels;
    for (int i = 0; i < (int) frequencies.size(); ++i)
        levels.push_back (curve.getTableValue (i));
    return levels;
}

// The whole list when there are no user curves. User curves are placed between and after these
// entries.
const juce::StringArray fixedOrder { "None", "A", "A Inv", "C", "C Inv", "X", "X Inv" };
}

TEST (WeightingCurveLibrary, AFreshFolderListsTheBuiltInCurvesAndGetsX)
{
    vantor::test::ScopedFreshHome home;
    WeightingCurveLibrary library (weightingFolder (home));
    EXPECT_EQ (library.getNames (false), fixedOrder);
    // With true the list holds the user's curves only. X comes from a file in the folder but still
    // counts as built in.
    EXPECT_TRUE (library.getNames (true).isEmpty());
    EXPECT_TRUE (library.contains ("x inv"));
    EXPECT_FALSE (library.contains ("B"));   // found, but never listed
    EXPECT_EQ (curvetest::fileNames (weightingFolder (home)), juce::StringArray ("X.crv"));
}

TEST (WeightingCurveLibrary, XCurveFileIsByteExact)
{
    vantor::test::ScopedFreshHome home;
    // The numbers must be written with a point although the locale uses a comma.
    vantor::test::ScopedDecimalCommaLocale comma;
    WeightingCurveLibrary library (weightingFolder (home));
    // The result is not needed: the call makes sure the library has loaded before the file is
    // read.
    library.getNames (false);

    const auto written = curvetest::readBytes (weightingFolder (home).getChildFile ("X.crv"));
    EXPECT_EQ (written, curvetest::readBytes (vantor::test::testDataFile (VANTOR_TEST_DATA_DIR, "X.crv")));

    juce::StringArray lines;
    lines.addTokens (written, "\n", "");
    ASSERT_EQ (lines.size(), 7 + 352 + 1);   // the last line ends "\n" too
    EXPECT_TRUE (lines[359].isEmpty());
    // Line ends are a bare LF on every platform, otherwise the file could not match the stored one
    // byte for byte.
    EXPECT_FALSE (written.containsChar ('\r'));
    // The tabs at the end of some header lines are part of the expected bytes.
    const char* header[] = { "; Cinematic Weighting Curve X", "; Resolution: 1/24-Octave",
                             "; Banding System: ISO/IEC Base 10\t", "; Source: SMPTE S202M\t", ";\t",
                             ";Freq (Hz)\t", ";" };
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (lines[i], header[i]);

    // Values have at most two decimals and no trailing zeros: 63.1 and not 63.10, -3 and not
    // -3.00.
    for (const char* row : { "1\t-18.05", "31.62\t-3", "50.12\t-1", "63.1\t0", "1995.26\t0", "2053.53\t-0.11",
                             "10000\t-7", "12589.25\t-9", "19952.62\t-13.01", "24406.19\t-14.74" })
        EXPECT_TRUE (lines.contains (row)) << row;
    // Row n stands in lines[7 + n] and holds 10^(n/80) Hz, which is 24 steps per base-10 octave.
    // So n = 0 gives 1, n = 351 gives 24406.19, and the flat range checked below runs from n = 144
    // (63.1) to n = 264 (1995.26).
    EXPECT_EQ (lines[7], "1\t-18.05");
    EXPECT_EQ (lines[358], "24406.19\t-14.74");

    // Flat from 63.1 Hz to 1995.26 Hz, and the loaded curve has every row.
    for (int n = 144; n <= 264; ++n)
        EXPECT_TRUE (lines[7 + n].endsWith ("\t0")) << lines[7 + n];
    auto x = library.findByName ("X");
    ASSERT_NE (x, nullptr);
    EXPECT_EQ (x->getCurveCount(), 352);
}

TEST (WeightingCurveLibrary, XIsWrittenOnlyWhenMissing)
{
    vantor::test::ScopedFreshHome home;
    const auto folder = weightingFolder (home);
    // The lower-case name matters: the check for an existing X has to ignore case, or a second
    // file X.crv would appear beside this one where file names are case-sensitive.
    const auto edited = curvetest::writeFile (folder.getChildFile ("x.crv"), curvetest::fourPoints);
    {
        WeightingCurveLibrary library (folder);
        library.getNames (false);
        EXPECT_EQ (curvetest::readBytes (edited), curvetest::fourPoints);   // the user's own X stays
        EXPECT_EQ (curvetest::fileNames (folder), juce::StringArray ("x.crv"));
    }
    edited.deleteFile();
    // A new library is needed here, since the first one had loaded while the file was still there.
    WeightingCurveLibrary next (folder);
    EXPECT_EQ (next.getNames (false), fixedOrder);   // a deleted X comes back at the next start
    EXPECT_TRUE (folder.getChildFile ("X.crv").existsAsFile());
}

TEST (WeightingCurveLibrary, UserCurvesSitBetweenTheFixedPositions)
{
    vantor::test::ScopedFreshHome home;
    const auto folder = weightingFolder (home);
    // "A", "c" and "None" clash with fixed names in any case and are left out. "B" is listed
    // because the built-in B is not, and "Notes.txt" has the wrong extension.
    for (const char* name : { "Zed.crv", "room.CRV", "A.crv", "c.crv", "None.crv", "B.crv", "Few.crv", "Notes.txt" })
        curvetest::writeFile (folder.getChildFile (name), curvetest::fourPoints);
    // Replaces the four-point version that the loop has just written.
    curvetest::writeFile (folder.getChildFile ("Few.crv"), "20\t1\n100\t2\n1000\t3\n");   // 3 points: refused

    WeightingCurveLibrary library (folder);
    // The user's curves are sorted without regard to case, but do not stay together: the first one
    // with its twin goes between "A Inv" and "C", and the others follow "X Inv".
    EXPECT_EQ (library.getNames (false),
               juce::StringArray ({ "None", "A", "A Inv", "B", "B Inv", "C", "C Inv", "X", "X Inv",
                                    "room", "room Inv", "Zed", "Zed Inv" }));
    EXPECT_EQ (library.getNames (true), juce::StringArray ({ "B", "B Inv", "room", "room Inv", "Zed", "Zed Inv" }));
}

TEST (WeightingCurveLibrary, FindByNameGivesIndependentCopies)
{
    vantor::test::ScopedFreshHome home;
    const auto folder = weightingFolder (home);
    // Flat at 5 dB, so a look-up that wrongly used this file would show in the level checked
    // below.
    curvetest::writeFile (folder.getChildFile ("B.crv"), "20\t5\n100\t5\n1000\t5\n10000\t5\n");
    WeightingCurveLibrary library (folder);

    EXPECT_EQ (library.findByName (""), nullptr);
    EXPECT_EQ (library.findByName ("None"), nullptr);
    EXPECT_EQ (library.findByName ("none"), nullptr);
    EXPECT_EQ (library.findByName ("Missing"), nullptr);

    // "b inv" is the built-in B, inverted, ahead of the user's file "B".
    auto bInv = library.findByName ("b inv");
    ASSERT_NE (bInv, nullptr);
    EXPECT_TRUE (bInv->isInverted());
    const auto b = levelsAt (*bInv, { 100.0f });
    // response() is an amplitude factor, hence 20 log10. The expected level is not negated
    // although the curve is inverted: the table holds the plain curve, and the inversion is a
    // separate flag.
    EXPECT_NEAR (b[0], 20.0 * std::log10 (CWeightingB::response (100.0f)), 1e-9);

    auto a = library.findByName ("a");
    ASSERT_NE (a, nullptr);
    EXPECT_FALSE (a->isInverted());
    a->setInverted (true);
    // Inverting the copy held in a must not reach what the library hands out next.
    EXPECT_FALSE (library.findByName ("A")->isInverted());

    auto userB = library.findByName ("B Inv");
    ASSERT_NE (userB, nullptr);
    // An analytic curve has no stored points, so a count of 0 tells it from the user's file with
    // 4.
    EXPECT_EQ (userB->getCurveCount(), 0);   // still the analytic one
}

TEST (WeightingCurveLibrary, BuiltInAMatchesTheStandardAtExactThirdOctaves)
{
    vantor::test::ScopedFreshHome home;
    WeightingCurveLibrary library (weightingFolder (home));
    // IEC 61672-1 A weighting in dB at the third-octave frequencies 1000 x 10^(k/10), k = -17 .. 12.
    const double standard[] = { -50.5, -44.7, -39.4, -34.6, -30.2, -26.2, -22.5, -19.1, -16.1, -13.4,
                                -10.9, -8.6, -6.6, -4.8, -3.2, -1.9, -0.8, 0.0, 0.6, 1.0,
                                1.2, 1.3, 1.2, 1.0, 0.5, -0.1, -1.1, -2.5, -4.3, -6.6 };
    std::vector<float> frequencies;
    // Uses the exact frequencies, not the rounded names: k = -17 gives 19.95 Hz and not 20. The 30
    // values of k match the 30 levels above, with k = 0 (1000 Hz) at the entry 0.0.
    for (int k = -17; k <= 12; ++k)
        frequencies.push_back ((float) (1000.0 * std::pow (10.0, k / 10.0)));

    auto a = library.findByName ("A");
    ASSERT_NE (a, nullptr);
    const auto levels = levelsAt (*a, frequencies);
    // The table has one decimal, so its own rounding already takes up to 0.05 of the tolerance.
    for (size_t i = 0; i < frequencies.size(); ++i)
        EXPECT_NEAR (levels[i], standard[i], 0.1) << frequencies[i] << " Hz";
}

TEST (WeightingCurveLibrary, ImportPicksTheFirstFreeNameAndKeepsOnlyCurvesThatLoad)
{
    vantor::test::ScopedFreshHome home;
    const auto folder = weightingFolder (home);
    curvetest::writeFile (folder.getChildFile ("Room.crv"), curvetest::fourPoints);
    // The rows are out of order, separated by commas and ended by CR LF, so the import has to cope
    // with all three.
    const auto source = curvetest::writeFile (home.getHome().getChildFile ("in").getChildFile ("Room.txt"),
                                              "; measured\r\n1000,-3.5\r\n100,1\r\n20,2\r\n10000,4\r\n");
    WeightingCurveLibrary library (folder);

    // "Room" is taken, so the first import becomes Room1 and the second Room2.
    ASSERT_TRUE (library.importFile (source.getFullPathName()));
    ASSERT_TRUE (library.importFile (source.getFullPathName()));
    // The import copies the file as it is and does not write the parsed points anew.
    EXPECT_EQ (curvetest::readBytes (folder.getChildFile ("Room2.crv")), curvetest::readBytes (source));
    EXPECT_EQ (library.getNames (true), juce::StringArray ({ "Room", "Room Inv", "Room1", "Room1 Inv", "Room2", "Room2 Inv" }));
    auto room2 = library.findByName ("ROOM2");
    ASSERT_NE (room2, nullptr);
    // The 1000 Hz row comes first in the file, so the right level here shows that the order of the
    // rows does not matter.
    EXPECT_NEAR (levelsAt (*room2, { 1000.0f })[0], -3.5, 1e-6);

    // Extensions in any case; built-in names and short curves are refused without a copy left.
    const auto upper = curvetest::writeFile (home.getHome().getChildFile ("in").getChildFile ("HALL.CSV"), curvetest::fourPoints);
    EXPECT_TRUE (library.importFile (upper.getFullPathName()));
    EXPECT_TRUE (library.contains ("hall"));
    const auto builtIn = curvetest::writeFile (home.getHome().getChildFile ("in").getChildFile ("A.csv"), curvetest::fourPoints);
    EXPECT_FALSE (library.importFile (builtIn.getFullPathName()));
    const auto few = curvetest::writeFile (home.getHome().getChildFile ("in").getChildFile ("Few.txt"), "20\t1\n100\t2\n1000\t3\n");
    EXPECT_FALSE (library.importFile (few.getFullPathName()));
    EXPECT_FALSE (library.importFile (home.getHome().getChildFile ("in").getChildFile ("missing.txt").getFullPathName()));
    // A bare file name is refused: the import wants a full path.
    EXPECT_FALSE (library.importFile ("Room.txt"));
    // Neither A.crv nor Few.crv may be left over from the refused imports.
    EXPECT_EQ (curvetest::fileNames (folder), juce::StringArray ({ "HALL.crv", "Room.crv", "Room1.crv", "Room2.crv", "X.crv" }));
}

TEST (WeightingCurveLibrary, ImportFailsWhenAllHundredAndOneNamesAreTaken)
{
    vantor::test::ScopedFreshHome home;
    const auto folder = weightingFolder (home);
    // "taken" is no curve and is never listed. A name counts as used as soon as its file exists,
    // whether or not it loads.
    curvetest::writeFile (folder.getChildFile ("Room.crv"), "taken");
    for (int i = 1; i <= 100; ++i)
        curvetest::writeFile (folder.getChildFile ("room" + juce::String (i) + ".crv"), "taken");   // any case counts
    const auto source = curvetest::writeFile (home.getHome().getChildFile ("Room.txt"), curvetest::fourPoints);

    WeightingCurveLibrary library (folder);
    // The candidates are Room and then Room1 to Room100. With all of them in use the import gives
    // up and overwrites nothing.
    EXPECT_FALSE (library.importFile (source.getFullPathName()));
    EXPECT_EQ (curvetest::fileNames (folder).size(), 102);   // 101 taken names and X.crv
    EXPECT_EQ (curvetest::readBytes (folder.getChildFile ("room100.crv")), "taken");
}

TEST (WeightingCurveLibrary, RemoveTakesTheCurveItsTwinAndItsFile)
{
    vantor::test::ScopedFreshHome home;
    const auto folder = weightingFolder (home);
    curvetest::writeFile (folder.getChildFile ("Room.crv"), curvetest::fourPoints);
    curvetest::writeFile (folder.getChildFile ("Hall.crv"), curvetest::fourPoints);
    WeightingCurveLibrary library (folder);

    // With the ending not cut, "Room INV" is taken as a whole name, which no curve has, so nothing
    // is removed.
    library.remove ("Room INV");   // " Inv" is cut only in exact case
    EXPECT_TRUE (library.contains ("Room"));
    // Naming the twin is enough: the curve, its twin and the file go together.
    library.remove ("Room Inv");
    EXPECT_FALSE (library.contains ("Room"));
    EXPECT_FALSE (library.contains ("Room Inv"));
    EXPECT_EQ (library.findByName ("Room"), nullptr);
    EXPECT_FALSE (folder.getChildFile ("Room.crv").exists());

    // None of these may remove anything. "../Hall" must not be shortened to "Hall", which does
    // exist in the list and as a file.
    for (const char* fixed : { "A", "X", "X Inv", "None", "", "Missing", "../Hall" })
        library.remove (fixed);
    EXPECT_EQ (library.getNames (false), juce::StringArray ({ "None", "A", "A Inv", "Hall", "Hall Inv", "C", "C Inv", "X", "X Inv" }));
    EXPECT_EQ (curvetest::fileNames (folder), juce::StringArray ({ "Hall.crv", "X.crv" }));
}

TEST (WeightingCurveLibrary, SavedBinsBecomeACurveWithoutBinZero)
{
    vantor::test::ScopedFreshHome home;
    vantor::test::ScopedDecimalCommaLocale comma;
    const auto folder = weightingFolder (home);
    WeightingCurveLibrary library (folder);
    const float frequencies[] = { 0.0f, 100.0f, 1000.0f, 5000.0f, 10000.5f };
    const double levels[] = { 99.0, 1.0, -2.5, 0.1234567891, 3.0 };

    // The count of 4 includes the bin at 0 Hz, which is dropped. Three points remain, one fewer
    // than a curve needs, and no file may be left.
    EXPECT_FALSE (library.saveBinsAsWeightingCurve ("Short", frequencies, levels, 4, false));   // 3 points
    EXPECT_FALSE (folder.getChildFile ("Short.crv").exists());

    ASSERT_TRUE (library.saveBinsAsWeightingCurve ("Speaker", frequencies, levels, 5, false));
    // Both columns have six decimals, so 0.1234567891 becomes 0.123457. The 99.0 of bin 0 must not
    // appear anywhere.
    EXPECT_EQ (curvetest::readBytes (folder.getChildFile ("Speaker.crv")),
               "100.000000\t1.000000\n1000.000000\t-2.500000\n5000.000000\t0.123457\n10000.500000\t3.000000\n");
    EXPECT_EQ (library.getNames (true), juce::StringArray ({ "Speaker", "Speaker Inv" }));
    EXPECT_EQ (curvetest::fileNames (folder), juce::StringArray ({ "Speaker.crv", "X.crv" }));   // no temporary left
}

namespace
{
/** A stored transfer function of 2k at 48 kHz with a smooth magnitude and one blanked bin. */
std::shared_ptr<CTraceResponse> smoothResponse (int blankedBin)
{
    // A transform of 2048 points has 2048 / 2 + 1 = 1025 bins, from 0 Hz up to half the sample
    // rate.
    const int n = 1025;
    auto set = std::make_shared<CDataSetResponse> ("Device", 0, "Device", 1, n);
    set->sampleRate = 48000.0f;
    set->fftSize = 2048;
    for (int k = 0; k < n; ++k)
    {
        // The bins lie 48000 / 2048 = 23.4375 Hz apart, so bin 300 is at 7031.25 Hz.
        const double f = k * 48000.0 / 2048;
        set->getFrequencies()[k] = (float) f;
        const double db = k == blankedBin ? noValueMarker : -6.0 * std::sin (f / 3000.0) + 0.25 * std::cos (f / 700.0);
        set->getMagnitudeBuffer (false, false)[k] = db;
        // The real part carries the same magnitude as a linear factor and the imaginary part is
        // zero, so both forms of the data agree. The blanked bin is marked in all three buffers.
        set->getRealBuffer (false, false)[k] = k == blankedBin ? noValueMarker : std::pow (10.0, db / 20.0);
        set->getImagBuffer (false, false)[k] = k == blankedBin ? noValueMarker : 0.0;
    }
    auto trace = std::make_shared<CTraceResponse> ("1:ResponseTrace", "Speaker");
    trace->setDataSet (set);
    return trace;
}
}

TEST (WeightingCurveLibrary, ATraceSavedAsACurveGivesBackItsMagnitudesAtItsBins)
{
    vantor::test::ScopedFreshHome home;
    WeightingCurveLibrary library (weightingFolder (home));
    const int blanked = 300;
    const auto trace = smoothResponse (blanked);
    std::vector<float> frequencies;
    std::vector<double> magnitudes;
    // The points keep one entry per bin, with bin 0 and the blanked one included, so an index here
    // is also the bin number used in the comparison below.
    ASSERT_TRUE (trace->getCurvePoints (frequencies, magnitudes));

    ASSERT_TRUE (library.saveTraceAsWeightingCurve ("Speaker EQ", trace.get()));
    const auto saved = library.findByName ("Speaker EQ");
    ASSERT_NE (saved, nullptr);
    CWeighting taken;
    ASSERT_TRUE (taken.fromTrace ({}, *trace));
    EXPECT_EQ (taken.getName(), "Speaker");   // an empty name takes the trace's
    // Bin 0 is not in the file and the blanked bin in neither curve.
    EXPECT_EQ (saved->getCurveCount(), (int) frequencies.size() - 2);
    // The curve taken straight from the trace keeps bin 0, so with 1025 bins it has 1024 points
    // and the saved one 1023.
    EXPECT_EQ (taken.getCurveCount(), (int) frequencies.size() - 1);

    const auto fromFile = levelsAt (*saved, frequencies);
    const auto fromTrace = levelsAt (taken, frequencies);
    for (size_t k = 1; k < frequencies.size(); ++k)
    {
        // Neither curve has a point of its own at this bin, so there is no level to compare.
        if ((int) k == blanked)
            continue;
        ASSERT_NEAR (fromFile[k], magnitudes[k], 0.01) << k;
        ASSERT_NEAR (fromTrace[k], magnitudes[k], 0.01) << k;
    }

    // Only transfer functions are saved as curves; a spectrum still gives one to fromTrace.
    auto spectrumSet = std::make_shared<CDataSetSpectrum> ("Device", 0, 9);
    for (int k = 0; k < 9; ++k)
    {
        spectrumSet->getFrequencies()[k] = 100.0f * (float) k;
        // Spectrum levels are stored as power, hence the division by 10. Bin k is at 100 k Hz with
        // -20 - k dB: 400 Hz has -24 and 800 Hz has -28.
        spectrumSet->getLevelBuffer (false)[k] = std::pow (10.0, (-20.0 - k) / 10.0);
    }
    auto spectrum = std::make_shared<CTraceSpectrum> ("2:SpectrumTrace", "Noise");
    spectrum->setDataSet (spectrumSet);
    EXPECT_FALSE (library.saveTraceAsWeightingCurve ("Noise", spectrum.get()));
    EXPECT_FALSE (library.saveTraceAsWeightingCurve ("Nothing", nullptr));
    EXPECT_FALSE (library.saveTraceAsWeightingCurve ("Speaker EQ", trace.get()));   // listed already
    CWeighting noise;
    ASSERT_TRUE (noise.fromTrace ("Noise curve", *spectrum));
    const auto noiseLevels = levelsAt (noise, { 100.0f, 400.0f, 800.0f });
    EXPECT_NEAR (noiseLevels[1], -24.0, 1e-6);
    EXPECT_NEAR (noiseLevels[2], -28.0, 1e-6);
    // A trace without data gives no curve.
    CTraceResponse empty ("3:ResponseTrace", "Empty");
    EXPECT_FALSE (noise.fromTrace ({}, empty));
    // The failed call leaves the curve as it was, with its earlier name.
    EXPECT_EQ (noise.getName(), "Noise curve");
}

TEST (WeightingCurveLibrary, SavingRefusesUnsafeOrTakenNamesAndAsksBeforeReplacing)
{
    vantor::test::ScopedFreshHome home;
    const auto folder = weightingFolder (home);
    curvetest::writeFile (folder.getChildFile ("Room.crv"), curvetest::fourPoints);
    const auto broken = curvetest::writeFile (folder.getChildFile ("Broken.crv"), "20\t1\n");   // does not load
    WeightingCurveLibrary library (folder);
    // Without the 0 Hz bin four points remain, just enough for a curve, so the refusals below can
    // only come from the names.
    const float f[] = { 0.0f, 100.0f, 1000.0f, 5000.0f, 10000.0f };
    const double v[] = { 0.0, 1.0, 2.0, 3.0, 4.0 };

    // Replacing is allowed in these calls and still does not help: built-in and listed names,
    // their twins in any case, and names with path parts are refused regardless.
    for (const char* refused : { "", "None", "a", "a inv", "X", "room", "ROOM Inv", "../Outside", "sub/Name", "..", ".", "a\\b" })
        EXPECT_FALSE (library.saveBinsAsWeightingCurve (refused, f, v, 5, true)) << refused;
    // This is where "../Outside" would have ended up, one level above the curve folder.
    EXPECT_FALSE (home.getHome().getChildFile ("Outside.crv").exists());
    EXPECT_EQ (curvetest::readBytes (folder.getChildFile ("Room.crv")), curvetest::fourPoints);

    // A file the library does not list is replaced only when the caller says so.
    EXPECT_TRUE (library.hasCurveFile ("broken"));
    EXPECT_FALSE (library.hasCurveFile ("Fresh"));
    EXPECT_FALSE (library.hasCurveFile ("../Room"));
    // This call and the one that succeeds below differ only in the last argument, the permission
    // to replace a file.
    EXPECT_FALSE (library.saveBinsAsWeightingCurve ("Broken", f, v, 5, false));
    EXPECT_EQ (curvetest::readBytes (broken), "20\t1\n");
    EXPECT_TRUE (library.saveBinsAsWeightingCurve ("Broken", f, v, 5, true));
    EXPECT_TRUE (library.contains ("Broken"));

    // "B" is free: the built-in B is never listed, and stays what findByName gives.
    EXPECT_TRUE (library.saveBinsAsWeightingCurve ("B", f, v, 5, false));
    EXPECT_TRUE (library.getNames (true).contains ("B"));
    // A count of 0 again means the analytic B; the file saved above would have 4 points.
    EXPECT_EQ (library.findByName ("B")->getCurveCount(), 0);
}
