/*
 * Holds the three colour limits as whole dB, each read directly and changed through the inherited
 * changeValue.
 */
#pragma once

#include "spl/ISPLMeterModel.h"

namespace BroadbandMeter
{
/** The meter tiles' colour limits: 103, 100 and 80 dB when made. */
class SPLMeterModel : public ISPLMeterModel
{
public:
    static constexpr int defaultRedLimit = 103, defaultYellowLimit = 100, defaultGreenLimit = 80;

    int getRedLimit() const override { return red; }
    /* Each setter passes on only its own field, so the limits are not compared and may be set in
       any order. */
    void setRedLimit (int dB) override { changeValue (red, dB); }
    int getYellowLimit() const override { return yellow; }
    void setYellowLimit (int dB) override { changeValue (yellow, dB); }
    int getGreenLimit() const override { return green; }
    void setGreenLimit (int dB) override { changeValue (green, dB); }

private:
    int red = defaultRedLimit, yellow = defaultYellowLimit, green = defaultGreenLimit;
};
}
