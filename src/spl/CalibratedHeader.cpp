/*
 * Tracks when the meter's long Leq is at or above the limit and writes the result ahead of the
 * standard summary. aboveSince holds the start of the current period, with 0 for none, so a
 * violation is counted once per period however many updates it lasts.
 */
#include "spl/CalibratedHeader.h"

#include "spl/LogText.h"

CalibratedHeader::CalibratedHeader (int leqMinutes) : StandardHeader (leqMinutes) {}

void CalibratedHeader::update (const ILevelAssessor::Assessment& intervalMaximum, juce::int64 now)
{
    StandardHeader::update (intervalMaximum, now);
    const auto* calibrated = dynamic_cast<const ILevelAssessor::CalibratedAssessment*> (&intervalMaximum);
    // Without a level nothing changes here, and a period already begun keeps running.
    if (calibrated == nullptr || calibrated->leqLong <= noSPLValue)
        return;
    maximum = std::max (maximum, calibrated->leqLong);
    if (calibrated->leqLong >= limit && aboveSince == 0)
    {
        aboveSince = now;
        ++violations;
    }
    else if (calibrated->leqLong < limit && aboveSince != 0)
    {
        // Drops the fraction: a period of 2900 ms adds 2 seconds, though a summary taken just
        // before its end rounds it to 3.
        secondsAbove += (int) ((now - aboveSince) / 1000);
        aboveSince = 0;
    }
}

juce::String CalibratedHeader::getSummary (juce::int64 now) const
{
    // A period still running counts with its fraction of a second.
    const int seconds = secondsAbove + (aboveSince != 0 ? (int) std::round ((double) (now - aboveSince) / 1000.0) : 0);
    const auto letter = LogText::weightingLetter (weighting);
    juce::String block;
    block << "10EaZy Limit:\t" << LogText::level (limit) << " dB L" << letter << "eq\n";
    block << "10EaZy Calibration Status:\t" << calibrationStatus << "\n";
    block << "Number of Limit Violations (10EaZy):\t" << violations << "\n";
    block << "Total time above Limit (10EaZy):\t" << LogText::duration (seconds) << "\n";
    block << "Max L" << letter << "eq " << calibratedLeqMinutes << " value (10EaZy):\t" << LogText::level (maximum) << "\n";
    block << "\n";
    return block + StandardHeader::getSummary (now);
}
