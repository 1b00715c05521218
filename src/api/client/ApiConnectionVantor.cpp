/*
 * Talks to a server that addresses measurements by group and name. Most methods build a text
 * payload, hand it to the base class with a request number and turn the reply into the caller's
 * value, with a fixed fallback on failure. None needs more than one exchange, and the base class
 * locks around that, so no method here takes the lock.
 */
#include "ApiConnectionVantor.h"

#include "api/client/ApiClientCodes.h"
#include "api/wire/ApiKeyValueText.h"
#include "api/wire/ApiWire.h"

ApiConnectionVantor::ApiConnectionVantor()
    : ApiConnection (0, ApiWire::frameMagicOwn, ApiWire::discoveryMagicVersion2, ApiWire::discoveryMagicVersion1)
{
}

// The prefix is added only when a name came back, so callers get "R:Main" or an empty string, not
// a bare "R:".
juce::String ApiConnectionVantor::getCurrentGroup()
{
    const auto reply = request (103, {});
    return reply.succeeded() && reply["Group"].isNotEmpty() ? "R:" + reply["Group"] : juce::String();
}

// Undoes the prefix that getGroups and getCurrentGroup add: "R:Main" is sent as "Group:Main".
bool ApiConnectionVantor::selectGroup (const juce::String& group)
{
    return request (102, "Group:" + stripRemotePrefix (group)).succeeded();
}

juce::StringArray ApiConnectionVantor::getGroups()
{
    const auto reply = request (100, {});
    return reply.succeeded() ? remoteNames (reply["Members"]) : juce::StringArray();
}

juce::StringArray ApiConnectionVantor::getMeasurements (const juce::String& group)
{
    const auto reply = request (101, "Group:" + stripRemotePrefix (group));
    return reply.succeeded() ? splitQuotedList (reply["Members"]) : juce::StringArray();
}

// Reads another key of the reply that getMeasurements uses; a failed request gives 0.
int ApiConnectionVantor::getGroupBanding (const juce::String& group)
{
    const auto reply = request (101, "Group:" + stripRemotePrefix (group));
    return reply.succeeded() ? ApiClientCodes::bandingKindOfCode (readInt (reply["Band"])) : 0;
}

int ApiConnectionVantor::getMeasurementKind (const juce::String& group, const juce::String& measurement)
{
    const auto reply = queryMeasurement (group, measurement);
    return reply.succeeded() ? ApiClientCodes::measurementKindOfType (readInt (reply["Type"])) : -1;
}

// No request goes out for these five, so they answer alike with or without a connection.
int ApiConnectionVantor::getAveraging (const juce::String&, const juce::String&) { return 0; }
juce::String ApiConnectionVantor::getMeasurementChannel (const juce::String&, const juce::String&) { return "measurement"; }
juce::String ApiConnectionVantor::getReferenceChannel (const juce::String&, const juce::String&) { return "reference"; }
int ApiConnectionVantor::getMeasurementChannelIndex (const juce::String&, const juce::String&) { return -1; }
int ApiConnectionVantor::getReferenceChannelIndex (const juce::String&, const juce::String&) { return -1; }

int ApiConnectionVantor::startMeasurement (const juce::String& group, const juce::String& measurement)
{
    // The whole reply is passed on because succeeded() would hide result 106, which has an outcome
    // of its own.
    return startOutcome (request (201, groupAndMeasurement (group, measurement)));
}

bool ApiConnectionVantor::stopMeasurement (const juce::String& group, const juce::String& measurement)
{
    return request (200, groupAndMeasurement (group, measurement)).succeeded();
}

// The type words belong to this kind: 0 for spectra and 1 for transfer functions, where the
// sibling kind uses 1 and 4.
bool ApiConnectionVantor::setSpectrumAveraging (int averagingKind)
{
    return setAveraging (0, averagingKind);
}

bool ApiConnectionVantor::setResponseAveraging (int averagingKind)
{
    return setAveraging (1, averagingKind);
}

bool ApiConnectionVantor::captureTrace (const juce::String& group, const juce::String& measurement, const juce::String& name,
                                        CapturedTraceFile& out)
{
    // The name is appended directly, so an empty one leaves the payload unchanged.
    return requestWithFile (600, groupAndMeasurement (group, measurement) + nameLine (name), out).succeeded();
}

bool ApiConnectionVantor::getData (const juce::String& group, const juce::String& measurement, const juce::String& fields,
                                   int arrays, RemoteTraceData& out)
{
    // Only the low four bits of arrays count: a mask of 21 asks for the same as 5.
    return request (203, lines ({ groupAndMeasurement (group, measurement), dataLines (arrays, fields) }), &out).succeeded();
}
