/*
 * Centres one line of text in a 24-pixel strip, placed again on each resize.
 */
#include "ui/options/OptionsPlaceholderPage.h"

OptionsPlaceholderPage::OptionsPlaceholderPage()
{
    setName ("OptionsPlaceholder");
    label.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (label);
}

void OptionsPlaceholderPage::resized()
{
    label.setBounds (getLocalBounds().withSizeKeepingCentre (getWidth() - 20, 24));
}
