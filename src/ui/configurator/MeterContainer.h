#pragma once

#include "ui/widgets/CMeterCtrl.h"

/** The "Level" cell of an input channel row: a horizontal "Channel Level" meter with the input
    zones (dark green, green, yellow, red from -100 to 0 dB), starting empty, in a dark rounded
    frame. Its property "row" names the channel row it belongs to. Message thread only. */
class MeterContainer : public juce::Component
{
public:
    static inline const juce::Identifier rowProperty { "row" };

    MeterContainer();

    CMeterCtrl& getMeter() noexcept { return meter; }
    int getRow() const { return getProperties().getWithDefault (rowProperty, -1); }
    void setRow (int row) { getProperties().set (rowProperty, row); }

    void paint (juce::Graphics& g) override;
    void resized() override;

    static constexpr juce::uint32 frameColour = 0xff28323c;

private:
    CMeterCtrl meter { "Channel Level" };
    juce::Rectangle<float> frame;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterContainer)
};
