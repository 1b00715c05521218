/*
 * Holds the arrays and results of one analysed impulse. The impulse and the energy-time curve
 * constrain each other's length through ensure, while the decay curve may have any length.
 * clearArrays drops all three, which lets a new length be set.
 */
#include "engine/CImpulseAnalysisDataSet.h"

#include <new>

CImpulseAnalysisDataSet::CImpulseAnalysisDataSet (const juce::String& setKey) : key (setKey)
{
}

// The three arrays are left out of the initialiser list, so they start empty in the copy. A result
// field added to the class must be added here too, or copies will hold its default.
CImpulseAnalysisDataSet::CImpulseAnalysisDataSet (const CImpulseAnalysisDataSet& other)
    : key (other.key), tag (other.tag), centre (other.centre),
      lower (other.lower), exactCentre (other.exactCentre), upper (other.upper),
      peakIndex (other.peakIndex), peakLevel (other.peakLevel), peakTime (other.peakTime),
      startIndex (other.startIndex), curveLength (other.curveLength), minus10Index (other.minus10Index),
      minus5Index (other.minus5Index), endIndex (other.endIndex),
      startLevel (other.startLevel), noiseLevel (other.noiseLevel), minus10Level (other.minus10Level),
      minus5Level (other.minus5Level), endLevel (other.endLevel),
      rt60 (other.rt60), rt60Slope (other.rt60Slope), directToReverberant (other.directToReverberant),
      edt (other.edt), clarity (other.clarity)
{
}

double* CImpulseAnalysisDataSet::ensure (std::vector<double>& array, int n, const std::vector<double>& constraint)
{
    // A matching array is returned with its old contents; only a newly made one is zeroed.
    if (n > 0 && (int) array.size() == n)
        return array.data();
    // Swapping with a temporary gives the memory back, which clear() need not do. This happens
    // before the checks below, so a refused request also loses the old array.
    std::vector<double>().swap (array);
    // An empty constraint admits any length. With an energy-time curve of 48000 samples,
    // ensureImpulse (24000) returns null and the curve stays.
    if (n <= 0 || ! (constraint.empty() || (int) constraint.size() == n))
        return nullptr;
    try
    {
        array.assign ((size_t) n, 0.0);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
    return array.data();
}

double* CImpulseAnalysisDataSet::ensureImpulse (int n)
{
    return ensure (impulse, n, energyTimeCurve);
}

double* CImpulseAnalysisDataSet::ensureEnergyTimeCurve (int n)
{
    return ensure (energyTimeCurve, n, impulse);
}

double* CImpulseAnalysisDataSet::ensureDecayCurve (int n)
{
    return ensure (decayCurve, n, {});
}

void CImpulseAnalysisDataSet::clearDecay()
{
    std::vector<double>().swap (decayCurve);
}

void CImpulseAnalysisDataSet::clearArrays()
{
    std::vector<double>().swap (impulse);
    std::vector<double>().swap (decayCurve);
    std::vector<double>().swap (energyTimeCurve);
}

bool CImpulseAnalysisDataSet::getBand (int& bandTag, float& bandCentre) const noexcept
{
    // Both outputs are written even when the result is false.
    bandTag = tag;
    bandCentre = centre;
    return tag != 0 && centre != 0.0f;
}

double CImpulseAnalysisDataSet::getClarity (float windowMs) const noexcept
{
    // The window is compared exactly and the entry's valid flag is not looked at.
    for (const auto& c : clarity)
        if (c.windowMs == windowMs)
            return c.value;
    return 0.0;
}

bool CImpulseAnalysisDataSet::isAlconsBand() const noexcept
{
    return tag == 1 && centre == 2000.0f;
}

bool CImpulseAnalysisDataSet::isBassRatioBand() const noexcept
{
    return tag == 1 && (centre == 125.0f || centre == 250.0f || centre == 500.0f || centre == 1000.0f);
}
