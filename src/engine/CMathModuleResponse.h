#pragma once

#include "engine/CDataSetResponse.h"
#include "engine/CInputSignalSync.h"
#include "engine/CMathModuleImpulseResponse.h"
#include "engine/CSampleRing.h"
#include "engine/IMathModule.h"
#include "dsp/CFFT.h"
#include "dsp/CWeighting.h"
#include "dsp/DspKit.h"
#include "dsp/OptionNames.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace vantor::responseBins
{
struct FramePass;
}

/** The dual-channel analyser of a transfer-function measurement.

    Every period (42 ms) its thread takes the newest frame of both inputs, aligned by the
    measurement delay (a positive delay holds the reference back, a negative one the
    measurement), windows and transforms both, and publishes a CDataSetResponse with
    H = Gxy / Gxx (the H1 estimate: the cross spectrum conj(R) M over the reference's auto
    spectrum), its magnitude in dB and phase, and, with an averager, the averaged H as the
    ratio of the averaged spectra <Gxy> / <Gxx>, its magnitude (the dB of that H, or the mean
    of the per-frame dB magnitudes when that form is chosen) and the coherence
    sqrt(|<Gxy>|^2 / (<Gxx> <Gyy>)). Bins whose reference power lies below
    the magnitude threshold (falling 3 dB per octave, like pink noise) are kept out of the
    averages and marked in the set's masks.

    A bin whose Gxx is 0 or not finite (a silent or band-limited reference) carries the
    no-value marker 1234.5678 in H and in its magnitude and is kept out of the averages, so
    no Inf or NaN reaches the averages, the traces or the delay tracking.

    While the live impulse response is wanted, the set also carries the impulse of its H (the
    averaged one with an averager) at the live impulse length (computeLiveImpulse): one
    inverse FFT of that length per frame. The merged multi-time-window spectrum is not evenly
    spaced: there the impulse is that of the unaveraged H of the newest samples at the full
    rate, two forward FFTs and one inverse of the live impulse length per frame.

    With delay tracking on, an inner CMathModuleImpulseResponse follows the peak of the live
    impulse response: the delay moves at most the tether per frame, and a frame whose peak
    moved by more than the sensitivity is discarded.

    Cost: per frame two window multiplies, two real FFTs of n points, a few passes over
    n/2 + 1 bins and the four or five averagers; with tracking one impulse response of the tracking
    length on top. Transforms, axis and threshold are rebuilt only after a change of length,
    rate or threshold. The rings hold one second plus one frame of both inputs. A frame is
    computed only after a reader has taken the previous data set.

    Use: create stopped, install averager, FFT size, window, delay, threshold, tracking
    settings, corrections and listeners, start with setRunning (true), register a CInput
    with both channels, and fetch results with getDataSet. The FFT size 1 (multi-time-window
    mode) analyses each frequency range with its own FFT length (the windows added with
    addMTWWindow, the first covering the highest frequencies, each decimating the frame further)
    and merges them into one spectrum; it needs at least two windows and a rate of 44.1 or
    48 kHz or 2, 3 or 4 times one of them. */
class CMathModuleResponse : public IMathModule,
                            public juce::Thread
{
public:
    /** A negative ringCapacity creates neither rings nor the pairing of the two streams (the
        module then never produces data). */
    CMathModuleResponse (const juce::String& name, const juce::String& referenceName, int referenceChannel,
                         const juce::String& measurementName, int measurementChannel, int ringCapacity);
    ~CMathModuleResponse() override;

    /** Resets all averagers and the tracker and drops the published set. */
    void reset() override;
    int getAverageCount() override;
    juce::String getAveragingName() override;
    /** Keeps one clone per averaged quantity. */
    void setAverager (std::unique_ptr<IAverage> averager) override;
    bool isRunning() override;
    /** Stopping also empties both rings. */
    void setRunning (bool run) override;
    /** Driver thread: while the thread runs, hands the samples to the stream pairing; a new
        rate empties both rings first. Lock-free, allocation-free. */
    void pushSamples (const float* reference, const float* measurement, int count, float sampleRate, int bitDepth) override;

    /** The newest data set (empty before the first frame or after a reset); lets the module
        compute the next one. */
    std::shared_ptr<CDataSetResponse> getDataSet();

    /** true: the averaged magnitude is the mean of the dB magnitudes; false: the dB magnitude
        of the averaged H (from the averaged spectra). Resets. */
    void setDbMagnitudeAveraging (bool dbAveraging);
    /** Under the lock: the averaging form traces report (true: dB magnitudes, "Polar"). */
    bool isDbMagnitudeAveraging();
    void setDelayTracking (bool track);
    /** Samples; a larger step of the peak discards the frame. Negative values are ignored. */
    void setDelayTrackSensitivity (int samples);
    /** The largest delay step per frame in ms. Negative values are ignored. */
    void setDelayTrackTether (float ms);
    /** The tracking and live impulse length; 1 is ignored. */
    void setLiveIRFFTSize (int size);
    /** Stored only (values <= 0 become 0). */
    void setLiveIRAveraging (int count);
    int getLiveIRAveraging();
    /** The live impulse-response switch, under the module's lock: while on, every frame's set
        carries the impulse of its H, as long as the live impulse length (setLiveIRFFTSize,
        up to the FFT size; the FFT size when it is not a power of two). */
    void setLiveIREnabled (bool enabled);
    bool isLiveIREnabled();
    /** The magnitude threshold in dB (the data manager sets it when it installs the module). */
    void setThresholdDb (float db);
    /** Under the lock: the threshold in dB that a live trace shows with its data. */
    float getThresholdDb();

    /** A multi-time-window range: decimation (above 1 divides the rate further), FFT length,
        and the range in Hz it covers. */
    struct MTWWindow
    {
        int decimation = 0;
        float fftLength = 0.0f;
        float lowHz = 0.0f;
        float highHz = 0.0f;
    };
    /** Appends a range; refused while the thread exists or for fftLength <= 0, lowHz < 0 or
        highHz <= lowHz. */
    bool addMTWWindow (const MTWWindow& window);
    /** Empties the ranges; refused (false) while the thread exists. */
    bool clearMTWWindows();
    /** The ranges in the order added. */
    std::vector<MTWWindow> getMTWWindows();
    /** The six fixed ranges a transfer-function measurement analyses in the multi-time-window
        mode, the highest first: 360 points up to 20.1 kHz down to 1024 points decimated by 48
        from 139 Hz down to 10 Hz. */
    static const std::vector<MTWWindow>& getStandardMTWWindows();
    /** The merged frequency axis (Hz, ascending, 0 first) that these ranges give at that rate,
        as a module set up with them publishes it; empty when they cannot run at that rate. */
    static std::vector<float> getMTWAxis (const std::vector<MTWWindow>& windows, float rate);

    /** Replaces the measurement correction (subtracted in dB) and/or the reference correction
        (added in dB) by clones of the curve; null removes them. */
    void setCorrection (std::unique_ptr<CWeighting> curve, bool measurement, bool reference);

    /** The module thread. */
    void run() override;

    using IMathModule::addListener;
    using IMathModule::removeListener;

private:
    // The averaged spectra give the averaged H (H1 = <Gxy> / <Gxx>) and the coherence; the dB
    // averager holds the mean of the per-frame dB magnitudes when that form is chosen.
    enum AveragerSlot { avgGxyRe, avgGxyIm, avgGxx, avgGyy, avgDb, averagerCount };

    void computeFrame();
    struct MTWStage
    {
        MTWWindow window;
        int firstBin = 0;
        int usedBins = 0;
        int length = 0;          // trunc (fftLength)
        float firstHz = 0.0f;    // lowest frequency used
        float lastHz = 0.0f;     // highest frequency used
        std::unique_ptr<CFFT> fft;
        CDataWindow dataWindow;
        // Reference, measurement: the decimation into this stage's rate (its factor > 1) and
        // the newest window of samples at that rate.
        vantor::kit::FirDecimator decimators[2];
        vantor::kit::SampleHistory histories[2];
    };

    /** Which bins of its FFT each range uses. */
    struct MTWStagePlan
    {
        int firstBin = 0;
        int usedBins = 0;
        float firstHz = 0.0f;    // lowest frequency used
        float lastHz = 0.0f;     // highest frequency used
    };
    /** The bins of each range at that rate, the merged axis without 0 Hz (ascending) and the
        frame length in samples; false for fewer than two ranges or an unsupported rate. */
    static bool planMTW (const std::vector<MTWWindow>& windows, float rate, std::vector<MTWStagePlan>& plans,
                         std::vector<float>& collected, int& frameLength);
    bool prepareSingleFft (int n, float rate);
    bool prepareMtw (float rate);
    bool allocateFrameBuffers (int n, int bins);
    std::shared_ptr<CDataSetResponse> acquireDataSet (bool& made);
    bool smoothedFrame (const vantor::responseBins::FramePass& framePass, CDataSetResponse& set);
    /** The length the live impulse is taken over: the frame's, or in the multi-time-window
        mode the largest power of two within it. */
    int liveImpulseSpan (bool mtw) const;
    /** The live impulse's arrays and transforms for its length at this frame size; false when
        they cannot be had. Module thread, under the lock. */
    bool prepareLiveImpulse (bool mtw);
    /** The set's impulse from its (averaged, when averaging) H, or, in the multi-time-window
        mode, from the unaveraged H of the newest samples (end: the rings' newest position, d:
        the frame's delay in samples); none while the live impulse response is not wanted.
        Module thread, under the lock. */
    void fillLiveImpulse (CDataSetResponse& set, bool averaged, bool wanted, bool mtw, int64_t end, int d);
    bool evenlySpacedResponse (int m, int64_t end, int d);
    bool advanceMtw (int64_t referenceEnd, int d);
    bool mtwSpectra();
    void rebuildThreshold();
    bool trackDelay (int& d, int capacity, float rate);
    int limitDelay (int d, int capacity, int n) const noexcept;
    void releaseFrameBuffers();

    const int referenceChannel, measurementChannel;
    const juce::String referenceName, measurementName;

    juce::CriticalSection dataSetLock;   // the published set and the taken flag
    std::shared_ptr<CDataSetResponse> dataSet;
    bool taken = false;
    // Records the module fills in turn; one that only this array holds is filled again.
    std::shared_ptr<CDataSetResponse> dataSets[3];

    bool dbMagnitudeAveraging = true;
    std::unique_ptr<IAverage> averagers[averagerCount];
    juce::String averagingName;                      // the averagers' name, kept so a frame makes no text
    const juce::String noAveragingName { OptionNames::averagingNone };
    juce::String fftSizeLabel;                       // of the size the frame is set up for
    std::unique_ptr<CSampleRing> referenceRing, measurementRing;
    std::unique_ptr<CInputSignalSync> sync;
    int liveIrAveraging = 0;
    bool liveIrEnabled = false;
    int trackingFftSize = 8192;
    bool delayTracking = false;
    int trackSensitivity = 10;
    float trackTetherMs = 5.0f;
    std::unique_ptr<vantor::kit::RealFft> transforms[2];   // reference, measurement (single-FFT mode)
    float thresholdDb = -58.0f;
    bool thresholdChanged = true;
    vantor::kit::AlignedArray<double> thresholdBins;
    std::unique_ptr<CMathModuleImpulseResponse> tracker;
    std::unique_ptr<IWeighting> measurementCorrection, referenceCorrection;
    bool correctionsChanged = false;
    std::vector<MTWWindow> mtwWindows;
    bool mtwChanged = false;
    std::vector<std::unique_ptr<MTWStage>> mtwStages;
    // Module thread: the stages' histories are filtered up to this reference-ring position
    // (the measurement's is mtwDelay later), in whole multiples of mtwGranularity (the
    // product of the decimations); a new delay or a gap starts them again from silence.
    int mtwGranularity = 1;
    int64_t mtwPosition = 0;
    int64_t mtwDroppedUntil = 0;   // a faulty block stays in the histories until then
    int mtwDelay = 0;
    bool mtwPrimed = false;
    vantor::kit::AlignedArray<double> mtwBlock[2];   // a block of new input, then each stage's output

    // Module thread: the measurement ring's write position when a frame last found it filling,
    // and when that position last moved.
    int64_t fillSeenAt = -1;
    juce::int64 fillGrewAtMs = 0;

    // Module thread, under the lock: what the last frame was set up for.
    int preparedFftSize = 0;
    int preparedTrackingSize = 0;
    float preparedRate = 0.0f;
    float preparedDelayMs = 0.0f;
    int delaySamples = 0;
    int frameSize = 0;
    int binCount = 0;
    vantor::kit::AlignedArray<float> frequencies;
    // Frames, spectra and per-bin work arrays, kept between frames.
    vantor::kit::AlignedArray<double> referenceFrame, measurementFrame, work[4], scratch;
    // Multi-time window: both inputs' merged spectra, re and im interleaved per bin.
    vantor::kit::AlignedArray<double> mergedSpectra[2];
    vantor::kit::AlignedArray<double> scratchFrame, stageRe, stageIm;   // one MTW stage's block and bins
    // The live impulse response's transforms and work arrays, while wanted; in the
    // multi-time-window mode also both inputs' spectra, the measurement's replaced by H.
    CFFT liveImpulseFft;
    vantor::kit::AlignedArray<double> liveImpulseRe, liveImpulseIm;
    vantor::kit::AlignedArray<double> liveImpulseSpectra[4];   // reference re, im; measurement re, im
    bool lastReferenceFault = false, lastMeasurementFault = false;
    bool lastTrackerReferenceFault = false, lastTrackerMeasurementFault = false;
};
