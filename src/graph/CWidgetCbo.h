#pragma once

#include "graph/CWidgetMenuSelector.h"

/** The general in-graph selector (the impulse histogram's metric, for one): the current item
    right-aligned before its menu arrow (left-aligned with layout flag 2), placed at the top
    right of the plot (layout flags 12). */
class CWidgetCbo : public CWidgetMenuSelector
{
public:
    CWidgetCbo (const juce::String& name, const juce::String& ownerName);

    /** Replaces the items (an empty list is ignored); the first becomes the current text. */
    void setItems (const juce::StringArray& newItems);
    juce::String getSelectedText() const { return getCurrentText(); }

protected:
    void paintContent (juce::Graphics& g, float s) override;
};
