#include "data/CMeasurementLive.h"

#include "data/SettingCopies.h"

CMeasurementLive::CMeasurementLive (int kind, const juce::String& name, int measurementSource, int measurementChannelIndex,
                                    int referenceSource, int referenceChannelIndex)
    : CMeasurement ({}, name, kind),
      measurementSourceId (measurementSource), referenceSourceId (referenceSource),
      measurementChannel (measurementChannelIndex), referenceChannel (referenceChannelIndex)
{
    for (const auto bit : { followsAveraging, followsFFTSize, followsWeighting })
        setFollowsGlobal (bit, true);
    if (kind == transferFunction)
        for (const auto bit : { followsPhaseSmoothing, followsMagnitudeSmoothing, followsMagAvgType })
            setFollowsGlobal (bit, true);
}

// No math module is held before the start, so nothing runs yet.
bool CMeasurementLive::isRunning() { return false; }

void CMeasurementLive::setPeakHoldOptions (int type, int holdTimeMs, bool fromUnaveraged)
{
    const juce::ScopedLock sl (lock);
    if (getKind() != spectrum)
        return;
    peakHoldType = type;
    peakHoldTimeMs = holdTimeMs;
    peakFromUnaveraged = fromUnaveraged;
}

std::unique_ptr<CMeasurement> CMeasurementLive::clone() const
{
    const juce::ScopedLock sl (lock);
    auto copy = std::make_unique<CMeasurementLive> (getKind(), getName(), measurementSourceId, measurementChannel,
                                                    referenceSourceId, referenceChannel);
    copyCommonInto (*copy);
    copy->delayMs = delayMs;
    copy->delayTracking = delayTracking;
    copy->delayTrackTether = delayTrackTether;
    copy->delayTrackSensitivity = delayTrackSensitivity;
    copy->windowType = windowType;
    copy->fftSize = fftSize;
    copy->magnitudeThreshold = magnitudeThreshold;
    copy->nonPolarAveraging = nonPolarAveraging;
    copy->calibrationOffset = calibrationOffset;
    copy->peakHoldType = peakHoldType;
    copy->peakHoldTimeMs = peakHoldTimeMs;
    copy->peakFromUnaveraged = peakFromUnaveraged;
    copy->setAveraging (copyOf (averaging));
    return copy;
}

int CMeasurementLive::getMeasurementSourceId() const     { const juce::ScopedLock sl (lock); return measurementSourceId; }
int CMeasurementLive::getReferenceSourceId() const       { const juce::ScopedLock sl (lock); return referenceSourceId; }
int CMeasurementLive::getMeasurementChannelIndex() const { const juce::ScopedLock sl (lock); return measurementChannel; }
int CMeasurementLive::getReferenceChannelIndex() const   { const juce::ScopedLock sl (lock); return referenceChannel; }

void CMeasurementLive::setSources (int measurementSource, int measurementChannelIndex, int referenceSource, int referenceChannelIndex)
{
    const juce::ScopedLock sl (lock);
    measurementSourceId = measurementSource;
    measurementChannel = measurementChannelIndex;
    referenceSourceId = referenceSource;
    referenceChannel = referenceChannelIndex;
}

int CMeasurementLive::getFFTSize() const        { const juce::ScopedLock sl (lock); return fftSize; }
void CMeasurementLive::setFFTSize (int size)    { const juce::ScopedLock sl (lock); fftSize = size; }
float CMeasurementLive::getDelay() const        { const juce::ScopedLock sl (lock); return delayMs; }
void CMeasurementLive::setDelay (float delay)   { const juce::ScopedLock sl (lock); delayMs = delay; }
bool CMeasurementLive::isDelayTracking() const  { const juce::ScopedLock sl (lock); return delayTracking; }

void CMeasurementLive::setDelayTracking (bool on)
{
    const juce::ScopedLock sl (lock);
    if (getKind() == transferFunction)
        delayTracking = on;
}

void CMeasurementLive::setDelayTrackSensitivity (int sensitivity)
{
    const juce::ScopedLock sl (lock);
    if (getKind() == transferFunction && sensitivity >= 0)
        delayTrackSensitivity = sensitivity;
}

void CMeasurementLive::setDelayTrackTether (float tether)
{
    const juce::ScopedLock sl (lock);
    if (getKind() == transferFunction && tether >= 0.0f)
        delayTrackTether = tether;
}

int CMeasurementLive::getDelayTrackSensitivity() const { const juce::ScopedLock sl (lock); return delayTrackSensitivity; }
float CMeasurementLive::getDelayTrackTether() const    { const juce::ScopedLock sl (lock); return delayTrackTether; }

void CMeasurementLive::setAveraging (std::unique_ptr<IAverage> newAveraging)
{
    const juce::ScopedLock sl (lock);
    averaging = std::move (newAveraging);
}

int CMeasurementLive::getAveragingMenuId() const
{
    const juce::ScopedLock sl (lock);
    return averaging != nullptr ? averaging->getMenuId() : 1;
}

juce::String CMeasurementLive::getAveragingName() const
{
    const juce::ScopedLock sl (lock);
    return averaging != nullptr ? averaging->getName() : juce::String();
}

int CMeasurementLive::getWindowType() const      { const juce::ScopedLock sl (lock); return windowType; }
void CMeasurementLive::setWindowType (int type)  { const juce::ScopedLock sl (lock); windowType = type; }

void CMeasurementLive::setMagnitudeThreshold (float thresholdDb)
{
    const juce::ScopedLock sl (lock);
    magnitudeThreshold = juce::jmin (0.0f, thresholdDb);
}

float CMeasurementLive::getMagnitudeThreshold() const { const juce::ScopedLock sl (lock); return magnitudeThreshold; }

void CMeasurementLive::setMagAvgPolar (bool nonPolar)
{
    const juce::ScopedLock sl (lock);
    nonPolarAveraging = nonPolar;
}

bool CMeasurementLive::isMagAvgPolar() const
{
    const juce::ScopedLock sl (lock);
    return getKind() == transferFunction && nonPolarAveraging;
}

int CMeasurementLive::getPeakHoldType() const       { const juce::ScopedLock sl (lock); return peakHoldType; }
int CMeasurementLive::getPeakHoldTimeMs() const     { const juce::ScopedLock sl (lock); return peakHoldTimeMs; }
bool CMeasurementLive::isPeakFromUnaveraged() const { const juce::ScopedLock sl (lock); return peakFromUnaveraged; }
