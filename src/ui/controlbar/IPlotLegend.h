#pragma once

#include "app/IModeledObject.h"

#include <juce_gui_basics/juce_gui_basics.h>

class IIconFactory;

/** A small floating list of the traces one plot shows, from which the user hides a trace,
    brings one to the front, zeroes and restores their dB offsets and moves traces to the
    other plot of a pair. The live view makes one at a time, gives it the plot's model (a
    PlotModel), its icons and itself as listener, and puts it on the desktop. */
class IPlotLegend : public IModeledObject,
                    public juce::Component
{
public:
    /** The view that made the legend. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** Files dropped on the legend (the view decides when; the legend never calls it). */
        virtual void traceFileDroppedOnLegend (IPlotLegend& legend, const juce::StringArray& files) = 0;
        virtual bool canMove (IPlotLegend& legend) = 0;
        virtual void moveRequested (IPlotLegend& legend) = 0;
        virtual void hideTrace (const juce::String& traceName) = 0;
    };

    ~IPlotLegend() override = default;

    /** Stores the listener (not owned, may be null), then updates the list. */
    virtual void setListener (Listener* newListener) = 0;
    /** Takes the captured-trace (blue page) and live-trace (circle) icons from the factory. */
    virtual void setIcons (IIconFactory& factory) = 0;
    virtual juce::Uuid getPlotId() = 0;
    /** 1 or 2 for a plot of a shown pair, -1 otherwise. */
    virtual int getPlotPairPosition() = 0;
    /** Reads the plot's trace list again. */
    virtual void update() = 0;
    virtual int getNumTraces() = 0;
    /** Empty when out of range. */
    virtual juce::String getTraceName (int index) = 0;
    virtual juce::StringArray getSelectedTraceNames() = 0;
};
