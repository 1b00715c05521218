/*
 * Holds one averaging and a list of targets until execute passes them to the data manager, or
 * resets the targets' averages instead. Both setters begin with a full reset, so a reused command
 * carries nothing over from its last use.
 */
#include "commands/CCommandAveraging.h"

#include "data/CDataMgr.h"
#include "commands/MeasurementNameList.h"

void CCommandAveraging::reset()
{
    averaging.reset();
    measurementNames.clear();
    resetAverages = false;
}

void CCommandAveraging::set (std::unique_ptr<IAverage> newAveraging, const juce::String& measurementName)
{
    reset();
    averaging = std::move (newAveraging);
    measurementNames.add (measurementName);
}

void CCommandAveraging::setForGroupMeasurement (std::unique_ptr<IAverage> newAveraging, bool isResponse,
                                                const juce::String& groupName, const juce::String& measurementName)
{
    reset();
    averaging = std::move (newAveraging);

    juce::String target (isResponse ? "AllResponse" : "AllSpectrum");
    auto* manager = CDataMgr::getInstance();
    // Held while the group and measurement pointers are in use; only the id, a string copy,
    // outlives it.
    const juce::ScopedLock sl (manager->getLock());
    if (auto* group = manager->findGroup (groupName))
        if (auto* measurement = group->findMeasurementByName (measurementName))
            if (CMeasurement::isLiveKind (measurement->getKind())
                && ! measurement->followsGlobal (CMeasurement::followsAveraging))
                target = measurement->getId();
    measurementNames.add (target);
}

bool CCommandAveraging::execute()
{
    const auto names = cleanMeasurementNames (measurementNames);
    auto* manager = CDataMgr::getInstance();

    if (resetAverages)
    {
        // The manager's reset stands before && so that one failure does not skip the rest: if the
        // second of three names fails, the third is still reset and the result is false.
        bool everyResetWorked = ! names.isEmpty();
        for (const auto& name : names)
            everyResetWorked = manager->resetAverages (name) && everyResetWorked;
        return everyResetWorked;
    }

    for (const auto& name : names)
        manager->setAveraging (averaging.get(), name);
    return true;
}
