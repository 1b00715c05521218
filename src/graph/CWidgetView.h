#pragma once

#include "graph/CWidgetMenuSelector.h"

/** A plot's view or plot-kind selector ("RTA", "Spectrograph", "Phase", "Magnitude", or
    "Lin", "Log", "Etc"), at the plot's top left (layout flags 10). A choice only tells the
    listeners: the listener reads getChosenText() and, when it takes the choice, sets the
    items and the selection again. */
class CWidgetView : public CWidgetMenuSelector
{
public:
    CWidgetView (const juce::String& name, const juce::String& ownerName);

    /** Replaces the items (an empty list is ignored) and shows the one at selectedIndex. */
    void setItems (const juce::StringArray& newItems, int selectedIndex);

    void draw (bool highlighted, float width, float height, float x, float y, float z, bool centreX, bool centreY) override;

protected:
    void paintContent (juce::Graphics& g, float s) override;
    bool acceptChoice (const juce::String& chosen) override;
};
