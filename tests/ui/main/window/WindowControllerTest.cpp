// The window controller on the real data manager with real main windows: names, placement,
// tabs following the groups, tabs moved between windows with their running measurements and
// remembered views, closing windows and the saved layout.

#include "MainWindowFixture.h"

#include "api/client/IApiConnection.h"
#include "app/ConfigStore.h"
#include "data/MeasurementGroup.h"
#include "graph/CGraphPlot.h"
#include "ui/main/WindowController.h"

using namespace vantor::test;

// Every test drives the real data manager and reads the outcome from the controller. A group
// change travels from the manager to changeMessageReceived(), which passes it on to
// applyGroupChange(); when the controller opens a window for it, windowCreated() equips that
// window and notes its name. The fixture is therefore both the source of the controller's input
// and the receiver of its callbacks. SetUp() leaves one open window, "Vantor", holding the one tab
// "Tab", and the expected names and positions in the tests count from that state.
class WindowControllerTest : public MainWindowFixture,
                             public WindowController::Listener
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // Leaving here keeps the controller null; changeMessageReceived() and TearDown() both cope
        // with that.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The section goes before the controller is built, so that no window state or active
        // window name left by an earlier test decides a placement or a fallback.
        ConfigStore::getInstance()->removePath ({ WindowController::sectionName });
        controller = std::make_unique<WindowController> (appModel.getModeWord());
        // Set before the first window is created: windowCreated() has to run for "Vantor" as well,
        // or its content would have no model and its name would be missing from the list of
        // created windows.
        controller->setListener (this);
        // "Tab", the data manager's first tab, opens its window "Vantor".
        controller->createWindow (CDataMgr::mainWindowName, "Tab");
    }

    void TearDown() override
    {
        // The controller goes first because the windows' contents hold pointers to the model, the
        // icons and this fixture. Group changes arriving while the base class tears down then find
        // a null controller and are not applied.
        controller.reset();
        MainWindowFixture::TearDown();
    }

    // The application's side: the windows follow the groups.
    void changeMessageReceived (const CChangeMsg& message) override
    {
        // The base class handles the message before the controller does. Messages can also arrive
        // while no controller exists, during the base's SetUp() or TearDown(), hence the null
        // check after it.
        MainWindowFixture::changeMessageReceived (message);
        if (controller != nullptr)
            controller->applyGroupChange (message);
    }

    void windowCreated (CMainWindow& window) override
    {
        // Runs for each window the controller reports, whether it came from createWindow(), from a
        // new group or from a tab moved out, so no test has to equip a window itself.
        window.getContent().setModel (&appModel);
        window.getContent().setIconFactory (&icons);
        window.getContent().setListener (this);
        // Names are added in order of creation and not taken out when a window closes, so this is
        // a history and not the list of open windows.
        created.add (window.getName());
    }

    CMainWindow& windowNamed (const juce::String& name)
    {
        // A new iterator for each call, so windows opened or closed since the last call are taken
        // into account. The reference handed back is good only as long as that window stays open.
        auto windows = controller->createIterator();
        while (windows->next())
            if (windows->getWindow()->getName() == name)
                return *windows->getWindow();
        ADD_FAILURE() << "no window " << name;
        return *windows->getWindow();
    }

    /** Stores a window element for the name, as a saved layout would hold it. */
    static void storeWindow (const juce::String& name, const juce::String& state, const juce::String& reference)
    {
        // Has to be called before the group that opens the window is made. The controller exists
        // already by then, so the tests also show that it looks up stored states after its
        // construction.
        auto* store = ConfigStore::getInstance();
        auto section = std::make_unique<juce::XmlElement> (WindowController::sectionName);
        // replaceSection() swaps the whole section, so the new one starts as a copy of the stored
        // one. Without the copy each call would drop the windows stored by the calls before it.
        // The name is not looked up first: storing it twice gives two elements.
        if (auto* old = store->findElement (WindowController::sectionName))
            section = std::make_unique<juce::XmlElement> (*old);
        auto* windows = section->getChildByName ("windows");
        if (windows == nullptr)
            windows = section->createNewChildElement ("windows");
        auto* window = windows->createNewChildElement ("window");
        window->createNewChildElement ("name")->addTextElement (name);
        window->createNewChildElement ("windowState")->addTextElement (state);
        // An empty reference leaves the element out altogether instead of writing an empty one.
        if (reference.isNotEmpty())
            window->createNewChildElement ("windowReference")->addTextElement (reference);
        store->replaceSection (std::move (section));
    }

    std::unique_ptr<WindowController> controller;
    juce::StringArray created;
};

TEST_F (WindowControllerTest, UniqueWindowNamesFollowTheTakenNames)
{
    struct Case { const char* base; const char* expected; };
    // The message prints the names taken at that moment, since the same base gives different
    // results as windows are added.
    const auto check = [&] (std::initializer_list<Case> cases)
    {
        for (const auto& c : cases)
            EXPECT_EQ (controller->makeUniqueWindowName (c.base), c.expected)
                << "base \"" << c.base << "\" with " << controller->getWindowNames (true).joinIntoString (", ");
    };

    // A free base comes back unchanged, as "Studio" does, and an empty one becomes "Window". A
    // taken "Vantor" is not numbered itself but turns into "Window 2".
    check ({ { "", "Window" }, { "Vantor", "Window 2" }, { "Studio", "Studio" } });
    // The first argument is the window's name, the second the tab's. No message loop runs before
    // the next check, so the controller must have opened the window by the time createGroup()
    // returns.
    ASSERT_NE (manager().createGroup ("2", "Two", {}), nullptr);
    // A base is compared as a whole name: "Vantor 2" is free although "Vantor" and "2" are both
    // taken.
    check ({ { "2", "Window" }, { "Vantor 2", "Vantor 2" } });
    ASSERT_NE (manager().createGroup ("Window", "W", {}), nullptr);
    check ({ { "", "Window 2" }, { "Window", "Window 2" } });
    ASSERT_NE (manager().createGroup ("Window 2", "W2", {}), nullptr);
    // With "Window" and "Window 2" both open, the first free number is 3, whichever taken or empty
    // base is asked for.
    check ({ { "", "Window 3" }, { "Window 2", "Window 3" }, { "Vantor", "Window 3" } });
    EXPECT_EQ (controller->getWindowNames (true), juce::StringArray ({ "Vantor", "2", "Window", "Window 2" }));
    // Four windows have the indices 0 to 3, so -1 and 4 lie just outside on either side and give
    // an empty name instead of failing.
    EXPECT_EQ (controller->getWindowName (-1), "");
    EXPECT_EQ (controller->getWindowName (4), "");
    EXPECT_EQ (controller->getWindowName (1), "2");
}

TEST_F (WindowControllerTest, WindowsArePlacedCentredCascadedOrAsStored)
{
    auto& first = windowNamed ("Vantor");
    // (1600 - 900) / 2 = 350 and (1000 - 600) / 2 = 200.
    EXPECT_EQ (first.getBounds(), juce::Rectangle<int> (350, 200, 900, 600)) << "centred in the 1600 x 1000 display";

    // Stored on this display, stored on another one (centred when it fits, clamped when not),
    // full screen, and a state that does not parse.
    const juce::String here = "0 0 1600 1000", elsewhere = "0 0 2560 1440";
    // All five are stored before the first group below is made, because a window takes its
    // placement when it opens.
    storeWindow ("Here", "20 30 1000 700", here);
    storeWindow ("Moved", "1500 900 900 600", elsewhere);
    storeWindow ("Wide", "100 0 2000 500", elsewhere);
    storeWindow ("Full", "fs 10 10 1200 300", here);
    storeWindow ("Broken", "x", here);
    struct Case { const char* name; juce::Rectangle<int> bounds; bool fullScreen; };
    // "Here" has the reference of this display and keeps its rectangle. "Moved" comes from a
    // larger display and fits, so it is centred at (350, 200). "Wide" is cut from 2000 to 1600 and
    // raised from 500 to the least height of 600. "Full" keeps (10, 10) and its width, but its
    // height goes from 300 to 600.
    const Case cases[] { { "Here", { 20, 30, 1000, 700 }, false },
                         { "Moved", { 350, 200, 900, 600 }, false },
                         { "Wide", { 0, 0, 1600, 600 }, false },
                         { "Full", { 10, 10, 1200, 600 }, true } };
    for (const auto& c : cases)
    {
        ASSERT_NE (manager().createGroup (c.name, juce::String (c.name) + " tab", {}), nullptr);
        auto& window = windowNamed (c.name);
        EXPECT_EQ (window.isFullScreen(), c.fullScreen) << c.name;
        const auto state = window.getWindowStateAsString();
        // The rectangle is read from the state string because a full screen window's current
        // bounds are not the ones it returns to. Only the start is compared, as more text may
        // follow the rectangle.
        EXPECT_TRUE (state.startsWith ((c.fullScreen ? "fs " : "") + c.bounds.toString())) << c.name << ": " << state;
    }
    ASSERT_NE (manager().createGroup ("Broken", "Broken tab", {}), nullptr);
    EXPECT_EQ (windowNamed ("Broken").getHeight(), 600) << "an empty rectangle raised to the least height";

    // Without stored settings, 50 pixels right of and below the furthest window, at its size.
    ASSERT_NE (manager().createGroup ("Next", "Next tab", {}), nullptr);
    auto& next = windowNamed ("Next");
    // "Vantor" and "Moved" both stand at (350, 200), the furthest position among the windows
    // placed above, so the cascade starts from there.
    EXPECT_EQ (next.getPosition(), juce::Point<int> (350 + 50, 200 + 50));
}

TEST_F (WindowControllerTest, TabsFollowTheGroupsAndAWindowWithoutTabsCloses)
{
    // The window "Vantor" is open already, so these groups become further tabs in it and no second
    // window appears.
    ASSERT_NE (manager().createGroup (CDataMgr::mainWindowName, "A", {}), nullptr);
    ASSERT_NE (manager().createGroup (CDataMgr::mainWindowName, "B", {}), nullptr);
    auto& content = windowNamed ("Vantor").getContent();
    EXPECT_EQ (controller->getTabNames ("Vantor"), juce::StringArray ({ "Tab", "A", "B" }));
    // The controller's list and the tab bar are checked separately, since a change of order has to
    // reach both.
    EXPECT_EQ (content.getTabBar()->getTabNames(), juce::StringArray ({ "Tab", "A", "B" }));

    ASSERT_TRUE (manager().copyGroup ("A", "A copy"));
    ASSERT_TRUE (manager().renameGroup ("B", "Bee"));
    manager().moveGroup ("Bee", true);
    // The copy goes to the end and the renamed tab keeps its place, giving Tab, A, Bee, A copy;
    // the move then takes "Bee" one place forward, past "A".
    EXPECT_EQ (controller->getTabNames ("Vantor").joinIntoString (","), "Tab,Bee,A,A copy");
    // This order change starts at the controller and not at the manager, and the bar has to follow
    // it just the same. Index 0 is the place the tab ends up in.
    controller->moveTabTo ("A copy", 0);
    EXPECT_EQ (controller->getTabNames ("Vantor").joinIntoString (","), "A copy,Tab,Bee,A");
    EXPECT_EQ (content.getTabBar()->getTabNames().joinIntoString (","), "A copy,Tab,Bee,A");

    // The shown tab deleted: the first tab is shown.
    ASSERT_TRUE (manager().activateGroup ("A"));
    ASSERT_EQ (content.getCurrentTabName(), "A");
    manager().deleteGroup ("A");
    EXPECT_EQ (controller->getTabNames ("Vantor").joinIntoString (","), "A copy,Tab,Bee");
    // The tab list is right as soon as deleteGroup() returns, but the content may switch later and
    // needs the message loop. An empty name is not accepted, so a moment with no tab shown does
    // not end the wait.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return content.getCurrentTabName().isNotEmpty() && content.getCurrentTabName() != "A"; }, 3000));

    // A window's only tab deleted: the window goes.
    ASSERT_NE (manager().createGroup ("Side", "Lonely", {}), nullptr);
    EXPECT_TRUE (controller->hasWindow ("Side"));
    manager().deleteGroup ("Lonely");
    // The controller drops the window at once, while the window on the screen goes only when
    // messages are handled, hence the wait that follows.
    EXPECT_FALSE (controller->hasWindow ("Side"));
    EXPECT_TRUE (runMessageLoopUntil ([] { return findWindowTitled ("Side").isEmpty(); }, 3000)) << "the window left the screen";
}

TEST_F (WindowControllerTest, AMovedTabKeepsItsRunningMeasurementAndItsRememberedView)
{
    // A second tab keeps "Vantor" open when "Tab" moves out; an emptied window would close.
    ASSERT_NE (manager().createGroup (CDataMgr::mainWindowName, "B", {}), nullptr);
    ASSERT_TRUE (switchGenerator (true));
    const auto id = createSpectrum ("Tab", "Mic");
    ASSERT_TRUE (id.isNotEmpty());
    // An empty result means that the measurement started.
    ASSERT_TRUE (manager().startMeasurement (id).isEmpty());
    auto& source = windowNamed ("Vantor").getContent();
    controller->showTab ("Tab");
    // The SPL meter setting belongs to the cache's current tab, so "Tab" must be current before it
    // is changed. Hiding the meter makes the tab's view recognisable after the move.
    ASSERT_EQ (source.getTabViewCache().getCurrentTabName(), "Tab");
    source.getTabViewCache().setSplMeterVisible (false);

    // The tab menu's "Move To Window": a new window named after its own.
    controller->openTabInNewWindow ("Tab");
    // Its own window's name "Vantor" is taken, which makes it "Window 2", as in the test of the
    // unique names.
    ASSERT_TRUE (controller->hasWindow ("Window 2"));
    EXPECT_EQ (created, juce::StringArray ({ "Vantor", "Window 2" }));
    auto& target = windowNamed ("Window 2").getContent();
    EXPECT_EQ (controller->getTabNames ("Window 2"), juce::StringArray ("Tab"));
    EXPECT_EQ (controller->getTabNames ("Vantor"), juce::StringArray ("B"));
    // The group itself has to record its new window too, or the manager and the controller would
    // disagree about where the tab lives.
    EXPECT_EQ (manager().findGroup ("Tab")->getWindowName(), "Window 2");
    EXPECT_EQ (target.getCurrentTabName(), "Tab");
    EXPECT_EQ (target.getTabViewCache().getCurrentTabName(), "Tab");
    EXPECT_FALSE (target.getTabViewCache().isSplMeterVisible()) << "the remembered view came along";
    // The view is handed over and not copied: the old window must no longer remember a tab it does
    // not hold.
    EXPECT_FALSE (source.getTabViewCache().getTabNames().contains ("Tab"));
    EXPECT_TRUE (runMessageLoopUntil ([&] { return source.getCurrentTabName() == "B"; }, 3000));
    EXPECT_TRUE (isRunning ("Tab", id)) << "the measurement kept running";
    EXPECT_EQ (windowNamed ("Window 2").getPosition(), juce::Point<int> (400, 250));

    // Moved back, its window empties and closes; the only window left cannot be closed.
    controller->moveTab ("Tab", "Vantor");
    EXPECT_FALSE (controller->hasWindow ("Window 2"));
    // A tab moved in goes to the end, so "Tab" does not get back its old place before "B".
    EXPECT_EQ (controller->getTabNames ("Vantor"), juce::StringArray ({ "B", "Tab" }));
    EXPECT_TRUE (isRunning ("Tab", id));
    // The call is made on purpose with nowhere for the tabs to go. It has to leave both the window
    // and its two tabs as they were.
    controller->closeWindow ("Vantor");
    EXPECT_EQ (controller->getNumWindows (true), 1);
    EXPECT_EQ (controller->getTabNames ("Vantor"), juce::StringArray ({ "B", "Tab" }));
}

TEST_F (WindowControllerTest, ClosingAWindowMovesItsTabsToTheFirstOtherLocalWindow)
{
    // The remote window is opened before "Side", so it stands between the two local ones and must
    // be passed over by its kind, not by its place.
    ASSERT_NE (manager().createGroup ("Remote", "R:Far", {}), nullptr);
    ASSERT_NE (manager().createGroup ("Side", "S1", {}), nullptr);
    ASSERT_NE (manager().createGroup ("Side", "S2", {}), nullptr);
    controller->setRemoteWindow ("Remote", true);
    EXPECT_TRUE (controller->hasRemoteWindow());
    // The argument says whether remote windows count: three are open, two of them local.
    EXPECT_EQ (controller->getNumWindows (false), 2);
    EXPECT_EQ (controller->getWindowNames (false), juce::StringArray ({ "Vantor", "Side" }));

    controller->closeWindow ("Side");
    EXPECT_FALSE (controller->hasWindow ("Side"));
    // The tabs are added behind "Tab" in the order they had in the closed window.
    EXPECT_EQ (controller->getTabNames ("Vantor"), juce::StringArray ({ "Tab", "S1", "S2" }));
    EXPECT_EQ (controller->getTabNames ("Remote"), juce::StringArray ("R:Far"));
    EXPECT_EQ (manager().findGroup ("S2")->getWindowName(), "Vantor");

    // Renaming a window renames its tabs' host window.
    controller->renameWindow ("Vantor", "Stage");
    // The renamed window keeps its place at the front of the list.
    EXPECT_EQ (controller->getWindowNames (true), juce::StringArray ({ "Stage", "Remote" }));
    EXPECT_EQ (manager().findGroup ("S1")->getWindowName(), "Stage");
    EXPECT_EQ (windowNamed ("Stage").getName(), "Stage");
}

// A remote server's connection made again: the session before ends (its groups go, its window
// closes) and the next one makes the same groups at once, before the closed window is deleted.
TEST_F (WindowControllerTest, AServersTabsMadeAgainAtOnceComeBackInTheNewWindowAsTheyWereLeft)
{
    const juce::String client ("Client Window");
    // Both sessions run through this one lambda, so they differ only in what the first left
    // behind. It returns a reference, so the fatal ASSERT macros, which return nothing, cannot be
    // used in it; EXPECT and a null check stand in for them.
    const auto startSession = [&]() -> CMainComponent&
    {
        for (const auto* name : { "R:Room", "R:Hall" })
        {
            auto* group = manager().createGroup (client, name, {});
            EXPECT_NE (group, nullptr) << name;
            if (group != nullptr)
                group->setRemote (true);
        }
        controller->setRemoteWindow (client, true);
        auto& content = windowNamed (client).getContent();
        content.setApiConnection (std::shared_ptr<IApiConnection> (createApiConnection (0)));
        // Each session ends with "R:Hall" in front, so the graph examined after it belongs to the
        // same tab both times.
        EXPECT_TRUE (manager().activateGroup ("R:Hall"));
        EXPECT_TRUE (runMessageLoopUntil ([&] { return content.getCurrentTabName() == "R:Hall"; }, 3000));
        return content;
    };
    const std::vector<int> transfer { CGraphPlot::phaseKind, CGraphPlot::magnitudeKind };

    auto& first = startSession();
    // The bar leaves out the "R:" that the group names and getCurrentTabName() keep.
    EXPECT_EQ (first.getTabBar()->getTabNames(), juce::StringArray ({ "Room", "Hall" }));
    // Acts on the tab in front, "R:Hall", and gives it a layout that differs from the fresh one
    // checked at the end.
    ASSERT_TRUE (first.perform (juce::ApplicationCommandTarget::InvocationInfo (CMainComponent::transferLayoutCommand)));
    ASSERT_EQ (shownKindsOf (*first.getLiveView()->getGraph()), transfer);

    first.setApiConnection (nullptr);
    // The window survives the first deletion, as "R:Room" is still in it, and closes with the
    // second.
    manager().deleteGroup ("R:Hall");
    manager().deleteGroup ("R:Room");
    ASSERT_FALSE (controller->hasWindow (client));

    auto& second = startSession();
    // No message loop has run between the closing and the new window's creation, so the old
    // content still occupied its memory then and the two addresses must differ. Only the address
    // of the first is used from here on.
    ASSERT_NE (&second, &first);
    EXPECT_EQ (second.getTabBar()->getTabNames(), juce::StringArray ({ "Room", "Hall" }));
    EXPECT_EQ (shownKindsOf (*second.getLiveView()->getGraph()), transfer) << "the tab's layout came back";
    auto& window = windowNamed (client);
    window.setTopLeftPosition (60, 60);
    XDriver windowDriver (window);
    // The screenshot is taken from the real screen, so the window has to be showing first.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return window.isShowing(); }, 3000));
    windowDriver.screenshot (juce::File (VANTOR_ARTEFACT_DIR), "remoteTabsMadeAgain");

    // Its other tab, never changed, shows the fresh layout.
    ASSERT_TRUE (manager().activateGroup ("R:Room"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return second.getCurrentTabName() == "R:Room"; }, 3000));
    // The first session changed only "R:Hall". The plain spectrum here shows that the layout is
    // remembered for each tab and not for the whole window.
    EXPECT_EQ (shownKindsOf (*second.getLiveView()->getGraph()), std::vector<int> { CGraphPlot::spectrumKind });
}

TEST_F (WindowControllerTest, TheLayoutIsSavedInOrderAndTheActiveWindowFallsBack)
{
    ASSERT_NE (manager().createGroup ("Side", "S1", {}), nullptr);
    // SetUp() removed the stored section, so neither a set nor a stored name exists yet.
    EXPECT_EQ (controller->getActiveWindowName(), "Vantor") << "nothing set or stored: the first window";

    controller->setActiveWindowName ("Side");
    controller->save();
    auto* section = ConfigStore::getInstance()->findElement (WindowController::sectionName);
    ASSERT_NE (section, nullptr);
    juce::StringArray tags;
    for (auto* child : section->getChildIterator())
        tags.add (child->getTagName());
    // The list is compared as a whole, so a missing, additional or swapped element fails the test.
    EXPECT_EQ (tags, juce::StringArray ({ "ActiveWindow", "windows" }));
    EXPECT_EQ (section->getChildByName ("ActiveWindow")->getAllSubText(), "Side");
    auto* windows = section->getChildByName ("windows");
    ASSERT_EQ (windows->getNumChildElements(), 2);
    auto* vantor = windows->getChildElement (0);
    tags.clear();
    for (auto* child : vantor->getChildIterator())
        tags.add (child->getTagName());
    EXPECT_EQ (tags, juce::StringArray ({ "name", "windowState", "windowReference", "windowModel" }));
    // The same "x y width height" text that storeWindow() writes, with the display's area as its
    // reference, so a saved window can be read back as one stored on this display.
    EXPECT_EQ (vantor->getChildByName ("windowState")->getAllSubText(), "350 200 900 600");
    EXPECT_EQ (vantor->getChildByName ("windowReference")->getAllSubText(), "0 0 1600 1000");
    EXPECT_EQ (windows->getChildElement (1)->getChildByName ("name")->getAllSubText(), "Side");

    // A new controller reads the stored name before any window exists.
    WindowController later (appModel.getModeWord());
    // "Side" comes from the store alone, as this controller has no windows. The active tab would
    // have to come from an open window and is therefore empty.
    EXPECT_EQ (later.getActiveWindowName(), "Side");
    EXPECT_EQ (later.getActiveTab(), "");
}
