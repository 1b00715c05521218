#pragma once

#include "graph/CWidgetMenuSelector.h"

/** The selector over the impulse master plot ("IRMasterWidget" of "IRMaster"), painted at
    scale 1 and placed at its values. */
class CWidgetSelection : public CWidgetMenuSelector
{
public:
    CWidgetSelection();

    /** Replaces the items (an empty list is ignored) and shows the one at selectedIndex. */
    void setItems (const juce::StringArray& newItems, int selectedIndex);

protected:
    void paintContent (juce::Graphics& g, float s) override;
    bool paintsScaled() const override { return false; }
};
