#pragma once

#include "dsp/IBanding.h"
#include "dsp/ISmoothing.h"
#include "dsp/IWeighting.h"
#include "traces/ITrace.h"

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <vector>

/** Base of a measurement: one named analysis inside a tab, known everywhere by its
    measurement id ("1:Spectrum", made by CDataMgr::makeMeasurementId).

    Kinds: 0 spectrum and 1 transfer function (live measurements, CMeasurementLive, fed by
    input channels), 2 spectrum average and 3 transfer-function average (CMeasurementAvg, live
    averages of other members). A tab keeps kinds 0 and 2 in its spectrum family and 1 and 3
    in its transfer-function family (MeasurementList).

    The base holds what every kind has: the identity, the display settings (colour, inverted,
    dB offset, preferred plot), its own copies of banding, smoothing and weighting, and the
    follows-group flags: a set bit means that setting follows the tab's (and so the global)
    value, a cleared bit that the measurement keeps its own (bits below).

    Thread-safe: every operation takes the measurement's lock, which callers reach after the
    data manager's, the tab's and the member list's. */
class CMeasurement
{
public:
    enum Kind : int
    {
        spectrum = 0,
        transferFunction = 1,
        spectrumAverage = 2,
        transferFunctionAverage = 3,
        impulse = 4   // occurs only in ids
    };

    /** The follows-group bits; stored as the decimal "TrackGroup". */
    enum FollowsBit : int
    {
        followsAveraging = 0,
        followsFFTSize = 1,
        followsPhaseSmoothing = 2,
        followsMagnitudeSmoothing = 3,
        followsWeighting = 4,
        followsMagAvgType = 5
    };

    static constexpr juce::uint32 defaultColour = 0xFFADFF2F;

    CMeasurement (const juce::String& measurementId, const juce::String& measurementName, int measurementKind);
    virtual ~CMeasurement() = default;

    //==============================================================================
    /** dB; an average reports its live average's. */
    virtual float getCalibrationOffset() const;
    /** A live measurement: whether its math module runs; an average: whether it is active. */
    virtual bool isRunning() = 0;
    /** Spectrum measurements keep and pass on peak-hold settings; others ignore them. */
    virtual void setPeakHoldOptions (int type, int holdTimeMs, bool fromUnaveraged);
    /** A copy without id (the creator gives one), module, inputs or traces; may be null. */
    virtual std::unique_ptr<CMeasurement> clone() const = 0;
    /** Live measurements with a module re-apply their window; nothing here. */
    virtual void reapplyWindow() {}

    //==============================================================================
    juce::String getId() const;
    /** The creator gives the id (clones come without one). */
    void setId (const juce::String& newId);
    juce::String getName() const;
    void setName (const juce::String& newName);
    juce::String getDescription() const;
    void setDescription (const juce::String& text);
    int getKind() const;

    juce::Colour getColour() const;
    void setColour (juce::Colour colour);
    bool isInverted() const;
    void setInverted (bool inverted);
    float getDbOffset() const;
    int getPreferredPlot() const;
    void setPreferredPlot (int plot);
    /** Spectrum kind only; dB. */
    void setCalibrationOffset (float offsetDb);

    /** Each replaces the measurement's own copy (ownership passes; null for none). */
    void setBanding (std::unique_ptr<IBanding> banding);
    void setSmoothing (bool magnitude, std::unique_ptr<ISmoothing> smoothing);
    void setWeighting (std::unique_ptr<IWeighting> weighting);
    /** The banding's index; 1 without banding. */
    int getBandingIndex() const;
    /** The smoothing's menu id; 1 without smoothing. */
    int getSmoothingMenuId (bool magnitude) const;
    /** Empty without weighting. */
    juce::String getWeightingName() const;

    bool followsGlobal (int bit) const;
    void setFollowsGlobal (int bit, bool follows);
    /** The follows-group bits as one number (the "TrackGroup" text is its decimal form). */
    juce::BigInteger getFollowsBits() const;
    /** The bits as an unsigned decimal number, "0" for none: the stored "TrackGroup". */
    juce::String getFollowsGlobalText() const;
    void setFollowsBits (const juce::BigInteger& bits);

    bool isRemoteFed() const noexcept { return remoteFed; }

    /** Kinds 0 and 1: measurements fed by input channels. */
    static bool isLiveKind (int kind) noexcept { return kind == spectrum || kind == transferFunction; }
    /** Kinds 0 and 2: the spectrum family of a tab. */
    static bool isSpectrumFamily (int kind) noexcept { return kind == spectrum || kind == spectrumAverage; }
    /** Kinds 1 and 3: the transfer-function family of a tab. */
    static bool isTransferFunctionFamily (int kind) noexcept { return kind == transferFunction || kind == transferFunctionAverage; }

protected:
    /** Copies the display settings, flags and setting objects into a clone. */
    void copyCommonInto (CMeasurement& other) const;

    mutable juce::CriticalSection lock;
    float calibrationOffset = 0.0f;
    bool remoteFed = false;

private:
    juce::String id;
    juce::String name;
    juce::String description;
    const int kind;
    juce::Colour colour { defaultColour };
    juce::BigInteger followsBits;
    std::unique_ptr<IBanding> banding;
    std::unique_ptr<ISmoothing> magnitudeSmoothing, phaseSmoothing;
    std::unique_ptr<IWeighting> weighting;
    // The traces may change these (a dragged offset, a plot choice): refreshed from the first.
    mutable bool inverted = false;
    mutable float dbOffset = 0.0f;
    mutable int preferredPlot = 0;

    //==============================================================================
    // The measurement's live traces, shared with the graphs that show them; the first is
    // its live trace. The display settings and setting objects above are pushed into them.
public:
    /** Gives the trace copies of the measurement's settings (banding for spectrum kinds,
        both smoothings for transfer-function kinds, the weighting for all) and its colour,
        inverted flag, dB and calibration offsets and preferred plot (at least 1), then
        appends it. Null is ignored. */
    void addTrace (std::shared_ptr<ITrace> trace);
    /** Ids compared ignoring case; null for an empty id or none. */
    std::shared_ptr<ITrace> findTrace (const juce::String& traceId) const;
    /** The first trace; null without. */
    std::shared_ptr<ITrace> getFirstTrace() const;
    juce::StringArray getTraceIds() const;
    /** The id of the first trace; empty without. */
    juce::String getTraceId() const;
    /** Takes the dB offset, inverted flag and preferred plot back from the first trace, then
        drops every trace. */
    void clearTraces();
    /** Transfer functions: the smoothing name held by that trace; empty otherwise. */
    juce::String getSmoothingName (const juce::String& traceId, bool magnitude) const;
    /** The trace's shown flag; true when there is no such trace. */
    bool isTraceShown (const juce::String& traceId) const;

private:
    /** Under the lock: the first trace's display settings back into the measurement. */
    void refreshFromFirstTrace() const;
    template <typename Action>
    void forEachTrace (Action&& action) const;

    std::vector<std::shared_ptr<ITrace>> traces;

    JUCE_DECLARE_NON_COPYABLE (CMeasurement)
};
