#pragma once

#include "ui/spl/BroadbandMeterMamElement.h"

namespace BroadbandMeter
{
/** The row of twelve squares under the maximum-average level: six green on the left, six red
    on the right, lit from the middle outwards by the room left under the limit (3 lights the
    three green squares left of the middle, -2 the two red ones right of it). */
class MamMeter : public juce::Component
{
public:
    static constexpr int numElements = 12;

    MamMeter();

    void setPosition (int position);
    int getPosition() const noexcept { return position; }
    MamElement& getElement (int index) { return *elements[index]; }

    void resized() override;

private:
    juce::OwnedArray<MamElement> elements;
    int position = 0;
};
}
