#pragma once

#include "graph/CWidgetMenuSelector.h"

/** The smoothing choice of the impulse frequency plot ("SmoothingWidget" of "IRFreq1"),
    shown as "Smoothing: " and the current choice at the top right. */
class CWidgetSmoothing : public CWidgetMenuSelector
{
public:
    CWidgetSmoothing();

    /** Replaces the items (an empty list is ignored); the first becomes the current text. */
    void setItems (const juce::StringArray& newItems);
    /** Shows the item with exactly this text; false (nothing changed) when there is none. */
    bool selectItem (const juce::String& text);

    void draw (bool highlighted, float width, float height, float x, float y, float z, bool centreX, bool centreY) override;

protected:
    void paintContent (juce::Graphics& g, float s) override;
};
