/*
 * Gives one delay to each name left after cleaning the list; set resets first, so it replaces
 * earlier targets instead of adding to them.
 */
#include "commands/CCommandDelay.h"

#include "data/CDataMgr.h"
#include "commands/MeasurementNameList.h"

void CCommandDelay::reset()
{
    measurementNames.clear();
    delay = 0.0f;
}

void CCommandDelay::set (const juce::String& measurementName, float delayMs)
{
    reset();
    measurementNames.add (measurementName);
    delay = delayMs;
}

bool CCommandDelay::execute()
{
    for (const auto& name : cleanMeasurementNames (measurementNames))
        CDataMgr::getInstance()->setDelay (delay, name);
    return true;
}
