// The generator block's model on the application's engine over a scripted device: property
// answers, switching, the level in dB and the stored level, compact and its section.

#include "DeviceManagerFixture.h"

#include "app/ConfigKeys.h"
#include "app/ConfigStore.h"
#include "audio/DeviceDestinations.h"
#include "audio/GlobalSignalGeneratorModel.h"

#include <cmath>

using namespace vantor::test;

namespace
{
namespace Keys = ConfigKeys::SignalGenerator;

// Counts calls without looking at the argument, so a test can tell that a notification came and
// how many, not what it was about.
class CountingListener : public IDataModel::Listener
{
public:
    void modelChanged (IDataModel*) override { ++count; }
    int count = 0;
};

// Works on two singletons, the engine and the config store, so each test builds them up in SetUp
// and deletes them in TearDown; otherwise a level or device from one test would leak into the
// next.
class GlobalSignalGeneratorModelTest : public DeviceManagerTest
{
protected:
    void SetUp() override
    {
        install ({ { "Scripted", { quadDescription() } } });
        // The device is stored as the decimal text of the hash of "Scripted: Quad", type name and
        // device name joined. It has to be in the store before loadFromSettings runs below.
        ConfigStore::getInstance()->setValue ({ Keys::section }, Keys::device, juce::String (juce::String ("Scripted: Quad").hashCode()));
        engine = SignalGeneratorEngine::getInstance();
        engine->setDataManager (std::make_unique<DeviceDestinations>());
        engine->loadFromSettings();
        model = GlobalSignalGeneratorModel::create();
        model->addListener (&listener);
    }

    void TearDown() override
    {
        // The model goes first, while the engine still exists and before the listener it holds by
        // address is destroyed. As a later member, the listener would otherwise be destroyed
        // before the model.
        model.reset();
        DeviceManagerTest::TearDown();
        SignalGeneratorEngine::deleteInstance();
        ConfigStore::deleteInstance();
    }

    // Not owned: the singleton is deleted through deleteInstance, after which this pointer dangles
    // until the next SetUp.
    SignalGeneratorEngine* engine = nullptr;
    std::unique_ptr<GlobalSignalGeneratorModel> model;
    CountingListener listener;
};
}

TEST_F (GlobalSignalGeneratorModelTest, PropertiesAnswerWithTheirResultCodes)
{
    juce::var value;
    // Some properties work in one direction: switchOutput can only be set, outputOn can only be
    // read, and name refuses to be set. The wrong direction answers like an unknown property.
    EXPECT_EQ (model->getProperty (ISignalGeneratorModel::switchOutputProperty, value), IDataModel::noSuchProperty);
    EXPECT_EQ (model->setProperty (ISignalGeneratorModel::outputOnProperty, true), IDataModel::noSuchProperty);
    EXPECT_EQ (model->setProperty (ISignalGeneratorModel::nameProperty, "Sine"), IDataModel::noSuchProperty);
    EXPECT_EQ (model->getProperty (7, value), IDataModel::noSuchProperty);
    // The type of the key matters: the integer 7 is a key without a property, while the string "0"
    // is no valid key at all and gets a different code.
    EXPECT_EQ (model->getProperty ("0", value), ISignalGeneratorModel::invalidRequest);
    EXPECT_EQ (model->setProperty (ISignalGeneratorModel::switchOutputProperty, juce::var()), ISignalGeneratorModel::invalidRequest);
    // The switch takes neither a void value nor a fraction, and compact takes no text; nothing is
    // converted to a bool.
    EXPECT_EQ (model->setProperty (ISignalGeneratorModel::switchOutputProperty, 1.5), ISignalGeneratorModel::invalidRequest);
    EXPECT_EQ (model->setProperty (ISignalGeneratorModel::compactProperty, "yes"), ISignalGeneratorModel::invalidRequest);

    ASSERT_EQ (model->getProperty (ISignalGeneratorModel::nameProperty, value), IDataModel::ok);
    EXPECT_EQ (value.toString(), "Pink Noise");
    EXPECT_EQ (model->getName(), "Pink Noise");
    ASSERT_EQ (model->getProperty (ISignalGeneratorModel::levelProperty, value), IDataModel::ok);
    // The level before anything is stored: -48 dB, a gain of about 0.004. The tolerance allows for
    // the conversion between decibels and a float gain.
    EXPECT_NEAR ((double) value, -48.0, 1e-4);
    ASSERT_EQ (model->getProperty (ISignalGeneratorModel::outputOnProperty, value), IDataModel::ok);
    EXPECT_FALSE ((bool) value);
}

TEST_F (GlobalSignalGeneratorModelTest, SwitchingOnWhileRunningLeavesItRunning)
{
    EXPECT_EQ (model->setProperty (ISignalGeneratorModel::switchOutputProperty, true), IDataModel::ok);
    ASSERT_TRUE (engine->isRunning());
    EXPECT_TRUE (model->isRunning());

    // The value is a state and not a toggle, so a second true must not stop the engine. The same
    // holds for a second false below.
    EXPECT_EQ (model->setProperty (ISignalGeneratorModel::switchOutputProperty, true), IDataModel::ok);
    EXPECT_TRUE (engine->isRunning());

    // The engine tells the model on the message thread; the model tells its listeners.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return listener.count > 0; }));

    EXPECT_EQ (model->setProperty (ISignalGeneratorModel::switchOutputProperty, false), IDataModel::ok);
    EXPECT_FALSE (engine->isRunning());
    EXPECT_EQ (model->setProperty (ISignalGeneratorModel::switchOutputProperty, false), IDataModel::ok);
    model->turnOn();
    EXPECT_TRUE (model->isRunning());
    model->turnOff();
    EXPECT_FALSE (model->isRunning());
}

TEST_F (GlobalSignalGeneratorModelTest, TheLevelIsTheEnginesGainInDecibelsAndIsStoredInWholeDecibels)
{
    model->setLevel (-12.5f);
    float gain = 0.0f;
    ASSERT_TRUE (engine->getLevel (gain));
    EXPECT_NEAR (gain, std::pow (10.0, -12.5 / 20.0), 1e-6);
    EXPECT_NEAR (model->getLevel(), -12.5f, 1e-4f);
    juce::String stored;
    ConfigStore::getInstance()->getValue ({ Keys::section }, Keys::level, stored, {});
    // -12.5 loses its fraction towards zero; rounding down would have stored "-13".
    EXPECT_EQ (stored, "-12");

    // The property path sets the engine only.
    EXPECT_EQ (model->setProperty (ISignalGeneratorModel::levelProperty, -20.0), IDataModel::ok);
    ASSERT_TRUE (engine->getLevel (gain));
    EXPECT_NEAR (gain, 0.1, 1e-6);
    ConfigStore::getInstance()->getValue ({ Keys::section }, Keys::level, stored, {});
    // From here the stored level and the engine's level differ: -12 in the store, -20 dB playing.
    EXPECT_EQ (stored, "-12");

    // A gain the engine refuses (above 1) leaves the level as it was.
    model->setLevel (6.0f);
    // 6 dB would be a gain of about 2. The level that stays is the -20 dB set through the
    // property, not the stored -12.
    EXPECT_NEAR (model->getLevel(), -20.0f, 1e-4f);
}

TEST_F (GlobalSignalGeneratorModelTest, CompactNotifiesOnlyWhenItChangesAndIsKeptInItsSection)
{
    listener.count = 0;
    model->setCompact (true);
    // Checked without running the message loop: a compact change reaches the listener inside the
    // call, unlike the engine's changes.
    EXPECT_EQ (listener.count, 1);
    model->setCompact (true);
    EXPECT_EQ (model->setProperty (ISignalGeneratorModel::compactProperty, true), IDataModel::ok);
    EXPECT_EQ (listener.count, 1);

    std::unique_ptr<juce::XmlElement> section;
    ASSERT_EQ (model->toXml (section), IDataModel::ok);
    EXPECT_EQ (section->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<signalGeneratorModel><compactComponentSize>1</compactComponentSize></signalGeneratorModel>");

    auto restored = GlobalSignalGeneratorModel::create();
    EXPECT_EQ (restored->fromXml (section.get()), IDataModel::ok);
    EXPECT_TRUE (restored->isCompact());

    // The child is valid and says 1, so only the tag name can cause the refusal. A refused section
    // still resets compact to false.
    juce::XmlElement other ("windowModel");
    other.createNewChildElement ("compactComponentSize")->addTextElement ("1");
    EXPECT_EQ (restored->fromXml (&other), IDataModel::wrongSection);
    EXPECT_FALSE (restored->isCompact());

    // Set again so that the false below comes from the null section and not from the refusal
    // before it.
    restored->setCompact (true);
    EXPECT_EQ (restored->fromXml (nullptr), IDataModel::notHandled);
    EXPECT_FALSE (restored->isCompact());
}
