#pragma once

#include "engine/CDataSet.h"

#include <cstdint>
#include <mutex>

class ISmoothing;
class IWeighting;

/** One frame's result of a transfer-function module: the transfer function H of the newest
    frame and its average (complex, magnitude in dB, each also after time windowing), the
    coherence, the two raw spectra, an impulse response, and per-bin masks of the bins that
    passed the magnitude threshold.

    The module fills a record through the buffer getters before publishing it; readers copy
    out with the copy operations, which refuse (false, output untouched) an array that does not
    exist or a count beyond its length. Per-bin arrays hold binCount doubles, the impulse arrays
    and the time axis impulseLength values; all are allocated zeroed on first use, and a getter
    returns null when memory ran out. Several readers may copy at once. */
class CDataSetResponse : public CDataSet
{
public:
    CDataSetResponse (const juce::String& referenceName, int referenceChannel,
                      const juce::String& measurementName, int measurementChannel, int binCount);

    /** For filling: 10 log10 |H|^2 of the newest, averaged, time-windowed or averaged
        time-windowed response. */
    double* getMagnitudeBuffer (bool averaged, bool windowed) noexcept;
    double* getRealBuffer (bool averaged, bool windowed) noexcept;
    double* getImagBuffer (bool averaged, bool windowed) noexcept;
    double* getCoherenceBuffer() noexcept;
    /** The raw spectrum of the reference or measurement input, real or imaginary part. */
    double* getSpectrumBuffer (bool reference, bool imaginary) noexcept;
    /** The impulse or its auxiliary array, impulseLength values; null while that is 0. */
    double* getImpulseBuffer (bool auxiliary) noexcept;

    /** The magnitude array as it is; null when never filled. */
    const double* getMagnitude (bool averaged, bool windowed) const noexcept;
    /** The real or imaginary part as it is; null when never filled. */
    const double* getPart (bool averaged, bool windowed, bool imaginary) const noexcept;
    /** The coherence as it is; null when never filled. */
    const double* getCoherence() const noexcept;

    /** Copies n <= binCount values of the chosen magnitude, then applies the weighting and the
        smoothing (each when given) to the copy. */
    bool copyMagnitude (double* out, int n, bool averaged, bool windowed, IWeighting* weighting, ISmoothing* smoothing);
    /** The phase in degrees of the chosen (re, im) pair, each part smoothed first when a
        smoothing is given. Returns the number of values written (0 when refused). */
    int copyPhase (double* out, int n, bool averaged, bool windowed, ISmoothing* smoothing);
    bool copyRealPart (double* out, int n, bool averaged) const noexcept;
    bool copyImagPart (double* out, int n, bool averaged) const noexcept;
    bool copyCoherence (double* out, int n) const noexcept;
    bool copyImpulse (double* out, int n) const noexcept;
    bool copyImpulseAux (double* out, int n) const noexcept;
    /** i * 1000 / sampleRate ms for i < n <= impulseLength; false also while the rate is not
        positive. */
    bool copyTimeAxis (float* out, int n);

    /** A negative length becomes 0; a change frees both impulse arrays and the time axis. */
    void setImpulseLength (int n);
    int getImpulseLength() const noexcept { return impulseLength; }

    /** The threshold mask (or the averaged one) at bin: 1 where the bin is kept, 0 where it is
        blanked. An absent mask or a bin outside 0..binCount-1 reads 1. */
    bool getBinMask (int bin, bool averaged) const noexcept;
    /** The first set of a mask makes it with every bin 1. Bins outside the range are ignored. */
    void setBinMask (int bin, bool averaged, bool value) noexcept;
    /** For filling: the threshold or averaged mask, binCount bytes, made with every bin 1 on
        first use; null when memory ran out. */
    uint8_t* getMaskBuffer (bool averaged) noexcept;
    /** Drops the averaged arrays and mask, so that a record filled again without averaging
        reads as one that never had them. */
    void releaseAveraged() noexcept;

    float magnitudeFloor = -500.0f;
    float delayMs = 0.0f;   // the measurement delay the frame was aligned with
    juce::String impulseName;

private:
    enum Slot
    {
        coherence, magnitudeDb, windowedMagnitudeDb, averagedMagnitudeDb, averagedWindowedMagnitudeDb,
        re, im, windowedRe, windowedIm, averagedRe, averagedIm, averagedWindowedRe, averagedWindowedIm,
        impulseAux, impulse, referenceRe, referenceIm, measurementRe, measurementIm, work0, work1,
        slotCount
    };

    static Slot magnitudeSlot (bool averaged, bool windowed) noexcept;
    static Slot partSlot (bool averaged, bool windowed, bool imaginary) noexcept;
    double* buffer (Slot slot) noexcept;
    bool copyOut (Slot slot, double* out, int n, int length) const noexcept;

    vantor::kit::AlignedArray<double> arrays[slotCount];
    vantor::kit::AlignedArray<uint8_t> thresholdMask, averagedMask;
    int impulseLength = 0;
    bool timeAxisDirty = true;
    vantor::kit::AlignedArray<float> timeAxis;
    // Readers share the scratch arrays of the phase and the lazily made time axis.
    std::mutex readerLock;
};
