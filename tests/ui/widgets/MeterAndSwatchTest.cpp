// The bar meter painted into an image, pixel by pixel, and the measurement swatch drawn from
// the icon factory's circle and cross. Pictures go to the artefact folder.

#include "TestSupport.h"

#include "ui/widgets/CMeterCtrl.h"
#include "ui/widgets/IconFactory.h"
#include "ui/widgets/MeasurementSwatchButton.h"

namespace
{
const juce::Colour green { 0xff04b104 }, yellow { 0xffcbc902 }, red { 0xffe01010 };

/** The transfer-function row's zones: -60 to -13 dB, -12 to -7 dB, -6 to 0 dB. */
std::vector<MeterSegment> responseZones()
{
    // The shares 0.6, 0.3 and 0.1 divide the bar's length regardless of how many decibels a zone
    // spans: the first covers 47 dB on 60 percent, the last 6 dB on 10 percent.
    return { { green, green, -60.0f, -13.0f, 0.6f }, { yellow, yellow, -12.0f, -7.0f, 0.3f }, { red, red, -6.0f, 0.0f, 0.1f } };
}

// The image takes the meter's size, so setSize has to come first. It starts transparent, which
// shows what the meter leaves unpainted.
juce::Image paintMeter (CMeterCtrl& meter)
{
    juce::Image image (juce::Image::ARGB, meter.getWidth(), meter.getHeight(), true);
    juce::Graphics g (image);
    meter.paintEntireComponent (g, false);
    return image;
}

void saveArtefact (const juce::Image& image, const juce::String& name, int scale = 1)
{
    const auto folder = juce::File (VANTOR_ARTEFACT_DIR);
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    // An existing file would be appended to, and the old picture would stay at its front.
    file.deleteFile();
    juce::FileOutputStream out (file);
    // Low quality repeats pixels instead of blending them, so single columns can still be counted
    // in the enlarged picture.
    const auto scaled = image.rescaled (image.getWidth() * scale, image.getHeight() * scale, juce::Graphics::lowResamplingQuality);
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (scaled, out));
}
}

TEST (CMeterCtrl, ZonesFillUpToTheLevelWithSeparatorsBetweenThem)
{
    CMeterCtrl meter ("Meter");
    meter.setSize (55, 5);
    meter.setZones (responseZones());
    meter.setLevel (-9.5f);
    const auto image = paintMeter (meter);
    saveArtefact (image, "MeterResponseZones", 8);

    const auto background = meter.getBackgroundColour();
    // Both expected colours derive from the meter's own background, so another default background
    // does not break the test.
    const auto separator = background.contrasting (0.25f);
    // It covers all of itself, so a new level repaints nothing behind it.
    EXPECT_EQ (meter.isOpaque(), background.isOpaque());
    // The separators stand at 55 * 0.6 = 33 and at 55 * 0.9 = 49.5, cut to 49. The level -9.5 is
    // half way from -12 to -7, so yellow gets half of the 15 columns between them, 7.5 cut to 7:
    // columns 34 to 40. The red zone is not reached.
    for (int x = 0; x < 55; ++x)
    {
        auto expected = background;
        if (x == 33 || x == 49)
            expected = separator;
        else if (x <= 32)
            expected = green;
        else if (x >= 34 && x <= 40)
            expected = yellow;
        for (int y = 1; y < 4; ++y)   // the outline is transparent
            EXPECT_EQ (image.getPixelAt (x, y).getARGB(), expected.getARGB()) << "column " << x;
    }

    // At the bottom no zone is drawn, the separators stay.
    meter.setLevel (-300.0f);
    // The level is held at the lower end of the first zone.
    EXPECT_FLOAT_EQ (meter.getLevel(), -60.0f);
    const auto empty = paintMeter (meter);
    EXPECT_EQ (empty.getPixelAt (10, 2).getARGB(), background.getARGB());
    EXPECT_EQ (empty.getPixelAt (33, 2).getARGB(), separator.getARGB());
    EXPECT_EQ (empty.getPixelAt (49, 2).getARGB(), separator.getARGB());
}

TEST (CMeterCtrl, SharesMustAddUpToOne)
{
    struct Case { std::vector<float> shares; bool taken; };
    // Decimal shares that miss 1 by rounding alone are taken; a real gap or overlap is not.
    const Case cases[] = { { { 0.2f, 0.5f, 0.2f, 0.1f }, true }, { { 0.6f, 0.3f, 0.1f }, true },
                           { { 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f }, true },
                           { { 0.5f, 0.4f }, false }, { { 0.5f, 0.5f, 0.001f }, false } };
    // Ten times 0.1f adds up to slightly more than 1 in float, while a sum of 1.001 is refused, so
    // the tolerance lies between the two.
    for (const auto& c : cases)
    {
        CMeterCtrl meter ("Meter");
        std::vector<MeterSegment> zones;
        // The zones join up at 10 dB each, so nothing but the shares can decide whether a list is
        // taken.
        float level = -40.0f;
        for (const float share : c.shares)
        {
            zones.push_back ({ green, green, level, level + 10.0f, share });
            level += 10.0f;
        }
        meter.setZones (zones);
        // A refused list is refused as a whole and leaves the new meter without zones.
        EXPECT_EQ (meter.getNumZones(), c.taken ? (int) c.shares.size() : 0);
        meter.setZones ({});   // an empty list changes nothing
        EXPECT_EQ (meter.getNumZones(), c.taken ? (int) c.shares.size() : 0);
    }
    CMeterCtrl meter ("Meter");
    // An index without a zone gives a default one, white and with a share of 1, so callers need no
    // range check.
    EXPECT_EQ (meter.getZone (3).share, 1.0f);
    EXPECT_EQ (meter.getZone (3).startColour, juce::Colour (0xffffffff));
}

TEST (CMeterCtrl, ATopOfZeroIsKeptBelowTheOverThreshold)
{
    CMeterCtrl meter ("Meter");
    meter.setSize (55, 5);
    meter.setZones (responseZones());
    meter.setLevel (5.0f);
    // A level above the top is held at 0.1, just over the last zone's end at 0 dB.
    EXPECT_FLOAT_EQ (meter.getLevel(), 0.1f);
    const auto full = paintMeter (meter);
    saveArtefact (full, "MeterFull", 8);
    EXPECT_EQ (full.getPixelAt (52, 2).getARGB(), red.getARGB());   // never the over colour; lengths truncate, so 54 stays empty
    EXPECT_EQ (full.getPixelAt (10, 2).getARGB(), green.getARGB());

    meter.setOverThreshold (-10.0f);
    meter.setLevel (-9.5f);
    // -9.5 now lies above the threshold of -10, and the over colour takes the whole bar, even
    // column 10, which is green at this level in the first test. It is pure red, unlike the red
    // zone.
    EXPECT_EQ (paintMeter (meter).getPixelAt (10, 2).getARGB(), 0xffff0000u);
}

TEST (CMeterCtrl, AnUprightMeterGrowsFromTheBottom)
{
    CMeterCtrl meter ("Meter");
    meter.vertical = 1;
    meter.setSize (5, 55);
    meter.setZones (responseZones());
    meter.setLevel (-9.5f);
    const auto image = paintMeter (meter);
    saveArtefact (image, "MeterUpright", 8);
    // Position n of the level bar is row 54 - n here: row 54 is the green start, row 19 is
    // position 35 in the yellow part, and row 2 is position 52, above the level.
    EXPECT_EQ (image.getPixelAt (2, 54).getARGB(), green.getARGB());
    EXPECT_EQ (image.getPixelAt (2, 54 - 35).getARGB(), yellow.getARGB());
    EXPECT_EQ (image.getPixelAt (2, 2).getARGB(), meter.getBackgroundColour().getARGB());
}

namespace
{
juce::Image paintSwatch (MeasurementSwatchButton& swatch)
{
    juce::Image image (juce::Image::ARGB, swatch.getWidth(), swatch.getHeight(), true);
    juce::Graphics g (image);
    swatch.paintEntireComponent (g, false);
    return image;
}
}

TEST (MeasurementSwatchButton, AToggledOnSwatchShowsTheCrossOverTheCircle)
{
    const juce::Colour measurementColour (0xff2060c0);
    auto swatch = MeasurementSwatchButton::create();
    swatch->setSize (44, 44);
    swatch->setColour (measurementColour);
    // A colour alone paints nothing; the circle and the cross come from the factory.
    EXPECT_TRUE (paintSwatch (*swatch).getPixelAt (22, 22).isTransparent());   // no icons yet

    IconFactory icons;
    swatch->setIcons (icons);
    const auto normal = paintSwatch (*swatch);
    // The colour was set before the icons arrived and still applies to them.
    EXPECT_EQ (normal.getPixelAt (32, 19).getARGB(), measurementColour.getARGB());
    EXPECT_TRUE (normal.getPixelAt (0, 0).isTransparent());

    swatch->setClickingTogglesState (true);
    swatch->setToggleState (true, juce::dontSendNotification);
    const auto hidden = paintSwatch (*swatch);
    saveArtefact (normal, "SwatchShown", 4);
    saveArtefact (hidden, "SwatchHidden", 4);
    EXPECT_EQ (hidden.getPixelAt (22, 22).getARGB(), 0xffffffffu);   // the cross's centre
    const auto rim = hidden.getPixelAt (22, 35);   // on the circle, beside the cross
    // The circle may look different while toggled on, so this asks only that it is still drawn and
    // not white like the cross.
    EXPECT_NE (rim.getARGB(), 0xffffffffu);
    EXPECT_FALSE (rim.isTransparent());
}
