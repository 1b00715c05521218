// The meter slider look: where its scale and thumb go (worked out by the look, then drawn),
// and a drawn upright slider read back pixel by pixel.

#include "TestSupport.h"

#include "ui/controlbar/LookAndFeelSlider.h"

namespace
{
std::unique_ptr<juce::Slider> makeSlider (juce::Slider::SliderStyle style, double maximum, LookAndFeelSlider& look)
{
    auto slider = std::make_unique<juce::Slider> (style, juce::Slider::NoTextBox);
    slider->setRange (0.0, maximum, 1.0);
    slider->setLookAndFeel (&look);
    slider->setBounds (0, 0, style == juce::Slider::LinearVertical ? 50 : 200, style == juce::Slider::LinearVertical ? 200 : 50);
    return slider;
}
}

TEST (LookAndFeelSlider, AnUprightSliderHasFourNumberedTicksCountingDownFromTheTop)
{
    LookAndFeelSlider look;
    auto slider = makeSlider (juce::Slider::LinearVertical, 100.0, look);
    const auto marks = look.getScaleMarks (*slider, 0, 0, 50, 200);
    ASSERT_EQ (marks.size(), 4u);
    const auto track = LookAndFeelSlider::getTrack (*slider, 0, 0, 50, 200);
    const int ys[] = { 40, 80, 120, 160 };
    const char* texts[] = { "80", "60", "40", "20" };
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (marks[i].y, ys[i]);
        EXPECT_EQ (marks[i].text, texts[i]);
        EXPECT_EQ (marks[i].left, track.getX());
        EXPECT_EQ (marks[i].right, track.getRight());
        EXPECT_LT (marks[i].textX, (int) track.getX());   // numbers left of the track
    }
    EXPECT_FLOAT_EQ (track.getWidth(), 12.5f);

    slider->getProperties().set ("LabelOnLeft", false);
    for (const auto& mark : look.getScaleMarks (*slider, 0, 0, 50, 200))
    {
        EXPECT_EQ (mark.textX, (int) track.getRight() + 5);
        EXPECT_EQ (mark.baseline, mark.y + 4);
    }
    slider->setLookAndFeel (nullptr);
}

TEST (LookAndFeelSlider, NoScaleLyingDownOrWithTheFlagCleared)
{
    LookAndFeelSlider look;
    auto lying = makeSlider (juce::Slider::LinearHorizontal, 100.0, look);
    EXPECT_TRUE (look.getScaleMarks (*lying, 0, 0, 200, 50).empty());

    auto upright = makeSlider (juce::Slider::LinearVertical, 100.0, look);
    look.drawScale = false;
    EXPECT_TRUE (look.getScaleMarks (*upright, 0, 0, 50, 200).empty());
    lying->setLookAndFeel (nullptr);
    upright->setLookAndFeel (nullptr);
}

TEST (LookAndFeelSlider, BelowTenEveryNumberIsTheMaximum)
{
    LookAndFeelSlider look;
    auto slider = makeSlider (juce::Slider::LinearVertical, 8.0, look);
    for (const auto& mark : look.getScaleMarks (*slider, 0, 0, 50, 200))
        EXPECT_EQ (mark.text, "8");
    slider->setLookAndFeel (nullptr);
}

TEST (LookAndFeelSlider, TheThumbFollowsTheValueAndThinsItsOutlineWhenDisabled)
{
    struct Case { juce::Slider::SliderStyle style; double value; bool enabled; juce::Rectangle<float> bounds; float outline; };
    const Case cases[] = {
        // upright 50 x 200: five eighths of the width, 10 high, centred on (1 - p) x height
        { juce::Slider::LinearVertical, 25.0, true, { 9.375f, 145.0f, 31.25f, 10.0f }, 0.8f },
        { juce::Slider::LinearVertical, 100.0, false, { 9.375f, -5.0f, 31.25f, 10.0f }, 0.3f },
        // lying 200 x 50: 8 wide, 0.73 of the height, centred on p x width
        { juce::Slider::LinearHorizontal, 50.0, true, { 96.0f, 6.75f, 8.0f, 36.5f }, 0.8f },
    };
    for (const auto& c : cases)
    {
        LookAndFeelSlider look;
        auto slider = makeSlider (c.style, 100.0, look);
        slider->setValue (c.value, juce::dontSendNotification);
        slider->setEnabled (c.enabled);
        const auto thumb = look.getThumb (*slider, 0, 0, slider->getWidth(), slider->getHeight());
        EXPECT_EQ (thumb.bounds, c.bounds) << c.value;
        EXPECT_FLOAT_EQ (thumb.outline, c.outline);
        EXPECT_EQ (thumb.colour, juce::Colour (LookAndFeelSlider::thumbColour));
        EXPECT_EQ (look.getSliderThumbRadius (*slider), c.style == juce::Slider::LinearVertical ? 5 : 4);
        slider->setLookAndFeel (nullptr);
    }
}

TEST (LookAndFeelSlider, DrawnTicksAreBlackAcrossTheTrack)
{
    // The numbers take the default look's label colour: black on the white field here.
    auto& defaultLook = juce::LookAndFeel::getDefaultLookAndFeel();
    const auto labelColour = defaultLook.findColour (juce::Label::textColourId);
    defaultLook.setColour (juce::Label::textColourId, juce::Colours::black);

    LookAndFeelSlider look;
    auto slider = makeSlider (juce::Slider::LinearVertical, 100.0, look);
    slider->setValue (0.0, juce::dontSendNotification);   // the thumb sits at the bottom edge
    slider->setColour (juce::Slider::backgroundColourId, juce::Colours::white);
    const auto image = slider->createComponentSnapshot (slider->getLocalBounds());
    // The area the slider hands its look: its bounds less the thumb's reach at both ends.
    const auto area = look.getSliderLayout (*slider).sliderBounds;
    const auto marks = look.getScaleMarks (*slider, area.getX(), area.getY(), area.getWidth(), area.getHeight());
    ASSERT_EQ (marks.size(), 4u);
    const auto track = LookAndFeelSlider::getTrack (*slider, area.getX(), area.getY(), area.getWidth(), area.getHeight());
    const auto middle = (int) track.getCentreX();
    for (const auto& mark : marks)
    {
        EXPECT_EQ (image.getPixelAt (middle, mark.y).getBrightness(), 0.0f) << mark.y;
        // Between ticks the track is its own grey-blue, not black.
        EXPECT_GT (image.getPixelAt (middle, mark.y + 10).getBrightness(), 0.3f);
        // The number stands left of the track near its tick.
        bool inked = false;
        for (int x = 0; x < (int) track.getX() - 1; ++x)
            for (int y = mark.y - 6; y <= mark.y + 6; ++y)
                inked = inked || image.getPixelAt (x, y).getBrightness() < 0.5f;
        EXPECT_TRUE (inked) << mark.text;
    }

    const auto folder = juce::File (VANTOR_ARTEFACT_DIR);
    folder.createDirectory();
    juce::FileOutputStream out (folder.getChildFile ("MeterSliderUpright.png"));
    out.setPosition (0);
    out.truncate();
    juce::PNGImageFormat().writeImageToStream (image.rescaled (150, 600, juce::Graphics::lowResamplingQuality), out);
    slider->setLookAndFeel (nullptr);
    defaultLook.setColour (juce::Label::textColourId, labelColour);
}
