#pragma once

#include "ui/options/IOptionsTab.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The page of a tab whose settings cannot be edited here yet: one line saying so. Applying
    it changes nothing. */
class OptionsPlaceholderPage : public juce::Component,
                               public IOptionsTab
{
public:
    OptionsPlaceholderPage();

    bool apply() override { return true; }
    void resized() override;

    static inline const juce::String text { "Nothing is set on this page yet." };

private:
    juce::Label label { "Placeholder", text };
};
