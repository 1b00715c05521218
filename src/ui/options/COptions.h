#pragma once

#include "app/ComponentEx.h"
#include "ui/configurator/NotifyingTabbedComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class AnalysisSettingsLink;
class IAPIMgr;
class IColorSchemeController;
class IDataModel;
namespace BroadbandMeter { class IController; }

/** The content of the "Options" dialog (575 x 575): eight tabs of application-wide settings,
    "OK" and "Apply".

    A page's edits take effect when the page is applied: when the user leaves its tab, presses
    "Apply" or "OK". A page that refuses its edits keeps the user on it. "OK" and "Apply" then
    send the kind-2 change message "Config" (how the running views learn of new settings) and
    save the configuration store; "OK" also closes the dialog. The window's close button applies
    nothing. Pages build their controls when first shown. Message thread only. */
class COptions : public ComponentEx,
                 private juce::Button::Listener,
                 private NotifyingTabbedComponent::Listener
{
public:
    /** Options page ids, as the menu commands and panels open the dialog. */
    enum PageId
    {
        generalPage = 0,
        skinPage = 1,
        spectrumPage = 2,
        transferFunctionPage = 3,
        impulseResponsePage = 4,
        delayPage = 5,
        zoomPage = 6,
        apiPage = 7
    };

    /** The tab index that a page id opens; tab 0 for an unknown id. */
    static int tabIndexForPage (int pageId);

    /** The application model's tree gives the General page its application and graph options
        models (either may be missing); the meter controller may be null. Selects the tab of
        the page id. The analysis pages reach the data manager and the plots through the link
        (null: the process-wide one). */
    COptions (juce::ApplicationCommandManager& commandManager, BroadbandMeter::IController* meterController,
              IColorSchemeController& colourSchemes, IAPIMgr& apiManager, IDataModel* applicationModel, int pageId,
              AnalysisSettingsLink* analysisLink = nullptr);
    ~COptions() override;

    /** Applies the shown page; when it accepts, sends "Config" and saves the store. */
    bool applyCurrentPage();

    NotifyingTabbedComponent& getTabs() noexcept { return tabs; }

    static constexpr int width = 575;
    static constexpr int height = 575;

private:
    void buttonClicked (juce::Button* button) override;
    void currentTabChanged (int newCurrentTabIndex, const juce::String& newCurrentTabName) override;
    void parentHierarchyChanged() override;

    NotifyingTabbedComponent tabs { juce::TabbedButtonBar::TabsAtTop };
    juce::TextButton okButton { "OK" };
    juce::TextButton applyButton { "Apply" };
    int acceptedTabIndex = -1;

    JUCE_DECLARE_NON_COPYABLE (COptions)
};

/** The "Options" dialog window on a page, not shown yet: it owns its content, takes the
    look-and-feel's window background colour and is centred on the screen. */
std::unique_ptr<juce::DialogWindow> createOptionsDialog (juce::ApplicationCommandManager& commandManager,
                                                         BroadbandMeter::IController* meterController,
                                                         IColorSchemeController& colourSchemes, IAPIMgr& apiManager,
                                                         IDataModel* applicationModel, int pageId,
                                                         AnalysisSettingsLink* analysisLink = nullptr);

/** Opens the "Options" dialog on a page without blocking: shown modal, deleted when dismissed.
    Returns the window. */
juce::DialogWindow* showOptionsDialog (juce::ApplicationCommandManager& commandManager,
                                       BroadbandMeter::IController* meterController,
                                       IColorSchemeController& colourSchemes, IAPIMgr& apiManager,
                                       IDataModel* applicationModel, int pageId,
                                       AnalysisSettingsLink* analysisLink = nullptr);
