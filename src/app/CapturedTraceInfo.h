#pragma once

#include "app/ICapturedTraceInfo.h"

#include <memory>

/** The display settings of one captured trace: plot number, dB offset, weighting curve and
    inversion, keyed by the trace file's path (compared case-sensitively).

    Section "capturedTraceInfo" with "path", "plotNumber", "offset" (six significant digits),
    "weightingName" and "inverted". Only an info that holds something worth remembering is
    written or read back: a plot number above 1, a non-zero offset, a weighting name or the
    inversion. */
class CapturedTraceInfo : public ICapturedTraceInfo
{
public:
    explicit CapturedTraceInfo (const juce::String& tracePath) : path (tracePath) {}

    juce::String getPath() const override          { return path; }
    int getPlotNumber() const override             { return plotNumber; }
    float getOffset() const override               { return offset; }
    juce::String getWeightingName() const override { return weightingName; }
    bool isInverted() const override               { return inverted; }

    void setPlotNumber (int number)                { plotNumber = number; }
    void setOffset (float decibels)                { offset = decibels; }
    void setWeightingName (const juce::String& name) { weightingName = name; }
    void setInverted (bool shouldBeInverted)       { inverted = shouldBeInverted; }

    /** True when any value differs from what a trace shows without an info. */
    bool holdsSettings() const;

    /** The section, or nullptr when the path is empty or nothing is worth remembering. */
    std::unique_ptr<juce::XmlElement> toXml() const;
    /** Reads the element when it is a "capturedTraceInfo", else its child of that name;
        nullptr when missing, when the path is empty or nothing is worth remembering. */
    static std::unique_ptr<CapturedTraceInfo> fromXml (const juce::XmlElement& element);

    static inline const juce::String typeName { "capturedTraceInfo" };

private:
    juce::String path;
    int plotNumber = 1;
    float offset = 0.0f;
    juce::String weightingName;
    bool inverted = false;
};
