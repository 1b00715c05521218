/*
 * Draws panels and button pictures with free functions that keep no state. paintPanel fills the
 * shape from outline twice, and the short form of setButtonImages builds three faces for the long
 * form, which renders them into images. Those images have the button's size at the time of the
 * call, so a resized button needs a new call to be drawn sharply.
 */
#include "ui/controlbar/panels/PanelArt.h"

namespace PanelArt
{
juce::Colour skinColour (juce::LookAndFeel& lf, int colourId, juce::uint32 fallback)
{
    return lf.isColourSpecified (colourId) ? lf.findColour (colourId) : juce::Colour (fallback);
}

juce::Path outline (float left, float top, float right, float bottom, float r)
{
    // The horizontal part of the curve is fixed at 8 pixels (3.6 is 0.45 * 8) and only the
    // vertical part follows r, so the shape needs a width of at least 8. With r = 8 the corner is
    // symmetric.
    const float k = 0.45f * r;
    juce::Path p;
    p.startNewSubPath (left, top);
    p.lineTo (right - 8.0f, top);
    p.cubicTo (right - 3.6f, top, right, top + k, right, top + r);
    p.lineTo (right, bottom);
    p.lineTo (left, bottom);
    p.lineTo (left, r);
    p.closeSubPath();
    return p;
}

void paintPanel (juce::Graphics& g, float width, float height, juce::Colour frame, juce::Colour fill)
{
    g.setColour (frame);
    g.fillPath (outline (0.0f, 0.0f, width, height, juce::jmin (height / 2.0f, 8.0f)));
    const float inner = height - 2.0f;
    g.setColour (fill);
    // For a height of 30, inner is 28 and the bottom lies at 29, which leaves the frame colour
    // visible for 1 pixel on each side.
    g.fillPath (outline (1.0f, 1.0f, width - 1.0f, inner + 1.0f, juce::jmin (inner / 2.0f, 8.0f)));
}

juce::Image configureIcon (juce::Colour colour)
{
    // Two crossed tools forming an X: a wrench from the upper left, a screwdriver from the
    // upper right. Drawn in black, then re-coloured keeping only the alpha.
    juce::Image icon (juce::Image::ARGB, 16, 14, true);
    {
        // The block ends the drawing context before the pixels are read back below.
        juce::Graphics g (icon);
        g.setColour (juce::Colours::black);
        juce::Path wrench;
        wrench.startNewSubPath (4.5f, 4.0f);
        wrench.lineTo (13.5f, 12.5f);
        g.strokePath (wrench, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        juce::Path head;
        head.addEllipse (0.5f, 0.0f, 7.0f, 7.0f);
        juce::Path jaw;
        jaw.addRectangle (1.5f, -1.0f, 3.0f, 4.5f);
        jaw.applyTransform (juce::AffineTransform::rotation (-0.785f, 3.0f, 1.5f));
        // With even-odd filling, the area where the jaw overlaps the round head stays empty, which
        // cuts the wrench's opening.
        head.setUsingNonZeroWinding (false);
        head.addPath (jaw);
        g.fillPath (head);
        juce::Path driver;
        driver.startNewSubPath (14.0f, 1.0f);
        driver.lineTo (9.5f, 5.5f);
        g.strokePath (driver, juce::PathStrokeType (3.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
        juce::Path blade;
        blade.startNewSubPath (9.0f, 6.0f);
        blade.lineTo (2.0f, 13.0f);
        g.strokePath (blade, juce::PathStrokeType (1.5f));
    }
    // The alpha of colour itself is replaced: a half-covered edge pixel stays half transparent
    // whatever transparency the caller passed.
    for (int y = 0; y < icon.getHeight(); ++y)
        for (int x = 0; x < icon.getWidth(); ++x)
            icon.setPixelAt (x, y, colour.withAlpha (icon.getPixelAt (x, y).getAlpha()));
    return icon;
}

void setButtonImages (juce::ImageButton& button, juce::LookAndFeel& lf, const ButtonFace (&faces)[3],
                      const std::function<void (juce::Graphics&, juce::Colour)>& drawMark)
{
    juce::Image images[3];
    for (int i = 0; i < 3; ++i)
    {
        // A button that has no size yet gets a 1 x 1 image, as an image needs at least one pixel
        // each way.
        images[i] = juce::Image (juce::Image::ARGB, juce::jmax (1, button.getWidth()), juce::jmax (1, button.getHeight()), true);
        juce::Graphics g (images[i]);
        lf.drawButtonBackground (g, button, faces[i].background, faces[i].mouseOver, faces[i].down);
        drawMark (g, faces[i].mark);
    }
    // A transparent overlay leaves the images untinted, and the leading false keeps the button's
    // size.
    const juce::Colour none;
    button.setImages (false, true, true, images[0], 1.0f, none, images[1], 1.0f, none, images[2], 1.0f, none);
}

void setButtonImages (juce::ImageButton& button, juce::LookAndFeel& lf, juce::Colour mark,
                      const std::function<void (juce::Graphics&, juce::Colour)>& drawMark)
{
    const auto background = lf.findColour (juce::TextButton::buttonColourId);
    const ButtonFace faces[3] { { background, false, false, mark }, { background, true, false, mark }, { background, true, true, mark } };
    setButtonImages (button, lf, faces, drawMark);
}
}
