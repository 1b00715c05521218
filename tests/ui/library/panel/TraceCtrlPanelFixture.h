#pragma once

#include "PanelFixture.h"
#include "ScopedEnvironment.h"

#include "app/ApplicationCommands.h"
#include "app/Localiser.h"
#include "ui/library/CTraceCtrlPanel.h"

#include <cstdlib>

/** The spectrum trace control panel over a trace library in a fresh HOME ("<home>/Lib" with
    both kind folders and their "Session Data"), in a window of its own on the test display;
    deletions go to "<home>/.local/share/Trash". */
class TraceCtrlPanelFixture : public PanelFixture
{
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        if (IsSkipped())
            return;
        library.getChildFile ("Transfer Function/Session Data").createDirectory();
        models.traces->setProperties ({ ITraceDirectoryModel::spectrumSessionPath, ITraceDirectoryModel::responseSessionPath },
                                      { session.getFullPathName(), library.getChildFile ("Transfer Function/Session Data").getFullPathName() });
        trash = home.getHome().getChildFile (".local/share/Trash");
    }

    void TearDown() override
    {
        closeAlerts();
        // A drag's image lives on a little after the drop and refers to its tree.
        if (tracePanel != nullptr)
        {
            vantor::test::runMessageLoopUntil ([this] { return ! sessionTree().isDragAndDropActive() && ! libraryTree().isDragAndDropActive(); });
            vantor::test::runMessageLoopFor (300);   // its window goes after the drag has ended
        }
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        vantor::test::runMessageLoopFor (50);
        PanelFixture::TearDown();
        deleteApplicationCommandManager();
    }

    void openTracePanel (int width = 300, int height = 520)
    {
        tracePanel = new CTraceCtrlPanel ("Spectrum", 1);
        tracePanel->setIconFactory (&icons);
        tracePanel->setModel (models.traces);
        tracePanel->setModel (models.view);
        tracePanel->setSize (width, height);

        window = std::make_unique<juce::DocumentWindow> ("Trace Control Panel", juce::Colours::darkgrey, 0);
        window->setUsingNativeTitleBar (false);
        window->setContentOwned (tracePanel, true);
        window->setTopLeftPosition (40, 40);
        window->setVisible (true);
        window->addToDesktop();
        driver = std::make_unique<vantor::test::XDriver> (*window);
        ASSERT_TRUE (vantor::test::runMessageLoopUntil ([this] { return window->isShowing(); }));
        ASSERT_TRUE (driver->focus());
    }

    TraceTreeView& sessionTree() { return tracePanel->getLibraryComponent().getSessionTree(); }
    TraceTreeView& libraryTree() { return tracePanel->getLibraryComponent().getLibraryTree(); }

    /** The alert on the screen now and its text, or empty. */
    static juce::String alertText()
    {
        auto* alert = vantor::test::findAlertWindow();
        return alert != nullptr && alert->isShowing() ? alert->getDescription().fromFirstOccurrenceOf (alert->getName() + ". ", false, false) : juce::String();
    }

    /** Where the row of that name is hit (as the tree finds rows under the mouse): its middle,
        moved by dy, 60 pixels into the row. */
    juce::Point<int> hitPoint (TraceTreeView& tree, const juce::String& name, int dy)
    {
        // Rows that just appeared get their components when the tree next lays itself out.
        int first = -1, last = -1;
        vantor::test::runMessageLoopUntil ([&]
        {
            first = last = -1;
            for (int y = 0; y < tree.getHeight(); ++y)
                if (auto* item = dynamic_cast<TraceTreeViewItem*> (tree.getItemAt (y)); item != nullptr && item->getFileName() == name)
                    last = y, first = first < 0 ? y : first;
            return first >= 0;
        });
        if (first < 0)
        {
            ADD_FAILURE() << "no row " << name;
            return {};
        }
        auto* item = tree.getItemAt (first);
        return window->getLocalPoint (&tree, juce::Point<int> (item->getItemPosition (true).getX() + 60, (first + last) / 2 + dy));
    }

    /** Clicks the alert's button of that text with the mouse. */
    static bool clickAlertButton (const juce::String& text)
    {
        auto* alert = vantor::test::findAlertWindow();
        if (alert == nullptr || alert->getPeer() == nullptr)
            return false;
        for (auto* child : alert->getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
                return vantor::test::XDriver (*alert).click (*button);
        return false;
    }

    /** The items of the open menu, top to bottom, inactive ones too. */
    static juce::Array<juce::Component*> menuItems()
    {
        juce::Array<juce::Component*> items;
        auto* menu = juce::Component::getCurrentlyModalComponent();
        if (menu == nullptr)
            return items;
        for (auto* child : menu->getChildren())
            if (child->isVisible() && child->getHeight() > 0)
                items.add (child);
        std::sort (items.begin(), items.end(), [] (auto* a, auto* b) { return a->getY() < b->getY(); });
        return items;
    }

    /** The texts of the open menu's items as a screen reader reads them, inactive ones (that
        cannot be pressed) with a leading "-". */
    static juce::StringArray menuTexts()
    {
        juce::StringArray texts;
        for (auto* item : menuItems())
            if (auto* handler = item->getAccessibilityHandler())
                texts.add ((handler->getActions().contains (juce::AccessibilityActionType::press) ? "" : "-") + handler->getTitle());
        return texts;
    }

    /** Clicks the open menu's item of that text. */
    static bool clickMenuItem (const juce::String& text)
    {
        auto* menu = juce::Component::getCurrentlyModalComponent();
        if (menu == nullptr || menu->getPeer() == nullptr)
            return false;
        juce::Component* target = nullptr;
        for (auto* item : menuItems())
            if (auto* handler = item->getAccessibilityHandler(); handler != nullptr && handler->getTitle() == text)
                target = item;
        if (target == nullptr)
            return false;
        // A click that reaches the menu's window before X has mapped it is lost: again then.
        // The item chosen may open a modal window of its own, so the menu's going counts.
        juce::Component::SafePointer<juce::Component> shownMenu (menu), item (target);
        const auto menuGone = [&] { return shownMenu == nullptr || juce::Component::getCurrentlyModalComponent() != shownMenu.getComponent(); };
        return vantor::test::runMessageLoopUntil ([&]
        {
            if (menuGone())
                return true;
            vantor::test::XDriver (*shownMenu).click (*item);
            return vantor::test::runMessageLoopUntil (menuGone, 500);
        });
    }

    static void closeAlerts()
    {
        while (auto* alert = vantor::test::findAlertWindow())
        {
            alert->exitModalState (0);
            delete alert;
        }
    }

    /** Selects the row as a user does: a click on its name (again while the tree still lays
        out rows that just appeared). */
    bool clickRow (TraceTreeView& tree, const juce::String& name)
    {
        auto selected = [&] { return tree.getSelectedFiles().size() == 1 && juce::File (tree.getSelectedFile (0)).getFileName() == name; };
        return vantor::test::runMessageLoopUntil ([&] { return selected() || (driver->click (hitPoint (tree, name, 0))
                                                                              && vantor::test::runMessageLoopUntil (selected, 500)); });
    }

    /** The trash's information file of an item trashed under that name. */
    juce::String trashInfo (const juce::String& trashName) const
    {
        return trash.getChildFile ("info/" + trashName + ".trashinfo").loadFileAsString();
    }

    ScopedEnvironment dataHome { "XDG_DATA_HOME", {} };
    juce::File trash;
    CTraceCtrlPanel* tracePanel = nullptr;
};
