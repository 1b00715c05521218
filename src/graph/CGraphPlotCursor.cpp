// The readout records a plot fills while it draws: the point under the cursor, the point
// before it, the peak and the snapped (locked) point.

#include "graph/CGraphPlot.h"

// The setters and getters here take the same lock that render holds for a whole pass, so a change
// takes effect between passes and not halfway through one.
void CGraphPlot::setFollowTrace (bool on) { const juce::ScopedLock sl (lock); followTrace = on; }
bool CGraphPlot::isFollowingTrace() const { const juce::ScopedLock sl (lock); return followTrace; }
void CGraphPlot::setSnapYFromTrace (bool on) { const juce::ScopedLock sl (lock); snapYFromTrace = on; }
bool CGraphPlot::isSnapYFromTrace() const { const juce::ScopedLock sl (lock); return snapYFromTrace; }
bool CGraphPlot::isSnapping() const { const juce::ScopedLock sl (lock); return snapping; }

bool CGraphPlot::setSnapPoint (float xValue, float yValue)
{
    const juce::ScopedLock sl (lock);
    // Kinds that cannot snap leave snapping off and return before the stored target or the records
    // are touched.
    snapping = kind != spectrographKind && kind != impulseMasterKind && kind != impulseSpectrographKind;
    if (! snapping)
        return false;
    snappedRecord.clear();
    previousSnappedRecord.clear();
    // The target is held inside the axis limits, so a request beyond the axis ends up on its edge.
    // The normalised y is worked out here once, ready for snapPoint to copy.
    snapXValue = juce::jlimit (xAxis.low, xAxis.high, xValue);
    snapYValue = juce::jlimit (yAxis.low, yAxis.high, yValue);
    snapNormalY = toNormal (yAxis, snapYValue);
    return true;
}

void CGraphPlot::clearSnapPoint()
{
    const juce::ScopedLock sl (lock);
    snapping = false;
    snappedRecord.clear();
    previousSnappedRecord.clear();
}

// trackEmitted feeds this the drawn points until it returns true. With the cursor at 0.5 and
// points at 0.2, 0.4 and 0.6, the first two return false and 0.4 ends up in previousRecord, then
// 0.6 stops the walk. Right of all points, isLast stops it on the final one.
bool CGraphPlot::snapCursor (float x, float y, const juce::String& traceId, float xValue, float yValue, int index, bool isLast)
{
    const juce::ScopedLock sl (lock);
    if (! cursorRecordStarted)
    {
        cursorRecord.plotName = name;
        cursorRecord.traceId = traceId;
        cursorRecord.plotKind = kind;
        cursorRecord.type = CursorRecord::cursor;
        cursorRecordStarted = true;
    }
    cursorRecord.index = index;
    cursorRecord.x = x;
    cursorRecord.y = y;
    cursorRecord.xValue = xValue;
    cursorRecord.yValue = yValue;
    // The walk stops at the first point at or right of the cursor.
    if (x < cursorNormalX && ! isLast)
    {
        previousRecord = cursorRecord;
        return false;
    }
    return true;
}

// The same walk as snapCursor, but it compares axis values instead of normalised positions,
// because the target is stored as an axis value. Unless snapYFromTrace is set, the record keeps
// the y given to setSnapPoint.
bool CGraphPlot::snapPoint (float x, float y, const juce::String& traceId, float xValue, float yValue, int index, bool isLast)
{
    const juce::ScopedLock sl (lock);
    if (! snappedRecordStarted)
    {
        snappedRecord.plotName = name;
        snappedRecord.traceId = traceId;
        snappedRecord.plotKind = kind;
        snappedRecord.type = CursorRecord::snapped;
        snappedRecordStarted = true;
    }
    snappedRecord.index = index;
    snappedRecord.x = x;
    snappedRecord.y = snapYFromTrace ? y : snapNormalY;
    snappedRecord.xValue = xValue;
    snappedRecord.yValue = snapYFromTrace ? yValue : snapYValue;
    if (xValue < snapXValue && ! isLast)
    {
        previousSnappedRecord = snappedRecord;
        return false;
    }
    return true;
}

// These getters return copies, so a caller can keep the result while the next pass clears and
// refills the records.
CursorRecord CGraphPlot::getCursorRecord() const { const juce::ScopedLock sl (lock); return cursorRecord; }
CursorRecord CGraphPlot::getPreviousRecord() const { const juce::ScopedLock sl (lock); return previousRecord; }
CursorRecord CGraphPlot::getPeakRecord() const { const juce::ScopedLock sl (lock); return peakRecord; }
CursorRecord CGraphPlot::getSnappedRecord() const { const juce::ScopedLock sl (lock); return snappedRecord; }
std::vector<float> CGraphPlot::getDrawnXValues() const { const juce::ScopedLock sl (lock); return drawnXValues; }
int CGraphPlot::getMaxVerticesPerTrace() const { const juce::ScopedLock sl (lock); return maxVerticesPerTrace; }
std::vector<juce::Rectangle<float>> CGraphPlot::getDrawnLabelBoxes() const { const juce::ScopedLock sl (lock); return labelBoxes; }
