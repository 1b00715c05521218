// The measurement and device commands against the real data manager over scripted devices:
// name lists, the averaging target of a tab's strip, the delay finder's description, delay
// tracking, smoothing, banding, calibration offsets, gain reports and the generator's state.

#include "ChangeRecorder.h"
#include "StartStopFixture.h"

#include "app/ConfigKeys.h"
#include "audio/SignalGeneratorEngine.h"
#include "dsp/ISmoothing.h"
#include "commands/CCommandAveraging.h"
#include "commands/CCommandCalibrationOffset.h"
#include "commands/CCommandDelay.h"
#include "commands/CCommandDelayFinder.h"
#include "commands/CCommandDelayTrack.h"
#include "commands/CCommandGainReport.h"
#include "commands/CCommandScale.h"
#include "commands/CCommandSession.h"
#include "commands/CCommandSignalGenerator.h"
#include "commands/CCommandSmoothing.h"
#include "commands/MeasurementNameList.h"

using namespace vantor::test;

namespace
{
/** "Tab" with a spectrum "Analyser" and a transfer function "Speaker" on the source "Quad", and one
    average of each family. */
class MeasurementCommands : public StartStopTest
{
protected:
    // The devices are scanned before the source that uses them, and the source exists before its
    // measurements. Family 0 is the spectrum and 1 the transfer function; "In 2" is channel index
    // 1, since positions count from 0.
    void SetUp() override
    {
        scan ({ device ("Quad", 4) });
        addSource ("Quad", 4);
        spectrumId = addMeasurement (0, "Analyser", "Quad", "In 1");
        responseId = addMeasurement (1, "Speaker", "Quad", "In 2", "Quad", "In 1", 16384);
        ASSERT_TRUE (manager().createLiveAverage (0, "Tab", "Analyser Avg"));
        ASSERT_TRUE (manager().createLiveAverage (1, "Tab", "Speaker Avg"));
        ASSERT_TRUE (spectrumId.isNotEmpty() && responseId.isNotEmpty());
    }

    juce::String spectrumId, responseId;
};

// Fills in the command without executing it and returns the names it would address. Joining them
// with ";" lets one string comparison also catch a surplus target.
juce::String averagingTarget (bool isResponse, const juce::String& tab, const juce::String& name)
{
    CCommandAveraging command;
    command.setForGroupMeasurement (createAverage (3), isResponse, tab, name);
    EXPECT_NE (command.averaging, nullptr);
    return command.measurementNames.joinIntoString (";");
}
}

TEST (MeasurementNameList, EmptyNamesAndRepeatsInAnyCaseGo)
{
    struct Case { juce::StringArray names; juce::StringArray cleaned; };
    // The first spelling of a repeated name stays, and so does the order: of "2:Response",
    // "1:Spectrum", "1:SPECTRUM", "2:response" the first two remain. A family name such as
    // "AllResponse" passes through unchanged.
    const Case cases[] = {
        { { "A:1", "a:1", "" }, { "A:1" } },
        { { "", "" }, {} },
        { { "2:Response", "1:Spectrum", "1:SPECTRUM", "2:response" }, { "2:Response", "1:Spectrum" } },
        { { "AllResponse" }, { "AllResponse" } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (cleanMeasurementNames (c.names), c.cleaned) << c.names.joinIntoString (",");
}

TEST_F (MeasurementCommands, ADelayListedTwiceInOtherCaseIsSetOnce)
{
    // The recorder exists before the command runs so that it hears every message. The list holds
    // the id, the id in capitals and an empty name; a single "Meas" message shows that only one of
    // the three was acted on.
    ChangeRecorder changes;
    CCommandDelay command;
    command.set (responseId, 12.5f);
    command.measurementNames.addArray ({ responseId.toUpperCase(), "" });
    EXPECT_TRUE (command.execute());
    EXPECT_FLOAT_EQ (live (responseId).getDelay(), 12.5f);
    EXPECT_EQ (changes.withKey ("Meas").size(), 1);
}

TEST_F (MeasurementCommands, TheStripsAveragingGoesToTheFamilyUnlessTheMeasurementKeepsItsOwn)
{
    // Only the transfer function is detached from the global averaging. The spectrum still follows
    // it, which is why the last two rows of the table differ in their target.
    manager().clearFollowsGlobal (responseId, CMeasurement::followsAveraging);
    struct Case { bool isResponse; const char* tab; const char* name; juce::String target; };
    const Case cases[] = {
        { false, "", "Analyser", "AllSpectrum" },          // no tab named
        { true, "Elsewhere", "Speaker", "AllResponse" },   // no such tab
        { true, "Tab", "Nobody", "AllResponse" },          // no such measurement
        { false, "Tab", "Analyser Avg", "AllSpectrum" },   // kind 2
        { true, "Tab", "Speaker Avg", "AllResponse" },     // kind 3
        { false, "Tab", "Analyser", "AllSpectrum" },       // follows the global averaging
        { true, "Tab", "Speaker", responseId },            // keeps its own
    };
    for (const auto& c : cases)
        EXPECT_EQ (averagingTarget (c.isResponse, c.tab, c.name), c.target) << c.tab << "/" << c.name;
}

TEST_F (MeasurementCommands, ResettingAveragesAnswersWhetherEveryResetWorked)
{
    CCommandAveraging command;
    command.resetAverages = true;
    EXPECT_FALSE (command.execute());                    // nothing listed
    command.measurementNames = { "9:Nowhere" };
    EXPECT_FALSE (command.execute());                    // no module reset
    // This id does exist, unlike the one before, but knowing the measurement is not enough while
    // it has no running module.
    command.measurementNames = { responseId };
    EXPECT_FALSE (command.execute());                    // not started: no module to reset

    // The same command object now carries an average and a family name, so execute changes the
    // default for spectra instead of resetting anything.
    command.set (createAverage (2), "AllSpectrum");
    EXPECT_TRUE (command.execute());
    EXPECT_EQ (manager().getDefaultAveragingName (true), "8 FIFO");
}

TEST_F (MeasurementCommands, TheDelayFindersSizeComesFromTheSettingsAndIsChecked)
{
    namespace Keys = ConfigKeys::DelaySettings;
    // All four stored texts lead to the fallback 65536. 1048576 is a power of two, 2 to the 20th,
    // so it is turned down for its size and not for its form.
    for (const auto* stored : { "1", "1048576", "0", "-4" })
    {
        store().setValue ({ Keys::section }, Keys::fftSize, stored);
        CCommandDelayFinder command;
        // The settings are read in this call, so they have to be stored before it.
        command.setMeasurement (responseId, true, nullptr);
        EXPECT_EQ (command.fftSize, 65536) << stored;
    }

    store().setValue ({ Keys::section }, Keys::fftSize, "8192");
    store().setValue ({ Keys::section }, Keys::numAverages, "0");
    CCommandDelayFinder command;
    command.setMeasurement (responseId, true, nullptr);
    EXPECT_EQ (command.fftSize, 8192);
    // A stored count of 0 is raised to 1, as at least one average is needed.
    EXPECT_EQ (command.numAverages, 1);
    // The command carries the device name, "Scripted: Quad", and not the source name "Quad".
    // Channels become positions: "In 2" is 1 and "In 1" is 0.
    EXPECT_EQ (command.measurementDevice, "Scripted: Quad");
    EXPECT_EQ (command.referenceDevice, "Scripted: Quad");
    EXPECT_EQ (command.measurementChannel, 1);
    EXPECT_EQ (command.referenceChannel, 0);
    EXPECT_EQ (command.sampleRate, 48000);
    EXPECT_EQ (command.bitDepth, 24);

    // 96 and 100000 are not powers of two; 64 and 1048576 are, but lie outside the accepted range.
    // A size written straight into the field is thus checked again by execute.
    for (const int size : { 96, 100000, 64, 1048576 })
    {
        command.fftSize = size;
        EXPECT_FALSE (command.execute()) << size;
    }

    // Neither a parent nor the synchronous flag; a spectrum is no live pair of channels.
    command.setMeasurement (responseId, false, nullptr);
    EXPECT_FALSE (command.execute());
    command.setMeasurement ("9:Nowhere", true, nullptr);
    EXPECT_FALSE (command.execute());
}

TEST_F (MeasurementCommands, DelayTrackingNeedsSomethingToSet)
{
    CCommandDelayTrack command;
    EXPECT_FALSE (command.execute());   // no names, sensitivity -1, tether 0

    // One setting is enough: the sensitivity is global and needs no measurement name.
    command.sensitivity = 4;
    EXPECT_TRUE (command.execute());
    EXPECT_EQ (manager().getAnalysisSettings().delayTrackSensitivity, 4);

    // The reset takes the sensitivity back out, so the tether alone is what makes the next call
    // succeed. The listed names match no measurement, and that does not turn the answer into
    // false.
    command.reset();
    command.tether = 2.5f;
    command.measurementNames = { "x", "X" };
    EXPECT_TRUE (command.execute());
    EXPECT_FLOAT_EQ (manager().getAnalysisSettings().delayTrackTether, 2.5f);

    command.setForMeasurement (true, responseId);
    EXPECT_TRUE (command.execute());
    EXPECT_TRUE (live (responseId).isDelayTracking());
    // An empty list means no measurement, not all of them: switching off here leaves the transfer
    // function tracking.
    command.setForMeasurements (false, {});
    EXPECT_TRUE (command.execute());   // nothing listed: nothing to do
    EXPECT_TRUE (live (responseId).isDelayTracking());
}

TEST_F (MeasurementCommands, SmoothingWithNeitherSideChangesNothing)
{
    ChangeRecorder changes;
    CCommandSmoothing command;
    // With both sides off the answer is still true, but no change message goes out and the default
    // stays empty.
    command.set (createSmoothing (3), false, false, responseId);
    EXPECT_TRUE (command.execute());
    EXPECT_TRUE (changes.messages.isEmpty());
    EXPECT_EQ (manager().getDefaultSmoothingName (true), "");

    // Only the first side is chosen, so its default becomes "1/3 Oct" while the other keeps its
    // empty name.
    command.set (createSmoothing (3), true, false, {});   // no name: every transfer function
    EXPECT_TRUE (command.execute());
    EXPECT_EQ (manager().getDefaultSmoothingName (true), "1/3 Oct");
    EXPECT_EQ (manager().getDefaultSmoothingName (false), "");
}

TEST_F (MeasurementCommands, TheScaleBecomesTheBandingType)
{
    CCommandScale command;
    command.bandingType = 4;
    EXPECT_TRUE (command.execute());
    EXPECT_EQ (manager().getAnalysisSettings().spectrumBandingIndex, 4);
}

TEST_F (MeasurementCommands, ASessionWithoutMeasurementsAnswersFalse)
{
    CCommandSession command;
    command.start = true;
    EXPECT_FALSE (command.execute());
    // An unknown group clears the start flag set above and leaves no ids, so nothing could be
    // started by accident.
    command.setStartGroup ("Nowhere");
    EXPECT_FALSE (command.start);
    EXPECT_TRUE (command.measurementIds.isEmpty());
    command.setStopGroup ("Tab");
    EXPECT_TRUE (command.stop);
    // The four are the spectrum, the transfer function and the average of each family made in the
    // set-up.
    EXPECT_EQ (command.measurementIds.size(), 4);
}

TEST_F (MeasurementCommands, ACalibrationOffsetReachesTheChannelByNameOrByPosition)
{
    CCommandCalibrationOffset command;
    command.deviceName = "Quad";
    command.channelName = "In 2";
    command.offset = 3.5f;
    EXPECT_TRUE (command.execute());
    EXPECT_FLOAT_EQ (manager().findSourceByName ("Quad")->getChannelCalibrationOffset (1), 3.5f);

    command.reset();
    command.deviceName = "scripted: quad";   // a device name finds its source, in any case
    command.channelIndex = 3;
    // With this flag the position decides: index 3 is the fourth channel, and execute writes its
    // name, "In 4", back into the command.
    command.byIndex = true;
    command.offset = -2.0f;
    EXPECT_TRUE (command.execute());
    EXPECT_EQ (command.channelName, "In 4");
    EXPECT_FLOAT_EQ (manager().findSourceByName ("Quad")->getChannelCalibrationOffset (3), -2.0f);

    command.channelIndex = 9;   // out of range: no channel name
    // The previous run left "In 4" here. It is emptied so that the position alone, 9 on a source
    // of four channels, has to fail.
    command.channelName = {};
    EXPECT_FALSE (command.execute());
}

namespace
{
/** Sources on devices named so, each with the channel "In 1" at device channel 0. */
class GainReports : public StartStopTest
{
protected:
    void addSources (const juce::StringArray& deviceNames)
    {
        // An assertion in a helper ends only the helper, so the test body would go on with the
        // sources added so far.
        for (const auto& name : deviceNames)
            ASSERT_TRUE (manager().addSource (makeSource (name, name)));
    }

    // Always reports a gain of 12 for channel 0. The full scale is a parameter so that a test can
    // pass 0, which execute refuses.
    bool report (const juce::String& name, float fullScale = 1679.0f)
    {
        CCommandGainReport command;
        command.set (name, 0, 12.0f, fullScale);
        return command.execute();
    }

    bool took (const juce::String& source) { return manager().findSourceByName (source)->isChannelGainReported (0); }
};
}

TEST_F (GainReports, TheClosestDeviceNameTakesTheReportIgnoringCase)
{
    // "Box Two" is added first and also contains "box", so taking the first name that contains the
    // text would pick the wrong source.
    addSources ({ "Box Two", "Box" });
    EXPECT_TRUE (report ("box"));
    EXPECT_TRUE (took ("Box"));
    EXPECT_FALSE (took ("Box Two"));
}

TEST_F (GainReports, ALongerNameTakesItWhenAlone)
{
    addSources ({ "My Box Unit" });
    // The refused report comes first, to show that it leaves the source unmarked before the same
    // name succeeds with a usable full scale.
    EXPECT_FALSE (report ("box", 0.0f));
    EXPECT_FALSE (took ("My Box Unit"));
    EXPECT_TRUE (report ("box"));
    EXPECT_TRUE (took ("My Box Unit"));
}

TEST_F (GainReports, IgnoredSourcesAndStrangersTakeNothing)
{
    addSources ({ "Box", "Rack Box" });
    // The ignored source would be the exact match. The report passes over it and goes to the
    // longer name, "Rack Box".
    manager().findSourceByName ("Box")->setIgnored (true);
    EXPECT_FALSE (report ("Stage"));
    EXPECT_TRUE (report ("BOX"));
    EXPECT_FALSE (took ("Box"));
    EXPECT_TRUE (took ("Rack Box"));
}

namespace
{
/** A destination the data manager does not know: device "Ghost Device", outputs 0 to 7. */
class GhostDestinations : public SignalGeneratorEngine::DataManager
{
public:
    int getSampleRate() override { return 48000; }
    int getBitDepth() override   { return 24; }
    juce::StringArray getDestinationNames2() override      { return { "Ghost" }; }
    juce::StringArray getDestinationDeviceNames() override { return { "Ghost Device" }; }
    bool findDestinationByDevice (int id, SignalGeneratorEngine::Destination& out) override
    {
        // The id is compared first, so an unknown id leaves the caller's structure untouched; a
        // known one shares the lookup by name.
        return id == ghostId && findDestinationByName2 ("Ghost", out);
    }
    bool findDestinationByName2 (const juce::String& name, SignalGeneratorEngine::Destination& out) override
    {
        if (name != "Ghost")
            return false;
        out.id = ghostId;
        out.name = "Ghost";
        out.deviceName = "Ghost Device";
        out.channelIndices = { 0, 1, 2, 3, 4, 5, 6, 7 };
        return true;
    }
    void setGeneratorRunning (bool) override {}

    static constexpr int ghostId = 4711;
};
}

TEST_F (MeasurementCommands, TheGeneratorsStateNamesChannelsByNumberWithoutADestination)
{
    auto* engine = SignalGeneratorEngine::getInstance();
    // The engine takes ownership of this data manager. The destination is known to the engine
    // only, so the command finds no channel names and falls back to numbers.
    engine->setDataManager (std::make_unique<GhostDestinations>());
    juce::BigInteger channels;
    // The bits set are channel indices, and the lower one is reported first: bit 3 gives "3" and
    // bit 7 gives "7".
    channels.setBit (3);
    channels.setBit (7);
    ASSERT_TRUE (engine->setOutput (GhostDestinations::ghostId, channels, nullptr));

    CCommandSignalGenerator command;
    command.queryState = true;
    EXPECT_TRUE (command.execute());
    EXPECT_EQ (command.firstChannelName, "3");
    EXPECT_EQ (command.secondChannelName, "7");
    EXPECT_EQ (command.destinationName, "Ghost Device");
    EXPECT_FALSE (command.running);
    EXPECT_FALSE (command.queryState);
    EXPECT_FALSE (command.execute());   // the flags were cleared

    // A level has to be above 0 and not above 1: 1.5 is too high, 0 and -0.5 are too low. The flag
    // is set before each call, because execute was just seen to clear one.
    for (const float refused : { 1.5f, 0.0f, -0.5f })
    {
        command.setLevel = true;
        command.level = refused;
        EXPECT_FALSE (command.execute()) << refused;
    }
    command.setLevel = true;
    command.level = 0.5f;
    EXPECT_TRUE (command.execute());
    float level = 0.0f;
    // Reading the level back from the engine shows that the command reached it and did not merely
    // answer true.
    EXPECT_TRUE (engine->getLevel (level));
    EXPECT_FLOAT_EQ (level, 0.5f);
    // The engine is a single shared instance, so it is deleted here to keep the ghost destination
    // out of later tests.
    SignalGeneratorEngine::deleteInstance();
}
