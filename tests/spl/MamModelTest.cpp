// The maximum-average display's model: squares of room under the limit, warnings and
// violations, the grace period while the average fills, and the device it holds.

#include "AudioTestSupport.h"
#include "DataManagerFixture.h"

#include "spl/BroadbandMeterMamModel.h"
#include "spl/LeqProxy.h"

#include <cmath>

namespace vantor::test
{
namespace
{
/** A meter that reports the level the test sets. */
class FixedLeq : public ILeqProxy
{
public:
    // Starting can't fail here, so whether the model measures depends on the model alone.
    bool start (const juce::String& name) override { deviceName = name; running = true; return true; }
    void stop() override { running = false; }
    void setWeighting (const juce::String&) override {}
    bool setIntegrationTime (juce::int64 ms) override { integrationTime = ms; return ms > 0; }
    void resetMeter() override {}
    float getLevel() const override { return level; }
    bool isWindowFull() const override { return full; }
    // Any value under 100 would do for a window that isn't full.
    int getFillPercent() const override { return full ? 100 : 40; }
    juce::String getDeviceName() const override { return deviceName; }

    float level = LeqProxy::noLevel;
    bool full = false;
    bool running = false;
    juce::int64 integrationTime = 0;
    juce::String deviceName;
};

/** Keeps what the model tells, as short texts ("level 99.6", "squares -1", "warning short"). */
class RecordingLevelListener : public BroadbandMeter::IMamModel::LevelListener
{
public:
    // Rounded to one decimal, so tests compare texts such as "level 99.6" instead of floats.
    void levelChanged (float dB) override         { add ("level " + juce::String (dB, 1)); }
    void positionChanged (int squares) override   { add ("squares " + juce::String (squares)); }
    // above is true when the short-term level is over the limit, and the text then ends in
    // "short".
    void warning (bool above) override            { add (above ? "warning short" : "warning"); }
    void violation (bool above) override          { add (above ? "violation short" : "violation"); }
    void normal() override                        { add ("normal"); }
    void underRange() override                    { add ("under range"); }
    void inRange() override                       { add ("in range"); }
    void settingsChanged() override               { add ("settings"); }
    // Left out of the record, so that filling windows don't add events.
    void fillChanged (int) override               {}

    // Matches a whole event, not a part of one: "squares -1" isn't found in "squares -10".
    bool has (const juce::String& event) const    { return events.contains (event); }
    /** The status events only (warning, violation, normal). */
    juce::StringArray statusEvents() const
    {
        // Order and repeats are kept, so comparing the whole list also catches an event sent
        // twice.
        juce::StringArray result;
        for (const auto& e : events)
            if (e.startsWith ("warning") || e.startsWith ("violation") || e == "normal")
                result.add (e);
        return result;
    }

    juce::StringArray events;

private:
    void add (const juce::String& event) { events.add (event); }
};

/** A model on three fixed meters (period, third, short term) and a clock the test moves. */
struct FixedModel
{
    // The model owns the meters its factory makes; the raw pointers kept here let the test set
    // their levels. Both a listener and a device name are in place at the end, which the model
    // needs to measure.
    FixedModel()
        : model ([this] { auto meter = std::make_unique<FixedLeq>(); meters.push_back (meter.get()); return meter; },
                 [this] { return now; })
    {
        model.setLimit (100.0f);
        model.setPeriod (15);
        model.addLevelListener (&listener);
        model.setDeviceName ("Meter");
    }

    ~FixedModel() { model.removeLevelListener (&listener); }

    // The index is the order in which the model asks its factory for meters. If that order
    // changed, the tests would set the wrong levels without any error here.
    FixedLeq& period()    { return *meters.at (0); }
    FixedLeq& third()     { return *meters.at (1); }
    FixedLeq& shortTerm() { return *meters.at (2); }

    // Takes the short-term level before the third, unlike the order of the meters.
    void setLevels (float periodDb, float shortDb, float thirdDb)
    {
        period().level = periodDb;
        shortTerm().level = shortDb;
        third().level = thirdDb;
    }

    // The settings made in the constructor start the grace period at this time. A test that leaves
    // the clock alone gets no warning unless it marks the period window as full.
    juce::int64 now = 1000000;
    std::vector<FixedLeq*> meters;
    RecordingLevelListener listener;
    // Has to stay the last member: its constructor calls the factory, which already fills meters,
    // and it is destroyed before the listener and the clock it uses.
    BroadbandMeter::MamModel model;
};

// Up to the limit the room is cut to whole decibels: 100 - 97.2 = 2.8 gives 2, and 10 dB of room
// stops at 6. Over the limit the count starts at -1, so 0.5 dB over gives -1, 1.0 gives -2 and 20
// stops at -6. The short-term level decides, as the other two stay at 90.
TEST (MamModelTest, SquaresCountWholeDecibelsOfRoomUnderTheLimit)
{
    struct Case { float shortDb; int squares; };
    const Case cases[] = {
        { 100.5f, -1 }, { 101.0f, -2 }, { 97.2f, 2 }, { 90.0f, 6 },
        { 100.0f, 0 }, { 99.9f, 0 }, { 120.0f, -6 },
    };
    FixedModel fixed;
    ASSERT_TRUE (fixed.model.isMeasuring());
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.shortDb);
        // Drops what earlier cases sent, or an old count could pass for the new one.
        fixed.listener.events.clear();
        fixed.setLevels (90.0f, c.shortDb, 90.0f);
        // The tests call the timer's callback themselves, one tick at a time, so no message loop
        // is needed.
        fixed.model.timerCallback();
        // A count equal to the last one sent is not sent again.
        const auto sent = fixed.listener.has ("squares " + juce::String (c.squares));
        EXPECT_TRUE (sent || c.squares == 0) << fixed.listener.events.joinIntoString (", ").toStdString();
    }
}

TEST (MamModelTest, IntegrationTimesFollowThePeriod)
{
    FixedModel fixed;
    fixed.model.setPeriod (10);
    // 10 minutes are 600000 ms, and a third of that is 200000. The short-term meter has 10 s
    // whatever the period.
    EXPECT_EQ (fixed.period().integrationTime, 600000);
    EXPECT_EQ (fixed.third().integrationTime, 200000);
    EXPECT_EQ (fixed.shortTerm().integrationTime, 10000);
    EXPECT_EQ (fixed.model.getPeriod(), 10);
}

TEST (MamModelTest, StatusFollowsTheAverageAndTheShortTermAndThirdLevels)
{
    // Limit 100 dB, period window full. Warning: the average above 99.5 and either the short
    // term above the limit or the third above 99.7; violation: the same with the average at
    // or above the limit.
    struct Case { float periodDb, shortDb, thirdDb; int status; const char* event; };
    // Status 1 and 2 are warnings, 3 and 4 violations, and the even ones come from the short-term
    // level. In the last case the short term and the third are both too high, and the short term
    // wins. In the one before it the average of 99.4 isn't above 99.5, so 101 in both others
    // changes nothing.
    const Case cases[] = {
        { 99.6f, 100.5f, 90.0f, 2, "warning short" },
        { 99.6f, 99.0f, 99.8f, 1, "warning" },
        { 99.6f, 99.0f, 99.6f, 0, nullptr },
        { 100.0f, 100.5f, 90.0f, 4, "violation short" },
        { 100.0f, 99.0f, 99.8f, 3, "violation" },
        { 100.0f, 99.0f, 99.6f, 0, nullptr },
        { 99.4f, 101.0f, 101.0f, 0, nullptr },
        { 103.2f, 104.0f, 103.0f, 4, "violation short" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.periodDb) + " / " + juce::String (c.shortDb) + " / " + juce::String (c.thirdDb));
        // A new model for each case, so that no status or event is carried over from the last one.
        FixedModel fixed;
        // A full window ends the grace period, which would otherwise hold back the status as the
        // clock doesn't move.
        fixed.period().full = true;
        fixed.setLevels (c.periodDb, c.shortDb, c.thirdDb);
        fixed.model.timerCallback();
        EXPECT_EQ (fixed.model.getStatus(), c.status);
        const juce::StringArray expected = c.event != nullptr ? juce::StringArray (c.event) : juce::StringArray();
        EXPECT_EQ (fixed.listener.statusEvents(), expected);

        // Back under the limit: normal once.
        fixed.setLevels (90.0f, 90.0f, 90.0f);
        fixed.model.timerCallback();
        EXPECT_EQ (fixed.model.getStatus(), 0);
        // Where nothing was raised there is no event to expect before "normal", so that list isn't
        // compared.
        if (c.event != nullptr)
        {
            EXPECT_EQ (fixed.listener.statusEvents(), juce::StringArray ({ c.event, "normal" }));
        }
    }
}

TEST (MamModelTest, NoWarningForFifteenMinutesAfterASettingsChangeUnlessTheWindowFills)
{
    FixedModel fixed;
    fixed.setLevels (101.0f, 102.0f, 101.0f);
    // setPeriod() starts the grace period again at the current time, so the boundary below is
    // counted from here and not from the constructor.
    fixed.model.setPeriod (30);   // the grace period starts now
    const auto changed = fixed.now;

    fixed.now = changed + 1000;
    fixed.model.timerCallback();
    EXPECT_TRUE (fixed.listener.has ("level 101.0"));   // level and squares are shown at once
    EXPECT_TRUE (fixed.listener.has ("squares -3"));
    // The last millisecond of the grace period is still silent, and the tick exactly at its end
    // isn't. By then 101 is over the limit and the short term of 102 is too, so it goes straight
    // to a violation without a warning first.
    fixed.now = changed + BroadbandMeter::MamModel::warningGraceMs - 1;
    fixed.model.timerCallback();
    EXPECT_TRUE (fixed.listener.statusEvents().isEmpty());

    fixed.now = changed + BroadbandMeter::MamModel::warningGraceMs;
    fixed.model.timerCallback();
    EXPECT_EQ (fixed.listener.statusEvents(), juce::StringArray ("violation short"));

    // A reset starts the grace again; a full window ends it at once.
    fixed.model.resetLeq();
    // These levels call for a short-term warning, status 2. During the new grace period the status
    // isn't worked out again and stays at the old 4; the full window then lets it fall to 2.
    fixed.setLevels (99.6f, 102.0f, 90.0f);
    fixed.now += 1000;
    fixed.model.timerCallback();
    EXPECT_EQ (fixed.model.getStatus(), 4);
    fixed.period().full = true;
    fixed.model.timerCallback();
    EXPECT_EQ (fixed.model.getStatus(), 2);
}

TEST (MamModelTest, UnderRangeWhileTheShortTermLevelIsBelowTheMeasuringFloor)
{
    // Without a source the floor is 0 dB.
    FixedModel fixed;
    fixed.setLevels (10.0f, -1.0f, 10.0f);
    fixed.model.timerCallback();
    // A second tick at the same level must not tell it again: the counts below ask for one "under
    // range" over both ticks and one "in range" for the rise from -1 to 0.5 dB.
    fixed.model.timerCallback();
    fixed.setLevels (10.0f, 0.5f, 10.0f);
    fixed.model.timerCallback();
    int under = 0, inRange = 0;
    for (const auto& e : fixed.listener.events)
    {
        under += e == "under range" ? 1 : 0;
        inRange += e == "in range" ? 1 : 0;
    }
    EXPECT_EQ (under, 1);
    EXPECT_EQ (inRange, 1);
}

TEST (MamModelTest, NothingIsSentWithoutLevelListenersAndTheMetersStop)
{
    FixedModel fixed;
    fixed.model.removeLevelListener (&fixed.listener);
    EXPECT_FALSE (fixed.model.isMeasuring());
    // The meters are stopped but not destroyed, so the pointers taken from the factory can still
    // be used.
    for (auto* meter : fixed.meters)
        EXPECT_FALSE (meter->running);
    fixed.listener.events.clear();
    fixed.setLevels (101.0f, 101.0f, 101.0f);
    fixed.model.timerCallback();
    EXPECT_TRUE (fixed.listener.events.isEmpty());

    // Listening again measures again.
    fixed.model.addLevelListener (&fixed.listener);
    // The device name was kept while nobody listened and doesn't have to be set again.
    EXPECT_TRUE (fixed.model.isMeasuring());
}

//==============================================================================
/** The real meters on a scripted two-input calibrated meter "Meter". */
class MamDeviceTest : public DataManagerTest
{
protected:
    // The source is calibrated before it is moved into the manager. The device has one buffer
    // size, 480, which matches the blocks the test delivers, and only input 0 gets the offset.
    MamDeviceTest()
    {
        auto description = deviceWithInputs ("Meter", 2);
        description.bufferSizes = { 480 };
        description.defaultBufferSize = 480;
        scan ({ description });
        auto source = makeSource ("Desk meter", meterName, { 0, 1 });
        source->setChannelCalibrationOffset (offsetDb, 0, false);
        manager().addSource (std::move (source));
    }

    // -1 means there is no callback for the device at all, which keeps that apart from a callback
    // without listeners.
    int listenerCount()
    {
        auto* callback = CDAMgr::getInstance()->getCallback (meterName);
        return callback != nullptr ? callback->getListenerIds().size() : -1;
    }

    ScriptedDriver* meterDriver() { return types.at (0)->findDevice ("Meter"); }

    // The condition runs once more after the loop, even when it has just been met. It must
    // therefore stay true once it is and bear being called again, as a search through the recorded
    // events does.
    static bool waitFor (const std::function<bool()>& condition, int timeoutMs = 10000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (! condition() && juce::Time::getMillisecondCounter() < end)
            juce::Thread::sleep (2);
        return condition();
    }

    const juce::String meterName { "Scripted: Meter" };
    static constexpr float offsetDb = 117.05f;
};

TEST_F (MamDeviceTest, ShowsTheCalibratedAverageOfTheDeviceAndReleasesItWithTheLastListener)
{
    RecordingLevelListener listener;
    BroadbandMeter::MamModel model;
    model.setPeriod (1);
    model.setLimit (100.0f);
    model.setDeviceName (meterName);
    // A device name alone doesn't start the meters; the first level listener does.
    EXPECT_FALSE (model.isMeasuring());   // nobody shows it yet
    EXPECT_EQ (listenerCount(), 0);

    model.addLevelListener (&listener);
    ASSERT_TRUE (model.isMeasuring());
    // One for each of the model's meters: period, third and short term.
    EXPECT_EQ (listenerCount(), 3);
    EXPECT_EQ (model.getDeviceId(), manager().findSourceByDeviceName (meterName)->getSourceId());
    ASSERT_NE (meterDriver(), nullptr);

    // 2 s of a 1 kHz sine of amplitude 0.1 on input 0: 20 log10 (0.1 / sqrt 2) = -23.01 dB
    // full scale, so 117.05 - 23.01 = 94.04 dB, shown truncated as 94.0.
    const int length = 480;
    std::vector<std::vector<float>> inputs (2, std::vector<float> ((size_t) length, 0.0f));
    // 1 kHz at 48000 Hz takes 48 samples, so a block of 480 holds ten whole cycles. The same block
    // can follow itself without a jump, and 200 of them make 96000 samples, or 2 s.
    for (int i = 0; i < length; ++i)
        inputs[0][(size_t) i] = 0.1f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / 48000.0);
    for (int block = 0; block < 200; ++block)
        ASSERT_TRUE (meterDriver()->deliver (inputs, length).delivered);

    // Ticks the model until both texts have come. The room is 100 - 94.04 = 5.96 dB, cut to 5
    // squares.
    ASSERT_TRUE (waitFor ([&]
    {
        model.timerCallback();
        // 100 - 94.0 in the 10 s meter as well, told on the same tick or a later one.
        return listener.has ("level 94.0") && listener.has ("squares 5");
    })) << listener.events.joinIntoString (", ").toStdString();

    // Dropping the last listener takes all three meters off the device, which is closed once
    // nobody uses it.
    model.removeLevelListener (&listener);
    EXPECT_FALSE (model.isMeasuring());
    EXPECT_EQ (listenerCount(), 0);
    EXPECT_EQ (CDAMgr::getInstance()->getDevice (meterName, false), nullptr);   // closed
}
}
}
