#pragma once

#include "spl/ISPLLogger.h"

/** A log parser as the loggers hold it: the live parser of an open log gets its rows handed
    over as they are written, and is told the final file name when the log closes. */
class ILogInterpreter : public ISPLLogger::ILogParser
{
public:
    virtual void setDeviceId (int deviceId) = 0;
    virtual void setChannelIndex (int channel) = 0;
    virtual void setInterval (int seconds) = 0;
    /** False also ends the parser's thread (its listeners are told parserFinished). */
    virtual void setLive (bool live) = 0;
    /** A written row for a live parser: queued and parsed on its thread. */
    virtual void addRow (const juce::String& line) = 0;
    virtual void setFileName (const juce::String& fileName) = 0;
    /** An "Alarm n:\t<level> [dB ]<metric>" line of the summary; "n/a" adds nothing. */
    virtual void addAlarmDefinition (const juce::String& line) = 0;
};
