/*
 * Paints linear sliders from geometry worked out separately. drawLinearSlider fills the
 * background, then draws the track from getTrack, the ticks from getScaleMarks and last the thumb
 * from getThumb, so the thumb lies over the scale. getScaleMarks builds on getTrack, and the
 * thumb's thickness comes from getSliderThumbRadius, so changing either moves what depends on it.
 * drawMeterSlider stands alone and needs only a rectangle, a colour and an outline.
 */
#include "ui/controlbar/LookAndFeelSlider.h"

#include "app/CLookAndFeel.h"

namespace
{
// Styles other than these two take the horizontal branch everywhere below.
bool isVertical (const juce::Slider& slider)
{
    return slider.getSliderStyle() == juce::Slider::LinearVertical
        || slider.getSliderStyle() == juce::Slider::LinearBarVertical;
}
}

void drawMeterSlider (juce::Graphics& g, float x, float y, float width, float height,
                      juce::Colour colour, float outlineThickness, float cornerSize)
{
    if (height <= outlineThickness)
        return;
    // Half the shorter side is the largest radius that fits, which gives fully round ends.
    if (cornerSize < 0.0f)
        cornerSize = juce::jmin (width * 0.5f, height * 0.5f);

    // Reach of the side shading, in pixels. A thumb 10 high with corner 2 gets 7.5 + 6 = 13.5; a
    // fully rounded one gets just 0.75 of its height.
    const auto edge = height * 0.75f + (height - cornerSize * 2.0f);
    juce::Path outline;
    outline.addRoundedRectangle (x, y, width, height, cornerSize);

    {
        juce::ColourGradient body (colour.darker (0.2f), 0.0f, y, colour.darker (0.2f), 0.0f, y + height, false);
        body.addColour (0.03, colour.withMultipliedAlpha (0.3f));
        body.addColour (0.4, colour);
        body.addColour (0.97, colour.withMultipliedAlpha (0.3f));
        g.setGradientFill (body);
        g.fillPath (outline);
    }

    // Darker left and right edges: a radial fall-off from inside the thumb to its side.
    const auto shadeEdge = [&] (float insideX, float sideX, juce::Rectangle<int> band)
    {
        juce::ColourGradient shade (juce::Colours::transparentBlack, insideX, y + height * 0.5f,
                                    colour.darker (0.2f), sideX, y + height * 0.5f, true);
        // Stops are fractions of the reach, counted back from the side: with corner 2 and reach
        // 13.5 the shade begins at about 0.93 and is faint at 0.96, so only the last pixel or so
        // darkens. The limits keep the stops within the 0 to 1 that addColour accepts.
        shade.addColour (juce::jlimit (0.0, 1.0, 1.0 - (cornerSize * 0.5) / edge), juce::Colours::transparentBlack);
        shade.addColour (juce::jlimit (0.0, 1.0, 1.0 - (cornerSize * 0.25) / edge), colour.darker (0.2f).withMultipliedAlpha (0.3f));
        juce::Graphics::ScopedSaveState state (g);
        g.setGradientFill (shade);
        // Past its radius a radial gradient goes on in its end colour, so without this clip each
        // side's shade would also darken the far part of the thumb. The saved state drops the clip
        // again before the other side is drawn.
        g.reduceClipRegion (band);
        g.fillPath (outline);
    };
    const auto intEdge = (int) edge;
    shadeEdge (x + edge, x, { (int) x, (int) y, intEdge, (int) height });
    // The two extra pixels make up for the fraction lost when the right side is cut to a whole
    // number.
    shadeEdge (x + width - edge, x + width, { (int) (x + width) - intEdge, (int) y, intEdge + 2, (int) height });

    {
        juce::Path highlight;
        // Inset by 0.4 of the corner on each side, 0.8 pixels for corner 2, so the highlight stays
        // inside the outline.
        highlight.addRoundedRectangle (x + 0.4f * cornerSize, y + 0.1f * cornerSize,
                                       width - 0.8f * cornerSize, height * 0.4f, cornerSize * 0.4f);
        g.setGradientFill ({ colour.brighter (0.5f), 0.0f, y + height * 0.06f,
                             juce::Colours::transparentWhite, 0.0f, y + height * 0.4f, false });
        g.fillPath (highlight);
    }

    // The alpha factor makes a translucent colour's outline more solid, 0.5 becoming 0.75; an
    // opaque colour stays opaque.
    g.setColour (colour.darker (0.4f).withMultipliedAlpha (1.5f));
    g.strokePath (outline, juce::PathStrokeType (outlineThickness));
}

//==============================================================================
LookAndFeelSlider::LookAndFeelSlider()
    : scaleFont (juce::Font (juce::LookAndFeel::getDefaultLookAndFeel().getTypefaceForFont (juce::Font())).withHeight (10.0f))
{
    // These are defaults of the look; a colour set on a slider itself is found first by
    // findColour.
    setColour (juce::Slider::trackColourId, juce::Colour (trackColour));
    setColour (juce::Slider::thumbColourId, juce::Colour (thumbColour));
}

int LookAndFeelSlider::getSliderThumbRadius (juce::Slider& slider)
{
    // Half the thumb's length along the track. The base look's layout also insets sliders other
    // than bars by it, which leaves room for the thumb to overhang at both ends.
    return isVertical (slider) ? 5 : 4;
}

juce::Rectangle<float> LookAndFeelSlider::getTrack (const juce::Slider& slider, int x, int y, int width, int height)
{
    if (isVertical (slider))
    {
        const auto thickness = (float) width / 4.0f;
        return { (float) x + (float) width / 2.0f - thickness / 2.0f, (float) y, thickness, (float) height };
    }
    const auto thickness = (float) height / 3.0f;
    // Measured from the area's top edge, as the meters have always drawn it.
    return { (float) x, ((float) height - thickness / 2.0f) / 2.0f, (float) width, thickness / 2.0f };
}

std::vector<LookAndFeelSlider::ScaleMark> LookAndFeelSlider::getScaleMarks (juce::Slider& slider, int x, int y, int width, int height)
{
    std::vector<ScaleMark> marks;
    if (! isVertical (slider) || ! drawScale)
        return marks;

    const auto track = getTrack (slider, x, y, width, height);
    const bool labelOnLeft = slider.getProperties().getWithDefault ("LabelOnLeft", true);
    const auto maximum = (int) slider.getMaximum();
    // Whole-number steps: a maximum of 100 in an area 200 high gives steps of 10, and ticks 80,
    // 60, 40 and 20 at 40, 80, 120 and 160 pixels down.
    const auto step = maximum / 10;
    auto value = maximum;
    for (int i = 1; i <= 9; ++i)
    {
        // Lowered before the odd passes are skipped, so the number stays in step with i.
        value -= step;
        if (i % 2 != 0)
            continue;

        ScaleMark mark;
        mark.y = y + (int) ((double) height * i / 10.0);
        mark.left = track.getX();
        mark.right = track.getRight();
        mark.text = juce::String (value);
        if (labelOnLeft)
        {
            // Shifted left by 5/4 of the text's width, so the gap grows with the number: a text 12
            // wide starts 15 pixels left of the track and ends 3 short of it.
            mark.textX = (int) track.getX() - (5 * scaleFont.getStringWidth (mark.text)) / 4;
            mark.baseline = mark.y + (int) (scaleFont.getHeight() / 2.0f);
        }
        else
        {
            mark.textX = (int) track.getRight() + 5;
            mark.baseline = mark.y + 4;
        }
        marks.push_back (mark);
    }
    return marks;
}

LookAndFeelSlider::Thumb LookAndFeelSlider::getThumb (juce::Slider& slider, int x, int y, int width, int height)
{
    Thumb thumb;
    const bool enabled = slider.isEnabled();
    // Both mouse flags are masked by the enabled state, so a disabled slider doesn't react to
    // hovering or pressing.
    thumb.colour = buttonStateColour (slider.findColour (juce::Slider::thumbColourId),
                                      enabled && (slider.isMouseOverOrDragging()),
                                      enabled && slider.isMouseButtonDown());
    thumb.outline = enabled ? 0.8f : 0.3f;

    const auto range = slider.getMaximum() - slider.getMinimum();
    // An empty range puts the thumb at the minimum end instead of dividing by zero.
    const auto position = range > 0.0 ? (float) ((slider.getValue() - slider.getMinimum()) / range) : 0.0f;
    const auto diameter = 2.0f * (float) getSliderThumbRadius (slider);
    if (isVertical (slider))
    {
        const auto w = (float) width * 5.0f * 0.125f;
        // Vertical positions count from the top, hence 1 - position. The thumb is centred on its
        // value: 75 of 0 to 100 in a height of 200 lies at 50, so the thumb spans 45 to 55. This
        // matches the ticks of getScaleMarks for ranges starting at 0.
        thumb.bounds = { (float) x + ((float) width - w) / 2.0f, (float) y + (1.0f - position) * (float) height - diameter / 2.0f,
                         w, diameter };
    }
    else
    {
        const auto h = (float) height * 0.73f;
        thumb.bounds = { (float) x + position * (float) width - diameter / 2.0f, (float) y + ((float) height - h) / 2.0f,
                         diameter, h };
    }
    return thumb;
}

// The positions JUCE passes in are left unnamed; getThumb derives the place from the slider's
// value and this area.
void LookAndFeelSlider::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float, float, float,
                                          juce::Slider::SliderStyle, juce::Slider& slider)
{
    g.fillAll (slider.findColour (juce::Slider::backgroundColourId));

    const auto trackColourNow = slider.findColour (juce::Slider::trackColourId);
    const auto shadow = trackColourNow.overlaidWith (juce::Colours::black.withAlpha (slider.isEnabled() ? 0.25f : 0.13f));
    const auto light = trackColourNow.overlaidWith (juce::Colour (0x14000000));
    const auto track = getTrack (slider, x, y, width, height);
    g.setGradientFill ({ shadow, track.getTopLeft(), light, track.getBottomRight(), false });
    g.fillRect (track);
    g.setColour (juce::Colours::black);
    g.drawRect (track, 0.5f);

    // Taken from the default look, not from this one, so the numbers follow the application's
    // label colour.
    const auto labelColour = juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::Label::textColourId);
    g.setFont (scaleFont);
    for (const auto& mark : getScaleMarks (slider, x, y, width, height))
    {
        g.setColour (juce::Colours::black);
        g.drawHorizontalLine (mark.y, mark.left, mark.right);
        g.setColour (labelColour);
        g.drawSingleLineText (mark.text, mark.textX, mark.baseline);
    }

    const auto thumb = getThumb (slider, x, y, width, height);
    // drawMeterSlider checks only the height against the outline, so a thumb too narrow to draw
    // has to be held back here.
    if (thumb.bounds.getWidth() > thumb.outline)
        drawMeterSlider (g, thumb.bounds.getX(), thumb.bounds.getY(), thumb.bounds.getWidth(), thumb.bounds.getHeight(),
                         thumb.colour, thumb.outline, 2.0f);
}
