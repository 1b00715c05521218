/*
 * Applies one smoothing object to a cleaned list of targets through the data manager, which is
 * called once for each name.
 */
#include "commands/CCommandSmoothing.h"

#include "data/CDataMgr.h"
#include "commands/MeasurementNameList.h"

void CCommandSmoothing::reset()
{
    smoothing.reset();
    measurementNames.clear();
    magnitude = false;
    phase = false;
}

void CCommandSmoothing::set (std::unique_ptr<ISmoothing> newSmoothing, bool onMagnitude, bool onPhase,
                             const juce::String& measurementName)
{
    reset();
    smoothing = std::move (newSmoothing);
    magnitude = onMagnitude;
    phase = onPhase;
    measurementNames.add (measurementName);
}

bool CCommandSmoothing::execute()
{
    if (! magnitude && ! phase)
        return true;

    // A list holding only empty names counts as no list, so it also falls back to "AllResponse".
    auto names = cleanMeasurementNames (measurementNames);
    if (names.isEmpty())
        names.add ("AllResponse");
    // The command keeps ownership and passes the same pointer for each target.
    for (const auto& name : names)
        CDataMgr::getInstance()->setSmoothing (smoothing.get(), magnitude, phase, name);
    return true;
}
