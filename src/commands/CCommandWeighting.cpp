/*
 * Forwards the weighting and measurement name to the data manager, keeping ownership of the curve.
 */
#include "commands/CCommandWeighting.h"

#include "data/CDataMgr.h"

void CCommandWeighting::reset()
{
    weighting.reset();
    measurementName = {};
}

bool CCommandWeighting::execute()
{
    return CDataMgr::getInstance()->setWeighting (weighting.get(), measurementName);
}
