/*
 * Files each assessment into three records: the newest is replaced, while the interval and held
 * records merge in maxima that are reset separately. Alarms are compared twice, with the newest
 * record to trigger them and with the interval maximum to report them as bits. Metric ids are
 * single bits, so they also combine into the flags resetMaxima() takes.
 */
#include "spl/ChannelData.h"

#include <algorithm>

namespace
{
std::unique_ptr<ILevelAssessor::Assessment> makeRecord (bool calibrated)
{
    if (calibrated)
        return std::make_unique<ILevelAssessor::CalibratedAssessment>();
    return std::make_unique<ILevelAssessor::Assessment>();
}

bool isTableMetric (int id)
{
    // Clearing the lowest set bit must leave zero: 8 & 7 is 0 and passes, 6 & 5 is 4 and fails.
    return id > 0 && id <= SPLMetricId::last && (id & (id - 1)) == 0;
}
}

ChannelData::ChannelData (bool calibrated)
    : latest (makeRecord (calibrated)), intervalMaximum (makeRecord (calibrated)), heldMaximum (makeRecord (calibrated))
{
}

int ChannelData::getExceededAlarms() const
{
    int bits = 0;
    for (const auto* alarm : alarms)
    {
        const int number = alarm->getNumber();
        const int metric = alarm->getMetricId();
        if (number < 1 || number > 32 || ! isTableMetric (metric))
            continue;
        // Alarm 3 sets bit value 4. The shift is unsigned so that alarm 32 can use the top bit.
        if ((float) alarm->getLevel() <= intervalMaximum->getLevel (metric))
            bits |= (int) (1u << (number - 1));
    }
    return bits;
}

void ChannelData::resetInterval()
{
    latest->reset();
    intervalMaximum->reset();
}

void ChannelData::reset()
{
    resetInterval();
    heldMaximum->reset();
}

void ChannelData::update (const ILevelAssessor::Assessment& assessment)
{
    // checkAlarms() reads latest, so this copy must come before it.
    latest->copyFrom (assessment);
    if (assessment.clipped)
        clipTime = assessment.time;
    intervalMaximum->mergeMaximum (assessment);
    if (assessment.clipped && clipTrigger != nullptr)
        clipTrigger->trigger();
    heldMaximum->mergeMaximum (assessment);
    if (! alarms.empty())
        checkAlarms();
}

void ChannelData::checkAlarms()
{
    for (auto* alarm : alarms)
    {
        const int metric = alarm->getMetricId();
        if (isTableMetric (metric) && (float) alarm->getLevel() <= latest->getLevel (metric))
            alarm->trigger();
    }
}

bool ChannelData::getValue (ISPLMetric& metric) const
{
    const int id = metric.getId();
    if (latest->time <= 0 || id == 0)
        return false;
    // An id of several bits skips the levels but still gets the clip time and instant, and returns
    // true.
    if (isTableMetric (id))
    {
        metric.setValue (latest->getLevel (id));
        if (metric.isLeq())
            metric.setFill ((id & (SPLMetricId::leq1 | SPLMetricId::laeq1 | SPLMetricId::lceq1)) != 0 ? latest->leq1Fill : latest->leqTFill);
        metric.setMaximum (heldMaximum->getLevel (id));
    }
    metric.setClipTime (clipTime);
    metric.setInstant (latest->instant);
    return true;
}

void ChannelData::resetMaxima (int metricFlags)
{
    // Visits one bit per pass, so flags of 5 reset ids 1 and 4.
    for (int id = 1; id <= SPLMetricId::last; id <<= 1)
        if ((metricFlags & id) != 0)
            heldMaximum->setLevel (id, -999.99f);
    if ((metricFlags & SPLMetricId::leqMetrics) != 0)
    {
        heldMaximum->clipped = false;
        clipTime = 0;
    }
}

void ChannelData::addAlarm (ISPLAlarm* alarm)
{
    // A null or non-triggerable alarm casts to null and is ignored. The list doesn't own its
    // alarms, so each must be removed before it is destroyed.
    auto* triggerable = dynamic_cast<ITriggerableAlarm*> (alarm);
    if (triggerable != nullptr && std::find (alarms.begin(), alarms.end(), triggerable) == alarms.end())
        alarms.push_back (triggerable);
}

void ChannelData::removeAlarm (ISPLAlarm* alarm)
{
    alarms.erase (std::remove (alarms.begin(), alarms.end(), dynamic_cast<ITriggerableAlarm*> (alarm)), alarms.end());
}
