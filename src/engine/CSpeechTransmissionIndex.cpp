#include "engine/CSpeechTransmissionIndex.h"

#include "engine/CSoundLevelSPL.h"
#include "dsp/NumericHelpers.h"

#include <algorithm>
#include <cmath>

namespace
{
const float bandCentres[] = { 125.0f, 250.0f, 500.0f, 1000.0f, 2000.0f, 4000.0f, 8000.0f };
// IEC 60268-16:2011, male speech.
const double alpha[] = { 0.085, 0.127, 0.230, 0.233, 0.309, 0.224, 0.173 };
const double beta[] = { 0.085, 0.078, 0.065, 0.011, 0.047, 0.095 };
const double receptionThreshold[] = { 46.0, 27.0, 12.0, 6.5, 7.5, 8.0, 12.0 };

const float stiFrequencies[] = { 0.63f, 0.8f, 1.0f, 1.25f, 1.6f, 2.0f, 2.5f, 3.15f, 4.0f, 5.0f, 6.3f, 8.0f, 10.0f, 12.5f };
const float stipaFrequencies[][2] = { { 1.6f, 8.0f }, { 1.0f, 5.0f }, { 0.63f, 3.15f }, { 2.0f, 10.0f },
                                      { 1.25f, 6.25f }, { 0.8f, 4.0f }, { 2.5f, 12.5f } };

// 10 log10 (10^(a/10) + 10^(b/10)), taken from the larger level so that no power overflows.
double powerSum (double a, double b) noexcept
{
    return std::max (a, b) + 10.0 * std::log10 (1.0 + std::pow (10.0, -std::fabs (a - b) / 10.0));
}

// The level-dependent auditory masking of IEC 60268-16: the masking level that a band of total
// level L (dB) casts on the band above it.
double maskingLevel (double level) noexcept
{
    if (level < 63.0)
        return level + (0.5 * level - 65.0);
    if (level < 67.0)
        return level + (1.8 * level - 146.9);
    if (level < 100.0)
        return level + (0.5 * level - 59.8);
    return level - 10.0;
}

// The name of the first limit the value lies below, or the last name (one more than limits).
juce::String nameBelow (float value, std::initializer_list<float> limits, std::initializer_list<const char*> names)
{
    auto name = names.begin();
    for (const float limit : limits)
    {
        if (value < limit)
            break;
        ++name;
    }
    return *name;
}

// The squared signal and its total energy: the intensity envelope whose modulation is measured.
double squareInto (const double* x, int n, double* envelope) noexcept
{
    double total = 0.0;
    for (int i = 0; i < n; ++i)
    {
        envelope[i] = x[i] * x[i];
        total += envelope[i];
    }
    return total;
}

// m (F) = |sum e[i] exp (-2 pi j F i / rate)| / sum e[i] for each frequency: the modulation
// depth of the intensity envelope e at exactly F, as the standard defines it (the bins of a
// transform would read F up to half a bin off, which costs a reverberant room about 0.01 of
// STI). The phasors turn by one sample's angle per step and are set afresh every 4096 samples,
// so that rounding cannot build up.
std::vector<double> modulations (const double* envelope, int n, double total, const float* frequencies, int count, double rate)
{
    constexpr int maxCount = 16, resync = 4096;
    count = std::min (count, maxCount);
    double re[maxCount] = {}, im[maxCount] = {}, c[maxCount] = {}, s[maxCount] = {};
    double angle[maxCount] = {}, turnC[maxCount] = {}, turnS[maxCount] = {};
    for (int k = 0; k < count; ++k)
    {
        angle[k] = 2.0 * M_PI * frequencies[k] / rate;
        turnC[k] = std::cos (angle[k]);
        turnS[k] = -std::sin (angle[k]);
    }
    for (int start = 0; start < n; start += resync)
    {
        for (int k = 0; k < count; ++k)
        {
            c[k] = std::cos (angle[k] * start);
            s[k] = -std::sin (angle[k] * start);
        }
        const int end = std::min (n, start + resync);
        for (int i = start; i < end; ++i)
        {
            const double e = envelope[i];
            for (int k = 0; k < count; ++k)
            {
                re[k] += e * c[k];
                im[k] += e * s[k];
                const double turned = c[k] * turnC[k] - s[k] * turnS[k];
                s[k] = c[k] * turnS[k] + s[k] * turnC[k];
                c[k] = turned;
            }
        }
    }
    const double energy = nonZeroDouble (total);
    std::vector<double> m ((size_t) count);
    for (int k = 0; k < count; ++k)
        m[(size_t) k] = std::fabs (std::hypot (re[k], im[k]) / energy);
    return m;
}

double mean (const std::vector<double>& values, int count) noexcept
{
    double sum = 0.0;
    for (const double v : values)
        sum += v;
    return count > 0 ? sum / count : 0.0;
}

// The transmission index of one modulation transfer value.
double transmissionIndex (double m) noexcept
{
    const double snr = juce::jlimit (-15.0, 15.0, 10.0 * (log10AbsDouble (m) - log10AbsDouble (1.0 - m)));
    return (snr + 15.0) / 30.0;
}
}

CSpeechTransmissionIndex::CSpeechTransmissionIndex()
    : noise ((size_t) bandCount, 0.0f), corrections ((size_t) bandCount, 0.0f)
{
}

CSpeechTransmissionIndex::~CSpeechTransmissionIndex() = default;

std::vector<float> CSpeechTransmissionIndex::stiBandCentres()
{
    return { std::begin (bandCentres), std::end (bandCentres) };
}

void CSpeechTransmissionIndex::clearResults()
{
    sti = stipa = cis = 0.0;
    timeStamp = 0;
    stiRecords.clear();
    stipaRecords.clear();
}

bool CSpeechTransmissionIndex::prepare (int length)
{
    return (padded.getSize() == length && filtered.getSize() == length) || (padded.reset (length) && filtered.reset (length));
}

bool CSpeechTransmissionIndex::computeStiBands (const double* impulse, int n, float sampleRate, CImpulseBandFilters& filters)
{
    clearResults();
    if (impulse == nullptr || n <= 0 || ! (0.4 * (sampleRate / 2.0) > 8000.0))
        return false;

    // The analysis length: the shortest power of two whose spectral spacing is 0.63 Hz (the
    // lowest modulation frequency) or finer, so that the lowest modulation gets a whole period.
    int length = 2;
    do
        length *= 2;
    while (sampleRate / (double) length > 0.63);
    if (! prepare (length))
        return false;

    vantor::kit::zero (padded.get(), length);
    vantor::kit::copy (impulse, padded.get(), std::min (n, length));

    CSoundLevelSPL meter;
    for (int k = 0; k < bandCount; ++k)
    {
        const auto* band = filters.find (bandCentres[k], 1);
        if (band == nullptr)
            continue;
        band->filter->setSampleRate (sampleRate);
        if (! band->filter->process (padded.get(), filtered.get(), length))
            continue;

        StiBandRecord record;
        record.centre = bandCentres[k];
        bool clipped = false;
        meter.computeLevel (filtered.get(), length, sampleRate, 24, record.level, clipped);

        // The envelope goes where the filtered band was: the band is not needed any more.
        const double total = squareInto (filtered.get(), length, filtered.get());
        const int stiCount = (int) std::size (stiFrequencies);
        record.modulations = modulations (filtered.get(), length, total, stiFrequencies, stiCount, sampleRate);
        record.modulation = mean (record.modulations, stiCount);
        stiRecords.push_back (record);

        record.modulations = modulations (filtered.get(), length, total, stipaFrequencies[k], 2, sampleRate);
        record.modulation = mean (record.modulations, 2);
        stipaRecords.push_back (record);
    }

    if (stiRecords.empty() || stiRecords.back().centre != bandCentres[bandCount - 1])
        return false;
    return computeSti();
}

bool CSpeechTransmissionIndex::computeSti()
{
    if (stiRecords.empty() && stipaRecords.empty())
        return false;
    for (auto* records : { &stiRecords, &stipaRecords })
    {
        for (size_t i = 0; i < records->size() && i < (size_t) bandCount; ++i)
        {
            (*records)[i].noise = noise[i];
            (*records)[i].correction = corrections[i];
        }
    }
    sti = stiFromBands (stiRecords);
    stipa = stiFromBands (stipaRecords);
    cis = juce::jlimit (0.0, 1.0, 1.0 + log10AbsDouble (sti));
    timeStamp = juce::Time::currentTimeMillis();
    return true;
}

bool CSpeechTransmissionIndex::setStiCorrections (const std::vector<float>& newNoise, const std::vector<float>& newCorrections,
                                                  bool recompute)
{
    const std::vector<float> zeros ((size_t) bandCount, 0.0f);
    const auto& n = newNoise.empty() ? zeros : newNoise;
    const auto& c = newCorrections.empty() ? zeros : newCorrections;
    if (n.size() != (size_t) bandCount || c.size() != (size_t) bandCount
        || std::any_of (n.begin(), n.end(), [] (float v) { return ! (v >= 0.0f); }))
        return false;
    noise = n;
    corrections = c;
    if (recompute)
        computeSti();
    return true;
}

void CSpeechTransmissionIndex::setSpeechLevel (bool on, float offsetDb) noexcept
{
    speechLevelOn = on;
    speechLevelOffset = offsetDb;
}

double CSpeechTransmissionIndex::stiFromBands (std::vector<StiBandRecord>& records) const
{
    if (records.size() != (size_t) bandCount)
        return 0.0;

    const bool corrected = speechLevelOn && speechLevelOffset > 0.0f;
    double previousTotal = 0.0;
    for (int k = 0; k < bandCount; ++k)
    {
        auto& record = records[(size_t) k];
        double signal = 0.0, effectiveNoise = 0.0;
        if (corrected)
        {
            signal = (double) record.correction + record.level + speechLevelOffset;
            const double masking = k == 0 ? -100.0 : maskingLevel (previousTotal);
            int band = 0;
            while (band < bandCount && bandCentres[band] != record.centre)
                ++band;
            const double threshold = band < bandCount ? receptionThreshold[band] : 0.0;
            effectiveNoise = powerSum (record.noise, powerSum (masking, threshold));
            previousTotal = powerSum (signal, record.noise);
        }

        // m Ps / (Ps + Pn) for each modulation frequency, the factor written so that no power
        // can overflow.
        const double factor = signal > 0.0 && effectiveNoise > 0.0 ? 1.0 / (1.0 + std::pow (10.0, (effectiveNoise - signal) / 10.0))
                                                                   : 1.0;
        const auto& values = record.modulations.empty() ? std::vector<double> { record.modulation } : record.modulations;
        double sum = 0.0;
        for (const double m : values)
            sum += transmissionIndex (juce::jlimit (0.0, 1.0, m * factor));
        record.mti = sum / (double) values.size();
    }

    double index = 0.0;
    for (int k = 0; k < bandCount; ++k)
        index += alpha[k] * records[(size_t) k].mti;
    for (int k = 0; k < bandCount - 1; ++k)
        index -= beta[k] * std::sqrt (records[(size_t) k].mti * records[(size_t) k + 1].mti);
    return juce::jlimit (0.0, 1.0, index);
}

double CSpeechTransmissionIndex::modulationTransfer (const double* x, int n, const float* frequencies, int count, double sampleRate)
{
    if (x == nullptr || n <= 0 || frequencies == nullptr || count <= 0 || ! (sampleRate > 0.0))
        return 0.0;
    std::vector<double> envelope ((size_t) n);
    const double total = squareInto (x, n, envelope.data());
    return mean (modulations (envelope.data(), n, total, frequencies, count, sampleRate), count);
}

juce::String CSpeechTransmissionIndex::stiRatingName (float value)
{
    return nameBelow (value, { 0.30f, 0.45f, 0.60f, 0.75f }, { "Bad", "Poor", "Fair", "Good", "Excellent" });
}

juce::String CSpeechTransmissionIndex::cisRatingName (float value)
{
    return nameBelow (value, { 0.48f, 0.65f, 0.78f, 0.88f }, { "Bad", "Poor", "Fair", "Good", "Excellent" });
}

juce::String CSpeechTransmissionIndex::stiCategoryName (float value)
{
    return nameBelow (value, { 0.36f, 0.40f, 0.44f, 0.48f, 0.52f, 0.56f, 0.60f, 0.64f, 0.68f, 0.72f, 0.76f },
                      { "U", "J", "I", "H", "G", "F", "E", "D", "C", "B", "A", "A+" });
}
