#pragma once

#include "engine/CImpulseAnalysisDataSet.h"
#include "dsp/CBandOctave.h"
#include "dsp/CFilterBandPass.h"

#include <memory>
#include <vector>

/** The band filters of the impulse analysis: the 11 octave bands (tag 1, 16 Hz to 16 kHz) and
    33 third-octave bands (tag 3, 12.5 Hz to 20 kHz) whose edges lie between 11 Hz and 22560 Hz,
    designed at 48 kHz and redesigned for an impulse of another rate when they run.

    A band is addressed by its nominal centre and tag; its data set (CImpulseAnalysisDataSet) is
    keyed by the filter's name, tag and nominal centre ("FilterFIRBandPass:1:1000.00"). Making the
    filters designs all 44 (a few milliseconds); filtering an impulse costs twelve section runs
    over it. One analysis uses the filters at a time (no lock). */
class CImpulseBandFilters
{
public:
    CImpulseBandFilters();

    struct Band
    {
        CBandOctave band;                           // exact centre, nominal centre, edges
        std::unique_ptr<CFilterBandPass> filter;    // its frequency is the nominal centre
    };

    int size() const noexcept { return (int) bands.size(); }
    const Band& getBand (int index) const { return bands[(size_t) index]; }

    /** The band of that nominal centre and tag (1 octave, 3 third-octave), or null. */
    const Band* find (float nominalCentre, int tag) const noexcept;

    /** The key of a band's data set. */
    static juce::String dataSetKey (const IFilterFIR& filter);

    /** Makes the set the band's data: its key, tag, centre and edges, and the impulse filtered
        at sampleRate into the set's impulse array. False (the set's impulse freed) when the band
        does not exist, its filter is disabled at that rate, or the impulse is shorter than 3
        samples. */
    bool fillDataSet (float nominalCentre, int tag, const double* impulse, int n, float sampleRate,
                      CImpulseAnalysisDataSet& set);

private:
    std::vector<Band> bands;
};
