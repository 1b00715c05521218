#pragma once

#include "ScriptedDeviceType.h"
#include "TestSupport.h"

#include "app/ConfigStore.h"
#include "audio/CDAMgr.h"
#include "audio/IIODevice.h"
#include "data/CDataMgr.h"

#include <map>
#include <utility>
#include <vector>

namespace vantor::test
{
/** A maker's USB interface that reports fixed gains (dB, by device channel) and a full scale. */
class FakeInterface : public IIODevice
{
public:
    bool getName (juce::String& name) override                      { name = "Fake"; return true; }
    bool getSerialNumber (juce::String& serial) override            { serial = "1"; return true; }
    bool getFirmwareVersion (juce::String& version) override        { version = "1.0"; return true; }
    bool getNumChannels (int& count) override                       { count = (int) gains.size(); return true; }
    bool setGain (int, float) override                              { return false; }
    bool getGain (int channel, float& gainDb) override
    {
        const auto found = gains.find (channel);
        if (found == gains.end())
            return false;
        gainDb = found->second;
        return true;
    }
    bool setGainStep (int, int) override                            { return false; }
    bool getGainStep (int, int&) override                           { return false; }
    bool getGainRange (int, float&, float&) override                { return false; }
    bool getGainStepRange (int, int&, int&) override                { return false; }
    bool setPhantomPower (int, bool) override                       { return false; }
    bool getPhantomPower (int, bool&) override                      { return false; }
    bool getFullScale (float& millivolts) override                  { millivolts = fullScale; return true; }
    std::vector<int> getGainStepTable() override                    { return {}; }
    std::vector<float> getGainTable() override                      { return {}; }

    std::map<int, float> gains;
    float fullScale = 0.0f;
};

/** Counts what a source tells its listeners, as "<operation>@<position>" texts. */
class RecordingSourceListener : public CSignalSrc::Listener
{
public:
    void calibrationOffsetChanged (SourceRecord&, int position) override { add ("offset", position); }
    void micNameChanged (SourceRecord&, int position) override           { add ("mic", position); }
    void sourceRenamed (SourceRecord&) override                          { add ("renamed", -1); }
    void channelRenamed (SourceRecord&, int position) override           { add ("channelRenamed", position); }
    void polarityChanged (SourceRecord&, int position) override          { add ("polarity", position); }

    juce::StringArray events;

private:
    void add (const char* operation, int position) { events.add (juce::String (operation) + "@" + juce::String (position)); }
};

/** One scripted device type: its name and devices. */
struct DeviceTypeDescription
{
    juce::String typeName;
    std::vector<ScriptedDeviceDescription> devices;
};

inline ScriptedDeviceDescription deviceWithInputs (const juce::String& name, int inputs, int outputs = 0)
{
    ScriptedDeviceDescription deviceDescription;
    deviceDescription.name = name;
    for (int i = 1; i <= inputs; ++i)
        deviceDescription.inputChannelNames.add ("In " + juce::String (i));
    for (int i = 1; i <= outputs; ++i)
        deviceDescription.outputChannelNames.add ("Out " + juce::String (i));
    return deviceDescription;
}

/** A fresh data folder, a device manager over scripted device types (none until scan() is
    called with some) and a fresh data manager whose USB interfaces are the test's fakes.
    Everything is deleted after the test. */
class DataManagerTest : public ::testing::Test
{
protected:
    DataManagerTest()
    {
        CDAMgr::setDeviceTypeFactory ([this] (juce::OwnedArray<juce::AudioIODeviceType>& list)
        {
            for (const auto& deviceDescription : typeDescriptions)
            {
                auto* type = new ScriptedDeviceType (deviceDescription.typeName, deviceDescription.devices);
                types.push_back (type);
                list.add (type);
            }
        });
        CDataMgr::deleteInstance();
        manager().setInterfaceFinder ([this] (const juce::String& deviceName) -> IIODevice*
        {
            const auto found = interfaces.find (deviceName);
            return found != interfaces.end() ? found->second : nullptr;
        });
    }

    ~DataManagerTest() override
    {
        CDataMgr::deleteInstance();
        CDAMgr::closeAll();
        CDAMgr::setDeviceTypeFactory ({});
        ConfigStore::deleteInstance();
    }

    /** The device manager over these types, scanned. Call before anything reaches it. */
    void scan (std::vector<DeviceTypeDescription> descriptions)
    {
        typeDescriptions = std::move (descriptions);
        CDAMgr::getInstance()->scanDevices();
    }

    void scan (std::vector<ScriptedDeviceDescription> devices)
    {
        scan (std::vector<DeviceTypeDescription> { { "Scripted", std::move (devices) } });
    }

    CDataMgr& manager()  { return *CDataMgr::getInstance(); }
    ConfigStore& store() { return *ConfigStore::getInstance(); }

    /** The data manager of the next run: this one is deleted, the configuration stays. */
    CDataMgr& restartManager()
    {
        CDataMgr::deleteInstance();
        manager().setInterfaceFinder ([] (const juce::String&) -> IIODevice* { return nullptr; });
        return manager();
    }

    /** A source of the given device with channels named "In <index + 1>" at these device
        channel indices, not ignored. */
    static std::unique_ptr<SourceRecord> makeSource (const juce::String& name, const juce::String& deviceName,
                                                     const juce::Array<int>& deviceChannels = { 0 })
    {
        auto record = std::make_unique<SourceRecord> (name, deviceName);
        juce::StringArray names;
        for (auto index : deviceChannels)
            names.add ("In " + juce::String (index + 1));
        record->rebuildChannels (names, deviceChannels, {}, {}, {});
        record->setIgnored (false);
        return record;
    }

    /** Stores a text under Sources / <element> / <key>, or under its channel when channel > 0. */
    void storeSourceKey (const juce::String& element, const juce::String& key, const juce::String& value, int channel = 0)
    {
        ConfigStore::Path path { "Sources", element };
        if (channel > 0)
            path.addArray ({ "Channels", "Channel" + juce::String (channel) });
        store().setValue (path, key, value);
    }

    ScopedFreshHome home;
    std::vector<DeviceTypeDescription> typeDescriptions;
    std::vector<ScriptedDeviceType*> types;   // owned by the device manager
    std::map<juce::String, IIODevice*> interfaces;
};
}
