// The main window as a user sees it: its size limits, where the tab bar, the mode view, the
// SPL readout and the user bar lie, the mode keys, the view panel's layouts, the bars that
// fold, the options button, the focus with a dialog open and the rendering scale.

#include "CountingBoxIcons.h"
#include "MainWindowFixture.h"

#include "ui/controlbar/panels/CCtrlPanel.h"
#include "ui/main/widgets/UserBar.h"
#include "ui/widgets/ComponentLookup.h"
#include "ui/widgets/ViewModel.h"

using namespace vantor::test;

// The tests open the real window, act on it through injected X input or direct calls, and read
// back bounds, view state and screenshot pixels. Each one calls openMainWindow, which wires
// models, commands and listener and returns once the first tab is shown. Injected input arrives
// later through the message loop, so its effects are awaited, while results of direct calls are
// often checked at once. What the window asks of the application ends in the fixture's recording
// lists, which the tests compare whole.
class MainWindowLayout : public MainWindowFixture
{
};

TEST_F (MainWindowLayout, TheWindowKeepsItsLimitsAndPlacesTabBarViewReadoutAndUserBar)
{
    auto& main = openMainWindow();
    auto& window = *mainWindow;
    EXPECT_EQ (window.getWidth(), 900);
    EXPECT_EQ (window.getHeight(), 600);
    EXPECT_EQ (window.getConstrainer()->getMaximumWidth(), 9000);
    EXPECT_EQ (window.getConstrainer()->getMaximumHeight(), 9000);
    // Made smaller from outside, as a window manager would: it goes back to its least size.
    ASSERT_TRUE (XDriver::xdotool ({ "windowsize", driver->getWindowId(), "500", "400" }));
    // The geometry is read by window id rather than from the component, because the resize came
    // from outside JUCE and the correction follows only once the message loop has handled the
    // events.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return windowGeometry (driver->getWindowId()).getWidth() == 900
                                                   && windowGeometry (driver->getWindowId()).getHeight() == 600; }, 5000))
        << windowGeometry (driver->getWindowId()).toString();
    // A size above the minimum keeps the layout checks from passing on the default bounds. The
    // content's width is awaited and then measured, since the expected rectangles are relative to
    // the content, not to the window.
    window.setSize (1000, 700);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return main.getWidth() > 900; }, 3000));

    const int w = main.getWidth(), h = main.getHeight();
    EXPECT_EQ (boundsInContent (*main.getTabBar()), juce::Rectangle<int> (0, 0, w, 28));
    // The 88 pixels are 28 for the tab bar and 60 at the bottom. With a content height of 700 the
    // view covers 28 to 640, the user bar 640 to 690, and 10 pixels stay free below it.
    EXPECT_EQ (boundsInContent (*main.getLiveView()), juce::Rectangle<int> (0, 28, w, h - 88));
    EXPECT_EQ (boundsInContent (main.getUserBar()), juce::Rectangle<int> (10, h - 60, w - 20, 50));
    // The readout's top is 10 pixels below the tab bar, 28 + 10 = 38, so it lies over the live
    // view rather than beside it.
    EXPECT_EQ (boundsInContent (*main.getSoundLevelControl()),
               juce::Rectangle<int> (w - 196, 38, ISoundLevelControl::preferredWidth, ISoundLevelControl::preferredHeight));

    // What the user sees: the user bar's inner colour in its middle, the window's background
    // left of it; the tab bar painted above the live view's margin.
    const auto shot = screenshot ("layout");
    const auto background = juce::Colour (0xffc8c8c8);
    // The user bar starts at h - 60 and is 50 high, so h - 35 is its middle row. On that row x = 5
    // is still left of the bar, which starts at x = 10.
    EXPECT_EQ (contentPixel (shot, { w / 2, h - 35 }), main.getUserBar().findColour (UserBar::innerColourId));
    EXPECT_EQ (contentPixel (shot, { 5, h - 35 }), background);
    // Row 20 is inside the 28 pixel tab bar. Only a difference from the background is asked for,
    // so the test does not depend on the tab bar's own colours.
    EXPECT_NE (contentPixel (shot, { w / 2 - 50, 20 }), background);
    EXPECT_EQ (contentPixel (shot, { 5, 28 + 5 }), background);

    // Without the tab bar the view starts at the top and the readout 10 pixels below it;
    // without the user bar the view reaches the bottom.
    windowModel.setProperty (IWindowModel::showTabBar, false);
    // The bounds below are compared without running the message loop, so both switches have to lay
    // the content out before they return.
    main.setUserBarVisible (false);
    EXPECT_FALSE (main.getTabBar()->isVisible());
    EXPECT_EQ (boundsInContent (*main.getLiveView()), juce::Rectangle<int> (0, 0, w, h));
    EXPECT_EQ (boundsInContent (*main.getSoundLevelControl()).getY(), 10);
    screenshot ("withoutTabBarAndUserBar");
    // Showing both bars again must give exactly the first rectangle, which proves that hiding them
    // left no offset behind.
    windowModel.setProperty (IWindowModel::showTabBar, true);
    main.setUserBarVisible (true);
    EXPECT_EQ (boundsInContent (*main.getLiveView()), juce::Rectangle<int> (0, 28, w, h - 88));
}

TEST_F (MainWindowLayout, KeysIAndRSwapTheImpulseAndLiveViews)
{
    auto& main = openMainWindow();
    auto* live = main.getLiveView();
    auto* impulse = main.getImpulseView();
    auto& commands = getCommandManager().getApplicationCommandManager();
    const auto ticked = [&] (juce::CommandID id)
    {
        // getTargetForCommand walks the chain of command targets and fills the info anew, so the
        // flag tells the present state and not the one from registration.
        juce::ApplicationCommandInfo info (id);
        commands.getTargetForCommand (id, info);
        return (info.flags & juce::ApplicationCommandInfo::isTicked) != 0;
    };
    EXPECT_TRUE (ticked (CMainComponent::realTimeModeCommand));

    // Presses the key up to five times and takes the focus again between tries, because a key sent
    // while the window lacks the focus is lost. A press may therefore be repeated: use it for keys
    // that select a state, not for keys that toggle one.
    const auto keyUntil = [&] (const juce::String& key, const std::function<bool()>& shown)
    {
        for (int attempt = 0; attempt < 5; ++attempt)
        {
            driver->key (key);
            if (runMessageLoopUntil (shown, 1500))
                return true;
            driver->focus();
        }
        return false;
    };
    // The view in use is a child of the content and the other one has no parent at all, so the
    // parent, not the visibility, tells which view is in place.
    ASSERT_TRUE (keyUntil ("i", [&] { return impulse->getParentComponent() == &main; })) << "i shows the impulse view";
    EXPECT_EQ (main.getMode(), CMainComponent::impulseMode);
    EXPECT_EQ (live->getParentComponent(), nullptr);
    EXPECT_EQ (boundsInContent (*impulse), juce::Rectangle<int> (0, 28, main.getWidth(), main.getHeight() - 88));
    // The impulse view must take over the live view's group, or a mode change would show another
    // tab's data.
    EXPECT_EQ (impulse->getGroup(), live->getGroup());
    EXPECT_TRUE (ticked (CMainComponent::impulseModeCommand));
    EXPECT_FALSE (ticked (CMainComponent::realTimeModeCommand));
    // The mode is also kept in the tab view cache, so a change to the mode switch has to update
    // the component and the cache together.
    EXPECT_EQ (main.getTabViewCache().getMode(), TabViewCache::impulseMode);
    screenshot ("impulseView");

    ASSERT_TRUE (keyUntil ("r", [&] { return live->getParentComponent() == &main; })) << "r brings the live view back";
    EXPECT_EQ (impulse->getParentComponent(), nullptr);
    EXPECT_EQ (main.getMode(), CMainComponent::liveMode);
    EXPECT_EQ (main.getTabViewCache().getMode(), TabViewCache::liveMode);
    screenshot ("liveViewAgain");
}

TEST_F (MainWindowLayout, TheViewPanelShowsPhaseOverMagnitudeOrOneSpectrum)
{
    auto& main = openMainWindow();
    auto& viewPanel = main.getLiveView()->getControlBar().getViewControl();
    // The buttons are looked up by component name, so renaming them breaks this test even if the
    // panel looks the same.
    auto* transfer = findNamed<juce::Button> (viewPanel, "Transfer");
    auto* spectrum = findNamed<juce::Button> (viewPanel, "Spectrum");
    ASSERT_NE (transfer, nullptr);
    ASSERT_NE (spectrum, nullptr);

    // Phase over magnitude, below the live impulse response that a fresh tab wants.
    const std::vector<int> transferKinds { CGraphPlot::liveImpulseLinearKind, CGraphPlot::phaseKind, CGraphPlot::magnitudeKind };
    // The comparison covers order as well as content, since shownKinds lists the plots from top to
    // bottom. It returns an empty list while the graph's view cannot be locked, in which case the
    // wait simply goes on.
    ASSERT_TRUE (driver->clickUntil (*transfer, [&] { return shownKinds() == transferKinds; }));
    screenshot ("transferLayout");

    ASSERT_TRUE (driver->clickUntil (*spectrum, [&] { return shownKinds() == std::vector<int> { CGraphPlot::spectrumKind }; }));
    EXPECT_TRUE (main.getViewModel().isStandardLayout());
    screenshot ("spectrumLayout");
}

TEST_F (MainWindowLayout, TheControlBarTakesTheReadoutAlongAndTheDataBarKeepsItsMinimum)
{
    auto& main = openMainWindow();
    auto& controlBar = main.getLiveView()->getControlBar();
    auto& readout = *main.getSoundLevelControl();
    ASSERT_TRUE (readout.isVisible());

    // The arrow at the right hides the control bar and the readout the tab wants.
    ASSERT_TRUE (driver->clickUntil (main.getLiveView()->getControlBarButton(), [&] { return ! controlBar.isVisible(); }));
    EXPECT_FALSE (readout.isVisible());
    // The cache holds what the tab wants and the component's visibility what is shown now. Hiding
    // the control bar may change only the second, or the readout could not return with the bar.
    EXPECT_TRUE (main.getTabViewCache().isSplMeterVisible()) << "the tab still wants its readout";
    main.toggleSplMeter();
    EXPECT_FALSE (readout.isVisible()) << "the readout does not come alone";
    screenshot ("controlBarHidden");
    ASSERT_TRUE (driver->clickUntil (main.getLiveView()->getControlBarButton(), [&] { return controlBar.isVisible(); }));
    EXPECT_TRUE (readout.isVisible());

    // A readout the user hid stays hidden when the control bar comes back.
    main.toggleSplMeter();
    // The wish is set to false in the cache directly, so the two toggles below start from a tab
    // that does not want its readout, whatever the toggle above stored.
    main.getTabViewCache().setSplMeterVisible (false);
    // The first call hides the control bar and the second shows it again. Only the readout can
    // tell whether the tab's wish was respected on the way back.
    main.toggleControlBar();
    main.toggleControlBar();
    EXPECT_TRUE (controlBar.isVisible());
    EXPECT_FALSE (readout.isVisible());

    const int before = main.getDataBarWidth();
    // A width under 160 is ignored and the former width stays; 160 itself is the smallest width
    // that is accepted.
    main.setDataBarWidth (159);
    EXPECT_EQ (main.getDataBarWidth(), before);
    main.setDataBarWidth (160);
    EXPECT_EQ (main.getDataBarWidth(), 160);
}

TEST_F (MainWindowLayout, AUserViewOfAllSpectraNeedsMeasurementsInTheTab)
{
    auto& main = openMainWindow();
    // Slots 0 to 8 can be applied to a tab without measurements. Slot 9 is the one here that
    // depends on the tab's content.
    for (int slot = 0; slot < 9; ++slot)
        EXPECT_TRUE (main.canApplyView (slot)) << slot;
    EXPECT_FALSE (main.canApplyView (9));
    // "Tab" is the tab being shown, and the measurement is added without being started by the
    // test: its existence is enough to make slot 9 applicable.
    ASSERT_TRUE (createSpectrum ("Tab", "Mic").isNotEmpty());
    EXPECT_TRUE (main.canApplyView (9));
}

TEST_F (MainWindowLayout, ThePanelsRequestsReachTheApplication)
{
    auto& main = openMainWindow();
    auto* live = main.getLiveView();
    auto& graph = *live->getGraph();

    // The transfer-function panel shows once the user clicks the magnitude plot.
    main.perform (juce::ApplicationCommandTarget::InvocationInfo (CMainComponent::transferLayoutCommand));
    auto& panel = live->getControlBar().getResponsePanel();
    for (int attempt = 0; attempt < 5 && ! panel.isShowing(); ++attempt)
    {
        // The magnitude plot is the lowest one, so the click goes to three quarters of the height:
        // y = 300 in a graph 400 high. The point is converted because the driver works in the main
        // window's coordinates.
        driver->click (mainWindow->getLocalPoint (&graph, juce::Point<int> (graph.getWidth() / 2, graph.getHeight() * 3 / 4)));
        runMessageLoopUntil ([&] { return panel.isShowing(); }, 1500);
    }
    ASSERT_TRUE (panel.isShowing());
    auto* options = findNamed<juce::Button> (panel, "BtnOptions");
    ASSERT_NE (options, nullptr);
    ASSERT_TRUE (driver->clickUntil (*options, [&] { return ! optionsPages.isEmpty(); }));
    // The whole list is compared, so a second request from the same click would fail as well as a
    // wrong page.
    EXPECT_EQ (optionsPages, juce::Array<int> { 3 });

    // Requests without a page name the tab and the measurement.
    struct Case { juce::StringPairArray request; juce::String expected; };
    juce::StringPairArray measurement, ioPage;
    measurement.set ("groupName", "Tab");
    measurement.set ("measurementName", "Mic");
    ioPage.set ("ioConfig", "");
    // The fixture joins both names with a slash. The full request gives "Tab/Mic", the request
    // without keys gives "/" from two empty names, and the ioConfig key leads to the other
    // callback, which records "I-O".
    for (const auto& [request, expected] : { Case { measurement, "Tab/Mic" }, Case { {}, "/" }, Case { ioPage, "I-O" } })
    {
        // The list grows with every request, so it is emptied to leave exactly one entry per case.
        configuratorRequests.clear();
        main.configurationRequested (nullptr, request);
        EXPECT_EQ (configuratorRequests, juce::StringArray (expected));
    }
}

TEST_F (MainWindowLayout, TheUserBarsButtonsRunTheirCommands)
{
    auto& main = openMainWindow();
    // The command id 0 stands for no command. It must vanish together with its text "Nothing", so
    // that ids and texts still match by index when read back.
    main.setUserBarCommands ({ CMainComponent::impulseModeCommand, 0, CMainComponent::realTimeModeCommand },
                             { "IR Mode", "Nothing", "RT Mode" });
    juce::Array<juce::CommandID> ids;
    juce::StringArray texts;
    main.getUserBarCommands (ids, texts);
    EXPECT_EQ (ids, (juce::Array<juce::CommandID> { CMainComponent::impulseModeCommand, CMainComponent::realTimeModeCommand }));
    EXPECT_EQ (texts, juce::StringArray ({ "IR Mode", "RT Mode" }));

    auto& bar = main.getUserBar();
    ASSERT_EQ (bar.getNumChildComponents(), 2);
    auto& impulseButton = *bar.getChildComponent (0);
    auto& liveButton = *bar.getChildComponent (1);
    // W - 5 over ten slots; the first centred in what is left over.
    const int slot = (bar.getWidth() - 5) / 10;
    // For a bar 880 wide, 875 / 10 gives a slot of 87 with 5 left over. The first button starts at
    // (5 + 10) / 2 = 7 and is 82 wide, and the second starts at 7 + 87 = 94.
    EXPECT_EQ (impulseButton.getBounds(), juce::Rectangle<int> (((bar.getWidth() - 5) % 10 + 10) / 2, 5, slot - 5, bar.getHeight() - 10));
    EXPECT_EQ (liveButton.getX(), impulseButton.getX() + slot);
    screenshot ("userBar");

    // The window starts in live mode, so the impulse button has to come first; a click on the live
    // button would otherwise prove nothing.
    ASSERT_TRUE (driver->clickUntil (impulseButton, [&] { return main.getMode() == CMainComponent::impulseMode; }));
    ASSERT_TRUE (driver->clickUntil (liveButton, [&] { return main.getMode() == CMainComponent::liveMode; }));
}

TEST_F (MainWindowLayout, TheGeneratorsOptionsRequestOpensTheSignalGeneratorDialog)
{
    auto& main = openMainWindow();
    juce::StringPairArray request;
    request.set ("signalGenerator", "");
    main.configurationRequested (nullptr, request);
    juce::Component* dialog = nullptr;
    // The dialog is found as the front modal component, and it must also be showing before its
    // name is read.
    ASSERT_TRUE (runMessageLoopUntil ([&] {
        dialog = juce::ModalComponentManager::getInstance()->getModalComponent (0);
        return dialog != nullptr && dialog->isShowing();
    }, 3000));
    EXPECT_EQ (dialog->getName(), "Signal Generator");
    // The window opens this dialog itself; the request must not reach the application's
    // configurator as well.
    EXPECT_TRUE (configuratorRequests.isEmpty());
    // Deleting the dialog ends its modal state, so nothing modal is left over the main window when
    // TearDown destroys it.
    delete dialog;
}

TEST_F (MainWindowLayout, AWindowActivatedWhileADialogIsOpenLeavesTheFocusInTheDialog)
{
    auto& main = openMainWindow();
    // isParentOf does not count the component itself, hence the second test for the content
    // holding the focus directly. With nothing focused both parts are false.
    const auto focusIsInContent = [&] { return main.isParentOf (juce::Component::getCurrentlyFocusedComponent())
                                               || main.hasKeyboardFocus (false); };
    ASSERT_TRUE (runMessageLoopUntil (focusIsInContent, 3000)) << "the window's content takes the focus when the window becomes active";

    // A modal editor over the window (the display's focus stays with the window, so only the
    // window's own rule keeps the keys where they are).
    juce::TextEditor dialog ("Dialog");
    dialog.setBounds (100, 100, 300, 40);
    // The qualified call uses the plain Component version, past the one that ResizableWindow
    // declares to catch children added to the window instead of to its content.
    mainWindow->juce::Component::addAndMakeVisible (dialog);
    dialog.enterModalState (true);
    dialog.grabKeyboardFocus();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return dialog.hasKeyboardFocus (false); }, 3000));

    mainWindow->activeWindowStatusChanged();
    // That something does not happen cannot be awaited by a condition, so a fixed time passes in
    // which a delayed focus change would show.
    runMessageLoopFor (200);
    EXPECT_TRUE (dialog.hasKeyboardFocus (false));
    // The editor stays visible on the window after this. Only its modal state ends, so that alone
    // must decide whether the content gets the focus.
    dialog.exitModalState (0);

    mainWindow->activeWindowStatusChanged();
    EXPECT_TRUE (runMessageLoopUntil (focusIsInContent, 3000)) << "without the dialog the content takes the focus";
}

TEST_F (MainWindowLayout, DisplayChangesInARowGiveOneRenderingScaleReassessment)
{
    auto& main = openMainWindow();
    auto& graphs = main.getLiveView()->getGraphMgr();
    // A scale of 2 differs from the display's 1, so the later reassessment leaves a visible trace.
    graphs.applyRenderScale (2.0f);
    for (int change = 0; change < 3; ++change)
        mainWindow->parentSizeChanged();
    // The calls only mark a reassessment as pending. The graphs keep the scale of 2 until the
    // message loop runs, which is why both checks come before the wait.
    EXPECT_TRUE (mainWindow->isRenderingScaleReassessmentPending());
    EXPECT_EQ (graphs.getRenderScale(), 2.0f) << "1 ms later, not at once";
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! mainWindow->isRenderingScaleReassessmentPending(); }, 2000));
    EXPECT_EQ (graphs.getRenderScale(), 1.0f) << "the display's own scale";
}

TEST_F (MainWindowLayout, TheViewBlocksSwapTheLiveAndImpulseViews)
{
    auto& main = openMainWindow();
    auto* live = main.getLiveView();
    auto* impulse = main.getImpulseView();
    auto* impulseButton = findChildByName (&live->getControlBar().getViewControl(), CViewCtrl::impulseButtonName);
    ASSERT_NE (impulseButton, nullptr);
    ASSERT_TRUE (driver->clickUntil (*impulseButton, [&] { return impulse->getParentComponent() == &main; }));
    EXPECT_EQ (main.getMode(), CMainComponent::impulseMode);
    // Repainting is tied to the view being in use: it runs once the impulse view is showing and
    // has to be off again after the swap back.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return impulse->isShowing() && impulse->isRepainting(); }));

    // The three blocks stand at the right edge, the graph beside them.
    const int w = impulse->getWidth();
    auto& block = impulse->getViewControl();
    auto& generator = impulse->getGeneratorControl();
    // In a view 900 wide the blocks start at 704 and the graph ends at 694, which leaves a 10
    // pixel gap between them.
    EXPECT_EQ (block.getX(), w - 196);
    EXPECT_EQ (generator.getX(), w - 196);
    EXPECT_EQ (block.getBottom(), impulse->getHeight() - 10);
    // The blocks are stacked from the bottom: the view block ends 10 pixels above the view's edge
    // and the generator block 5 pixels above the view block.
    EXPECT_EQ (generator.getBottom(), block.getY() - 5);
    EXPECT_EQ (impulse->getGraph()->getRight(), w - 206);
    const auto shot = screenshot ("impulseViewFromTheBlock");
    // The block's "Real Time" button is drawn where the block stands.
    const auto blockInShot = mainWindow->getLocalArea (impulse, block.getBounds());
    // The reference colour comes from the gap between graph and block, 3 pixels left of the block,
    // so no fixed colour has to be known.
    const auto background = shot.getPixelAt (blockInShot.getX() - 3, blockInShot.getCentreY());
    EXPECT_NE (shot.getPixelAt (blockInShot.getX() + 20, blockInShot.getY() + 15), background);

    auto* realTime = findChildByName (&block, "Real Time");
    ASSERT_NE (realTime, nullptr);
    ASSERT_TRUE (driver->clickUntil (*realTime, [&] { return live->getParentComponent() == &main; }));
    EXPECT_EQ (main.getMode(), CMainComponent::liveMode);
    EXPECT_EQ (impulse->getParentComponent(), nullptr);
    EXPECT_FALSE (impulse->isRepainting());
}

TEST_F (MainWindowLayout, TheImpulseViewBlockDrawsTheIconFactorysBoxes)
{
    CountingBoxIcons counting;

    auto& main = openMainWindow();
    // openMainWindow has already set a factory, so this also proves that replacing it makes both
    // blocks fetch their boxes again, including the block of the view not in use.
    main.setIconFactory (&counting);
    // One pair for the live view's block, one for the impulse view's.
    EXPECT_EQ (counting.boxes, 2);
    EXPECT_EQ (counting.splitBoxes, 2);
    ASSERT_TRUE (driver->keyUntil ("i", [&] { return main.isImpulseView() && main.getImpulseView()->isShowing(); }));

    auto& block = main.getImpulseView()->getViewControl();
    const auto shot = screenshot ("impulseBlockBoxes");
    ASSERT_TRUE (shot.isValid());
    const auto ink = block.findColour (juce::TextButton::textColourOffId);
    for (const auto* name : { "BtnPlot1", "BtnPlot2" })
    {
        auto* button = findChildByName (&block, name);
        ASSERT_NE (button, nullptr);
        // The lines are smoothed: near the ink is enough.
        EXPECT_GT (countPixelsNear (shot, mainWindow->getLocalArea (button, button->getLocalBounds()), ink, 60), 40) << name;
    }
}
