/*
 * Shows one line of text in a centred label and formats a level, its metric name and its time into
 * such a line.
 */
#include "ui/spl/SPLHistoryReadoutComponent.h"

namespace SPLHistory
{
ReadoutComponent::ReadoutComponent()
{
    label.setJustificationType (juce::Justification::centred);
    // Clicks on the text pass through the label to the component under it.
    label.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);
}

void ReadoutComponent::setText (const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
}

void ReadoutComponent::setTextColour (juce::Colour colour)
{
    label.setColour (juce::Label::textColourId, colour);
}

juce::String ReadoutComponent::formatPoint (float dB, const juce::String& metricName, juce::int64 time, bool decimalComma)
{
    auto text = juce::String (dB, 1) + " " + (metricName.startsWith ("dB") ? "" : "dB ") + metricName + " ("
                + juce::Time (time).formatted ("%H:%M:%S %B %d, %Y)");
    return decimalComma ? text.replaceCharacter ('.', ',') : text;
}

void ReadoutComponent::resized()
{
    label.setBounds (getLocalBounds());
    // The text follows the row's height: 20 pixels give a 17 pixel font.
    label.setFont (getLookAndFeel().getLabelFont (label).withHeight (0.85f * (float) getHeight()));
}
}
