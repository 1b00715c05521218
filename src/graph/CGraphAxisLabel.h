#pragma once

#include <juce_core/juce_core.h>

class CGraphPlot;

/** The strip along one side of a plot that carries that axis's labels: its side, its
    thickness, whether it is shown, and a copy of the axis ticks with their label texts (an
    empty text gives its tick a grid line but no label). The plot fills ticks and texts when it
    sets its axes and draws the strip (axis fill and labels).

    Geometry is in the owner plot's pixels, y counting upwards; without an owner the strip
    answers from its own values. Guarded by the owner plot's lock. */
class CGraphAxisLabel
{
public:
    enum Side : int
    {
        left = 1,
        right = 2,
        top = 4,
        bottom = 8
    };

    explicit CGraphAxisLabel (CGraphPlot* owner, int side = left, float thickness = 0.0f);
    virtual ~CGraphAxisLabel();

    /** No owner, thickness 0, shown, side left, no ticks or texts. */
    void reset();

    CGraphPlot* getOwner() const { return owner; }
    void setOwner (CGraphPlot* plot) { owner = plot; }
    bool isShown() const { return shown; }
    void setShown (bool on) { shown = on; }
    float getThickness() const { return thickness; }
    void setThickness (float pixels) { thickness = pixels; }
    int getSide() const { return side; }
    void setSide (int newSide) { side = newSide; }

    /** Width and height of the strip. */
    float getWidth() const;
    float getHeight() const;
    /** Its lower left corner relative to the owner's. */
    float getXOffset() const;
    float getYOffset() const;
    /** Where the data area runs along the strip (start and length), in the owner's pixels. */
    float getStart() const;
    float getLength() const;

    juce::Array<float> ticks;
    juce::StringArray labels;
    bool labelsNeedLayout = true;

private:
    CGraphPlot* owner = nullptr;
    bool shown = true;
    float thickness = 0.0f;
    int side = left;
};
