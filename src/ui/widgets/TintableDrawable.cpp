/*
 * Tints a drawing in place by replacing one colour with another. Replacement goes by colour value,
 * so the stored tint must match what the drawing now holds, and setColour must keep its order of
 * steps.
 */
#include "ui/widgets/TintableDrawable.h"

#include <cmath>

std::unique_ptr<TintableDrawable> TintableDrawable::create (const juce::Drawable* source, juce::Colour tint, juce::Colour keepApart)
{
    if (source == nullptr)
        return nullptr;
    return std::unique_ptr<TintableDrawable> (new TintableDrawable (source->createCopy(), tint, keepApart));
}

TintableDrawable::TintableDrawable (std::unique_ptr<juce::Drawable> d, juce::Colour t, juce::Colour k)
    : drawable (std::move (d)), tint (t), keepApart (k)
{
}

std::unique_ptr<ITintableDrawable> TintableDrawable::clone() const
{
    auto copy = std::unique_ptr<TintableDrawable> (new TintableDrawable (drawable->createCopy(), tint, keepApart));
    // The copied drawing already contains the contrast colour, so without the flag the copy would
    // not change it back.
    copy->keepApartReplaced = keepApartReplaced;
    return copy;
}

double TintableDrawable::colourDistance (juce::Colour a, juce::Colour b)
{
    const int r1 = a.getRed(), r2 = b.getRed();
    const int mean = (r1 + r2) >> 1;
    const int dr = r1 - r2;
    const int dg = (int) a.getGreen() - (int) b.getGreen();
    const int db = (int) a.getBlue() - (int) b.getBlue();
    // Green has a fixed weight of 4; red weighs more and blue less as the mean red rises. Black to
    // white gives about 764.8.
    return std::sqrt ((double) ((((512 + mean) * dr * dr) >> 8) + 4 * dg * dg + (((767 - mean) * db * db) >> 8)));
}

void TintableDrawable::setColour (juce::Colour colour)
{
    const bool hasKeepApart = keepApart != juce::Colour();
    const bool close = hasKeepApart && colourDistance (keepApart, colour) < closeDistance;
    const auto contrast = keepApart.contrasting (1.0f);

    // Done before tinting: with a white tint coming to a white cross, the cross must turn black
    // first, or both would be white and no longer separable.
    if (close && ! keepApartReplaced)
    {
        drawable->replaceColour (keepApart, contrast);
        keepApartReplaced = true;
    }

    drawable->replaceColour (tint, colour);
    tint = colour;

    // Done after tinting, so that the restored colour is not caught by the replacement of an old
    // tint equal to it.
    if (keepApartReplaced && ! close)
    {
        drawable->replaceColour (contrast, keepApart);
        keepApartReplaced = false;
    }
}

void TintableDrawable::drawWithin (juce::Graphics& g, juce::Rectangle<float> area)
{
    drawable->drawWithin (g, area, juce::RectanglePlacement::centred, 1.0f);
}
