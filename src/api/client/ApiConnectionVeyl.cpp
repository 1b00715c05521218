/*
 * Talks to a server that addresses measurements by a numeric member ID within a pair. Work on a
 * single measurement mostly takes two exchanges: findPairMemberId names the pair and matches the
 * measurement's name to an ID, then a second request carries that ID alone. Since the second
 * request does not name the pair, it depends on the lookup just before it, and the lock is held
 * across both. Requests that carry the pair themselves need no such outer lock.
 */
#include "ApiConnectionVeyl.h"

#include "api/client/ApiClientCodes.h"
#include "api/wire/ApiKeyValueText.h"
#include "api/wire/ApiWire.h"

namespace
{
// Removes one prefix only: "R:Main" becomes "Pair:Main", and a pair really named "R:x", listed as
// "R:R:x", is still sent as "R:x".
juce::String pairLine (const juce::String& pair)
{
    return "Pair:" + ApiConnection::stripRemotePrefix (pair);
}

juce::String idLine (int memberId)
{
    return "ID:" + juce::String (memberId);
}
}

ApiConnectionVeyl::ApiConnectionVeyl()
    : ApiConnection (1, ApiWire::frameMagicSibling, ApiWire::discoveryMagicSiblingVersion2,
                     ApiWire::discoveryMagicSiblingVersion1)
{
}

juce::String ApiConnectionVeyl::getCurrentGroup()
{
    const auto reply = request (103, {});
    return reply.succeeded() && reply["Pair"].isNotEmpty() ? "R:" + reply["Pair"] : juce::String();
}

bool ApiConnectionVeyl::selectGroup (const juce::String& pair)
{
    return request (102, pairLine (pair)).succeeded();
}

juce::StringArray ApiConnectionVeyl::getGroups()
{
    const auto reply = request (100, {});
    return reply.succeeded() ? remoteNames (reply["Pairs"]) : juce::StringArray();
}

// The reply for ID 3 names all three members, so one request is enough. Empty names are skipped,
// so the list can be shorter than three, and a position in it is not a member ID: the first entry
// normally has ID 3.
juce::StringArray ApiConnectionVeyl::getMeasurements (const juce::String& pair)
{
    juce::StringArray names;
    const auto reply = request (202, lines ({ pairLine (pair), idLine (3) }));
    if (reply.succeeded())
        for (const auto* key : { "Pair", "ChMea", "ChRef" })
            if (reply[key].isNotEmpty())
                names.add (reply[key]);
    return names;
}

// The banding is read from the measurement channel, ID 1, not from the transfer function.
int ApiConnectionVeyl::getGroupBanding (const juce::String& pair)
{
    const auto reply = request (202, lines ({ pairLine (pair), idLine (1) }));
    return reply.succeeded() ? ApiClientCodes::bandingKindOfCode (readInt (reply["Band"])) : 0;
}

// Compares names only, so a name that is not in the pair also gives 0. A channel sharing the
// pair's name counts as the transfer function, in line with the order in findPairMemberId.
int ApiConnectionVeyl::getMeasurementKind (const juce::String& pair, const juce::String& measurement)
{
    return measurement == stripRemotePrefix (pair) ? 1 : 0;
}

// Names are matched against the reply, not against the pair argument. With pair "Main" and
// channels "Mic" and "Main", the name "Main" gives 3 and "Mic" gives 1. A caller that goes on to
// use the ID must hold the lock from before this call.
int ApiConnectionVeyl::findPairMemberId (const juce::String& pair, const juce::String& measurement)
{
    const auto reply = request (202, lines ({ pairLine (pair), idLine (3) }));
    if (! reply.succeeded())
        return 0;
    // The transfer function first: a channel may carry the pair's own name.
    if (measurement == reply["Pair"])
        return 3;
    if (measurement == reply["ChMea"])
        return 1;
    if (measurement == reply["ChRef"])
        return 2;
    return 0;
}

ApiConnection::Reply ApiConnectionVeyl::queryMember (const juce::String& pair, const juce::String& measurement)
{
    // The lock is re-entrant, so request can take it again inside. Without it, another thread
    // could query a different pair between the two exchanges.
    const juce::ScopedLock scope (lock);
    const auto memberId = findPairMemberId (pair, measurement);
    // An empty Reply has sent false, so succeeded() fails and callers return their fallback just
    // as for a failed request.
    if (memberId == 0)
        return {};
    return request (202, idLine (memberId));
}

int ApiConnectionVeyl::getAveraging (const juce::String& pair, const juce::String& measurement)
{
    const auto reply = queryMember (pair, measurement);
    return reply.succeeded() ? ApiClientCodes::averagingKindOfCode (readInt (reply["Avg"])) : 0;
}

juce::String ApiConnectionVeyl::getMeasurementChannel (const juce::String& pair, const juce::String& measurement)
{
    const auto reply = queryMember (pair, measurement);
    return reply.succeeded() ? reply["ChMea"] : juce::String();
}

juce::String ApiConnectionVeyl::getReferenceChannel (const juce::String& pair, const juce::String& measurement)
{
    const auto reply = queryMember (pair, measurement);
    return reply.succeeded() ? reply["ChRef"] : juce::String();
}

int ApiConnectionVeyl::queryChannelIndex (const juce::String& pair, const juce::String& measurement, const char* key)
{
    const auto reply = queryMember (pair, measurement);
    // The empty check keeps a missing index apart from a real index 0.
    return reply.succeeded() && reply[key].isNotEmpty() ? readInt (reply[key]) : -1;
}

int ApiConnectionVeyl::getMeasurementChannelIndex (const juce::String& pair, const juce::String& measurement)
{
    return queryChannelIndex (pair, measurement, "ChMeaIndex");
}

int ApiConnectionVeyl::getReferenceChannelIndex (const juce::String& pair, const juce::String& measurement)
{
    return queryChannelIndex (pair, measurement, "ChRefIndex");
}

int ApiConnectionVeyl::startMeasurement (const juce::String& pair, const juce::String& measurement)
{
    const juce::ScopedLock scope (lock);
    const auto memberId = findPairMemberId (pair, measurement);
    // A name that is not a member and a failed lookup both give 2, the outcome for a start request
    // that was not sent.
    return memberId == 0 ? 2 : startOutcome (request (201, idLine (memberId)));
}

bool ApiConnectionVeyl::stopMeasurement (const juce::String& pair, const juce::String& measurement)
{
    const juce::ScopedLock scope (lock);
    const auto memberId = findPairMemberId (pair, measurement);
    return memberId != 0 && request (200, idLine (memberId)).succeeded();
}

// Type word 1 means spectra here but transfer functions for the own kind, so the words must not be
// shared between the two classes.
bool ApiConnectionVeyl::setSpectrumAveraging (int averagingKind)
{
    return setAveraging (1, averagingKind);
}

bool ApiConnectionVeyl::setResponseAveraging (int averagingKind)
{
    return setAveraging (4, averagingKind);
}

bool ApiConnectionVeyl::captureTrace (const juce::String& pair, const juce::String& measurement, const juce::String& name,
                                      CapturedTraceFile& out)
{
    const juce::ScopedLock scope (lock);
    const auto memberId = findPairMemberId (pair, measurement);
    // For a measurement that is not a member the capture is not requested and out stays untouched.
    return memberId != 0 && requestWithFile (600, idLine (memberId) + nameLine (name), out).succeeded();
}

bool ApiConnectionVeyl::getData (const juce::String& pair, const juce::String& measurement, const juce::String& fields,
                                 int arrays, RemoteTraceData& out)
{
    // A measurement that is not a member is still asked for, as member 0.
    const juce::ScopedLock scope (lock);
    // A failed lookup also gives 0, so "ID:0" is sent then too, unless the lookup left the
    // connection lost or closed; in that case request sends nothing and the result is false.
    const auto memberId = findPairMemberId (pair, measurement);
    return request (203, lines ({ idLine (memberId), dataLines (arrays, fields) }), &out).succeeded();
}
