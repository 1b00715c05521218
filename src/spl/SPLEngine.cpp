/*
 * Ties the level assessor, which measures channels, to the level ledger, which keeps the levels,
 * meters and logging state. The assessor reports to the ledger, and the ledger reports clips,
 * alarms and logging changes to the engine, which passes clips and alarms on to its own listeners.
 * A channel is assessed while it is metered or logged, so a stop first asks the ledger about the
 * other use. The calibrated meter's settings are kept here and pushed into the parts, while the
 * user Leq time is held by the assessor. Both parts are saved inside the engine's XML element.
 */
#include "spl/SPLEngine.h"

#include "spl/SPLMetric.h"
#include "spl/SPLMetricIterator.h"

SPLEngine::SPLEngine (DeviceLogger::Clock clock)
    : ledger (std::make_unique<LevelLedger> (std::move (clock))),
      assessor (std::make_unique<LevelAssessor>())
{
    assessor->setListener (ledger.get());
    // Two separate registrations on the ledger: this one brings clips and alarms, the next one
    // logging changes.
    ledger->setListener (this);
    ledger->addListener (static_cast<ISPLLogger::Listener*> (this));
}

SPLEngine::~SPLEngine()
{
    // The assessor's threads go first: they file into the ledger.
    assessor.reset();
    // Detached first, so that the ledger's teardown can't call back through this listener.
    ledger->setListener (nullptr);
    ledger.reset();
}

void SPLEngine::forEachListener (const std::function<void (ISPLEngine::Listener&)>& call)
{
    listeners.call (call);
}

void SPLEngine::addListener (ISPLEngine::Listener* listener)
{
    listeners.add (listener);
}

void SPLEngine::removeListener (ISPLEngine::Listener* listener)
{
    listeners.remove (listener);
}

void SPLEngine::startMetering (int deviceId, int channel)
{
    assessor->startAssessing (deviceId, channel);
    ledger->setChannelMetered (deviceId, channel, true);
}

void SPLEngine::stopMetering (int deviceId, int channel)
{
    // Asked before the meter is taken off, so a count of 1 means this is the last one. With two
    // meters, or with the channel logged while logging is on, assessment goes on.
    if (ledger->getMeterCount (deviceId, channel) == 1
        && ! (ledger->isLogging() && ledger->isChannelLogging (deviceId, channel)))
        assessor->stopAssessing (deviceId, channel);
    ledger->setChannelMetered (deviceId, channel, false);
}

void SPLEngine::setUserLeqTime (int minutes)
{
    // An unchanged value returns early, so listeners hear only of real changes.
    if (minutes == assessor->getUserLeqTime())
        return;
    assessor->setUserLeqTime (minutes);
    ledger->setLeqTime (minutes);
    forEachListener ([] (ISPLEngine::Listener& l) { l.leqTimeChanged(); });
}

int SPLEngine::getUserLeqTime() const { return assessor->getUserLeqTime(); }

void SPLEngine::removeDevice (int deviceId)
{
    // The assessor lets go of the device first because it files into the ledger.
    assessor->removeDevice (deviceId);
    ledger->deviceRemoved (deviceId);
}

void SPLEngine::setCalibratedDeviceWeighting (SPLWeighting weighting)
{
    if (weighting == calibratedWeighting)
        return;
    calibratedWeighting = weighting;
    assessor->setCalibratedWeighting (weighting);
    ledger->setCalibratedWeighting (weighting);
}

void SPLEngine::setCalibratedDeviceLeqTime (int minutes)
{
    if (minutes == calibratedLeqTime)
        return;
    calibratedLeqTime = minutes;
    assessor->setCalibratedLeqTime (minutes);
    ledger->setCalibratedLeqTime (minutes);
}

void SPLEngine::setCalibratedDeviceLimit (float dB)
{
    if (dB == calibratedLimit)
        return;
    calibratedLimit = dB;
    ledger->setCalibratedLimit (dB);
}

std::unique_ptr<ISPLMetric> SPLEngine::createMetric (int metricId) const
{
    // The metric keeps the user Leq minutes of this moment, so a later change doesn't alter its
    // name.
    return std::make_unique<SPLMetric> (metricId, assessor->getUserLeqTime());
}

std::unique_ptr<ISPLMetric::IIterator> SPLEngine::createMetricIterator() const
{
    return std::make_unique<SPLMetricIterator> (assessor->getUserLeqTime());
}

bool SPLEngine::getValue (int deviceId, int channel, ISPLMetric* metric) const
{
    return metric != nullptr && ledger->getValue (deviceId, channel, *metric);
}

void SPLEngine::resetMaximum (int deviceId, int channel, ISPLMetric* metric)
{
    if (metric == nullptr)
        return;
    // The id is copied out so that the listener calls don't depend on the caller's metric.
    const int id = metric->getId();
    ledger->resetMaxima (deviceId, channel, id);
    forEachListener ([=] (ISPLEngine::Listener& l) { l.maximumReset (deviceId, channel, id); });
}

void SPLEngine::resetLeq (int deviceId, int channel)
{
    assessor->resetChannel (deviceId, channel);
    forEachListener ([=] (ISPLEngine::Listener& l) { l.leqReset (deviceId, channel); });
}

ISPLAlarm* SPLEngine::getAlarm (int index) const { return ledger->getAlarm (index); }

std::unique_ptr<juce::XmlElement> SPLEngine::createXml() const
{
    auto element = std::make_unique<juce::XmlElement> (getXmlTag());
    element->createNewChildElement ("calibratedDeviceLeqTime")->addTextElement (juce::String (calibratedLeqTime));
    element->createNewChildElement ("calibratedDeviceWeighting")->addTextElement (juce::String ((int) calibratedWeighting));
    element->createNewChildElement ("calibratedDeviceLimit")->addTextElement (juce::String (calibratedLimit));
    element->addChildElement (ledger->createXml().release());
    element->addChildElement (assessor->createXml().release());
    return element;
}

void SPLEngine::restoreFromXml (const juce::XmlElement* element)
{
    // These defaults stand for a null element, a wrong tag or a missing or blank child, so earlier
    // values don't survive a restore.
    calibratedLeqTime = 15;
    calibratedWeighting = SPLWeighting::a;
    calibratedLimit = 103.0f;
    const juce::XmlElement* ledgerElement = nullptr;
    const juce::XmlElement* assessorElement = nullptr;
    if (element != nullptr && element->hasTagName (getXmlTag()))
    {
        const auto text = [element] (const char* tag) { return element->getChildElementAllSubText (tag, {}).trim(); };
        if (text ("calibratedDeviceLeqTime").isNotEmpty())
            calibratedLeqTime = text ("calibratedDeviceLeqTime").getIntValue();
        if (text ("calibratedDeviceWeighting").isNotEmpty())
            calibratedWeighting = toSPLWeighting (text ("calibratedDeviceWeighting").getIntValue());
        if (text ("calibratedDeviceLimit").isNotEmpty())
            calibratedLimit = text ("calibratedDeviceLimit").getFloatValue();
        ledgerElement = element->getChildByName (ledger->getXmlTag());
        assessorElement = element->getChildByName (assessor->getXmlTag());
    }
    // Both parts are restored even when their element is null. The calibrated values are then
    // pushed directly, since the engine's setters would return early on the values just stored
    // here.
    ledger->restoreFromXml (ledgerElement);
    assessor->restoreFromXml (assessorElement);
    assessor->setCalibratedLeqTime (calibratedLeqTime);
    assessor->setCalibratedWeighting (calibratedWeighting);
    ledger->setCalibratedLeqTime (calibratedLeqTime);
    ledger->setCalibratedWeighting (calibratedWeighting);
    ledger->setCalibratedLimit (calibratedLimit);
    // The user Leq time comes from the assessor, so this has to follow the assessor's restore.
    ledger->setLeqTime (assessor->getUserLeqTime());
    // When the restored ledger is logging, its channels are started here, after the assessor has
    // its settings.
    if (ledger->isLogging())
    {
        auto logged = ledger->createLoggingIterator();
        while (logged->nextDevice())
            while (logged->nextChannel())
                assessor->startAssessing (logged->getDeviceId(), logged->getChannel());
    }
}

void SPLEngine::loggingChanged (bool on)
{
    // Switching logging off stops only the channels that no meter shows; a metered one keeps
    // running.
    auto logged = ledger->createLoggingIterator();
    while (logged->nextDevice())
        while (logged->nextChannel())
        {
            const int deviceId = logged->getDeviceId(), channel = logged->getChannel();
            if (on)
                assessor->startAssessing (deviceId, channel);
            else if (! ledger->isChannelMetered (deviceId, channel))
                assessor->stopAssessing (deviceId, channel);
        }
}

void SPLEngine::channelLoggingChanged (int deviceId, int channel, bool on)
{
    // While logging is off, marking a channel starts nothing; loggingChanged starts the marked
    // channels once logging is switched on.
    if (! ledger->isLogging())
        return;
    if (on)
        assessor->startAssessing (deviceId, channel);
    else if (! ledger->isChannelMetered (deviceId, channel))
        assessor->stopAssessing (deviceId, channel);
}

void SPLEngine::clipOccurred (int deviceId, int channel)
{
    // Listeners hear of the clip before they hear of the Leq reset it causes.
    forEachListener ([=] (ISPLEngine::Listener& l) { l.clipOccurred (deviceId, channel); });
    resetLeq (deviceId, channel);   // a clip restarts the channel's Leq windows
}

void SPLEngine::alarmTriggered (ISPLAlarm* alarm)
{
    forEachListener ([=] (ISPLEngine::Listener& l) { l.alarmTriggered (alarm); });
}
