#pragma once

#include "app/IDataModel.h"

/** The view switches of one main window and the trace files it shows as static traces.
    Properties 0 to 4 (bools): 0 and 1 enable the one- and two-plot buttons, 2 "Live IR", 3
    "Impulse"; 4 tells whether the live view shows its live impulse plot, which "Live IR"
    shows as its state. Not stored. */
class IViewModel : public IDataModel
{
public:
    /** Told of every static trace added or removed. */
    class StaticTraceListener
    {
    public:
        virtual ~StaticTraceListener() = default;
        virtual void traceRemoved (const juce::String& path) = 0;
        virtual void traceAdded (const juce::String& path) = 0;
    };

    enum PropertyId { plotButtons = 0, plotButtonsSecond = 1, liveImpulseButton = 2, impulseButton = 3, liveImpulseShown = 4 };
    /** A property given a value of the wrong type. */
    static constexpr int wrongType = 1;

    virtual bool isStandardLayout() const = 0;
    virtual void setStandardLayout (bool standard) = 0;
    virtual bool isStaticTrace (const juce::String& path) const = 0;
    virtual void setStaticTrace (const juce::String& path, bool shown) = 0;
    virtual void clearStaticTraces() = 0;
    virtual juce::StringArray getStaticTraces() const = 0;
    virtual void addStaticTraceListener (StaticTraceListener* listener) = 0;
    virtual void removeStaticTraceListener (StaticTraceListener* listener) = 0;
};
