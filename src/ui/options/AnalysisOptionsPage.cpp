/*
 * Builds, looks up and reads the controls of an options page on behalf of its subclasses. The
 * first resized() calls buildControls(), whose add functions hand each control to the page under a
 * component name; apply() later runs applyBuiltPage(), which reads the controls back by those
 * names. A subclass reports a bad entry through refuse(), which makes apply() return false and,
 * once the alert is done, starts a timer that puts the focus back. The free functions at the end
 * read and write single ConfigStore values for such pages.
 */
#include "ui/options/AnalysisOptionsPage.h"

#include "app/ConfigStore.h"
#include "app/Localiser.h"
#include "graph/GraphViewSettings.h"
#include "ui/widgets/ComponentLookup.h"

namespace
{
constexpr float captionFontHeight = 14.0f;
}

AnalysisOptionsPage::AnalysisOptionsPage (const juce::String& componentName, AnalysisSettingsLink& settingsLink)
    : link (settingsLink)
{
    setName (componentName);
}

void AnalysisOptionsPage::resized()
{
    if (! notBuilt)
        return;
    // Cleared before building, so that a layout triggered while the controls are being added does
    // not build them a second time.
    notBuilt = false;
    buildControls();
}

bool AnalysisOptionsPage::apply()
{
    // A page that was never laid out has no controls and so nothing the user could have changed;
    // accepting it leaves its settings as they are.
    if (notBuilt)
        return true;
    // Reset for each attempt; otherwise one refused entry would block the page even after it was
    // corrected.
    refused = false;
    applyBuiltPage();
    return ! refused;
}

template <typename T>
T& AnalysisOptionsPage::add (T* control, juce::Rectangle<int> bounds)
{
    // The array deletes the control together with the page, so it must come from new and must not
    // be deleted or added again elsewhere.
    controls.add (control);
    control->setBounds (bounds);
    addAndMakeVisible (control);
    return *control;
}

juce::GroupComponent& AnalysisOptionsPage::addGroup (const juce::String& title, juce::Rectangle<int> bounds)
{
    return add (new juce::GroupComponent ("Group", title), bounds);
}

juce::Label& AnalysisOptionsPage::addLabel (const juce::String& text, juce::Rectangle<int> bounds, juce::Justification justification)
{
    auto& label = add (new juce::Label ("Label", text), bounds);
    label.setFont (juce::Font (captionFontHeight));
    label.setJustificationType (justification);
    return label;
}

void AnalysisOptionsPage::addCaption (juce::Component& control, const juce::String& text, juce::Justification justification)
{
    // The bounds stay empty because attaching makes the label place itself beside the control and
    // follow it when it moves.
    auto& label = addLabel (text, {}, justification);
    label.attachToComponent (&control, true);
}

juce::ToggleButton& AnalysisOptionsPage::addToggle (const juce::String& name, juce::Rectangle<int> bounds,
                                                    const juce::String& caption, bool on)
{
    auto* toggle = new juce::ToggleButton();
    toggle->setName (name);
    // Set silently, so that showing the initial state does not look like a click.
    toggle->setToggleState (on, juce::dontSendNotification);
    add (toggle, bounds);
    if (caption.isNotEmpty())
        addCaption (*toggle, caption);
    return *toggle;
}

juce::TextEditor& AnalysisOptionsPage::addEditor (const juce::String& name, juce::Rectangle<int> bounds, const juce::String& caption,
                                                  const juce::String& allowedCharacters, int maxLength, const juce::String& text)
{
    auto& editor = add (new juce::TextEditor (name), bounds);
    editor.setInputRestrictions (maxLength, allowedCharacters);
    editor.setText (text, false);
    if (caption.isNotEmpty())
        addCaption (editor, caption);
    return editor;
}

juce::ComboBox& AnalysisOptionsPage::addComboBox (const juce::String& name, juce::Rectangle<int> bounds, const juce::String& caption,
                                                  std::initializer_list<std::pair<juce::String, int>> items)
{
    auto& combo = add (new juce::ComboBox (name), bounds);
    for (const auto& [text, id] : items)
        combo.addItem (text, id);
    if (caption.isNotEmpty())
        addCaption (combo, caption);
    return combo;
}

// These lookups give null both when no child has the name and when the child is of another type,
// so callers check the result before use.
juce::TextEditor* AnalysisOptionsPage::editor (const juce::String& name) { return dynamic_cast<juce::TextEditor*> (findChildByName (this, name)); }
juce::ToggleButton* AnalysisOptionsPage::toggle (const juce::String& name) { return dynamic_cast<juce::ToggleButton*> (findChildByName (this, name)); }
juce::ComboBox* AnalysisOptionsPage::comboBox (const juce::String& name) { return dynamic_cast<juce::ComboBox*> (findChildByName (this, name)); }

bool AnalysisOptionsPage::isOn (const juce::String& toggleName)
{
    auto* button = toggle (toggleName);
    return button != nullptr && button->getToggleState();
}

int AnalysisOptionsPage::selectedId (const juce::String& comboName)
{
    auto* combo = comboBox (comboName);
    return combo != nullptr ? combo->getSelectedId() : 0;
}

bool AnalysisOptionsPage::readInt (const juce::String& editorName, int& value)
{
    auto* found = editor (editorName);
    if (found == nullptr)
        return false;
    // Parsing stops at the first character that does not belong to the number: "-12 dB" gives -12
    // and "abc" gives 0. When the editor is missing, the caller's value is left untouched.
    value = found->getText().trim().getIntValue();
    return true;
}

std::pair<int, int> AnalysisOptionsPage::readRange (const juce::String& minName, const juce::String& maxName, int limit)
{
    int low = 0, high = 0;
    readInt (minName, low);
    readInt (maxName, high);
    // With a limit of 100, typed values of -250 and 130 become -100 and 100, and the editors are
    // updated to show what is really used.
    low = juce::jmax (low, -limit);
    high = juce::jmin (high, limit);
    showText (minName, juce::String (low));
    showText (maxName, juce::String (high));
    return { low, high };
}

bool AnalysisOptionsPage::readStep (const juce::String& editorName, int fallback, int& value)
{
    if (! readInt (editorName, value))
        return false;
    // With a fallback of 6, both an empty editor and "0" end up as 6, while "3" is kept.
    if (value < 1)
    {
        value = fallback;
        playAlertSound();
    }
    showText (editorName, juce::String (value));
    return true;
}

void AnalysisOptionsPage::showText (const juce::String& editorName, const juce::String& text)
{
    if (auto* found = editor (editorName))
        found->setText (text, false);
}

void AnalysisOptionsPage::refuse (const juce::String& key, int focusTimerId)
{
    // Marks the page refused and tests the earlier state in one step; only the first refusal goes
    // on to the alert.
    if (std::exchange (refused, true))
        return;
    // A repeat of the same text within a second is not shown; the callback then runs at once.
    Localiser::getInstance()->showAlertAsync (key, [page = juce::Component::SafePointer<AnalysisOptionsPage> (this), focusTimerId]
    {
        if (page != nullptr && focusTimerId != 0)
            page->startTimer (focusTimerId, focusDelayMs);
    });
}

void AnalysisOptionsPage::playAlertSound()
{
    getLookAndFeel().playAlertSound();
}

void AnalysisOptionsPage::timerCallback (int timerId)
{
    // MultiTimer timers repeat until stopped; stopping first makes this a single shot, so the
    // focus is not pulled back every 100 ms.
    stopTimer (timerId);
    if (auto* target = editor (editorOfFocusTimer (timerId)))
    {
        target->grabKeyboardFocus();
        target->moveCaretToEnd();
        target->selectAll();
    }
}

int storedInt (const juce::String& section, const juce::String& key, int defaultValue)
{
    // Starts as the default, so the result is defined even if the store leaves the variable
    // unwritten.
    int value = defaultValue;
    ConfigStore::getInstance()->getInt ({ section }, key, value, defaultValue);
    return value;
}

float storedFloat (const juce::String& section, const juce::String& key, float defaultValue)
{
    float value = defaultValue;
    ConfigStore::getInstance()->getFloat ({ section }, key, value, defaultValue);
    return value;
}

juce::BigInteger storedBits (const juce::String& section, const juce::String& key)
{
    juce::String text;
    ConfigStore::getInstance()->getValue ({ section }, key, text, {});
    return GraphViewSettings::parseDisplayOptions (text);
}

void storeText (const juce::String& section, const juce::String& key, const juce::String& text)
{
    ConfigStore::getInstance()->setValue ({ section }, key, text);
}
