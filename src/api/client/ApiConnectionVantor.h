#pragma once

#include "api/client/ApiConnection.h"

/** A connection to another instance of this program, whose measurements live in groups (the
    tabs of its windows). Frame magic "Vosk"; discovery with "IPAT" (version 2) or "ping"
    (version 1). */
class ApiConnectionVantor : public ApiConnection
{
public:
    ApiConnectionVantor();

    juce::String getCurrentGroup() override;
    bool selectGroup (const juce::String& group) override;
    juce::StringArray getGroups() override;
    juce::StringArray getMeasurements (const juce::String& group) override;
    int getGroupBanding (const juce::String& group) override;

    int getMeasurementKind (const juce::String& group, const juce::String& measurement) override;
    /** The own kind has no per-measurement averaging, channel names or indices to ask: 0,
        "measurement", "reference" and -1. */
    int getAveraging (const juce::String& group, const juce::String& measurement) override;
    juce::String getMeasurementChannel (const juce::String& group, const juce::String& measurement) override;
    juce::String getReferenceChannel (const juce::String& group, const juce::String& measurement) override;
    int getMeasurementChannelIndex (const juce::String& group, const juce::String& measurement) override;
    int getReferenceChannelIndex (const juce::String& group, const juce::String& measurement) override;

    int startMeasurement (const juce::String& group, const juce::String& measurement) override;
    bool stopMeasurement (const juce::String& group, const juce::String& measurement) override;
    bool setSpectrumAveraging (int averagingKind) override;
    bool setResponseAveraging (int averagingKind) override;
    bool captureTrace (const juce::String& group, const juce::String& measurement, const juce::String& name,
                       CapturedTraceFile& out) override;
    bool getData (const juce::String& group, const juce::String& measurement, const juce::String& fields, int arrays,
                  RemoteTraceData& out) override;
};
