#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A 20 x 20 button showing a triangle that points up or down, in the look-and-feel's button
    colours; its images are drawn anew on every resize. */
class DirectionButton : public juce::ImageButton
{
public:
    enum Direction { up = 1, down = 2 };

    explicit DirectionButton (Direction direction);

    Direction getDirection() const noexcept { return direction; }
    void resized() override;

private:
    Direction direction;
};
