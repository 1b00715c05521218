#pragma once

#include "data/CMeasurement.h"
#include "engine/dsp/IAverage.h"

/** A measurement fed by input channels: the spectrum of one channel (kind 0) or the transfer
    function between a reference channel and a measurement channel (kind 1).

    Channels are named by source id (the source record's id) and device channel index. The
    measurement keeps its own analysis settings: FFT size (1 is the multi-time window, for
    transfer functions only), averaging, window type, delay and delay tracking, magnitude
    threshold and the polar-averaging choice, and for spectra the peak-hold options.

    Its math module and inputs are made when it is started; until then (after creation and
    after a restore) it holds none and does not run. Thread-safe: every operation takes the
    measurement's lock. */
class CMeasurementLive : public CMeasurement
{
public:
    /** Follows the group in averaging, FFT size and weighting; a transfer function also in
        both smoothings and the magnitude-average type. Reference source and channel are
        unused (0, -1) for a spectrum. */
    CMeasurementLive (int kind, const juce::String& name, int measurementSourceId, int measurementChannel,
                      int referenceSourceId = 0, int referenceChannel = -1);

    bool isRunning() override;
    void setPeakHoldOptions (int type, int holdTimeMs, bool fromUnaveraged) override;
    std::unique_ptr<CMeasurement> clone() const override;

    int getMeasurementSourceId() const;
    int getReferenceSourceId() const;
    /** Device channel indices. */
    int getMeasurementChannelIndex() const;
    int getReferenceChannelIndex() const;
    void setSources (int measurementSourceId, int measurementChannel, int referenceSourceId, int referenceChannel);

    int getFFTSize() const;
    void setFFTSize (int size);
    float getDelay() const;   // ms
    void setDelay (float delayMs);
    bool isDelayTracking() const;
    /** Transfer functions only. */
    void setDelayTracking (bool on);
    /** Transfer functions only; a negative value keeps the stored one. */
    void setDelayTrackSensitivity (int sensitivity);
    void setDelayTrackTether (float tether);
    int getDelayTrackSensitivity() const;
    float getDelayTrackTether() const;

    /** Replaces the averaging (ownership passes; null for none). */
    void setAveraging (std::unique_ptr<IAverage> averaging);
    /** 1 without averaging. */
    int getAveragingMenuId() const;
    juce::String getAveragingName() const;

    int getWindowType() const;
    void setWindowType (int type);
    /** dB; a positive value is stored as 0. */
    void setMagnitudeThreshold (float thresholdDb);
    float getMagnitudeThreshold() const;
    /** The non-polar magnitude-averaging flag ("MagAvgPolar" stores its negation); false for
        a spectrum. */
    void setMagAvgPolar (bool nonPolar);
    bool isMagAvgPolar() const;

    int getPeakHoldType() const;
    int getPeakHoldTimeMs() const;
    bool isPeakFromUnaveraged() const;

private:
    int measurementSourceId, referenceSourceId;
    int measurementChannel, referenceChannel;
    int fftSize = 0;
    float delayMs = 0.0f;
    bool delayTracking = false;
    float delayTrackTether = 5.0f;
    int delayTrackSensitivity = 10;
    std::unique_ptr<IAverage> averaging;
    int windowType = 6;   // Hann
    float magnitudeThreshold = 0.0f;
    bool nonPolarAveraging = false;
    int peakHoldType = 0, peakHoldTimeMs = 0;
    bool peakFromUnaveraged = true;
};
