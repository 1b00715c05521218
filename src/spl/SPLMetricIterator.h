#pragma once

#include "spl/SPLMetric.h"

/** Walks the metric ids 1, 2, 4 .. 8192 through one record: next() first gives 1, then
    doubles the id, and answers false once past 8192. Names use the Leq minutes it was made with. */
class SPLMetricIterator : public ISPLMetric::IIterator
{
public:
    explicit SPLMetricIterator (int leqMinutes) : metric (0, leqMinutes) {}

    bool next() override;
    int getId() const override { return metric.getId(); }
    juce::String getName() const override { return metric.getName(); }

private:
    class Record : public SPLMetric
    {
    public:
        using SPLMetric::SPLMetric;
        using SPLMetric::setId;
    };

    Record metric;
};
