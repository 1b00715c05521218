// "Log Config" as a user fills it in: the header texts go to the logger as they are typed, a
// ticked device row logs every channel of the device (also those scrolled out of the list),
// and without calibrated inputs the list says so.

#include "OptionsFixture.h"

#include "ui/widgets/BroadbandMeterSPLLogConfigDialog.h"

using BroadbandMeter::SPLLogConfigDialog;

namespace vantor::test
{
namespace
{
class LogConfigDialogTest : public SplOptionsTest
{
protected:
    ~LogConfigDialogTest() override
    {
        dialogDriver.reset();
        dialog.reset();
    }

    SPLLogConfigDialog& open()
    {
        dialog = std::make_unique<SPLLogConfigDialog> (controller);
        dialog->setTopLeftPosition (0, 0);
        dialog->setVisible (true);
        dialogDriver = std::make_unique<XDriver> (*dialog);
        dialogDriver->focus();
        return *dialog;
    }

    std::unique_ptr<SPLLogConfigDialog> dialog;
    std::unique_ptr<XDriver> dialogDriver;
};

TEST_F (LogConfigDialogTest, TypedHeaderTextsReachTheLoggerAtOnce)
{
    auto& d = open();
    auto* venue = findNamed<juce::TextEditor> (d, "Venue Editor");
    ASSERT_NE (venue, nullptr);
    ASSERT_TRUE (dialogDriver->click (*venue));
    ASSERT_TRUE (dialogDriver->type ("Test Venue"));
    ASSERT_TRUE (runMessageLoopUntil ([this] { return engine.getLogger().getVenue() == "Test Venue"; }));
    // The desk's calibrated "Mic" under its device row; the meter is calibrated too.
    EXPECT_EQ (d.getList().getModel()->getNumRows(), 4);
    dialogDriver->screenshot (artefacts, "log-config");
}

TEST_F (LogConfigDialogTest, TickingADeviceRowLogsAllItsChannelsAlsoThoseOutOfView)
{
    // A twelve-channel rack, every channel calibrated; the list shows three rows.
    juce::Array<int> inputs;
    juce::StringArray names;
    juce::Array<float> offsets;
    for (int i = 0; i < 12; ++i)
    {
        inputs.add (i);
        names.add ("In " + juce::String (i + 1));
        offsets.add (90.0f);
    }
    auto rack = makeSource ("Rack", "Scripted: Rack", inputs);
    rack->rebuildChannels (names, inputs, offsets, {}, {});
    manager().addSource (std::move (rack));
    controller.refreshDevices();
    const int rackId = manager().findSourceByName ("Rack")->getSourceId();

    auto& d = open();
    auto& list = d.getList();
    ASSERT_LE (list.getHeight() / list.getRowHeight(), 3);
    // Desk, Mic, Meter, SPL, then Rack and its twelve channels: the device row scrolled into
    // view leaves most of its channels out of it.
    const int deviceRow = 4;
    list.scrollToEnsureRowIsOnscreen (deviceRow);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return list.getComponentForRowNumber (deviceRow) != nullptr; }));
    ASSERT_EQ (list.getComponentForRowNumber (deviceRow)->getName(), "Rack");
    ASSERT_EQ (list.getComponentForRowNumber (16), nullptr);
    auto* item = dynamic_cast<BroadbandMeter::ListItem*> (list.getComponentForRowNumber (deviceRow));
    ASSERT_TRUE (item->isEnabled());
    ASSERT_TRUE (dialogDriver->click (item->getToggle()));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return item->getToggle().getToggleState(); }));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return engine.getLogger().isChannelLogging (rackId, 11); }));
    for (int channel = 0; channel < 12; ++channel)
        EXPECT_TRUE (engine.getLogger().isChannelLogging (rackId, channel)) << channel;
    EXPECT_FALSE (engine.getLogger().isChannelLogging (deskId, 0));
}

TEST_F (LogConfigDialogTest, WithoutCalibratedInputsTheListSaysSo)
{
    for (auto* source : { manager().findSourceByName ("Desk"), manager().findSourceByName ("Meter") })
        source->setIgnored (true);
    controller.refreshDevices();
    auto& d = open();
    EXPECT_EQ (d.getList().getModel()->getNumRows(), 0);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return d.isShowing(); }));
    const auto shot = dialogDriver->screenshot (artefacts, "log-config-empty");
    ASSERT_TRUE (shot.isValid());
}
}
}
