#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** The result record of one analysed impulse: the broadband impulse or one band-filtered copy,
    with its decay curve, energy-time curve, peak, decay markers and room metrics.

    The impulse analysis owns a list of them (the broadband set first) and fills them through
    CDecayAnalysis; a copy carries the results but none of the arrays (the "All Bands" dialog
    works on such copies). No lock of its own: every access goes through the analysis's result
    lock. Metrics that could not be computed are 0 (RT60, EDT, D/R) or an invalid clarity entry. */
class CImpulseAnalysisDataSet
{
public:
    /** One clarity figure: C10, C35, C50 or C80 in dB. */
    struct Clarity
    {
        bool valid = false;
        float windowMs = 0.0f;
        double value = 0.0;
    };

    /** Everything zero or empty. */
    explicit CImpulseAnalysisDataSet (const juce::String& key = {});
    /** The key, band, peak, markers, levels, metrics and clarity of other, none of its arrays. */
    CImpulseAnalysisDataSet (const CImpulseAnalysisDataSet& other);
    CImpulseAnalysisDataSet& operator= (const CImpulseAnalysisDataSet&) = delete;

    /** The impulse array when it already has n samples; otherwise it is freed and, when n > 0 and
        no energy-time curve of another length exists, n zeroed samples are made. Null (length 0)
        when nothing is made or memory ran out. */
    double* ensureImpulse (int n);
    /** The decay curve, made afresh (zeroed) when missing or of another length; null for n <= 0
        or when memory ran out. */
    double* ensureDecayCurve (int n);
    /** Like ensureImpulse, with the impulse's length as the constraint. */
    double* ensureEnergyTimeCurve (int n);
    void clearDecay();
    void clearArrays();

    double* getImpulse() noexcept { return impulse.empty() ? nullptr : impulse.data(); }
    const double* getImpulse() const noexcept { return impulse.empty() ? nullptr : impulse.data(); }
    int getImpulseLength() const noexcept { return (int) impulse.size(); }
    double* getDecayCurve() noexcept { return decayCurve.empty() ? nullptr : decayCurve.data(); }
    const double* getDecayCurve() const noexcept { return decayCurve.empty() ? nullptr : decayCurve.data(); }
    int getDecayCurveLength() const noexcept { return (int) decayCurve.size(); }
    double* getEnergyTimeCurve() noexcept { return energyTimeCurve.empty() ? nullptr : energyTimeCurve.data(); }
    const double* getEnergyTimeCurve() const noexcept { return energyTimeCurve.empty() ? nullptr : energyTimeCurve.data(); }
    int getEnergyTimeCurveLength() const noexcept { return (int) energyTimeCurve.size(); }

    /** Fills tag and centre; true when the set is a band (both non-zero). */
    bool getBand (int& bandTag, float& bandCentre) const noexcept;
    /** Whether a usable decay was found: its markers give a positive RT60. */
    bool hasDecay() const noexcept { return rt60 > 0.0; }
    /** The value of the first clarity entry of that window, or 0. */
    double getClarity (float windowMs) const noexcept;
    /** The octave band at 2000 Hz, on which %ALcons is computed. */
    bool isAlconsBand() const noexcept;
    /** An octave band at 125, 250, 500 or 1000 Hz, whose RT60 enter the bass ratio. */
    bool isBassRatioBand() const noexcept;

    juce::String key;
    int tag = 0;                    // 1 octave, 3 third-octave, 0 broadband
    float centre = 0.0f;            // nominal band centre (Hz)
    float lower = 0.0f, exactCentre = 0.0f, upper = 0.0f;

    int peakIndex = 0;
    double peakLevel = 0.0;         // dB
    float peakTime = 0.0f;          // ms

    // Decay markers (sample indices) with their levels (dB), and the truncation point.
    int startIndex = 0, curveLength = 0, minus10Index = 0, minus5Index = 0, endIndex = 0;
    double startLevel = 0.0, noiseLevel = 0.0, minus10Level = 0.0, minus5Level = 0.0, endLevel = 0.0;

    double rt60 = 0.0;                  // s
    double rt60Slope = 0.0;             // dB/s
    double directToReverberant = 0.0;   // dB
    double edt = 0.0;                   // s
    std::vector<Clarity> clarity;

private:
    static double* ensure (std::vector<double>& array, int n, const std::vector<double>& constraint);

    std::vector<double> impulse, decayCurve, energyTimeCurve;
};
