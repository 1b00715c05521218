#pragma once

#include "app/IDataModel.h"

/** The application's graph options ("GraphModel"): property 0 the dB increment (a floating-
    point value), and the line thicknesses of the front and the other traces (pixels). */
class IGraphModel : public IDataModel
{
public:
    enum PropertyId { dBIncrement = 0 };

    virtual float getForegroundLineThickness() const = 0;
    virtual void setForegroundLineThickness (float thickness) = 0;
    virtual float getBackgroundLineThickness() const = 0;
    virtual void setBackgroundLineThickness (float thickness) = 0;
};
