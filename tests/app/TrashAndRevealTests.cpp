// Deleting to the desktop's trash and revealing a file in the file manager, checked on disk
// against what file managers read (and against gio's own trash, when the machine has gio).

#include "ScopedEnvironment.h"
#include "TestSupport.h"
#include "XScreen.h"

#include "app/FileBrowser.h"
#include "app/FreedesktopTrash.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using vantor::FreedesktopTrash;

// Moves real files to the trash and reveals them, all but one test within a fresh home folder,
// then reads back what arrived on disk. The trash tests share a fixed deletion time, so that the
// information file can be compared as a whole text. The reveal tests put two small scripts at the
// front of PATH, which write down their arguments instead of opening anything. Environment
// variables are set before the call under test and stay in force for the scope that holds them.
juce::Time deletionTime()
{
    return juce::Time (2026, 11, 15, 21, 7, 9, 0, true);   // 15 December 2026, local time
}

class TrashTest : public ::testing::Test
{
protected:
    // Must stay ahead of homeTrash, whose initialiser asks it for the home folder.
    vantor::test::ScopedFreshHome home;
    // A value taken over from the machine would send the trash elsewhere than homeTrash, where
    // most checks look.
    ScopedEnvironment dataHome { "XDG_DATA_HOME", {} };
    FreedesktopTrash trash { [] { return deletionTime(); } };
    juce::File homeTrash = home.getHome().getChildFile (".local/share/Trash");

    // The parent folders come first, because writing the text does not create them.
    juce::File makeTrace (const juce::String& relativePath, const juce::String& content = "trace")
    {
        auto file = home.getHome().getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        file.replaceWithText (content);
        return file;
    }

    // A file that does not exist reads as an empty string, so a check on its content fails instead
    // of crashing.
    juce::String infoOf (const juce::String& trashName)
    {
        return homeTrash.getChildFile ("info/" + trashName + ".trashinfo").loadFileAsString();
    }
};

TEST_F (TrashTest, MovesTheFileIntoTheHomeTrashWithItsInformation)
{
    auto trace = makeTrace ("Traces/Spectrum/Session Data/a.srf");
    auto result = trash.moveToTrash (trace);

    ASSERT_TRUE (result.ok) << result.error;
    EXPECT_FALSE (trace.exists());
    EXPECT_EQ (result.trashedFile, homeTrash.getChildFile ("files/a.srf"));
    EXPECT_EQ (homeTrash.getChildFile ("files/a.srf").loadFileAsString(), "trace");
    // Compares header, path, date and line ends in one go. Months count from 0 in juce::Time, so
    // the 11 of the fixed time is written as 12.
    EXPECT_EQ (infoOf ("a.srf"), "[Trash Info]\nPath=" + FreedesktopTrash::encodePath (trace.getFullPathName())
                                     + "\nDeletionDate=2026-12-15T21:07:09\n");
    // A literal check of the blank, since the comparison above takes its expected path from
    // encodePath itself.
    EXPECT_TRUE (infoOf ("a.srf").contains ("/Session%20Data/a.srf"));
}

TEST_F (TrashTest, ASecondItemOfTheSameNameGetsAFreeNameAndBothComeBack)
{
    auto first = makeTrace ("Day 1/a.srf", "first");
    auto second = makeTrace ("Day 2/a.srf", "second");
    ASSERT_TRUE (trash.moveToTrash (first).ok);
    auto result = trash.moveToTrash (second);

    ASSERT_TRUE (result.ok) << result.error;
    // The number goes behind the whole name, extension included, and the information file follows
    // it as a.srf.2.trashinfo. Both must carry the same name, as that is what ties them together.
    EXPECT_EQ (result.trashedFile.getFileName(), "a.srf.2");
    EXPECT_EQ (homeTrash.getChildFile ("files/a.srf").loadFileAsString(), "first");
    EXPECT_EQ (homeTrash.getChildFile ("files/a.srf.2").loadFileAsString(), "second");
    EXPECT_TRUE (infoOf ("a.srf.2").contains ("Path=" + FreedesktopTrash::encodePath (second.getFullPathName()) + "\n"));
}

TEST_F (TrashTest, AFolderGoesWholeAndTheDataHomeVariableIsFollowed)
{
    auto dataFolder = home.getHome().getChildFile ("data");
    // The trash object already exists when this is set, so the test also shows that the variable
    // is read at the time of the move and not at construction.
    ScopedEnvironment custom { "XDG_DATA_HOME", dataFolder.getFullPathName() };
    auto trace = makeTrace ("Day 1/Stage/left.srf");
    // Two steps up from left.srf is "Day 1": the folder moves with everything below it and gets a
    // single information file.
    auto result = trash.moveToTrash (trace.getParentDirectory().getParentDirectory());

    ASSERT_TRUE (result.ok) << result.error;
    EXPECT_EQ (result.trashedFile, dataFolder.getChildFile ("Trash/files/Day 1"));
    EXPECT_TRUE (dataFolder.getChildFile ("Trash/files/Day 1/Stage/left.srf").existsAsFile());
    EXPECT_TRUE (dataFolder.getChildFile ("Trash/info/Day 1.trashinfo").existsAsFile());
    EXPECT_FALSE (homeTrash.exists());
}

TEST_F (TrashTest, AnUnwritableTrashLeavesTheFileWhereItIsAndSaysWhy)
{
    auto trace = makeTrace ("a.srf");
    // Root ignores permission bits: a plain file where the trash keeps its files stops
    // every user alike.
    homeTrash.createDirectory();
    // The trash needs a folder of this name, and a plain file in its place keeps one from being
    // created.
    homeTrash.getChildFile ("files").replaceWithText ("not a folder");
    auto result = trash.moveToTrash (trace);

    EXPECT_FALSE (result.ok);
    EXPECT_TRUE (result.error.contains ("a.srf")) << result.error;
    EXPECT_TRUE (trace.existsAsFile());
    // An information file left behind would list an item that the trash does not hold, so a failed
    // move must leave none.
    EXPECT_FALSE (homeTrash.getChildFile ("info/a.srf.trashinfo").exists());
}

TEST_F (TrashTest, AMissingItemIsAFailure)
{
    auto result = trash.moveToTrash (home.getHome().getChildFile ("gone.srf"));
    EXPECT_FALSE (result.ok);
    EXPECT_TRUE (result.error.contains ("no longer exists"));
}

TEST_F (TrashTest, AnItemOnAnotherMountGoesToThatMountsOwnTrash)
{
    juce::File shm ("/dev/shm");
    struct stat shmInfo {}, homeInfo {};
    // Equal device numbers mean that /dev/shm and the home are one file system; the item would
    // then belong in the home trash, and there is nothing to check here.
    if (::stat ("/dev/shm", &shmInfo) != 0 || ::stat (home.getHome().getFullPathName().toRawUTF8(), &homeInfo) != 0
        || shmInfo.st_dev == homeInfo.st_dev)
        GTEST_SKIP() << "needs /dev/shm on a file system of its own";

    // Each user has a trash of their own on a mount, named by the user id: .Trash-1000 for user
    // 1000.
    auto mountTrash = shm.getChildFile (".Trash-" + juce::String ((int) ::getuid()));
    // Noted before the move, because afterwards the folder exists in either case and the clean-up
    // could not tell whose it was.
    auto hadTrash = mountTrash.exists();
    auto folder = shm.getChildFile ("vantor-trash-test-" + juce::String::toHexString (juce::Random().nextInt64()));
    folder.createDirectory();
    folder.getChildFile ("b c.srf").replaceWithText ("x");

    auto result = trash.moveToTrash (folder.getChildFile ("b c.srf"));
    ASSERT_TRUE (result.ok) << result.error;
    EXPECT_EQ (result.trashedFile.getParentDirectory(), mountTrash.getChildFile ("files"));
    // The name comes from the result, since this real trash may already hold a "b c.srf" and the
    // item may have been given another name.
    auto info = mountTrash.getChildFile ("info/" + result.trashedFile.getFileName() + ".trashinfo").loadFileAsString();
    // Relative to the top of the mount, as file managers read a mount's own trash.
    EXPECT_TRUE (info.contains ("\nPath=" + folder.getFileName() + "/b%20c.srf\n")) << info;

    // Only the two entries made here are removed; the trash folder itself goes only if it was not
    // there before, so a user's own deleted files stay.
    result.trashedFile.deleteFile();
    mountTrash.getChildFile ("info/" + result.trashedFile.getFileName() + ".trashinfo").deleteFile();
    folder.deleteRecursively();
    if (! hadTrash)
        mountTrash.deleteRecursively();
}

TEST (TrashPath, EncodesEveryByteButThePlainOnes)
{
    struct Case { const char* path; const char* encoded; };
    // Slash, dot, hyphen, underscore and tilde stay as they are. In the last case $ becomes %24,
    // the brackets %28 and %29, and the percent sign itself %25, so that decoding gives back the
    // same path.
    const Case cases[] = {
        { "/home/u/a.srf", "/home/u/a.srf" },
        { "/home/u/Session Data/x_y-z~1.srf", "/home/u/Session%20Data/x_y-z~1.srf" },
        { "/t/$(touch pwned),%;#?.srf", "/t/%24%28touch%20pwned%29%2C%25%3B%23%3F.srf" },
    };
    for (auto& c : cases)
        EXPECT_EQ (FreedesktopTrash::encodePath (c.path), c.encoded) << c.path;
    // ü is the two bytes C3 BC in UTF-8, and each is encoded by itself, with capital hex digits.
    EXPECT_EQ (FreedesktopTrash::encodePath (juce::String::fromUTF8 ("/B\xc3\xbchne")), "/B%C3%BChne");
}

TEST_F (TrashTest, WritesTheInformationAsGioDoes)
{
    juce::String gioPath;
    if (! vantor::test::runProgram ({ "sh", "-c", "command -v gio" }, 5000, &gioPath) || gioPath.trim().isEmpty())
        GTEST_SKIP() << "gio is not installed";

    auto ours = makeTrace (juce::String::fromUTF8 ("Bühne links/a b.srf"));
    auto theirs = makeTrace (juce::String::fromUTF8 ("Bühne links/c d.srf"));
    ASSERT_TRUE (trash.moveToTrash (ours).ok);
    ASSERT_TRUE (vantor::test::runProgram ({ "gio", "trash", theirs.getFullPathName() }, 20000));
    ASSERT_FALSE (theirs.exists());

    // The two deletions happen at different times by different clocks, so the date is replaced by
    // its length: "DeletionDate=" has 13 characters, and 2026-12-15T21:07:09 leaves "19
    // characters". The other lines stay word for word.
    auto keysAndPath = [] (const juce::String& text)
    {
        auto lines = juce::StringArray::fromLines (text.trim());
        juce::StringArray kept;
        for (auto& line : lines)
            kept.add (line.startsWith ("DeletionDate=") ? "DeletionDate=" + juce::String (line.length() - 13) + " characters" : line);
        return kept.joinIntoString ("|");
    };
    auto gioInfo = keysAndPath (infoOf ("c d.srf"));
    auto ourInfo = keysAndPath (infoOf ("a b.srf"));
    // Both files lay in the same folder, so once the file name is exchanged the texts must agree,
    // the encoding of ü in the folder name included.
    EXPECT_EQ (ourInfo.replace ("a%20b.srf", "c%20d.srf"), gioInfo);
}

//==============================================================================
class RevealTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bin = home.getHome().getChildFile ("bin");
        bin.createDirectory();
        record = home.getHome().getChildFile ("record.txt");
        // Each argument on a line of its own.
        for (auto* program : { "xdg-open", "dbus-send" })
        {
            auto script = bin.getChildFile (program);
            // After the arguments comes a line of dashes with the program's name, which marks the
            // end of a call. The dbus-send script also ends with the exit code in DBUS_FAKE_EXIT,
            // which lets a test choose whether the file manager seems to answer.
            script.replaceWithText (juce::String ("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '")
                                    + record.getFullPathName() + "'; done\necho ---" + program + " >> '"
                                    + record.getFullPathName() + "'\n"
                                    + (juce::String (program) == "dbus-send" ? "exit $DBUS_FAKE_EXIT\n" : ""),
                                    false, false, "\n");
            script.setExecutePermission (true);
        }
    }

    // The last newline is trimmed, as it would otherwise count as one more, empty line.
    juce::StringArray recorded()
    {
        return juce::StringArray::fromLines (record.loadFileAsString().trimEnd());
    }

    vantor::test::ScopedFreshHome home;
    juce::File bin, record;
};

TEST_F (RevealTest, WithoutASessionBusOpensTheFolderWithOneArgumentAndNoShell)
{
    ScopedEnvironment noBus { "DBUS_SESSION_BUS_ADDRESS", {} };
    ScopedEnvironment searchPath { "PATH", bin.getFullPathName() + ":" + juce::String (::getenv ("PATH")) };
    // Both names hold commands that a shell would run, each creating a file whose name begins with
    // "pwned".
    auto folder = home.getHome().getChildFile ("$(touch pwned)");
    folder.createDirectory();
    auto trace = folder.getChildFile ("`touch pwned2`; a.srf");
    trace.replaceWithText ("x");

    vantor::FileBrowser::reveal (trace);
    // The mark is written after the arguments, so once it is there the record of the call is
    // complete.
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&] { return recorded().contains ("---xdg-open"); }, 10000));
    // One argument only, the folder and not the file, with its special characters unchanged.
    EXPECT_EQ (recorded().joinIntoString ("|"), folder.getFullPathName() + "|---xdg-open");
    for (auto& place : { home.getHome(), folder })
        EXPECT_EQ (place.findChildFiles (juce::File::findFilesAndDirectories, true, "pwned*").size(), 0);
    // A command run by a shell would most likely leave its file in the working directory, which
    // the search above does not cover.
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("pwned").exists());
}

TEST_F (RevealTest, TheFileManagerIsAskedOverTheSessionBusFirst)
{
    // Any address will do: the dbus-send script never connects to it.
    ScopedEnvironment bus { "DBUS_SESSION_BUS_ADDRESS", "unix:path=/nowhere" };
    ScopedEnvironment searchPath { "PATH", bin.getFullPathName() + ":" + juce::String (::getenv ("PATH")) };
    auto trace = home.getHome().getChildFile ("Day, 1/a.srf");
    trace.getParentDirectory().createDirectory();
    trace.replaceWithText ("x");

    {
        ScopedEnvironment answers { "DBUS_FAKE_EXIT", "0" };
        EXPECT_TRUE (vantor::FileBrowser::revealNow (trace));
    }
    auto lines = recorded();
    // Eight arguments and the closing mark of one dbus-send call.
    EXPECT_EQ (lines.size(), 9) << lines.joinIntoString ("\n");
    EXPECT_TRUE (lines.contains ("org.freedesktop.FileManager1.ShowItems"));
    EXPECT_TRUE (lines.contains ("array:string:file://" + FreedesktopTrash::encodePath (trace.getFullPathName())));
    // dbus-send separates the entries of an array at commas, so a plain comma in "Day, 1" would
    // split the address in two; it has to arrive as %2C.
    EXPECT_TRUE (lines.joinIntoString ("\n").contains ("Day%2C%201/a.srf"));
    EXPECT_FALSE (lines.contains ("---xdg-open"));

    // A file manager that does not answer: the folder is opened instead.
    record.deleteFile();
    {
        ScopedEnvironment answers { "DBUS_FAKE_EXIT", "1" };
        // Still true although dbus-send failed, because opening the folder took its place.
        EXPECT_TRUE (vantor::FileBrowser::revealNow (trace));
    }
    EXPECT_TRUE (recorded().contains ("---xdg-open"));
    EXPECT_TRUE (recorded().contains (trace.getParentDirectory().getFullPathName()));
}
}
