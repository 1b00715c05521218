// Views of a real main window as a user works with them: each tab keeps its plot layout and
// its captured traces across tab switches, the impulse view carries over, the "User Views"
// dialog lists, applies and reorders the presets, and a capture stores the shown layout.

#include "MainWindowFixture.h"
#include "TraceFileHeader.h"

#include "app/ConfigStore.h"
#include "data/CDataMgr.h"
#include "ui/library/TraceDirectoryModel.h"
#include "ui/main/CNewViewDlg.h"
#include "ui/main/CViewMgr.h"
#include "ui/main/CViewsDlg.h"
#include "ui/widgets/ComponentLookup.h"

using namespace vantor::test;

namespace
{
template <typename Type>
Type* shownOnDesktop()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* found = dynamic_cast<Type*> (desktop.getComponent (i)); found != nullptr && found->isShowing())
            return found;
    return nullptr;
}
}

class TabViews : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // A fresh set of presets for every test.
        ConfigStore::getInstance()->removePath ({ CViewMgr::sectionName });
        CViewMgr::deleteInstance();
    }

    void TearDown() override
    {
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        runMessageLoopFor (50);
        MainWindowFixture::TearDown();
        CViewMgr::deleteInstance();
    }

    /** A trace library in the fresh home with one spectrum trace file; the window's data bars use it. */
    juce::File makeLibraryWithTrace (CMainComponent& main)
    {
        library = home.getHome().getChildFile ("Traces");
        const auto session = library.getChildFile ("Spectrum/Session Data");
        session.createDirectory();
        library.getChildFile ("Transfer Function/Session Data").createDirectory();
        traces.setProperties ({ ITraceDirectoryModel::traceSearchPath, ITraceDirectoryModel::spectrumSessionPath },
                              { library.getFullPathName(), session.getFullPathName() });
        main.setModel (&traces);
        const auto file = session.getChildFile ("Reference.srf");
        writeSpectrumTrace (file, juce::Colours::orange);
        return file;
    }

    /** Whether the live graph holds a trace read from that file. */
    bool graphShowsFile (const juce::File& file)
    {
        auto* graph = content().getLiveView()->getGraph();
        for (const auto& id : graph->getTraceNames())
            if (auto trace = graph->findTrace (id); trace != nullptr && trace->getFilePath() == file.getFullPathName())
                return true;
        return false;
    }

    bool clickTab (const juce::String& name)
    {
        auto& bar = *content().getTabBar();
        const int index = bar.getTabNames().indexOf (name);
        return index >= 0 && driver->clickUntil (*bar.getTabButton (index), [&] { return content().getCurrentTabName() == name; });
    }

    /** Waits for the "New View" dialog, types the name into it and presses Return; the
        dialog, or null when none opened. */
    CNewViewDlg* nameNewView (const juce::String& name, const juce::String& shotName)
    {
        CNewViewDlg* dialog = nullptr;
        if (! runMessageLoopUntil ([&] { return (dialog = shownOnDesktop<CNewViewDlg>()) != nullptr; }, 3000))
            return nullptr;
        XDriver typing (*dialog);
        typing.focus();
        auto* editor = findNamed<juce::TextEditor> (*dialog, "TxtName");
        EXPECT_TRUE (runMessageLoopUntil ([&] { return editor->hasKeyboardFocus (false); }, 3000));
        typing.type (name);
        EXPECT_TRUE (runMessageLoopUntil ([&] { return editor->getText() == name; }, 3000)) << editor->getText();
        typing.screenshot (juce::File (VANTOR_ARTEFACT_DIR), shotName);
        typing.key ("Return");
        return dialog;
    }

    /** A point of a component inside the dialog, in the dialog's own coordinates. */
    static juce::Point<int> inDialog (juce::Component& dialog, juce::Component& inner, juce::Point<int> point)
    {
        return dialog.getLocalPoint (&inner, point);
    }

    TraceDirectoryModel traces;
    juce::File library;
};

TEST_F (TabViews, EachTabComesBackWithItsLayoutAndTracesAndTheImpulseViewCarriesOver)
{
    ASSERT_NE (manager().createGroup (CDataMgr::mainWindowName, "Other", {}), nullptr);
    auto& main = openMainWindow();
    const auto first = main.getCurrentTabName();
    const auto file = makeLibraryWithTrace (main);

    // The first tab: a reference trace dropped on the graph, then two plots from a preset.
    main.getLiveView()->traceFileDropped (file.getFullPathName(), juce::Uuid::null());
    ASSERT_TRUE (graphShowsFile (file));
    main.applyView (3); // "RTA/Spectrograph"
    ASSERT_EQ (shownKinds(), std::vector<int> ({ CGraphPlot::spectrumKind, CGraphPlot::spectrographKind }));
    screenshot ("firstTabLayout");

    // Another tab starts with one spectrum plot and no reference; the user picks a transfer layout.
    ASSERT_TRUE (clickTab ("Other"));
    EXPECT_EQ (shownKinds(), std::vector<int> ({ CGraphPlot::spectrumKind }));
    EXPECT_FALSE (graphShowsFile (file));
    ASSERT_TRUE (driver->key ("t"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return shownKinds().size() >= 2; }, 3000));
    const auto transfer = shownKinds();
    screenshot ("otherTabTransfer");

    ASSERT_TRUE (clickTab (first));
    EXPECT_EQ (shownKinds(), std::vector<int> ({ CGraphPlot::spectrumKind, CGraphPlot::spectrographKind }));
    EXPECT_TRUE (runMessageLoopUntil ([&] { return graphShowsFile (file); }, 3000)) << "the reference came back";
    screenshot ("firstTabBack");
    ASSERT_TRUE (clickTab ("Other"));
    EXPECT_EQ (shownKinds(), transfer);

    // The impulse view stays when the user switches tabs in it; the live view then gives the
    // tab its own layout and traces.
    ASSERT_TRUE (driver->key ("i"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return main.isImpulseView(); }, 3000));
    ASSERT_TRUE (clickTab (first));
    EXPECT_TRUE (main.isImpulseView());
    EXPECT_EQ (main.getTabViewCache().getMode(), TabViewCache::impulseMode);
    ASSERT_TRUE (driver->key ("r"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return main.isLiveView(); }, 3000));
    EXPECT_EQ (shownKinds(), std::vector<int> ({ CGraphPlot::spectrumKind, CGraphPlot::spectrographKind }));
    EXPECT_TRUE (runMessageLoopUntil ([&] { return graphShowsFile (file); }, 3000));
    screenshot ("firstTabLiveAgain");
}

TEST_F (TabViews, TheUserViewsDialogListsAppliesAndReordersThePresets)
{
    auto& main = openMainWindow();
    auto* dialog = CViewsDlg::show (main, mainWindow.get());
    ASSERT_TRUE (runMessageLoopUntil ([&] { return dialog->isShowing(); }, 3000));
    XDriver dialogDriver (*dialog);
    dialogDriver.focus();
    screenshot ("behindUserViews");
    dialogDriver.screenshot (juce::File (VANTOR_ARTEFACT_DIR), "userViews");
    auto& table = dialog->getTable();
    EXPECT_EQ (table.getNumRows(), 9);
    EXPECT_EQ (table.getSelectedRow(), 0);

    const auto clickRow = [&] (int row)
    {
        const auto centre = table.getRowPosition (row, true).getCentre();
        return dialogDriver.click (dialog->getLocalPoint (nullptr, table.localPointToGlobal (centre)) )
               && runMessageLoopUntil ([&] { return table.getSelectedRow() == row; }, 3000);
    };
    auto* apply = findNamed<juce::TextButton> (*dialog, "Apply");
    auto* down = findNamed<juce::Button> (*dialog, "Down");
    auto* up = findNamed<juce::Button> (*dialog, "Up");
    ASSERT_TRUE (apply != nullptr && down != nullptr && up != nullptr);

    // Row 3, "RTA/RTA": two spectrum plots.
    ASSERT_TRUE (clickRow (2));
    ASSERT_TRUE (dialogDriver.clickUntil (*apply, [&] { return shownKinds() == std::vector<int> ({ 0, 0 }); }));
    EXPECT_EQ (shownKinds(), std::vector<int> ({ CGraphPlot::spectrumKind, CGraphPlot::spectrumKind }));

    // The last row cannot go down (slot 9 is fixed), the first cannot go up.
    ASSERT_TRUE (clickRow (8));
    EXPECT_FALSE (down->isEnabled());
    EXPECT_TRUE (up->isEnabled());
    ASSERT_TRUE (clickRow (0));
    EXPECT_FALSE (up->isEnabled());

    // Down on row 3 swaps it with row 4 and follows it.
    ASSERT_TRUE (clickRow (2));
    ASSERT_TRUE (dialogDriver.clickUntil (*down, [&] { return table.getSelectedRow() == 3; }));
    EXPECT_EQ (CViewMgr::getInstance()->getViewName (3), "RTA/RTA");
    EXPECT_EQ (CViewMgr::getInstance()->getViewName (2), "RTA/Spectrograph");
    dialogDriver.screenshot (juce::File (VANTOR_ARTEFACT_DIR), "userViewsMoved");

    ASSERT_TRUE (dialogDriver.click (*findNamed<juce::TextButton> (*dialog, "OK")));
    EXPECT_TRUE (runMessageLoopUntil ([] { return shownOnDesktop<CViewsDlg>() == nullptr; }, 3000));
    EXPECT_EQ (CViewMgr::getInstance()->getListener(), nullptr);
}

TEST_F (TabViews, ACaptureStoresTheShownPlotsWithoutTheLiveIRAndRefusesATakenName)
{
    auto& main = openMainWindow();
    // Opens "New View" for the slot and types the name into it; the dialog, or null.
    const auto typeNewView = [&] (int slot, const juce::String& name) -> CNewViewDlg*
    {
        EXPECT_EQ (main.captureView (slot), ViewAdjuster::dialogOpened);
        return nameNewView (name, "newView" + juce::String (slot));
    };

    // Magnitude and phase with the live IR plot: the live IR is not part of a preset.
    ASSERT_TRUE (driver->key ("t"));
    main.setLiveIRVisible (true);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return shownKinds().size() == 3; }, 3000));
    ASSERT_NE (typeNewView (7, "Response"), nullptr);
    EXPECT_TRUE (runMessageLoopUntil ([] { return shownOnDesktop<CNewViewDlg>() == nullptr; }, 3000));
    auto captured = CViewMgr::getInstance()->getView (7);
    ASSERT_NE (captured, nullptr);
    EXPECT_EQ (captured->getMode(), CView::liveMode);
    EXPECT_EQ (captured->getPlotsText(), "3;2");

    // A name already used keeps the dialog open with the alert; Escape stores nothing.
    auto* dialog = typeNewView (8, "Response");
    ASSERT_NE (dialog, nullptr);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return alerts.size() == 1; }, 3000));
    EXPECT_NE (shownOnDesktop<CNewViewDlg>(), nullptr);
    XDriver (*dialog).key ("Escape");
    EXPECT_TRUE (runMessageLoopUntil ([] { return shownOnDesktop<CNewViewDlg>() == nullptr; }, 3000));
    EXPECT_EQ (CViewMgr::getInstance()->getView (8), nullptr);

    // The multi-spectrum layout cannot be captured.
    main.setStandardView (false);
    EXPECT_EQ (main.captureView (1), ViewAdjuster::notStandardLayout);
}

TEST_F (TabViews, ARememberedTabThatIsGoneLeavesTheWindowOnItsFirstTab)
{
    ConfigStore::getInstance()->replaceSection (juce::parseXML (
        "<TabViewCache><HostWindow-1><Name>" + CDataMgr::mainWindowName + "</Name><SelectedTab>Gone</SelectedTab><TabView-1>"
        "<Name>Gone</Name><Mode>0</Mode><StandardView>1</StandardView><DatabarVisible>1</DatabarVisible><DatabarWidth>-1</DatabarWidth>"
        "<DatabarState/><ControlBarVisible>1</ControlBarVisible><SplMeterVisible>1</SplMeterVisible><UserBarVisible>1</UserBarVisible>"
        "<LirVisible>1</LirVisible><LirType>4</LirType><LivePlots>2;3</LivePlots><ImpulsePlots>8</ImpulsePlots></TabView-1>"
        "</HostWindow-1></TabViewCache>"));
    auto& main = openMainWindow ("goneTab");
    EXPECT_EQ (main.getCurrentTabName(), main.getTabBar()->getTabNames()[0]);
    EXPECT_EQ (main.getTabViewCache().getCurrentTabName(), main.getCurrentTabName());
}

TEST_F (TabViews, TheImpulseViewTakesPresetsAndCapturesAndEachTabKeepsItsImpulseLayoutAcrossARestart)
{
    ASSERT_NE (manager().createGroup (CDataMgr::mainWindowName, "Other", {}), nullptr);
    auto* main = &openMainWindow();
    const auto first = main->getCurrentTabName();
    const std::vector<int> irLog { CGraphPlot::impulseMasterKind, CGraphPlot::impulseLogKind };

    // The impulse view shows the overview above the log plot.
    ASSERT_TRUE (driver->keyUntil ("i", [&] { return main->isImpulseView(); }));
    EXPECT_EQ (impulseKinds(), irLog);

    // Three plots from the view block, captured with Ctrl+8 under a name: the preset holds the
    // impulse plots without the overview.
    auto* threePlots = findChildByName (&main->getImpulseView()->getViewControl(), "BtnPlot2");
    ASSERT_NE (threePlots, nullptr);
    ASSERT_TRUE (driver->clickUntil (*threePlots, [&] { return impulseKinds().size() == 3; }));
    const auto three = impulseKinds();
    ASSERT_EQ (three.front(), CGraphPlot::impulseMasterKind);
    ASSERT_TRUE (driver->keyUntil ("ctrl+8", [] { return shownOnDesktop<CNewViewDlg>() != nullptr; }));
    ASSERT_NE (nameNewView ("Decay", "newImpulseView"), nullptr);
    ASSERT_TRUE (runMessageLoopUntil ([] { return shownOnDesktop<CNewViewDlg>() == nullptr; }, 3000));
    auto captured = CViewMgr::getInstance()->getView (7);
    ASSERT_NE (captured, nullptr);
    EXPECT_EQ (captured->getName(), "Decay");
    EXPECT_EQ (captured->getMode(), CView::impulseMode);
    EXPECT_EQ (captured->getPlots(), std::vector<int> (three.begin() + 1, three.end()));

    // "7" applies "IR Log" in the impulse view, "8" the captured preset.
    ASSERT_TRUE (driver->keyUntil ("7", [&] { return impulseKinds() == irLog; }));
    EXPECT_TRUE (main->isImpulseView());
    screenshot ("impulsePresetIRLog");
    ASSERT_TRUE (driver->keyUntil ("8", [&] { return impulseKinds() == three; }));
    screenshot ("impulsePresetCaptured");

    // The other tab is entered with the impulse layout shown; "IR Log" there. Each tab then
    // comes back with its own impulse layout.
    ASSERT_TRUE (clickTab ("Other"));
    EXPECT_TRUE (main->isImpulseView());
    EXPECT_EQ (impulseKinds(), three);
    ASSERT_TRUE (driver->keyUntil ("7", [&] { return impulseKinds() == irLog; }));
    ASSERT_TRUE (clickTab (first));
    EXPECT_EQ (impulseKinds(), three);
    screenshot ("impulseFirstTabBack");
    ASSERT_TRUE (clickTab ("Other"));
    EXPECT_EQ (impulseKinds(), irLog);

    // Closing the window keeps both tabs' impulse layouts; the next window shows the impulse
    // view of the tab left, then the first tab's layout.
    mainWindow.reset();
    auto* store = ConfigStore::getInstance();
    juce::String selected, otherMode, otherPlots, firstPlots;
    store->getValue ({ TabViewCache::sectionName, "HostWindow-1" }, "SelectedTab", selected, {});
    EXPECT_EQ (selected, "Other");
    juce::StringArray records;
    store->getChildNames ({ TabViewCache::sectionName, "HostWindow-1" }, records);
    for (const auto& record : records)
    {
        juce::String name;
        store->getValue ({ TabViewCache::sectionName, "HostWindow-1", record }, "Name", name, {});
        if (name == "Other")
        {
            store->getValue ({ TabViewCache::sectionName, "HostWindow-1", record }, "Mode", otherMode, {});
            store->getValue ({ TabViewCache::sectionName, "HostWindow-1", record }, "ImpulsePlots", otherPlots, {});
        }
        else if (name == first)
        {
            store->getValue ({ TabViewCache::sectionName, "HostWindow-1", record }, "ImpulsePlots", firstPlots, {});
        }
    }
    EXPECT_EQ (otherMode, "1");
    EXPECT_EQ (otherPlots, "8");
    EXPECT_EQ (firstPlots, captured->getPlotsText());

    main = &openMainWindow();
    EXPECT_TRUE (runMessageLoopUntil ([&] { return main->getCurrentTabName() == "Other"; }, 3000));
    EXPECT_TRUE (main->isImpulseView());
    EXPECT_EQ (impulseKinds(), irLog);
    ASSERT_TRUE (clickTab (first));
    EXPECT_TRUE (runMessageLoopUntil ([&] { return impulseKinds() == three; }, 3000));
    screenshot ("impulseAfterRestart");
}
