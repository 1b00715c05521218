#pragma once

#include "engine/CDataSetSpectrum.h"
#include "engine/CMathModuleSpectrum.h"
#include "dsp/IBanding.h"
#include "dsp/IWeighting.h"
#include "traces/ModuleBoundTrace.h"

#include <memory>
#include <vector>

/** The trace of one input's spectrum (real-time analyser), kind 1.

    A live trace reads the data sets of a CMathModuleSpectrum; a stored one holds a data set
    captured from a live trace (assignFrom) or read from a file. On top of the data set it
    gives the levels in dB with a weighting curve added, the peak hold, fractional-octave
    bands of both (each with its own banding object; band levels are powers, weighted in
    linear mode) and the harmonic distortion estimate of the cursor readout.

    Data kinds answered: 0 level and 1 peak hold (dB); getArray gives the bin frequencies.
    Cost: getPlotData converts N values to dB and adds the weighting once per change of the
    data set or weighting (a graph asks every frame); banding touches each band entry
    once and is rebuilt only when the FFT size or rate of the data changes. Buffers are kept
    while N stays the same.

    Thread-safe under the trace lock (getFrequency and getFrequencies excepted: they read the
    held data set without it, for a caller that already holds a consistent view). */
class CTraceSpectrum : public ModuleBoundTrace<CMathModuleSpectrum>
{
public:
    /** Live: registers with the module (not owned) and sets origin 1. */
    CTraceSpectrum (CMathModuleSpectrum* module, const juce::String& groupReference, const juce::String& traceId, const juce::String& name);
    /** Stored: unbound, for the readers and for captured copies. */
    CTraceSpectrum (const juce::String& traceId, const juce::String& name);
    CTraceSpectrum();

    //==============================================================================
    void update() override;
    /** The time of the data behind the last plot data or band computation (kinds 0 and 1). */
    juce::int64 getDataTime (int kind) override;
    /** Moves with every change of what the plot data are made from (data set, weighting). */
    juce::uint64 getPlotStamp() override;
    int getNumBins() override;
    /** The bin frequencies and the plain levels in dB (averaged when there are). */
    bool getCurvePoints (std::vector<float>& frequencies, std::vector<double>& valuesDb) override;
    const double* getPlotData (int kind, int& count, bool raw) override;
    const float* getArray (int kind, int& count) override;
    bool hasData (int kind) override;
    double getXValue (int kind, int index) override;
    double getValue (int kind, int index, bool raw) override;
    int getBitDepth() override;
    float getSampleRate() override;
    juce::String getFFTLabel() override;
    int getFFTSize() override;
    void setWeighting (std::unique_ptr<IWeighting> weighting) override;
    juce::String getWeightingName() override;
    bool saveToFile (const juce::String& path) override;
    std::unique_ptr<ITrace> clone() override;

    //==============================================================================
    juce::int64 getPlotDataTime();
    /** The levels in fractional-octave bands (powers), or null without banding or data. The
        band set belongs to the trace's banding and lives until the next band call. */
    const IBands* getBands (bool raw);
    /** The same for the peak hold. */
    virtual const IBands* getPeakBands (bool raw);
    /** The frequency of a bin; 0 outside. No lock. */
    float getFrequency (int index);
    /** The data set's bin frequencies; null without data. No lock. */
    const float* getFrequencies();
    /** The levels in dB without weighting (averaged unless raw or none), held by the data set;
        count N or 0. */
    const double* getLevelsDb (int& count, bool raw);
    bool hasBanding();
    /** Takes the banding (null: none) and keeps a copy for the peak hold. */
    void setBanding (std::unique_ptr<IBanding> banding);
    /** Bands per octave of the banding; 0 without. */
    int getBandingResolution();

    /** Takes over the other trace's common fields, its current data set (its module's newest
        while it is still bound), copies of its bandings and weighting, and becomes a copy
        (origin 2) bound to nothing. */
    void assignFrom (CTraceSpectrum& other);
    /** True when the data set holds a peak-hold array. */
    bool hasPeakData();
    /** The harmonic distortion at frequency f in percent, from bands of 12 or more per octave:
        100 x sqrt (power of the bands at 2f..5f / power of the band at f), the harmonics
        summed up to the first one without a band. False without such a banding, for f <= 0 or
        above 0.225 x the rate, or when no band holds f. */
    bool getDistortion (float frequency, float& percent);

    /** The held data set (for the trace-file writer and the averaging of traces). */
    std::shared_ptr<CDataSetSpectrum> getDataSet();
    /** Replaces the held data set of a stored trace (readers and averaging); buffers and
        preparations start again. */
    void setDataSet (std::shared_ptr<CDataSetSpectrum> set);

protected:
    /** Under the lock: a live trace's newest data set replaces the held one; buffers and
        prepared weightings stay (they follow the set's bin count and rate by themselves). */
    void replaceLiveDataSet (std::shared_ptr<CDataSetSpectrum> set);

    juce::int64 plotDataTime = 0;

private:
    void resetDerived();
    void prepareBinWeighting();
    bool ensureBuffers (int n);
    const IBands* computeBands (bool peak, bool raw);
    /** The chosen power array: the averaged one unless raw or absent. */
    const double* sourcePowers (bool peak, bool raw) const;

    std::shared_ptr<CDataSetSpectrum> dataSet;
    std::unique_ptr<IBanding> banding, peakBanding;
    const IBands* bands = nullptr;
    const IBands* peakBands = nullptr;
    int bandingResolution = 0;
    std::unique_ptr<IWeighting> binWeighting, bandWeighting;
    bool binWeightingPrepared = false, bandWeightingPrepared = false;
    float weightingRate = 0.0f;
    int weightingBins = 0;
    std::vector<double> levels, peaks;
    std::vector<float> frequencies, bandCentres;
    // A new plot stamp at every change of what the plot data are made from (data set,
    // weighting); levels, peaks and frequencies are made again only when it moved since they
    // were made.
    juce::uint64 dataChanges = newPlotStamp();
    struct MadeFrom
    {
        juce::uint64 changes = 0;
        bool raw = false;
    };
    MadeFrom plotDataMadeFrom[2];   // [peak]
    juce::uint64 frequenciesMadeFrom = 0;
};

/** Bands per octave of a banding by its menu id (3..8 give 1..48); 0 for none or another id. */
int bandsPerOctave (const IBanding* banding);
