#pragma once

#include "graph/CViewport.h"
#include "graph/ReadoutItem.h"
#include "traces/CColorF.h"

#include <memory>
#include <vector>

/** The cursor-readout strip along the top of a graph: its rectangle, colours and display
    scale. Each frame it paints its background and border and the readout items of the
    active view as a centred row of columns, each as wide as its item's width sample plus
    20 pixels with the value at its right edge; when the row is wider than the strip less
    20 pixels every column shrinks by the same factor. Render thread, under the graph's lock. */
class CGraphReadout : public CViewport
{
public:
    using Items = std::vector<std::unique_ptr<ReadoutItem>>;

    CGraphReadout();

    void setBorderColour (const CColorF& colour) { borderColour = colour; }
    void setBackgroundColour (const CColorF& colour) { backgroundColour = colour; }
    CColorF getBackgroundColour() const { return backgroundColour; }
    void setDisplayScale (float scale) { displayScale = scale; }

    /** Draws the strip and the items, then deletes them (render thread). */
    virtual void paint (Items& items);

    /** The row for slot widths in a strip w pixels wide: the right edge of each column (from
        the strip's left) and the shrink factor (0 when the row fits). */
    static std::vector<float> layoutColumns (const std::vector<float>& slotWidths, float w, float& factor);

private:
    CColorF borderColour { 0.45f, 0.53f, 0.6f, 1.0f };
    CColorF backgroundColour { 0.0f, 1.0f, 0.0f, 1.0f };
    float displayScale = 1.0f;
    std::vector<float> slots;   // kept between frames: no allocation once grown
};
