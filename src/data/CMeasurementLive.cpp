/*
 * Holds the master copy of a live measurement's settings and mirrors it into whatever math module
 * is installed. A setter stores its value first and then forwards it, so nothing given without a
 * module is lost: setMathModule replays the stored settings through configureModule. Curves and
 * averaging are handed on as copies, so the module never works on the measurement's own objects.
 * The listener lists are kept here too and passed on to meters and transfer-function modules that
 * arrive later. One re-entrant lock guards this state, which is why methods may call each other
 * while holding it.
 */
#include "data/CMeasurementLive.h"

#include "data/CDataMgr.h"
#include "data/SettingCopies.h"
#include "engine/CMathModuleResponse.h"
#include "engine/CMathModuleSpectrum.h"

#include <algorithm>

namespace
{
// The clone is cast to CWeighting before it is owned as one. A null curve gives null, and a clone
// of another type is deleted along with copy and gives null too, so callers need no check before
// passing a stored curve in.
std::unique_ptr<CWeighting> copyCurve (const CWeighting* curve)
{
    if (curve == nullptr)
        return nullptr;
    auto copy = curve->clone();
    if (auto* asCurve = dynamic_cast<CWeighting*> (copy.get()))
    {
        // Ownership moves only after the cast has succeeded. Both pointers refer to the same
        // object, so without release() it would be deleted twice.
        copy.release();
        return std::unique_ptr<CWeighting> (asCurve);
    }
    return nullptr;
}
}

CMeasurementLive::CMeasurementLive (int kind, const juce::String& name, int measurementSource, int measurementChannelIndex,
                                    int referenceSource, int referenceChannelIndex)
    : CMeasurement ({}, name, kind),
      measurementSourceId (measurementSource), referenceSourceId (referenceSource),
      measurementChannel (measurementChannelIndex), referenceChannel (referenceChannelIndex)
{
    // clone() comes through this constructor as well, so these flags are already set on the copy
    // when copyCommonInto runs.
    for (const auto bit : { followsAveraging, followsFFTSize, followsWeighting })
        setFollowsGlobal (bit, true);
    if (kind == transferFunction)
        for (const auto bit : { followsPhaseSmoothing, followsMagnitudeSmoothing, followsMagAvgType })
            setFollowsGlobal (bit, true);
}

CMeasurementLive::~CMeasurementLive()
{
    // Meters and inputs go before the module they feed; the module's thread stops first.
    const juce::ScopedLock sl (lock);
    // Both meters are stopped before either is deleted; either slot may be empty.
    for (auto* meter : { measurementMeter.get(), referenceMeter.get() })
        if (meter != nullptr)
            meter->stop();
    measurementMeter.reset();
    referenceMeter.reset();
    measurementInput.reset();
    referenceInput.reset();
    if (mathModule != nullptr)
        mathModule->setRunning (false);
    mathModule.reset();
}

bool CMeasurementLive::isRunning()
{
    const juce::ScopedLock sl (lock);
    return mathModule != nullptr && mathModule->isRunning();
}

// Ignored for a transfer function. A dynamic_cast of a null module gives null, so the one test
// covers both a missing module and a module of the other type; the setters further down rely on
// this too.
void CMeasurementLive::setPeakHoldOptions (int type, int holdTimeMs, bool fromUnaveraged)
{
    const juce::ScopedLock sl (lock);
    if (getKind() != spectrum)
        return;
    peakHoldType = type;
    peakHoldTimeMs = holdTimeMs;
    peakFromUnaveraged = fromUnaveraged;
    if (auto* module = dynamic_cast<CMathModuleSpectrum*> (mathModule.get()))
        module->setPeakHold (type, holdTimeMs, fromUnaveraged);
}

// The window depends on the banding index as well as on windowType, so it must be worked out again
// after the banding changes; setWindowType covers a change of the type.
void CMeasurementLive::reapplyWindow()
{
    const juce::ScopedLock sl (lock);
    if (mathModule != nullptr)
        applyWindow();
}

//==============================================================================
void CMeasurementLive::setMathModule (std::unique_ptr<IMathModule> module)
{
    // The old module is stopped while it is still owned, and the assignment below then deletes it.
    // The new one is configured but not set running here; that is left to the caller.
    const juce::ScopedLock sl (lock);
    if (mathModule != nullptr)
        mathModule->setRunning (false);
    mathModule = std::move (module);
    if (mathModule != nullptr)
        configureModule();
}

juce::String CMeasurementLive::getContributorName() const { return getName(); }
int CMeasurementLive::getContributorKind() const { return getKind(); }
int CMeasurementLive::getContributorFFTSize() const { return getFFTSize(); }
float CMeasurementLive::getContributorCalibrationOffset() const { return getCalibrationOffset(); }
IMathModule* CMeasurementLive::getContributorModule() { return getMathModule(); }

// The module's rate is rounded to the nearest whole number, so 47999.6 is reported as 48000.
int CMeasurementLive::getContributorSampleRate() const
{
    const auto* module = getMathModule();
    return module != nullptr ? juce::roundToInt (module->getSampleRate()) : 0;
}

int CMeasurementLive::getContributorBitDepth() const
{
    const auto* module = getMathModule();
    return module != nullptr ? module->getBitDepth() : 0;
}

IMathModule* CMeasurementLive::getMathModule() const
{
    const juce::ScopedLock sl (lock);
    return mathModule.get();
}

// The stored type counts only when the banding index is 1; any other index forces 6. With
// windowType 3, index 1 gives 3 and index 2 gives 6. windowType itself is not overwritten, so the
// chosen type returns once the index is 1 again and the window is reapplied.
void CMeasurementLive::applyWindow()
{
    const juce::ScopedLock sl (lock);
    if (mathModule != nullptr)
        mathModule->setWindowType (getBandingIndex() != 1 ? 6 : windowType);
}

// Needs a module in place, which setMathModule checks before calling. A setting that a setter
// forwards to the module must be repeated here, otherwise a value chosen before the module was
// installed would never reach it.
void CMeasurementLive::configureModule()
{
    applyWindow();
    mathModule->setAverager (copyOf (averaging));
    mathModule->setFFTSize (fftSize);
    mathModule->setDelay (delayMs);

    if (auto* response = dynamic_cast<CMathModuleResponse*> (mathModule.get()))
    {
        response->setThresholdDb (magnitudeThreshold);
        response->setDelayTracking (delayTracking);
        response->setDelayTrackTether (delayTrackTether);
        response->setDelayTrackSensitivity (delayTrackSensitivity);
        // The module's flag has the opposite sense: nonPolarAveraging is false by default, which
        // turns dB averaging on.
        response->setDbMagnitudeAveraging (! nonPolarAveraging);
        // The two stored curves can differ, so each side is sent in a call of its own, selected by
        // the two flags.
        response->setCorrection (copyCurve (measurementCorrection.get()), true, false);
        response->setCorrection (copyCurve (referenceCorrection.get()), false, true);
        // Listeners added before this module existed are known only to delayListeners, so they are
        // handed over here; later ones reach it through addListener.
        for (auto* listener : delayListeners)
            response->addSettingsListener (listener);
    }
    else if (auto* spectrumModule = dynamic_cast<CMathModuleSpectrum*> (mathModule.get()))
    {
        // Only the measurement curve is used: a reference curve given to a spectrum is stored but
        // not passed to its module.
        spectrumModule->setWeighting (copyCurve (measurementCorrection.get()));
        spectrumModule->setPeakHold (peakHoldType, peakHoldTimeMs, peakFromUnaveraged);
    }
}

CInput* CMeasurementLive::getMeasurementInput (int& listenerId) const
{
    const juce::ScopedLock sl (lock);
    listenerId = measurementInputId;
    return measurementInput.get();
}

// A null input forces the id to -1 whatever listenerId says. Input and id change under one lock
// and the getter reads both under it, so the two values it hands out belong together.
void CMeasurementLive::setMeasurementInput (std::unique_ptr<CInput> input, int listenerId)
{
    const juce::ScopedLock sl (lock);
    measurementInput = std::move (input);
    measurementInputId = measurementInput != nullptr ? listenerId : -1;
}

CInput* CMeasurementLive::getReferenceInput (int& listenerId) const
{
    const juce::ScopedLock sl (lock);
    listenerId = referenceInputId;
    return referenceInput.get();
}

// Same rule as on the measurement side: a null input with listenerId 7 still stores -1.
void CMeasurementLive::setReferenceInput (std::unique_ptr<CInput> input, int listenerId)
{
    const juce::ScopedLock sl (lock);
    referenceInput = std::move (input);
    referenceInputId = referenceInput != nullptr ? listenerId : -1;
}

ISoundLevel* CMeasurementLive::getSoundLevelMeter (bool measurementSide, int& listenerId, juce::String& deviceName) const
{
    const juce::ScopedLock sl (lock);
    listenerId = measurementSide ? measurementMeterId : referenceMeterId;
    deviceName = measurementSide ? measurementMeterDevice : referenceMeterDevice;
    return measurementSide ? measurementMeter.get() : referenceMeter.get();
}

// The old meter is stopped before the assignment deletes it. A registration belongs to one
// particular meter, so it is cleared on each call; setSoundLevelRegistration must therefore come
// afterwards, or its id and device name are wiped.
void CMeasurementLive::setSoundLevelMeter (std::unique_ptr<ISoundLevel> meter, bool measurementSide)
{
    const juce::ScopedLock sl (lock);
    auto& slot = measurementSide ? measurementMeter : referenceMeter;
    if (slot != nullptr)
        slot->stop();
    slot = std::move (meter);
    (measurementSide ? measurementMeterId : referenceMeterId) = -1;
    (measurementSide ? measurementMeterDevice : referenceMeterDevice) = {};
    if (slot != nullptr)
        for (auto* listener : levelListeners)
            slot->addListener (listener);
}

void CMeasurementLive::setSoundLevelRegistration (bool measurementSide, int listenerId, const juce::String& deviceName)
{
    const juce::ScopedLock sl (lock);
    (measurementSide ? measurementMeterId : referenceMeterId) = listenerId;
    (measurementSide ? measurementMeterDevice : referenceMeterDevice) = deviceName;
}

// The list remembers the listener for meters set later, while meters already present get it at
// once. Null is ignored. The list does not check for duplicates, so a listener added twice has two
// entries.
void CMeasurementLive::addLevelListener (ISoundLevelListener* listener)
{
    const juce::ScopedLock sl (lock);
    if (listener == nullptr)
        return;
    levelListeners.push_back (listener);
    for (auto* meter : { measurementMeter.get(), referenceMeter.get() })
        if (meter != nullptr)
            meter->addListener (listener);
}

// Erases every entry equal to the pointer, so one call undoes repeated additions, and an unknown
// pointer leaves the list as it was. The meters were given the listener separately and must be
// told as well.
void CMeasurementLive::removeLevelListener (ISoundLevelListener* listener)
{
    const juce::ScopedLock sl (lock);
    levelListeners.erase (std::remove (levelListeners.begin(), levelListeners.end(), listener), levelListeners.end());
    for (auto* meter : { measurementMeter.get(), referenceMeter.get() })
        if (meter != nullptr)
            meter->removeListener (listener);
}

// The listener is kept even without a module, because setDelay then calls this list directly and
// configureModule hands it to a transfer-function module later.
void CMeasurementLive::addListener (IDelayListener* listener)
{
    const juce::ScopedLock sl (lock);
    if (listener == nullptr)
        return;
    delayListeners.push_back (listener);
    if (mathModule != nullptr)
        mathModule->addSettingsListener (listener);
}

// The listener has to leave both the stored list and the module, since either one can be the route
// by which a delay change is announced.
void CMeasurementLive::removeListener (IDelayListener* listener)
{
    const juce::ScopedLock sl (lock);
    delayListeners.erase (std::remove (delayListeners.begin(), delayListeners.end(), listener), delayListeners.end());
    if (mathModule != nullptr)
        mathModule->removeSettingsListener (listener);
}

// Checks the measurement's own list only; the module is not asked.
bool CMeasurementLive::hasListener (const IDelayListener* listener) const
{
    const juce::ScopedLock sl (lock);
    return std::find (delayListeners.begin(), delayListeners.end(), listener) != delayListeners.end();
}

bool CMeasurementLive::hasLevelListener (const ISoundLevelListener* listener) const
{
    const juce::ScopedLock sl (lock);
    return std::find (levelListeners.begin(), levelListeners.end(), listener) != levelListeners.end();
}

// Each chosen side stores its own copy, so the caller keeps ownership of the curve. With both
// flags false nothing changes.
void CMeasurementLive::setMicCorrection (const CWeighting* curve, bool measurementSide, bool referenceSide)
{
    const juce::ScopedLock sl (lock);
    if (measurementSide)
        measurementCorrection = copyCurve (curve);
    if (referenceSide)
        referenceCorrection = copyCurve (curve);

    if (auto* response = dynamic_cast<CMathModuleResponse*> (mathModule.get()))
    {
        // One call serves both flags: with both set, the module gets a single copy marked for both
        // sides, while two separate copies are stored above.
        if (measurementSide || referenceSide)
            response->setCorrection (copyCurve (curve), measurementSide, referenceSide);
    }
    else if (auto* spectrumModule = dynamic_cast<CMathModuleSpectrum*> (mathModule.get()); spectrumModule != nullptr && measurementSide)
    {
        spectrumModule->setWeighting (copyCurve (curve));
    }
}

juce::String CMeasurementLive::getMicCorrectionName (bool measurementSide) const
{
    const juce::ScopedLock sl (lock);
    const auto& curve = measurementSide ? measurementCorrection : referenceCorrection;
    return curve != nullptr ? curve->getName() : juce::String();
}

// Copies settings, not activity: the new measurement has no module, inputs or listeners. Most
// members are assigned directly, because there is no module on the copy to inform yet.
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
    copy->measurementCorrection = copyCurve (measurementCorrection.get());
    copy->referenceCorrection = copyCurve (referenceCorrection.get());
    // Each existing meter is cloned, but setSoundLevelMeter leaves it with id -1 and an empty
    // device name, so the copy's meters start unregistered even when the originals are registered.
    for (const bool side : { true, false })
        if (const auto& meter = side ? measurementMeter : referenceMeter; meter != nullptr)
            copy->setSoundLevelMeter (meter->clone(), side);
    return copy;
}

int CMeasurementLive::getMeasurementSourceId() const     { const juce::ScopedLock sl (lock); return measurementSourceId; }
int CMeasurementLive::getReferenceSourceId() const       { const juce::ScopedLock sl (lock); return referenceSourceId; }
int CMeasurementLive::getMeasurementChannelIndex() const { const juce::ScopedLock sl (lock); return measurementChannel; }
int CMeasurementLive::getReferenceChannelIndex() const   { const juce::ScopedLock sl (lock); return referenceChannel; }

// All four values change under one lock, so getChannelOf cannot pair an old source id with a new
// channel. Only the stored numbers change; an installed module and its inputs stay as they are
// until replaced.
void CMeasurementLive::setSources (int measurementSource, int measurementChannelIndex, int referenceSource, int referenceChannelIndex)
{
    const juce::ScopedLock sl (lock);
    measurementSourceId = measurementSource;
    measurementChannel = measurementChannelIndex;
    referenceSourceId = referenceSource;
    referenceChannel = referenceChannelIndex;
}

int CMeasurementLive::getFFTSize() const        { const juce::ScopedLock sl (lock); return fftSize; }

void CMeasurementLive::setFFTSize (int size)
{
    const juce::ScopedLock sl (lock);
    fftSize = size;
    if (mathModule != nullptr)
        mathModule->setFFTSize (size);
}

// A const getter that still writes delayMs, which is why that member is mutable. The value last
// read here remains when the module is removed, and configureModule gives it to the next one.
float CMeasurementLive::getDelay() const
{
    const juce::ScopedLock sl (lock);
    // Delay tracking moves the module's delay: the stored one follows it.
    if (mathModule != nullptr)
        delayMs = mathModule->getDelay();
    return delayMs;
}

// Without a module the listeners are called from here with the lock held. The new value is already
// stored and the lock is re-entrant, so a listener calling getDelay on this thread reads the new
// delay.
void CMeasurementLive::setDelay (float delay)
{
    const juce::ScopedLock sl (lock);
    delayMs = delay;
    if (mathModule != nullptr)
        mathModule->setDelay (delay);   // resets the module and tells its delay listeners
    else
        for (auto* listener : delayListeners)
            listener->delayChanged (getId(), delay);
}

bool CMeasurementLive::isDelayTracking() const  { const juce::ScopedLock sl (lock); return delayTracking; }

void CMeasurementLive::setDelayTracking (bool on)
{
    const juce::ScopedLock sl (lock);
    if (getKind() != transferFunction)
        return;
    delayTracking = on;
    if (auto* response = dynamic_cast<CMathModuleResponse*> (mathModule.get()))
        response->setDelayTracking (on);
}

// A negative value keeps the stored one but still sends it to the module: with 10 stored, -1 sends
// 10 again, while 0 is accepted as a new value.
void CMeasurementLive::setDelayTrackSensitivity (int sensitivity)
{
    const juce::ScopedLock sl (lock);
    if (getKind() != transferFunction)
        return;
    if (sensitivity >= 0)
        delayTrackSensitivity = sensitivity;
    if (auto* response = dynamic_cast<CMathModuleResponse*> (mathModule.get()))
        response->setDelayTrackSensitivity (delayTrackSensitivity);
}

// Zero is a valid tether: 0.0 replaces the default 5.0, while -1.0 keeps it and passes 5.0 on once
// more.
void CMeasurementLive::setDelayTrackTether (float tether)
{
    const juce::ScopedLock sl (lock);
    if (getKind() != transferFunction)
        return;
    if (tether >= 0.0f)
        delayTrackTether = tether;
    if (auto* response = dynamic_cast<CMathModuleResponse*> (mathModule.get()))
        response->setDelayTrackTether (delayTrackTether);
}

int CMeasurementLive::getDelayTrackSensitivity() const { const juce::ScopedLock sl (lock); return delayTrackSensitivity; }
float CMeasurementLive::getDelayTrackTether() const    { const juce::ScopedLock sl (lock); return delayTrackTether; }

// The copy is taken from the member because newAveraging is empty after the move.
void CMeasurementLive::setAveraging (std::unique_ptr<IAverage> newAveraging)
{
    const juce::ScopedLock sl (lock);
    averaging = std::move (newAveraging);
    if (mathModule != nullptr)
        mathModule->setAverager (copyOf (averaging));
}

// Answers from the stored averaging even while a module is installed, unlike getAveragingName,
// which asks the module first.
int CMeasurementLive::getAveragingMenuId() const
{
    const juce::ScopedLock sl (lock);
    return averaging != nullptr ? averaging->getMenuId() : 1;
}

juce::String CMeasurementLive::getAveragingName() const
{
    const juce::ScopedLock sl (lock);
    if (mathModule != nullptr)
        return mathModule->getAveragingName();
    return averaging != nullptr ? averaging->getName() : juce::String();
}

//==============================================================================
// Source look-ups: the source ids are read under this measurement's lock, the records under
// the data manager's only after it is released (the manager's lock comes first in the order).
namespace
{
// Without a manager a default SourceView is returned, so the getters below can pick their field
// with no check of their own.
CDataMgr::SourceView describe (std::pair<int, int> sourceAndChannel)
{
    auto* manager = CDataMgr::getInstanceIfExists();
    return manager != nullptr ? manager->describeSource (sourceAndChannel.first, sourceAndChannel.second)
                              : CDataMgr::SourceView();
}
}

// Returned by value, so id and channel stay a matching pair even if setSources runs before
// describe uses them.
std::pair<int, int> CMeasurementLive::getChannelOf (bool measurementSide) const
{
    const juce::ScopedLock sl (lock);
    return measurementSide ? std::pair { measurementSourceId, measurementChannel }
                           : std::pair { referenceSourceId, referenceChannel };
}

// Each of these getters makes its own describeSource call and keeps one field, so two calls in a
// row can differ if the source changes in between.
juce::String CMeasurementLive::getMeasurementDeviceName() const  { return describe (getChannelOf (true)).deviceName; }
juce::String CMeasurementLive::getMeasurementSourceName() const  { return describe (getChannelOf (true)).name; }
juce::String CMeasurementLive::getMeasurementChannelName() const { return describe (getChannelOf (true)).channelName; }
juce::String CMeasurementLive::getReferenceChannelName() const   { return describe (getChannelOf (false)).channelName; }
juce::String CMeasurementLive::getReferenceDeviceName() const    { return describe (getChannelOf (false)).deviceName; }
juce::String CMeasurementLive::getReferenceSourceName() const    { return describe (getChannelOf (false)).name; }
int CMeasurementLive::getSourceSampleRate() const                { return describe (getChannelOf (true)).sampleRate; }
int CMeasurementLive::getSourceBitDepth() const                  { return describe (getChannelOf (true)).bitDepth; }

int CMeasurementLive::getWindowType() const      { const juce::ScopedLock sl (lock); return windowType; }

// Goes through applyWindow rather than straight to the module, so a type chosen while the banding
// forces 6 is stored without taking effect yet.
void CMeasurementLive::setWindowType (int type)
{
    const juce::ScopedLock sl (lock);
    windowType = type;
    applyWindow();
}

// jmin caps the value at 0: 6 is stored as 0, and -40 stays -40. The module gets the capped value,
// not the argument.
void CMeasurementLive::setMagnitudeThreshold (float thresholdDb)
{
    const juce::ScopedLock sl (lock);
    magnitudeThreshold = juce::jmin (0.0f, thresholdDb);
    if (auto* response = dynamic_cast<CMathModuleResponse*> (mathModule.get()))
        response->setThresholdDb (magnitudeThreshold);
}

float CMeasurementLive::getMagnitudeThreshold() const { const juce::ScopedLock sl (lock); return magnitudeThreshold; }

// An unchanged flag returns early and spares the module a call. Otherwise the module gets the
// negation, as in configureModule: true here switches dB averaging off.
void CMeasurementLive::setMagAvgPolar (bool nonPolar)
{
    const juce::ScopedLock sl (lock);
    if (nonPolarAveraging == nonPolar)
        return;
    nonPolarAveraging = nonPolar;
    if (auto* response = dynamic_cast<CMathModuleResponse*> (mathModule.get()))
        response->setDbMagnitudeAveraging (! nonPolar);
}

// The kind test matters because setMagAvgPolar stores the flag for either kind.
bool CMeasurementLive::isMagAvgPolar() const
{
    const juce::ScopedLock sl (lock);
    return getKind() == transferFunction && nonPolarAveraging;
}

// setPeakHoldOptions changes these three for a spectrum only, so a transfer function reports the
// defaults 0, 0 and true.
int CMeasurementLive::getPeakHoldType() const       { const juce::ScopedLock sl (lock); return peakHoldType; }
int CMeasurementLive::getPeakHoldTimeMs() const     { const juce::ScopedLock sl (lock); return peakHoldTimeMs; }
bool CMeasurementLive::isPeakFromUnaveraged() const { const juce::ScopedLock sl (lock); return peakFromUnaveraged; }
