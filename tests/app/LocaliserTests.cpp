/*
 * Checks how message texts are looked up by key and how alerts and questions reach the user. The
 * fixture gives the localiser a clock the test can move, a presenter that records instead of
 * opening boxes, and a small text file with two keys. A test then calls the localiser, advances
 * the time where repetition matters, and inspects the recorded texts and the stored close
 * functions. The last tests use a localiser of their own to check failed loads and the shipped
 * text file.
 */
#include "app/Localiser.h"

#include "TestSupport.h"

#include <vector>

namespace
{
/** Records what would have been shown; async boxes stay open until close() is called. */
struct RecordingPresenter : Localiser::Presenter
{
    // Points to lists that the fixture owns, because the presenter itself is handed over to the
    // localiser and out of the test's reach.
    std::vector<juce::String>* shown;
    std::vector<std::function<void()>>* pendingCloses;
    bool answer = true;

    RecordingPresenter (std::vector<juce::String>& s, std::vector<std::function<void()>>& p) : shown (&s), pendingCloses (&p) {}

    void showAlert (const juce::String& text) override { shown->push_back (text); }
    void showAlertAsync (const juce::String& text, std::function<void()> onClosed) override
    {
        shown->push_back (text);
        // The box counts as open until the test calls the stored function. It is kept even when
        // empty, so a test can also see that nothing was to happen on closing.
        pendingCloses->push_back (std::move (onClosed));
    }
    bool askYesNo (const juce::String& question) override { shown->push_back (question); return answer; }
    void askYesNoAsync (const juce::String& question, std::function<void (bool)> onAnswer) override
    {
        shown->push_back (question);
        // Unlike an alert, a question is answered inside the call, so its result can be checked on
        // the next line.
        onAnswer (answer);
    }
};

class LocaliserTest : public ::testing::Test
{
protected:
    LocaliserTest()
    {
        localiser.setClock ([this] { return now; });
        localiser.setPresenter (std::make_unique<RecordingPresenter> (shown, pendingCloses));
        fixture = juce::File::createTempFile (".xml");
        fixture.replaceWithText ("<Texts><Strings>"
                                 "<InvalidRTARange>  Range is wrong  </InvalidRTARange>"
                                 "<FailedSaveFile>Could not save.</FailedSaveFile>"
                                 "</Strings></Texts>");
        // EXPECT and not ASSERT, because ASSERT returns from the function, which a constructor
        // doesn't allow.
        EXPECT_TRUE (localiser.loadFile (fixture));
    }
    ~LocaliserTest() override { fixture.deleteFile(); }

    // The order of these members matters: the clock value and both lists come before the
    // localiser, so they are destroyed after it and the presenter's pointers and the clock's
    // captured this stay valid to the end.
    juce::int64 now = 1'000'000;
    std::vector<juce::String> shown;
    std::vector<std::function<void()>> pendingCloses;
    Localiser localiser;
    juce::File fixture;
};

// The blanks around the text come back untouched, so nothing on the way may trim them. Without a
// default an unknown key gives an empty string.
TEST_F (LocaliserTest, TextsByKeyIgnoreCaseAndKeepWhiteSpace)
{
    EXPECT_EQ (localiser.getText ("invalidrtarange", "d"), "  Range is wrong  ");
    EXPECT_EQ (localiser.getText ("Unknown", "fallback"), "fallback");
    EXPECT_EQ (localiser.getText ("Unknown"), "");
}

// The time counts from the last alert shown. In the third scenario the one at 1600 appears, being
// 1600 ms after the first; counted from the dropped one at 800 it would be too early. The fourth
// shows that only the latest alert is remembered: a different key in between lets the first appear
// again after 20 ms.
TEST_F (LocaliserTest, RepeatedAlertsWithinOneSecondShowOnce)
{
    struct Step { juce::int64 atMs; const char* key; bool expectShown; };
    const std::vector<std::vector<Step>> scenarios {
        { { 0, "FailedSaveFile", true }, { 500, "FailedSaveFile", false } },
        { { 0, "FailedSaveFile", true }, { 1500, "FailedSaveFile", true } },
        // A dropped alert does not renew the time.
        { { 0, "FailedSaveFile", true }, { 800, "FailedSaveFile", false }, { 1600, "FailedSaveFile", true } },
        { { 0, "FailedSaveFile", true }, { 10, "InvalidRTARange", true }, { 20, "FailedSaveFile", true } },
    };

    juce::int64 base = 0;
    for (const auto& scenario : scenarios)
    {
        // Puts 100 seconds between scenarios, so that the last alert of one can't suppress the
        // first of the next.
        base += 100'000;
        for (const auto& step : scenario)
        {
            now = base + step.atMs;
            const auto before = shown.size();
            localiser.showAlert (step.key);
            EXPECT_EQ (shown.size() > before, step.expectShown) << step.key << " at " << step.atMs;
        }
    }
}

// Callers carry on in the callback, so a dropped alert must still run it, or the work waiting for
// it would never go on. The first callback runs when its box closes, the second inside the call,
// which makes two in the end with one box shown.
TEST_F (LocaliserTest, DroppedAsyncAlertContinuesAtOnce)
{
    int continued = 0;
    localiser.showAlertAsync ("FailedSaveFile", [&] { ++continued; });
    EXPECT_EQ (continued, 0) << "shown: continues when closed";
    ASSERT_EQ (pendingCloses.size(), 1u);

    now += 200;
    localiser.showAlertAsync ("FailedSaveFile", [&] { ++continued; });
    EXPECT_EQ (continued, 1) << "dropped: continues at once";
    EXPECT_EQ (shown.size(), 1u);

    pendingCloses.front()();
    EXPECT_EQ (continued, 2);
}

TEST_F (LocaliserTest, PlainTextAlertsAndMissingKeys)
{
    // The final false marks the text as a literal; by default it is taken as a key, and an unknown
    // key shows the general alert text.
    localiser.showAlertAsync ("A literal message.", {}, false);
    now += 5000;
    localiser.showAlert ("NoSuchKey");
    ASSERT_EQ (shown.size(), 2u);
    EXPECT_EQ (shown[0], "A literal message.");
    EXPECT_EQ (shown[1], Localiser::alertDefault);
}

TEST_F (LocaliserTest, GainReporterWarningUsesItsKeyOrTheMissingFileText)
{
    localiser.showGainReporterNotReported();
    ASSERT_EQ (shown.size(), 1u);
    EXPECT_EQ (shown[0], Localiser::questionDefault);
    ASSERT_EQ (pendingCloses.size(), 1u);
    // The stored function is empty, and calling an empty std::function throws, so a presenter has
    // to test it before use.
    EXPECT_FALSE (pendingCloses[0]) << "closing the box does nothing";

    juce::TemporaryFile texts (".xml");
    texts.getFile().replaceWithText ("<Texts><Strings><GainReporterNotReported>No gain yet.</GainReporterNotReported></Strings></Texts>");
    ASSERT_TRUE (localiser.loadFile (texts.getFile()));
    now += 5000;
    localiser.showGainReporterNotReported();
    EXPECT_EQ (shown.back(), "No gain yet.");
}

// The clock stands still between the two questions, yet both are shown: a caller needs an answer
// each time. ConfigRestore isn't in the fixture's file, so its wording comes from a default made
// for that question, while an unknown key gets the general one.
TEST_F (LocaliserTest, QuestionsAreNeverDroppedAndHaveMeaningfulDefaults)
{
    EXPECT_TRUE (localiser.askYesNo ("ConfigRestore"));
    EXPECT_TRUE (localiser.askYesNo ("ConfigRestore"));
    ASSERT_EQ (shown.size(), 2u);
    EXPECT_TRUE (shown[0].startsWith ("Restore the default configuration?")) << shown[0];

    bool answered = false;
    localiser.askYesNoAsync ("NoSuchQuestion", [&] (bool yes) { answered = yes; });
    EXPECT_TRUE (answered);
    EXPECT_EQ (shown.back(), Localiser::questionDefault);
}

TEST (LocaliserFiles, MissingOrBrokenFilesFailToLoad)
{
    Localiser localiser;
    EXPECT_FALSE (localiser.loadFile (juce::File ("/nonexistent/localization.xml")));

    juce::TemporaryFile noStrings (".xml");
    // Well-formed, but without a Strings element, which counts as a failed load just like a
    // missing file.
    noStrings.getFile().replaceWithText ("<Texts><Other/></Texts>");
    EXPECT_FALSE (localiser.loadFile (noStrings.getFile()));
    EXPECT_EQ (localiser.getText ("InvalidRTARange", "d"), "d");
}

// The list is kept by hand, so a new key has to be added here as well as to the shipped file.
// getText without a default returns an empty string for a missing key, so an absent entry and an
// empty one both fail.
TEST (LocaliserFiles, ShippedFileHasATextForEveryKeyInUse)
{
    const char* keys[] = {
        "InvalidRTARange", "InvalidSpectroRange", "InvalidMagThreshold", "InvalidMagRange", "InvalidUnwrappedPhaseRange",
        "InvalidDelayTrackTether", "InvalidDelayTrackSensitivity", "InvalidIRSpectroFFT", "InvalidIRFreqDBRange",
        "InvalidIRSpectroRange", "InvalidZoomRange", "InvalidAudioFile", "InvalidSizePinkSweep", "InvalidChName",
        "InvalidDeviceName", "XferUniqueInput", "AvgTraceFail", "AvgTraceLoadFail", "InvalidTraceAvgSelection", "ImportFail",
        "ImportFileFail", "ConfigLoadFail", "ConfigOpFail", "MicCurveImportFail", "MicInvalidSensitivity", "MicInvalidName",
        "WeightingImportFail", "WeightingTraceExportFail", "WeightingInvalidName", "TargetCurveImportFail", "ViewInvalidName",
        "FailedLoadFile", "FailedSaveFile", "STICalibrationOffset", "STINoiseLevelsInvalid", "IRFailed", "IRFailedNoSamples",
        "IRFailedGeneratorOff", "IRFailedSilentReference", "IRFailedSilentMeasurement", "IRFailedReferenceFault",
        "IRFailedMeasurementFault", "IRRecordMax",
        "IRInvalidDelay", "FailedToStartDevice", "OtherAsioDeviceOpen", "SignalGeneratorMustBeRunning", "InvalidMTWSR",
        "ConfigRestore", "ConfigRecall", "ConfigDelete", "ConfigExistingName", "MicCurveDeletePrompt", "MicDeletePrompt",
        "MicNotSetPrompt", "DeviceClearPrompt", "RemoveDevicePrompt", "MTWSRWarning", "WillBeRemovedFromAvg", "Ref2GenWarning",
        "MultiDeviceXferWarning", "DeleteTraceFile", "DeleteTraceFolder", "DeleteTraceFilesAndFolders", "TraceRecapture",
        "TargetCurveDeletePrompt", "WeightingCurveDeletePrompt", "WeightingCurveReplacePrompt", "GainReporterNotReported",
        "DoKillOpenASIO",
    };

    Localiser localiser;
    ASSERT_TRUE (localiser.loadFile (juce::File (VANTOR_RESOURCES_DIR).getChildFile ("localization.xml")));
    for (const auto* key : keys)
        EXPECT_TRUE (localiser.getText (key).isNotEmpty()) << key;
}
}
