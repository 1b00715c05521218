/*
 * Draws the button's three state images ahead of time and hands them to the image button. A new
 * colour, new icons and a resize all end in rebuildImages, which waits until there is a circle, so
 * the calls may come in any order. The three images share one circle, retinted for each state just
 * before it is drawn.
 */
#include "ui/widgets/MeasurementSwatchButton.h"

#include "app/CLookAndFeel.h"

namespace
{
juce::Image clearImage (int width, int height)
{
    // A size of 0, as before the first layout, becomes 1 x 1, since an image needs at least one
    // pixel each way; true starts it transparent.
    return juce::Image (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true);
}
}

std::unique_ptr<MeasurementSwatchButton> MeasurementSwatchButton::create()
{
    return std::make_unique<MeasurementSwatchButton>();
}

MeasurementSwatchButton::MeasurementSwatchButton()
    : normalImage (clearImage (44, 44)), overImage (clearImage (44, 44)), downImage (clearImage (44, 44))
{
}

void MeasurementSwatchButton::setColour (juce::Colour newColour)
{
    if (newColour == colour)
        return;
    colour = newColour;
    rebuildImages();
}

void MeasurementSwatchButton::setIcons (IIconFactory& icons)
{
    cross = icons.createCloseCross();
    circle = icons.createCircleIcon();
    rebuildImages();
}

void MeasurementSwatchButton::resized()
{
    // The images are as large as the button, so a new size needs new ones before they are redrawn.
    normalImage = clearImage (getWidth(), getHeight());
    overImage = clearImage (getWidth(), getHeight());
    downImage = clearImage (getWidth(), getHeight());
    rebuildImages();
}

void MeasurementSwatchButton::drawSwatch (juce::Image& image, State state)
{
    image.clear (image.getBounds());
    // Half the inset is left on each side: a 44-pixel normal image gives the circle a 43.3-pixel
    // area starting at 0.35.
    const float inset = state == State::normal ? 0.7f : 1.2f;
    circle->setColour (buttonStateColour (colour, state == State::over, state == State::down));
    juce::Graphics g (image);
    circle->drawWithin (g, juce::Rectangle<float> (inset / 2.0f, inset / 2.0f,
                                                   (float) image.getWidth() - inset, (float) image.getHeight() - inset));
}

void MeasurementSwatchButton::rebuildImages()
{
    // A colour set before the icons is only stored; setIcons then draws with it.
    if (circle == nullptr)
        return;

    drawSwatch (normalImage, State::normal);
    drawSwatch (overImage, State::over);
    if (cross != nullptr)
    {
        drawSwatch (downImage, State::down);
        // Drawn after the circle so that the cross lies on top, with 3 pixels free on each side:
        // 38 of 44.
        juce::Graphics g (downImage);
        cross->drawWithin (g, juce::Rectangle<float> (3.0f, 3.0f, (float) downImage.getWidth() - 6.0f, (float) downImage.getHeight() - 6.0f),
                           juce::RectanglePlacement::centred, 1.0f);
    }

    // The image button shows the down image while pressed and while toggled on.
    setImages (false, false, false,
               normalImage, 1.0f, juce::Colours::transparentBlack,
               overImage, 1.0f, juce::Colours::transparentBlack,
               downImage, 1.0f, juce::Colours::transparentBlack);
}
