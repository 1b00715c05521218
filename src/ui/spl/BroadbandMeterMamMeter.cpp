/*
 * Lays out a row of squares and lights them outwards from the middle.
 */
#include "ui/spl/BroadbandMeterMamMeter.h"

namespace BroadbandMeter
{
MamMeter::MamMeter() : juce::Component ("MAM Meter")
{
    setInterceptsMouseClicks (false, false);
    for (int i = 0; i < numElements; ++i)
        addAndMakeVisible (elements.add (new MamElement (juce::Colour (i < 6 ? 0xff32ff05 : 0xffff2d00))));
}

void MamMeter::setPosition (int p)
{
    position = p;
    for (int i = 0; i < numElements; ++i)
    {
        // k falls from 6 at the far left to -5 at the far right; position 0 lights nothing.
        const int k = 6 - i;
        elements[i]->setLit (k > 0 ? p >= k : p <= k - 1);
    }
}

void MamMeter::resized()
{
    const int e = getWidth() / numElements;
    // Centres the leftover pixels: width 125 gives squares of 10 starting at x = 2.
    const int x0 = (getWidth() % numElements) / 2;
    for (int i = 0; i < numElements; ++i)
        elements[i]->setBounds (x0 + i * e, 0, e, getHeight());
}
}
