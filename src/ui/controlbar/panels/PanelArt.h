#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Drawing shared by the control panels: the panel outline, the colour-scheme colours with
    the dark scheme's values as fallback, the configure icon and the three images (normal,
    mouse-over, pressed) of their image buttons. Message thread. */
namespace PanelArt
{
/** The look-and-feel's colour of that id, or the fallback when the look-and-feel has none
    (a look-and-feel without the program's colour scheme). */
juce::Colour skinColour (juce::LookAndFeel& lf, int colourId, juce::uint32 fallback);

/** A panel's shape: square corners but the top right one, rounded over r pixels with a
    cubic curve that starts 8 pixels left of the right edge. */
juce::Path outline (float left, float top, float right, float bottom, float r);

/** Fills the panel's outline in the frame colour and the same shape 1 pixel inside in the
    fill colour, leaving a 1-pixel rim. */
void paintPanel (juce::Graphics& g, float width, float height, juce::Colour frame, juce::Colour fill);

/** The 16 x 14 tools picture of the configure buttons, in colour (the picture's alpha kept). */
juce::Image configureIcon (juce::Colour colour);

/** One image of an image button: the look-and-feel's button background in that colour and
    state, and the mark drawn over it in its colour. */
struct ButtonFace
{
    juce::Colour background;
    bool mouseOver = false, down = false;
    juce::Colour mark;
};

/** Draws the normal, mouse-over and pressed images of the button at its current size. */
void setButtonImages (juce::ImageButton& button, juce::LookAndFeel& lf, const ButtonFace (&faces)[3],
                      const std::function<void (juce::Graphics&, juce::Colour)>& drawMark);

/** The three faces that differ only in the background's state: normal, over, over and down. */
void setButtonImages (juce::ImageButton& button, juce::LookAndFeel& lf, juce::Colour mark,
                      const std::function<void (juce::Graphics&, juce::Colour)>& drawMark);
}
