#pragma once

#include "spl/ISPLAlarm.h"
#include "spl/ITriggerable.h"

/** An alarm that the channel data can trigger. */
class ITriggerableAlarm : public ISPLAlarm,
                          public ITriggerable
{
};
