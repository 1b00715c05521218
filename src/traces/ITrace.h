#pragma once

#include "dsp/ICurveSource.h"
#include "traces/CColorF.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

class IWeighting;

/** One set of curves that a graph draws and that can be stored: the spectrum of an input
    (CTraceSpectrum), the transfer function between two inputs (CTraceResponse), and the
    live-average and impulse traces built on them.

    A live trace is bound to a running math module: it owns no data, and update() takes the
    module's newest published data set and keeps it until the next update. It listens to its
    module and forgets it when the module goes away, then keeps answering from the last data
    set. A stored trace (a captured copy, or one read from a file) holds a data set that
    nobody changes.

    Traces are shared through std::shared_ptr: the measurement keeps its live traces, the data
    manager its stored ones, graphs the ones they draw. The data are read through the kind-free
    operations below by a data kind (DataKind); the arrays handed out belong to the trace and
    stay valid only until the next data call on the same trace.

    Thread-safe: every operation holds the trace's (re-entrant) lock for its whole run; update
    takes the module's lock inside it (trace before module). Costs are those of the concrete
    class: the arrays are reused while the bin count stays the same. */
class ITrace : public ICurveSource
{
public:
    /** The kind flag, one bit per trace class. */
    enum KindFlag : int
    {
        spectrumKind = 1,
        responseKind = 2,
        liveAvgSpectrumKind = 4,
        liveAvgResponseKind = 8,
        impulseKind = 16
    };

    enum Origin : int
    {
        notBound = 0,
        live = 1,       // bound to a math module or a live average
        copied = 2,     // made by assignFrom from another trace
        loaded = 3      // read from a trace file or a legacy reference file
    };

    /** What getPlotData, getArray, getXValue and getValue are asked for. */
    enum DataKind : int
    {
        levelData = 0,                   // spectrum level, dB
        peakData = 1,                    // spectrum peak hold, dB
        magnitudeData = 2,               // transfer-function magnitude, dB
        phaseData = 3,                   // degrees, wrapped to +-180
        unwrappedPhaseData = 4,          // degrees
        groupDelayData = 5,              // ms
        coherenceData = 6,               // 0..1
        windowedMagnitudeData = 7,       // of the time-windowed transfer function
        windowedPhaseData = 8,
        windowedUnwrappedPhaseData = 9,
        noData = 10,
        liveImpulseData = 11,
        impulseData = 12,
        impulseAuxData = 13
    };

    ITrace();
    virtual ~ITrace() = default;

    //==============================================================================
    /** A live trace fetches its source's newest data set; a stored trace does nothing. */
    virtual void update() = 0;
    /** The time stamp (ms since 1970) of the data behind the last array computed for that kind. */
    virtual juce::int64 getDataTime (int kind);
    /** A number that moves whenever what getPlotData, getArray or a blanking mask answers may
        have changed (new data, another weighting, smoothing or blanking), unique across all
        traces: a graph keeps what it made from a trace's arrays while the number stays. 0 when
        the class cannot tell (nothing is kept). */
    virtual juce::uint64 getPlotStamp();
    /** Bins of the current data; 0 without data. */
    virtual int getNumBins() = 0;
    /** The y values of that kind (count receives their number), averaged unless raw or none;
        null and 0 for a kind the class does not answer or without data. */
    virtual const double* getPlotData (int kind, int& count, bool raw) = 0;
    /** The x values of that kind (Hz, or ms for impulse kinds); null and 0 when not available. */
    virtual const float* getArray (int kind, int& count) = 0;
    /** getPlotData's values in single precision, as graphs draw them (a plot's y is a float, so
        nothing drawn changes): half the bytes for a graph to read every frame of a live curve.
        Null and 0 where getPlotData answers none. This class converts getPlotData's values
        once per plot stamp (every call when the stamp is 0); a class that holds its curves in
        single precision answers them itself. */
    virtual const float* getDisplayData (int kind, int& count, bool raw);
    /** The delay (ms) carried by the data set. */
    virtual double getDelay();
    /** Writes the trace file (under the trace lock); false, with an old file left as it was,
        on any failure. Sets the file path on success. */
    virtual bool saveToFile (const juce::String& path) = 0;
    /** True only for traces fed by a remote peer. */
    virtual bool isRemote();
    /** True when the data behind that kind are averaged, so that the instantaneous data can be
        drawn too (raw = true). */
    virtual bool hasData (int kind) = 0;
    /** The x value at index; 0 outside. */
    virtual double getXValue (int kind, int index) = 0;
    /** The y value at index; 0 outside. */
    virtual double getValue (int kind, int index, bool raw) = 0;
    virtual int getBitDepth() = 0;
    virtual float getSampleRate() = 0;
    /** The FFT size as the user sees it ("16k", "MTW", "FPPO24"). */
    virtual juce::String getFFTLabel() = 0;
    virtual int getFFTSize() = 0;
    /** Every trace answers true. */
    virtual bool getFlag();
    /** Every trace answers an empty text. */
    virtual juce::String getExtraText();
    /** Takes ownership of the weighting (null: none); the previous one is deleted. */
    virtual void setWeighting (std::unique_ptr<IWeighting> weighting) = 0;
    /** Empty without weighting. */
    virtual juce::String getWeightingName() = 0;
    /** The stored averaging form (-1 for none); live transfer functions answer their module's. */
    virtual int getAveragingForm();
    /** A stored copy that keeps this trace's id; null for a trace that cannot be copied. */
    virtual std::unique_ptr<ITrace> clone() = 0;

    //==============================================================================
    bool isShown() const;
    void setShown (bool shown);
    bool isInverted() const;
    void setInverted (bool inverted);
    float getDbOffset() const;
    void setDbOffset (float offsetDb);
    float getCalibrationOffset() const;
    void setCalibrationOffset (float offsetDb);
    CColorF getColour() const;
    void setColour (const CColorF& colour);
    int getKind() const;
    void setKind (int kindFlag);
    /** Kinds 2 and 8: a transfer function or its live average. */
    bool isTransferFunctionKind() const { return isResponseFamily (getKind()); }
    int getOrigin() const;
    void setOrigin (int origin);

    juce::String getFilePath() const;
    void setFilePath (const juce::String& path);
    juce::String getName() const;
    /** The trace's name. */
    juce::String getCurveSourceName() const override;
    /** No curve here: the spectrum and transfer-function traces give theirs. */
    bool getCurvePoints (std::vector<float>& frequencies, std::vector<double>& valuesDb) override;
    void setName (const juce::String& name);
    juce::String getGroupName() const;
    void setGroupName (const juce::String& name);
    juce::String getMeasurementName() const;
    void setMeasurementName (const juce::String& name);
    juce::String getComment() const;
    void setComment (const juce::String& comment);
    juce::String getId() const;
    void setId (const juce::String& traceId);
    juce::String getGroupReference() const;
    void setGroupReference (const juce::String& reference);
    juce::String getMeasurementSourceName() const;
    void setMeasurementSourceName (const juce::String& name);
    juce::String getReferenceSourceName() const;
    void setReferenceSourceName (const juce::String& name);
    juce::String getMeasurementDeviceName() const;
    void setMeasurementDeviceName (const juce::String& name);
    juce::String getReferenceDeviceName() const;
    void setReferenceDeviceName (const juce::String& name);
    juce::String getMeasurementChannelName() const;
    void setMeasurementChannelName (const juce::String& name);
    juce::String getReferenceChannelName() const;
    void setReferenceChannelName (const juce::String& name);

    /** dB. */
    float getMagnitudeThreshold() const;
    void setMagnitudeThreshold (float thresholdDb);
    /** Milliseconds since 1970. */
    juce::int64 getCreationTime() const;
    void setCreationTime (juce::int64 ms);
    void setAveragingForm (int form);
    /** Which of several plots of the same kind shows the trace; at least 1. */
    int getPreferredPlot() const;
    void setPreferredPlot (int plot);
    bool isLegacy() const;
    void setLegacy (bool legacy);

    /** True for kinds 1 and 4, the spectrum family. */
    static bool isSpectrumFamily (int kindFlag) noexcept { return kindFlag == spectrumKind || kindFlag == liveAvgSpectrumKind; }
    /** True for kinds 2 and 8, the transfer-function family. */
    static bool isResponseFamily (int kindFlag) noexcept { return kindFlag == responseKind || kindFlag == liveAvgResponseKind; }

protected:
    /** A plot stamp no trace has had before. Any thread. */
    static juce::uint64 newPlotStamp();

    /** What every copy takes over: the display settings, kind, origin, path, names, group
        reference, sources, devices, channels, threshold, creation time, legacy flag, averaging
        form and preferred plot; not the comment nor the id (a copy gets its own). Takes both
        locks, this trace's first. */
    void copyCommonFrom (const ITrace& other);

    mutable juce::CriticalSection lock;
    int averagingForm = -1;

private:
    bool shown = true;
    bool inverted = false;
    float dbOffset = 0.0f;
    float calibrationOffset = 0.0f;
    CColorF colour;
    int kind = spectrumKind;
    int origin = notBound;
    juce::String filePath, name, groupName, measurementName, comment, id, groupReference;
    juce::String measurementSource, referenceSource, measurementDevice, referenceDevice;
    juce::String measurementChannel, referenceChannel;
    float magnitudeThreshold = 0.0f;
    juce::int64 creationTime;
    int preferredPlot = 1;
    bool legacy = false;

    /** A single-precision copy of one kind's plot data and what it was made from. */
    struct DisplayCopy
    {
        int kind = noData;
        bool raw = false;
        juce::uint64 stamp = 0;
        const double* source = nullptr;
        std::vector<float> values;
    };
    std::vector<DisplayCopy> displayCopies;

    JUCE_DECLARE_NON_COPYABLE (ITrace)
};
