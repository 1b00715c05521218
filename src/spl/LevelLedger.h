#pragma once

#include "spl/AssessmentQueue.h"
#include "spl/DeviceDataList.h"
#include "spl/ILevelLedger.h"
#include "spl/LevelLogger.h"
#include "spl/LevelMonitor.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <utility>
#include <vector>

/** The level ledger: files every assessment into the level store of its device on the "ledger
    dispatch thread", keeps which channels are logged ("levelLedger") and which are metered, owns
    the level logger and the level monitor, and connects clip observers and alarms to the
    channels in use (logged or metered).
    Threads: assessed on the assessor threads (queue lock only); filing on the dispatch thread
    (queue lock, released, then the device lock); clip and alarm events on the monitor's thread;
    everything else on the message thread. Lock order: the device lock, then the level logger's
    locks; the monitor's list locks after the device lock; the queue lock is never held with the
    device lock. Source notices come under the source's listener lock (and often the data
    manager's lock), which rank above the device lock: they only note what to do, and the
    message thread does it. */
class LevelLedger : public ILevelLedger,
                    private juce::Thread,
                    private juce::AsyncUpdater,
                    public ILevelMonitor::AttributeListener,
                    public ILevelMonitor::ClipListener,
                    public ILevelMonitor::AlarmListener,
                    public CSignalSrc::Listener
{
public:
    /** Entries the queue holds before it merges: about a third of a second of 32 channels in
        64-frame blocks at 48 kHz (about 1.3 MB). */
    static constexpr int queueCapacity = 8192;

    explicit LevelLedger (DeviceLogger::Clock clock = {}, int capacity = queueCapacity);
    ~LevelLedger() override;

    // ILogSettings: kept by the level logger
    void setDecimalComma (bool on) override;
    bool getDecimalComma() const override;
    void setInterval (int seconds) override;
    int getInterval() const override;
    void setRootPath (const juce::String& path) override;
    juce::String getRootPath() const override;
    void setOperator (const juce::String& text) override;
    juce::String getOperator() const override;
    void setCompany (const juce::String& text) override;
    juce::String getCompany() const override;
    void setVenue (const juce::String& text) override;
    juce::String getVenue() const override;

    // ISPLLogger
    bool isLogging() const override;
    void setLogging (bool on) override;
    bool isChannelLogging (int deviceId, int channel) const override;
    void setChannelLogging (int deviceId, int channel, bool on) override;
    bool wasChannelLogging (int deviceId, int channel) const override;
    std::unique_ptr<LoggingIterator> createLoggingIterator() override;
    void addNote (int deviceId, int channel, juce::Time time, const juce::String& text) override;
    void addListener (ISPLLogger::Listener* listener) override;
    void removeListener (ISPLLogger::Listener* listener) override;
    ILogParser* getLiveParser (int deviceId, int channel) override;
    ILogParser* openLogParser (const juce::String& path) override;
    void releaseLogParser (ILogParser* parser) override;

    // ILevelLedger
    void setChannelMetered (int deviceId, int channel, bool on) override;
    bool isChannelMetered (int deviceId, int channel) const override;
    int getMeterCount (int deviceId, int channel) const override;
    void deviceRemoved (int deviceId) override;
    bool getValue (int deviceId, int channel, ISPLMetric& metric) const override;
    void resetMaxima (int deviceId, int channel, int metricFlags) override;
    void setCalibratedLimit (float dB) override;
    void setCalibratedWeighting (const SPLWeighting& weighting) override;
    void setCalibratedLeqTime (int minutes) override;
    ISPLAlarm* getAlarm (int index) const override;
    void setListener (ILevelLedger::Listener* listener) override;
    void setLeqTime (int minutes) override;
    std::unique_ptr<juce::XmlElement> createXml() const override;
    void restoreFromXml (const juce::XmlElement* element) override;
    juce::String getXmlTag() const override { return "levelLedger"; }

    // ILevelAssessor::Listener
    void assessed (int deviceId, int channel, const ILevelAssessor::Assessment& assessment) override;
    void channelReset (int deviceId, int channel) override;

    // ILevelMonitor listeners
    void alarmAttributeChanged (ISPLAlarm* alarm, int attribute, int oldValue, int newValue) override;
    void clipOccurred (int deviceId, int channel) override;
    void alarmTriggered (ISPLAlarm* alarm) override;

    // CSignalSrc::Listener
    void calibrationOffsetChanged (SourceRecord& source, int channelPosition) override;

    /** Tests and benchmarks: the owned parts and the device list. */
    LevelLogger& getLevelLogger() { return *logger; }
    LevelMonitor& getLevelMonitor() { return *monitor; }
    DeviceDataList& getDevices() { return devices; }
    int getQueueSize() const { return queue.size(); }

private:
    class Iterator;
    void run() override;
    /** Message thread: stops logging the channels whose offset became 0. */
    void handleAsyncUpdate() override;
    bool isDeviceConnected (int deviceId) const;
    DeviceData& createDevice (int deviceId);
    void deleteDevice (int deviceId);
    void clear();
    /** Finds (for on, makes) the device data, applies the change, connects or disconnects the
        channel's observers and deletes the data when nothing is left; false for off on an
        unknown device. Call with the device lock held. */
    bool changeChannel (int deviceId, int channel, bool on, const std::function<void (DeviceData&)>& change);
    /** Connects or disconnects the channel's clip observer and alarms when its activity changed. */
    void updateChannelActivity (DeviceData& data, int deviceId, int channel, bool wasActive);
    void attachAlarm (ISPLAlarm& alarm, int deviceId, int channel);
    void detachAlarm (ISPLAlarm& alarm, int deviceId, int channel);
    void reportCalibrationStatus (int deviceId, int channel);
    void forEachLoggerListener (const std::function<void (ISPLLogger::Listener&)>& call);

    mutable DeviceDataList devices;
    std::unique_ptr<LevelLogger> logger;
    std::unique_ptr<LevelMonitor> monitor;
    juce::CriticalSection listenerLock;
    juce::Array<ISPLLogger::Listener*> loggerListeners;
    std::atomic<ILevelLedger::Listener*> ledgerListener { nullptr };
    juce::XmlElement disconnected { "disconnectedDevices" };
    AssessmentQueue queue;
    juce::WaitableEvent roomInQueue;
    juce::CriticalSection uncalibratedLock;   // taken alone
    std::vector<std::pair<int, int>> uncalibrated;   // device id, channel: logging to stop
};
