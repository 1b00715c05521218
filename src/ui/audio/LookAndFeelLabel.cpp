/*
 * Paints a label as a rounded box, then its text unless an editor is open over it.
 */
#include "ui/audio/LookAndFeelLabel.h"

void LookAndFeelLabel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    g.setColour (label.findColour (juce::Label::backgroundColourId));
    g.fillRoundedRectangle (label.getLocalBounds().toFloat(), 3.0f);

    if (label.isBeingEdited())
        return;

    const auto font = label.getFont();
    const auto area = label.getBorderSize().subtractedFrom (label.getLocalBounds());
    g.setColour (label.findColour (juce::Label::textColourId));
    g.setFont (font);
    // An area 40 high with a font 15 high allows 2 lines; a lower one still gets 1.
    g.drawFittedText (label.getText(), area, label.getJustificationType(),
                      juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight())),
                      label.getMinimumHorizontalScale());
}
