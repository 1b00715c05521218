#include "ui/main/window/TitleBar.h"

TitleBar::TitleBar (const juce::String& title)
{
    setName (title);
    lookAndFeelChanged();
}

void TitleBar::lookAndFeelChanged()
{
    top = findColour (juce::TabbedComponent::backgroundColourId);
    // Darker on a bright colour, lighter on a dark one.
    bottom = top.contrasting (0.15f);
    text = findColour (juce::Label::textColourId);
    repaint();
}

void TitleBar::paint (juce::Graphics& g)
{
    g.setGradientFill (juce::ColourGradient::vertical (top, 0.0f, bottom, (float) getHeight()));
    g.fillAll();
    g.setColour (text);
    g.setFont (juce::Font ((float) getHeight() * 0.65f, juce::Font::bold));
    g.drawText (getName(), getLocalBounds(), juce::Justification::centred, true);
}

void TitleBar::mouseDown (const juce::MouseEvent& event)
{
    dragging = event.mods.isLeftButtonDown() && getParentComponent() != nullptr;
    if (dragging)
    {
        parentAtPress = getParentComponent()->getPosition();
        pressOnScreen = event.getScreenPosition();
    }
}

void TitleBar::mouseDrag (const juce::MouseEvent& event)
{
    if (dragging)
        if (auto* parent = getParentComponent())
            // In screen coordinates: the bar moves with its parent, so its own coordinates of
            // the pointer would pull the prompt back at every other event.
            parent->setTopLeftPosition (parentAtPress + event.getScreenPosition() - pressOnScreen);
}
