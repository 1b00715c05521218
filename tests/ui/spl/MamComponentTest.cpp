// The maximum-average display: its layout by the height, the squares lit by the room left
// under the limit, the limit rule and the status line as its model reports them.

#include "TestSupport.h"

#include "spl/BroadbandMeterMamModel.h"
#include "ui/spl/BroadbandMeterMamComponent.h"
#include "ui/widgets/IconFactory.h"

#include <gtest/gtest.h>

namespace vantor::test
{
namespace
{
using BroadbandMeter::MamComponent;

// The eight units are shared out as one for the title, three for the level (3 * 51 = 153), one
// each for the status and the limit rule, and two for the squares. Each row starts where the one
// above ends: 2 + 51 = 53, 53 + 153 = 206, 206 + 51 = 257.
TEST (MamDisplayTest, LaysOutEightUnitsOfItsHeight)
{
    MamComponent display;
    display.setSize (600, 418);   // margin 2, unit (418 - 4) / 8 = 51
    EXPECT_EQ (display.getTitleLabel().getBounds(), juce::Rectangle<int> (2, 2, 596, 51));
    EXPECT_EQ (display.getLevelLabel().getBounds(), juce::Rectangle<int> (0, 53, 596, 153));
    EXPECT_EQ (display.getStatusLabel().getBounds(), juce::Rectangle<int> (0, 206, 596, 51));
    EXPECT_EQ (display.getTypeLabel().getBounds(), juce::Rectangle<int> (2, 257, 596, 51));
    // The last two units run from 257 + 51 = 308 for 102 pixels. The squares stand 10 pixels
    // inside them at top and bottom: 308 + 10 = 318 and 102 - 20 = 82.
    EXPECT_EQ (display.getSquares().getY(), 318);
    EXPECT_EQ (display.getSquares().getHeight(), 82);
}

// Positive positions light elements leftwards from 5, negative ones rightwards from 6, and 0
// lights none. So 3 lights 5, 4 and 3, while -2 lights 6 and 7. Beyond six a half is simply full,
// as 7 shows.
TEST (MamDisplayTest, SquaresLightFromTheMiddleOutwards)
{
    struct Case { int position; const char* lit; };   // elements 0 .. 11, left to right
    BroadbandMeter::MamMeter squares;
    squares.setSize (120, 20);
    for (const auto& c : { Case { 0, "000000000000" }, Case { 3, "000111000000" }, Case { -2, "000000110000" },
                           Case { 6, "111111000000" }, Case { 7, "111111000000" }, Case { -6, "000000111111" },
                           Case { 1, "000001000000" }, Case { -1, "000000100000" } })
    {
        // The same meter goes through all the cases, so each position must also put out what the
        // one before had lit, as when 7 is followed by -6.
        squares.setPosition (c.position);
        juce::String lit;
        for (int i = 0; i < BroadbandMeter::MamMeter::numElements; ++i)
            lit << (squares.getElement (i).isLit() ? "1" : "0");
        EXPECT_EQ (lit, c.lit) << c.position;
    }
    EXPECT_EQ (squares.getElement (0).getBounds(), juce::Rectangle<int> (0, 0, 10, 20));
}

// The model is declared before the display and so outlives it. The text is read straight after
// each setter, with no message loop run in between, so the display has to follow its model
// synchronously. The weighting "None" leaves no letter between L and eq.
TEST (MamDisplayTest, WritesTheLimitRuleAndVenueOfItsModel)
{
    BroadbandMeter::MamModel model;
    MamComponent display;
    display.setSize (600, 418);
    display.setModel (&model);
    model.setVenue ("Arena");
    model.setPeriod (15);
    model.setLimit (103.0f);
    struct Case { const char* weighting; const char* text; };
    for (const auto& c : { Case { "A", "Limit: LAeq 15 min @ 103dB" }, Case { "None", "Limit: Leq 15 min @ 103dB" },
                           Case { "C", "Limit: LCeq 15 min @ 103dB" } })
    {
        model.setWeighting (c.weighting);
        EXPECT_EQ (display.getTypeLabel().getText(), c.text);
    }
    EXPECT_EQ (display.getTitleLabel().getText(), "Arena");
}

// Calls the notices directly on the display, with no model, and in an order where each state has
// to undo what the one before had shown.
TEST (MamDisplayTest, StatusFollowsTheLevelNotices)
{
    IconFactory icons;
    MamComponent display;
    display.setIconSource (&icons);
    display.setSize (600, 418);
    // The icon is dereferenced below, so the test stops here if the icon source gave none.
    ASSERT_NE (display.getWarningIcon(), nullptr);

    display.levelChanged (99.64f);
    EXPECT_EQ (display.getLevelLabel().getText(), "99.6");
    display.warning (true);
    EXPECT_TRUE (display.getStatusLabel().isVisible());
    EXPECT_EQ (display.getStatusLabel().findColour (juce::Label::textColourId), juce::Colour (0xffffff00));
    EXPECT_TRUE (display.getWarningIcon()->isVisible());
    display.violation (false);
    EXPECT_EQ (display.getStatusLabel().getText(), "!!! LIMIT VIOLATION Do not increase the sound level!!!");
    EXPECT_EQ (display.getLevelLabel().findColour (juce::Label::textColourId), juce::Colour (0xffff0000));
    EXPECT_TRUE (display.isBlinking());
    // Blinking may be in either phase at this moment, so the test notes the present state and
    // waits for it to change instead of expecting a certain one.
    const bool shown = display.getWarningIcon()->isVisible();
    EXPECT_TRUE (runMessageLoopUntil ([&] { return display.getWarningIcon()->isVisible() != shown; }, 2000));
    // Has to end the blinking as well as hide the icon, or the next blink could bring the icon
    // back.
    display.normal();
    EXPECT_FALSE (display.isBlinking());
    EXPECT_FALSE (display.getStatusLabel().isVisible());
    EXPECT_FALSE (display.getWarningIcon()->isVisible());
    display.underRange();
    EXPECT_EQ (display.getStatusLabel().getText(), "Under Range");
    EXPECT_TRUE (display.getStatusLabel().isVisible());
    display.fillChanged (40);
    EXPECT_EQ (display.getFillBar().getFullness(), 40);
}
}
}
