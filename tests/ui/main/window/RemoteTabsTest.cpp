// A main window bound to a remote server's connection, on the real data manager: the server's
// groups ("R:" names) as tabs without the prefix, what the tabs let the user do while bound,
// the views kept for the server's tabs when their groups go, and the view switches a server's
// window does not offer.

#include "MainWindowFixture.h"

#include "api/client/IApiConnection.h"
#include "data/MeasurementGroup.h"
#include "graph/CGraphPlot.h"
#include "ui/controlbar/panels/CViewCtrl.h"
#include "ui/widgets/ViewModel.h"

using namespace vantor::test;

class RemoteTabs : public MainWindowFixture
{
protected:
    /** Groups of the window "Vantor" as a client session makes them: marked remote. */
    void createRemoteTabs (const juce::StringArray& names)
    {
        for (const auto& name : names)
        {
            auto* group = manager().createGroup (CDataMgr::mainWindowName, name, {});
            ASSERT_NE (group, nullptr) << name;
            group->setRemote (true);
        }
    }

    void bind() { content().setApiConnection (std::shared_ptr<IApiConnection> (createApiConnection (0))); }

    juce::StringArray tabTexts() { return content().getTabBar()->getTabNames(); }
    juce::String shownTab() { return content().getCurrentTabName(); }

    void run (juce::CommandID id)
    {
        EXPECT_TRUE (content().perform (juce::ApplicationCommandTarget::InvocationInfo (id))) << id;
    }

    bool showsLiveImpulse()
    {
        for (int kind : shownKinds())
            if (kind >= CGraphPlot::liveImpulseLinearKind && kind <= CGraphPlot::liveImpulseEtcKind)
                return true;
        return false;
    }

    /** Whether the condition stays false while the message loop runs for that long. */
    static bool staysFalse (const std::function<bool()>& condition, int milliseconds)
    {
        return ! runMessageLoopUntil (condition, milliseconds);
    }

    /** The shown window that was not among these, if any (a popup menu). */
    static juce::Component* findNewWindow (const juce::Array<juce::Component*>& before)
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* window = desktop.getComponent (i); ! before.contains (window) && window->isShowing())
                return window;
        return nullptr;
    }

    static juce::Array<juce::Component*> desktopWindows()
    {
        juce::Array<juce::Component*> windows;
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            windows.add (desktop.getComponent (i));
        return windows;
    }

    juce::Button* viewButton (const juce::String& name)
    {
        for (auto* child : content().getLiveView()->getControlBar().getViewControl().getChildren())
            if (child->getName() == name)
                return dynamic_cast<juce::Button*> (child);
        return nullptr;
    }
};

TEST_F (RemoteTabs, TheServersTabsShowWithoutTheirPrefixAndAClickActivatesTheServersGroup)
{
    createRemoteTabs ({ "R:Room", "R:Hall" });
    auto& main = openMainWindow();
    auto& bar = *main.getTabBar();
    ASSERT_EQ (tabTexts(), juce::StringArray ({ "Tab", "R:Room", "R:Hall" })) << "unbound: the names as they stand";

    bind();
    EXPECT_EQ (tabTexts(), juce::StringArray ({ "Tab", "Room", "Hall" }));
    EXPECT_EQ (bar.getCurrentTabName(), "Tab");
    EXPECT_EQ (shownTab(), "Tab");

    activations.clear();
    ASSERT_TRUE (driver->clickUntil (*bar.getTabButton (2), [&] { return shownTab() == "R:Hall"; })) << shownTab();
    EXPECT_EQ (activations, juce::StringArray ("R:Hall")) << "the data manager is asked for the server's group";
    EXPECT_EQ (bar.getCurrentTabName(), "Hall");
    EXPECT_EQ (main.getTabViewCache().getCurrentTabName(), "R:Hall");
    EXPECT_EQ (main.getLiveView()->getGroup(), juce::Uuid (manager().findGroup ("R:Hall")->getUuidString()));
    screenshot ("remoteTabs");

    // Back to a tab shown without its prefix, and the list changing under the shown one.
    activations.clear();
    ASSERT_TRUE (driver->clickUntil (*bar.getTabButton (1), [&] { return shownTab() == "R:Room"; })) << shownTab();
    EXPECT_EQ (activations, juce::StringArray ("R:Room"));
    createRemoteTabs ({ "R:Stage" });
    EXPECT_EQ (tabTexts(), juce::StringArray ({ "Tab", "Room", "Hall", "Stage" }));
    EXPECT_EQ (bar.getCurrentTabName(), "Room");

    // A tab dragged within the bar moves the server's group.
    bar.moveTab (3, 1);
    main.tabMoved (bar, 3, 1);
    EXPECT_EQ (manager().getGroupNames().joinIntoString (","), "Tab,R:Stage,R:Room,R:Hall");
    EXPECT_EQ (tabTexts(), juce::StringArray ({ "Tab", "Stage", "Room", "Hall" }));

    main.setApiConnection (nullptr);
    EXPECT_EQ (tabTexts(), juce::StringArray ({ "Tab", "R:Stage", "R:Room", "R:Hall" }));
    EXPECT_EQ (bar.getCurrentTabName(), "R:Room");
}

TEST_F (RemoteTabs, WhileBoundTheTabsOpenNoMenuAndNeitherLeaveNorTakeInTabsOfOtherWindows)
{
    createRemoteTabs ({ "R:Room" });
    auto& main = openMainWindow();
    auto& bar = *main.getTabBar();
    for (const bool bound : { false, true, false })
    {
        SCOPED_TRACE (bound ? "bound" : "unbound");
        if (bound)
            bind();
        else
            main.setApiConnection (nullptr);
        EXPECT_EQ (bar.areTabsLocked(), bound);
        for (int i = 0; i < bar.getNumTabs(); ++i)
            EXPECT_EQ (dynamic_cast<CTabButtonBar::DraggableTabBarButton&> (*bar.getTabButton (i)).isLocked(), bound) << i;
        EXPECT_EQ (main.canAcceptTab (bar, "Elsewhere"), ! bound);

        const auto before = desktopWindows();
        main.tabReceivedRightClick (bar, 1, bar.getTabNames()[1]);
        if (bound)
        {
            EXPECT_TRUE (staysFalse ([&] { return findNewWindow (before) != nullptr; }, 500)) << "no tab menu";
        }
        else
        {
            EXPECT_TRUE (runMessageLoopUntil ([&] { return findNewWindow (before) != nullptr; }, 3000)) << "the tab menu";
            juce::PopupMenu::dismissAllActiveMenus();
            EXPECT_TRUE (runMessageLoopUntil ([&] { return findNewWindow (before) == nullptr; }, 3000));
        }
    }
}

TEST_F (RemoteTabs, ADeletedServersTabKeepsItsViewForTheNextSessionAndADeletedLocalTabDoesNot)
{
    ASSERT_NE (manager().createGroup (CDataMgr::mainWindowName, "Local", {}), nullptr);
    createRemoteTabs ({ "R:Room" });
    auto& main = openMainWindow();
    bind();
    auto& cache = main.getTabViewCache();
    const std::vector<int> transfer { CGraphPlot::phaseKind, CGraphPlot::magnitudeKind };

    struct Case { const char* group; bool remote; bool keepsRecord; };
    for (const auto& c : { Case { "Local", false, false }, Case { "R:Room", true, true } })
    {
        SCOPED_TRACE (c.group);
        main.activateTab (c.group);
        ASSERT_EQ (shownTab(), c.group);
        run (CMainComponent::transferLayoutCommand);
        ASSERT_EQ (shownKinds(), transfer);
        ASSERT_EQ (cache.getRecord (c.group)->liveView.getPlotsText(), "3;2") << "the layout is noted for the tab";

        manager().deleteGroup (c.group);
        EXPECT_TRUE (shownTab().isNotEmpty() && shownTab() != c.group) << "the window shows another tab: " << shownTab();
        EXPECT_EQ (cache.getRecord (c.group) != nullptr, c.keepsRecord);
        run (CMainComponent::spectrumLayoutCommand);

        // The group made again, as the next session of a server makes its groups.
        ASSERT_NE (manager().createGroup (CDataMgr::mainWindowName, c.group, {}), nullptr);
        manager().findGroup (c.group)->setRemote (c.remote);
        main.activateTab (c.group);
        if (c.keepsRecord)
            EXPECT_EQ (shownKinds(), transfer) << "its view came back";
        else
            EXPECT_EQ (shownKinds(), std::vector<int> { CGraphPlot::spectrumKind }) << "a fresh view";
    }
    screenshot ("remoteTabViewBack");
}

TEST_F (RemoteTabs, ABoundWindowOffersNoLiveImpulseResponseNorImpulseView)
{
    createRemoteTabs ({ "R:Room" });
    auto& main = openMainWindow();
    main.activateTab ("R:Room");
    auto* liveIR = viewButton ("Live IR");
    auto* impulse = viewButton (CViewCtrl::impulseButtonName);
    ASSERT_NE (liveIR, nullptr);
    ASSERT_NE (impulse, nullptr);
    ASSERT_TRUE (main.getTabViewCache().isLiveIRVisible()) << "a fresh tab wants the live impulse response";
    EXPECT_TRUE (liveIR->isEnabled());
    EXPECT_TRUE (impulse->isEnabled());

    bind();
    EXPECT_FALSE (liveIR->isEnabled());
    EXPECT_FALSE (impulse->isEnabled());
    // A standard layout put back keeps the button off.
    main.setStandardView (true);
    EXPECT_FALSE (liveIR->isEnabled());
    // A layout with a magnitude plot: the tab wants the live impulse response, the server's
    // window puts none beside it, also not a moment later.
    run (CMainComponent::transferLayoutCommand);
    EXPECT_TRUE (staysFalse ([&] { return showsLiveImpulse(); }, 500)) << "no live impulse response";
    screenshot ("remoteViewButtons");

    main.setApiConnection (nullptr);
    EXPECT_TRUE (liveIR->isEnabled());
    EXPECT_TRUE (impulse->isEnabled());
    // Unbound, the same layout change gets the live impulse response back for the tab.
    run (CMainComponent::spectrumLayoutCommand);
    run (CMainComponent::transferLayoutCommand);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return showsLiveImpulse(); }, 3000));
}
