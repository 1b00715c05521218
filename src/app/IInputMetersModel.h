#pragma once

#include "app/IDataModel.h"

#include <juce_graphics/juce_graphics.h>

/** The input-meter window's remembered state: visibility, orientation, position and the
    size of one meter. */
class IInputMetersModel : public IDataModel
{
public:
    virtual bool isWindowVisible() const = 0;
    virtual void setWindowVisible (bool visible) = 0;
    virtual juce::Point<int> getWindowPosition() const = 0;
    virtual void setWindowPosition (int x, int y) = 0;
    virtual int getMeterWidth() const = 0;
    virtual int getMeterHeight() const = 0;
    virtual void setMeterSize (int width, int height) = 0;
    virtual bool isVerticalOrientation() const = 0;
    virtual void setVerticalOrientation (bool vertical) = 0;
};
