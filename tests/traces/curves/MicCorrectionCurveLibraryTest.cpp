/*
 * Runs a folder-backed library of correction curves through loading, look-up, import and removal.
 * One test does it all on a temporary home, and its steps build on each other: each expected list
 * depends on the files the earlier steps left. Names are compared without regard to case, and
 * files that do not load stay in the folder unlisted.
 */
#include "traces/MicCorrectionCurveLibrary.h"

#include "CurveTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

TEST (MicCorrectionCurveLibrary, CurvesOfTheFolderByName)
{
    vantor::test::ScopedFreshHome home;
    const auto folder = home.getHome().getChildFile ("MicCorrectionCurves");
    // The header line and the comment are skipped and both tab and comma separate values, which
    // leaves the 4 points counted below.
    curvetest::writeFile (folder.getChildFile ("zeta.crv"),
                          "Sensitivity: -38.0\n; a comment\n20\t-1\n100,0\n1000\t0.5\n10000\t2\n");
    curvetest::writeFile (folder.getChildFile ("Alpha.CRV"), curvetest::fourPoints);
    curvetest::writeFile (folder.getChildFile ("Three.crv"), "20\t1\n100\t2\n1000\t3\n");
    curvetest::writeFile (folder.getChildFile ("Doubled.crv"), "20\t1\n20\t9\n100\t2\n1000\t3\n");   // 3 distinct points

    MicCorrectionCurveLibrary library (folder);
    EXPECT_EQ (library.getNames(), juce::StringArray ({ "None", "Alpha", "zeta" }));
    EXPECT_EQ (library.findByName ("None"), nullptr);
    EXPECT_EQ (library.findByName (""), nullptr);
    EXPECT_EQ (library.findByName ("Three"), nullptr);
    auto zeta = library.findByName ("ZETA");
    ASSERT_NE (zeta, nullptr);
    EXPECT_EQ (zeta->getCurveCount(), 4);

    const auto source = curvetest::writeFile (home.getHome().getChildFile ("Beta.csv"), curvetest::fourPoints);
    ASSERT_TRUE (library.importFile (source.getFullPathName()));
    EXPECT_EQ (library.getNames(), juce::StringArray ({ "None", "Alpha", "Beta", "zeta" }));
    EXPECT_FALSE (library.importFile (folder.getChildFile ("Three.crv").getFullPathName()));   // Three1.crv would not load

    library.remove ("alpha");
    // "None" is only a list entry, so removing it must change neither the list nor the folder.
    library.remove ("None");
    EXPECT_EQ (library.getNames(), juce::StringArray ({ "None", "Beta", "zeta" }));
    EXPECT_EQ (curvetest::fileNames (folder), juce::StringArray ({ "Beta.crv", "Doubled.crv", "Three.crv", "zeta.crv" }));
}
