// The progress bar: progress held to 0..1 as drawn, and the 10 ms repaint only while shown.

#include "TestSupport.h"

#include "ui/controlbar/dialogs/CProgressBar.h"

using namespace vantor::test;

namespace
{
/** How many of the row's pixels are the bar's colour (the glass shading keeps its hue). */
int barPixelsInRow (const juce::Image& image, int y, juce::Colour bar)
{
    int count = 0;
    for (int x = 0; x < image.getWidth(); ++x)
    {
        const auto pixel = image.getPixelAt (x, y);
        // Hue runs from 0 to 1, so 0.05 is 18 degrees either way. The saturation limit leaves out
        // greys, whose hue means nothing.
        if (std::abs (pixel.getHue() - bar.getHue()) < 0.05f && pixel.getSaturation() > 0.1f)
            ++count;
    }
    return count;
}
}

TEST (CProgressBar, ProgressOutsideZeroToOneIsDrawnAsItsEnd)
{
    struct Case { float progress; float stored; const char* text; int minBarPixels; int maxBarPixels; };
    // The bar is 200 pixels wide, so one half is 100 pixels, give or take 10. A full bar may miss
    // up to 10 at its edges, and an empty one may show none.
    const Case cases[] = {
        { -0.5f, 0.0f, "0%", 0, 0 },
        { 0.5f, 0.5f, "50%", 90, 110 },
        { 1.5f, 1.0f, "100%", 190, 200 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.progress);
        CProgressBar bar;
        bar.setBounds (0, 0, 200, 30);
        bar.setProgress (c.progress, false);
        EXPECT_EQ (bar.getProgress(), c.stored);
        EXPECT_EQ (bar.getPercentageText(), c.text);

        // The snapshot paints without a window. Row 15 is the middle of the 30 pixel height.
        const auto image = bar.createComponentSnapshot (bar.getLocalBounds());
        const auto pixels = barPixelsInRow (image, 15, bar.barColour);
        EXPECT_GE (pixels, c.minBarPixels);
        EXPECT_LE (pixels, c.maxBarPixels);
    }
}

TEST (CProgressBar, RepaintsEveryTenMillisecondsOnlyWhileShown)
{
    juce::DocumentWindow window ("Bar", juce::Colours::white, 0, true);
    CProgressBar bar;
    bar.setSize (200, 30);
    window.setContentNonOwned (&bar, true);
    EXPECT_FALSE (bar.isRepainting());   // on the desktop but not visible

    window.setVisible (true);
    // Visibility may reach the bar through the message loop, so the state is polled.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return bar.isRepainting(); }));

    window.setVisible (false);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return ! bar.isRepainting(); }));

    window.setVisible (true);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return bar.isRepainting(); }));
    bar.setVisible (false);
    // Checked without running the loop: hiding the bar itself must stop the repaint at once.
    EXPECT_FALSE (bar.isRepainting());
    // The bar is declared after the window and destroyed before it, so it is detached first.
    window.clearContentComponent();
}
