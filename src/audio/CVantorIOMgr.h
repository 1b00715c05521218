#pragma once

#include "audio/CVantorIOIPC.h"
#include "audio/IIODevice.h"
#include "audio/IOHidPlatform.h"

#include <functional>
#include <memory>

/** The process-wide owner of the maker's USB I/O interfaces and of the pipe link to their
    I/O service.

    Made by the first getInstance() (the application's start-up): it creates the pipe,
    lists the interfaces once (no later rescan) and hands every gain report of the service
    to the gain-report handler, which the application sets to post a gain-report command
    (the input sources belong to the data manager, above this layer).
    shutdown() deletes it. Find an interface with findDevice(audio device name), but only
    when hasUniqueDeviceNames() is true. Message thread, except gainReported (notify thread). */
class CVantorIOMgr : public IIOIPCListener
{
public:
    /** The manager, made on first use over the system's HID services. */
    static CVantorIOMgr* getInstance();

    /** Deletes the manager: stops the link's threads, closes the pipe and the interfaces. */
    static void shutdown();

    /** A manager over the given HID services that opens the link; getInstance() makes one
        over HidapiPlatform, tests over replayed reports. */
    explicit CVantorIOMgr (std::shared_ptr<IOHidPlatform> platform);
    ~CVantorIOMgr() override;

    /** The interface whose name, cut out of the audio device name, leaves the least; nullptr
        when no interface's name occurs in it. */
    IIODevice* findDevice (const juce::String& audioDeviceName);

    /** False when two interfaces have the same name, ignoring case. */
    bool hasUniqueDeviceNames();

    /** Called on the link's notify thread for every valid gain report; it must only post. */
    using GainReportHandler = std::function<void (const juce::String& deviceName, int channel, float gain, float fullScale)>;
    void setGainReportHandler (GainReportHandler handler);

    /** Whether the pipe link is open. */
    bool isLinkOpen() const { return link.isConnected(); }

    void connectionMade() override;
    void connectionLost() override;
    void gainReported (const juce::String& deviceName, int channel, float gain, float fullScale) override;

private:
    void enumerate();

    const std::shared_ptr<IOHidPlatform> platform;
    CVantorIOIPC link;
    juce::CriticalSection lock;
    juce::OwnedArray<IIODevice> devices;
    GainReportHandler gainReportHandler;

    JUCE_DECLARE_NON_COPYABLE (CVantorIOMgr)
};
