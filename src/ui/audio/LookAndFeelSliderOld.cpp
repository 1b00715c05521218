/*
 * Draws a linear slider in three layers: the track, a scale of eleven ticks, and the thumb last so
 * that it covers both. The given rectangle alone sets the track and scale, while sliderPos only
 * places the thumb. The colours come from the slider, which falls back to those set in the
 * constructor when it has none of its own.
 */
#include "ui/audio/LookAndFeelSliderOld.h"

#include "ui/controlbar/LookAndFeelSlider.h"

LookAndFeelSliderOld::LookAndFeelSliderOld()
{
    setColour (juce::Slider::trackColourId, juce::Colour (LookAndFeelSlider::trackColour));
    setColour (juce::Slider::thumbColourId, juce::Colour (LookAndFeelSlider::thumbColour));
}

juce::Font LookAndFeelSliderOld::getLabelFont (juce::Label&)
{
    return juce::Font (11.0f);
}

void LookAndFeelSliderOld::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                             float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    const bool vertical = slider.isVertical();
    // The track is centred: 0.375 + 0.25 + 0.375 make the whole width. With a width of 40 it
    // starts 15 in and is 10 wide.
    const auto track = vertical ? juce::Rectangle<float> ((float) x + (float) width * 0.375f, (float) y, (float) width * 0.25f, (float) height)
                                : juce::Rectangle<float> ((float) x, (float) y + (float) height * 0.375f, (float) width, (float) height * 0.25f);
    g.setColour (slider.findColour (juce::Slider::backgroundColourId));
    g.fillRect (track);
    g.setColour (slider.findColour (juce::Slider::trackColourId));
    g.drawRect (track, 1.0f);

    // Ticks every tenth of the length, the value at every second one.
    g.setFont (10.0f);
    const auto textColour = slider.findColour (juce::Slider::textBoxTextColourId);
    for (int i = 0; i <= 10; ++i)
    {
        const auto fraction = (double) i / 10.0;
        // Upright, fraction 0 is the top, so the value runs backwards: for a range of 0 to 50 the
        // top tick reads 50 and the third one 40.
        const auto value = slider.getMinimum() + (slider.getMaximum() - slider.getMinimum()) * (vertical ? 1.0 - fraction : fraction);
        // Set again on each pass, because writing a value leaves the text colour selected.
        g.setColour (slider.findColour (juce::Slider::trackColourId));
        if (vertical)
        {
            const auto tickY = (float) y + (float) height * (float) fraction;
            g.drawLine (track.getX() - 4.0f, tickY, track.getX(), tickY);
            if (i % 2 == 0)
            {
                g.setColour (textColour);
                // The text ends 5 left of the track, just clear of the tick's 4, and its box of 10
                // is centred on the tick.
                g.drawText (juce::String (juce::roundToInt (value)), juce::Rectangle<float> ((float) x, tickY - 5.0f, track.getX() - 5.0f - (float) x, 10.0f),
                            juce::Justification::centredRight, false);
            }
        }
        else
        {
            const auto tickX = (float) x + (float) width * (float) fraction;
            g.drawLine (tickX, track.getBottom(), tickX, track.getBottom() + 4.0f);
            if (i % 2 == 0)
            {
                g.setColour (textColour);
                g.drawText (juce::String (juce::roundToInt (value)), juce::Rectangle<float> (tickX - 10.0f, track.getBottom() + 4.0f, 20.0f, 10.0f),
                            juce::Justification::centred, false);
            }
        }
    }

    const auto enabled = slider.isEnabled();
    auto colour = slider.findColour (juce::Slider::thumbColourId);
    if (! enabled)
        colour = colour.withMultipliedAlpha (0.5f);
    const auto outline = enabled ? 0.8f : 0.3f;
    if (vertical)
    {
        // The thumb is centred across the slider and on sliderPos along it: a width of 40 gives a
        // thumb 25 wide, 7.5 in from the side.
        const auto w = (float) width * 0.625f;
        drawMeterSlider (g, (float) x + ((float) width - w) / 2.0f, sliderPos - 5.0f, w, 10.0f, colour, outline, 10.0f);
    }
    else
    {
        const auto h = (float) height * 0.73f;
        drawMeterSlider (g, sliderPos - 4.0f, (float) y + ((float) height - h) / 2.0f, 8.0f, h, colour, outline, 10.0f);
    }
}
