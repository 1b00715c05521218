#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace BroadbandMeter
{
/** The options page's list of meters with its buttons and the user Leq time. */
class IMeterTable : public juce::Component
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void ioConfigRequested() = 0;
        virtual void calibrateRequested (int row) = 0;
    };

    virtual void setListener (Listener* listener) = 0;
    virtual void setLeqTimeEnabled (bool enabled) = 0;
    /** The table's content and the buttons' states anew. */
    virtual void refresh() = 0;
};
}
