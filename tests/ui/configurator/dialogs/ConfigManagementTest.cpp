// "Config Management" as a user keeps named set-ups ("Stage A") in the configuration folder:
// saved, refused names, renamed (also to another letter case), copied, recalled and deleted,
// each checked on disk; names typed never make a file outside the folder.

#include "DialogFixture.h"

#include "app/ConfigStore.h"
#include "ui/configurator/ConfigSession.h"

namespace vantor::test
{
namespace
{
/** Notes what the page asks of the application. */
struct RecordingController : ConfiguratorController
{
    void showMeasurementConfig (juce::ModalComponentManager::Callback* completion) override { delete completion; }
    void showIOConfig (juce::ModalComponentManager::Callback* completion) override          { delete completion; }
    void scheduleClearConfiguration() override { calls.add ("clear"); }
    void promptRestoreDefaults() override  { calls.add ("restoreDefaults"); }
    void scheduleRestartInPlace() override { calls.add ("restart"); }
    void storeConfiguration() override
    {
        calls.add ("store");
        ConfigStore::getInstance()->setValue ({ "Global" }, "Stored", "1");
    }
    juce::StringArray calls;
};

class ConfigManagementTest : public ConfigDialogTest
{
protected:
    void SetUp() override
    {
        ConfigDialogTest::SetUp();
        store();   // the working configuration and the pointer file exist, as after a start
    }

    ConfigSession& open()
    {
        showConfigManagementDialog (controller);
        dialog = waitForFront<juce::DialogWindow>();
        EXPECT_NE (dialog, nullptr);
        EXPECT_EQ (dialog->getName(), "Config Management");
        page = dynamic_cast<ConfigSession*> (dialog->getContentComponent());
        driver = &drive (*dialog);
        return *page;
    }

    juce::Button& button (const juce::String& name) { return *findNamed<juce::Button> (*page, name); }

    void selectRow (int row)
    {
        auto& list = page->getList();
        ASSERT_TRUE (driver->click (dialog->getLocalPoint (&list, list.getRowPosition (row, true).getCentre())));
        ASSERT_TRUE (runMessageLoopUntil ([&] { return list.getSelectedRow() == row; }));
    }

    /** The button, and the name dialog in front with the text typed over its name, then the keys
        (xdotool key names separated by spaces). */
    CNewConfigDlg* nameWith (const juce::String& buttonName, const juce::String& text, const juce::String& keys = "Return")
    {
        if (! driver->clickUntil (button (buttonName), [] { return dynamic_cast<CNewConfigDlg*> (juce::Component::getCurrentlyModalComponent()) != nullptr; }))
            return nullptr;
        auto* named = waitForFront<CNewConfigDlg>();
        if (named == nullptr || ! runMessageLoopUntil ([named] { return named->getNameEditor().hasKeyboardFocus (false); }))
            return nullptr;
        auto& nameDriver = drive (*named);
        if (! (nameDriver.key ("ctrl+a") && (text.isEmpty() || nameDriver.type (text))))
            return nullptr;
        for (const auto& key : juce::StringArray::fromTokens (keys, false))
            if (! nameDriver.key (key))
                return nullptr;
        return named;
    }

    /** The page is in front again (the name dialog closed); says what is in front when not. */
    bool frontIsPage()
    {
        if (runMessageLoopUntil ([this] { return juce::Component::getCurrentlyModalComponent() == dialog; }))
            return true;
        auto* front = juce::Component::getCurrentlyModalComponent();
        ADD_FAILURE() << "in front: " << (front != nullptr ? front->getName() : juce::String ("nothing"));
        return false;
    }

    juce::File configFolder() const { return home.getDataFolder().getChildFile ("Config"); }

    /** Every file below the home folder, as paths relative to it. */
    juce::StringArray filesUnderHome() const
    {
        juce::StringArray paths;
        for (const auto& file : home.getHome().findChildFiles (juce::File::findFiles, true))
            paths.add (file.getRelativePathFrom (home.getHome()));
        paths.sort (false);
        return paths;
    }

    RecordingController controller;
    juce::DialogWindow* dialog = nullptr;
    ConfigSession* page = nullptr;
    XDriver* driver = nullptr;
};

TEST_F (ConfigManagementTest, WithNothingStoredRowZeroIsSelectedRecallDoesNothingAndCopyAndRenameFail)
{
    // Neither the working file nor the pointer file nor a file that is no configuration.
    configFolder().getChildFile ("Notes.xml").replaceWithText ("<Notes/>");
    open();
    EXPECT_TRUE (page->getStoredNames().isEmpty());
    EXPECT_EQ (page->getList().getSelectedRow(), 0);
    EXPECT_TRUE (button ("Recall").isEnabled());
    driver->screenshot (artefacts, "config-management-empty");

    ASSERT_TRUE (driver->clickUntil (button ("Recall"), [] { return findAlertWindow() != nullptr; }));
    ASSERT_TRUE (answerAlertWithReturn());   // "Yes": there is nothing to recall
    runMessageLoopFor (200);
    EXPECT_FALSE (controller.calls.contains ("restart"));
    EXPECT_EQ (findAlertWindow(), nullptr);

    ASSERT_NE (nameWith ("Copy", "Copied"), nullptr);
    ASSERT_TRUE (answerAlertWithReturn());
    EXPECT_TRUE (alerted ("ConfigOpFail"));
    now += 5000;
    ASSERT_TRUE (frontIsPage());
    ASSERT_NE (nameWith ("Rename", "Renamed"), nullptr);
    ASSERT_TRUE (answerAlertWithReturn());
    EXPECT_FALSE (configFolder().getChildFile ("Copied.xml").exists());
    EXPECT_FALSE (configFolder().getChildFile ("Renamed.xml").exists());

    ASSERT_TRUE (frontIsPage());
    ASSERT_TRUE (driver->clickUntil (button ("Restore Defaults"), [this] { return controller.calls.contains ("restoreDefaults"); }));
}

TEST_F (ConfigManagementTest, SaveAsStoresTheCurrentStateAndRefusesReservedAndAsksForExistingNames)
{
    open();
    ASSERT_NE (nameWith ("Save As", "  Stage A "), nullptr);
    ASSERT_TRUE (frontIsPage());
    const auto stored = configFolder().getChildFile ("Stage A.xml");
    ASSERT_TRUE (stored.existsAsFile());
    const auto document = juce::parseXML (stored);
    ASSERT_NE (document, nullptr);
    EXPECT_TRUE (document->hasTagName ("Root"));
    auto* info = document->getChildByName ("Vantor-Config") != nullptr ? document->getChildByName ("Vantor-Config")->getChildByName ("Info") : nullptr;
    ASSERT_NE (info, nullptr);
    EXPECT_NE (info->getChildByName ("ConfigVersion"), nullptr);
    EXPECT_EQ (controller.calls, juce::StringArray { "store" });
    EXPECT_TRUE (stored.loadFileAsString().contains ("<Stored>1</Stored>"));   // the state stored first
    EXPECT_EQ (page->getStoredNames(), juce::StringArray { "Stage A" });
    ASSERT_TRUE (runMessageLoopUntil ([] { return findWindowTitled ("New Configuration").isEmpty(); }));
    dialog->repaint();
    runMessageLoopFor (300);   // the page paints where the name dialog was
    screenshotOfWindow ("root", artefacts, "config-management");

    // A reserved name in any case: a bubble, the dialog stays.
    auto* named = nameWith ("Save As", "vantorconfig");
    ASSERT_NE (named, nullptr);
    EXPECT_TRUE (runMessageLoopUntil ([] { return bubbleShows (CNewConfigDlg::reservedNameText); }));
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), named);
    named->repaint();
    runMessageLoopFor (300);   // the bubble paints
    screenshotOfWindow ("root", artefacts, "new-configuration-reserved");

    // Another case of a stored name asks; "No" keeps the dialog, "Yes" replaces the file.
    ASSERT_TRUE (drivers.back()->key ("ctrl+a") && drivers.back()->type ("stage a") && drivers.back()->key ("Return"));
    ASSERT_TRUE (runMessageLoopUntil ([] { return findAlertWindow() != nullptr; }));
    EXPECT_TRUE (lookAndFeel.alerts[lookAndFeel.alerts.size() - 1].contains (Localiser::getInstance()->getQuestionText ("ConfigExistingName")));
    {
        XDriver question (*findAlertWindow());
        ASSERT_TRUE (question.focus() && question.key ("Escape"));   // "No"
    }
    ASSERT_TRUE (runMessageLoopUntil ([named] { return juce::Component::getCurrentlyModalComponent() == named; }));
    ASSERT_TRUE (drivers.back()->focus() && drivers.back()->key ("Return"));
    ASSERT_TRUE (answerAlertWithReturn());   // "Yes"
    ASSERT_TRUE (frontIsPage());
    EXPECT_EQ (controller.calls.size(), 2);
    EXPECT_EQ (page->getStoredNames(), juce::StringArray { "Stage A" });
    EXPECT_TRUE (stored.existsAsFile());
}

TEST_F (ConfigManagementTest, RenamingToAnotherCaseKeepsTheFileAndNamesNeverLeaveTheFolder)
{
    ASSERT_TRUE (store().saveAs ("Stage A", false));
    const auto content = configFolder().getChildFile ("Stage A.xml").loadFileAsString();
    open();
    ASSERT_EQ (page->getStoredNames(), juce::StringArray { "Stage A" });

    // The rename dialog starts with the name selected.
    ASSERT_NE (nameWith ("Rename", "stage a"), nullptr);
    ASSERT_TRUE (frontIsPage());
    EXPECT_EQ (page->getStoredNames(), juce::StringArray { "stage a" });
    EXPECT_EQ (configFolder().getChildFile ("stage a.xml").loadFileAsString(), content);
    EXPECT_FALSE (configFolder().getChildFile ("Stage A.xml").exists());

    ASSERT_NE (nameWith ("Rename", "Stage B"), nullptr);
    ASSERT_TRUE (frontIsPage());
    EXPECT_EQ (page->getStoredNames(), juce::StringArray { "Stage B" });
    EXPECT_EQ (configFolder().getChildFile ("Stage B.xml").loadFileAsString(), content);

    // Separators never get into a name, nor the dots it begins with (a hidden file no list
    // shows again); a dot left in front by a deletion is refused.
    const auto before = filesUnderHome();
    juce::SystemClipboard::copyTextToClipboard ("../../Evil");
    ASSERT_NE (nameWith ("Copy", {}, "ctrl+v Return"), nullptr);
    ASSERT_TRUE (frontIsPage());
    auto* named = nameWith ("Copy", "x.hidden", "Home Delete Return");
    ASSERT_NE (named, nullptr);
    EXPECT_TRUE (runMessageLoopUntil ([] { return bubbleShows (CNewConfigDlg::unusableNameText); }));
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), named);
    ASSERT_TRUE (drivers.back()->key ("Escape"));
    ASSERT_TRUE (frontIsPage());
    auto after = filesUnderHome();
    after.removeString ("Documents/Vantor v8/Config/Evil.xml");
    EXPECT_EQ (after, before);
    EXPECT_TRUE (configFolder().getChildFile ("Evil.xml").existsAsFile());
}

TEST_F (ConfigManagementTest, RecallPutsTheStoredFileInPlaceAndAsksForARestartAndDeleteRemovesIt)
{
    store().setValue ({ "Global" }, "Marker", "Stage B");
    ASSERT_TRUE (store().saveAs ("Stage B", false));
    ASSERT_TRUE (store().saveAs ("Stage C", false));
    store().setValue ({ "Global" }, "Marker", "working");
    ASSERT_TRUE (store().save());
    open();
    auto names = page->getStoredNames();
    names.sort (false);
    ASSERT_EQ (names, (juce::StringArray { "Stage B", "Stage C" }));
    const int stageB = page->getStoredNames().indexOf ("Stage B");

    selectRow (stageB);
    ASSERT_TRUE (driver->clickUntil (button ("Recall"), [] { return findAlertWindow() != nullptr; }));
    ASSERT_TRUE (answerAlertWithReturn());   // "Yes"
    ASSERT_TRUE (runMessageLoopUntil ([this] { return controller.calls.contains ("restart"); }));
    EXPECT_EQ (store().getWorkingFile().loadFileAsString(), configFolder().getChildFile ("Stage B.xml").loadFileAsString());

    // A file gone behind the page's back cannot be recalled.
    const int stageC = page->getStoredNames().indexOf ("Stage C");
    configFolder().getChildFile ("Stage C.xml").deleteFile();
    selectRow (stageC);
    ASSERT_TRUE (driver->clickUntil (button ("Recall"), [] { return findAlertWindow() != nullptr; }));
    ASSERT_TRUE (answerAlertWithReturn());
    ASSERT_TRUE (answerAlertWithReturn());
    EXPECT_TRUE (alerted ("ConfigLoadFail"));
    EXPECT_EQ (controller.calls.size(), 1);

    selectRow (stageB);
    ASSERT_TRUE (driver->clickUntil (button ("Delete"), [] { return findAlertWindow() != nullptr; }));
    ASSERT_TRUE (answerAlertWithReturn());   // "Yes"
    ASSERT_TRUE (runMessageLoopUntil ([this] { return ! page->getStoredNames().contains ("Stage B"); }));
    EXPECT_FALSE (configFolder().getChildFile ("Stage B.xml").exists());

    ASSERT_TRUE (driver->clickUntil (button ("OK"), [] { return juce::Component::getCurrentlyModalComponent() == nullptr; }));
}
}
}
