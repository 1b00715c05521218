#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** An icon that draws itself into a rectangle and can be recoloured at run time. */
class ITintableDrawable
{
public:
    virtual ~ITintableDrawable() = default;

    /** Recolours every part drawn in the current tint with the new colour. */
    virtual void setColour (juce::Colour colour) = 0;
    /** Draws the icon centred in the area, keeping its proportions. */
    virtual void drawWithin (juce::Graphics& g, juce::Rectangle<float> area) = 0;
    /** The drawable as it is now (owned by the icon). */
    virtual juce::Drawable* getDrawable() = 0;
    virtual juce::Rectangle<float> getDrawableBounds() const = 0;
    /** A copy with the same drawing and current tint. */
    virtual std::unique_ptr<ITintableDrawable> clone() const = 0;
};
