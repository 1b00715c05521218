#pragma once

#include "../../controlbar/ControlBarWindowFixture.h"

#include "app/AppModel.h"
#include "data/CMeasurementLive.h"
#include "graph/ActiveGraphViewLock.h"
#include "ui/controlbar/ControlBar.h"
#include "ui/controlbar/panels/ISoundLevelControl.h"
#include "ui/main/CImpulseComponent.h"
#include "ui/main/CLiveComponent.h"
#include "ui/main/CMainWindow.h"
#include "ui/main/TabViewCache.h"
#include "ui/widgets/WindowModel.h"

namespace vantor::test
{
/** A real main window "Vantor" on the data manager's tabs, with the application's side played
    by the fixture: it keeps the window's tabs in step with the groups hosted by "Vantor" (as
    the program does until there is a window controller), shows the tab the data manager
    announces, and records what the window asks of the application. */
class MainWindowFixture : public ControlBarWindowFixture,
                          public IChangeMessageListener,
                          public CMainComponent::Listener
{
protected:
    void SetUp() override
    {
        ControlBarWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ChangeMessageHub::getInstance()->addListener (this);
    }

    void TearDown() override
    {
        driver.reset();
        mainWindow.reset();
        if (auto* hub = ChangeMessageHub::getInstance())
            hub->removeListener (this);
        ControlBarWindowFixture::TearDown();
    }

    CMainComponent& openMainWindow (const juce::String& artefactName = {})
    {
        auto& commands = getCommandManager().getApplicationCommandManager();
        mainWindow = std::make_unique<CMainWindow> (CDataMgr::mainWindowName, &commands);
        auto& content = mainWindow->getContent();
        content.setModel (&windowModel);
        content.setModel (&appModel);
        content.setIconFactory (&icons);
        content.setListener (this);
        for (juce::ApplicationCommandTarget* target = &content; target != nullptr; target = target->getNextCommandTarget())
            commands.registerAllCommandsForTarget (target);
        commands.setFirstCommandTarget (&content);
        updateTabs();
        mainWindow->setTopLeftPosition (40, 40);
        mainWindow->setVisible (true);
        driver = std::make_unique<XDriver> (*mainWindow);
        EXPECT_TRUE (driver->focus());
        EXPECT_TRUE (runMessageLoopUntil ([&] { return content.getCurrentTabName().isNotEmpty(); }, 5000))
            << "the window shows its first tab 1 ms after it was made";
        if (artefactName.isNotEmpty())
            screenshot (artefactName);
        return content;
    }

    CMainComponent& content() { return mainWindow->getContent(); }

    /** The groups hosted by "Vantor", in the data manager's order, as the window's tabs. */
    void updateTabs()
    {
        juce::StringPairArray tabs;
        for (const auto& name : manager().getGroupNames())
            if (auto* tab = manager().findGroup (name); tab != nullptr && tab->getWindowName() == CDataMgr::mainWindowName)
                tabs.set (tab->getUuidString(), tab->getName());
        content().setTabs (tabs);
    }

    void changeMessageReceived (const CChangeMsg& message) override
    {
        if (message.getKind() != CChangeMsg::kindMeasurement || ! message.hasKey ("Groups") || mainWindow == nullptr)
            return;
        groupChanges.add (message.getValue ("Groups"));
        if (message.getValue ("Groups") == "GroupActivated")
        {
            activations.add (message.getValue ("ChangeSource"));
            content().activateTab (message.getValue ("ChangeSource"));
        }
        else
        {
            updateTabs();
        }
    }

    void mainWindowActivated (CMainWindow&) override { ++windowActivations; }
    void windowCloseRequested (CMainWindow&) override { ++closeRequests; }
    void promptRenameWindow (CMainWindow&) override { ++renameRequests; }
    void showOptions (int pageId) override { optionsPages.add (pageId); }
    void showConfigurator (const juce::String& groupName, const juce::String& measurementName) override
    {
        configuratorRequests.add (groupName + "/" + measurementName);
    }
    void showIOConfiguration() override { configuratorRequests.add ("I-O"); }
    void showSplConfiguration() override { configuratorRequests.add ("SPL"); }
    void openTabInNewWindow (const juce::String& groupName) override { movedTabs.add (groupName); }

    /** A spectrum of the generator's loopback on that tab; its id. */
    juce::String createSpectrum (const juce::String& tab, const juce::String& name)
    {
        if (! manager().createMeasurement (tab, 0, 16384, name, generatorSource, loopbackChannel, {}, {}))
            return {};
        return manager().findGroup (tab)->findMeasurementByName (name)->getId();
    }

    bool isRunning (const juce::String& tab, const juce::String& id)
    {
        auto* measurement = manager().findGroup (tab)->findMeasurementById (id);
        return measurement != nullptr && measurement->isRunning();
    }

    /** Kinds of the live view's shown plots, top to bottom. */
    std::vector<int> shownKinds() { return shownKindsOf (*content().getLiveView()->getGraph()); }
    /** Kinds of the impulse view's shown plots, top to bottom. */
    std::vector<int> impulseKinds() { return shownKindsOf (*content().getImpulseView()->getGraph()); }

    static std::vector<int> shownKindsOf (CGraph& graph)
    {
        std::vector<int> kinds;
        const ActiveGraphViewLock view (graph);
        if (view)
            for (auto* plot : view->getShownPlots())
                kinds.push_back (plot->getKind());
        return kinds;
    }

    /** Where a component lies in the window's content. */
    juce::Rectangle<int> boundsInContent (juce::Component& component)
    {
        return content().getLocalArea (component.getParentComponent(), component.getBounds());
    }

    /** The pixel of a screenshot of the main window at a point of its content. */
    juce::Colour contentPixel (const juce::Image& shot, juce::Point<int> inContent)
    {
        const auto p = mainWindow->getLocalPoint (&content(), inContent);
        return shot.getPixelAt (p.x, p.y);
    }

    AppModel appModel;
    WindowModel windowModel { appModel.getModeWord() };
    std::unique_ptr<CMainWindow> mainWindow;
    juce::StringArray activations, groupChanges, configuratorRequests, movedTabs;
    juce::Array<int> optionsPages;
    int windowActivations = 0, closeRequests = 0, renameRequests = 0;
};
}
