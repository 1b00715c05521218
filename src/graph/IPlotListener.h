#pragma once

#include <juce_core/juce_core.h>

class CGraphPlot;

/** Told what happens in a plot: implemented by the mode components that turn it into
    commands and readouts. */
class IPlotListener
{
public:
    enum Reason : int
    {
        becameActive = 0,
        rangeChanged = 1    // a range or an axis changed
    };

    virtual ~IPlotListener() = default;
    virtual void plotChanged (CGraphPlot& plot, int reason) = 0;
    /** A trace was picked with the mouse. */
    virtual void tracePicked (CGraphPlot& plot, const juce::String& traceId) {}
    /** A picked trace was dragged to a new level offset (dB). */
    virtual void traceOffsetDragged (CGraphPlot& plot, const juce::String& traceId, float offsetDb) {}
};
