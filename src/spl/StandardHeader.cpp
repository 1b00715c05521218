/*
 * Gathers the figures of an SPL log's summary and prints them as text. update folds each
 * interval's levels into a fixed table of metrics, resetMaxima clears chosen entries of that
 * table, and the alarm and overload counts run alongside. getSummary only reads this state and
 * prints the metrics in the order in which the constructor lists them.
 */
#include "spl/StandardHeader.h"

#include "spl/ISPLMetric.h"
#include "spl/LogText.h"

StandardHeader::StandardHeader (int minutes)
    : leqMinutes (minutes),
      kept ({ { { SPLMetricId::peakC, "Max Peak C:\t" }, { SPLMetricId::splFast, "Max SPL Fast:\t" },
                { SPLMetricId::splAFast, "Max SPL A Fast:\t" }, { SPLMetricId::splCFast, "Max SPL C Fast:\t" },
                { SPLMetricId::splSlow, "Max SPL Slow:\t" }, { SPLMetricId::splASlow, "Max SPL A Slow:\t" },
                { SPLMetricId::splCSlow, "Max SPL C Slow:\t" }, { SPLMetricId::leq1, "Max Leq 1:\t" },
                { SPLMetricId::laeq1, "Max LAeq 1:\t" }, { SPLMetricId::lceq1, "Max LCeq 1:\t" },
                { SPLMetricId::leqT, "Max Leq T:\t" }, { SPLMetricId::laeqT, "Max LAeq T:\t" },
                { SPLMetricId::lceqT, "Max LCeq T:\t" } } })
{
}

void StandardHeader::update (const ILevelAssessor::Assessment& intervalMaximum, juce::int64)
{
    for (auto& metric : kept)
    {
        const float level = intervalMaximum.getLevel (metric.metricId);
        if (level <= noSPLValue)
            continue;   // no value in this interval
        // The first level is taken as it is: against the initial 0.0 a maximum of -3 would be
        // lost.
        metric.value = metric.present ? std::max (metric.value, level) : level;
        metric.present = true;
    }
}

void StandardHeader::resetMaxima (int metricFlags)
{
    for (auto& metric : kept)
        if (metric.metricId != SPLMetricId::peakC && (metricFlags & metric.metricId) != 0)
        {
            metric.value = 0.0f;
            metric.present = false;
            // The mark stays when later levels set a new maximum, because that maximum no longer
            // covers the whole log.
            metric.reset = true;
        }
}

void StandardHeader::setAlarmText (int number, const juce::String& text)
{
    // Alarms are numbered from 1, the arrays from 0.
    if (number == 1 || number == 2)
        alarmTexts[number - 1] = text;
}

juce::String StandardHeader::getAlarmText (int number) const
{
    return number == 1 || number == 2 ? alarmTexts[number - 1] : juce::String();
}

void StandardHeader::countAlarm (int number)
{
    if (number == 1 || number == 2)
        ++alarmCounts[number - 1];
}

juce::String StandardHeader::describeAlarm (const ISPLAlarm& alarm)
{
    const int id = alarm.getMetricId();
    // The range test relies on the numeric order of the ids: only Fast and Slow metrics may lie
    // between splFast and splCSlow.
    const bool inDecibels = id == SPLMetricId::fsPeak || (id >= SPLMetricId::splFast && id <= SPLMetricId::splCSlow);
    return juce::String (alarm.getLevel()) + " " + (inDecibels ? "dB " : "") + getSPLMetricName (id);
}

juce::String StandardHeader::getSummary (juce::int64) const
{
    juce::String block;
    for (const auto& metric : kept)
        block << metric.label << (metric.present ? LogText::level (metric.value) : juce::String ("0.00")) << (metric.reset ? "*" : "") << "\n";
    block << "Number of overloads:\t" << overloads << "\n";
    block << "Alarm 1:\t" << alarmTexts[0] << "\n";
    block << "Alarm 2:\t" << alarmTexts[1] << "\n";
    block << "Number of Alarm 1 Violations:\t" << alarmCounts[0] << "\n";
    block << "Number of Alarm 2 Violations:\t" << alarmCounts[1] << "\n";
    block << "\n";
    // The minutes are filled in at each call, so a changed setting shows at once: with 10, "Max
    // LAeq T:" becomes "Max LAeq 10:".
    return block.replace ("T", juce::String (leqMinutes));
}
