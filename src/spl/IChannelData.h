#pragma once

#include "spl/ILevelAssessor.h"

/** The level store of one channel in use: the newest assessment and the running maximum of
    the current log interval, as the loggers read them. */
class IChannelData
{
public:
    virtual ~IChannelData() = default;

    virtual bool isLogging() const = 0;
    virtual bool hasAlarms() const = 0;
    /** Bit (number - 1) for every attached alarm numbered 1 .. 32 whose level is at or below
        the interval maximum of its metric. */
    virtual int getExceededAlarms() const = 0;
    virtual const ILevelAssessor::Assessment& getLatest() const = 0;
    virtual const ILevelAssessor::Assessment& getIntervalMaximum() const = 0;
    /** The latest assessment and the interval maximum back to their reset state. */
    virtual void resetInterval() = 0;
};
