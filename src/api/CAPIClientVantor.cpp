#include "CAPIClientVantor.h"

#include "api/ApiKindCodes.h"
#include "api/ApiRequestValues.h"
#include "api/wire/ApiWire.h"
#include "app/VantorConstants.h"
#include "data/CDataMgr.h"
#include "data/CMeasurement.h"
#include "data/MeasurementGroup.h"
#include "ui/main/IWindowController.h"

CAPIClientVantor::CAPIClientVantor (IWindowController* controller)
    : windowController (controller)
{
}

int CAPIClientVantor::handleRequest (int code, const juce::StringPairArray& request, juce::StringPairArray& reply,
                                     juce::MemoryBlock&)
{
    if (hasPassword() && ! isLoggedIn() && code != 0 && isProtectedRequest (code))
        return ApiWire::loginRequired;

    switch (code)
    {
        case 0:
            reply = request;
            return ApiWire::success;
        case 1:   return getVersions (reply);
        case 2:   return getVersion (reply);
        case 3:   return getState (reply);
        case 4:   return getData (request);
        case 10:  return getComputerName (reply);
        case 100: return getGroups (request, reply);
        case 101: return getGroupInfo (request, reply);
        case 301: return resetAllAverages();
        case 302: return getDefaultAveragingCode (true, reply);
        case 303: return getDefaultAveragingCode (false, reply);
        case 320: return getDefaultSmoothingCode (true, reply);
        case 321: return getDefaultSmoothingCode (false, reply);
        default:  return ApiWire::unknownRequest;
    }
}

int CAPIClientVantor::getVersions (juce::StringPairArray& reply)
{
    reply.set ("Version", joinQuotedList ({ "1", "2" }));
    return ApiWire::success;
}

int CAPIClientVantor::getVersion (juce::StringPairArray& reply)
{
    reply.set ("Version", vantor::getVersionText());
    return ApiWire::success;
}

int CAPIClientVantor::getGroups (const juce::StringPairArray& request, juce::StringPairArray& reply)
{
    juce::StringArray names;
    if (windowController != nullptr)
        names = windowController->getTabNames (windowController->getActiveWindowName());

    reply.set ("Num", juce::String (names.size()));
    reply.set ("Members", joinQuotedList (names));
    copyTypeIfGiven (request, reply);
    return ApiWire::success;
}

int CAPIClientVantor::getGroupInfo (const juce::StringPairArray& request, juce::StringPairArray& reply)
{
    juce::String name;
    const auto* group = getRequestValue (request, "Group", name) ? CDataMgr::getInstance()->findGroupByName (name) : nullptr;
    if (group == nullptr)
        return ApiWire::badRequest;

    const auto members = group->getMeasurementNames();
    reply.set ("Group", name);
    reply.set ("Num", juce::String (members.size()));
    reply.set ("Members", joinQuotedList (members));
    reply.set ("Running", joinQuotedList (getRunningMembers (*group, members)));
    reply.set ("Band", juce::String (bandingKindCode (group->getBandingIndex())));
    return ApiWire::success;
}

juce::StringArray CAPIClientVantor::getRunningMembers (const MeasurementGroup& group, const juce::StringArray& names)
{
    juce::StringArray running;
    for (const auto& name : names)
        if (auto* measurement = group.findMeasurementByName (name); measurement != nullptr && measurement->isRunning())
            running.add (name);
    return running;
}

void CAPIClientVantor::copyTypeIfGiven (const juce::StringPairArray& request, juce::StringPairArray& reply)
{
    juce::String type;
    if (getRequestValue (request, "Type", type))
        reply.set ("Type", type);
}
