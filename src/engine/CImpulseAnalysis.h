#pragma once

#include "audio/IDeviceListener.h"
#include "engine/CDecayAnalysis.h"
#include "engine/CImpulseAnalysisDataSet.h"
#include "engine/CImpulseBandFilters.h"
#include "engine/CSpeechTransmissionIndex.h"
#include "engine/DualChannelCapture.h"
#include "engine/IImpulseAnalysisProgress.h"
#include "engine/ImpulseBufferSet.h"
#include "dsp/CFFT.h"
#include "dsp/CFilterFIRHighPass.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class CMathModuleImpulseResponse;

/** The engine behind the impulse-response view: measures an impulse response (captures a
    reference and a measurement channel and averages transfer functions into an impulse with
    its own CMathModuleImpulseResponse), or takes one loaded from a file or trace, and
    analyses it: the broadband data set and, per octave or third-octave band, a band-filtered
    copy with its decay curve and room metrics, the energy-time curve, the frequency response
    of a time window, a spectrogram, STI / STIPA / CIS, %ALcons and the bass ratio.

    Data sets are keyed "Broadband" and "<filter name>:<tag>:<nominal centre, two decimals>"
    (tag 1 octave, 3 third-octave). Everything that fails returns false and changes nothing.

    Threads and locks: a capture runs on the analysis's own thread ("impulse capture") under
    the control lock, which also guards the setup and every run that changes the impulse; the
    results (impulse, data sets, figures) are guarded by the result lock, which readers on the
    message thread take alone. Device blocks arrive on driver threads and go, without a lock,
    into the capture rings. The progress listener is called on the capture thread.

    Cost: two 655360-sample rings made once; a capture copies one capture length per average;
    an analysis runs a few passes over the impulse per data set (band sets are made lazily and
    kept while the impulse stays); STI pads the impulse to 131072 samples at 48 kHz. */
class CImpulseAnalysis : public IDeviceListener,
                         private juce::Thread
{
public:
    CImpulseAnalysis();
    ~CImpulseAnalysis() override;

    /** Told whenever results change, so that the owner of the application's commands can
        re-check their states (the call must only post). Process-wide; empty by default. */
    static void setCommandStatesChanged (std::function<void()> notify);

    //============================================================================== setup
    /** n > 0: sets capture and impulse length, frees the impulse and clears every result. */
    bool setCaptureLength (int n);
    int getCaptureLength();
    void setComputeEnergyTimeCurve (bool compute);
    void setComputeFrequencyResponse (bool compute);
    void setComputeDecay (bool compute);
    void setComputeBands (bool compute);
    void setComputeAlcons (bool compute);
    void setComputeBassRatio (bool compute);
    void setComputeSti (bool compute);
    /** The capture module's data window type (6, Hann, at construction; 0 none). */
    void setCaptureWindowType (int type);
    /** Share of a capture length that successive averages overlap, clamped to 0..1. */
    void setOverlap (float overlap);
    void setAverages (int count);
    /** dB; the module ignores reference bins this far below full scale (clamped -120..0). */
    void setMagnitudeThreshold (float db);
    /** Time zero is moved this many ms into the captured impulse (negative: the other way). */
    void setPreDelay (float ms);
    /** Whether the capture module drops frames with a signal fault (true at construction). */
    void setDropOnFault (bool drop);
    /** The direct-sound window of %ALcons in ms (0 at construction). */
    void setDirectWindow (int ms);

    /** Capture from two device channels: names non-empty, channels >= 0, rate and bit depth
        positive. */
    bool setDevices (const juce::String& referenceDevice, int referenceChannel,
                     const juce::String& measurementDevice, int measurementChannel, float sampleRate, int bitDepth);
    /** Takes an impulse (n > 0 samples at rate > 0) and analyses it. */
    bool loadImpulse (float sampleRate, const double* samples, int n, int bitDepth);
    bool loadImpulse (float sampleRate, const float* samples, int n, int bitDepth);

    /** Starts a capture on the analysis's thread: from the devices (after setDevices), or from
        samples already in the rings. False when none can start or one runs already. */
    bool startCapture (IImpulseAnalysisProgress* progress);
    bool isCapturing() const;
    /** Ends a running capture now and waits for its thread; the listener hears a cancelled pass. */
    void cancelCapture();
    /** Why the last capture pass gave no impulse, as far as the samples tell: none after a
        good or cancelled pass, and when the cause is not known. */
    enum class CaptureFailure { none, noSamples, silentReference, silentMeasurement, referenceFault, measurementFault };
    CaptureFailure getCaptureFailure() const noexcept { return captureFailure.load(); }

    //============================================================================== editing
    /** start >= 0: keeps samples [start, end) (end < 0: to the end) and saves the impulse
        before; start < 0: restores the impulse saved by the last crop. */
    bool cropImpulse (int start, int end);
    /** Rotates the impulse so that the sample at ms (relative to time zero before any shift)
        becomes time zero. */
    bool shiftImpulse (float ms);
    /** Selects the band of that nominal centre and tag, or broadband for a centre of 0; false
        when a band was asked for that does not exist. */
    bool selectBand (float nominalCentre, int tag);
    /** Whether the impulse is cropped (cropImpulse with start >= 0 last). */
    bool isCropped();
    /** Replaces the high-pass on the broadband impulse (none for hz <= 0) and re-analyses. */
    void setHighPassFrequency (float hz);
    /** The power response of impulse samples [start, end) of the current data set (Hann
        weighted unless the window is the whole impulse); the window is kept for band changes. */
    bool computeFrequencyResponse (int start, int end);
    /** fftSize > 0 and at most the impulse length, 0 <= overlap < 1. */
    bool computeSpectrogram (int fftSize, float overlap, int windowType);

    //============================================================================== STI
    /** Written by the STI detail dialog; false when a capture or analysis holds the locks. */
    bool setSpeechLevel (bool on, float offsetDb);
    bool setStiCorrections (const std::vector<float>& noise, const std::vector<float>& correction, bool recompute);
    /** The speech-level switch and offset (dB) as last set (off and 0 at construction). */
    void getSpeechLevel (bool& on, float& offsetDb);
    /** The noise and correction levels (dB per STI octave, seven zeros at construction). */
    void copyStiCorrections (std::vector<float>& noise, std::vector<float>& correction);

    //============================================================================== readers
    enum class Result { capture, load, analysis, bands, frequencyResponse, spectrogram, sti, count };

    bool hasImpulse();
    int getImpulseLength();
    float getSampleRate();
    /** The current time shift in samples. */
    int getTimeShift();
    /** Where the impulse comes from: 1 buffered samples, 2 measured from the devices, 3 loaded. */
    int getSourceMode() const;
    /** Averages per capture as set (1 at construction). */
    int getAverages() const;
    /** The transform size of a capture: the capture length. */
    int getFFTSize() const;
    int getBitDepth() const;
    /** Each copies exactly n values; false when n differs from the data's length or it is missing. */
    bool copyImpulse (double* out, int n);
    bool copyTimeAxis (double* out, int n);
    bool copyEnergyTimeCurve (double* out, int n);
    bool copyDataSetImpulse (double* out, int n);
    bool copyDecayCurve (double* out, int n);
    int getDecayCurveLength();
    bool hasDecayCurve();
    bool copyFrequencyResponse (double* power, float* frequencies, int n);
    int getFrequencyResponseLength();
    /** Only when the spectrogram holds at least one frame. */
    bool copySpectrogram (ImpulseBufferSet& out);
    /** The broadband data set has a decay curve (its markers are set). */
    bool isBroadbandValid();
    /** A sample index of the impulse in ms from its start, at the impulse's rate. */
    double samplesToMs (int index);
    /** Makes and analyses the data set of every band the rate allows (what the all-bands
        metrics show); false without an impulse. */
    bool computeAllBands();
    /** Whether the spectrogram holds at least one frame (a new analysis drops it). */
    bool hasResults();
    /** Result-only copies of every data set, broadband first. */
    bool copyBandDataSets (std::vector<CImpulseAnalysisDataSet>& out);
    /** A result-only copy of the current data set (its markers, levels and metrics). */
    bool copyCurrentDataSet (std::unique_ptr<CImpulseAnalysisDataSet>& out);
    bool getPeak (int& index, double& levelDb, float& timeMs);
    bool getAlcons (double& alcons, double& second);
    bool getBassRatio (CDecayAnalysis::BassRatio& out);
    bool getSti (double& sti, double& stipa, double& cis);
    bool copyStiRecords (std::vector<StiBandRecord>& sti, std::vector<StiBandRecord>& stipa);
    /** ms since 1970 of the last result of that kind, 0 when there is none; every new result
        of the analysis gets a later stamp than the one before, even within a millisecond. */
    juce::int64 getTimeStamp (Result kind);

    //============================================================================== decay markers
    /** The five decay points of a data set, in the impulse view's order: 0 "Ld" the start,
        1 "Ln" the curve length (with the noise level), 2 "Le" the -10 dB point, 3 "Lr1" the
        -5 dB point, 4 "Lr2" the end point. */
    enum class DecayPoint { start = 0, curveLength, minus10, minus5, end };
    /** Moves a decay point of the current data set to (sample index, clamped into the impulse;
        level in dB) and recomputes what depends on it: the set's later markers and metrics,
        %ALcons when the set is the 2000 Hz octave band, the bass ratio when it is an octave
        band at 125 to 1000 Hz. False (nothing changed) without an impulse or a decay curve. */
    bool setDecayPoint (DecayPoint point, int index, double level);
    /** Clears the decay results of every data set (allSets) or the current one and analyses
        them afresh, then %ALcons and the bass ratio when a set they use was among them. False
        without an impulse. */
    bool recomputeDecay (bool allSets);
    /** One line per data set with a decay curve (13 comma-separated fields, numbers with a dot);
        replaces the file's contents. */
    bool writeDecayMarkers (const juce::File& file);
    /** Applies the markers of every line with exactly 13 numeric fields (CRLF or LF). */
    bool readDecayMarkers (const juce::File& file);

    //============================================================================== IDeviceListener
    /** Driver thread. */
    void audioBlockReceived (const juce::String& deviceName, const float* const* channels, int numChannels,
                             int numSamples, float sampleRate, int bitDepth) override;
    void getRequiredChannels (juce::BigInteger& channels) override;
    void activeChannelsChanged (const juce::String& deviceName, juce::BigInteger activeInputs) override;

    static constexpr int ringCapacity = 655360;

private:
    void run() override;
    /** Capture thread, under the control lock: one whole capture run. */
    void capture();
    bool waitForSamples (int needed, juce::int64 deadline, bool& cancelled);
    static CaptureFailure failureOf (CMathModuleImpulseResponse& module, const std::vector<double>& reference,
                                     const std::vector<double>& measurement);
    void analyse();
    void clearResults();
    void setImpulse (const double* samples, int n);
    void runSteps (CImpulseAnalysisDataSet& set);
    void findPeak (CImpulseAnalysisDataSet& set);
    bool computeEnergyTimeCurve (CImpulseAnalysisDataSet& set);
    bool computeWindowedResponse (const CImpulseAnalysisDataSet& set);
    void computeDecayMetrics (CImpulseAnalysisDataSet& set);
    void computeAlconsAndBassRatio();
    /** Under the result lock: the figures across bands that a change of those sets made stale. */
    void applyFollowUp (CDecayAnalysis::FollowUp followUp);
    CImpulseAnalysisDataSet* broadband();
    CImpulseAnalysisDataSet* findSet (const juce::String& key);
    /** The band's set, made (filtered from the broadband impulse, its peak found) when new;
        null when the band does not exist or its filter is disabled at the rate. */
    CImpulseAnalysisDataSet* bandSet (float nominalCentre, int tag, bool* created = nullptr);
    void applySelection();
    bool rotate (int samples);
    void stamp (Result kind);
    void commandStatesChanged();
    /** Under the result lock: the set readers mean (the selected band's, else broadband). */
    CImpulseAnalysisDataSet* current();

    juce::CriticalSection controlLock, resultLock;

    // Capture setup and settings (control lock).
    // The four below are also read by the readers, which must not wait for a capture run.
    std::atomic<int> mode { 1 };   // 1 buffered samples, 2 devices, 3 loaded impulse
    std::unique_ptr<DualChannelCapture> captureInput;
    float sampleRate = 48000.0f;
    std::atomic<int> bitDepth { 24 };
    std::atomic<int> captureLength { 0 };
    std::atomic<int> averages { 1 };
    std::atomic<CaptureFailure> captureFailure { CaptureFailure::none };
    float overlap = 0.0f;
    float thresholdDb = 0.0f;
    int captureWindowType = 6;
    bool dropOnFault = true;
    float preDelayMs = 0.0f;
    IImpulseAnalysisProgress* progress = nullptr;

    // Results (result lock).
    std::vector<double> impulse, timeAxis, savedImpulse;
    int cropStart = -1, cropEnd = -1;
    bool cropped = false;
    int timeShift = 0;
    bool computeEtc = false, computeResponse = false, computeDecay = false, computeBands = false;
    bool computeAlcons = false, computeBassRatio = false, computeSti = false;
    CImpulseBandFilters bandFilters;
    std::vector<std::unique_ptr<CImpulseAnalysisDataSet>> dataSets;   // broadband first
    float selectedCentre = 0.0f;   // 0: broadband
    int selectedTag = 0;
    bool selectionHasData = true;
    std::unique_ptr<CFilterFIRHighPass> highPass;
    std::vector<double> responsePower;
    std::vector<float> responseFrequencies;
    int responseStart = -1, responseEnd = -1;
    ImpulseBufferSet spectrogram;
    CDecayAnalysis decay;
    bool alconsValid = false, bassRatioValid = false;
    CDecayAnalysis::Alcons alcons;
    CDecayAnalysis::BassRatio bassRatio;
    CSpeechTransmissionIndex sti;
    juce::int64 timeStamps[(int) Result::count] {};
    juce::int64 lastStamp = 0;
    CFFT fft;
    int fftLength = 0;

    JUCE_DECLARE_NON_COPYABLE (CImpulseAnalysis)
};
