#pragma once

#include "ui/widgets/IMeasurementSwatchButton.h"

#include <memory>

/** The swatch drawn from the icon factory's circle tinted in the measurement's colour: a bit
    larger and lighter or darker under the mouse and when pressed; the pressed (and toggled-on)
    image carries the close cross. The three images are drawn once per colour, icon or size
    change; painting only shows one. Message thread only. */
class MeasurementSwatchButton : public IMeasurementSwatchButton
{
public:
    static std::unique_ptr<MeasurementSwatchButton> create();

    MeasurementSwatchButton();

    void setColour (juce::Colour colour) override;
    void setIcons (IIconFactory& icons) override;
    void resized() override;

    juce::Colour getColour() const noexcept { return colour; }

private:
    enum class State { normal, over, down };

    void rebuildImages();
    void drawSwatch (juce::Image& image, State state);

    juce::Colour colour;   // transparent black until set
    juce::Image normalImage, overImage, downImage;
    std::unique_ptr<juce::Drawable> cross;
    std::unique_ptr<ITintableDrawable> circle;
};
