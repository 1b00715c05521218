/*
 * Lets a test decide what a meter reads and when. The test fills a Reading through reading(), and
 * the code under test then passes its own metric record to getValue, which copies in the value and
 * those other fields that are not at their "none" mark. Starting, stopping and resetting leave the
 * readings as they are and are merely counted or recorded for the test to check. clip() takes a
 * separate path: it calls the registered listeners on the calling thread and does not write a clip
 * time into the reading.
 */
#pragma once

#include "spl/ISPLEngine.h"
#include "spl/SPLMetric.h"
#include "spl/SPLMetricIterator.h"

#include <cstdlib>
#include <map>

namespace vantor::test
{
/** An SPL engine whose values the test writes: one scripted reading per (device, channel),
    handed out through getValue as the level store would fill a metric record. */
class FakeSplEngine : public ISPLEngine
{
public:
    struct Reading
    {
        float value = noSPLValue;
        float maximum = noSPLValue;
        int fill = -1;               // -1: none
        juce::int64 clipTime = 0;    // 0: none
        float instant = noSPLValue;  // noSPLValue: none
    };

    // The first call for a pair creates its entry, and from then on getValue succeeds for it, even
    // with all fields at their defaults. The reference stays valid when other pairs are added, as
    // std::map does not move its nodes.
    Reading& reading (int deviceId, int channel) { return readings[{ deviceId, channel }]; }

    void addListener (Listener* listener) override { listeners.add (listener); }
    void removeListener (Listener* listener) override { listeners.remove (listener); }
    void startMetering (int, int) override { ++meteringStarts; }
    void stopMetering (int, int) override { ++meteringStops; }
    void setUserLeqTime (int minutes) override { leqMinutes = minutes; }
    int getUserLeqTime() const override { return leqMinutes; }
    void removeDevice (int) override {}
    void setCalibratedDeviceWeighting (SPLWeighting w) override { weighting = w; }
    SPLWeighting getCalibratedDeviceWeighting() const override { return weighting; }
    void setCalibratedDeviceLeqTime (int minutes) override { calibratedMinutes = minutes; }
    int getCalibratedDeviceLeqTime() const override { return calibratedMinutes; }
    void setCalibratedDeviceLimit (float dB) override { limit = dB; }
    float getCalibratedDeviceLimit() const override { return limit; }
    std::unique_ptr<ISPLMetric> createMetric (int metricId) const override { return std::make_unique<SPLMetric> (metricId, leqMinutes); }
    std::unique_ptr<ISPLMetric::IIterator> createMetricIterator() const override { return std::make_unique<SPLMetricIterator> (leqMinutes); }
    bool getValue (int deviceId, int channel, ISPLMetric* metric) const override
    {
        // Looks up with find, so asking for an unscripted channel adds no entry: it returns false
        // and leaves the metric untouched.
        const auto found = readings.find ({ deviceId, channel });
        if (metric == nullptr || found == readings.end())
            return false;
        const auto& r = found->second;
        // Written even when it is noSPLValue, unlike the fields below, which leave the metric's
        // own content in place when they are unset.
        metric->setValue (r.value);
        if (r.maximum != noSPLValue)
            metric->setMaximum (r.maximum);
        // 0 is a real fill, an empty buffer, so the mark for "none" has to be negative.
        if (r.fill >= 0)
            metric->setFill (r.fill);
        if (r.clipTime != 0)
            metric->setClipTime (r.clipTime);
        if (r.instant != noSPLValue)
            metric->setInstant (r.instant);
        return true;
    }
    void resetMaximum (int, int, ISPLMetric*) override { ++maximumResets; }
    void resetLeq (int deviceId, int channel) override { leqResets.emplace_back (deviceId, channel); }
    ISPLAlarm* getAlarm (int) const override { return nullptr; }
    ISPLLogger& getLogger() override { std::abort(); }   // the tiles never ask
    std::unique_ptr<juce::XmlElement> createXml() const override { return nullptr; }
    void restoreFromXml (const juce::XmlElement*) override {}
    juce::String getXmlTag() const override { return "splEngine"; }

    /** As the level monitor's thread delivers a clip. */
    void clip (int deviceId, int channel) { listeners.call ([=] (Listener& l) { l.clipOccurred (deviceId, channel); }); }

    int meteringStarts = 0, meteringStops = 0, maximumResets = 0;
    std::vector<std::pair<int, int>> leqResets;

private:
    std::map<std::pair<int, int>, Reading> readings;
    // The array carries a lock because clip() may run on a test's own thread while the message
    // thread adds or removes listeners.
    juce::ListenerList<Listener, juce::Array<Listener*, juce::CriticalSection>> listeners;
    int leqMinutes = 10, calibratedMinutes = 15;
    SPLWeighting weighting = SPLWeighting::a;
    float limit = 103.0f;
};
}
