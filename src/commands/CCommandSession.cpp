/*
 * Copies a group's measurement ids into the command, then starts or stops them through the data
 * manager when execute runs.
 */
#include "commands/CCommandSession.h"

#include "data/CDataMgr.h"

void CCommandSession::reset()
{
    measurementIds.clear();
    start = false;
    stop = false;
}

void CCommandSession::setStartGroup (const juce::String& groupName) { setGroup (groupName, true); }
void CCommandSession::setStopGroup (const juce::String& groupName)  { setGroup (groupName, false); }

void CCommandSession::setGroup (const juce::String& groupName, bool starting)
{
    reset();
    auto* manager = CDataMgr::getInstance();
    // Held while the group pointer is in use; execute later needs only the copied ids.
    const juce::ScopedLock sl (manager->getLock());
    if (const auto* group = manager->findGroup (groupName))
    {
        (starting ? start : stop) = true;
        measurementIds = group->getMeasurementIds();
    }
}

bool CCommandSession::execute()
{
    if (! start && ! stop)
        return false;

    bool result = false;
    // A failure does not end the loop, so later ids are still handled. With both flags set, start
    // wins.
    for (const auto& id : measurementIds)
        result = start ? CDataMgr::getInstance()->startMeasurement (id).isEmpty()
                       : CDataMgr::getInstance()->stopMeasurement (id);
    return result;
}
