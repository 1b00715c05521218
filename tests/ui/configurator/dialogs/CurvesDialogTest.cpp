// "Mic Correction Curves" as a user keeps a rig's correction curves: imports (a taken name gets a
// number, a file that is no curve is refused and the next import starts in its folder) and a
// deletion that takes the curve away from the channel that used it.

#include "DialogFixture.h"

#include "ui/configurator/CCalibrationFilesDlg.h"
#include "ui/widgets/OpenFileChooser.h"

namespace vantor::test
{
namespace
{
// Drives the curve dialog with real clicks while a scripted file chooser supplies the files, then
// checks the dialog's names, the curve folder and the stored configuration. The fixture queues the
// answers and records where each chooser started, which shows how one import sets the folder for
// the next. A test fills the queue before its first import and waits on the message loop for the
// outcome, since answers arrive asynchronously.
const char* fourPoints = "20\t1\n100\t2\n1000\t3\n10000\t4\n";

class CurvesDialogTest : public ConfigDialogTest
{
protected:
    void SetUp() override
    {
        ConfigDialogTest::SetUp();
        // The user's answers to the file chooser, one per "Import", and where it started.
        OpenFileChooser::setChooser ([this] (const juce::String& title, const juce::File& start, const juce::String& patterns,
                                             OpenFileChooser::OnChosen onChosen)
        {
            chooserStarts.add (start);
            chooserTitle = title;
            chooserPatterns = patterns;
            // Answers are used in order; once they run out the chooser returns an empty File,
            // which acts as a cancelled choice.
            const auto answer = answers.isEmpty() ? juce::File() : answers.removeAndReturn (0);
            // The answer is posted, so it arrives after the chooser call has returned. Both values
            // are captured by copy because the lambda outlives this call.
            juce::MessageManager::callAsync ([onChosen, answer] { onChosen (answer); });
        });
    }

    void TearDown() override
    {
        // The installed chooser captures this fixture, so it has to go before the fixture does.
        OpenFileChooser::setChooser ({});
        // The import folder is kept outside the fixture; without this reset the next test would
        // start in this one's folder.
        setMicCurveImportFolder ({});
        ConfigDialogTest::TearDown();
    }

    CCalibrationFilesDlg& open()
    {
        showCalibrationFilesDialog();
        dialog = waitForFront<CCalibrationFilesDlg>();
        EXPECT_NE (dialog, nullptr);
        driver = &drive (*dialog);
        return *dialog;
    }

    bool click (const juce::String& buttonName)
    {
        auto* button = findNamed<juce::Button> (*dialog, buttonName);
        return button != nullptr && driver->click (*button);
    }

    /** "Import", and the chooser asked. */
    bool import()
    {
        auto* button = findNamed<juce::Button> (*dialog, "Import");
        // Counted before the click, so that a new entry proves this click opened the chooser. A
        // true result means only that a file was asked for, not that it was imported; callers wait
        // for that themselves.
        const int asked = chooserStarts.size();
        return button != nullptr && driver->clickUntil (*button, [this, asked] { return chooserStarts.size() > asked; });
    }

    juce::File curveFolder() const { return home.getDataFolder().getChildFile (MicCorrectionCurveLibrary::folderName); }

    juce::File write (const juce::String& relativePath, const juce::String& content)
    {
        const auto file = home.getHome().getChildFile (relativePath);
        // Creates the parent first, so that a nested path such as "Measured/Room.txt" can be
        // written.
        file.getParentDirectory().createDirectory();
        file.replaceWithText (content);
        return file;
    }

    CCalibrationFilesDlg* dialog = nullptr;
    XDriver* driver = nullptr;
    // Gains one entry for each chooser opened, from the dialog or the menu, so index 1 is the
    // second import of a test.
    juce::Array<juce::File> answers, chooserStarts;
    juce::String chooserTitle, chooserPatterns;
};

TEST_F (CurvesDialogTest, ImportingOneFileTwiceKeepsBothAndAFileThatIsNoCurveIsRefused)
{
    const auto room = write ("Measured/Room.txt", fourPoints);
    const auto junk = write ("Junk/Notes.txt", "not a curve");
    // Three answers for four imports: the last one finds the queue empty and counts as cancelled.
    answers = { room, room, junk };
    open();
    EXPECT_TRUE (dialog->getNames().isEmpty());   // "None" is never listed

    ASSERT_TRUE (import());
    ASSERT_TRUE (runMessageLoopUntil ([this] { return dialog->getNames() == juce::StringArray { "Room" }; }));
    EXPECT_EQ (chooserTitle, "Import Mic Correction Curve");
    EXPECT_EQ (chooserPatterns, "*.crv;*.txt;*.csv");
    ASSERT_TRUE (import());
    ASSERT_TRUE (runMessageLoopUntil ([this] { return dialog->getNames().size() == 2; }));
    // The same file was chosen twice, so the second copy takes the free name "Room1" and the first
    // stays as it was.
    EXPECT_EQ (dialog->getNames(), (juce::StringArray { "Room", "Room1" }));
    EXPECT_TRUE (curveFolder().getChildFile ("Room.crv").existsAsFile());
    EXPECT_TRUE (curveFolder().getChildFile ("Room1.crv").existsAsFile());
    EXPECT_EQ (chooserStarts[1], room.getParentDirectory());
    driver->screenshot (artefacts, "mic-correction-curves");

    ASSERT_TRUE (import());
    ASSERT_TRUE (answerAlertWithReturn());
    EXPECT_TRUE (alerted ("MicCurveImportFail"));
    EXPECT_EQ (dialog->getNames().size(), 2);
    EXPECT_FALSE (curveFolder().getChildFile ("Notes.crv").exists());

    // The next import starts where the refused file was; cancelling it changes nothing.
    ASSERT_TRUE (import());
    ASSERT_TRUE (runMessageLoopUntil ([this] { return chooserStarts.size() == 4; }));
    EXPECT_EQ (chooserStarts[3], junk.getParentDirectory());
    EXPECT_EQ (getMicCurveImportFolder(), junk.getParentDirectory());
    // A cancelled import leaves nothing to wait for, so the loop runs for a fixed time to let the
    // empty answer arrive before the names are counted.
    runMessageLoopFor (100);
    EXPECT_EQ (dialog->getNames().size(), 2);
}

TEST_F (CurvesDialogTest, DeletingACurveRemovesItsFileAndTheChannelThatUsedItLosesIt)
{
    // As the program installs the library in the data manager.
    manager().setMicCorrectionFinder (
        [] (const juce::String& name) { return MicCorrectionCurveLibrary::getInstance()->findByName (name); },
        [] { return MicCorrectionCurveLibrary::getInstance()->getNames(); });
    scan ({ deviceWithInputs ("Desk", 1) });
    auto desk = makeSource ("Desk", "Scripted: Desk", { 0 });
    manager().addSource (std::move (desk));
    ASSERT_TRUE (MicCorrectionCurveLibrary::getInstance()->importFile (write ("Room.txt", fourPoints).getFullPathName()));
    ASSERT_TRUE (MicCorrectionCurveLibrary::getInstance()->importFile (write ("Stage.txt", fourPoints).getFullPathName()));
    manager().findSourceByName ("Desk")->setChannelCurveName (0, "Stage");
    // The channel's curve name has to be applied before the store is read below.
    manager().applySources();

    // Reads the store afresh at each call, so the same lambda shows the channel's curve before and
    // after the deletion.
    const auto storedCurve = [this]
    {
        juce::String name;
        store().getValue ({ "Sources", "Source1", "Channels", "Channel1" }, "CalFile", name, {});
        return name;
    };
    ASSERT_EQ (storedCurve(), "Stage");

    open();
    EXPECT_EQ (dialog->getNames(), (juce::StringArray { "Room", "Stage" }));
    // A filler row: nothing to delete, no question.
    auto& list = dialog->getList();
    // The two curves fill rows 0 and 1, so row 4 lies beyond them.
    ASSERT_TRUE (driver->click (dialog->getLocalPoint (&list, list.getRowPosition (4, true).getCentre())));
    ASSERT_TRUE (click ("Delete"));
    // Shows that no question appears, which only a fixed wait can do.
    runMessageLoopFor (200);
    EXPECT_EQ (findAlertWindow(), nullptr);

    // Row 1 is "Stage", the curve the channel uses; "Room" in row 0 must survive.
    ASSERT_TRUE (driver->click (dialog->getLocalPoint (&list, list.getRowPosition (1, true).getCentre())));
    // The selection has to arrive before "Delete" is clicked, as that acts on the selected row.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return list.getSelectedRow() == 1; }));
    ASSERT_TRUE (driver->clickUntil (*findNamed<juce::Button> (*dialog, "Delete"), [] { return findAlertWindow() != nullptr; }));
    ASSERT_TRUE (answerAlertWithReturn());   // "Yes"
    ASSERT_TRUE (runMessageLoopUntil ([this] { return dialog->getNames() == juce::StringArray { "Room" }; }));
    EXPECT_FALSE (curveFolder().getChildFile ("Stage.crv").exists());
    EXPECT_TRUE (curveFolder().getChildFile ("Room.crv").existsAsFile());
    // The stored configuration has changed too, with no further applySources() call from the test.
    EXPECT_EQ (storedCurve(), "None");
}

// The File menu's "Import" > "Mic Correction Curve..." imports through the same chooser and
// leaves the folder for the dialog's next "Import".
TEST_F (CurvesDialogTest, TheFileMenusImportSharesTheDialogsFolder)
{
    const auto room = write ("Measured/Room.txt", fourPoints);
    const auto other = write ("Other/Desk.txt", fourPoints);
    answers = { room, other };
    // Runs with no dialog open and takes the first answer, "Room.txt".
    importMicCorrectionCurve();
    ASSERT_TRUE (runMessageLoopUntil ([this] { return curveFolder().getChildFile ("Room.crv").existsAsFile(); }));
    EXPECT_EQ (chooserTitle, "Import Mic Correction Curve");
    EXPECT_EQ (getMicCurveImportFolder(), room.getParentDirectory());

    open();
    // The dialog is opened after the menu's import and so lists its curve from the start.
    EXPECT_EQ (dialog->getNames(), juce::StringArray { "Room" });
    ASSERT_TRUE (import());
    // Entry 0 came from the menu and entry 1 from the dialog, which starts in the folder the
    // menu's import left.
    EXPECT_EQ (chooserStarts[1], room.getParentDirectory());
    ASSERT_TRUE (runMessageLoopUntil ([this] { return dialog->getNames().size() == 2; }));
}
}
}
