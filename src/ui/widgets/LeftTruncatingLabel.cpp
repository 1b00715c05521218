/*
 * Fits the stored text to the label width by measuring it in the current font, again after each
 * new text or size.
 */
#include "ui/widgets/LeftTruncatingLabel.h"

void LeftTruncatingLabel::setFullText (const juce::String& text)
{
    fullText = text;
    showFitting();
}

void LeftTruncatingLabel::resized()
{
    juce::Label::resized();
    showFitting();
}

void LeftTruncatingLabel::showFitting()
{
    const auto font = getFont();
    const float room = (float) (getWidth() - getBorderSize().getLeftAndRight());
    const auto fits = [&] (const juce::String& text) { return font.getStringWidthFloat (text) <= room; };

    auto shown = fullText;
    if (! fits (fullText))
    {
        // The longest end from 20 characters upwards that fits; 19 when 20 already do not.
        int count = 19;
        // The bound keeps at least one character cut off: a 20-character text that is too wide
        // shows "..." and its last 19.
        while (count + 1 < fullText.length() && fits ("..." + fullText.getLastCharacters (count + 1)))
            ++count;
        shown = "..." + fullText.getLastCharacters (count);
    }
    setText (shown, juce::dontSendNotification);
}
