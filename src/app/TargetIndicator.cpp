#include "app/TargetIndicator.h"

TargetIndicator::TargetIndicator (juce::Rectangle<int> screenArea)
{
    setInterceptsMouseClicks (false, false);
    setOpaque (false);
    setBounds (screenArea);
    addToDesktop (juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresMouseClicks);
    setAlwaysOnTop (true);
    setVisible (true);
}

TargetIndicator::~TargetIndicator()
{
    removeFromDesktop();
}

void TargetIndicator::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white.withAlpha (0.15f));
    g.setColour (juce::Colours::white.withAlpha (0.6f));
    g.drawRect (getLocalBounds(), 2);
}
