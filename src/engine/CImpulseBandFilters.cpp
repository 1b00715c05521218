/*
 * Designs the octave and third-octave band filters once, then runs a chosen one over an impulse to
 * fill a data set. fillDataSet looks the band up with find, labels the set and filters into its
 * impulse array. The filters are shared between calls and take on each call's sample rate, so
 * calls must not overlap.
 */
#include "engine/CImpulseBandFilters.h"

#include "dsp/COctaveBands.h"

CImpulseBandFilters::CImpulseBandFilters()
{
    for (const int tag : { 1, 3 })
    {
        for (const auto& band : makeBands (tag, 48000.0f, 11.0f, 22560.0f))
        {
            auto filter = std::make_unique<CFilterBandPass> (tag, (float) band.exactCentre, (float) band.upper,
                                                              (float) band.nominalCentre, 48000.0f, (float) band.lower);
            filter->setTag (tag);
            bands.push_back ({ band, std::move (filter) });
        }
    }
}

const CImpulseBandFilters::Band* CImpulseBandFilters::find (float nominalCentre, int tag) const noexcept
{
    // Exact float comparison: callers must pass the nominal centre, not the computed exact one.
    // The tag separates bands that share a centre, such as 1000 Hz with tags 1 and 3.
    for (const auto& b : bands)
        if (b.filter->getTag() == tag && b.filter->getFrequency() == nominalCentre)
            return &b;
    return nullptr;
}

juce::String CImpulseBandFilters::dataSetKey (const IFilterFIR& filter)
{
    return filter.getName() + ":" + juce::String (filter.getTag()) + ":" + juce::String (filter.getFrequency(), 2);
}

bool CImpulseBandFilters::fillDataSet (float nominalCentre, int tag, const double* impulse, int n, float sampleRate,
                                       CImpulseAnalysisDataSet& set)
{
    const auto* band = find (nominalCentre, tag);
    // Returns before the set is touched; the negated comparison also rejects a NaN rate.
    if (band == nullptr || impulse == nullptr || n < 3 || ! (sampleRate > 0.0f))
        return false;

    set.key = dataSetKey (*band->filter);
    set.tag = tag;
    set.centre = nominalCentre;
    set.lower = (float) band->band.lower;
    set.exactCentre = (float) band->band.exactCentre;
    set.upper = (float) band->band.upper;

    double* out = set.ensureImpulse (n);
    band->filter->setSampleRate (sampleRate);
    if (out == nullptr || ! band->filter->process (impulse, out, n))
    {
        // Drops the curves along with the impulse, but the key, tag and edges written above
        // remain.
        set.clearArrays();
        return false;
    }
    return true;
}
