/*
 * Passes one global threshold to the data manager.
 */
#include "commands/CCommandMagnitudeThreshold.h"

#include "data/CDataMgr.h"
#include "commands/MeasurementNameList.h"

void CCommandMagnitudeThreshold::reset()
{
    measurementNames.clear();
    threshold = 0;
}

bool CCommandMagnitudeThreshold::execute()
{
    // An empty list still sets the value once; three cleaned names set the same value three times.
    const int times = juce::jmax (1, cleanMeasurementNames (measurementNames).size());
    for (int i = 0; i < times; ++i)
        CDataMgr::getInstance()->setMagnitudeThreshold ((float) threshold);
    return true;
}
