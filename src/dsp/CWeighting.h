#pragma once

#include "dsp/DspKit.h"
#include "dsp/ICurveSource.h"
#include "dsp/IWeighting.h"


/** A weighting given by (frequency, dB) points: a microphone correction or a custom curve,
    read from a curve file or set directly. The curve is laid onto the prepared axis by cubic
    Hermite interpolation; bins outside the curve's points stay at 0 dB. Every operation takes
    the object's lock. */
class CWeighting : public IWeighting
{
public:
    CWeighting() = default;

    /** Replaces the points (ascending frequencies) and the name; false (unchanged) for null
        arrays, fewer than 4 points or an empty name. The prepared table is not touched. */
    bool setCurve (const juce::String& curveName, const float* frequencies, const double* valuesDb, int count);

    /** Reads a curve file: one "frequency<tab or comma>dB" point per line; empty lines, lines
        beginning with ";" or "*" and "Sensitivity:" headers (any case) are skipped; negative
        and repeated frequencies are dropped; the points are sorted. Numbers use a dot whatever
        the locale; CRLF and LF both work. False when the file cannot be read or gives fewer
        than 4 points (the previous curve stays). */
    bool loadFromFile (const juce::String& curveName, const juce::String& path);

    /** Takes the curve from a trace: a spectrum's frequencies and levels in dB, a transfer
        function's frequencies and magnitudes in dB (bins without a value left out); an empty
        name becomes the trace's name. False (unchanged) for another kind of trace, a trace
        without data or fewer than 4 usable bins. */
    bool fromTrace (const juce::String& curveName, ICurveSource& trace);

    juce::String getName() const;
    int getCurveCount() const;

    std::unique_ptr<IWeighting> clone() const override;
    bool applyToArray (double* values, int count) override;
    bool applyAtBin (double& value, int bin) override;
    bool prepareForFrequencies (const float* frequencies, int count) override;
    bool isPrepared() const override;
    void setInverted (bool shouldInvert) override;
    void setLinear (bool linear) override;

    /** The prepared value of a bin (dB, or a power ratio in linear mode); 0 when unprepared. */
    double getTableValue (int bin) const;

protected:
    /** Fills table[0 .. count) in dB for the prepared axis; false when the curve is unusable. */
    virtual bool computeTable (const float* frequencies, double* table, int count) const;
    void copyStateTo (CWeighting& other) const;

    mutable juce::CriticalSection lock;

private:
    void alignInversion();

    vantor::kit::AlignedArray<float> curveFrequencies;
    vantor::kit::AlignedArray<double> curveValues;
    int curveCount = 0;
    vantor::kit::AlignedArray<float> tableFrequencies;
    vantor::kit::AlignedArray<double> table;
    int tableCount = 0;
    bool linear = false, tableInverted = false;
};

/** The A, B and C frequency weightings from their analytic functions (IEC 61672-1 for A and
    C, the classic B), normalised to 0 dB at 1 kHz. */
class CWeightingA : public CWeighting
{
public:
    CWeightingA();
    std::unique_ptr<IWeighting> clone() const override;
    /** The weighting's amplitude ratio at f Hz. */
    static double response (float f);

protected:
    bool computeTable (const float* frequencies, double* table, int count) const override;
};

class CWeightingB : public CWeighting
{
public:
    CWeightingB();
    std::unique_ptr<IWeighting> clone() const override;
    static double response (float f);

protected:
    bool computeTable (const float* frequencies, double* table, int count) const override;
};

class CWeightingC : public CWeighting
{
public:
    CWeightingC();
    std::unique_ptr<IWeighting> clone() const override;
    static double response (float f);

protected:
    bool computeTable (const float* frequencies, double* table, int count) const override;
};
