#pragma once

#include "spl/DeviceAssessor.h"
#include "spl/ILevelAssessor.h"

#include <memory>
#include <vector>

/** The level assessor: one DeviceAssessor per device with at least one assessed channel.

    Threads: every operation on control threads (the message thread); resetChannel also on the
    level monitor's thread after a clip. The device lock guards the list of device assessors, so
    that those two never walk it while the other changes it; it is never held while a device
    assessor is deleted (which waits for its thread). */
class LevelAssessor : public ILevelAssessor
{
public:
    LevelAssessor();
    ~LevelAssessor() override;

    void setListener (Listener* listener) override;
    void startAssessing (int deviceId, int channel) override;
    void stopAssessing (int deviceId, int channel) override;
    void removeDevice (int deviceId) override;
    void setUserLeqTime (int minutes) override;
    int getUserLeqTime() const override;
    void resetChannel (int deviceId, int channel) override;
    void setCalibratedWeighting (const SPLWeighting& weighting) override;
    void setCalibratedLeqTime (int minutes) override;

    juce::String getXmlTag() const override { return "levelAssessor"; }
    std::unique_ptr<juce::XmlElement> createXml() const override;
    void restoreFromXml (const juce::XmlElement* element) override;

    /** Back to 10, 10 and A; every device assessor deleted. */
    void resetToDefaults();

    /** The device assessor of that id, or null (tests and benchmarks). */
    DeviceAssessor* findDevice (int deviceId) const;

private:
    std::unique_ptr<DeviceAssessor> takeDevice (int deviceId);

    mutable juce::CriticalSection deviceLock;
    std::vector<std::unique_ptr<DeviceAssessor>> devices;   // creation order
    Listener* listener = nullptr;
    int userLeqTime = 10;
    int calibratedLeqTime = 10;
    SPLWeighting calibratedWeighting = SPLWeighting::a;
};
