/*
 * Draws the splash image and the window marks in code with juce::Graphics. makeSplashImage paints
 * back to front: panel, curve, texts and border. makeWindowIcon and makeLogoImage both go through
 * drawLogo and differ only in the size they ask for.
 */
#include "ui/main/SplashImage.h"

#include "app/VantorConstants.h"

namespace vantor
{
juce::Image makeSplashImage()
{
    constexpr int width = 560, height = 300;
    // The last argument clears the pixels, so the corners outside the rounded panel stay
    // transparent.
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);

    const auto bounds = image.getBounds().toFloat();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1d2733), 0.0f, 0.0f,
                                             juce::Colour (0xff0b0f14), 0.0f, (float) height, false));
    g.fillRoundedRectangle (bounds, 10.0f);

    // A stylised spectrum across the lower half.
    juce::Path trace;
    // x runs from 30 to 530 in 126 points, so t goes from 0 to 1; y starts at 215, both sines
    // being 0 there.
    for (int x = 30; x <= width - 30; x += 4)
    {
        const auto t = (float) (x - 30) / (float) (width - 60);
        const auto y = 215.0f - 50.0f * std::sin (t * 3.1f) * std::exp (-t * 0.8f) - 12.0f * std::sin (t * 23.0f) * (1.0f - t);
        if (trace.isEmpty())
            trace.startNewSubPath ((float) x, y);
        else
            trace.lineTo ((float) x, y);
    }
    g.setColour (juce::Colour (0xff36c2ff));
    g.strokePath (trace, juce::PathStrokeType (2.5f));

    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (46.0f, juce::Font::bold));
    g.drawText (kProductTitle, 30, 50, width - 60, 60, juce::Justification::centredLeft);
    g.setColour (juce::Colours::lightgrey);
    g.setFont (juce::Font (18.0f));
    g.drawText ("Real-time sound measurement", 32, 108, width - 60, 26, juce::Justification::centredLeft);
    g.drawText ("Version " + getVersionText(), 32, height - 44, width - 60, 24, juce::Justification::centredLeft);

    g.setColour (juce::Colour (0xff36c2ff).withAlpha (0.6f));
    // Reduced by 1 so that the 2 pixel stroke, centred on its path, stays inside the image.
    g.drawRoundedRectangle (bounds.reduced (1.0f), 10.0f, 2.0f);
    return image;
}
}

namespace vantor
{
namespace
{
// Drawn on a 32-unit grid and scaled, so that every size shows the same mark.
juce::Image drawLogo (int size)
{
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);
    // At size 128 the factor is 4, so the 3 unit stroke comes out 12 pixels wide; at 32 it is 1.
    g.addTransform (juce::AffineTransform::scale ((float) size / 32.0f));
    g.setColour (juce::Colour (0xff1d2733));
    g.fillRoundedRectangle (0.0f, 0.0f, 32.0f, 32.0f, 5.0f);
    juce::Path trace;
    trace.startNewSubPath (4.0f, 22.0f);
    trace.cubicTo (10.0f, 6.0f, 16.0f, 26.0f, 28.0f, 10.0f);
    g.setColour (juce::Colour (0xff36c2ff));
    g.strokePath (trace, juce::PathStrokeType (3.0f));
    return image;
}
}

juce::Image makeWindowIcon()
{
    return drawLogo (32);
}

juce::Image makeLogoImage()
{
    return drawLogo (128);
}
}
