/*
 * Connects the framework's colour selector to the shared colour pool: swatch reads and edits go
 * straight to it, so no copy is kept here.
 */
#include "traces/CColourSelector.h"

#include "app/CColorPool.h"

// Leaving out showColourAtTop's alpha counterpart, showAlphaChannel, removes the alpha slider. The
// 4 is the edge gap in pixels.
CColourSelector::CColourSelector()
    : juce::ColourSelector (juce::ColourSelector::showColourAtTop | juce::ColourSelector::showColourspace
                                | juce::ColourSelector::showSliders,
                            4)
{
}

int CColourSelector::getNumSwatches() const
{
    return CColorPool::getInstance()->getNumTraceColours();
}

juce::Colour CColourSelector::getSwatchColour (int index) const
{
    return CColorPool::getInstance()->getTraceColour (index);
}

void CColourSelector::setSwatchColour (int index, const juce::Colour& colour)
{
    CColorPool::getInstance()->setTraceColour (index, colour);
}
