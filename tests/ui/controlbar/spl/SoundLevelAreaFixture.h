#pragma once

// The SPL and clock area over scripted devices: a source "Desk" whose "Mic" (device channel 0)
// is calibrated and whose "In 2" (1) is not, an ignored source "Rack" and a source "Gone"
// whose device is not there; a scripted SPL engine and a clock the test sets.

#include "DataManagerFixture.h"
#include "FakeSplEngine.h"

#include "app/SoundLevelMeterModel.h"
#include "spl/BroadbandMeterSPLMeterModel.h"
#include "ui/controlbar/panels/CSoundLevelCtrl.h"

namespace vantor::test
{
class SoundLevelAreaTest : public DataManagerTest, public IDataModel::Listener
{
protected:
    SoundLevelAreaTest()
    {
        scan ({ deviceWithInputs ("Desk", 2), deviceWithInputs ("Rack", 2) });
        auto desk = makeSource ("Desk", "Scripted: Desk", { 0, 1 });
        desk->rebuildChannels ({ "Mic", "In 2" }, { 0, 1 }, { 94.0f, 0.0f }, {}, {});
        manager().addSource (std::move (desk));
        auto rack = makeSource ("Rack", "Scripted: Rack", { 0 });
        rack->setIgnored (true);
        manager().addSource (std::move (rack));
        manager().addSource (makeSource ("Gone", "Scripted: Nowhere", { 0 }));
        deskId = manager().findSourceByName ("Desk")->getSourceId();

        area = std::make_unique<CSoundLevelCtrl> ("SPL");
        area->setEngine (&engine);
        area->setModel (model.get());
        area->setSplTypeModel (model.get());
        area->setModel (&alarms);
        meter().setClock ([this] { return time; });
        model->addListener (this);
    }

    ~SoundLevelAreaTest() override
    {
        model->removeListener (this);
        area.reset();
    }

    void modelChanged (IDataModel*) override { ++modelChanges; }

    CSoundLevelMeter& meter() { return area->getMeter(); }

    /** Chooses the channel in the area's chooser as a user's pick does. */
    void choose (const juce::String& channel)
    {
        auto& chooser = area->getInputChooser();
        for (int i = 0; i < chooser.getNumItems(); ++i)
            if (chooser.getItemText (i) == channel)
                return chooser.setSelectedItemIndex (i, juce::sendNotificationSync);
        FAIL() << "no item " << channel;
    }

    /** One poll at that time with that reading of Desk / Mic. */
    void pollAt (juce::int64 ms, float value, juce::int64 clipTime = 0)
    {
        time = ms;
        auto& r = engine.reading (deskId, 0);
        r.value = value;
        r.clipTime = clipTime;
        meter().refresh();
    }

    FakeSplEngine engine;
    std::unique_ptr<SoundLevelMeterModel> model = SoundLevelMeterModel::create();
    BroadbandMeter::SPLMeterModel alarms;
    std::unique_ptr<CSoundLevelCtrl> area;
    int deskId = 0;
    int modelChanges = 0;
    juce::int64 time = 5'000'000;
};
}
