/*
 * Starts both views of a new record with one plot each.
 */
#include "ui/main/TabViewRecord.h"

#include "traces/ITrace.h"

TabViewRecord::TabViewRecord (const juce::String& tabName) : name (tabName)
{
    liveView.addPlot (0);
    impulseView.setMode (impulseMode);
    impulseView.addPlot (8);
}
