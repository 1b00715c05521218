#pragma once

#include <juce_core/juce_core.h>

/** The remembered display settings of one captured trace, keyed by its file path. */
class ICapturedTraceInfo
{
public:
    virtual ~ICapturedTraceInfo() = default;
    virtual juce::String getPath() const = 0;
    virtual int getPlotNumber() const = 0;
    /** dB */
    virtual float getOffset() const = 0;
    virtual juce::String getWeightingName() const = 0;
    virtual bool isInverted() const = 0;
};
