#pragma once

#include "ui/widgets/IIconFactory.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The round colour swatch of a measurement row: a toggle that hides or shows the
    measurement's trace and shows a white cross while it is hidden (toggled on). */
class IMeasurementSwatchButton : public juce::ImageButton
{
public:
    using juce::ImageButton::ImageButton;

    /** The swatch colour (redraws when it changed). */
    virtual void setColour (juce::Colour colour) = 0;
    /** Takes the circle and the cross from the factory and redraws; nothing shows before. */
    virtual void setIcons (IIconFactory& icons) = 0;
};
