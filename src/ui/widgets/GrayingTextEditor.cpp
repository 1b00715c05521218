/*
 * Sets the colour for text entered later and recolours the existing text, which setColour alone
 * would leave as it was.
 */
#include "ui/widgets/GrayingTextEditor.h"

void GrayingTextEditor::enablementChanged()
{
    juce::TextEditor::enablementChanged();
    const auto colour = juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::TextEditor::textColourId)
                            .withAlpha (isEnabled() ? 1.0f : 0.5f);
    setColour (juce::TextEditor::textColourId, colour);
    applyColourToAllText (colour, true);
}
