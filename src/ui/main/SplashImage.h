#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vantor
{
/** The start-up image: the product title and version drawn on a dark panel. */
juce::Image makeSplashImage();
}
