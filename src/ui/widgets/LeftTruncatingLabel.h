#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A label for long paths: it keeps the full text and, when that is wider than the label less
    its left and right border, shows "..." and the longest end of it that fits (at least 19
    characters). */
class LeftTruncatingLabel : public juce::Label
{
public:
    using juce::Label::Label;

    void setFullText (const juce::String& text);
    juce::String getFullText() const { return fullText; }

    void resized() override;

private:
    void showFitting();

    juce::String fullText;
};
