/*
 * Passes the banding type, together with the banding created from it, to the data manager.
 */
#include "commands/CCommandScale.h"

#include "data/CDataMgr.h"
#include "dsp/IBanding.h"

void CCommandScale::reset()
{
    bandingType = 0;
}

bool CCommandScale::execute()
{
    CDataMgr::getInstance()->setBandingScale (bandingType, createBanding (bandingType));
    return true;
}
