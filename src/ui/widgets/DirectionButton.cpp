/*
 * Draws its triangle into an image on each resize and gives that image to the ImageButton base for
 * the three mouse states, which differ only in opacity.
 */
#include "ui/widgets/DirectionButton.h"

DirectionButton::DirectionButton (Direction d) : juce::ImageButton (juce::String()), direction (d)
{
}

void DirectionButton::resized()
{
    juce::ImageButton::resized();
    auto& lookAndFeel = getLookAndFeel();
    // The size can stay fixed because setImages is told to rescale the image in proportion.
    juce::Image image (juce::Image::ARGB, 20, 20, true);
    {
        // The inner block ends this drawing context before the image is handed over.
        juce::Graphics g (image);
        g.fillAll (lookAndFeel.findColour (juce::TextButton::buttonColourId));
        juce::Path triangle;
        if (direction == up)
            triangle.addTriangle (6.0f, 13.0f, 10.0f, 5.0f, 14.0f, 13.0f);
        else
            triangle.addTriangle (6.0f, 5.0f, 10.0f, 13.0f, 14.0f, 5.0f);
        g.setColour (lookAndFeel.findColour (juce::TextButton::textColourOnId));
        g.fillPath (triangle);
    }
    // One image for the normal, hovered and pressed states; disabled buttons are drawn dimmed
    // by the framework.
    setImages (false, true, true, image, 1.0f, {}, image, 0.8f, {}, image, 0.6f, {});
}
