#include "ui/main/CImpulseComponent.h"

CImpulseComponent::CImpulseComponent (const juce::String& componentName) : ConfigurableComponent (componentName)
{
    addAndMakeVisible (getCommandBarButton());
}

CImpulseComponent::~CImpulseComponent() = default;

void CImpulseComponent::setControlBarTopOffset (int offset)
{
    controlBarTopOffset = offset;
    resized();
}

void CImpulseComponent::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));
    g.setColour (findColour (juce::Label::textColourId));
    g.setFont (16.0f);
    g.drawText ("Impulse Response", getLocalBounds().withTrimmedTop (controlBarTopOffset), juce::Justification::centred);
}

void CImpulseComponent::resized()
{
    auto& commandArrow = getCommandBarButton();
    commandArrow.setTopLeftPosition ((getWidth() - commandArrow.getWidth()) / 2, getHeight() - commandArrow.getHeight());
}
