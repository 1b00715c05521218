/*
 * Checks a microphone list kept in a text file with one name, tab and sensitivity per row: how it
 * is read, how changes are written back, and what happens when writing fails. Each test works in
 * its own temporary home. File contents are compared byte for byte, so row order, number format
 * and the missing line end after the last row are all fixed here. Rows are addressed by their
 * index in the sorted list, which shifts when rows are added or removed.
 */
#include "traces/MicrophoneList.h"

#include "CurveTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Gives only the path. The folder does not exist until a test, or the list's own first write,
// makes it.
juce::File listFile (const vantor::test::ScopedFreshHome& home)
{
    return home.getHome().getChildFile ("Mics").getChildFile ("Mics.txt");
}
}

TEST (MicrophoneList, ReadingSkipsWhatIsNotAMicrophone)
{
    vantor::test::ScopedFreshHome home;
    // The rows also mix the line ends CR LF, LF and a lone CR, and each must end a row. A
    // sensitivity has to be above zero, so the -3 of MicB drops that row.
    curvetest::writeFile (listFile (home),
                          "MicA\t1.6\r\n"
                          "; a comment\n"
                          "\n"
                          "MicB\t-3\r"
                          "mica\t5\n"                    // the first spelling wins
                          "MicC\tabout 4\n"              // reads as 0
                          "Acme, model 7\t 12.5 mV/Pa\n"  // a comma belongs to the name
                          "Lonely\n"
                          "Two\t\t3\n");
    MicrophoneList list (listFile (home));
    EXPECT_EQ (list.indexOf ("MicA"), 1);   // the first look-up loads the list
    EXPECT_EQ (list.getNames(), juce::StringArray ({ "Acme, model 7", "MicA" }));
    EXPECT_EQ (list.indexOf ("MICA"), 1);
    EXPECT_FLOAT_EQ (list.getSensitivity (1), 1.6f);
    // The number is read from the start of the field: the space before it and the unit after it do
    // not matter.
    EXPECT_FLOAT_EQ (list.getSensitivity (0), 12.5f);
    // Index 2 is one past the end. It gives 0, and index -1 an empty name, instead of failing.
    EXPECT_EQ (list.getSensitivity (2), 0.0f);
    EXPECT_EQ (list.getName (-1), "");
    EXPECT_EQ (list.indexOf (""), -1);
    EXPECT_TRUE (list.contains ("acme, MODEL 7"));
}

TEST (MicrophoneList, EveryChangeRewritesTheWholeFile)
{
    vantor::test::ScopedFreshHome home;
    // Under a locale with a decimal comma the file must still be written and read with a point.
    vantor::test::ScopedDecimalCommaLocale comma;
    const auto file = listFile (home);
    MicrophoneList list (file);
    EXPECT_EQ (list.getCount(), 0);

    EXPECT_TRUE (list.add ("Zeta", 0.316227766f));
    EXPECT_TRUE (list.add ("alpha", 12.3f));
    EXPECT_TRUE (list.add ("Mid", 50.0f));
    EXPECT_FALSE (list.add ("ALPHA", 3.0f));
    EXPECT_FALSE (list.add ("Quiet", 0.0f));
    // Rows are sorted without regard to case, and values keep six significant digits without
    // trailing zeros: 0.316227766 becomes 0.316228 and 50.0 becomes 50.
    EXPECT_EQ (curvetest::readBytes (file), "alpha\t12.3\nMid\t50\nZeta\t0.316228");

    EXPECT_TRUE (list.setSensitivity (1, 2.5f));
    EXPECT_FALSE (list.setSensitivity (5, 2.5f));
    EXPECT_FALSE (list.setSensitivity (0, -1.0f));
    EXPECT_EQ (curvetest::readBytes (file), "alpha\t12.3\nMid\t2.5\nZeta\t0.316228");

    MicrophoneList reread (file);
    EXPECT_EQ (reread.getNames(), juce::StringArray ({ "alpha", "Mid", "Zeta" }));
    EXPECT_FLOAT_EQ (reread.getSensitivity (2), 0.316228f);

    // Indices outside the list do nothing. The next two calls both use 0 because the rows move up:
    // the first takes alpha, the second Mid.
    list.remove (7);
    list.remove (-1);
    list.remove (0);
    list.remove (0);
    EXPECT_EQ (curvetest::readBytes (file), "Zeta\t0.316228");
    list.remove (0);
    EXPECT_FALSE (file.exists());   // the last microphone takes the file with it
    EXPECT_EQ (curvetest::fileNames (file.getParentDirectory()), juce::StringArray());
}

TEST (MicrophoneList, NamesThatWouldNotReadBackAreRefused)
{
    vantor::test::ScopedFreshHome home;
    MicrophoneList list (listFile (home));
    // Written out, these names would not come back: a tab or line end would split the row, and a
    // semicolon at the start, even after spaces, would turn it into a comment.
    for (const char* name : { "", "   ", "Tab\tName", "Line\nBreak", "Line\rBreak", ";Hidden", "  ;Hidden" })
        EXPECT_FALSE (list.add (name, 10.0f)) << name;
    EXPECT_FALSE (list.add ("Huge", std::numeric_limits<float>::infinity()));
    // A refused add must not create the file either.
    EXPECT_FALSE (listFile (home).exists());
    EXPECT_TRUE (list.add ("Semi;colon", 10.0f));
}

TEST (MicrophoneList, FactoryListIsCopiedOnlyWhenTheUserHasNone)
{
    vantor::test::ScopedFreshHome home;
    const auto factory = curvetest::writeFile (home.getHome().getChildFile ("program").getChildFile ("Mics").getChildFile ("Mics.txt"),
                                               "Factory\t10");
    const auto user = listFile (home);

    // A missing factory file must not leave an empty list behind, as that would count as the
    // user's own from then on.
    copyFactoryMicList (user, home.getHome().getChildFile ("nowhere.txt"));
    EXPECT_FALSE (user.exists());
    copyFactoryMicList (user, factory);
    EXPECT_EQ (curvetest::readBytes (user), "Factory\t10");

    curvetest::writeFile (user, "Mine\t20");
    copyFactoryMicList (user, factory);
    EXPECT_EQ (curvetest::readBytes (user), "Mine\t20");

    // The places the program uses: the data folder, and "Mics" beside the executable.
    EXPECT_EQ (getMicListFile(), home.getDataFolder().getChildFile ("Mics").getChildFile ("Mics.txt"));
    EXPECT_EQ (getFactoryMicListFile().getParentDirectory().getParentDirectory(),
               juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory());
}

TEST (MicrophoneList, ChangesThatCannotBeSavedAreReportedAndUndone)
{
    vantor::test::ScopedFreshHome home;
    curvetest::writeFile (listFile (home), "MicA\t1.6\nMicB\t2");
    MicrophoneList list (listFile (home));
    // The list loads on the first look-up, so this count has to come before the file is taken away
    // below.
    ASSERT_EQ (list.getCount(), 2);

    // A folder where the file should be: every rewrite fails, as on a full disk.
    ASSERT_TRUE (listFile (home).deleteFile());
    // create() makes the missing parent folders too, so Mics.txt becomes a folder, and one that is
    // not empty.
    ASSERT_TRUE (listFile (home).getChildFile ("keep").create());

    EXPECT_FALSE (list.add ("MicC", 3.0f));
    EXPECT_FALSE (list.setSensitivity (0, 9.0f));
    EXPECT_FALSE (list.remove (1));
    EXPECT_EQ (list.getNames(), juce::StringArray ({ "MicA", "MicB" }));
    EXPECT_FLOAT_EQ (list.getSensitivity (0), 1.6f);

    // A list whose folder cannot be made at all.
    const auto blocked = home.getHome().getChildFile ("Blocked");
    ASSERT_TRUE (blocked.replaceWithText ("a file where the folder should be"));
    MicrophoneList nowhere (blocked.getChildFile ("Mics.txt"));
    EXPECT_FALSE (nowhere.add ("MicA", 1.6f));
    EXPECT_EQ (nowhere.getCount(), 0);
}

TEST (MicrophoneList, AListThatIsNotUtf8ReadsAsLatin1)
{
    vantor::test::ScopedFreshHome home;
    const char bytes[] = "Mikrof\xf6n\t12.5\nBad\xbb\t3";
    ASSERT_TRUE (listFile (home).getParentDirectory().createDirectory());
    // The size is cut by one to keep the literal's closing zero byte out of the file.
    ASSERT_TRUE (listFile (home).replaceWithData (bytes, sizeof (bytes) - 1));

    MicrophoneList list (listFile (home));
    juce::StringArray expected;
    // A Latin-1 byte has the same value as its Unicode code point, so 0xbb and 0xf6 can be given
    // directly as characters.
    expected.add (juce::String ("Bad") + juce::String::charToString (0xbb));
    expected.add (juce::String ("Mikrof") + juce::String::charToString (0xf6) + "n");
    EXPECT_EQ (list.getNames(), expected);
    EXPECT_FLOAT_EQ (list.getSensitivity (1), 12.5f);
}
