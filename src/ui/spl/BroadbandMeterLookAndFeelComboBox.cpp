/*
 * Reduces a combo box to a downward triangle, leaving whatever lies behind it visible.
 */
#include "ui/spl/BroadbandMeterLookAndFeelComboBox.h"

namespace BroadbandMeter
{
void LookAndFeelComboBox::drawComboBox (juce::Graphics& g, int, int, bool, int buttonX, int buttonY, int buttonW,
                                        int buttonH, juce::ComboBox& box)
{
    if (! box.isEnabled())
        return;
    const float x = (float) buttonX, y = (float) buttonY, w = (float) buttonW, h = (float) buttonH;
    juce::Path arrow;
    // In a 20 by 20 button the tip is at (10, 16) and the base runs from (4, 8) to (16, 8).
    arrow.addTriangle (x + 0.5f * w, y + 0.8f * h, x + 0.8f * w, y + 0.4f * h, x + 0.2f * w, y + 0.4f * h);
    g.setColour (box.findColour (juce::ComboBox::arrowColourId));
    g.fillPath (arrow);
}
}
