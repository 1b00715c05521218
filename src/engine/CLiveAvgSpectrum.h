#pragma once

#include "engine/ILiveAvg.h"
#include "dsp/DspKit.h"

/** The live average of spectrum measurements: per bin the mean of the contributors' averaged
    levels (their levels when a contributor has no averager) and of their instantaneous
    levels, either as power (mode 1 "Power", the mean of the powers in dB) or as dB values
    (mode 2 "dB", the mean of the dB levels). When every contributor is calibrated, each
    contributor's offset is applied before the mean and the largest offset taken off after it.

    Use: add contributors, setActive (true), then update and copy on the trace's thread. */
class CLiveAvgSpectrum : public ILiveAvg
{
public:
    explicit CLiveAvgSpectrum (const juce::String& name);

    std::unique_ptr<ILiveAvg> clone() const override;
    bool update() override;
    void clear() override;
    bool isActive() override;
    void setActive (bool active) override;
    int getBinCount() override;

    /** Copies the combined averaged levels (dB), or the instantaneous ones with the flag;
        n must equal the bin count. */
    bool copyLevels (double* out, int n, bool instantaneous);
    /** The same converted to power. */
    bool copyLevelsAsPower (double* out, int n, bool instantaneous);
    /** Replaces the combined averaged levels (dB), or the instantaneous ones with the flag, by
        a stored result (a trace file); n must equal the bin count set by setFrequencies. */
    bool setLevels (const double* levelsDb, int n, bool instantaneous);
    /** The bin's frequency; 0 outside 1..binCount - 1. */
    double getFrequencyAt (int bin);
    const float* getFrequencies();
    /** Copies the n bin frequencies (Hz) under the lock; n must equal the bin count. */
    bool copyFrequencies (float* out, int n);
    void setFrequencies (const float* frequencies, int n);
    int getMode();
    /** 1 "Power" or 2 "dB". */
    void setMode (int mode);
    /** The largest contributor offset of the last update (0 unless all were calibrated). */
    double getCalibrationOffset();

private:
    bool resize (int n);
    void freeResults();

    int binCount = 0;
    vantor::kit::AlignedArray<double> averaged, instantaneous, averagedWork, instantaneousWork;
    vantor::kit::AlignedArray<float> frequencies;
    int mode = 1;
    bool active = false;
    double calibrationOffset = 0.0;
};
