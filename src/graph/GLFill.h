#pragma once

#include "traces/CColorF.h"

/** Fills the rectangle 0..width x 0..height of the current transform with the colour (render
    thread, fixed-function OpenGL). An opaque colour gives the same pixels unblended, and a
    software renderer then writes them without reading what lies below, so blending is turned
    off for it and back on after. Leaves the colour set. */
void fillRectangle (float width, float height, const CColorF& colour);
