/*
 * Corrects spectra by a frequency curve, applied either as dB to add or as power ratios to
 * multiply. setCurve, fromTrace and loadFromFile supply the points; prepareForFrequencies then
 * asks the virtual computeTable for dB values on the caller's axis, and applyToArray and
 * applyAtBin use that table. New points take effect only at the next prepareForFrequencies.
 * Inversion works differently in the two modes: in dB the sign is chosen on use, while in linear
 * mode the table itself holds reciprocals and tableInverted records that. The A, B and C
 * weightings replace only the source of the table.
 */
#include "dsp/CWeighting.h"

#include "dsp/CurvePointReader.h"
#include "dsp/NumericHelpers.h"

#include <cmath>
#include <utility>
#include <vector>

namespace
{
// Zeros stay zero instead of becoming infinite. Applying this twice restores the values apart from
// rounding, which setLinear and alignInversion rely on.
void takeReciprocals (double* values, int count)
{
    for (int i = 0; i < count; ++i)
        if (values[i] != 0.0)
            values[i] = 1.0 / values[i];
}

template <typename Response>
bool analyticTable (const float* frequencies, double* table, int count, Response&& response)
{
    for (int i = 0; i < count; ++i)
        table[i] = response (frequencies[i]);
    return amplitudeToDecibels (table, count);
}
}

bool CWeighting::setCurve (const juce::String& curveName, const float* frequencies, const double* valuesDb, int count)
{
    const juce::ScopedLock sl (lock);
    if (frequencies == nullptr || valuesDb == nullptr || count <= 3 || curveName.isEmpty())
        return false;
    // The copies are completed before any member changes, so a failed allocation leaves the
    // previous curve whole.
    vantor::kit::AlignedArray<float> f (count);
    vantor::kit::AlignedArray<double> v (count);
    if (! f || ! v)
        return false;
    vantor::kit::copy (frequencies, f.get(), count);
    vantor::kit::copy (valuesDb, v.get(), count);
    curveFrequencies = std::move (f);
    curveValues = std::move (v);
    curveCount = count;
    name = curveName;
    return true;
}

bool CWeighting::fromTrace (const juce::String& curveName, ICurveSource& trace)
{
    std::vector<float> frequencies;
    std::vector<double> values;
    if (! trace.getCurvePoints (frequencies, values) || frequencies.size() != values.size())
        return false;

    // A curve point needs a value and a frequency above the last one kept.
    std::vector<float> keptFrequencies;
    std::vector<double> keptValues;
    // Keeps the frequencies strictly rising, as the interpolation needs: of 100, 100 and 200 Hz
    // the second 100 is dropped. A first bin at 0 Hz is kept.
    for (size_t i = 0; i < frequencies.size(); ++i)
        if (std::isfinite (values[i]) && values[i] != noValueMarker
            && (keptFrequencies.empty() || frequencies[i] > keptFrequencies.back()))
        {
            keptFrequencies.push_back (frequencies[i]);
            keptValues.push_back (values[i]);
        }

    return setCurve (curveName.isNotEmpty() ? curveName : trace.getCurveSourceName(),
                     keptFrequencies.data(), keptValues.data(), (int) keptFrequencies.size());
}

bool CWeighting::loadFromFile (const juce::String& curveName, const juce::String& path)
{
    // juce::File expects an absolute path, so a relative one is turned away before the object is
    // made.
    if (! juce::File::isAbsolutePath (path))
        return false;
    const juce::File file (path);
    if (! file.existsAsFile() || file.getSize() > CurvePointReader::maximumFileBytes)
        return false;
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return false;
    // A file that is not UTF-8 text is no curve; its bytes never reach a String.
    const auto* text = static_cast<const char*> (bytes.getData());
    const auto size = (int) bytes.getSize();
    if (! juce::CharPointer_UTF8::isValidString (text, size))
        return false;
    juce::StringArray lines;
    lines.addLines (juce::String::fromUTF8 (text, size));   // LF, CR LF or CR

    CurvePointReader reader;
    for (const auto& line : lines)
    {
        const auto trimmed = line.trim();
        if (! CurvePointReader::isBlankOrComment (trimmed) && ! trimmed.startsWithIgnoreCase ("Sensitivity:"))
            reader.addRow (trimmed);
    }

    std::vector<float> frequencies;
    std::vector<double> values;
    for (const auto& p : reader.sortedPoints())
    {
        frequencies.push_back (p.frequency);
        values.push_back (p.level);
    }
    // The members are first touched here, so the earlier failures leave the old curve in place.
    // setCurve also rejects a file with too few usable rows.
    return setCurve (curveName, frequencies.data(), values.data(), (int) frequencies.size());
}

juce::String CWeighting::getName() const
{
    const juce::ScopedLock sl (lock);
    return name;
}

int CWeighting::getCurveCount() const
{
    const juce::ScopedLock sl (lock);
    return curveCount;
}

// Reads the curve without locking; prepareForFrequencies already holds the lock when it calls
// this.
bool CWeighting::computeTable (const float* frequencies, double* out, int count) const
{
    if (curveCount < 4)
        return false;
    return interpolateCubic (curveFrequencies.get(), curveValues.get(), curveCount, frequencies, out, count, false);
}

bool CWeighting::prepareForFrequencies (const float* frequencies, int count)
{
    const juce::ScopedLock sl (lock);
    if (frequencies == nullptr || count <= 0)
        return false;
    vantor::kit::AlignedArray<float> f (count);
    vantor::kit::AlignedArray<double> t (count);
    if (! f || ! t)
        return false;
    vantor::kit::copy (frequencies, f.get(), count);
    vantor::kit::zero (t.get(), count);
    // The work is done in local arrays, so when the curve is unusable the previous table and its
    // axis remain in force. The zeros written beforehand are what bins outside the curve's points
    // keep.
    if (! computeTable (f.get(), t.get(), count))
        return false;
    tableFrequencies = std::move (f);
    table = std::move (t);
    tableCount = count;
    // computeTable delivers plain dB values, so whatever inversion the old table carried no longer
    // applies.
    tableInverted = false;
    if (linear)
    {
        decibelsToPower (table.get(), tableCount);
        // Must follow the conversion, since a reciprocal inverts a power ratio but not a dB value.
        alignInversion();
    }
    return true;
}

bool CWeighting::isPrepared() const
{
    const juce::ScopedLock sl (lock);
    return tableFrequencies && table && tableCount > 0;
}

bool CWeighting::applyToArray (double* values, int count)
{
    const juce::ScopedLock sl (lock);
    if (values == nullptr || ! table || count <= 0 || count != tableCount)
        return false;
    const double* t = table.get();
    // Here the table already contains any inversion, so inverted is not consulted. A +6 dB entry
    // is held as 3.98, or as 0.251 when inverted, and multiplies a power; in the other branch the
    // same entry adds 6 or -6. Bin 0 is left alone in both.
    if (linear)
    {
        for (int i = 1; i < count; ++i)
            if (values[i] != noValueMarker)
                values[i] *= t[i];
    }
    else
    {
        const double sign = inverted ? -1.0 : 1.0;
        for (int i = 1; i < count; ++i)
            if (values[i] != noValueMarker)
                values[i] += sign * t[i];
    }
    return true;
}

bool CWeighting::applyAtBin (double& value, int bin)
{
    const juce::ScopedLock sl (lock);
    if (! table || bin < 0 || bin >= tableCount)
        return false;
    // Bin 0 and bins without a value count as handled but stay unchanged, matching applyToArray.
    if (bin == 0 || value == noValueMarker)
        return true;
    if (linear)
        value *= table[bin];
    else
        value += inverted ? -table[bin] : table[bin];
    return true;
}

void CWeighting::setInverted (bool shouldInvert)
{
    const juce::ScopedLock sl (lock);
    inverted = shouldInvert;
    // Does nothing in dB mode, where the flag alone is enough.
    alignInversion();
}

void CWeighting::setLinear (bool shouldBeLinear)
{
    const juce::ScopedLock sl (lock);
    // Without this return a repeated call would convert a table that is already in the requested
    // form.
    if (shouldBeLinear == linear)
        return;
    linear = shouldBeLinear;
    if (! table)
        return;
    if (linear)
    {
        decibelsToPower (table.get(), tableCount);
        tableInverted = false;
        alignInversion();
    }
    else
    {
        // The dB table must hold the curve's own sign, because inversion is added on use. An
        // inverted 0.251 goes back to 3.98 and then to +6 dB; left as it was, it would become -6
        // dB and be negated a second time.
        if (tableInverted)
            takeReciprocals (table.get(), tableCount);
        tableInverted = false;
        powerToDecibels (table.get(), tableCount);
    }
}

// Brings a linear table in line with the inverted flag. Comparing the two flags means that setting
// the same inversion again does not flip the table back. The caller holds the lock.
void CWeighting::alignInversion()
{
    if (linear && table && inverted != tableInverted)
    {
        tableInverted = inverted;
        takeReciprocals (table.get(), tableCount);
    }
}

double CWeighting::getTableValue (int bin) const
{
    const juce::ScopedLock sl (lock);
    return (table && bin >= 0 && bin < tableCount) ? table[bin] : 0.0;
}

// Locks only this object for the whole copy; other is locked just inside setCurve, so it must not
// be in use by another thread yet, as with the fresh objects the clone methods pass.
void CWeighting::copyStateTo (CWeighting& other) const
{
    const juce::ScopedLock sl (lock);
    if (curveCount > 3)
        other.setCurve (name, curveFrequencies.get(), curveValues.get(), curveCount);
    // Needed besides setCurve, which is skipped for weightings without points of their own.
    other.name = name;
    other.inverted = inverted;
    other.linear = linear;
    other.tableInverted = tableInverted;
    // The table is copied in its present form, dB or ratio, inverted or not, so it is valid only
    // together with the flags set above.
    if (table && other.table.reset (tableCount) && other.tableFrequencies.reset (tableCount))
    {
        vantor::kit::copy (table.get(), other.table.get(), tableCount);
        vantor::kit::copy (tableFrequencies.get(), other.tableFrequencies.get(), tableCount);
        other.tableCount = tableCount;
    }
}

std::unique_ptr<IWeighting> CWeighting::clone() const
{
    auto copy = std::make_unique<CWeighting>();
    copyStateTo (*copy);
    return copy;
}

//==============================================================================
// Powers of f in single precision, the rest in double; the final factors bring each to 0 dB
// at 1 kHz. Squared corners: 20.6^2, 107.7^2, 737.9^2, 158.2^2 and 12200^2 Hz^2.
double CWeightingA::response (float f)
{
    const float F = f * f;
    const float F2 = F * F;
    // Gives an amplitude ratio, which analyticTable turns into dB: at 100 Hz it is 0.110, or -19.1
    // dB.
    return 148840000.0 * F2
         / (std::sqrt (((double) F + 544496.41) * ((double) F + 11599.29)) * ((double) F + 424.36) * ((double) F + 148840000.0))
         * 1.25889662908333;
}

double CWeightingB::response (float f)
{
    const float F = f * f;
    const float f3 = F * f;
    // At 100 Hz this gives 0.523, or -5.6 dB.
    return 148840000.0 * f3 / (std::sqrt ((double) F + 25027.24) * ((double) F + 424.36) * ((double) F + 148840000.0)) * 1.01971824783723;
}

double CWeightingC::response (float f)
{
    const float F = f * f;
    // At 100 Hz this gives 0.966, or -0.3 dB.
    return 148840000.0 * F / (((double) F + 424.36) * ((double) F + 148840000.0)) * 1.00714583514109;
}

CWeightingA::CWeightingA() { name = "A"; }
CWeightingB::CWeightingB() { name = "B"; }
CWeightingC::CWeightingC() { name = "C"; }

// These overrides ignore the curve points, so the three weightings can be prepared without
// setCurve ever being called.
bool CWeightingA::computeTable (const float* f, double* t, int n) const { return analyticTable (f, t, n, &CWeightingA::response); }
bool CWeightingB::computeTable (const float* f, double* t, int n) const { return analyticTable (f, t, n, &CWeightingB::response); }
bool CWeightingC::computeTable (const float* f, double* t, int n) const { return analyticTable (f, t, n, &CWeightingC::response); }

// Each class needs its own clone: the inherited one would create a plain CWeighting, which has no
// formula and could not be prepared for another axis without curve points.
std::unique_ptr<IWeighting> CWeightingA::clone() const { auto c = std::make_unique<CWeightingA>(); copyStateTo (*c); return c; }
std::unique_ptr<IWeighting> CWeightingB::clone() const { auto c = std::make_unique<CWeightingB>(); copyStateTo (*c); return c; }
std::unique_ptr<IWeighting> CWeightingC::clone() const { auto c = std::make_unique<CWeightingC>(); copyStateTo (*c); return c; }
