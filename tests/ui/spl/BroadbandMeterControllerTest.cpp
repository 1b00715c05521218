// The SPL meter controller: the grid of tiles and its spare tiles, tile names that follow
// their channel, the devices from the data manager's sources, change messages and the
// "broadbandMeter" section.

#include "DataManagerFixture.h"

#include "app/ChangeMessageHub.h"
#include "audio/SignalGeneratorEngine.h"
#include "spl/SPLEngine.h"
#include "ui/spl/BroadbandMeterController.h"

namespace vantor::test
{
namespace
{
using BroadbandMeter::Controller;

// The expected section, read from the test data folder. A file that cannot be read gives an empty
// string, so the comparison or the parse fails.
juce::String golden (const char* name)
{
    return juce::File (VANTOR_TEST_DATA_DIR).getChildFile (name).loadFileAsString();
}

// Writes the element without the XML header and with plain "\n" line ends, so that the result can
// be compared with the stored file byte for byte on any platform.
juce::String text (const juce::XmlElement& element)
{
    auto format = juce::XmlElement::TextFormat().withoutHeader();
    format.newLineChars = "\n";
    return element.toString (format);
}

/** Two scripted devices with sources "Desk" (four inputs) and "Stage" (two inputs), a source
    "Gone" whose device is not there and an ignored source "Spare". */
class ControllerTest : public DataManagerTest
{
protected:
    // The devices are scanned and the sources added before the controller is asked to refresh, so
    // its device list starts out complete.
    ControllerTest()
    {
        scan ({ deviceWithInputs ("Desk", 4), deviceWithInputs ("Stage", 2), deviceWithInputs ("Spare", 2) });
        manager().addSource (makeSource ("Gone", "Scripted: Gone", { 0 }));
        auto spare = makeSource ("Spare", "Scripted: Spare", { 0, 1 });
        // Marked as ignored before the move, since the pointer is empty afterwards.
        spare->setIgnored (true);
        manager().addSource (std::move (spare));
        auto desk = makeSource ("Desk", "Scripted: Desk", { 0, 1, 2, 3 });
        desk->setChannelIgnored ("In 1", true);   // the first enabled channel is "In 2"
        manager().addSource (std::move (desk));
        manager().addSource (makeSource ("Stage", "Scripted: Stage", { 0, 1 }));
        // The ids are looked up by name and not written into the tests as fixed numbers.
        deskId = manager().findSourceByName ("Desk")->getSourceId();
        stageId = manager().findSourceByName ("Stage")->getSourceId();
        controller.refreshDevices();
    }

    // The controller is shut down while the engine and the generator still exist, and then the
    // generator is deleted so that the next test starts without one.
    ~ControllerTest() override
    {
        controller.shutdown();
        SignalGeneratorEngine::deleteInstance();   // made by refreshDevices
    }

    // Sends a message through the program's hub, as other parts do. The tests look at the result
    // straight after it, without running the message loop.
    static void send (int kind, std::initializer_list<std::pair<const char*, juce::String>> values)
    {
        CChangeMsg message (kind);
        for (const auto& [key, value] : values)
            message.setValue (key, value);
        ChangeMessageHub::getInstance()->sendChangeMessage (message);
    }

    // Copies the records, so that a list taken before a change can be compared with one taken
    // after it.
    std::vector<Controller::MeterRecord> tiles() const
    {
        std::vector<Controller::MeterRecord> result;
        for (int i = 0; i < controller.getNumMeters(); ++i)
            result.push_back (*controller.getMeterRecord (i));
        return result;
    }

    // Declared before the controller that uses it, so it is destroyed after it.
    SPLEngine engine;
    Controller controller { engine };
    int deskId = 0, stageId = 0;
};

// The order is the one in which the sources were added, including the source without a device and
// the ignored one.
TEST_F (ControllerTest, DevicesFollowTheSourcesInTheirOrder)
{
    auto& devices = controller.getDeviceDataArray();
    ASSERT_EQ (devices.size(), 4);
    struct Expected { const char* name; bool connected, available; int firstEnabled; };
    // Connected means that the device was found, available that the source is not ignored, so
    // "Gone" and "Spare" fail in opposite ways. Desk's first enabled channel is 1 because channel
    // 0 is ignored.
    const Expected expected[] = {
        { "Gone", false, true, 0 }, { "Spare", true, false, 0 }, { "Desk", true, true, 1 }, { "Stage", true, true, 0 },
    };
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (expected[i].name);
        EXPECT_EQ (devices[i]->getName(), expected[i].name);
        EXPECT_EQ (devices[i]->isConnected(), expected[i].connected);
        EXPECT_EQ (devices[i]->isAvailable(), expected[i].available);
        EXPECT_EQ (devices[i]->getFirstEnabledChannel(), expected[i].firstEnabled);
    }
    EXPECT_EQ (devices.findById (deskId), devices[2]);
    EXPECT_EQ (devices.findById (12345), nullptr);
}

// Goes from 3 x 2 to 2 x 2 and back, then on to 4 x 2, to see tiles become spares, return and run
// out.
TEST_F (ControllerTest, ShrinkingTheGridKeepsTheTilesItTakesAwayForWhenItGrowsAgain)
{
    ASSERT_TRUE (controller.setMeterGrid (3, 2));
    // New tiles: the first connected, available device and its first enabled channel.
    for (const auto& tile : tiles())
        EXPECT_EQ (tile, (Controller::MeterRecord { deskId, 1, "In 2", 1 }));

    // Gives every tile a different name and metric (1, 2, 4 up to 32), so that tiles coming back
    // in the wrong order would be noticed.
    for (int i = 0; i < 6; ++i)
    {
        controller.setMeterName (i, "Tile " + juce::String (i), false);
        controller.setMeterMetric (i, 1 << i, false);
    }
    // Tile 5 is one of the two that the smaller grid takes away, so its spare has to keep the
    // device as well.
    controller.setMeterDevice (5, stageId, false);
    const auto before = tiles();

    ASSERT_TRUE (controller.setMeterGrid (2, 2));
    EXPECT_EQ (controller.getNumMeters(), 4);
    EXPECT_EQ (controller.getMeterName (4), "");   // past the grid: the default
    // Six tiles less the four in the grid.
    EXPECT_EQ (controller.getNumSpareMeters(), 2);

    ASSERT_TRUE (controller.setMeterGrid (3, 2));
    // The spares come back in their old places with their settings, and the store of spares is
    // empty again.
    EXPECT_EQ (tiles(), before);
    EXPECT_EQ (controller.getNumSpareMeters(), 0);

    // Grown past the spares: new tiles again.
    ASSERT_TRUE (controller.setMeterGrid (4, 2));
    // Eight tiles are needed and six exist, so the last two are new and have the defaults.
    EXPECT_EQ (*controller.getMeterRecord (7), (Controller::MeterRecord { deskId, 1, "In 2", 1 }));
}

// Neither half of a refused size may be taken over: the width stays 3 although 4 by itself would
// be valid.
TEST_F (ControllerTest, AGridWithoutRowsIsRefusedAndChangesNothing)
{
    ASSERT_TRUE (controller.setMeterGrid (3, 1));
    const auto before = tiles();
    const auto xmlBefore = text (*controller.createXml());

    EXPECT_FALSE (controller.setMeterGrid (4, 0));
    EXPECT_EQ (controller.getNumberOfMetersWide(), 3);
    EXPECT_EQ (controller.getNumberOfMetersHigh(), 1);
    EXPECT_EQ (tiles(), before);
    // The written section is compared as well, which covers settings that the tile records do not
    // hold.
    EXPECT_EQ (text (*controller.createXml()), xmlBefore);
}

// Each of the four tiles takes one case: a default name that follows the device, a name the user
// gave, a default name that follows the channel, and an unknown device.
TEST_F (ControllerTest, ADeviceOrChannelChangeRenamesOnlyTilesWithTheDefaultName)
{
    ASSERT_TRUE (controller.setMeterGrid (4, 1));
    controller.setMeterDevice (0, stageId, false);        // "In 1": the channel's own name
    controller.setMeterName (1, "Lectern", false);
    controller.setMeterDevice (1, stageId, false);        // keeps "Lectern"
    controller.setMeterChannel (2, 3, false);             // "In 2" was the default: becomes "In 4"
    controller.setMeterDevice (3, 999, false);            // unknown: no device, the rest stays

    // A record holds the device id, the channel, the name and the metric. Moving to Stage sets its
    // first enabled channel, 0. The unknown id 999 leaves device 0 but keeps channel 1 and the
    // name "In 2".
    EXPECT_EQ (tiles(), (std::vector<Controller::MeterRecord> {
                            { stageId, 0, "In 1", 1 }, { stageId, 0, "Lectern", 1 }, { deskId, 3, "In 4", 1 }, { 0, 1, "In 2", 1 } }));
    // The channel name comes from the device and not from the tile, so the tile called "Lectern"
    // still answers "In 1".
    EXPECT_EQ (controller.getMeterChannelName (1), "In 1");
    EXPECT_EQ (controller.getMeterChannelName (3), "");
}

/** Counts what a device data tells. */
struct DeviceEvents : BroadbandMeter::DeviceData::Listener
{
    // Each callback adds one line made of the event and the channel's position, so a test can
    // check the kind, the channel and the order together.
    void calibrationOffsetChanged (BroadbandMeter::DeviceData&, int position) override { events.add ("offset@" + juce::String (position)); }
    void channelRenamed (BroadbandMeter::DeviceData&, int position) override { events.add ("renamed@" + juce::String (position)); }
    void gainChanged (BroadbandMeter::DeviceData&, int position) override { events.add ("gain@" + juce::String (position)); }
    void phantomChanged (BroadbandMeter::DeviceData&, int position) override { events.add ("phantom@" + juce::String (position)); }
    juce::StringArray events;
};

// A tile is renamed only if it is on the renamed channel and still carried that channel's old
// name. Tiles 1 and 2 each meet just one of the two conditions.
TEST_F (ControllerTest, ARenamedChannelRenamesOnlyTheTilesThatCarriedItsOldName)
{
    ASSERT_TRUE (controller.setMeterGrid (4, 1));
    controller.setMeterDevice (0, stageId, false);       // Stage channel 0, "In 1"
    controller.setMeterDevice (1, stageId, false);
    controller.setMeterName (1, "Stage left", false);    // a name of its own
    controller.setMeterDevice (2, stageId, false);
    controller.setMeterChannel (2, 1, false);            // Stage channel 1 ...
    controller.setMeterName (2, "In 1", false);          // ... named like channel 0
    // Tile 3 stays on Desk channel 1, "In 2".
    DeviceEvents events;
    // The same object has to survive the refresh below, or the listener would not hear of the
    // rename.
    auto* stage = controller.getDeviceDataArray().findById (stageId);
    stage->addListener (&events);

    // Renames the channel in the source only; the tiles learn of it with the configuration message
    // further down.
    manager().findSourceByName ("Stage")->renameChannel (0, "Front");
    send (CChangeMsg::kindAppearance, { { "Device", "" } });   // another kind: ignored
    EXPECT_EQ (controller.getMeterName (0), "In 1");
    EXPECT_TRUE (events.events.isEmpty());

    send (CChangeMsg::kindConfiguration, { { "Device", "" } });
    EXPECT_EQ (controller.getMeterName (0), "Front");
    EXPECT_EQ (controller.getMeterName (1), "Stage left");
    EXPECT_EQ (controller.getMeterName (2), "In 1");
    EXPECT_EQ (controller.getMeterName (3), "In 2");
    EXPECT_EQ (events.events, juce::StringArray ("renamed@0"));
    // The listener is a local object and the device data outlives it, so it has to be taken off
    // before the test ends.
    stage->removeListener (&events);
}

// Checks that a message finds its channel by the device name and the index, and that messages with
// another device or of another kind are left out.
TEST_F (ControllerTest, ChannelMessagesReachTheChannelByItsDeviceIndex)
{
    ASSERT_TRUE (controller.setMeterGrid (1, 1));
    controller.setMeterDevice (0, stageId, false);
    controller.setMeterChannel (0, 1, false);
    DeviceEvents events;
    auto* stage = controller.getDeviceDataArray().findById (stageId);
    stage->addListener (&events);

    // Through the data manager, which sends the offset back as a change message.
    controller.setMeterCalibrationOffset (0, 94.5f);
    // The source holds the new offset under channel 1, the channel of the tile and not the tile's
    // own index 0.
    EXPECT_FLOAT_EQ (manager().findSourceByName ("Stage")->getChannelCalibrationOffset (1), 94.5f);
    EXPECT_FLOAT_EQ (controller.getMeterCalibrationOffset (0), 94.5f);

    // "ChangeSource" carries the device's name, "Scripted: Stage", and not the source's name
    // "Stage".
    send (CChangeMsg::kindConfiguration, { { "Gain", "0" }, { "ChangeSource", "Scripted: Stage" }, { "GroupInsertionIndex", "1" } });
    send (CChangeMsg::kindConfiguration, { { "Phantom", "0" }, { "ChangeSource", "Scripted: Stage" }, { "GroupInsertionIndex", "0" } });
    // No source has this device, so nothing may be told.
    send (CChangeMsg::kindConfiguration, { { "Gain", "0" }, { "ChangeSource", "Scripted: Nowhere" }, { "GroupInsertionIndex", "0" } });
    // Device and channel are valid here; only the kind is wrong.
    send (CChangeMsg::kindMeasurement, { { "Gain", "0" }, { "ChangeSource", "Scripted: Stage" }, { "GroupInsertionIndex", "0" } });
    // Three events from five changes, the first being the offset set through the controller.
    EXPECT_EQ (events.events, juce::StringArray ({ "offset@1", "gain@1", "phantom@0" }));
    stage->removeListener (&events);
}

// One source goes and one comes before a single message, so the refresh has to work out both
// differences by itself.
TEST_F (ControllerTest, SourcesAddedAndRemovedReachTheDeviceList)
{
    struct ArrayEvents : BroadbandMeter::DeviceDataArray::Listener
    {
        void deviceAdded (BroadbandMeter::DeviceData& d) override   { events.add ("added " + d.getName()); }
        void deviceRemoved (BroadbandMeter::DeviceData& d) override { events.add ("removed " + d.getName()); }
        juce::StringArray events;
    } arrayEvents;
    controller.getDeviceDataArray().addListener (&arrayEvents);

    manager().removeSource ("Gone");
    manager().addSource (makeSource ("Booth", "Scripted: Booth", { 0 }));
    send (CChangeMsg::kindConfiguration, { { "Device", "" } });

    // Removals are told before additions.
    EXPECT_EQ (arrayEvents.events, juce::StringArray ({ "removed Gone", "added Booth" }));
    juce::StringArray names;
    for (auto* device : controller.getDeviceDataArray())
        names.add (device->getName());
    // The devices that stay keep their order, and the new one goes to the end.
    EXPECT_EQ (names, juce::StringArray ({ "Spare", "Desk", "Stage", "Booth" }));
    controller.getDeviceDataArray().removeListener (&arrayEvents);
}

// Restores the stored section and writes it again, then makes the same settings by calls on a
// second controller; both have to give the same bytes.
TEST_F (ControllerTest, TheSectionRoundTripsByteForByte)
{
    const auto stored = juce::parseXML (golden ("broadbandMeter.xml"));
    ASSERT_NE (stored, nullptr);

    // No window can be made here: the stored "visible" is kept as the user left it.
    controller.restoreFromXml (stored.get());
    EXPECT_EQ (controller.getNumMeters(), 2);
    // The markup characters in this name check the escaping in both directions.
    EXPECT_EQ (controller.getMeterName (1), "Mic & <stage>");
    EXPECT_EQ (controller.getMeterMetric (1), 512);
    EXPECT_EQ (controller.getMeterModel().getRedLimit(), 105);
    EXPECT_TRUE (controller.isAlwaysOnTop());
    EXPECT_FALSE (controller.isMamDisplayed());
    EXPECT_EQ (text (*controller.createXml()), golden ("broadbandMeter.xml"));

    // The same settings made through the interface write the same section (the bounds come
    // from a window, so from a restore here; a new grid would drop their size).
    Controller built { engine };
    built.refreshDevices();
    // A width of 2 without a height or a meter list gives two default tiles, since the height is 1
    // by default.
    const auto boundsOnly = juce::parseXML ("<broadbandMeter><windowBounds>10 20 300 200</windowBounds>"
                                            "<visible>1</visible><numberOfMetersWide>2</numberOfMetersWide>"
                                            "</broadbandMeter>");
    built.restoreFromXml (boundsOnly.get());
    // The tile starts on channel 1 as "In 2"; moving it to channel 0 changes the name because it
    // was still the default.
    built.setMeterChannel (0, 0, false);   // the default name follows: "In 1"
    built.setMeterDevice (1, stageId, false);
    built.setMeterChannel (1, 1, false);
    built.setMeterName (1, "Mic & <stage>", false);
    built.setMeterMetric (1, 512, false);
    built.setAlwaysOnTop (true);
    built.setMamDisplayed (false);
    built.getMeterModel().setRedLimit (105);
    built.getMeterModel().setYellowLimit (99);
    built.getMeterModel().setGreenLimit (70);
    EXPECT_EQ (text (*built.createXml()), golden ("broadbandMeter.xml"));
    built.shutdown();
}

// Works through what a restore starts from: the defaults, a base section beneath the given one,
// and a grid that its meter list does not fill.
TEST_F (ControllerTest, RestoringStartsFromTheDefaultsAndFromTheBaseSection)
{
    const auto stored = juce::parseXML (golden ("broadbandMeter.xml"));
    controller.restoreFromXml (stored.get());

    // A null section takes back everything the first restore set, down to an empty grid of height
    // 1.
    controller.restoreFromXml (nullptr);
    EXPECT_EQ (controller.getNumMeters(), 0);
    EXPECT_EQ (controller.getNumberOfMetersHigh(), 1);
    EXPECT_EQ (controller.getMeterModel().getRedLimit(), 103);
    EXPECT_EQ (controller.getMeterModel().getYellowLimit(), 100);
    EXPECT_EQ (controller.getMeterModel().getGreenLimit(), 80);
    EXPECT_TRUE (controller.isMamDisplayed());
    EXPECT_FALSE (controller.isAlwaysOnTop());

    // A base section gives what the given one leaves out; another tag gives the base alone.
    controller.setBaseXml (juce::parseXML (golden ("broadbandMeter.xml")));
    const auto limitOnly = juce::parseXML ("<broadbandMeter><redLimit>110</redLimit></broadbandMeter>");
    // The red limit comes from the given section, while the green limit and the two meters come
    // from the base.
    controller.restoreFromXml (limitOnly.get());
    EXPECT_EQ (controller.getMeterModel().getRedLimit(), 110);
    EXPECT_EQ (controller.getMeterModel().getGreenLimit(), 70);
    EXPECT_EQ (controller.getNumMeters(), 2);
    const auto other = juce::parseXML ("<splEngine><redLimit>90</redLimit></splEngine>");
    controller.restoreFromXml (other.get());
    // The 90 under the other tag is not read, and the 110 of the restore before is gone too: the
    // base's 105 is back.
    EXPECT_EQ (controller.getMeterModel().getRedLimit(), 105);

    // A hand-edited grid larger than its meter list gets new tiles.
    controller.setBaseXml (nullptr);
    const auto bigger = juce::parseXML ("<broadbandMeter><numberOfMetersWide>3</numberOfMetersWide>"
                                        "<meters><meter><name>Only</name></meter></meters></broadbandMeter>");
    controller.restoreFromXml (bigger.get());
    ASSERT_EQ (controller.getNumMeters(), 3);
    EXPECT_EQ (controller.getMeterName (0), "Only");
    // The list has one meter for three places, so tile 2 is a new one with the default device and
    // channel.
    EXPECT_EQ (*controller.getMeterRecord (2), (Controller::MeterRecord { deskId, 1, "In 2", 1 }));
}

/** Window hooks that make a plain window and count what the controller asks of it. */
class WindowHookTest : public ControllerTest
{
protected:
    // The hooks replace the real window, so opening, layout and closing can be checked by
    // counting.
    WindowHookTest()
    {
        Controller::WindowHooks hooks;
        hooks.createWindow = [this] (Controller&) {
            ++windowsMade;
            // No title bar buttons, and the window is not put on the desktop, so no native window
            // is made.
            return std::make_unique<juce::DocumentWindow> ("SPL Meters", juce::Colours::black, 0, false);
        };
        hooks.updateLayout = [this] (juce::DocumentWindow&) { ++layouts; };
        controller.setWindowHooks (std::move (hooks));
        controller.addListener (&events);
    }

    // Keeps the order of the reports, so that a second "opened" or a missing "closed" shows.
    struct Events : BroadbandMeter::IController::Listener
    {
        void windowOpened (juce::DocumentWindow*) override { list.add ("opened"); }
        void windowClosed() override { list.add ("closed"); }
        juce::StringArray list;
    } events;
    int windowsMade = 0, layouts = 0;
};

TEST_F (WindowHookTest, TheWindowOpensOnlyWithMetersOrACalibratedMeterToShow)
{
    // A 0 x 1 grid and no 10EaZy meter: nothing opens, from a restore or by request.
    controller.restoreFromXml (juce::parseXML ("<broadbandMeter><visible>1</visible>"
                                               "<numberOfMetersWide>0</numberOfMetersWide></broadbandMeter>").get());
    controller.setWindowVisible (true);
    EXPECT_EQ (windowsMade, 0);
    EXPECT_FALSE (controller.isWindowVisible());
    // With hooks set, the refused window is written as not visible, although the restored section
    // said 1.
    EXPECT_EQ (controller.createXml()->getChildElementAllSubText ("visible", {}), "0");

    // With meters it opens at the default size, reports itself and is laid out.
    ASSERT_TRUE (controller.setMeterGrid (2, 1));
    controller.setWindowVisible (true);
    ASSERT_TRUE (controller.isWindowVisible());
    EXPECT_EQ (controller.getWindow()->getWidth(), 300);
    EXPECT_EQ (controller.getWindow()->getHeight(), 200);
    // Only that a layout was asked for matters, not how often.
    EXPECT_GT (layouts, 0);

    // Moves the window itself, not through the controller, so the section below has to read the
    // bounds from the window.
    controller.getWindow()->setBounds (40, 50, 320, 210);
    const auto section = controller.createXml();
    EXPECT_EQ (section->getChildElementAllSubText ("windowBounds", {}), "40 50 320 210");
    EXPECT_EQ (section->getChildElementAllSubText ("visible", {}), "1");

    // A close request destroys the window and does not merely hide it.
    controller.closeRequested();
    EXPECT_EQ (controller.getWindow(), nullptr);
    EXPECT_EQ (events.list, juce::StringArray ({ "opened", "closed" }));

    // Stored bounds are used again, and a restore with "visible" opens it.
    controller.restoreFromXml (section.get());
    ASSERT_TRUE (controller.isWindowVisible());
    EXPECT_EQ (controller.getWindow()->getBounds(), juce::Rectangle<int> (40, 50, 320, 210));
    // The defaults have no visible window, so restoring from nothing also closes the open one.
    controller.restoreFromXml (nullptr);
    EXPECT_EQ (controller.getWindow(), nullptr);
}
}
}
