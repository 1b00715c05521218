/*
 * Extends the device logger with the meter's own settings, row timing and Leq column. The settings
 * are kept here and copied both into the summaries of existing channels and into each summary made
 * later, so all channels agree. The column row and the values both put the meter's Leq ahead of
 * the base's columns and must change together.
 */
#include "spl/CalibratedDeviceLogger.h"

#include "spl/CalibratedHeader.h"
#include "spl/LogText.h"

CalibratedDeviceLogger::CalibratedDeviceLogger (int id, DeviceDataList& list, ChannelLogger::Delegate& owner, Clock c)
    : DeviceLogger (id, list, owner, std::move (c))
{
    waitInterval = 1000;
}

CalibratedDeviceLogger::~CalibratedDeviceLogger()
{
    stop();
}

void CalibratedDeviceLogger::setInterval (int ms)
{
    rowInterval = ms;
}

void CalibratedDeviceLogger::setLimit (float dB)
{
    limit = dB;
    applyToSummaries();
}

void CalibratedDeviceLogger::setWeighting (int code)
{
    weighting = code;
    applyToSummaries();
}

void CalibratedDeviceLogger::setCalibratedLeqTime (int minutes)
{
    calibratedLeqTime = minutes;
    applyToSummaries();
}

void CalibratedDeviceLogger::applyToSummaries()
{
    // Held over the whole walk, as the channel loggers are looked up and their summaries changed;
    // numbers without a logger are skipped.
    const juce::ScopedLock sl (getLock());
    for (int channel = 0; channel < 256; ++channel)
        if (auto* logger = findChannel (channel))
            if (auto* summary = dynamic_cast<CalibratedHeader*> (&logger->getSummary()))
            {
                summary->setLimit (limit);
                summary->setWeighting (weighting);
                summary->setCalibratedLeqMinutes (calibratedLeqTime);
            }
}

void CalibratedDeviceLogger::setCalibrationStatus (int channel, const juce::String& status)
{
    if (auto* logger = findChannel (channel))
        if (auto* summary = dynamic_cast<CalibratedHeader*> (&logger->getSummary()))
            summary->setCalibrationStatus (status);
}

std::unique_ptr<StandardHeader> CalibratedDeviceLogger::createSummary() const
{
    auto summary = std::make_unique<CalibratedHeader> (leqMinutes);
    summary->setLimit (limit);
    summary->setWeighting (weighting);
    summary->setCalibratedLeqMinutes (calibratedLeqTime);
    return summary;
}

juce::String CalibratedDeviceLogger::getColumnRow (ChannelLogger*) const
{
    return LogText::columnRow (leqMinutes, true, weighting, calibratedLeqTime);
}

bool CalibratedDeviceLogger::isRowDue()
{
    const auto time = now();
    // 0 means that no time has been noted yet.
    if (lastRow == 0)
    {
        lastRow = time;
        return false;
    }
    if (time - lastRow < rowInterval)
        return false;
    // Counts from this turn, not from when the row was due: with 3000 ms, a row written at 3400
    // puts the next at 6400 or later.
    lastRow = time;
    return true;
}

juce::String CalibratedDeviceLogger::formatValues (const ILevelAssessor::Assessment& maximum, const ILevelAssessor::Assessment& latest) const
{
    // Taken from the latest assessment, not the interval's maximum; an assessment of another type
    // gives noSPLValue, so the column is still there.
    const auto* calibrated = dynamic_cast<const ILevelAssessor::CalibratedAssessment*> (&latest);
    return "\t" + LogText::level (calibrated != nullptr ? calibrated->leqLong : noSPLValue) + DeviceLogger::formatValues (maximum, latest);
}
