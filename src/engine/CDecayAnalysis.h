#pragma once

#include "engine/CImpulseAnalysisDataSet.h"

/** The room-acoustics metrics of one impulse data set (the broadband impulse or a band-filtered
    copy) after the decay-curve method of ISO 3382-1, with this program's own choices: two-point
    slopes instead of regression lines, and its own marker search with fall-backs.

    analyseDecay() runs the whole chain on a set: the truncation point (where the decay meets the
    noise), the backward-integrated (Schroeder) decay curve in dB, the markers (start at the
    impulse's peak, the -10 dB and -5 dB points, the end point 30, 20 or 10 dB below the -5 dB
    point), the noise level, RT60 (T30, T20 or T10 by the end point found), EDT, D/R and the
    clarity C10, C35, C50 and C80. The marker setters let a user move a marker and recompute what
    depends on it. computeAlcons() and computeBassRatio() give the figures across bands.

    A figure that cannot be computed is 0 (RT60, EDT, D/R, no %ALcons or bass ratio) or an invalid
    clarity entry; no result is ever infinite or NaN. Cost: a few passes over the impulse per set;
    one scratch array of the impulse length for the truncation search, kept per thread. Not
    locked: the impulse analysis calls it under its result lock. */
class CDecayAnalysis
{
public:
    /** The direct-sound window of %ALcons (ms) until one is set: the program's default for
        the user's "AlCons" setting, so that an analysis whose owner keeps the default needs
        no call. */
    static constexpr int defaultDirectWindowMs = 10;

    explicit CDecayAnalysis (float sampleRate = 48000.0f, int directWindowMs = defaultDirectWindowMs);

    void setSampleRate (float rate) noexcept { sampleRate = rate; }
    float getSampleRate() const noexcept { return sampleRate; }
    /** The direct-sound window of %ALcons in milliseconds. */
    void setDirectWindow (int ms) noexcept { directWindowMs = ms; }
    int getDirectWindow() const noexcept { return directWindowMs; }

    /** Which analysis-wide figures a marker change makes stale. */
    struct FollowUp
    {
        bool alcons = false, bassRatio = false;
    };

    /** Fills the set's decay curve and metrics. The curve length is curveLength when given
        (> 0), else that of the set's present curve, else the truncation point. False when the
        set has no impulse or the curve cannot be made. */
    bool analyseDecay (CImpulseAnalysisDataSet& set, int curveLength = 0) const;

    /** The markers and the noise level of a set with a decay curve; keepStart keeps the start
        marker when it lies inside the curve. When no usable decay is found (no -5 dB point, or
        no end point 10 dB or more below it within 85 % of the curve) the curve is set to -12 dB,
        the markers to 20, 40, 60 and 80 % of it at -12 dB, the noise level to -12 dB, and the
        result is false. */
    bool findDecayMarkers (CImpulseAnalysisDataSet& set, bool keepStart) const;

    /** RT60 and its slope from the -5 dB point to the end point. */
    void computeRt60 (CImpulseAnalysisDataSet& set) const;
    /** EDT from the start to the -10 dB point. */
    void computeEdt (CImpulseAnalysisDataSet& set) const;
    /** D/R = 10 log10 (D / (T - D)) over the impulse from the start to the curve length: D up to
        the -10 dB point, T the whole range; 0 (no result) when the -10 dB point does not lie
        after the start. */
    void computeDirectToReverberant (CImpulseAnalysisDataSet& set) const;
    /** C10, C35, C50, C80: early (start to start + window) against late energy up to the curve
        length; a window longer than that stays invalid. */
    void computeClarity (CImpulseAnalysisDataSet& set) const;

    /** Marker setters: each takes a level (dB) and an index (clamped into the impulse) and does
        nothing without an impulse or a decay curve. The start recomputes the later markers,
        EDT, D/R, clarity and RT60; the -10 dB point EDT and D/R; the -5 dB and end points RT60;
        the curve length (with the noise level) the whole analysis. */
    FollowUp setStartMarker (double level, int index, CImpulseAnalysisDataSet& set) const;
    FollowUp setMinus10Marker (double level, int index, CImpulseAnalysisDataSet& set) const;
    FollowUp setMinus5Marker (double level, int index, CImpulseAnalysisDataSet& set) const;
    FollowUp setEndMarker (double level, int index, CImpulseAnalysisDataSet& set) const;
    FollowUp setCurveLength (double noiseLevel, int length, CImpulseAnalysisDataSet& set) const;

    /** %ALcons and the second articulation-loss figure (both 0..100) of the 2000 Hz octave band. */
    struct Alcons
    {
        double alcons = 0.0, second = 0.0;
    };
    /** Analyses the band first when it has no curve. False (no result) without an impulse, with
        a silent band, or when its RT60 is not positive. */
    bool computeAlcons (CImpulseAnalysisDataSet& band2000, Alcons& result) const;

    struct BassRatio
    {
        double ratio = 0.0, low = 0.0, mid = 0.0;   // low and mid reverberation times in s
    };
    /** low = (RT125 + RT250) / 2, mid = (RT500 + RT1000) / 2, ratio = low / mid; false (no
        result) when any of the four has no result (not positive). */
    static bool computeBassRatio (double rt125, double rt250, double rt500, double rt1000, BassRatio& result);

    /** The truncation point: from the end backwards, the first sample whose forward-smoothed
        energy (47 ms) is at least four times the backward-smoothed energy (470 ms, starting from
        the mean of the last 10 %); 90 % of the length when there is none. */
    static int findTruncation (const double* impulse, int n, float sampleRate);
    /** The backward integral of impulse^2 over the first m samples in dB, shifted so that it
        meets the level of the impulse's absolute peak (at the peak when the peak lies inside the
        curve, else at the curve's maximum). Needs 1 <= m <= n. */
    static bool schroederCurve (double* curve, int m, const double* impulse, int n);
    /** The first index after from whose level is at least dB below curve[from]; 0 when none. */
    static int findDrop (const double* curve, int m, int from, double dB);
    /** 60 dB over the slope from (i1, level1) to (i2, level2): true with the time (s) and slope
        (dB/s) when i2 lies after i1 and the level falls; else both 0. */
    bool decayTime (int i1, int i2, double level1, double level2, double& seconds, double& slope) const;

private:
    static FollowUp followUpOf (const CImpulseAnalysisDataSet& set);
    static bool hasCurve (const CImpulseAnalysisDataSet& set);
    /** Moves one marker (index clamped into the impulse); false without impulse or curve. */
    static bool placeMarker (CImpulseAnalysisDataSet& set, int& index, double& level, int newIndex, double newLevel);

    float sampleRate;
    int directWindowMs;
};
