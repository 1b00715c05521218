#pragma once

#include "data/CMeasurement.h"
#include "engine/ILiveAvgContributor.h"
#include "engine/CInput.h"
#include "engine/IDelayListener.h"
#include "engine/IMathModule.h"
#include "engine/ISoundLevel.h"
#include "engine/ISoundLevelListener.h"
#include "dsp/CWeighting.h"
#include "dsp/IAverage.h"

#include <utility>
#include <vector>

/** A measurement fed by input channels: the spectrum of one channel (kind 0) or the transfer
    function between a reference channel and a measurement channel (kind 1).

    Channels are named by source id (the source record's id) and device channel index. The
    measurement keeps its own analysis settings: FFT size (1 is the multi-time window, for
    transfer functions only), averaging, window type, delay and delay tracking, magnitude
    threshold and the polar-averaging choice, and for spectra the peak-hold options.

    Its math module and inputs are made when it is started (CDataMgr::startMeasurement); until
    then (after creation and after a restore) it holds none and does not run. The measurement
    owns its module, its CInput objects and its sound-level meters, but the data manager
    registers the inputs and meters with their devices: it removes a device listener before
    it hands the measurement a replacement or none, so the measurement never deletes an
    object a driver thread may still call. Settings given while a module is installed reach
    the module at once.

    Thread-safe: every operation takes the measurement's lock; a module's setters take the
    module's lock inside it (the module thread never takes the measurement's). */
class CMeasurementLive : public CMeasurement,
                         public ILiveAvgContributor
{
public:
    /** Follows the group in averaging, FFT size and weighting; a transfer function also in
        both smoothings and the magnitude-average type. Reference source and channel are
        unused (0, -1) for a spectrum. */
    CMeasurementLive (int kind, const juce::String& name, int measurementSourceId, int measurementChannel,
                      int referenceSourceId = 0, int referenceChannel = -1);

    ~CMeasurementLive() override;

    /** Whether the math module's thread runs; false without module. */
    bool isRunning() override;
    void setPeakHoldOptions (int type, int holdTimeMs, bool fromUnaveraged) override;
    std::unique_ptr<CMeasurement> clone() const override;
    /** With a module installed, applyWindow. */
    void reapplyWindow() override;

    //==============================================================================
    /** Stops and deletes the old module (its inputs must be unregistered by then), installs
        the new one (null: none) and configures it from this measurement: window, a copy of
        the averaging, FFT size and delay; a transfer function also magnitude threshold,
        delay tracking, tether, sensitivity, polar averaging, both correction curves and the
        delay listeners; a spectrum its measurement-channel correction and peak hold. */
    void setMathModule (std::unique_ptr<IMathModule> module);
    /** The installed module, or null; valid while the measurement keeps it. */
    IMathModule* getMathModule() const;
    //==============================================================================
    // As a contributor of the averages of its tab: rate and bit depth are those its module
    // runs at (0 without a module), so it joins an average once it has been started.
    juce::String getContributorName() const override;
    int getContributorKind() const override;
    int getContributorFFTSize() const override;
    int getContributorSampleRate() const override;
    int getContributorBitDepth() const override;
    float getContributorCalibrationOffset() const override;
    IMathModule* getContributorModule() override;

    /** The module's window: Hann (6) when the measurement has a banding, else its own type. */
    void applyWindow();

    /** The inputs that feed the module, with their device-listener ids (-1 when none). Setting
        one deletes the old input: unregister it from its device first. */
    CInput* getMeasurementInput (int& listenerId) const;
    void setMeasurementInput (std::unique_ptr<CInput> input, int listenerId);
    CInput* getReferenceInput (int& listenerId) const;
    void setReferenceInput (std::unique_ptr<CInput> input, int listenerId);

    /** The sound-level meter of the measurement side (true) or the reference side, with its
        device-listener id. Setting one stops and deletes the old meter (unregister it first)
        and hands the new one every level listener. */
    ISoundLevel* getSoundLevelMeter (bool measurementSide, int& listenerId, juce::String& deviceName) const;
    void setSoundLevelMeter (std::unique_ptr<ISoundLevel> meter, bool measurementSide);
    /** Where the data manager registered that side's meter (-1 and empty: nowhere). */
    void setSoundLevelRegistration (bool measurementSide, int listenerId, const juce::String& deviceName);
    void addLevelListener (ISoundLevelListener* listener);
    void removeLevelListener (ISoundLevelListener* listener);

    /** Delay listeners, handed to a transfer-function module. */
    void addListener (IDelayListener* listener);
    void removeListener (IDelayListener* listener);
    /** Whether the listener is on the delay list or the level list (owners check that their
        removal took). */
    bool hasListener (const IDelayListener* listener) const;
    bool hasLevelListener (const ISoundLevelListener* listener) const;

    /** Copies of the curve for the chosen sides (null clears them); the module gets copies
        (a spectrum module only the measurement side's). */
    void setMicCorrection (const CWeighting* curve, bool measurementSide, bool referenceSide);
    /** The measurement-side (true) or reference-side correction curve's name; empty without. */
    juce::String getMicCorrectionName (bool measurementSide) const;

    int getMeasurementSourceId() const;
    int getReferenceSourceId() const;
    void setSources (int measurementSourceId, int measurementChannel, int referenceSourceId, int referenceChannel);

    //==============================================================================
    // A remote-fed measurement answers these from its peer instead.

    /** Device channel indices. */
    virtual int getMeasurementChannelIndex() const;
    virtual int getReferenceChannelIndex() const;
    /** Read from the source records by source id; empty when the source is gone. */
    virtual juce::String getMeasurementDeviceName() const;
    virtual juce::String getMeasurementSourceName() const;
    virtual juce::String getMeasurementChannelName() const;
    virtual juce::String getReferenceChannelName() const;
    /** ms; the module's current delay when one is installed (the stored value follows it). */
    virtual float getDelay() const;
    virtual bool isDelayTracking() const;
    /** The module's when one is installed; 1 (and empty) without averaging. */
    virtual int getAveragingMenuId() const;
    virtual juce::String getAveragingName() const;
    /** Replaces the averaging (ownership passes; null for none); the module gets a copy. */
    virtual void setAveraging (std::unique_ptr<IAverage> averaging);
    /** ms; the module resets and tells its delay listeners, or without one the listeners are
        told directly. */
    virtual void setDelay (float delayMs);
    /** Transfer functions only. */
    virtual void setDelayTracking (bool on);

    /** A remote-fed measurement runs on its server: the data manager asks it to start or stop
        there instead of opening inputs. The request is sent later, off the caller's thread;
        what goes wrong is reported then. A local measurement does nothing (false). */
    virtual bool startRemote() { return false; }
    virtual bool stopRemote() { return false; }

    /** The measurement source's format (0 when it is gone) and the reference side's device
        and source names (empty when gone). */
    int getSourceSampleRate() const;
    int getSourceBitDepth() const;
    juce::String getReferenceDeviceName() const;
    juce::String getReferenceSourceName() const;

    int getFFTSize() const;
    void setFFTSize (int size);
    /** Transfer functions only; a negative value keeps the stored one. */
    void setDelayTrackSensitivity (int sensitivity);
    void setDelayTrackTether (float tether);
    int getDelayTrackSensitivity() const;
    float getDelayTrackTether() const;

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
    /** Under the lock: every setting of the measurement into the installed module. */
    void configureModule();
    /** The source id and device channel index of one side. */
    std::pair<int, int> getChannelOf (bool measurementSide) const;

    int measurementSourceId, referenceSourceId;
    int measurementChannel, referenceChannel;
    int fftSize = 0;
    mutable float delayMs = 0.0f;   // follows the module's while one is installed
    bool delayTracking = false;
    float delayTrackTether = 5.0f;
    int delayTrackSensitivity = 10;
    std::unique_ptr<IAverage> averaging;
    int windowType = 6;   // Hann
    float magnitudeThreshold = 0.0f;
    bool nonPolarAveraging = false;
    int peakHoldType = 0, peakHoldTimeMs = 0;
    bool peakFromUnaveraged = true;
    std::unique_ptr<CWeighting> measurementCorrection, referenceCorrection;
    std::vector<IDelayListener*> delayListeners;
    std::vector<ISoundLevelListener*> levelListeners;

    // Declared last: deleted first, before the settings the module was given.
    std::unique_ptr<IMathModule> mathModule;
    std::unique_ptr<CInput> measurementInput, referenceInput;
    int measurementInputId = -1, referenceInputId = -1;
    std::unique_ptr<ISoundLevel> measurementMeter, referenceMeter;
    int measurementMeterId = -1, referenceMeterId = -1;
    juce::String measurementMeterDevice, referenceMeterDevice;
};
