#pragma once

// What settings pages in a window need for a test: a host that reloads them, a recorder of
// change messages, a window with the pages side by side, and a user's input to their controls.

#include "TestSupport.h"
#include "XDriver.h"

#include "app/ChangeMessageHub.h"
#include "ui/configurator/ConfigMeasurementSettings.h"

#include <functional>
#include <vector>

namespace vantor::test
{
/** The host: counts what the page tells and reloads it then. */
struct ReloadingHost : ConfigMeasurementSettings::Listener
{
    void measurementSettingsChanged() override
    {
        ++changes;
        if (reload)
            reload();
    }
    std::function<void()> reload;
    int changes = 0;
};

/** Notes the keys of every change message, "<kind>:<key>". */
struct RecordingChangeListener : IChangeMessageListener
{
    RecordingChangeListener()  { ChangeMessageHub::getInstance()->addListener (this); }
    ~RecordingChangeListener() override { ChangeMessageHub::getInstance()->removeListener (this); }
    void changeMessageReceived (const CChangeMsg& message) override
    {
        for (const auto& property : message.getProperties())
            keys.add (juce::String (message.getKind()) + ":" + property.first);
    }
    juce::StringArray keys;
};

/** Settings pages side by side in one window, each 584 x 480 as the host gives them. */
class SettingsPagesWindow : public juce::DocumentWindow
{
public:
    explicit SettingsPagesWindow (std::vector<juce::Component*> pagesToShow)
        : juce::DocumentWindow ("Settings Pages", juce::Colours::lightgrey, 0), pages (std::move (pagesToShow))
    {
        setUsingNativeTitleBar (false);
        setTitleBarHeight (0);
        for (size_t i = 0; i < pages.size(); ++i)
        {
            pages[i]->setBounds (5 + (int) i * 594, 5, pageWidth, pageHeight);
            content.addAndMakeVisible (pages[i]);
        }
        content.setSize (10 + (int) pages.size() * 594, pageHeight + 10);
        setContentNonOwned (&content, true);
        setTopLeftPosition (20, 20);
        setVisible (true);
    }
    ~SettingsPagesWindow() override { clearContentComponent(); }

    static constexpr int pageWidth = 584, pageHeight = 480;

    juce::Component content;
    std::vector<juce::Component*> pages;
};

/** A user's input to the pages' controls through the window's driver. */
namespace SettingsPagesInput
{
/** Clicks into the editor, types over its text and presses the keys (none: leaves it as typed). */
inline bool typeInto (XDriver& driver, juce::TextEditor& editor, const juce::String& text, const juce::String& keys)
{
    return driver.clickUntil (editor, [&editor] { return editor.hasKeyboardFocus (false); })
           && driver.key ("ctrl+a") && driver.type (text) && (keys.isEmpty() || driver.key (keys));
}

/** Clicks the tick box until it shows that state. */
inline bool clickToggle (XDriver& driver, juce::Button& toggle, bool expected)
{
    return driver.clickUntil (toggle, [&toggle, expected] { return toggle.getToggleState() == expected; });
}

/** Opens the box's list and closes it again, so that the box has the keyboard focus; then
    the keys move its selection as a user's arrow keys do, until the effect shows. */
inline bool moveSelection (XDriver& driver, juce::ComboBox& box, const juce::String& keys, const std::function<bool()>& effect)
{
    if (! driver.clickUntil (box, [] { return isTopModalShowing(); }) || ! driver.key ("Escape")
        || ! runMessageLoopUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }))
        return false;
    return driver.key (keys) && runMessageLoopUntil (effect);
}
}
}
