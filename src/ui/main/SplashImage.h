#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vantor
{
/** The start-up image: the product title and version drawn on a dark panel. */
juce::Image makeSplashImage();
}

namespace vantor
{
/** The title-bar icon of the main windows: a spectrum stroke on a dark rounded square. */
juce::Image makeWindowIcon();
/** The product logo, 128 x 128: the window icon's mark at full size. */
juce::Image makeLogoImage();
}
