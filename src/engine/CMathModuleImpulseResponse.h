#pragma once

#include "engine/IMathModule.h"
#include "dsp/CFFT.h"
#include "dsp/DspKit.h"

#include <juce_core/juce_core.h>

#include <memory>

/** Turns one block of reference samples and one block of measurement samples into an impulse
    response: windows both (Hann unless the owner sets another), transforms them, forms
    H = Gxy / Gxx and transforms H back. Optionally averages H (two averagers, real and
    imaginary part), computes Hilbert envelopes, and finds the lag of the impulse peak, which
    it reports as its delay (negative lags for the second half of the block).

    Bins where Gxx is 0 or not finite get H = 0, so a silent or band-limited reference never
    puts Inf or NaN into the impulse or the peak search.

    Cost: per compute two real-input forward transforms of the frame length, one real-output
    inverse (one more for the averaged impulse, two complex ones each for the envelopes) and a
    few passes over the bins; ten arrays of the frame length and the transforms' own,
    reallocated only when the length changes.

    Use: no thread of its own. Set the frame length (setFFTSize), optionally an averager and
    the flags, then for every frame push both blocks (pushSamples or pushBlocks) and call
    computeImpulse (from any thread; everything runs under the module lock). The getters return
    pointers into the module's arrays, valid until the next compute with another length. */
class CMathModuleImpulseResponse : public IMathModule
{
public:
    CMathModuleImpulseResponse (const juce::String& name, const juce::String& referenceName, int referenceChannel,
                                const juce::String& measurementName, int measurementChannel);

    /** Resets both averagers, zeroes the four impulse arrays and clears both valid flags. */
    void reset() override;
    int getAverageCount() override;
    juce::String getAveragingName() override;
    /** Keeps two clones (real and imaginary part of H). */
    void setAverager (std::unique_ptr<IAverage> averager) override;
    /** True while a compute runs. */
    bool isRunning() override;
    /** Starts a compute when run is set (the module has no thread). */
    void setRunning (bool run) override;
    /** Copies the first frame-length samples of both blocks; both pointers, a positive count,
        rate and bit depth are required, and shorter blocks are ignored. */
    void pushSamples (const float* reference, const float* measurement, int count, float sampleRate, int bitDepth) override;
    void pushBlocks (const double* reference, const double* measurement, int count, float sampleRate, int bitDepth);

    /** Computes the impulse of the pushed blocks; false when nothing valid came out (no
        blocks, a fault with dropOnFault, a failing transform). */
    bool computeImpulse();
    /** The same from these blocks (the first frame-length samples of each), read where they
        lie and not kept: what pushBlocks and computeImpulse do without the copy. */
    bool computeImpulse (const double* reference, const double* measurement, int count, float sampleRate, int bitDepth);

    /** For an owner that copies both blocks itself (from its rings) and windows them as it
        copies: the array to write the frame-length samples of one block into, each multiplied
        by getWindowWeights() (null: no window), then computeWindowedImpulse, which takes the
        arrays as they are (it leaves the fault detection to the owner). Null when the frame
        length cannot be set up; valid until the next compute with another length. The
        instantaneous impulse lies in the measurement's array until it is asked for again. */
    double* getWindowedBlock (bool reference);
    const double* getWindowWeights();
    bool computeWindowedImpulse (float sampleRate, int bitDepth);

    /** peakOnEnvelope takes effect only with compute. */
    void setEnvelopes (bool compute, bool peakOnEnvelope);

    /** The impulse (or the averaged one), frame-length values; null while not valid. */
    const double* getImpulse (bool averaged);
    /** The Hilbert envelope (or the averaged one); null while not valid or not computed. */
    const double* getEnvelope (bool averaged);

    /** Lag of the last peak in samples; negative for the second half of the block. */
    int getPeakLag();
    int getLength();
    /** The last verdict of the fault detection on each block. */
    bool hasReferenceFault();
    bool hasMeasurementFault();

    /** Set by the owner: compute the instantaneous impulse and its peak (default true), and
        the reference level in dB (below 0) under which H is 0 (0: no threshold). A reference bin
        150 dB or more below the frame's strongest is silent whatever the threshold: H is 0 there. */
    void setComputeInstantaneous (bool compute);
    void setThresholdDb (float db);

private:
    enum Array
    {
        referenceBlock, measurementBlock, spectrumRe, spectrumIm, averagedImpulse,
        envelope, envelopeWork, averagedEnvelope, averagedEnvelopeWork, arrayCount
    };

    bool prepareArrays();
    template <typename Sample>
    void copyBlocks (const Sample* reference, const Sample* measurement, int count, float rate, int bits);
    bool computeEnvelope (const double* re, double* result, double* work);
    bool computeFrom (const double* reference, const double* measurement);
    bool impulseOfWindowedBlocks();
    /** The real impulse of the one-sided bins (0 .. binCount - 1) into out. */
    void realImpulse (const double* re, const double* im, int binCount, double* out);
    /** The same of binCount (re, im) pairs: those in the inverse's own array into out, or (out
        null) those of any array of binCount pairs, whose impulse then replaces them. */
    void invertBins (double* bins, int binCount, double* out);

    const int referenceChannel, measurementChannel;
    const juce::String referenceName, measurementName;
    vantor::kit::AlignedArray<double> arrays[arrayCount];
    int length = 0;
    bool blocksPushed = false;
    std::unique_ptr<IAverage> averagers[2];
    float blockRate = 0.0f;
    int blockBitDepth = 0;
    bool impulseValid = false, averagedImpulseValid = false, envelopesValid = false;
    bool referenceFault = false, measurementFault = false;
    int peakLag = 0;
    bool computeInstantaneous = true;
    bool computing = false;
    CFFT fft;
    std::unique_ptr<vantor::kit::RealFft> forward[2];   // each block's transform (reference, measurement), in place
    std::unique_ptr<vantor::kit::RealInverseFft> realInverse;   // H back into the impulses
    bool computeEnvelopes = false;
    bool peakOnEnvelope = false;
    float thresholdDb = 0.0f;
};
