#pragma once

#include "engine/CDataSetSpectrum.h"
#include "engine/CSampleRing.h"
#include "engine/IMathModule.h"
#include "dsp/CWeighting.h"
#include "dsp/DspKit.h"

#include <juce_core/juce_core.h>

#include <memory>

/** The real-time analyser of one input channel.

    Every period (42 ms) its thread takes the newest frame of n = FFT-size samples (ending
    delay samples before the newest one), applies the data window (Hann unless set otherwise),
    transforms it and publishes the power per bin as a CDataSetSpectrum: the bins a sine of
    amplitude A occupies add up to its mean square A^2/2 (windows keep a unit mean square), so
    a full-scale sine reads -3.01 dB. On top come the averaged power (the averager sees the
    unweighted power), a weighting curve by which each bin's power is divided (a microphone
    correction), and a timed or infinite peak hold of the instantaneous or averaged levels.

    Cost: per frame one window multiply, one real FFT of n points and a few passes over n/2 + 1
    bins; the only allocation is the published data set. The transform, the window and the
    frequency axis are rebuilt only when the size or the rate changes. The ring holds one
    second plus one frame of samples as doubles. A frame is computed only after a reader has
    taken the previous data set (getDataSet), so an idle view costs nothing.

    Use: create stopped, set the averager, FFT size, delay, peak hold and weighting, start
    with setRunning (true), register a CInput for the channel with the device manager, and
    fetch results with getDataSet. With the FFT size 1 (the multi-time-window mode of the
    transfer function) this module produces nothing. */
class CMathModuleSpectrum : public IMathModule,
                            public juce::Thread
{
public:
    /** name: the measurement's name; sourceName and channel: the input analysed. */
    CMathModuleSpectrum (const juce::String& name, const juce::String& sourceName, int channel);
    ~CMathModuleSpectrum() override;

    /** Resets the averager, drops the data set (a reader sees nothing until the next frame)
        and clears the peak hold. */
    void reset() override;
    int getAverageCount() override;
    juce::String getAveragingName() override;
    /** Replaces the averager and clears the peak hold. */
    void setAverager (std::unique_ptr<IAverage> averager) override;
    bool isRunning() override;
    void setRunning (bool run) override;
    /** Driver thread: appends the measurement samples (the reference is ignored) while the
        thread runs. A new rate empties the ring first. Lock-free, allocation-free. */
    void pushSamples (const float* reference, const float* measurement, int count, float sampleRate, int bitDepth) override;

    /** The newest data set (empty before the first frame or after a reset); lets the module
        compute the next one. */
    std::shared_ptr<CDataSetSpectrum> getDataSet();

    /** Peak hold mode 0 none, 1 timed (holdMs), 2 infinite; of the instantaneous levels when
        ofInstantaneous is set or no averager exists, else of the averaged ones. Clears the
        held values. A timed mode with holdMs <= 0 is refused: mode 0, result false. */
    bool setPeakHold (int mode, int holdMs, bool ofInstantaneous);

    /** Keeps a clone of the curve that divides each bin's power by the curve's power, and
        deletes the curve; null removes the weighting. */
    void setWeighting (std::unique_ptr<CWeighting> curve);

    /** The module thread. */
    void run() override;

    // The module's listeners, not the thread's.
    using IMathModule::addListener;
    using IMathModule::removeListener;

    /** The input's name and channel index. */
    const juce::String& getSourceName() const noexcept { return sourceName; }
    int getChannel() const noexcept { return channel; }

private:
    void computeFrame();
    bool prepareForSize (int n);
    void releaseFrameBuffers();
    void clearPeakHold();
    void applyPeakHold (CDataSetSpectrum& set, const double* levels, const double* averaged);

    const int channel;
    const juce::String sourceName;

    juce::CriticalSection dataSetLock;   // the published set and the taken flag
    std::shared_ptr<CDataSetSpectrum> dataSet;
    bool taken = false;

    int peakHoldMode = 0;
    int peakHoldMs = 0;
    bool peakOfInstantaneous = true;
    vantor::kit::AlignedArray<double> peaks;              // held value per bin
    vantor::kit::AlignedArray<juce::int64> peakTimes;    // ms each peak was last replaced
    std::unique_ptr<IAverage> averager;
    std::unique_ptr<IWeighting> weighting;
    bool weightingChanged = false;

    CSampleRing ring { 32768 };

    // Module thread, under the lock: what the last frame was set up for.
    int preparedFftSize = 0;
    float preparedRate = 0.0f;
    int frameSize = 0;
    int binCount = 0;
    float binWidth = 0.0f;
    std::unique_ptr<vantor::kit::RealFft> fft;
    vantor::kit::AlignedArray<double> frame;
    vantor::kit::AlignedArray<float> frequencies;
    bool lastFault = false;
};
