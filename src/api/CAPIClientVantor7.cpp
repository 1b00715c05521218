/*
 * Gives the older answers of API version 1 where they differ from version 2. The base class still
 * receives each request, applies the password rule and picks the operation; its virtual calls then
 * land here for the six requests that differ. The tab lists come from the same window controller
 * and data manager as in the base class.
 */
#include "CAPIClientVantor7.h"

#include "api/ApiRequestValues.h"
#include "api/wire/ApiWire.h"
#include "data/CDataMgr.h"
#include "data/CMeasurement.h"
#include "data/MeasurementGroup.h"
#include "commands/IWindowController.h"

int CAPIClientVantor7::getState (juce::StringPairArray& reply)
{
    // A fixed answer that does not look at the password, so it cannot tell a peer that a login is
    // needed.
    reply.set ("State", "0");
    return ApiWire::success;
}

int CAPIClientVantor7::getData (const juce::StringPairArray&)
{
    // Succeeds without reading the request or changing the login state.
    return ApiWire::success;
}

int CAPIClientVantor7::getVersions (juce::StringPairArray& reply)
{
    reply.set ("Version", joinQuotedList ({ "1" }));
    return ApiWire::success;
}

int CAPIClientVantor7::getVersion (juce::StringPairArray& reply)
{
    reply.set ("Version", "7.5.3.1");
    return ApiWire::success;
}

int CAPIClientVantor7::getGroups (const juce::StringPairArray& request, juce::StringPairArray& reply)
{
    juce::StringArray names;
    // Names are appended without removing duplicates, so two windows that each have a tab "Main"
    // give "Main" twice and "Num" counts both.
    if (auto* controller = getWindowController())
        for (const auto& window : controller->getWindowNames (false))
            names.addArray (controller->getTabNames (window));

    reply.set ("Num", juce::String (names.size()));
    reply.set ("Members", joinQuotedList (names));
    copyTypeIfGiven (request, reply);
    return ApiWire::success;
}

int CAPIClientVantor7::getGroupInfo (const juce::StringPairArray& request, juce::StringPairArray& reply)
{
    int type = 0;
    juce::String name;
    // Both keys are required here, while version 2 needs "Group" alone.
    if (! getRequestInt (request, "Type", type) || ! getRequestValue (request, "Group", name))
        return ApiWire::badRequest;

    const auto* group = CDataMgr::getInstance()->findGroupByName (name);
    if (group == nullptr)
        return ApiWire::badRequest;

    juce::StringArray members;
    for (const auto& member : group->getMeasurementNames())
    {
        const auto* measurement = group->findMeasurementByName (member);
        const auto live = measurement != nullptr && CMeasurement::isLiveKind (measurement->getKind());
        // A "Type" other than 0 or 1 is not refused: with 2 neither condition holds, so a known
        // tab answers success with "Num" 0 and empty lists.
        if (measurement != nullptr && ((type == 0 && live) || (type == 1 && ! live)))
            members.add (member);
    }

    reply.set ("Group", name);
    reply.set ("Type", juce::String (type));
    reply.set ("Num", juce::String (members.size()));
    reply.set ("Members", joinQuotedList (members));
    // Uses the filtered members, so "Running" is limited to the requested type too.
    reply.set ("Running", joinQuotedList (getRunningMembers (*group, members)));
    return ApiWire::success;
}
