#pragma once

#include "DataManagerFixture.h"
#include "MeasMessages.h"

#include "app/Localiser.h"
#include "data/CMeasurementLive.h"

#include <atomic>
#include <thread>

namespace vantor::test
{
/** Records the boxes the localiser would show; questions get the configured answer. */
class BoxRecorder : public Localiser::Presenter
{
public:
    void showAlert (const juce::String& text) override                                  { alerts.add (text); }
    void showAlertAsync (const juce::String& text, std::function<void()> closed) override { alerts.add (text); if (closed) closed(); }
    bool askYesNo (const juce::String& question) override                               { questions.add (question); return answer; }
    void askYesNoAsync (const juce::String& question, std::function<void (bool)> answered) override
    {
        questions.add (question);
        answered (answer);
    }

    juce::StringArray alerts, questions;
    bool answer = false;
};

/** A device listener that keeps a device in use (and so open and playing) on these channels. */
class DeviceKeeper : public IDeviceListener
{
public:
    explicit DeviceKeeper (juce::BigInteger channelsToKeep) : channels (channelsToKeep) {}
    void audioBlockReceived (const juce::String&, const float* const*, int, int, float, int) override { ++blocks; }
    void getRequiredChannels (juce::BigInteger& required) override { required |= channels; }
    void activeChannelsChanged (const juce::String&, juce::BigInteger) override {}

    const juce::BigInteger channels;
    std::atomic<int> blocks { 0 };
};

/** The localiser with the program's texts while it lives, its boxes recorded, not shown. */
struct ScopedRecordingLocaliser
{
    ScopedRecordingLocaliser()
    {
        auto* localiser = new Localiser();
        localiser->loadFile (juce::File (VANTOR_RESOURCES_DIR).getChildFile (Localiser::fileName));
        auto recorder = std::make_unique<BoxRecorder>();
        boxes = recorder.get();
        localiser->setPresenter (std::move (recorder));
        Localiser::setInstance (localiser);
    }

    ~ScopedRecordingLocaliser() { Localiser::setInstance (nullptr); }

    BoxRecorder* boxes = nullptr;
};

/** The data manager over scripted devices, with the localiser's texts and recorded boxes,
    one tab "Tab" and helpers that build measurements on named sources. */
class StartStopTest : public DataManagerTest
{
protected:
    StartStopTest() : boxes (localiser.boxes) {}

    ~StartStopTest() override
    {
        CDataMgr::deleteInstance();   // dismantles what still runs while the devices exist
    }

    /** A device of `inputs` channels "In 1".. at these rates. */
    static ScriptedDeviceDescription device (const juce::String& name, int inputs, juce::Array<double> rates = { 48000.0 })
    {
        auto description = deviceWithInputs (name, inputs);
        description.sampleRates = rates;
        return description;
    }

    /** A source "<name>" on "<type>: <name>" with channels In 1..In n at that rate. */
    void addSource (const juce::String& name, int channels, int sampleRate = 48000, const juce::String& type = "Scripted")
    {
        juce::Array<int> indices;
        for (int i = 0; i < channels; ++i)
            indices.add (i);
        auto record = makeSource (name, type + ": " + name, indices);
        record->setFormat (sampleRate, 24);
        ASSERT_TRUE (manager().addSource (std::move (record)));
    }

    /** The id of a new spectrum (kind 0) or transfer function (kind 1) in "Tab". */
    juce::String addMeasurement (int kind, const juce::String& name, const juce::String& source, const juce::String& channel,
                                 const juce::String& referenceSource = {}, const juce::String& referenceChannel = {},
                                 int fftSize = 1024)
    {
        if (manager().findGroup ("Tab") == nullptr)
            manager().createGroup ("Vantor", "Tab", {});
        if (! manager().createMeasurement ("Tab", kind, fftSize, name, source, channel, referenceSource, referenceChannel))
            return {};
        return manager().findGroup ("Tab")->findMeasurementByName (name)->getId();
    }

    CMeasurementLive& live (const juce::String& id)
    {
        return *dynamic_cast<CMeasurementLive*> (manager().findGroup ("Tab")->findMeasurementById (id));
    }

    ScriptedDeviceType& type (int index = 0) { return *types[(size_t) index]; }

    /** Listener ids registered on the device's callback. */
    static int listenerCount (const juce::String& deviceName)
    {
        auto* callback = CDAMgr::getInstance()->getCallback (deviceName);
        return callback != nullptr ? callback->getListenerIds().size() : 0;
    }

    ScopedRecordingLocaliser localiser;
    BoxRecorder* boxes = nullptr;
};

/** Feeds a scripted device blocks of a sine on every channel, on a thread of its own, until
    it is destroyed. A scripted device must not be re-opened while it feeds it: keep the
    device in use on every channel the measurements need (DeviceKeeper). */
class BlockPump
{
public:
    BlockPump (ScriptedDriver& driverToFeed, int channels, int blockSize)
        : driver (driverToFeed)
    {
        std::vector<std::vector<float>> block ((size_t) channels, std::vector<float> ((size_t) blockSize));
        for (auto& channel : block)
            for (int i = 0; i < blockSize; ++i)
                channel[(size_t) i] = 0.5f * std::sin (0.2f * (float) i);
        thread = std::thread ([this, block, blockSize]
        {
            while (! stop.load())
            {
                if (driver.deliver (block, blockSize).delivered)
                    ++delivered;
                else
                    std::this_thread::yield();
            }
        });
    }

    ~BlockPump()
    {
        stop = true;
        thread.join();
    }

    std::atomic<int> delivered { 0 };

private:
    ScriptedDriver& driver;
    std::atomic<bool> stop { false };
    std::thread thread;
};
}
