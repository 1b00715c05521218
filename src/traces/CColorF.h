#pragma once

#include <juce_graphics/juce_graphics.h>

/** A colour as four floats (0 = none, 1 = full), the form the OpenGL drawing takes; the
    user interface works with the framework's 8-bit colour. Values are not clamped when
    stored: target curves keep -1 in every component to say that their file gave no colour.
    A plain value type; the default is opaque white. */
struct CColorF
{
    float red = 1.0f;
    float green = 1.0f;
    float blue = 1.0f;
    float alpha = 1.0f;

    /** Each 8-bit component divided by 255 in single precision. */
    void setFromColour (juce::Colour colour);

    /** The 8-bit colour: red, green and blue times 255 rounded half to even and clamped to
        0..255; alpha 0 at or below 0, 255 at or above 1, else alpha x 255.996 truncated.
        setFromColour followed by toPixelARGB gives back the same colour. */
    juce::Colour toPixelARGB() const;
};
