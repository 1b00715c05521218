// Measurements on the real JACK path: the data manager opens the dummy server's "system"
// device through the device manager, feeds the module from the driver thread and lets the
// device go again; deleting one of two running measurements whose names repeat.

#include "JackDataManagerFixture.h"
#include "MeasMessages.h"

#include "engine/CMathModuleSpectrum.h"

namespace
{
// The device manager's name for the device, with the type in front. The data manager's source for
// the same device is plain "system", so the tests start measurements under one name and check open
// devices under the other.
constexpr const char* jackDevice = "JACK: system";
// How long a device reopened on a busy machine may take to deliver its first blocks.
constexpr int jackPatienceMs = 20000;

/** The JACK data manager with the channel names of the server's "system" source. */
class StartStopJack : public JackDataManagerFixture
{
protected:
    void SetUp() override
    {
        JackDataManagerFixture::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be asked for here before manager() is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        channels = manager().getSourceChannelNames ("system");
        // The transfer function reads channels 0 and 1, and the deletion test puts its second
        // measurement on channel 1.
        ASSERT_GE (channels.size(), 2);
    }

    // Creates a 4096-point measurement in "Tab" and returns its id, or an empty string when the
    // manager refuses it. The id is looked up by name, so the name must not already be taken in
    // the tab. With referenceChannel left at -1 the reference channel name stays empty, as the
    // spectra here need.
    juce::String add (int kind, const juce::String& name, const juce::String& source, int channel,
                      const juce::String& referenceSource = {}, int referenceChannel = -1)
    {
        const auto& sourceChannels = source == "system" ? channels : manager().getSourceChannelNames (source);
        const auto referenceName = referenceChannel >= 0 ? manager().getSourceChannelNames (referenceSource)[referenceChannel] : juce::String();
        if (! manager().createMeasurement ("Tab", kind, 4096, name, source, sourceChannels[channel], referenceSource, referenceName))
            return {};
        return manager().findGroup ("Tab")->findMeasurementByName (name)->getId();
    }

    // The id must belong to a live measurement in "Tab", since neither the lookup nor the cast is
    // tested for null. The reference is good until that measurement is deleted.
    CMeasurementLive& live (const juce::String& id)
    {
        return *dynamic_cast<CMeasurementLive*> (manager().findGroup ("Tab")->findMeasurementById (id));
    }

    // Zero stands both for a device without a callback and for a callback without listeners, so
    // tests that expect the device closed also check the list of open devices.
    static int listenerCount()
    {
        auto* callback = CDAMgr::getInstance()->getCallback (jackDevice);
        return callback != nullptr ? callback->getListenerIds().size() : 0;
    }

    juce::StringArray channels;
};
}

TEST_F (StartStopJack, ASpectrumRunsOnTheServersDeviceAndGoesAway)
{
    const auto id = add (0, "Spectrum", "system", 0);
    ASSERT_EQ (id, "1:Spectrum");
    vantor::test::MeasMessages messages;

    EXPECT_EQ (manager().startMeasurement (id), "");
    // One message with an empty text, which is not the same as no message.
    EXPECT_EQ (messages.values, juce::StringArray (""));
    EXPECT_EQ (CDAMgr::getInstance()->getOpenDeviceNames(), juce::StringArray (jackDevice));
    EXPECT_EQ (listenerCount(), 2);   // the input and the signal meter
    EXPECT_TRUE (live (id).isRunning());
    EXPECT_EQ (manager().getRunningMeasurementIds(), juce::StringArray (id));

    auto* module = dynamic_cast<CMathModuleSpectrum*> (live (id).getMathModule());
    ASSERT_NE (module, nullptr);
    std::shared_ptr<CDataSetSpectrum> dataSet;
    // The module has no data set until enough blocks have arrived, so the message loop runs until
    // the first one shows up. The lambda keeps the set that ended the wait.
    EXPECT_TRUE (vantor::test::runMessageLoopUntil ([&] { return (dataSet = module->getDataSet()) != nullptr; }, jackPatienceMs));
    ASSERT_NE (dataSet, nullptr);
    EXPECT_EQ (dataSet->sampleRate, 48000.0f);

    EXPECT_TRUE (manager().stopMeasurement (id));
    // Stopping happens in two steps: stopMeasurement takes the listeners off but leaves the module
    // in place, and stopMeasurementById then removes the module and closes the device.
    EXPECT_EQ (live (id).getMathModule(), module);
    EXPECT_EQ (listenerCount(), 0);
    EXPECT_TRUE (manager().getRunningMeasurementIds().isEmpty());

    manager().stopMeasurementById (id);
    EXPECT_EQ (live (id).getMathModule(), nullptr);
    EXPECT_TRUE (CDAMgr::getInstance()->getOpenDeviceNames().isEmpty());
    // The start's single message and two more by the end of both stops.
    EXPECT_EQ (messages.values.size(), 3);
}

TEST_F (StartStopJack, ATransferFunctionOnBothChannelsOpensTheDeviceOnce)
{
    const auto id = add (1, "TF", "system", 0, "system", 1);
    EXPECT_EQ (manager().startMeasurement (id), "");
    EXPECT_EQ (CDAMgr::getInstance()->getOpenDeviceNames(), juce::StringArray (jackDevice));
    // Bits 0 and 1, the measurement and the reference channel, are active together on the one open
    // device.
    EXPECT_EQ (CDAMgr::getInstance()->getActiveInputChannels (jackDevice), juce::BigInteger (0b11));
    EXPECT_EQ (listenerCount(), 3);   // one input for both channels and a signal meter per channel
    EXPECT_TRUE (live (id).isRunning());

    manager().stopMeasurementById (id);
    EXPECT_EQ (listenerCount(), 0);
    EXPECT_TRUE (CDAMgr::getInstance()->getOpenDeviceNames().isEmpty());
}

TEST_F (StartStopJack, TheGeneratorsLoopbackIsRefusedWhileTheGeneratorIsOff)
{
    const auto generatorSource = manager().getGeneratorSourceName();
    ASSERT_TRUE (generatorSource.isNotEmpty());
    const auto id = add (0, "Loop", generatorSource, 0);

    // startMeasurement returns an empty string on success and otherwise the text for the user.
    // Comparing with the Localiser's text keeps the test independent of the language.
    EXPECT_EQ (manager().startMeasurement (id), Localiser::getInstance()->getText ("SignalGeneratorMustBeRunning"));
    EXPECT_FALSE (live (id).isRunning());
    EXPECT_TRUE (CDAMgr::getInstance()->getOpenDeviceNames().isEmpty());
}

TEST_F (StartStopJack, TheDestinationOfTheServersDeviceIsStoredAsTheTableSays)
{
    auto& store = *ConfigStore::getInstance();
    juce::StringArray elements;
    ASSERT_TRUE (store.getChildNames ({ "Dests" }, elements));

    juce::String element;
    // The element's number is not known beforehand, so it is found by its stored device name.
    // Without a match the name stays empty and the assertion below stops the test.
    for (const auto& name : elements)
        if (juce::String device; store.getValue ({ "Dests", name }, "Device", device, {}) && device == jackDevice)
            element = name;
    ASSERT_TRUE (element.startsWith ("Dest"));

    struct Key { const char* key; juce::String value; };
    const Key keys[] = {
        { "Name", " system" }, { "Desc", "" }, { "Device", jackDevice },
        { "SampleRate", "48000" }, { "BitDepth", "24" }, { "Ignore", "0" },
    };
    // The element's own text, untrimmed: the name keeps the space after the type's colon.
    const auto* destination = store.findElement ("Dests")->getChildByName (element);
    for (const auto& k : keys)
    {
        const auto* key = destination->getChildByName (k.key);
        ASSERT_NE (key, nullptr) << k.key;
        EXPECT_EQ (key->getAllSubText(), k.value) << k.key;
    }

    const auto outputs = CDAMgr::getInstance()->getOutputChannelNames (jackDevice);
    ASSERT_GE (outputs.size(), 1);
    for (int i = 0; i < outputs.size(); ++i)
    {
        // Element names count from 1 and the stored index from 0: the first output is "Channel1"
        // with Index "0".
        const ConfigStore::Path channel { "Dests", element, "Channels", "Channel" + juce::String (i + 1) };
        // Declared inside the loop, so no value can carry over from the channel before.
        juce::String name, index, active;
        store.getValue (channel, "Name", name, {});
        store.getValue (channel, "Index", index, {});
        store.getValue (channel, "ChannelActive", active, {});
        EXPECT_EQ (name, outputs[i]);
        EXPECT_EQ (index, juce::String (i));
        EXPECT_EQ (active, "1");
    }
}

TEST_F (StartStopJack, DeletingByIdLeavesTheRunningMemberOfTheSameName)
{
    const auto kept = add (0, "Left", "system", 0);
    // A copy keeps its name without a test, so "Left" and "LEFT" stand in one tab; the one
    // found first by name is the one to keep.
    ASSERT_NE (manager().createGroup ("Vantor", "Other", {}), nullptr);
    ASSERT_TRUE (manager().createMeasurement ("Other", 0, 4096, "LEFT", "system", channels[1], {}, {}));
    manager().copyMeasurementToGroup (manager().findGroup ("Other")->findMeasurementByName ("LEFT")->getId(), "Tab");
    // The copy stands behind "Left" in the tab, hence index 1; the next line makes sure it is not
    // the one to keep.
    const auto deleted = manager().findGroup ("Tab")->getMeasurementIds()[1];
    ASSERT_NE (deleted, kept);

    ASSERT_EQ (manager().startMeasurement (kept), "");
    ASSERT_EQ (manager().startMeasurement (deleted), "");
    // Taken before the deletion, so that the address compared afterwards shows the same object
    // survived and was not built anew.
    auto& keptLive = live (kept);
    auto* module = dynamic_cast<CMathModuleSpectrum*> (keptLive.getMathModule());
    ASSERT_NE (module, nullptr);
    ASSERT_EQ (listenerCount(), 4) << "each has its input and its signal meter";

    // True once the module publishes a data set other than the one given.
    const auto publishesAfter = [module] (const std::shared_ptr<CDataSetSpectrum>& previous)
    {
        // Comparing pointers is enough, because the caller's shared_ptr keeps the previous set
        // alive and its address cannot be used again for a new one.
        return vantor::test::runMessageLoopUntil ([&]
        {
            const auto set = module->getDataSet();
            return set != nullptr && set != previous;
        }, jackPatienceMs);
    };
    ASSERT_TRUE (publishesAfter (nullptr));

    manager().deleteMeasurement (deleted);

    auto& tab = *manager().findGroup ("Tab");
    EXPECT_EQ (tab.getMeasurementIds(), juce::StringArray (kept));
    EXPECT_EQ (tab.findMeasurementById (kept), &keptLive);
    EXPECT_TRUE (keptLive.isRunning());
    EXPECT_EQ (keptLive.getMathModule(), module);
    // Of the four listeners, the deleted measurement's input and signal meter are gone.
    EXPECT_EQ (listenerCount(), 2);
    EXPECT_TRUE (publishesAfter (module->getDataSet())) << "the kept one still receives blocks";
    EXPECT_EQ (CDAMgr::getInstance()->getOpenDeviceNames(), juce::StringArray (jackDevice));

    // Deleted while still running: this alone must take off the last listeners and close the
    // device, with no stop before it.
    manager().deleteMeasurement (kept);
    EXPECT_EQ (listenerCount(), 0);
    EXPECT_TRUE (CDAMgr::getInstance()->getOpenDeviceNames().isEmpty());
}
