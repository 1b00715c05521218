#pragma once

#include "ui/widgets/ITintableDrawable.h"

/** A copy of one of the icon factory's drawings with its own tint. It may keep one second
    colour apart from the tint: when a new tint comes perceptually close to that colour
    (distance below 140), that colour is drawn in its contrasting black or white until the
    tint moves away again, so that a white cross stays readable on a page tinted white. */
class TintableDrawable : public ITintableDrawable
{
public:
    /** Null for no drawable (an icon that did not parse). */
    static std::unique_ptr<TintableDrawable> create (const juce::Drawable* drawable, juce::Colour tint,
                                                     juce::Colour keepApart = juce::Colour());

    void setColour (juce::Colour colour) override;
    void drawWithin (juce::Graphics& g, juce::Rectangle<float> area) override;
    juce::Drawable* getDrawable() override { return drawable.get(); }
    juce::Rectangle<float> getDrawableBounds() const override { return drawable->getDrawableBounds(); }
    std::unique_ptr<ITintableDrawable> clone() const override;

    juce::Colour getTint() const noexcept { return tint; }

    /** The perceptual distance of two colours (a weighted RGB distance, 0 to about 765). */
    static double colourDistance (juce::Colour a, juce::Colour b);
    /** Below this distance a tint counts as close to the kept-apart colour. */
    static constexpr double closeDistance = 140.0;

private:
    TintableDrawable (std::unique_ptr<juce::Drawable> drawable, juce::Colour tint, juce::Colour keepApart);

    std::unique_ptr<juce::Drawable> drawable;
    juce::Colour tint;
    juce::Colour keepApart;        // transparent black: none
    bool keepApartReplaced = false;
};
