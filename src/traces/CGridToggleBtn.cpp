/*
 * Keeps one fixed-size toggle button centred in its cell whenever the cell is resized.
 */
#include "traces/CGridToggleBtn.h"

CGridToggleBtn::CGridToggleBtn()
{
    addAndMakeVisible (button);
    setSize (buttonSize, buttonSize);
}

void CGridToggleBtn::resized()
{
    button.setBounds (juce::Rectangle<int> (buttonSize, buttonSize).withCentre (getLocalBounds().getCentre()));
}
