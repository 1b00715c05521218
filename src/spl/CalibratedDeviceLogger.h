#pragma once

#include "spl/DeviceLogger.h"

/** The device logger of a 10EaZy meter: its thread turns every second and writes a row every
    row interval (the first pass only notes the time); rows carry the meter's own Leq after the
    time, and the summary the meter's block (limit, status, violations, time above). */
class CalibratedDeviceLogger : public DeviceLogger
{
public:
    CalibratedDeviceLogger (int deviceId, DeviceDataList& devices, ChannelLogger::Delegate& parent, Clock clock);

    /** Ends the thread and closes the logs while this logger is still whole: the base's
        destructor would close them with its own column row, one column short of the rows. */
    ~CalibratedDeviceLogger() override;

    /** The row interval; the thread keeps turning every second. */
    void setInterval (int ms) override;
    void setLimit (float dB);
    void setWeighting (int code);
    void setCalibratedLeqTime (int minutes);
    /** The status text of the channel's summary. Call with the channel-logger lock held. */
    void setCalibrationStatus (int channel, const juce::String& status);

protected:
    std::unique_ptr<StandardHeader> createSummary() const override;
    juce::String getColumnRow (ChannelLogger* logger) const override;
    bool isRowDue() override;
    juce::String formatValues (const ILevelAssessor::Assessment& maximum, const ILevelAssessor::Assessment& latest) const override;

private:
    void applyToSummaries();

    int rowInterval = 3000;
    float limit = 80.0f;
    int calibratedLeqTime = 10;
    juce::int64 lastRow = 0;
    int weighting = 2;
};
