#pragma once

#include "engine/ILiveAvg.h"
#include "dsp/DspKit.h"

class ISmoothing;

/** The live average of transfer-function measurements, for the averaged and the newest
    results of the contributors: per bin the mean of their magnitudes in dB, the mean of
    their complex H (from which the phase follows) and the mean coherence, each optionally
    weighted by coherence^3 so that unreliable contributors count less. In the averaged result
    a contributor counts at a bin only when its averaged mask (or threshold mask) keeps it;
    bins that carry the no-value marker (no reference energy) never count.

    Use: add contributors, setActive (true), then update and copy on the trace's thread. */
class CLiveAvgResponse : public ILiveAvg
{
public:
    explicit CLiveAvgResponse (const juce::String& name);

    std::unique_ptr<ILiveAvg> clone() const override;
    bool update() override;
    void clear() override;
    bool isActive() override;
    void setActive (bool active) override;
    int getBinCount() override;

    /** True when a contributor had data at the bin (1..binCount - 1 only). */
    bool hasDataAt (int bin, bool instantaneous);
    /** The combined magnitude in dB, then smoothed when a smoothing is given. */
    bool copyMagnitude (double* out, int n, bool instantaneous, ISmoothing* smoothing);
    /** The phase in degrees of the combined H, each part smoothed first when given. */
    bool copyPhase (double* out, int n, bool instantaneous, ISmoothing* smoothing);
    bool copyCoherence (double* out, int n, bool instantaneous);
    bool copyRealPart (double* out, int n, bool instantaneous);
    bool copyImagPart (double* out, int n, bool instantaneous);
    const float* getFrequencies();
    /** Copies the n bin frequencies (Hz) under the lock; n must equal the bin count. */
    bool copyFrequencies (float* out, int n);
    void setFrequencies (const float* frequencies, int n);
    /** Weight each contributor by its coherence cubed. */
    void setCoherenceWeighted (bool weighted);
    /** True when a contributor of the last update averages; the average then has coherence. */
    bool isAveragedAvailable();
    /** Replaces the chosen result buffer by a stored result (a trace file): magnitude (dB),
        real and imaginary parts, coherence (null: none) and the bins that hold data (bin 0
        never does). n must equal the bin count set by setFrequencies. The coherence flag
        (isAveragedAvailable) follows the averaged buffer's coherence. */
    bool setResult (bool instantaneous, const double* magnitude, const double* re, const double* im,
                    const double* coherence, const bool* hasData, int n);

private:
    struct ResultBuffer
    {
        enum { magnitudeSum, reSum, imSum, coherenceSum, magnitude, re, im, coherence, weightSum, arrayCount };
        bool resize (int n);
        void clear();
        void release();
        void addContributor (const bool* used, bool weighted);
        void normalise();

        vantor::kit::AlignedArray<double> arrays[arrayCount];
        vantor::kit::AlignedArray<int> contributors;
        vantor::kit::AlignedArray<float> frequencies;
        int binCount = 0;
    };

    bool resize (int n);
    void freeResults();
    bool copyPart (int part, double* out, int n, bool instantaneous);

    bool active = false;
    bool coherenceWeighted = false;
    bool averagedAvailable = false;
    ResultBuffer buffers[2];   // [0] averaged, [1] instantaneous
    vantor::kit::AlignedArray<bool> used;
};
