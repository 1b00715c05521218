#pragma once

#include "traces/CColorF.h"

#include <juce_core/juce_core.h>

class COpenGLText;

/** One column of the cursor readout: its text and colour, the renderer that draws it (the
    view's readout renderer, not owned) and a width sample, a text as wide as the widest
    value the column shows, so that columns keep their places while values change. */
struct ReadoutItem
{
    juce::String text;
    CColorF colour;
    COpenGLText* renderer = nullptr;
    juce::String widthSample;
};
