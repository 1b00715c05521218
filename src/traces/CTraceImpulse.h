#pragma once

#include "engine/CImpulseAnalysis.h"
#include "dsp/ISmoothing.h"
#include "traces/ITrace.h"

#include <memory>
#include <vector>

/** The trace of an impulse-response analysis, kind 16: what the impulse view's plots draw.

    It reads one CImpulseAnalysis (not owned; the impulse view keeps it longer than its traces)
    and copies each part of the analysis's results when that part's time stamp moved: the
    impulse of the current data set and its envelope (the energy-time curve) with their time
    axis, the frequency response in dB (optionally smoothed), the decay curve with its five
    markers and the metrics of the current data set, copies of every band's data set, and the
    spectrogram.

    Data kinds answered: 0 the frequency response (dB over Hz), 12 the impulse and 13 its
    envelope (over ms). Impulse traces are never written as trace files and cannot be cloned.

    Cost: update copies a part only when it changed (arrays kept while their length stays);
    every reader answers from the trace's own copies, so a frame never waits for the analysis.

    Thread-safe under the trace lock; update takes the analysis's lock inside it (trace before
    analysis); the band list has a lock of its own, taken inside the trace lock. */
class CTraceImpulse : public ITrace
{
public:
    /** A decay marker: sample index and level (dB); -1 and -1 while not computed. */
    struct DecayPoint
    {
        int index = -1;
        double level = -1.0;
    };
    /** The five markers in the plots' order: Ld, Ln, Le, Lr1, Lr2. */
    enum Marker : int { markerLd = 0, markerLn, markerLe, markerLr1, markerLr2, markerCount };

    /** Kind 16, no data until the first update. */
    CTraceImpulse (CImpulseAnalysis* analysis, const juce::String& traceId, const juce::String& name);

    //==============================================================================
    void update() override;
    /** 0: the frequency response's time (its smoothed one with a smoothing); 12 and 13: the
        later of the impulse's and the decay's; any other kind: now (a caller redraws). */
    juce::int64 getDataTime (int kind) override;
    juce::uint64 getPlotStamp() override;
    /** The impulse length M. */
    int getNumBins() override;
    const double* getPlotData (int kind, int& count, bool raw) override;
    /** Kind 0: the response's frequencies; 12 and 13: the time axis (ms). */
    const float* getArray (int kind, int& count) override;
    /** True when the analysis averages more than one capture. */
    bool hasData (int kind) override;
    double getXValue (int kind, int index) override;
    double getValue (int kind, int index, bool raw) override;
    int getBitDepth() override;
    float getSampleRate() override;
    juce::String getFFTLabel() override;
    int getFFTSize() override;
    /** Impulse traces keep no weighting: the given one is deleted. */
    void setWeighting (std::unique_ptr<IWeighting> weighting) override;
    juce::String getWeightingName() override;
    /** Always false; the path is left alone (impulses are saved as audio files). */
    bool saveToFile (const juce::String& path) override;
    /** Null: an impulse trace cannot be copied. */
    std::unique_ptr<ITrace> clone() override;

    //==============================================================================
    /** Takes the smoothing of the frequency response (null: none); the next update computes
        the response again even when the analysis did not change. */
    void setSmoothing (std::unique_ptr<ISmoothing> smoothing);
    /** The analysis is set and its current data set has a decay curve. */
    bool hasAnalysis();
    /** Metrics of the current data set, 0 unless hasAnalysis and a decay was found. */
    double getDirectToReverberant();   // dB
    double getEDT();                   // s
    double getRT60();                  // s
    double getDecayRate();             // dB/s, negative for a decay

    /** The impulse's length in ms (M / sample rate x 1000). */
    float getLengthMs();
    /** The decay curve (one level in dB per impulse sample from the start); null when none. */
    const double* getDecayCurve (int& count);
    DecayPoint getDecayPoint (int marker);
    /** The sample of the impulse's peak (the analysis's). */
    int getPeakIndex();

    /** Calls visit (const std::vector<CImpulseAnalysisDataSet>&) with the bands' records,
        broadband first, under the band lock. */
    template <typename Visit>
    void visitBands (Visit&& visit)
    {
        const juce::ScopedLock sl (lock);
        const juce::ScopedLock bl (bandLock);
        visit (static_cast<const std::vector<CImpulseAnalysisDataSet>&> (bands));
    }
    /** Calls visit (const ImpulseBufferSet&) when the analysis has a spectrogram; false when not. */
    template <typename Visit>
    bool visitSpectrogram (Visit&& visit)
    {
        const juce::ScopedLock sl (lock);
        if (spectrogram.frames.empty())
            return false;
        visit (static_cast<const ImpulseBufferSet&> (spectrogram));
        return true;
    }
    /** The time of the spectrogram last copied, 0 without one. */
    juce::int64 getSpectrogramTime();

private:
    void updateImpulse (juce::int64 stamp);
    void updateFrequencyResponse (juce::int64 stamp);
    void updateDecay (juce::int64 stamp);
    void updateSpectrogram (juce::int64 stamp);

    CImpulseAnalysis* const analysis;
    int bitDepth = 0;
    float sampleRate = 0.0f;
    int impulseLength = 0;
    std::vector<double> impulse, envelope;
    std::vector<float> timeAxis;                  // ms
    std::vector<double> responseDb;
    std::vector<float> responseFrequencies;
    std::vector<double> decayCurve;
    std::unique_ptr<CImpulseAnalysisDataSet> currentSet;
    DecayPoint decayPoints[markerCount];
    int peakIndex = 0;
    std::unique_ptr<ISmoothing> smoothing;
    bool smoothingPrepared = false;
    juce::CriticalSection bandLock;
    std::vector<CImpulseAnalysisDataSet> bands;
    ImpulseBufferSet spectrogram;

    juce::int64 impulseTime = 0, responseTime = 0, smoothedTime = 0, decayTime = 0, spectrogramTime = 0;
    juce::uint64 plotStamp = 0;

    JUCE_DECLARE_NON_COPYABLE (CTraceImpulse)
};
