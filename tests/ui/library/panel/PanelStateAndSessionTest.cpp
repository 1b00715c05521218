// The panel's saved state and its session strip: what comes back after a restore, and how
// renaming the session folder and dropping a folder on the strip behave for the user.

#include "PanelFixture.h"

#include "ui/library/PromptWithOptOut.h"

#include <optional>

using namespace vantor::test;

class PanelState : public PanelFixture
{
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        if (IsSkipped())
            return;
        nested = spectrum.getChildFile ("Folder").getChildFile ("Sub");
        writeTraceHeader (nested.getChildFile ("Deep.srf"), juce::Colours::blue);
        writeTraceHeader (spectrum.getChildFile ("Top.srf"), juce::Colours::red);
    }

    juce::File nested;
};

TEST_F (PanelState, TheStateHoldsBothTreesAndBringsBackAnOpenNestedFolderAndItsSelection)
{
    openPanel();
    auto& tree = panel->getLibraryTree();
    auto deep = nested.getChildFile ("Deep.srf").getFullPathName();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return rowTexts (tree).size() == 2; }));

    // Open the nested folder and select the trace in it, as a user would have left it.
    auto* folder = tree.findItemForFile (spectrum.getChildFile ("Folder").getFullPathName());
    folder->setOpen (true);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return tree.findItemForFile (nested.getFullPathName()) != nullptr; }));
    tree.findItemForFile (nested.getFullPathName())->setOpen (true);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return tree.findItemForFile (deep) != nullptr; }));
    tree.findItemForFile (deep)->setSelected (true, true);

    auto state = panel->getState();
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getTagName(), "DataLibraryState");
    ASSERT_EQ (state->getNumChildElements(), 2);
    EXPECT_EQ (state->getChildElement (0)->getTagName(), "TraceTreeViewState");
    EXPECT_EQ (state->getChildElement (1)->getTagName(), "SessionTreeViewState");
    auto* libraryState = state->getChildElement (0)->getFirstChildElement();
    ASSERT_NE (libraryState, nullptr);
    EXPECT_EQ (libraryState->getStringAttribute ("id"), spectrum.getFullPathName());
    // The selection is written as the framework writes identifiers: each level's full path
    // with its slashes as backslashes.
    auto* selected = libraryState->getChildByName ("SELECTED");
    ASSERT_NE (selected, nullptr);
    EXPECT_EQ (selected->getStringAttribute ("id"), tree.getIdentifierForFile (deep));
    EXPECT_EQ (tree.getIdentifierForFile (deep),
               "/" + spectrum.getFullPathName().replaceCharacter ('/', '\\')
               + "/" + spectrum.getChildFile ("Folder").getFullPathName().replaceCharacter ('/', '\\')
               + "/" + nested.getFullPathName().replaceCharacter ('/', '\\')
               + "/" + juce::String (deep).replaceCharacter ('/', '\\'));
    EXPECT_EQ (tree.getIdentifierForFile ("/etc/passwd"), "");

    // A new panel (the next run) given the state opens the folders as the rows arrive.
    window.reset();
    openPanel();
    auto& restored = panel->getLibraryTree();
    panel->restoreState (state.get());
    ASSERT_TRUE (runMessageLoopUntil ([&] {
        auto* item = restored.findItemForFile (deep);
        return item != nullptr && item->isSelected() && rowTexts (restored).contains ("Deep.srf");
    }));
    auto rows = rowTexts (restored);
    EXPECT_EQ (rows.size(), 4);
    EXPECT_LT (rows.indexOf ("Folder"), rows.indexOf ("Sub"));
    EXPECT_EQ (rows.indexOf ("Sub") + 1, rows.indexOf ("Deep.srf"));
    // Five quiet rounds of 100 ms and the restore is over.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return ! restored.isRestoring(); }, 3000));
}

TEST_F (PanelState, AnotherTagChangesNothingAndARefreshDuringARestoreWaits)
{
    openPanel();
    auto& tree = panel->getLibraryTree();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return rowTexts (tree).size() == 2; }));

    juce::XmlElement other ("SomethingElse");
    other.createNewChildElement ("TraceTreeViewState")->createNewChildElement ("OPEN")->setAttribute ("id", spectrum.getFullPathName());
    panel->restoreState (&other);
    panel->restoreState (nullptr);
    EXPECT_FALSE (tree.isRestoring());
    EXPECT_EQ (rowTexts (tree).size(), 2);

    // A restore runs; a refresh asked meanwhile is carried out 100 ms later, not lost.
    auto state = tree.getOpennessState();
    tree.restoreOpennessState (*state);
    ASSERT_TRUE (tree.isRestoring());
    auto top = spectrum.getChildFile ("Top.srf").getFullPathName();
    auto isTopSelected = [&] { auto* item = tree.findItemForFile (top); return item != nullptr && item->isSelected(); };
    auto asked = juce::Time::getMillisecondCounter();
    tree.refresh (top, false);
    EXPECT_FALSE (isTopSelected());
    // The refresh runs once the restore is over, then selects the file in its own restore.
    EXPECT_TRUE (runMessageLoopUntil (isTopSelected, 3000));
    EXPECT_GE (juce::Time::getMillisecondCounter() - asked, 195u);
}

//==============================================================================
class SessionStrip : public PanelFixture
{
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        if (IsSkipped())
            return;
        other = spectrum.getChildFile ("Other");
        other.createDirectory();
        writeTraceHeader (spectrum.getChildFile ("Loose.srf"), juce::Colours::red);
        openPanel();
        ASSERT_TRUE (runMessageLoopUntil ([&] { return rowTexts (panel->getLibraryTree()).size() == 2; }));
        ASSERT_TRUE (driver->focus());
    }

    /** Double-clicks the session name, types the text and presses Return once the editor shows
        what its file-name filter makes of it (the text itself unless told). */
    void editSessionName (const juce::String& text, std::optional<juce::String> shown = {})
    {
        auto& label = panel->getSessionLabel();
        // On a loaded machine two clicks can arrive too far apart to make a double click:
        // the user would simply double-click again.
        auto editing = [&] { auto* e = label.getLabel().getCurrentTextEditor(); return e != nullptr && e->hasKeyboardFocus (false); };
        for (int attempt = 0; attempt < 3 && ! editing(); ++attempt)
        {
            ASSERT_TRUE (driver->focus());
            ASSERT_TRUE (driver->doubleClick (window->getLocalPoint (&label, juce::Point<int> (80, 11))));
            runMessageLoopUntil (editing, 2000);
        }
        ASSERT_TRUE (editing());
        auto* editor = label.getLabel().getCurrentTextEditor();
        ASSERT_TRUE (driver->key ("ctrl+a"));
        ASSERT_TRUE (driver->type (text));
        const auto expected = shown.value_or (text);
        ASSERT_TRUE (runMessageLoopUntil ([&] { return editor->getText() == expected; })) << editor->getText();
        runMessageLoopFor (100);
        ASSERT_TRUE (driver->key ("Return"));
        ASSERT_TRUE (runMessageLoopUntil ([&] { return label.getLabel().getCurrentTextEditor() == nullptr; }));
    }

    /** The drag of what the library tree has selected, as the framework hands it over. */
    juce::DragAndDropTarget::SourceDetails dragOfSelection()
    {
        return { juce::var ("drag"), &panel->getLibraryTree(), { 10, 10 } };
    }

    void select (const juce::StringArray& names)
    {
        auto& tree = panel->getLibraryTree();
        tree.clearSelectedItems();
        for (auto& name : names)
            tree.findItemForFile (spectrum.getChildFile (name).getFullPathName())->setSelected (true, false);
    }

    PromptWithOptOut* findPrompt()
    {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* prompt = dynamic_cast<PromptWithOptOut*> (juce::Desktop::getInstance().getComponent (i)))
                return prompt;
        return nullptr;
    }

    /** Drops the folder, answers the question with a click on the button, ticking the box
        first when asked; true when the question was asked. */
    bool dropAndAnswer (bool tickOptOut, bool ok, const juce::String& folderName = "Other")
    {
        select ({ folderName });
        auto& label = panel->getSessionLabel();
        label.itemDropped (dragOfSelection());
        if (! runMessageLoopUntil ([&] { return findPrompt() != nullptr && findPrompt()->isShowing(); }, 3000))
            return false;
        auto* prompt = findPrompt();
        EXPECT_EQ (prompt->getName(), "Vantor v8");
        EXPECT_EQ (prompt->getContent().message.getText(), "Do you want to make this folder the new Session folder?");
        EXPECT_EQ (prompt->getWidth(), 390);
        EXPECT_EQ (prompt->getHeight(), 130);
        vantor::test::XDriver promptDriver (*prompt);
        EXPECT_TRUE (promptDriver.focus());
        if (tickOptOut)
        {
            EXPECT_TRUE (promptDriver.click (prompt->getContent().optOut));
            EXPECT_TRUE (runMessageLoopUntil ([&] { return prompt->isOptOutTicked(); }));
            promptDriver.screenshot (juce::File (VANTOR_ARTEFACT_DIR), "sessionPrompt");
        }
        EXPECT_TRUE (promptDriver.click (ok ? prompt->getContent().okButton : prompt->getContent().cancelButton));
        EXPECT_TRUE (runMessageLoopUntil ([&] { return findPrompt() == nullptr; }));
        return true;
    }

    bool promptsForSessionFolder()
    {
        bool ask = false;
        models.traces->getBoolProperty (ITraceDirectoryModel::promptSessionFolder, ask);
        return ask;
    }

    juce::File other;
};

TEST_F (SessionStrip, ARenameOntoAnExistingFolderIsRefusedAndACaseChangeGoesThrough)
{
    editSessionName ("Other");
    EXPECT_TRUE (runMessageLoopUntil ([] { return shownBubbleTexts().contains ("A folder with that name already exists."); }));
    EXPECT_EQ (panel->getSessionLabel().getText(), "Session Data");
    EXPECT_TRUE (events.renames.isEmpty());

    // ".." would move the session folder out of the library: its dots never get in, and the
    // empty name changes nothing.
    editSessionName ("..", juce::String());
    EXPECT_EQ (panel->getSessionLabel().getText(), "Session Data");
    EXPECT_TRUE (events.renames.isEmpty());

    editSessionName ("session data");
    ASSERT_EQ (events.renames.size(), 1);
    EXPECT_EQ (events.renames[0], spectrum.getChildFile ("session data").getFullPathName() + "<" + session.getFullPathName());
    EXPECT_EQ (events.sessionFolders, juce::StringArray (spectrum.getChildFile ("session data").getFullPathName()));

    // Dots that begin the name go as the separators do: no hidden folder the library would
    // never list again.
    editSessionName ("../x", juce::String ("x"));
    ASSERT_EQ (events.renames.size(), 2);
    // (These events move nothing on disk: the session folder is still the old one.)
    EXPECT_EQ (events.renames[1], spectrum.getChildFile ("x").getFullPathName() + "<" + session.getFullPathName());
}

TEST_F (SessionStrip, OnlyOneDraggedFolderIsAcceptedAndTheQuestionCanBeTurnedOff)
{
    auto& label = panel->getSessionLabel();
    select ({ "Other", "Loose.srf" });
    EXPECT_FALSE (label.isInterestedInDragSource (dragOfSelection()));
    select ({ "Loose.srf" });
    EXPECT_FALSE (label.isInterestedInDragSource (dragOfSelection()));
    select ({ "Other" });
    EXPECT_TRUE (label.isInterestedInDragSource (dragOfSelection()));
    label.itemDragEnter (dragOfSelection());
    EXPECT_TRUE (label.isShowingDropIndicator());
    label.itemDragExit (dragOfSelection());
    EXPECT_FALSE (label.isShowingDropIndicator());

    // Ticked and cancelled: nothing changes, the question stays on.
    ASSERT_TRUE (dropAndAnswer (true, false));
    EXPECT_TRUE (promptsForSessionFolder());
    EXPECT_EQ (panel->getSessionFolder(), session.getFullPathName());
    EXPECT_TRUE (events.sessionFolders.isEmpty());

    // Ticked and confirmed: the folder is the session and the question is off.
    ASSERT_TRUE (dropAndAnswer (true, true));
    EXPECT_FALSE (promptsForSessionFolder());
    EXPECT_EQ (panel->getSessionFolder(), other.getFullPathName());
    EXPECT_EQ (panel->getSessionLabel().getText(), "Other");
    EXPECT_EQ (events.sessionFolders, juce::StringArray (other.getFullPathName()));

    // Now a drop acts at once (the old session folder is back in the library tree).
    label.itemDropped ({ juce::var ("drag"), &panel->getSessionTree(), { 10, 10 } });   // nothing selected there
    EXPECT_EQ (events.sessionFolders.size(), 1);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return rowTexts (panel->getLibraryTree()).contains ("Session Data"); }));
    EXPECT_FALSE (dropAndAnswer (false, true, "Session Data"));
    EXPECT_EQ (events.sessionFolders, juce::StringArray (other.getFullPathName(), session.getFullPathName()));
}
