#pragma once

#include "spl/CalibratedDeviceLogger.h"
#include "spl/ILevelLogger.h"

#include <memory>
#include <vector>

/** The level logger: log settings ("levelLogger") and the device loggers.

    Locks, in this order: the device list's lock (the ledger's device lock), the logger list
    lock, a device logger's channel-logger lock. The settings the channel loggers ask for sit
    under a lock of their own that is taken last. Times come from the clock (ms since 1970). */
class LevelLogger : public ILevelLogger,
                    public ChannelLogger::Delegate
{
public:
    LevelLogger (DeviceDataList& devices, DeviceLogger::Clock clock = {});
    ~LevelLogger() override;

    // ILogSettings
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

    // ILevelLogger
    bool isEnabled() const override;
    void setEnabled (bool on) override;
    void setLeqTime (int minutes) override;
    void setChannelLogging (int deviceId, int channel, bool on) override;
    void deviceRemoved (int deviceId) override;
    void setCalibratedLimit (float dB) override;
    void setCalibratedWeighting (int code) override;
    void setCalibratedLeqTime (int minutes) override;
    void setCalibrationStatus (int deviceId, int channel, const juce::String& status) override;
    void setAlarm (ISPLAlarm* alarm) override;
    void clearAlarm (int deviceId, int channel, int number) override;
    void writeRowNow (int deviceId, int channel) override;
    void leqReset (int deviceId, int channel, int metricFlags) override;
    void addNote (int deviceId, int channel, juce::Time time, const juce::String& text) override;
    ILogInterpreter* getLiveParser (int deviceId, int channel) override;
    ISPLLogger::ILogParser* openLogParser (const juce::String& path) override;
    void releaseLogParser (ISPLLogger::ILogParser* parser) override;
    std::unique_ptr<juce::XmlElement> createXml() const override;
    void restoreFromXml (const juce::XmlElement* element) override;
    juce::String getSectionName() const override { return "levelLogger"; }

    void getValue (ChannelLogger* logger, int code, juce::var& result) override;

    /** Device loggers run their passes by hand (runPasses) instead of on their threads. */
    void setManualPasses (bool manual);
    void runPasses();
    /** The device logger of that id, or null (tests). */
    DeviceLogger* findDeviceLogger (int deviceId) const;

private:
    DeviceLogger* getDeviceLogger (int deviceId);
    void resetToDefaults();
    void removeDeviceLogger (int deviceId);

    DeviceDataList& devices;
    DeviceLogger::Clock clock;
    mutable juce::CriticalSection loggerLock;
    std::vector<std::unique_ptr<DeviceLogger>> loggers;

    mutable juce::CriticalSection settingsLock;
    bool enabled = false;
    int interval = 3000;   // ms
    juce::String rootPath, operatorText, companyText, venueText;
    int leqTime = 10;
    float calibratedLimit = 80.0f;
    int calibratedWeighting = 2;
    int calibratedLeqTime = 10;
    bool decimalComma = false;
    bool manualPasses = false;
};
