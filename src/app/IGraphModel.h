#pragma once

#include "app/IDataModel.h"

/** The graph options a graph reads from its model: property 0 is the dB step of the "dB +"
    and "dB -" commands (default 1); the foreground (default 2) and background (default 1)
    line thickness, 1 to 5. Setters take only values from 1 to 5 that differ from the current
    one, then notify the listeners. */
class IGraphModel : public IDataModel
{
public:
    enum PropertyId { dbStepProperty = 0 };

    virtual float getForegroundLineThickness() const = 0;
    virtual float getBackgroundLineThickness() const = 0;
    virtual void setForegroundLineThickness (float thickness) = 0;
    virtual void setBackgroundLineThickness (float thickness) = 0;
};
