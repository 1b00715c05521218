#pragma once

#include "graph/IWidget.h"

/** A small handle marking a value on a plot axis: the coherence-blanking threshold, the
    spectrograph limits, the decay markers. Layout flags 1 paint a glass sphere (with the label
    to its right when one is set), 2, 4 and 16 a glass pointer (directions 3, 1 and 2), any
    other value a pointer of direction 0. 16 x 16 logical pixels, or as wide as the label. */
class CWidgetSlider : public IWidget
{
public:
    /** Colour id of the label text. */
    static constexpr int labelColourId = 0x1102;

    CWidgetSlider (const juce::String& name, const juce::String& ownerName);

    /** A non-empty text widens the handle to a power of two of at least the text plus 17
        pixels; an empty one makes it 16 x 16 again. */
    void setSliderLabel (const juce::String& text);
    juce::String getSliderLabel() const;
    bool isHovered() const;
    /** The framework's pointer direction the handle is painted with (-1: a sphere). */
    int getPointerDirection() const;

    void draw (bool highlighted, float width, float height, float x, float y, float z, bool centreX, bool centreY) override;
    float quadLeft (float x, float width, bool centreX) const override;
    void clicked (int x, int y, bool flag) override;
    void hovered (int x, int y, bool flag) override;
    void refreshColours() override;
    void renderTexture() override;

private:
    CColorF labelColour;
    juce::String label;
    bool pressed = false, hover = false;
};
