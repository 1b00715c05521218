/*
 * Fills and runs one delay-tracking command on the shared data manager. The setters reset the
 * command before filling it, so an earlier sensitivity or tether can't linger, and execute() then
 * takes either the per-measurement path or the global one.
 */
#include "commands/CCommandDelayTrack.h"

#include "data/CDataMgr.h"
#include "commands/MeasurementNameList.h"

void CCommandDelayTrack::reset()
{
    measurementNames.clear();
    track = false;
    perMeasurement = false;
    sensitivity = -1;
    tether = 0.0f;
}

void CCommandDelayTrack::setForMeasurement (bool trackOn, const juce::String& measurementName)
{
    setForMeasurements (trackOn, juce::StringArray (measurementName));
}

void CCommandDelayTrack::setForMeasurements (bool trackOn, const juce::StringArray& names)
{
    reset();
    track = trackOn;
    perMeasurement = true;
    measurementNames = names;
}

bool CCommandDelayTrack::execute()
{
    auto* manager = CDataMgr::getInstance();
    const auto globalBranch = [&]
    {
        // Sensitivity wins when both values are set, and 0 counts as set. The comma operator makes
        // the result true whatever the setter does.
        if (sensitivity > -1)
            return manager->setDelayTrackSensitivity (sensitivity), true;
        if (tether > 0.0f)
            return manager->setDelayTrackTether (tether), true;
        return false;
    };

    const auto names = cleanMeasurementNames (measurementNames);
    if (names.isEmpty())
        return perMeasurement || globalBranch();

    for (const auto& name : names)
    {
        if (perMeasurement)
            manager->setDelayTracking (track, name);
        else if (! globalBranch())
            return false;
    }
    return true;
}
