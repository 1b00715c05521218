#pragma once

#include "graph/CViewport.h"
#include "traces/CColorF.h"

/** The cursor-readout strip along the top of a graph: its rectangle, colours and display
    scale. It paints its background and border each frame; the readout items that fill it come
    with the cursor readouts. Render thread, under the graph's lock. */
class CGraphReadout : public CViewport
{
public:
    CGraphReadout();

    void setBorderColour (const CColorF& colour) { borderColour = colour; }
    void setBackgroundColour (const CColorF& colour) { backgroundColour = colour; }
    CColorF getBackgroundColour() const { return backgroundColour; }
    void setDisplayScale (float scale) { displayScale = scale; }

    /** Draws the strip (render thread). */
    virtual void paint();

private:
    CColorF borderColour { 0.45f, 0.53f, 0.6f, 1.0f };
    CColorF backgroundColour { 0.0f, 1.0f, 0.0f, 1.0f };
    float displayScale = 1.0f;
};
