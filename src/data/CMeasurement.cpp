#include "data/CMeasurement.h"

#include "data/SettingCopies.h"

CMeasurement::CMeasurement (const juce::String& measurementId, const juce::String& measurementName, int measurementKind)
    : id (measurementId), name (measurementName), kind (measurementKind)
{
}

float CMeasurement::getCalibrationOffset() const          { const juce::ScopedLock sl (lock); return calibrationOffset; }
void CMeasurement::setPeakHoldOptions (int, int, bool)    {}

juce::String CMeasurement::getId() const                  { const juce::ScopedLock sl (lock); return id; }
void CMeasurement::setId (const juce::String& newId)      { const juce::ScopedLock sl (lock); id = newId; }
juce::String CMeasurement::getName() const                { const juce::ScopedLock sl (lock); return name; }
void CMeasurement::setName (const juce::String& newName)  { const juce::ScopedLock sl (lock); name = newName; }
juce::String CMeasurement::getDescription() const         { const juce::ScopedLock sl (lock); return description; }
void CMeasurement::setDescription (const juce::String& t) { const juce::ScopedLock sl (lock); description = t; }
int CMeasurement::getKind() const                         { return kind; }

juce::Colour CMeasurement::getColour() const              { const juce::ScopedLock sl (lock); return colour; }
void CMeasurement::setColour (juce::Colour newColour)     { const juce::ScopedLock sl (lock); colour = newColour; }
bool CMeasurement::isInverted() const                     { const juce::ScopedLock sl (lock); return inverted; }
void CMeasurement::setInverted (bool shouldInvert)        { const juce::ScopedLock sl (lock); inverted = shouldInvert; }
float CMeasurement::getDbOffset() const                   { const juce::ScopedLock sl (lock); return dbOffset; }
int CMeasurement::getPreferredPlot() const                { const juce::ScopedLock sl (lock); return preferredPlot; }
void CMeasurement::setPreferredPlot (int plot)            { const juce::ScopedLock sl (lock); preferredPlot = plot; }

void CMeasurement::setCalibrationOffset (float offsetDb)
{
    const juce::ScopedLock sl (lock);
    if (kind == spectrum)
        calibrationOffset = offsetDb;
}

void CMeasurement::setBanding (std::unique_ptr<IBanding> newBanding)
{
    {
        const juce::ScopedLock sl (lock);
        banding = std::move (newBanding);
    }
    reapplyWindow();   // a banded spectrum is analysed with the Hann window
}

void CMeasurement::setSmoothing (bool magnitude, std::unique_ptr<ISmoothing> smoothing)
{
    const juce::ScopedLock sl (lock);
    (magnitude ? magnitudeSmoothing : phaseSmoothing) = std::move (smoothing);
}

void CMeasurement::setWeighting (std::unique_ptr<IWeighting> newWeighting)
{
    const juce::ScopedLock sl (lock);
    weighting = std::move (newWeighting);
}

int CMeasurement::getBandingIndex() const
{
    const juce::ScopedLock sl (lock);
    return banding != nullptr ? banding->getMenuId() : 1;
}

int CMeasurement::getSmoothingMenuId (bool magnitude) const
{
    const juce::ScopedLock sl (lock);
    const auto& smoothing = magnitude ? magnitudeSmoothing : phaseSmoothing;
    return smoothing != nullptr ? smoothing->getMenuId() : 1;
}

juce::String CMeasurement::getWeightingName() const
{
    const juce::ScopedLock sl (lock);
    return weightingNameOf (weighting.get());
}

bool CMeasurement::followsGlobal (int bit) const
{
    const juce::ScopedLock sl (lock);
    return bit >= 0 && followsBits[bit];
}

void CMeasurement::setFollowsGlobal (int bit, bool follows)
{
    const juce::ScopedLock sl (lock);
    if (bit >= 0)
        followsBits.setBit (bit, follows);
}

juce::BigInteger CMeasurement::getFollowsBits() const      { const juce::ScopedLock sl (lock); return followsBits; }
void CMeasurement::setFollowsBits (const juce::BigInteger& bits) { const juce::ScopedLock sl (lock); followsBits = bits; }

void CMeasurement::copyCommonInto (CMeasurement& other) const
{
    const juce::ScopedLock sl (lock);
    const juce::ScopedLock otherLock (other.lock);
    other.colour = colour;
    other.description = description;
    other.followsBits = followsBits;
    other.inverted = inverted;
    other.preferredPlot = preferredPlot;
    other.banding = copyOf (banding);
    other.magnitudeSmoothing = copyOf (magnitudeSmoothing);
    other.phaseSmoothing = copyOf (phaseSmoothing);
    other.weighting = copyOf (weighting);
}
