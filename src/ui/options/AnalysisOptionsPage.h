#pragma once

#include "app/ComponentEx.h"
#include "ui/options/AnalysisSettingsLink.h"
#include "ui/options/IOptionsTab.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The common ground of the Options pages that edit analysis settings (Spectrum, Transfer
    Function, Impulse Response, Delay): their controls are built on the first layout, owned by
    the page and found again by component name (a missing control is skipped); a refused
    entry raises its localised alert and returns the focus to its editor 100 ms after the alert
    is dismissed (at once when a repeat within a second is not shown again), by the page's
    focus timer of that entry. Message thread only. */
class AnalysisOptionsPage : public ComponentEx,
                            public IOptionsTab,
                            public juce::MultiTimer
{
public:
    /** Builds the controls on the first call; later layouts change nothing. */
    void resized() final;
    /** True at once while the controls are not built; otherwise applyBuiltPage(), false when
        it refused an entry. */
    bool apply() final;

    static constexpr int focusDelayMs = 100;

protected:
    AnalysisOptionsPage (const juce::String& componentName, AnalysisSettingsLink& link);

    virtual void buildControls() = 0;
    virtual void applyBuiltPage() = 0;
    /** The editor that the focus timer of that id returns to; empty for none. */
    virtual juce::String editorOfFocusTimer (int timerId) const = 0;

    juce::GroupComponent& addGroup (const juce::String& title, juce::Rectangle<int> bounds);
    /** A free-standing label. */
    juce::Label& addLabel (const juce::String& text, juce::Rectangle<int> bounds,
                           juce::Justification justification = juce::Justification::centredLeft);
    /** A caption attached to the left of the control, right-justified unless told. */
    void addCaption (juce::Component& control, const juce::String& text,
                     juce::Justification justification = juce::Justification::centredRight);
    juce::ToggleButton& addToggle (const juce::String& name, juce::Rectangle<int> bounds, const juce::String& caption, bool on);
    /** Text set without change notification. */
    juce::TextEditor& addEditor (const juce::String& name, juce::Rectangle<int> bounds, const juce::String& caption,
                                 const juce::String& allowedCharacters, int maxLength, const juce::String& text);
    /** Items as (text, id) pairs, nothing selected. */
    juce::ComboBox& addComboBox (const juce::String& name, juce::Rectangle<int> bounds, const juce::String& caption,
                                 std::initializer_list<std::pair<juce::String, int>> items = {});

    juce::TextEditor* editor (const juce::String& name);
    juce::ToggleButton* toggle (const juce::String& name);
    juce::ComboBox* comboBox (const juce::String& name);

    /** The toggle's state; false when it is missing. */
    bool isOn (const juce::String& toggleName);
    /** The combo box's selected id; 0 when it is missing or shows no selection. */
    int selectedId (const juce::String& comboName);
    /** The trimmed text of the editor as an integer (empty: 0); false when it is missing. */
    bool readInt (const juce::String& editorName, int& value);
    /** A level range typed in two editors (empty or missing: 0), the minimum raised to -limit
        and the maximum capped at limit, shown again; (minimum, maximum). */
    std::pair<int, int> readRange (const juce::String& minName, const juce::String& maxName, int limit);
    /** A dB step typed in the editor: below 1 becomes the fallback, with the alert sound, and
        is shown again; false when the editor is missing. */
    bool readStep (const juce::String& editorName, int fallback, int& value);
    /** Sets the editor's text without notification, when it exists. */
    void showText (const juce::String& editorName, const juce::String& text);

    /** Refuses the page in this apply: the alert of the localisation key, unless an entry was
        refused before in the same apply (one alert per apply); its focus timer (0: none)
        starts when the alert is done. */
    void refuse (const juce::String& key, int focusTimerId);
    bool isRefused() const noexcept { return refused; }
    void playAlertSound();

    AnalysisSettingsLink& link;

private:
    void timerCallback (int timerId) final;
    template <typename T> T& add (T* control, juce::Rectangle<int> bounds);

    bool notBuilt = true;
    bool refused = false;
    juce::OwnedArray<juce::Component> controls;

    JUCE_DECLARE_NON_COPYABLE (AnalysisOptionsPage)
};

/** A stored integer of a section; the default when missing. */
int storedInt (const juce::String& section, const juce::String& key, int defaultValue);
/** A stored number of a section; the default when missing. */
float storedFloat (const juce::String& section, const juce::String& key, float defaultValue);
/** A stored bit set (decimal text, any length); none when missing. */
juce::BigInteger storedBits (const juce::String& section, const juce::String& key);
void storeText (const juce::String& section, const juce::String& key, const juce::String& text);
