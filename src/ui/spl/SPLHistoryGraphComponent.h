#pragma once

#include "app/IModeledObject.h"
#include "ui/spl/SPLHistoryPlotComponent.h"
#include "ui/widgets/IGraphModel.h"

namespace SPLHistory
{
/** One graph of the SPL history window: levels (dB) over clock time of the sources it is given,
    with the level and time labels in its border. */
class IGraphComponent : public IModeledObject, public juce::Component
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** The front source's point under the mouse; -1 when the mouse left the plot. */
        virtual void hoverIndexChanged (int) {}
        /** The drop-down button was pressed; the legend opens below the point (graph pixels). */
        virtual void legendRequested (IGraphComponent*, juce::Point<int>) {}
        /** A mouse button was released in the level-axis column. */
        virtual void levelAxisClicked (IGraphComponent*) {}
    };

    virtual void setListener (Listener* listener) = 0;
    /** At the front unless present. */
    virtual void addSource (IDataSource* source) = 0;
    virtual void removeSource (IDataSource* source) = 0;
    /** Nothing for the front source or one not present. */
    virtual void bringSourceToFront (IDataSource* source) = 0;
    /** With two or more sources the front one goes to the back. */
    virtual void rotateSources() = 0;
    virtual void setView (TimeRange time, LevelRange level) = 0;
    virtual TimeRange getTimeRange() const = 0;
    virtual LevelRange getLevelRange() const = 0;
    /** Default 10 pixels on every side. */
    virtual void setBorder (juce::BorderSize<int> border) = 0;
    virtual void setContinuousRepainting (bool continuous) = 0;
    /** Non-null gives the plot a time window (range 0..1) with this listener; null removes it. */
    virtual void setTimeWindowListener (ITimeWindow::Listener* listener) = 0;
    /** Fractions of the plot's width; (0, 0) without a time window. */
    virtual std::pair<float, float> getTimeWindowRange() const = 0;
    virtual void setTimeWindowRange (float start, float end) = 0;
    virtual void setAlarmLevelsVisible (bool visible) = 0;
};

/** The graph: its source array, the OpenGL plot inside the border and a pool of axis labels laid
    out whenever the plot's grid changes. Line widths come from the application's graph options
    (the first IGraphModel in the model tree it is given). Message thread. */
class GraphComponent : public IGraphComponent,
                       private PlotComponent::Listener,
                       private IDataModel::Listener
{
public:
    GraphComponent();
    ~GraphComponent() override;

    /** Finds the graph options in the tree and follows them. */
    void setModel (IDataModel* model) override;

    void setListener (IGraphComponent::Listener* listener) override { graphListener = listener; }
    void addSource (IDataSource* source) override { sources.add (source); }
    void removeSource (IDataSource* source) override { sources.remove (source); }
    void bringSourceToFront (IDataSource* source) override { sources.bringToFront (source); }
    void rotateSources() override { sources.rotate(); }
    void setView (TimeRange time, LevelRange level) override { plot.setView (time, level); }
    TimeRange getTimeRange() const override { return plot.getTimeRange(); }
    LevelRange getLevelRange() const override { return plot.getLevelRange(); }
    void setBorder (juce::BorderSize<int> border) override;
    void setContinuousRepainting (bool continuous) override { plot.setContinuousRepainting (continuous); }
    void setTimeWindowListener (ITimeWindow::Listener* listener) override { plot.setTimeWindowListener (listener); }
    std::pair<float, float> getTimeWindowRange() const override { return plot.getTimeWindowRange(); }
    void setTimeWindowRange (float start, float end) override { plot.setTimeWindowRange (start, end); }
    void setAlarmLevelsVisible (bool visible) override { plot.setAlarmLevelsVisible (visible); }

    PlotComponent& getPlot() { return plot; }
    const DataSourceArray& getSources() const { return sources; }
    /** The axis labels shown now: the level labels first, then the time labels. */
    juce::Array<juce::Label*> getAxisLabels() const;

    void resized() override;
    void mouseUp (const juce::MouseEvent& event) override;

private:
    void hoverIndexChanged (int index) override;
    void legendRequested (juce::Point<int> point) override;
    void axisLabelsChanged() override;
    void modelChanged (IDataModel* model) override;
    void readGraphModel();

    // The array outlives the plot that listens to it.
    DataSourceArray sources;
    PlotComponent plot { sources };
    juce::BorderSize<int> border { 10 };
    IGraphComponent::Listener* graphListener = nullptr;
    IGraphModel* graphModel = nullptr;
    juce::OwnedArray<juce::Label> labels;
    juce::Colour labelColour;
};
}
