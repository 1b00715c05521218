#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace BroadbandMeter
{
/** The drawing of the meters' selectors: no background or outline, a filled arrow in the box's
    arrow colour while enabled, text in the given font. */
class LookAndFeelComboBox : public juce::LookAndFeel_V2
{
public:
    void setComboFont (const juce::Font& font) { comboFont = font; }

    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox& box) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override { return comboFont; }

private:
    juce::Font comboFont;
};
}
