#pragma once

#include "app/IDataModel.h"

/** The colour limits of every SPL meter tile, in whole dB: red from the red limit up, yellow
    from the yellow one, green from the green one. No properties and no section of its own
    (the meter controller stores the limits); a setter tells the model's listeners only when
    the value changes. Message thread only. */
class ISPLMeterModel : public IDataModel
{
public:
    virtual int getRedLimit() const = 0;
    virtual void setRedLimit (int dB) = 0;
    virtual int getYellowLimit() const = 0;
    virtual void setYellowLimit (int dB) = 0;
    virtual int getGreenLimit() const = 0;
    virtual void setGreenLimit (int dB) = 0;

    int getProperty (const juce::var&, juce::var&) override { return notHandled; }
    int setProperty (const juce::var&, const juce::var&) override { return notHandled; }
};
