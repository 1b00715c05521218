#pragma once

#include "TestSupport.h"
#include "XDriver.h"

#include "app/ApplicationCommands.h"
#include "app/CColorPool.h"
#include "app/ConfigStore.h"
#include "app/Localiser.h"
#include "data/CDataMgr.h"
#include "graph/CGraphMgr.h"
#include "traces/TargetCurveLibrary.h"
#include "traces/WeightingCurveLibrary.h"

#include <gtest/gtest.h>

/** A fresh HOME whose data folder holds the curve libraries of the test, the localised texts
    of the program, alerts shown in the framework's windows (recorded by the look-and-feel),
    and helpers that drive a dialog with real X input. */
class CurveDialogFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! vantor::test::canDriveDisplay())
            GTEST_SKIP() << "needs the test command's display and xdotool";
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
        Localiser::setInstance (new Localiser());
        ASSERT_TRUE (Localiser::getInstance()->loadFile (juce::File (VANTOR_RESOURCES_DIR).getChildFile ("localization.xml")));
        targetFolder = home.getDataFolder().getChildFile (TargetCurveLibrary::folderName);
        weightingFolder = home.getDataFolder().getChildFile (WeightingCurveLibrary::folderName);
        // No factory curves: the folder beside this test program is not the program's.
        TargetCurveLibrary::setInstance (new TargetCurveLibrary (targetFolder, home.getHome().getChildFile ("no-factory")));
        WeightingCurveLibrary::setInstance (new WeightingCurveLibrary (weightingFolder));
    }

    void TearDown() override
    {
        vantor::test::XDriver::xdotool ({ "mouseup", "1", "keyup", "shift", "keyup", "ctrl" });
        juce::PopupMenu::dismissAllActiveMenus();
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        vantor::test::runMessageLoopUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; });
        vantor::test::runMessageLoopFor (50);   // dismissed dialogs are deleted asynchronously
        CGraphMgr::deleteInstance();
        CDataMgr::deleteInstance();
        TargetCurveLibrary::setInstance (nullptr);
        WeightingCurveLibrary::setInstance (nullptr);
        Localiser::setInstance (new Localiser());
        CColorPool::deleteInstance();
        ConfigStore::deleteInstance();
        deleteApplicationCommandManager();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    static juce::File artefacts() { return juce::File (VANTOR_DIALOG_ARTEFACTS_DIR); }

    /** The component of that id inside the window, depth first. */
    static juce::Component* find (juce::Component& root, const juce::String& id)
    {
        for (auto* child : root.getChildren())
        {
            if (child->getComponentID() == id)
                return child;
            if (auto* found = find (*child, id))
                return found;
        }
        return nullptr;
    }

    template <typename Type>
    static Type* findOfType (juce::Component& root)
    {
        for (auto* child : root.getChildren())
        {
            if (auto* found = dynamic_cast<Type*> (child); found != nullptr && found->isShowing())
                return found;
            if (auto* deeper = findOfType<Type> (*child))
                return deeper;
        }
        return nullptr;
    }

    /** Puts the dialog's window under X control and gives it the focus. */
    void drive (juce::Component& dialog)
    {
        ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&] { return dialog.isShowing(); }));
        driver = std::make_unique<vantor::test::XDriver> (dialog);
        // The framework gives a modal dialog its own focus at once; typed keys need X's too.
        ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&]
        {
            vantor::test::XDriver::xdotool ({ "windowfocus", "--sync", driver->getWindowId() }, 2000);
            return vantor::test::runMessageLoopUntil ([&] { return dialog.getPeer() != nullptr && dialog.getPeer()->isFocused(); }, 1000);
        }, 10000));
    }

    /** Clicks the dialog's button of that id with the mouse. */
    void clickButton (juce::Component& dialog, const juce::String& id)
    {
        auto* button = find (dialog, id);
        ASSERT_NE (button, nullptr) << id.toStdString();
        ASSERT_TRUE (driver->click (*button));
    }

    /** The alert on the screen, once it is there; null when none came within the time. */
    static juce::AlertWindow* waitForAlert (int timeoutMs = 5000)
    {
        vantor::test::runMessageLoopUntil ([] { auto* a = vantor::test::findAlertWindow(); return a != nullptr && a->isShowing(); }, timeoutMs);
        auto* alert = vantor::test::findAlertWindow();
        return alert != nullptr && alert->isShowing() ? alert : nullptr;
    }

    /** Clicks the alert's button of that text and waits until the alert has gone. */
    static bool answerAlert (const juce::String& buttonText)
    {
        auto* alert = waitForAlert();
        if (alert == nullptr)
            return false;
        juce::Component::SafePointer<juce::AlertWindow> safe (alert);
        for (auto* child : alert->getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == buttonText)
            {
                vantor::test::XDriver alertDriver (*alert);
                alertDriver.focus();
                // A click that X delivers before the alert is mapped is lost: again then.
                return vantor::test::runMessageLoopUntil ([&]
                {
                    if (safe == nullptr || ! safe->isShowing())
                        return true;
                    alertDriver.click (*button);
                    return vantor::test::runMessageLoopUntil ([&] { return safe == nullptr || ! safe->isShowing(); }, 1000);
                }, 10000);
            }
        return false;
    }

    /** The message of every alert shown so far, in order. */
    juce::StringArray alertMessages() const
    {
        juce::StringArray messages;
        for (const auto& alert : lookAndFeel.alerts)
            messages.add (alert.fromFirstOccurrenceOf ("|", false, false).upToLastOccurrenceOf ("|", false, false));
        return messages;
    }

    static juce::String text (const juce::String& key) { return Localiser::getInstance()->getText (key); }

    /** Chooses a file in the framework's chooser as a user does: the path typed, Return to
        take it, Return to open it. */
    void chooseTypedPath (const juce::String& path)
    {
        ASSERT_TRUE (vantor::test::runMessageLoopUntil ([] { return findChooser() != nullptr; }));
        auto* chooser = findChooser();
        vantor::test::XDriver chooserDriver (*chooser);
        raise (chooserDriver);
        ASSERT_TRUE (chooserDriver.focus());
        auto* browser = findOfType<juce::FileBrowserComponent> (*chooser);
        ASSERT_NE (browser, nullptr);
        juce::TextEditor* fileBox = nullptr;
        for (auto* child : browser->getChildren())
            if (auto* editor = dynamic_cast<juce::TextEditor*> (child); editor != nullptr && editor->isShowing())
                fileBox = editor;
        ASSERT_NE (fileBox, nullptr);
        // Typed again when a key went astray while the chooser settled.
        ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&]
        {
            raise (chooserDriver);
            chooserDriver.click (*fileBox);
            chooserDriver.key ("ctrl+a");
            chooserDriver.type (path);
            return vantor::test::runMessageLoopUntil ([&] { return fileBox->getText() == path; }, 1000);
        }, 30000));
        chooserDriver.screenshot (artefacts(), "chooser-typed");
        ASSERT_TRUE (chooserDriver.key ("Return"));
        juce::Component::SafePointer<juce::Component> safe (chooser);
        ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&]
        {
            if (safe == nullptr || ! safe->isShowing())
                return true;
            chooserDriver.key ("Return");
            return vantor::test::runMessageLoopUntil ([&] { return safe == nullptr || ! safe->isShowing(); }, 2000);
        }, 15000));
    }

    /** A screenshot of the window once it has been drawn again and two shots in a row agree
        (X shows a closed alert's pixels until the window below has repainted). */
    static juce::Image settledShot (juce::Component& window, const juce::String& name)
    {
        vantor::test::XDriver shooter (window);
        window.repaint();
        juce::Image last;
        juce::Image shot;
        vantor::test::runMessageLoopUntil ([&]
        {
            shot = shooter.screenshot (artefacts(), name);
            const bool same = shot.isValid() && last.isValid() && shot.getBounds() == last.getBounds() && samePixels (shot, last);
            last = shot;
            return same;
        }, 5000);
        return shot;
    }

    static bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    }

    /** Puts the window on top. Without a window manager the framework's way of ordering its
        modal windows leaves the older one above (its restack puts the window it sends behind
        in front), where a desktop's window manager would raise the newest. */
    static void raise (vantor::test::XDriver& window)
    {
        vantor::test::XDriver::xdotool ({ "windowraise", window.getWindowId() });
    }

    /** The framework's file chooser window on the screen, or null. */
    static juce::FileChooserDialogBox* findChooser()
    {
        auto* modal = juce::Component::getCurrentlyModalComponent();
        auto* box = modal != nullptr ? dynamic_cast<juce::FileChooserDialogBox*> (modal->getTopLevelComponent()) : nullptr;
        return box != nullptr && box->isShowing() ? box : nullptr;
    }

    /** Every file under the folder, as paths relative to it, sorted. */
    static juce::StringArray filesUnder (const juce::File& folder)
    {
        juce::StringArray paths;
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, true))
            paths.add (f.getRelativePathFrom (folder));
        paths.sort (false);
        return paths;
    }

    static juce::String bytesOf (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes.toString();
    }

    static juce::File write (const juce::File& file, const juce::String& content)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithText (content, false, false, nullptr);
        return file;
    }

    vantor::test::RecordingLookAndFeel lookAndFeel;
    vantor::test::ScopedFreshHome home;
    juce::File targetFolder, weightingFolder;
    std::unique_ptr<vantor::test::XDriver> driver;
};
