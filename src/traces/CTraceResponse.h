#pragma once

#include "engine/CDataSetResponse.h"
#include "engine/CMathModuleResponse.h"
#include "dsp/ISmoothing.h"
#include "dsp/IWeighting.h"
#include "traces/ModuleBoundTrace.h"

#include <memory>
#include <vector>

/** The trace of a transfer function between a reference and a measurement input, kind 2.

    A live trace reads the data sets of a CMathModuleResponse; a stored one holds a captured
    or loaded data set. On top of the data set it gives what the display needs: magnitude
    with a weighting curve and magnitude smoothing, phase with phase smoothing, unwrapped
    phase, group delay, coherence, the same for the time-windowed transfer function, the
    live impulse response, and coherence blanking (bins whose coherence is at or below the
    threshold count as invalid in averaged data).

    Data kinds answered: 2 to 9, 11 and 13 (see ITrace::DataKind). Bins without a value carry
    the marker 1234.5678 in every kind, phase included.

    Cost: kinds 3, 6, 7, 8, 11 and 13 are recomputed only when another data set (or averaging
    choice) is asked for; kind 2 copies N values with its weighting and smoothing on each call;
    kinds 4, 5 and 9 unwrap on each call. Buffers are reused while N and the impulse length stay.

    Thread-safe under the trace lock (getFrequencies excepted). */
class CTraceResponse : public ModuleBoundTrace<CMathModuleResponse>
{
public:
    /** Live: registers with the module (not owned) and sets origin 1. */
    CTraceResponse (CMathModuleResponse* module, const juce::String& groupReference, const juce::String& traceId, const juce::String& name);
    /** Stored: unbound. */
    CTraceResponse (const juce::String& traceId, const juce::String& name);
    CTraceResponse();

    static constexpr float defaultCoherenceBlanking = 0.15f;

    //==============================================================================
    /** When bound: takes the module's magnitude threshold and its newest data set. */
    void update() override;
    juce::int64 getDataTime (int kind) override;
    /** Moves with a new data set and with every change of weighting, smoothing or blanking. */
    juce::uint64 getPlotStamp() override;
    int getNumBins() override;
    /** The bin frequencies and the plain magnitudes in dB (averaged when there are). */
    bool getCurvePoints (std::vector<float>& frequencies, std::vector<double>& valuesDb) override;
    const double* getPlotData (int kind, int& count, bool raw) override;
    const float* getArray (int kind, int& count) override;
    double getDelay() override;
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
    /** A bound trace answers its module's form (1 "Polar": dB magnitudes averaged, 0 "Complex"). */
    int getAveragingForm() override;

    //==============================================================================
    /** One bit per bin: isBinValid of that bin for the magnitude (kind 2). */
    void getBlankingMask (juce::BigInteger& bits, int kind, bool raw);
    /** The same per bin as 1 (kept) or 0 (blanked), for the data kind (magnitude, phase or
        coherence): valid takes the bin count, reusing its storage (no allocation while the
        count stays), so a graph can ask every frame. */
    void getBlankingMask (std::vector<juce::uint8>& valid, int kind, bool raw);
    /** False where the data set's mask blanks the bin or, in averaged data, where its coherence
        is at or below the blanking threshold (not for coherence itself). */
    bool isBinValid (int kind, int index, bool raw);
    /** Empty without that smoothing. */
    juce::String getSmoothingName (bool magnitude);
    /** Takes the smoothing (null: none). */
    void setMagnitudeSmoothing (std::unique_ptr<ISmoothing> smoothing);
    void setPhaseSmoothing (std::unique_ptr<ISmoothing> smoothing);
    /** The data set's frequencies; null without data. No lock. */
    const float* getFrequencies();
    /** Plain copies of the first transfer function (averaged unless raw or none), without
        weighting or smoothing; count N or 0. */
    const double* getMagnitude (int& count, bool raw);
    const double* getRealPart (int& count, bool raw);
    const double* getImagPart (int& count, bool raw);

    /** Clamped to 0..1; 0 turns blanking off. */
    void setCoherenceBlanking (float threshold);
    float getCoherenceBlanking();
    /** The smoothing's fraction (bands per octave); 0 without. */
    int getSmoothingValue (bool magnitude);
    /** Takes over the other trace's common fields, its current data set (its module's newest
        while it is still bound), copies of its smoothings and weighting, its blanking and its
        averaging form, and becomes a copy (origin 2) bound to nothing. */
    void assignFrom (CTraceResponse& other);

    /** The held data set (trace-file writer, averaging). */
    std::shared_ptr<CDataSetResponse> getDataSet();
    /** Replaces the held data set of a stored trace; buffers and caches start again. */
    void setDataSet (std::shared_ptr<CDataSetResponse> set);

protected:
    /** What decides whether a bin of one data kind is kept, found once for a pass over the
        bins: a graph asks for every bin of three plots each frame. Valid while the trace's lock
        is held. */
    struct BinValidity
    {
        const CDataSetResponse* set = nullptr;   // null: every bin is answered withoutSet
        bool withoutSet = true;
        bool outsideAsUnmasked = true;           // an index outside the bins: checked as a bin without mask and coherence 1, else refused
        bool averagedMask = false;
        bool byCoherence = false;                // kept only above the threshold in the coherence
        const double* coherence = nullptr;       // null: taken as 1
        float threshold = 0.0f;

        bool at (int index) const noexcept;
    };
    /** Under the lock: the rule isBinValid and getBlankingMask apply. */
    virtual BinValidity binValidity (int kind, bool raw);

    /** Under the lock: a live trace's newest data set replaces the held one. The cached
        results go (a new set may reuse a freed one's address and time); buffers and prepared
        settings stay. */
    void replaceLiveDataSet (std::shared_ptr<CDataSetResponse> set);

private:
    /** The results that are cached by the data set they came from. */
    enum CacheSlot { magnitudeCache, phaseCache, unwrappedCache, coherenceCache, windowedMagnitudeCache,
                     windowedPhaseCache, windowedUnwrappedCache, liveImpulseCache, impulseAuxCache, cacheSlots };
    struct CacheKey
    {
        const void* set = nullptr;
        bool averaged = false;
        juce::int64 time = 0;
    };

    void resetDerived();
    void prepareSettings();
    bool ensureBinBuffers (int n);
    bool ensureImpulseBuffers (int m);
    bool isCached (CacheSlot slot, bool averaged) const;
    void remember (CacheSlot slot, bool averaged);
    void forget (CacheSlot slot) { caches[slot] = {}; }
    bool hasAveragedMagnitude (bool windowed) const;
    bool hasAveragedParts (bool windowed) const;
    /** The phase in degrees with the marker where the magnitude has none. */
    bool copyPhase (double* out, bool averaged, bool windowed, ISmoothing* smoothing);
    const double* unwrapped (bool windowed, bool raw, bool withDelay, int& count);
    /** Under the lock: buffer sized N and filled by copier (out, N); null when it refuses. */
    template <typename Copier>
    const double* plainCopy (std::vector<double>& buffer, int& count, Copier&& copier);

    std::shared_ptr<CDataSetResponse> dataSet;
    std::unique_ptr<ISmoothing> magnitudeSmoothing, phaseSmoothing;
    bool magnitudeSmoothingPrepared = false, phaseSmoothingPrepared = false;
    std::unique_ptr<IWeighting> weighting;
    bool weightingPrepared = false;
    float weightingRate = 0.0f;
    float coherenceBlanking = defaultCoherenceBlanking;

    int bins = 0, impulseLength = 0;
    std::vector<double> magnitude, coherence, phase, unwrappedPhase;
    std::vector<double> windowedMagnitude, windowedPhase, windowedUnwrappedPhase, groupDelay;
    std::vector<float> frequencies, impulseTimes;
    std::vector<double> impulse, impulseAux;
    std::vector<double> plainMagnitude, plainReal, plainImag;
    CacheKey caches[cacheSlots];
    juce::uint64 plotStamp = newPlotStamp();
};
