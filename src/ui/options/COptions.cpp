/*
 * Hosts the options pages in a tabbed component and decides when their entries take effect. OK and
 * Apply run apply() on the visible page, then announce the configuration change and save the
 * store; switching tabs runs apply() on the page being left, without announcing or saving.
 * acceptedTabIndex remembers the last tab whose selection was allowed, and a refused page is
 * brought back to the front through it. The two functions at the end wrap the component in a
 * dialog window.
 */
#include "ui/options/COptions.h"

#include "app/CChangeMsg.h"
#include "app/ChangeMessageHub.h"
#include "app/ConfigStore.h"
#include "app/IAppModel.h"
#include "ui/options/COptionsDelay.h"
#include "ui/options/COptionsGeneral.h"
#include "ui/options/COptionsImpulse.h"
#include "ui/options/COptionsResponse.h"
#include "ui/options/COptionsSpectrum.h"
#include "ui/options/COptionsZoom.h"
#include "ui/options/IOptionsTab.h"
#include "ui/options/OptionsApi.h"
#include "ui/options/OptionsSkin.h"

namespace
{
// Tab order: the page id that each tab index shows.
constexpr int pageOfTab[] { COptions::generalPage, COptions::spectrumPage, COptions::transferFunctionPage,
                            COptions::impulseResponsePage, COptions::delayPage, COptions::zoomPage,
                            COptions::skinPage, COptions::apiPage };

constexpr int titleBarHeight = 22;
}

// Turns a page id into its position in the tab row. An id that is not in the table selects the
// first tab.
int COptions::tabIndexForPage (int pageId)
{
    for (int tab = 0; tab < (int) std::size (pageOfTab); ++tab)
        if (pageOfTab[tab] == pageId)
            return tab;
    return 0;
}

COptions::COptions (juce::ApplicationCommandManager& commandManager, BroadbandMeter::IController* meterController,
                    IColorSchemeController& colourSchemes, IAPIMgr& apiManager, IDataModel* applicationModel, int pageId,
                    AnalysisSettingsLink* analysisLink)
{
    setSize (width, height);

    tabs.setListener (this);
    // The bottom edge ends 29 pixels above the component's: a gap of 5, the 19 pixel buttons, and
    // 5 below them.
    tabs.setBounds (5, 5, getWidth() - 10, getHeight() - 34);
    tabs.setOutline (1);
    tabs.setColour (juce::TabbedComponent::outlineColourId, findColour (juce::TabbedComponent::outlineColourId));
    addAndMakeVisible (tabs);

    // Stays null when no application model is given, and is passed on to the General page like
    // that.
    IAppModel* appModel = nullptr;
    if (applicationModel != nullptr)
        applicationModel->getModel (appModel);

    const auto tabColour = findColour (juce::TabbedComponent::backgroundColourId);
    // The final argument makes the tabbed component own the page and delete it. The calls below
    // must keep the order of pageOfTab, because tabs are selected by position alone.
    const auto addPage = [&] (const juce::String& name, juce::Component* page) { tabs.addTab (name, tabColour, page, true); };
    addPage ("General", new COptionsGeneral (appModel, meterController));
    auto& analysis = analysisLink != nullptr ? *analysisLink : AnalysisSettingsLink::getDefault();
    addPage ("Spectrum", new COptionsSpectrum (analysis));
    addPage ("Transfer Function", new COptionsResponse (analysis));
    addPage ("Impulse Response", new COptionsImpulse (analysis));
    addPage ("Delay", new COptionsDelay (analysis));
    addPage ("Zoom", new COptionsZoom());
    addPage ("Skin", new OptionsSkin (commandManager, colourSchemes));
    addPage ("API", new OptionsApi (apiManager));

    // OK spans width - 110 to width - 60 and Apply width - 55 to width - 5, which leaves 5 pixels
    // between them and at the right edge.
    okButton.setBounds (getWidth() - 110, getHeight() - 24, 50, 19);
    applyButton.setBounds (getWidth() - 55, getHeight() - 24, 50, 19);
    for (auto* button : { &okButton, &applyButton })
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }

    // Set before the switch, so that currentTabChanged() sees its own accepted index and returns
    // without applying a page.
    acceptedTabIndex = tabIndexForPage (pageId);
    tabs.setCurrentTabIndex (acceptedTabIndex, true);
}

COptions::~COptions()
{
    // Detached first, so that no tab change reaches this object while its members are being
    // destroyed.
    tabs.setListener (nullptr);
}

bool COptions::applyCurrentPage()
{
    // A refusal returns before the message and the save, so neither happens for a rejected page.
    // Only the visible page is applied; the others were applied when the user left them.
    if (auto* page = dynamic_cast<IOptionsTab*> (tabs.getCurrentContentComponent()))
        if (! page->apply())
            return false;

    CChangeMsg message (CChangeMsg::kindConfiguration);
    message.setValue ("Config", {});
    ChangeMessageHub::getInstance()->sendChangeMessage (message);
    ConfigStore::getInstance()->save();
    return true;
}

void COptions::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
    {
        // A refused page keeps the dialog open so that the entry can be corrected.
        if (! applyCurrentPage())
            return;
        if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
            dialog->exitModalState (1);
    }
    else if (button == &applyButton)
    {
        applyCurrentPage();
    }
}

void COptions::currentTabChanged (int newCurrentTabIndex, const juce::String&)
{
    // A negative index means that no tab has been accepted yet, as while pages are still being
    // added. The second test also ends the nested call caused by switching back below.
    if (acceptedTabIndex < 0 || newCurrentTabIndex == acceptedTabIndex)
        return;

    // The tab has already changed when this runs, so a refusal is undone, not prevented. Going
    // from tab 1 to tab 3, a successful apply() of page 1 makes 3 the accepted index; a refusal
    // selects tab 1 again. A new page has to implement IOptionsTab, or it could not be left.
    if (auto* leaving = dynamic_cast<IOptionsTab*> (tabs.getTabContentComponent (acceptedTabIndex)); leaving != nullptr && leaving->apply())
        acceptedTabIndex = newCurrentTabIndex;
    else
        tabs.setCurrentTabIndex (acceptedTabIndex, true);
}

void COptions::parentHierarchyChanged()
{
    // The window is known only once this component has been placed in it. Comparing the height
    // first means that later hierarchy changes do nothing.
    if (auto* window = findParentDocumentWindow(); window != nullptr && window->getTitleBarHeight() != titleBarHeight)
    {
        window->setTitleBarHeight (titleBarHeight);
        // Changing the title bar lays the window out again and alters the content's size, so the
        // intended size is restored.
        setSize (width, height);
    }
}

std::unique_ptr<juce::DialogWindow> createOptionsDialog (juce::ApplicationCommandManager& commandManager,
                                                         BroadbandMeter::IController* meterController,
                                                         IColorSchemeController& colourSchemes, IAPIMgr& apiManager,
                                                         IDataModel* applicationModel, int pageId,
                                                         AnalysisSettingsLink* analysisLink)
{
    juce::DialogWindow::LaunchOptions options;
    // The window takes ownership of the content and deletes it with itself.
    options.content.setOwned (new COptions (commandManager, meterController, colourSchemes, apiManager,
                                            applicationModel, pageId, analysisLink));
    options.dialogTitle = "Options";
    options.dialogBackgroundColour = juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    options.useNativeTitleBar = false;
    options.resizable = false;
    // The caller owns the window, which is not modal yet.
    return std::unique_ptr<juce::DialogWindow> (options.create());
}

juce::DialogWindow* showOptionsDialog (juce::ApplicationCommandManager& commandManager,
                                       BroadbandMeter::IController* meterController,
                                       IColorSchemeController& colourSchemes, IAPIMgr& apiManager,
                                       IDataModel* applicationModel, int pageId,
                                       AnalysisSettingsLink* analysisLink)
{
    // Ownership is released here because the modal manager takes it over below; keeping the unique
    // pointer would delete the window twice.
    auto* dialog = createOptionsDialog (commandManager, meterController, colourSchemes, apiManager,
                                        applicationModel, pageId, analysisLink).release();
    // Deleted by the framework when its modal state ends.
    dialog->enterModalState (true, nullptr, true);
    // Valid only until the dialog is dismissed, so a caller that keeps it longer needs a safe
    // pointer.
    return dialog;
}
