#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** Draws one slider thumb as a glass lozenge: a vertical gradient of the colour, darker edges,
    a highlight over the upper part and an outline of the given thickness (pixels). Nothing is
    drawn when the height is not above the outline; a negative corner size rounds fully. */
void drawMeterSlider (juce::Graphics& g, float x, float y, float width, float height,
                      juce::Colour colour, float outlineThickness, float cornerSize);

/** The look of the input meters' gain sliders: a shaded track with a glass thumb and, for a
    vertical slider while drawScale is set, a numbered scale beside the track (ticks at 20, 40,
    60 and 80 % of the height; it reads right for ranges that start at 0).
    The slider property "LabelOnLeft" (default true) puts the numbers left of the track, false
    5 pixels right of it. Everything but linear sliders is the base look's.
    The geometry is worked out by getScaleMarks and getThumb, which drawLinearSlider paints. */
class LookAndFeelSlider : public juce::LookAndFeel_V2
{
public:
    LookAndFeelSlider();

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    /** 5 for a vertical slider, 4 otherwise. */
    int getSliderThumbRadius (juce::Slider&) override;

    /** One tick of the scale: its line (from left to right at y) and its number, whose text
        starts at textX on the baseline. */
    struct ScaleMark
    {
        int y = 0;
        float left = 0.0f, right = 0.0f;
        juce::String text;
        int textX = 0, baseline = 0;
    };
    /** The ticks of a slider drawn in that area; none for a horizontal slider or while
        drawScale is cleared. */
    std::vector<ScaleMark> getScaleMarks (juce::Slider& slider, int x, int y, int width, int height);

    /** The thumb of a slider drawn in that area, as drawMeterSlider takes it. */
    struct Thumb
    {
        juce::Rectangle<float> bounds;
        juce::Colour colour;
        float outline = 0.0f;   // pixels: 0.8 enabled, 0.3 disabled
    };
    Thumb getThumb (juce::Slider& slider, int x, int y, int width, int height);

    /** The track's rectangle in that area: a quarter of the width upright, a sixth of the
        height lying. */
    static juce::Rectangle<float> getTrack (const juce::Slider& slider, int x, int y, int width, int height);

    /** The scale is drawn only while this is set; the input meters clear it. */
    bool drawScale = true;

    static constexpr juce::uint32 trackColour = 0xFF788799;
    static constexpr juce::uint32 thumbColour = 0xFFEBEBEB;

private:
    juce::Font scaleFont;
};
