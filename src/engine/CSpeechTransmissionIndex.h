#pragma once

#include "engine/CImpulseBandFilters.h"
#include "dsp/DspKit.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

/** One octave band's share of the speech transmission index. */
struct StiBandRecord
{
    double modulation = 0.0;    // mean modulation transfer value m of the band
    std::vector<double> modulations;   // m (F) at each of the band's modulation frequencies
    double mti = 0.0;           // modulation transfer index after the corrections
    float level = 0.0f;         // the band's level on the filtered impulse (dB)
    float noise = 0.0f;         // background noise level for the band (dB)
    float correction = 0.0f;    // level correction for the band (dB)
    float centre = 0.0f;        // Hz
};

/** The speech transmission index of an impulse response by the indirect method of
    IEC 60268-16:2011: per octave band (125 Hz to 8 kHz) the modulation transfer function from
    the squared band-filtered impulse, STI from the 14 modulation frequencies 0.63 to 12.5 Hz,
    STIPA from the two STIPA frequencies of each band, the Common Intelligibility Scale, and,
    with the speech-level switch on, corrections for background noise, level-dependent auditory
    masking and the reception threshold. Male weighting: alpha 0.085, 0.127, 0.230, 0.233, 0.309,
    0.224, 0.173 and redundancy beta 0.085, 0.078, 0.065, 0.011, 0.047, 0.095.

    As the standard has it, each modulation frequency's m becomes a transmission index
    (SNR = 10 log10 (m / (1 - m)) within +-15 dB, TI = (SNR + 15) / 30) and a band's modulation
    transfer index is the mean of those; the mean of m is kept in the records for display.

    Use: computeStiBands() on the broadband impulse (rates above 40 kHz) with the analysis's
    band filters, then read STI, STIPA, CIS and the two record lists. The noise and level
    corrections (setStiCorrections) and the speech level (setSpeechLevel) come from the STI
    detail dialog and take effect through computeSti(). Not locked: the impulse analysis calls it
    under its result lock.

    Cost: the analysis runs on 2^k samples (the shortest length whose spectral spacing is
    0.63 Hz or finer: 131072 at 48 kHz); per band one filter run and one pass per sample over
    its 16 modulation frequencies; two buffers of that length, made on first use and kept while
    the length stays. */
class CSpeechTransmissionIndex
{
public:
    static constexpr int bandCount = 7;

    CSpeechTransmissionIndex();
    ~CSpeechTransmissionIndex();

    /** Clears the results, then builds both record lists from the impulse and, when the 8 kHz
        band gave a record, runs computeSti. Nothing more for a rate of 40 kHz or less, no
        impulse, or when an allocation fails. True when computeSti ran. */
    bool computeStiBands (const double* impulse, int n, float sampleRate, CImpulseBandFilters& filters);

    /** With at least one record: fills their noise and corrections from the two lists, computes
        STI and STIPA (stiFromBands) and CIS = 1 + log10 (STI) within 0..1, and stamps the time. */
    bool computeSti();

    /** Both lists of seven values (empty lists count as seven zeros), every noise level 0 dB or
        more; else false and nothing changes. With recompute, computeSti runs. */
    bool setStiCorrections (const std::vector<float>& noise, const std::vector<float>& correction, bool recompute);

    /** The speech-level switch and its level offset S (dB): the noise, masking and threshold
        corrections apply only when it is on and S > 0. */
    void setSpeechLevel (bool on, float offsetDb) noexcept;
    bool isSpeechLevelOn() const noexcept { return speechLevelOn; }
    float getSpeechLevelOffset() const noexcept { return speechLevelOffset; }

    /** The index (0..1) of exactly seven records in band order, filling their mti; 0 for any
        other count. A record without per-frequency values counts its mean modulation as one. */
    double stiFromBands (std::vector<StiBandRecord>& records) const;

    /** The mean modulation transfer value of x over the count modulation frequencies (Hz, up
        to 16): m (F) = |sum x[i]^2 exp (-2 pi j F i / sampleRate)| / sum x[i]^2, the modulation
        depth of the intensity envelope at exactly F. 0 for missing input. */
    static double modulationTransfer (const double* x, int n, const float* frequencies, int count, double sampleRate);

    /** "Bad" below 0.30, "Poor" below 0.45, "Fair" below 0.60, "Good" below 0.75, else "Excellent". */
    static juce::String stiRatingName (float sti);
    /** "Bad" below 0.48, "Poor" below 0.65, "Fair" below 0.78, "Good" below 0.88, else "Excellent". */
    static juce::String cisRatingName (float cis);
    /** The qualification band of IEC 60268-16: "U" below 0.36, "J", "I", "H", "G", "F", "E", "D",
        "C", "B", "A" in steps of 0.04, "A+" from 0.76. */
    static juce::String stiCategoryName (float sti);
    /** 125, 250, 500, 1000, 2000, 4000, 8000 Hz. */
    static std::vector<float> stiBandCentres();

    double getSti() const noexcept { return sti; }
    double getStipa() const noexcept { return stipa; }
    double getCis() const noexcept { return cis; }
    /** Milliseconds since 1970 of the last computeSti, 0 when cleared. */
    juce::int64 getTimeStamp() const noexcept { return timeStamp; }
    const std::vector<StiBandRecord>& getStiRecords() const noexcept { return stiRecords; }
    const std::vector<StiBandRecord>& getStipaRecords() const noexcept { return stipaRecords; }
    const std::vector<float>& getNoise() const noexcept { return noise; }
    const std::vector<float>& getCorrections() const noexcept { return corrections; }

private:
    void clearResults();
    bool prepare (int length);

    double sti = 0.0, stipa = 0.0, cis = 0.0;
    juce::int64 timeStamp = 0;
    std::vector<StiBandRecord> stiRecords, stipaRecords;
    std::vector<float> noise, corrections;
    bool speechLevelOn = false;
    float speechLevelOffset = 0.0f;

    // Analysis buffers, kept while the analysis length stays.
    vantor::kit::AlignedArray<double> padded, filtered;
};
