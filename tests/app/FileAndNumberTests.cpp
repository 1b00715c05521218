/*
 * Checks the helpers that turn text into numbers and names into files, mostly through tables of
 * input and expected result. The number tests pin down where parsing stops and that the decimal
 * sign doesn't follow the locale. The file tests use a temporary home folder and cover which names
 * are accepted, how they are cleaned or matched, and what a write leaves on disk.
 */
#include "app/Numbers.h"
#include "app/SafeFiles.h"

#include "TestSupport.h"

namespace
{
// Text without a leading number gives 0, so 0 alone doesn't tell "abc" from "0". Values too large
// for an int stop at its maximum, where atoi itself promises nothing.
TEST (Numbers, LeadingIntegersParseLikeAtoi)
{
    struct Case { const char* text; int value; };
    for (const auto& c : { Case { "12", 12 }, Case { "  -7x", -7 }, Case { "+3", 3 }, Case { "abc", 0 }, Case { "", 0 },
                           Case { "12abc", 12 }, Case { "99999999999", std::numeric_limits<int>::max() } })
        EXPECT_EQ (vantor::Numbers::parseLeadingInt (c.text), c.value) << c.text;
}

// The comma ends the number even where the locale uses it as decimal sign: "1,5" is 1.
TEST (Numbers, DecimalsUseADotUnderAnyLocale)
{
    vantor::test::ScopedDecimalCommaLocale comma;
    if (! comma.isActive())
        GTEST_SKIP() << "no decimal-comma locale on this machine";

    struct Case { const char* text; double value; };
    for (const auto& c : { Case { "0.13", 0.13 }, Case { " -1.5e3 dB", -1500.0 }, Case { "1,5", 1.0 }, Case { "x1", 0.0 },
                           Case { ".5", 0.5 } })
        EXPECT_DOUBLE_EQ (vantor::Numbers::parseLeadingDouble (c.text), c.value) << c.text;

    EXPECT_EQ (vantor::Numbers::formatFixed (0.126, 2), "0.13");
    EXPECT_EQ (vantor::Numbers::formatFixed (-2.0, 3), "-2.000");
    EXPECT_EQ (vantor::Numbers::formatSignificant (1.23456789), "1.23457");
}

// A leading dot is refused, which covers ".", ".." and hidden files alike; a dot further in, as in
// "v1.2", is fine.
TEST (SafeFiles, PlainFileNames)
{
    struct Case { const char* name; bool plain; };
    for (const auto& c : { Case { "Live", true }, Case { "My config.xml", true }, Case { "", false }, Case { ".", false },
                           Case { "..", false }, Case { "../x", false }, Case { "a/b", false }, Case { "a\\b", false },
                           Case { "tab\there", false }, Case { ".hidden", false }, Case { "v1.2", true } })
        EXPECT_EQ (vantor::SafeFiles::isPlainFileName (c.name), c.plain) << c.name;
}

// " .. /Evil " loses the slash, then the blanks and dots in front. "..." leaves nothing, so
// callers must expect an empty name.
TEST (SafeFiles, NamesMadePlainLoseSeparatorsAndTheDotsTheyBeginWith)
{
    struct Case { const char* text; const char* plain; };
    for (const auto& c : { Case { "../../escape", "escape" }, Case { "../x", "x" }, Case { " .. /Evil ", "Evil" },
                           Case { "a/b:c*d?e", "abcde" }, Case { "v1.2 final.", "v1.2 final." }, Case { "...", "" },
                           Case { "tab\there", "tabhere" } })
        EXPECT_EQ (vantor::SafeFiles::toPlainFileName (c.text), juce::String (c.plain)) << c.text;
}

// An existing file keeps its own spelling, a new name is returned as asked, and a refused one
// gives an empty File.
TEST (SafeFiles, ResolvesExistingNamesIgnoringCase)
{
    vantor::test::ScopedFreshHome home;
    const auto folder = home.getHome().getChildFile ("f");
    folder.createDirectory();
    folder.getChildFile ("Live.xml").replaceWithText ("x");

    EXPECT_EQ (vantor::SafeFiles::resolveChildFile (folder, "live.XML"), folder.getChildFile ("Live.xml"));
    EXPECT_EQ (vantor::SafeFiles::resolveChildFile (folder, "new.xml"), folder.getChildFile ("new.xml"));
    EXPECT_EQ (vantor::SafeFiles::resolveChildFile (folder, "../escape"), juce::File());
}

TEST (SafeFiles, WritesReplaceTheTargetAndFailuresAreReported)
{
    vantor::test::ScopedFreshHome home;
    const auto target = home.getHome().getChildFile ("data.txt");
    ASSERT_TRUE (vantor::SafeFiles::writeTextAtomically (target, "first"));
    ASSERT_TRUE (vantor::SafeFiles::writeTextAtomically (target, "second"));
    EXPECT_EQ (target.loadFileAsString(), "second");
    EXPECT_EQ (home.getHome().getNumberOfChildFiles (juce::File::findFiles), 1) << "no temporary file left behind";

    // A folder that cannot exist (its parent is a file) is a reported failure.
    EXPECT_FALSE (vantor::SafeFiles::writeTextAtomically (target.getChildFile ("inside.txt"), "x"));
    EXPECT_EQ (target.loadFileAsString(), "second");
}
}
