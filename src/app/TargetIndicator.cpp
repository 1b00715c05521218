/*
 * Lays a translucent desktop window with a plus icon over a given screen rectangle. show sets up
 * the member component and puts that on the desktop, not the TargetIndicator itself, and the
 * destructor takes it down again. The icon is parsed once at construction, placed by resized and
 * drawn by paint.
 */
#include "app/TargetIndicator.h"

namespace
{
// A filled circle with a plus in a 24 x 24 square that is left unfilled.
const char* const plusSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">
<rect x="0" y="0" width="24" height="24" fill="none"/>
<circle cx="12" cy="12" r="10" fill="#2E8B57"/>
<rect x="10.5" y="6" width="3" height="12" fill="#FFFFFF"/>
<rect x="6" y="10.5" width="12" height="3" fill="#FFFFFF"/>
</svg>)";
}

TargetIndicator::TargetIndicator() = default;

TargetIndicator::~TargetIndicator()
{
    if (indicator.isOnDesktop())
        indicator.removeFromDesktop();
}

void TargetIndicator::show (juce::Rectangle<int> screenArea, juce::Component& target)
{
    indicator.setOpaque (false);
    indicator.setInterceptsMouseClicks (false, false);
    indicator.setBounds (screenArea);
    // Otherwise a target in an always-on-top window could cover the mark.
    if (auto* top = target.getTopLevelComponent(); top != nullptr && top->isAlwaysOnTop())
        indicator.setAlwaysOnTop (true);
    indicator.addToDesktop (juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresMouseClicks
                            | juce::ComponentPeer::windowIgnoresKeyPresses);
    indicator.setVisible (true);
}

TargetIndicator::TargetIndicatorComponent::TargetIndicatorComponent()
{
    if (auto xml = juce::parseXML (plusSvg))
        plusIcon = juce::Drawable::createFromSVG (*xml);
}

void TargetIndicator::TargetIndicatorComponent::resized()
{
    // The icon shrinks with a small target but stops growing at 50: an area of 200 x 30 gives 30,
    // one of 200 x 120 gives 50.
    auto side = (float) juce::jmin (getWidth(), getHeight(), 50);
    iconArea = juce::Rectangle<float> (side, side).withCentre (getLocalBounds().toFloat().getCentre());
}

void TargetIndicator::TargetIndicatorComponent::paint (juce::Graphics& g)
{
    g.fillAll (fill);
    if (plusIcon != nullptr)
        plusIcon->drawWithin (g, iconArea, juce::RectanglePlacement::centred, 1.0f);
}
