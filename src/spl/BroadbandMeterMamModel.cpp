/*
 * Turns three equivalent-level meters on one device into the changes a maximum-average display
 * shows. Attaching a listener or naming a device leads to start(), which starts the meters and the
 * timer. A timer turn reads the meters, compares the results with the last ones sent and tells the
 * listeners what changed; the status comes after the level and squares because it is worked out
 * from their stored values. A new weighting or period goes to the meters at once and restarts the
 * wait for warnings.
 */
#include "spl/BroadbandMeterMamModel.h"

#include "data/CDataMgr.h"
#include "spl/LeqProxy.h"

#include <cmath>

namespace BroadbandMeter
{
namespace
{
constexpr juce::int64 shortTermMs = 10000;
constexpr int updateIntervalMs = 500;
constexpr int maximumSquares = 6;
}

MamModel::MamModel (MeterFactory factory, Clock clockToUse)
    : clock (clockToUse ? std::move (clockToUse) : [] { return juce::Time::currentTimeMillis(); })
{
    if (! factory)
        factory = [] { return std::make_unique<LeqProxy>(); };
    periodMeter = factory();
    thirdMeter = factory();
    shortMeter = factory();
    // Fixed here for good; the other two meters get their times from setPeriod().
    shortMeter->setIntegrationTime (shortTermMs);
}

MamModel::~MamModel()
{
    stop();
}

void MamModel::addLevelListener (LevelListener* listener)
{
    if (listener == nullptr || levelListeners.contains (listener))
        return;
    levelListeners.add (listener);
    // Does nothing when already measuring, so a listener attached later hears the level, squares
    // and status only when they next change.
    start();
}

void MamModel::removeLevelListener (LevelListener* listener)
{
    levelListeners.removeAllInstancesOf (listener);
    if (levelListeners.isEmpty())
        stop();
}

void MamModel::setDeviceName (const juce::String& newName)
{
    if (newName == deviceName)
        return;

    // Must come before start(), which returns at once while measuring is still true.
    stop();
    measuringFloor = 0.0f;
    deviceName = newName;
    if (auto* dataManager = CDataMgr::getInstanceIfExists())
        if (auto* source = dataManager->findSourceByDeviceName (deviceName))
            measuringFloor = source->getNoiseFloor();
    notifyListeners();
    start();
}

int MamModel::getDeviceId() const
{
    if (auto* dataManager = CDataMgr::getInstanceIfExists())
        if (auto* source = dataManager->findSourceByDeviceName (periodMeter->getDeviceName()))
            return source->getSourceId();
    return 0;
}

void MamModel::setVenue (const juce::String& newVenue)
{
    if (newVenue == venue)
        return;
    venue = newVenue;
    notifyListeners();
}

void MamModel::setWeighting (const juce::String& weightingName)
{
    if (weightingName == weighting)
        return;
    weighting = weightingName;
    for (auto* meter : { periodMeter.get(), thirdMeter.get(), shortMeter.get() })
        meter->setWeighting (weighting);
    notifyListeners();
    markSettingsChanged();
}

void MamModel::setPeriod (int minutes)
{
    // Widened before multiplying: from 35792 minutes on, the product no longer fits in 32 bits.
    const auto newPeriod = (juce::int64) minutes * 60000;
    if (newPeriod == period)
        return;
    period = newPeriod;
    periodMeter->setIntegrationTime (period);
    // A period of 15 minutes gives 900000 ms above and 300000 ms here.
    thirdMeter->setIntegrationTime (period / 3);
    notifyListeners();
    markSettingsChanged();
}

void MamModel::setLimit (float dB)
{
    if (dB == limit)
        return;
    limit = dB;
    notifyListeners();
}

void MamModel::resetLeq()
{
    for (auto* meter : { periodMeter.get(), thirdMeter.get(), shortMeter.get() })
        meter->resetMeter();
    markSettingsChanged();
}

void MamModel::start()
{
    // Only while someone shows the result: the meters hold the device open.
    if (measuring || deviceName.isEmpty() || levelListeners.isEmpty())
        return;

    // The first failure skips the remaining starts; stop() then also stops the meters that did
    // start, so measuring is all three or none.
    if (! periodMeter->start (deviceName) || ! thirdMeter->start (deviceName) || ! shortMeter->start (deviceName))
    {
        stop();
        return;
    }
    measuring = true;
    markSettingsChanged();
    startTimer (updateIntervalMs);
}

void MamModel::stop()
{
    stopTimer();
    for (auto* meter : { periodMeter.get(), thirdMeter.get(), shortMeter.get() })
        meter->stop();
    measuring = false;
}

void MamModel::markSettingsChanged()
{
    settingsTime = clock();
    forEachLevelListener ([] (LevelListener& l) { l.settingsChanged(); });
}

void MamModel::timerCallback()
{
    if (levelListeners.isEmpty())
        return;

    const float shortLevel = shortMeter->getLevel();
    if (measuringFloor > shortLevel)
    {
        if (inRange)
        {
            inRange = false;
            forEachLevelListener ([] (LevelListener& l) { l.underRange(); });
        }
    }
    else if (! inRange)
    {
        inRange = true;
        forEachLevelListener ([] (LevelListener& l) { l.inRange(); });
    }

    // The average is shown to a tenth of a dB, truncated toward zero.
    const float average = std::trunc (10.0f * periodMeter->getLevel()) / 10.0f;
    // Written as a negated equality so that the initial NaN, equal to nothing, lets the first
    // level through. A level of 94.37 becomes 943 tenths and is sent as 94.3.
    if (! (average == lastLevel))
    {
        lastLevel = average;
        forEachLevelListener ([average] (LevelListener& l) { l.levelChanged (average); });
    }

    // Room under the limit: a level above it counts the started dB as a whole one over.
    const float room = limit - shortLevel;
    // With a limit of 100 dB, 97.4 leaves 2.6 and gives 2, exactly 100 gives 0, and 100.2 leaves
    // -0.2, which becomes -1.2 and gives -1. So a negative count means the limit is exceeded,
    // however slightly.
    const int squares = juce::jlimit (-maximumSquares, maximumSquares,
                                      (int) (room < 0.0f ? std::trunc (room - 1.0f) : std::trunc (room)));
    if (squares != lastSquares)
    {
        lastSquares = squares;
        forEachLevelListener ([squares] (LevelListener& l) { l.positionChanged (squares); });
    }

    updateStatus();

    const int fill = periodMeter->getFillPercent();
    forEachLevelListener ([fill] (LevelListener& l) { l.fillChanged (fill); });
}

void MamModel::updateStatus()
{
    // A full window ends the wait early. Until then the previous status stands and no listener is
    // told of one.
    if (! periodMeter->isWindowFull() && clock() - settingsTime < warningGraceMs)
        return;

    const bool shortAbove = lastSquares < 0;
    int newStatus = 0;
    // With a limit of 100, an average of 99.6 and a third-period level of 99.8 give 1, or 2 if the
    // short-term level is above the limit. An average of 100 gives 3 or 4, but 0 once the
    // short-term level is not above the limit and the third-period level is 99.7 or less: the
    // level is already falling.
    if (lastLevel > limit - 0.5f && (shortAbove || thirdMeter->getLevel() > limit - 0.3f))
        newStatus = (lastLevel >= limit ? 3 : 1) + (shortAbove ? 1 : 0);

    if (newStatus == status)
        return;
    status = newStatus;
    forEachLevelListener ([newStatus] (LevelListener& l)
    {
        switch (newStatus)
        {
            case 1:  l.warning (false); break;
            case 2:  l.warning (true); break;
            case 3:  l.violation (false); break;
            case 4:  l.violation (true); break;
            default: l.normal(); break;
        }
    });
}

template <typename Call>
void MamModel::forEachLevelListener (Call&& call)
{
    // A listener may remove itself while it is told.
    const auto listeners = levelListeners;
    // Walks the copy but asks the live list, so a listener removed earlier in the round is not
    // called; one added meanwhile waits for the next round.
    for (auto* listener : listeners)
        if (levelListeners.contains (listener))
            call (*listener);
}
}
