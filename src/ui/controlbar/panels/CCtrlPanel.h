#pragma once

#include "app/ChangeMessageHub.h"
#include "ui/controlbar/panels/ComboBoxWithItemValue.h"
#include "ui/widgets/ConfigurableComponent.h"

class CGroupCtrl;
class IFatChannel;
class MagicButton;

/** The control-bar panel of one mode of the live view (0 spectrum, 1 transfer function):
    the options header, the fat-channel strip, the tab list "Tab:" with its configure button,
    Start and Stop (and, for transfer functions, All Track / No Track) and the group control
    with one row per measurement of the selected tab. Start starts every row of the tab; the
    rows' errors are shown once. The strip and the group control are given, not owned.
    Message thread only; change messages from other threads are re-posted to it. */
class CCtrlPanel : public ConfigurableComponent,
                   public juce::ComboBox::Listener,
                   public juce::Button::Listener,
                   public IChangeMessageListener,
                   public ConfigurableComponent::Listener,
                   private juce::AsyncUpdater
{
public:
    static constexpr int width = 186;
    static constexpr int fillColourId = 0x903, frameColourId = 0x904;
    static constexpr int configureIconColourId = 0x900, startColourId = 0x901, stopColourId = 0x902;

    CCtrlPanel (const juce::String& componentName, IFatChannel* fatChannel, CGroupCtrl* groupControl, int mode);
    ~CCtrlPanel() override;

    /** The window's tabs in order: key a tab's uuid as text, value its name (a remote tab's
        with the prefix "R:", shown without it). The selected tab stays selected. */
    void setGroups (const juce::StringPairArray& tabs);
    /** Shows the tab of that id in the list, the strip and the group control. */
    void selectGroup (const juce::Uuid& tabId);
    /** The tab's rows made anew. */
    void refreshRows();
    /** Delay tracking of the active row's measurement turned the other way. */
    void toggleDelayTrackOfActiveRow();
    /** Delay tracking on or off for every measurement of the selected tab. */
    void setDelayTrackingForGroup (bool on);

    int getMode() const noexcept { return mode; }
    juce::Uuid getSelectedTabId() const;

    void setNotificationsEnabled (bool enabled) override;
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* combo) override;
    void changeMessageReceived (const CChangeMsg& message) override;
    void configurationRequested (ConfigurableComponent* source, const juce::StringPairArray& properties) override;
    void lookAndFeelChanged() override;
    void visibilityChanged() override;
    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    void buildChildren();
    juce::ImageButton* addImageButton (juce::Component& parent, const juce::String& buttonName, juce::Rectangle<int> bounds, int connectedEdges);
    void readColours();
    void updateButtonImages();
    void refreshFromAppearance();
    void handleAsyncUpdate() override;
    juce::Button* findButton (const juce::String& buttonName) const;

    juce::CriticalSection lock;
    const juce::String name;
    ComboBoxWithItemValue<juce::Uuid>* tabCombo = nullptr;
    IFatChannel* fatChannel;
    CGroupCtrl* groupControl;
    const int mode;
    juce::Colour fillColour, frameColour;
    juce::Uuid selectedTabId;   // a new id at first: it names no tab
    bool appearancePending = false;
    juce::OwnedArray<juce::Component> ownedChildren;
    MagicButton* optionsButton = nullptr;
    juce::Component* buttonRow = nullptr;

    JUCE_DECLARE_NON_COPYABLE (CCtrlPanel)
};
