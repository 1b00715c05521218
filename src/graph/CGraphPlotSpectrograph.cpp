// The spectrograph plots' set-up and their history of rows.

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
    if (rows <= 0 || rows == historyDepth)
        return false;
    historyDepth = rows;
    history.trim (juce::jmax (historyDepth, largestHeightSeen));
    return true;
}

void CGraphPlot::clearHistory()
{
    const juce::ScopedLock sl (lock);
    history.clear();
}

void CGraphPlot::pushSpectrographRow (const double* levels, int count)
{
    const juce::ScopedLock sl (lock);
    if (levels == nullptr || count < 1)
        return;
    largestHeightSeen = juce::jmax (largestHeightSeen, (int) innerHeight());
    history.push (levels, count, juce::jmax (historyDepth, largestHeightSeen));
    if (scrollOffset > 0)
        ++scrollOffset;
}

int CGraphPlot::getHistorySize() const { const juce::ScopedLock sl (lock); return history.size(); }

std::vector<double> CGraphPlot::getHistoryRow (int k) const
{
    const juce::ScopedLock sl (lock);
    const double* row = history.getRow (k);
    return row != nullptr ? std::vector<double> (row, row + history.getRowLength()) : std::vector<double>();
}

int CGraphPlot::getScrollOffset() const { const juce::ScopedLock sl (lock); return scrollOffset; }

int CGraphPlot::getHistoryDepth() const { const juce::ScopedLock sl (lock); return historyDepth; }
