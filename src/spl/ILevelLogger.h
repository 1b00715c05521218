#pragma once

#include "spl/ILogInterpreter.h"
#include "spl/ILogSettings.h"
#include "spl/ISPLAlarm.h"

#include <memory>

/** The SPL log writers: the settings of every log (kept here) and one device logger per device
    with logged channels. The level ledger is its only caller. */
class ILevelLogger : public ILogSettings
{
public:
    virtual ~ILevelLogger() = default;

    virtual bool isEnabled() const = 0;
    /** True opens the logs of every logged channel; false closes them all. */
    virtual void setEnabled (bool on) = 0;
    virtual void setLeqTime (int minutes) = 0;
    virtual void setChannelLogging (int deviceId, int channel, bool on) = 0;
    /** Writes "Device Removed" into the device's open logs and closes them. */
    virtual void deviceRemoved (int deviceId) = 0;
    virtual void setCalibratedLimit (float dB) = 0;
    virtual void setCalibratedWeighting (int code) = 0;
    virtual void setCalibratedLeqTime (int minutes) = 0;
    virtual void setCalibrationStatus (int deviceId, int channel, const juce::String& status) = 0;
    /** An active alarm's text goes into the summary of its channel's log. */
    virtual void setAlarm (ISPLAlarm* alarm) = 0;
    virtual void clearAlarm (int deviceId, int channel, int number) = 0;
    /** A row now (a clip or an alarm). */
    virtual void writeRowNow (int deviceId, int channel) = 0;
    /** Clears the summary's maxima of the flags, then writes a row marked as a Leq reset. */
    virtual void leqReset (int deviceId, int channel, int metricFlags) = 0;
    virtual void addNote (int deviceId, int channel, juce::Time time, const juce::String& text) = 0;
    /** The live parser of the channel's open log (one holder); null when it has none. */
    virtual ILogInterpreter* getLiveParser (int deviceId, int channel) = 0;
    /** A parser of a log file, or of an open log by its data side file; null when none. */
    virtual ISPLLogger::ILogParser* openLogParser (const juce::String& path) = 0;
    virtual void releaseLogParser (ISPLLogger::ILogParser* parser) = 0;

    virtual std::unique_ptr<juce::XmlElement> createXml() const = 0;
    virtual void restoreFromXml (const juce::XmlElement* element) = 0;
    virtual juce::String getSectionName() const = 0;
};
