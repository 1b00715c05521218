/*
 * Answers one API request at a time: a numeric code picks the operation, text keys carry the
 * arguments and the answer, and the returned number tells the peer how it went. Control enters at
 * handleRequest, which applies the password rule before anything else and then calls one
 * operation. Operations find their tab or measurement by name through the window controller and
 * the data manager, and act through commands run by the command manager. The controller may be
 * null, so each use of it is checked first. Between requests the handler keeps the live-data
 * cache, which is emptied when the connection is lost.
 */
#include "CAPIClientVantor.h"

#include "api/ApiKindCodes.h"
#include "api/ApiRequestValues.h"
#include "api/wire/ApiWire.h"
#include "app/VantorConstants.h"
#include "data/CDataMgr.h"
#include "data/CMeasurement.h"
#include "data/CMeasurementAvg.h"
#include "data/MeasurementGroup.h"
#include "commands/CCommandDelayTrack.h"
#include "commands/CCommandSession.h"
#include "commands/CommandManager.h"
#include "commands/IWindowController.h"

CAPIClientVantor::CAPIClientVantor (IWindowController* controller)
    : windowController (controller)
{
}

CAPIClientVantor::~CAPIClientVantor() = default;

void CAPIClientVantor::connectionLost()
{
    // The cached entries hold live traces made for request 203, so they are let go as soon as the
    // peer is gone instead of staying until the handler is destroyed.
    dataCache.clear();
}

int CAPIClientVantor::handleRequest (int code, const juce::StringPairArray& request, juce::StringPairArray& reply,
                                     juce::MemoryBlock& blocks)
{
    // This test comes before the switch, so a refused request has no effect and leaves the reply
    // as it was. Code 0 is exempted here by hand, so the echo works without a login.
    if (hasPassword() && ! isLoggedIn() && code != 0 && isProtectedRequest (code))
        return ApiWire::loginRequired;

    // The flag's sense differs between neighbouring pairs: 120 stops and 121 starts a tab, 200
    // stops and 201 starts, 500 is off and 501 on, but 122 turns tracking on and 123 turns it off.
    switch (code)
    {
        // The echo hands back the keys and values exactly as they came, which lets a peer test the
        // connection and its framing.
        case 0:
            reply = request;
            return ApiWire::success;
        case 1:   return getVersions (reply);
        case 2:   return getVersion (reply);
        case 3:   return getState (reply);
        case 4:   return getData (request);
        case 10:  return getComputerName (reply);
        case 50:  return getWindows (reply);
        case 51:  return getActiveWindow (reply);
        case 52:  return bringWindowToFront (request);
        case 100: return getGroups (request, reply);
        case 101: return getGroupInfo (request, reply);
        case 102: return activateGroup (request, reply);
        case 103: return getActiveGroup (request, reply);
        case 120: return runGroup (false, request, reply);
        case 121: return runGroup (true, request, reply);
        case 122: return trackActiveGroup (true);
        case 123: return trackActiveGroup (false);
        case 200: return startOrStop (false, request, reply);
        case 201: return startOrStop (true, request, reply);
        case 202: return getMeasurementInfo (request, reply);
        case 203: return getMeasurementData (request, reply, blocks);
        case 204: return getGeneratorNeed (request);
        case 300: return setDefaultAveraging (request, reply);
        case 301: return resetAllAverages();
        case 302: return getDefaultAveragingCode (true, reply);
        case 303: return getDefaultAveragingCode (false, reply);
        case 320: return getDefaultSmoothingCode (true, reply);
        case 321: return getDefaultSmoothingCode (false, reply);
        case 400: return setDelay (request, reply);
        case 401: return findDelay (request, reply);
        case 402: return setDelayTracking (request, reply);
        case 500: return switchGenerator (false);
        case 501: return switchGenerator (true);
        case 502: return setGeneratorGain (request, reply);
        case 503: return getGeneratorState (reply);
        case 600: return captureTraceFile (request, reply, blocks);
        case 601: return renameStoredTrace (request);
        case 602: return moveStoredTrace (request);
        default:  return ApiWire::unknownRequest;
    }
}

int CAPIClientVantor::getVersions (juce::StringPairArray& reply)
{
    // The list travels as one value with each item in quotes. The version 1 handler overrides this
    // method, so the switch reaches its answer through the virtual call.
    reply.set ("Version", joinQuotedList ({ "1", "2" }));
    return ApiWire::success;
}

int CAPIClientVantor::getVersion (juce::StringPairArray& reply)
{
    reply.set ("Version", vantor::getVersionText());
    return ApiWire::success;
}

//==============================================================================
int CAPIClientVantor::getWindows (juce::StringPairArray& reply)
{
    // Without a controller the answer is still a success, with "Num" 0 and an empty list, unlike
    // the active window request, which has nothing to name and answers notServed.
    const auto names = windowController != nullptr ? windowController->getWindowNames (false) : juce::StringArray();
    reply.set ("Num", juce::String (names.size()));
    reply.set ("Members", joinQuotedList (names));
    return ApiWire::success;
}

int CAPIClientVantor::getActiveWindow (juce::StringPairArray& reply)
{
    const auto name = windowController != nullptr ? windowController->getActiveWindowName() : juce::String();
    // An empty name covers both cases: no controller, and a controller that reports no active
    // window.
    if (name.isEmpty())
        return ApiWire::notServed;
    reply.set ("Window", name);
    return ApiWire::success;
}

int CAPIClientVantor::bringWindowToFront (const juce::StringPairArray& request)
{
    juce::String name;
    // The name has to match a listed window before anything is queued, because the peer gets its
    // answer before the window is raised and could not be told of a later failure. The lambda
    // copies the controller pointer and the name, not this handler, so it does not depend on the
    // connection still being open; the controller itself must outlive the queued call.
    if (windowController == nullptr || ! getRequestValue (request, "Window", name)
        || ! windowController->getWindowNames (false).contains (name))
        return ApiWire::badRequest;

    // Windows live on the message thread; the peer does not wait for the window to come up.
    juce::MessageManager::callAsync ([controller = windowController, name] { controller->bringToFront (name); });
    return ApiWire::success;
}

int CAPIClientVantor::getGroups (const juce::StringPairArray& request, juce::StringPairArray& reply)
{
    juce::StringArray names;
    // Covers the tabs of the active window alone; version 1 overrides this to walk through all
    // listed windows.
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
    // A missing key and an unknown tab both end as a null group, so a single check answers
    // badRequest for the two. There is no fallback to the active tab here.
    const auto* group = getRequestValue (request, "Group", name) ? CDataMgr::getInstance()->findGroupByName (name) : nullptr;
    if (group == nullptr)
        return ApiWire::badRequest;

    const auto members = group->getMeasurementNames();
    reply.set ("Group", name);
    reply.set ("Num", juce::String (members.size()));
    reply.set ("Members", joinQuotedList (members));
    // Works from the same member list as "Members", so the running names are a subset of it in the
    // same order.
    reply.set ("Running", joinQuotedList (getRunningMembers (*group, members)));
    reply.set ("Band", juce::String (bandingKindCode (group->getBandingIndex())));
    return ApiWire::success;
}

int CAPIClientVantor::activateGroup (const juce::StringPairArray& request, juce::StringPairArray& reply)
{
    juce::String name;
    auto* manager = CDataMgr::getInstance();
    // The conditions run from left to right and activation is last, so a missing or unknown name
    // changes nothing. The lookup ignores case: for a tab "Main", the name "main" passes this
    // check, and the reply repeats the peer's spelling.
    if (! getRequestValue (request, "Group", name) || ! manager->getGroupNames().contains (name, true)
        || ! manager->activateGroup (name))
        return ApiWire::badRequest;

    reply.set ("Group", name);
    copyTypeIfGiven (request, reply);
    return ApiWire::success;
}

int CAPIClientVantor::getActiveGroup (const juce::StringPairArray& request, juce::StringPairArray& reply)
{
    const auto name = windowController != nullptr ? windowController->getActiveTab() : juce::String();
    if (name.isEmpty())
        return ApiWire::notServed;
    reply.set ("Group", name);
    copyTypeIfGiven (request, reply);
    return ApiWire::success;
}

int CAPIClientVantor::runGroup (bool start, const juce::StringPairArray& request, juce::StringPairArray& reply)
{
    // The name may come out empty when the request gives none and no tab is active; it is passed
    // to the command all the same.
    const auto group = chooseGroup (request);
    CCommandSession session;
    if (start)
        session.setStartGroup (group);
    else
        session.setStopGroup (group);

    // Stopping is answered 0 whatever the command says: a member that was not running is no fault.
    if (! getCommandManager().execute (&session) && start)
        return ApiWire::commandFailed;

    // Names the tab really used, which the peer may not know if it left out "Group".
    reply.set ("Group", group);
    copyTypeIfGiven (request, reply);
    return ApiWire::success;
}

int CAPIClientVantor::trackActiveGroup (bool on)
{
    const auto name = windowController != nullptr ? windowController->getActiveTab() : juce::String();
    const auto* group = CDataMgr::getInstance()->findGroup (name);
    // No active tab, an unknown tab and a tab without measurements all lead to an empty id list
    // and the same notServed answer, so the command is not run with nothing to act on.
    const auto ids = group != nullptr ? group->getMeasurementIds() : juce::StringArray();
    if (ids.isEmpty())
        return ApiWire::notServed;

    CCommandDelayTrack command;
    command.setForMeasurements (on, ids);
    // The command's result is not looked at: once there are measurements to act on, the peer gets
    // success.
    getCommandManager().execute (&command);
    return ApiWire::success;
}

//==============================================================================
juce::String CAPIClientVantor::chooseGroup (const juce::StringPairArray& request) const
{
    juce::String name;
    // A "Group" that is present but empty counts as not given, so the active tab is used.
    if (getRequestValue (request, "Group", name) && name.isNotEmpty())
        return name;
    return windowController != nullptr ? windowController->getActiveTab() : juce::String();
}

CMeasurement* CAPIClientVantor::findRequestedMeasurement (const juce::StringPairArray& request, juce::String& groupName) const
{
    // Set before any check, so the caller gets the chosen tab's name even when the result is null.
    // The returned pointer is not owned; request 203 holds the data manager's lock from this
    // lookup until it has copied what it needs.
    groupName = chooseGroup (request);
    juce::String name;
    if (groupName.isEmpty() || ! getRequestValue (request, "Meas", name))
        return nullptr;
    const auto* group = CDataMgr::getInstance()->findGroup (groupName);
    return group != nullptr ? group->findMeasurementByName (name) : nullptr;
}

juce::StringArray CAPIClientVantor::getMeasurementIds (const CMeasurement& measurement, const juce::String& groupName, bool withOwn)
{
    juce::StringArray ids;
    // For an average, contributors are stored by name and looked up in the tab; names not found
    // there are skipped. With contributors A, B and C, where C is no longer in the tab, the result
    // is the ids of A and B, followed by the average's own id if withOwn is set. Without the tab,
    // just the own id can remain.
    if (const auto* average = dynamic_cast<const CMeasurementAvg*> (&measurement))
    {
        if (const auto* group = CDataMgr::getInstance()->findGroup (groupName))
            for (const auto& contributor : average->getContributors())
                if (const auto id = group->getMeasurementIdForName (contributor); id.isNotEmpty())
                    ids.add (id);
        if (withOwn)
            ids.add (measurement.getId());
        return ids;
    }
    // A live measurement yields its own id whatever withOwn says.
    ids.add (measurement.getId());
    return ids;
}

juce::StringArray CAPIClientVantor::getRunningMembers (const MeasurementGroup& group, const juce::StringArray& names)
{
    juce::StringArray running;
    // A name that no longer resolves to a measurement is left out, not treated as an error.
    for (const auto& name : names)
        if (auto* measurement = group.findMeasurementByName (name); measurement != nullptr && measurement->isRunning())
            running.add (name);
    return running;
}

void CAPIClientVantor::copyTypeIfGiven (const juce::StringPairArray& request, juce::StringPairArray& reply)
{
    juce::String type;
    // The text is repeated unchecked, so a peer gets back exactly the "Type" it sent; without one
    // the reply has no such key.
    if (getRequestValue (request, "Type", type))
        reply.set ("Type", type);
}
