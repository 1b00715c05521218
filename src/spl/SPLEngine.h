#pragma once

#include "spl/ISPLEngine.h"
#include "spl/LevelAssessor.h"
#include "spl/LevelLedger.h"

/** The SPL engine: owns the level assessor and the level ledger and keeps a channel assessed
    while a meter shows it or while it is logged and logging is on.
    Threads: the message thread, except the clip and alarm events, which arrive on the level
    monitor's thread; the listener list has its own lock and is called on a copy, and the
    assessor guards its own device list, so the two never walk a list the other changes. */
class SPLEngine : public ISPLEngine,
                  public ISPLLogger::Listener,
                  public ILevelLedger::Listener
{
public:
    explicit SPLEngine (DeviceLogger::Clock clock = {});
    ~SPLEngine() override;

    void addListener (ISPLEngine::Listener* listener) override;
    void removeListener (ISPLEngine::Listener* listener) override;
    void startMetering (int deviceId, int channel) override;
    void stopMetering (int deviceId, int channel) override;
    void setUserLeqTime (int minutes) override;
    int getUserLeqTime() const override;
    void removeDevice (int deviceId) override;
    void setCalibratedDeviceWeighting (SPLWeighting weighting) override;
    SPLWeighting getCalibratedDeviceWeighting() const override { return calibratedWeighting; }
    void setCalibratedDeviceLeqTime (int minutes) override;
    int getCalibratedDeviceLeqTime() const override { return calibratedLeqTime; }
    void setCalibratedDeviceLimit (float dB) override;
    float getCalibratedDeviceLimit() const override { return calibratedLimit; }
    std::unique_ptr<ISPLMetric> createMetric (int metricId) const override;
    std::unique_ptr<ISPLMetric::IIterator> createMetricIterator() const override;
    bool getValue (int deviceId, int channel, ISPLMetric* metric) const override;
    void resetMaximum (int deviceId, int channel, ISPLMetric* metric) override;
    void resetLeq (int deviceId, int channel) override;
    ISPLAlarm* getAlarm (int index) const override;
    ISPLLogger& getLogger() override { return *ledger; }
    std::unique_ptr<juce::XmlElement> createXml() const override;
    void restoreFromXml (const juce::XmlElement* element) override;
    juce::String getXmlTag() const override { return "splEngine"; }

    // ISPLLogger::Listener
    void loggingChanged (bool on) override;
    void channelLoggingChanged (int deviceId, int channel, bool on) override;
    // ILevelLedger::Listener
    void clipOccurred (int deviceId, int channel) override;
    void alarmTriggered (ISPLAlarm* alarm) override;

    /** Tests: the owned parts. */
    LevelLedger& getLedger() { return *ledger; }
    LevelAssessor& getAssessor() { return *assessor; }

private:
    void forEachListener (const std::function<void (ISPLEngine::Listener&)>& call);

    std::unique_ptr<LevelLedger> ledger;
    std::unique_ptr<LevelAssessor> assessor;
    // Called under the list's lock, so removing a listener waits until a call on another thread
    // (a clip on the monitor's thread) has left it; listeners must not wait for that thread.
    juce::ListenerList<ISPLEngine::Listener, juce::Array<ISPLEngine::Listener*, juce::CriticalSection>> listeners;
    SPLWeighting calibratedWeighting = SPLWeighting::a;
    int calibratedLeqTime = 15;
    float calibratedLimit = 103.0f;
};
