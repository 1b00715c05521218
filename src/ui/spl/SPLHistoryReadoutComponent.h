#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace SPLHistory
{
/** One centred line: the level and time of the point under the mouse. */
class ReadoutComponent : public juce::Component
{
public:
    ReadoutComponent();

    void setText (const juce::String& text);
    juce::String getText() const { return label.getText(); }
    void setTextColour (juce::Colour colour);

    /** "77.3 dB SPL A Fast (14:05:03 December 17, 2026)": the level with one decimal, "dB "
        unless the name starts with it, the name and the local time; with the decimal comma
        every "." becomes ",". */
    static juce::String formatPoint (float dB, const juce::String& metricName, juce::int64 time, bool decimalComma);

    void resized() override;

private:
    juce::Label label { "readout" };
};
}
