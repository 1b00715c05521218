#pragma once

#include "app/IModeledObject.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>
#include <vector>

class IIconFactory;

namespace BroadbandMeter
{
/** The SPL meter window's display of a calibrated meter's maximum-average model. */
class IMamComponent : public juce::Component,
                      public IModeledObject
{
public:
    /** Implemented by the window; empty by default. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void mamClicked() {}
        virtual void mamLeqResetRequested() {}
    };

    /** Pairs of (device name, channel name), one per meter the user can pick. */
    virtual void setDevices (const std::vector<std::pair<juce::String, juce::String>>& devices) = 0;
    virtual void setIconSource (IIconFactory* icons) = 0;
    virtual void setListener (Listener* listener) = 0;
};
}
