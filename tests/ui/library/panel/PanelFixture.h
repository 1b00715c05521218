#pragma once

#include "TestSupport.h"
#include "TraceFileHeader.h"
#include "XDriver.h"

#include "app/CLookAndFeel.h"
#include "app/ColorSchemeController.h"
#include "ui/library/DataLibrary.h"
#include "ui/library/NoDataItem.h"
#include "ui/library/TraceDirectoryModel.h"
#include "ui/widgets/IconFactory.h"
#include "ui/widgets/ViewModel.h"

#include <juce_gui_extra/juce_gui_extra.h>

using vantor::test::writeTraceHeader;

/** The model tree a main window hands its panels: the trace library and the view switches. */
class PanelModels : public IDataModel
{
public:
    PanelModels()
    {
        addChildModel (traces = new TraceDirectoryModel());
        addChildModel (view = new ViewModel());
    }
    int getProperty (const juce::var&, juce::var&) override { return notHandled; }
    int setProperty (const juce::var&, const juce::var&) override { return notHandled; }

    TraceDirectoryModel* traces = nullptr;
    ViewModel* view = nullptr;
};

/** What the trace control panel would hear. */
struct PanelEvents : IDataLibrary::Listener
{
    void itemRenamed (const juce::File& newFile, const juce::File& oldFile) override
    {
        renames.add (newFile.getFullPathName() + "<" + oldFile.getFullPathName());
    }
    void contextMenuRequested() override                    { ++menus; }
    void selectionChanged() override                        { ++selections; }
    void sessionFolderChanged (const juce::String& path) override { sessionFolders.add (path); }
    void sessionIconDoubleClicked() override                { ++iconDoubleClicks; }
    bool canDeselectFor (juce::Component*) override         { return true; }

    juce::StringArray renames, sessionFolders;
    int menus = 0, selections = 0, iconDoubleClicks = 0;
};

/** The bubbles shown now: windows of their own on the desktop. */
inline juce::Array<juce::BubbleMessageComponent*> shownBubbles()
{
    juce::Array<juce::BubbleMessageComponent*> bubbles;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* bubble = dynamic_cast<juce::BubbleMessageComponent*> (desktop.getComponent (i)); bubble != nullptr && bubble->isVisible())
            bubbles.add (bubble);
    return bubbles;
}

/** Their texts, as a screen reader would read them. */
inline juce::StringArray shownBubbleTexts()
{
    juce::StringArray texts;
    for (auto* bubble : shownBubbles())
        texts.add (bubble->getTitle());
    return texts;
}

/** A trace library in a fresh HOME ("<home>/Lib/Spectrum" with its "Session Data"), and the
    real data library panel over it in a window of its own on the test display. */
class PanelFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! vantor::test::canDriveDisplay())
            GTEST_SKIP() << "needs the display and xdotool that scripts/test.sh provides";
        // The program's look-and-feel with its colour scheme (the separator colour 0x630).
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
        library = home.getHome().getChildFile ("Lib");
        spectrum = library.getChildFile ("Spectrum");
        session = spectrum.getChildFile ("Session Data");
        session.createDirectory();
        library.getChildFile ("Transfer Function").createDirectory();
        models.traces->setProperty (ITraceDirectoryModel::traceSearchPath, library.getFullPathName());
    }

    void TearDown() override
    {
        for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
            if (auto* bubble = dynamic_cast<juce::BubbleMessageComponent*> (juce::Desktop::getInstance().getComponent (i)))
                delete bubble;
        driver.reset();
        window.reset();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    /** Shows the panel as the trace control panel sets it up. */
    void openPanel (int width = 320, int height = 480)
    {
        panel = new DataLibrary (1);
        panel->setListener (&events);
        panel->setIconFactory (&icons);
        // As the trace control panel does: the trace library, then the window's other models.
        panel->setModel (models.traces);
        panel->setModel (models.view);
        panel->setLibraryFolder (spectrum.getFullPathName());
        panel->setSessionFolder (session.getFullPathName());
        panel->setSize (width, height);

        window = std::make_unique<juce::DocumentWindow> ("Data Library", juce::Colours::darkgrey, 0);
        window->setUsingNativeTitleBar (false);
        window->setContentOwned (panel, true);
        window->setTopLeftPosition (40, 40);
        window->setVisible (true);
        window->addToDesktop();
        driver = std::make_unique<vantor::test::XDriver> (*window);
        ASSERT_TRUE (vantor::test::runMessageLoopUntil ([this] { return window->isShowing(); }));
    }

    /** The texts of the rows the tree shows, top to bottom ("No Data" for its row). */
    static juce::StringArray rowTexts (TraceTreeView& tree)
    {
        juce::StringArray texts;
        for (int i = 0; i < tree.getNumRowsInTree(); ++i)
        {
            auto* item = tree.getItemOnRow (i);
            if (auto* trace = dynamic_cast<TraceTreeViewItem*> (item))
                texts.add (trace->getFileName());
            else if (dynamic_cast<NoDataItem*> (item) != nullptr)
                texts.add ("No Data");
        }
        return texts;
    }

    /** Where a row's name (x inside the row) lies in the window. */
    juce::Point<int> rowPoint (TraceTreeView& tree, const juce::String& fileName, int x)
    {
        for (int i = 0; i < tree.getNumRowsInTree(); ++i)
            if (auto* item = dynamic_cast<TraceTreeViewItem*> (tree.getItemOnRow (i)); item != nullptr && item->getFileName() == fileName)
            {
                auto row = item->getItemPosition (true);
                return window->getLocalPoint (&tree, juce::Point<int> (row.getX() + x, row.getCentreY()));
            }
        ADD_FAILURE() << "no row " << fileName;
        return {};
    }

    bool waitForRows (TraceTreeView& tree, const juce::StringArray& expected, int timeoutMs = 5000)
    {
        return vantor::test::runMessageLoopUntil ([&] { return rowTexts (tree) == expected; }, timeoutMs);
    }

    vantor::test::ScopedFreshHome home;
    CLookAndFeel lookAndFeel;
    ColorSchemeController schemes { lookAndFeel };
    juce::File library, spectrum, session;
    PanelModels models;
    IconFactory icons;
    PanelEvents events;
    DataLibrary* panel = nullptr;
    std::unique_ptr<juce::DocumentWindow> window;
    std::unique_ptr<vantor::test::XDriver> driver;
};
