#include "graph/CGraphPlot.h"

bool CGraphPlot::setSpectroMin (float levelDb)
{
    const juce::ScopedLock sl (lock);
    if (! (levelDb < spectroMax))
        return false;
    spectroMin = levelDb;
    return true;
}

bool CGraphPlot::setSpectroMax (float levelDb)
{
    const juce::ScopedLock sl (lock);
    if (! (levelDb > spectroMin))
        return false;
    spectroMax = levelDb;
    return true;
}

float CGraphPlot::getSpectroMin() const { const juce::ScopedLock sl (lock); return spectroMin; }
float CGraphPlot::getSpectroMax() const { const juce::ScopedLock sl (lock); return spectroMax; }

bool CGraphPlot::setSliceHeight (int pixels)
{
    const juce::ScopedLock sl (lock);
    if (pixels < 1 || pixels > 20)
        return false;
    sliceHeight = pixels;
    return true;
}

int CGraphPlot::getSliceHeight() const { const juce::ScopedLock sl (lock); return sliceHeight; }

bool CGraphPlot::setHistoryDepth (int rows)
{
    const juce::ScopedLock sl (lock);
    if (rows <= 0)
        return false;
    historyDepth = rows;
    return true;
}

int CGraphPlot::getHistoryDepth() const { const juce::ScopedLock sl (lock); return historyDepth; }
