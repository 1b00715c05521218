#pragma once

#include "api/client/ApiConnection.h"

/** A connection to the sibling edition's server, whose measurements live in pairs: each pair
    is a transfer function (named like the pair) with a measurement channel and a reference
    channel. A measurement is addressed by its member id in the pair (3 the transfer function,
    1 the measurement channel, 2 the reference channel), found by asking the pair first; a
    measurement that is not a member sends no second request. Frame magic "kapi"; discovery
    with "ZIRG" (version 2) or "kpng" (version 1). */
class ApiConnectionVeyl : public ApiConnection
{
public:
    ApiConnectionVeyl();

    juce::String getCurrentGroup() override;
    bool selectGroup (const juce::String& pair) override;
    juce::StringArray getGroups() override;
    /** The pair's transfer function, measurement channel and reference channel, in this order. */
    juce::StringArray getMeasurements (const juce::String& pair) override;
    int getGroupBanding (const juce::String& pair) override;

    /** 1 (transfer function) for the measurement named like its pair, else 0 (spectrum); no request. */
    int getMeasurementKind (const juce::String& pair, const juce::String& measurement) override;
    int getAveraging (const juce::String& pair, const juce::String& measurement) override;
    juce::String getMeasurementChannel (const juce::String& pair, const juce::String& measurement) override;
    juce::String getReferenceChannel (const juce::String& pair, const juce::String& measurement) override;
    int getMeasurementChannelIndex (const juce::String& pair, const juce::String& measurement) override;
    int getReferenceChannelIndex (const juce::String& pair, const juce::String& measurement) override;

    int startMeasurement (const juce::String& pair, const juce::String& measurement) override;
    bool stopMeasurement (const juce::String& pair, const juce::String& measurement) override;
    bool setSpectrumAveraging (int averagingKind) override;
    bool setResponseAveraging (int averagingKind) override;
    bool captureTrace (const juce::String& pair, const juce::String& measurement, const juce::String& name,
                       CapturedTraceFile& out) override;
    bool getData (const juce::String& pair, const juce::String& measurement, const juce::String& fields, int arrays,
                  RemoteTraceData& out) override;

    /** 3 when the measurement is named like the pair's transfer function, 1 like its measurement
        channel, 2 like its reference channel (compared exactly, in this order); 0 when none or
        when the pair cannot be asked. */
    int findPairMemberId (const juce::String& pair, const juce::String& measurement);

protected:
    /** Finds the member id and, when there is one, asks request 202 by that id alone; not sent
        for a measurement that is not a member. */
    Reply queryMember (const juce::String& pair, const juce::String& measurement) override;

private:
    /** A channel index from a member query; -1 when empty or on failure. */
    int queryChannelIndex (const juce::String& pair, const juce::String& measurement, const char* key);
};
