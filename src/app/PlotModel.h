#pragma once

#include "app/IPlotGraph.h"
#include "app/IPlotModel.h"

/** The model of one plot of a graph's active view.

    The plot's kind gives its class and its pair: kind 0 spectrum ("Spectrum1"/"Spectrum2"),
    2 magnitude ("Magnitude1"/"Magnitude2") and 3 phase ("Phase1"/"Phase2") are response
    plots, 1 spectrograph ("Spectrograph1"/"Spectrograph2"); other kinds have neither. When
    the view shows both names of the pair the plot is paired, at position 1 when it is shown
    first, else 2.

    A trace is showable when its kind suits the class (spectrum: kind 1 or 4; response: 2 or
    8; spectrograph: 1 or 4 and live) and, in a paired plot, it prefers the plot's position.
    Everything is worked out anew on each call from the current view, under the graph's lock.
    It has no properties and no section. */
class PlotModel : public IPlotModel
{
public:
    PlotModel (IPlotGraph& graphToRead, const juce::Uuid& id) : graph (graphToRead), plotId (id) {}

    int getProperty (const juce::var&, juce::var&) override { return notHandled; }
    int setProperty (const juce::var&, const juce::var&) override { return notHandled; }

    juce::Uuid getPlotId() const override { return plotId; }
    int getPairPosition() override;
    bool isSpectrumPlot() override;
    bool isResponsePlot() override;
    void getShowableTraceNames (juce::StringArray& names) override;
    std::shared_ptr<ITrace> getTrace (const juce::String& name) override;
    void bringTraceToFront (const juce::String& name) override;

private:
    enum class PlotClass { none, spectrum, response, spectrograph };

    struct Classification
    {
        PlotClass plotClass = PlotClass::none;
        int pairPosition = -1;
    };

    /** Call with the graph's lock held. */
    Classification classify();
    static bool isShowable (const Classification& plot, const IPlotGraph::TraceFacts& trace);

    IPlotGraph& graph;
    const juce::Uuid plotId;
};
