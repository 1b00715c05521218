/*
 * Exercises target curves through their text file format: header lines and data rows are written
 * to a file in a fresh home, loaded, and read back through the curve's getters. Saving is checked
 * byte by byte and by loading the result again. The remaining tests cover failed loads and saves,
 * cloning, point storage and the level shift used for drawing. Most cases need a valid Band
 * header, since a file without one is refused.
 */
#include "traces/CTargetCurveSpectrum.h"

#include "CurveTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct Point { double frequency, level; };

std::vector<Point> pointsOf (const ITargetCurve& curve)
{
    std::vector<Point> points;
    for (int i = 0; i < curve.getPointCount(); ++i)
        points.push_back ({ curve.getFrequencies()[i], curve.getLevels()[i] });
    return points;
}

bool loadText (CTargetCurveSpectrum& curve, const juce::File& folder, const juce::String& text)
{
    const auto file = curvetest::writeFile (folder.getChildFile ("curve.crv"), text);
    // Passes the full path, because load refuses a relative one.
    return curve.load (file.getFullPathName());
}
}

TEST (TargetCurve, HeaderLinesAndTheirValues)
{
    vantor::test::ScopedFreshHome home;
    struct Case
    {
        const char* headers;
        bool loads;
        // 0 when the file is refused.
        int band;
        // -1 when the file has no Line header; a fraction is cut off, so 2.7 loads as 2.
        float lineWidth;
        juce::uint32 argb;   // checked when the file gives a colour
        bool shown;
    };
    const Case cases[] = {
        { "Band:3\n", true, 3, -1.0f, 0, true },
        { "band: 3\n", true, 3, -1.0f, 0, true },                       // any case, spaces
        { "BAND:12 per octave\n", true, 12, -1.0f, 0, true },          // a word after the number
        { "Band:2\n", false, 0, -1.0f, 0, true },                       // not a banding
        { "", false, 0, -1.0f, 0, true },                               // no band at all
        { "Band:48\nLine:2.7\n", true, 48, 2.0f, 0, true },
        { "Band:1\nline:0\n", true, 1, 0.0f, 0, true },
        { "Band:6\nColor:0xff00ff00\n", true, 6, -1.0f, 0xff00ff00, true },   // "0" before x is a ninth digit
        { "Band:6\nColor:ff00\n", true, 6, -1.0f, 0x0000ff00, true },         // transparent green
        { "Band:24\nShow:0\n", true, 24, -1.0f, 0, false },
        { "Band:24\nshow: 7\n", true, 24, -1.0f, 0, true },
    };
    for (const auto& c : cases)
    {
        CTargetCurveSpectrum curve;
        // The rows are written with 1000 before 100, so finding 100 first below shows that loading
        // sorts them and keeps each level with its frequency.
        EXPECT_EQ (loadText (curve, home.getHome(), juce::String (c.headers) + "1000\t80\n100\t70\n"), c.loads) << c.headers;
        EXPECT_EQ (curve.getBand(), c.band) << c.headers;
        EXPECT_EQ (curve.getLineWidth(), c.lineWidth) << c.headers;
        EXPECT_EQ (curve.isShown(), c.shown) << c.headers;
        if (juce::String (c.headers).containsIgnoreCase ("Color:"))
            EXPECT_EQ (curve.getColour().toPixelARGB().getARGB(), c.argb) << c.headers;
        else
            EXPECT_EQ (curve.getColour().red, -1.0f) << c.headers;   // no colour given
        if (c.loads)
        {
            const auto points = pointsOf (curve);
            ASSERT_EQ (points.size(), 2u);
            EXPECT_EQ (points[0].frequency, 100.0);
            EXPECT_EQ (points[1].level, 80.0);
        }
        else
            EXPECT_EQ (curve.getPointCount(), 0);
    }
}

TEST (TargetCurve, RowsFollowTheCurveFileGrammar)
{
    vantor::test::ScopedFreshHome home;
    struct Case
    {
        const char* rows;
        std::vector<Point> expected;   // empty: the file is refused
    };
    // A field counts by its leading number and as 0 without one, which is why the "Freq" row loads
    // as 0, 0. In "Sensitivity: 1,2" the comma splits the fields: the first starts with a word and
    // gives 0, the second gives the level 2. Of "1e3", ".5" and "99" the third field is ignored.
    const std::vector<Case> cases = {
        { "1000,-3.5\n", { { 1000, -3.5 } } },
        { "1000\t-3.5\n", { { 1000, -3.5 } } },
        { "1000\t\t-3.5\n", {} },                                      // second field empty
        { "1000 Hz\t-3.5 dB\n", { { 1000, -3.5 } } },                  // leading-number rule
        { "Freq\tLevel\n", { { 0, 0 } } },                             // a header row left uncommented
        { "100\t1\r\n100\t2\r20\t3\n", { { 20, 3 }, { 100, 1 } } },    // first wins, sorted, any line end
        { "; comment\n* comment\n\n   \n500\t4\n", { { 500, 4 } } },
        { "-50\t3\n", {} },                                            // the only row is negative
        { "Sensitivity: 1,2\n", { { 0, 2 } } },                        // a data row for target curves
        { "1e3\t.5\t99\n", { { 1000, 0.5 } } },
    };
    for (const auto& c : cases)
    {
        CTargetCurveSpectrum curve;
        // The band line is valid in every case, so a refusal can only come from the rows.
        const bool loaded = loadText (curve, home.getHome(), juce::String ("Band:3\r\n") + c.rows);
        EXPECT_EQ (loaded, ! c.expected.empty()) << c.rows;
        const auto points = pointsOf (curve);
        // Must stop the test on a mismatch, since the loop below indexes both lists by the same i.
        ASSERT_EQ (points.size(), c.expected.size()) << c.rows;
        for (size_t i = 0; i < points.size(); ++i)
        {
            EXPECT_EQ (points[i].frequency, c.expected[i].frequency) << c.rows;
            EXPECT_EQ (points[i].level, c.expected[i].level) << c.rows;
        }
    }
}

TEST (TargetCurve, BinaryFilesAreRefusedAndAFailedLoadKeepsTheEarlierPoints)
{
    vantor::test::ScopedFreshHome home;
    CTargetCurveSpectrum curve;
    ASSERT_TRUE (loadText (curve, home.getHome(), "Band:3\n1000\t80\n2000\t81\n"));

    // Valid rows, then a line that is not UTF-8: the whole file is refused.
    const auto binary = home.getHome().getChildFile ("binary.crv");
    const char bytes[] = "Band:3\n500\t70\n\xff\xfe\x01\x80\n600\t71\n";
    // The - 1 leaves out the literal's terminating zero, which would otherwise become part of the
    // file.
    binary.replaceWithData (bytes, sizeof (bytes) - 1);
    EXPECT_FALSE (curve.load (binary.getFullPathName()));

    EXPECT_FALSE (curve.load (home.getHome().getChildFile ("missing.crv").getFullPathName()));
    EXPECT_FALSE (curve.load ("relative.crv"));
    // Three loads have failed by now: bad bytes, a missing file and a relative path. The two
    // points of the first load are still there.
    ASSERT_EQ (curve.getPointCount(), 2);
    EXPECT_EQ (curve.getFrequencies()[1], 2000.0);

    // A byte-order mark before the first header does not hide it.
    EXPECT_TRUE (loadText (curve, home.getHome(), juce::String::fromUTF8 ("\xef\xbb\xbf" "Band:6\n100\t1\n")));
    EXPECT_EQ (curve.getBand(), 6);
}

TEST (TargetCurve, SaveWritesTheHeaderAndRowsWithCrLf)
{
    vantor::test::ScopedFreshHome home;
    vantor::test::ScopedDecimalCommaLocale comma;   // numbers keep a dot in any locale
    CTargetCurveSpectrum curve;
    ASSERT_TRUE (loadText (curve, home.getHome(), "Band:3\n1000\t-3.25\n31.5\t70\n"));
    CColorF red;
    red.setFromColour (juce::Colour (0xffff0000));
    curve.setColour (red);
    // Saved as a whole number with the fraction cut, so 2.9 is written as "Line:2" and loads as 2.
    curve.setLineWidth (2.9f);
    curve.setShown (false);

    const auto target = home.getHome().getChildFile ("out").getChildFile ("Saved.crv");
    // With a file already at the target, save has to replace its content rather than create or
    // append.
    curvetest::writeFile (target, "an older curve");
    ASSERT_TRUE (curve.save (target.getFullPathName()));
    // The rows come out by rising frequency, not in the order they were loaded, with six decimals
    // each.
    EXPECT_EQ (curvetest::readBytes (target),
               "Line:2\r\nColor:ffff0000\r\nShow:0\r\nBand:3\r\n31.500000\t70.000000\r\n1000.000000\t-3.250000\r\n");
    EXPECT_EQ (curvetest::fileNames (target.getParentDirectory()), juce::StringArray ("Saved.crv"));   // no temporary left

    CTargetCurveSpectrum back;
    ASSERT_TRUE (back.load (target.getFullPathName()));
    EXPECT_EQ (back.getLineWidth(), 2.0f);
    EXPECT_FALSE (back.isShown());
    EXPECT_EQ (back.getColour().toPixelARGB().getARGB(), 0xffff0000u);
    EXPECT_EQ (back.getLevels()[1], -3.25);

    // Transparent black is a real colour, unlike the -1 channels that mean none was given, so its
    // line is still written. The hex value carries no leading zeros.
    CColorF clear { 0.0f, 0.0f, 0.0f, 0.0f };
    back.setColour (clear);
    ASSERT_TRUE (back.save (target.getFullPathName()));
    EXPECT_TRUE (curvetest::readBytes (target).contains ("\r\nColor:0\r\n"));
}

TEST (TargetCurve, TheWidestLinesAFileCanGiveAreSavedAsTheyWereRead)
{
    vantor::test::ScopedFreshHome home;
    // As a float 2147483647 becomes 2147483648, one more than an int can hold, so a plain cast
    // back would be out of range. The lower limit is a power of two and converts exactly.
    for (const juce::String width : { "2147483647", "-2147483648" })
    {
        SCOPED_TRACE (width);
        CTargetCurveSpectrum curve;
        ASSERT_TRUE (loadText (curve, home.getHome(), "Band:3\nLine:" + width + "\n100\t1\n200\t2\n"));
        const auto target = home.getHome().getChildFile ("Wide.crv");
        ASSERT_TRUE (curve.save (target.getFullPathName()));
        EXPECT_TRUE (curvetest::readBytes (target).startsWith ("Line:" + width + "\r\n")) << curvetest::readBytes (target);
    }
}

TEST (TargetCurve, SavingNothingOrIntoAnUnwritablePlaceKeepsTheOldFile)
{
    vantor::test::ScopedFreshHome home;
    const auto target = curvetest::writeFile (home.getHome().getChildFile ("Keep.crv"), "old");
    CTargetCurveSpectrum empty;
    // A curve without points is refused before the existing file is touched.
    EXPECT_FALSE (empty.save (target.getFullPathName()));
    EXPECT_EQ (curvetest::readBytes (target), "old");

    CTargetCurveSpectrum curve;
    ASSERT_TRUE (loadText (curve, home.getHome(), "Band:3\n100\t1\n"));
    // The parent "Keep.crv" is a file: nothing can be written below it.
    EXPECT_FALSE (curve.save (target.getChildFile ("Inner.crv").getFullPathName()));
    EXPECT_EQ (curvetest::readBytes (target), "old");
}

TEST (TargetCurve, CloneCopiesSettingsAndPointsButNotThePathAndTakesANewIdentity)
{
    vantor::test::ScopedFreshHome home;
    CTargetCurveSpectrum curve;
    ASSERT_TRUE (loadText (curve, home.getHome(), "Band:12\nLine:3\nColor:ff102030\n100\t1\n200\t2\n"));
    curve.setName ("House");
    curve.setFilePath ("/somewhere/House.crv");

    auto copy = curve.clone();
    EXPECT_EQ (copy->getName(), "House");
    EXPECT_TRUE (copy->getFilePath().isEmpty());
    EXPECT_EQ (copy->getBand(), 12);
    EXPECT_EQ (copy->getLineWidth(), 3.0f);
    EXPECT_EQ (copy->getColour().toPixelARGB().getARGB(), 0xff102030u);
    ASSERT_EQ (copy->getPointCount(), 2);
    // The clone owns its own arrays; sharing them would let a change to one curve reach the other.
    EXPECT_NE (copy->getFrequencies(), curve.getFrequencies());
    EXPECT_EQ (copy->getLevels()[1], 2.0);

    // Identities end in a running number taken at construction. If the original is number 5, the
    // clone must be 6 and the next curve 7, so no other curve may be created between these lines.
    const int original = curve.getIdentity().fromFirstOccurrenceOf (":", false, false).getIntValue();
    EXPECT_TRUE (curve.getIdentity().startsWith ("ITargetCurve:"));
    EXPECT_EQ (copy->getIdentity(), "ITargetCurve:" + juce::String (original + 1));
    CTargetCurveSpectrum next;
    EXPECT_EQ (next.getIdentity(), "ITargetCurve:" + juce::String (original + 2));
}

TEST (TargetCurve, AllocatePointsKeepsArraysOfTheSameSize)
{
    CTargetCurveSpectrum curve;
    // With no points held yet, a size of 0 fails; on a curve that has points, the -1 below
    // succeeds and changes nothing.
    EXPECT_FALSE (curve.allocatePoints (0));
    ASSERT_TRUE (curve.allocatePoints (3));
    const double* first = curve.getFrequencies();
    EXPECT_TRUE (curve.allocatePoints (3));
    // Asking for the same size again must not reallocate, so pointers taken earlier stay valid.
    EXPECT_EQ (curve.getFrequencies(), first);
    EXPECT_TRUE (curve.allocatePoints (-1));   // nothing changes, the points stay
    EXPECT_EQ (curve.getPointCount(), 3);
    curve.freePoints();
    EXPECT_EQ (curve.getPointCount(), 0);
    // After freePoints the getter returns null, so pointers fetched before it must not be used
    // again.
    EXPECT_EQ (curve.getFrequencies(), nullptr);
}

TEST (TargetCurve, WhatAGraphDrawsAndHowFarItShiftsTheLevels)
{
    vantor::test::ScopedFreshHome home;
    CTargetCurveSpectrum curve;
    EXPECT_FALSE (curve.isDrawable());   // no points, no band
    ASSERT_TRUE (loadText (curve, home.getHome(), "Band:3\n1000\t80\n"));
    EXPECT_TRUE (curve.isDrawable());
    curve.setShown (false);
    // Points and a band are not enough: a hidden curve is not drawable either.
    EXPECT_FALSE (curve.isDrawable());

    // The shift is 10 log10 (curve band / display band). With the curve at 3, display 12 gives 10
    // log10 (0.25) = -6.02 dB and display 1 gives 10 log10 (3) = 4.77 dB. A display of 0 has no
    // ratio to form and shifts by 0.
    struct Case { int display; double offset; };
    for (const auto& c : { Case { 12, -6.0206 }, Case { 3, 0.0 }, Case { 1, 4.7712 }, Case { 48, -12.0412 }, Case { 0, 0.0 } })
        EXPECT_NEAR (curve.getDrawOffsetDb (c.display), c.offset, 1e-4) << c.display;
}
