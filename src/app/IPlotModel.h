#pragma once

#include "app/IDataModel.h"

#include <memory>

class ITrace;

/** One plot of a graph's active view as the plot legend and the plot controls see it: which
    traces it can show. */
class IPlotModel : public IDataModel
{
public:
    virtual juce::Uuid getPlotId() const = 0;
    /** 1 or 2 for a plot shown together with its pair partner (by the order in which the
        view shows the two), -1 for an unpaired plot. */
    virtual int getPairPosition() = 0;
    virtual bool isSpectrumPlot() = 0;
    virtual bool isResponsePlot() = 0;
    /** The names of the view's visible traces without those that cannot show in this plot. */
    virtual void getShowableTraceNames (juce::StringArray& names) = 0;
    virtual std::shared_ptr<ITrace> getTrace (const juce::String& name) = 0;
    virtual void bringTraceToFront (const juce::String& name) = 0;
};
