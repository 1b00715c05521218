// The analysis settings of the data manager: what each setter stores, which configuration
// key it writes (two-decimal texts with a dot whatever the locale), which change messages it
// sends, and how far a change travels (tabs, following members, stored traces).

#include "DataManagerFixture.h"

#include "app/ChangeMessageHub.h"
#include "data/CMeasurementLive.h"
#include "dsp/CWeighting.h"
#include "dsp/IAverage.h"
#include "dsp/IBanding.h"
#include "dsp/ISmoothing.h"
#include "traces/CTraceResponse.h"
#include "traces/CTraceSpectrum.h"

#include <functional>
#include <optional>

using namespace vantor::test;

namespace
{
/** Every change message as "<kind>|<key>=<value>" (one per key). */
class AllMessages : public IChangeMessageListener
{
public:
    // Listens from construction to destruction, so a test creates it after its preparation to
    // record only the messages of the calls that follow.
    AllMessages()  { ChangeMessageHub::getInstance()->addListener (this); }
    ~AllMessages() override { ChangeMessageHub::getInstance()->removeListener (this); }

    // Flattens a message into texts: kind 0 with the key Meas and an empty value becomes
    // "0|Meas=". A message with two properties would add two texts, and one without properties
    // adds none, so it would go unnoticed here.
    void changeMessageReceived (const CChangeMsg& message) override
    {
        for (const auto& [key, value] : message.getProperties())
            texts.add (juce::String (message.getKind()) + "|" + key + "=" + value);
    }

    // In order of arrival; the table-driven test compares the whole list, so a surplus, lacking or
    // swapped message fails.
    juce::StringArray texts;
};

// Builds a curve of four points, the same for each name, so the tests tell curves apart by name
// alone. The count of 4 must match the length of both arrays.
std::unique_ptr<CWeighting> curveNamed (const juce::String& name)
{
    const float frequencies[] = { 20.0f, 200.0f, 2000.0f, 20000.0f };
    const double levels[] = { -3.0, 0.0, 1.0, -6.0 };
    auto curve = std::make_unique<CWeighting>();
    curve->setCurve (name, frequencies, levels, 4);
    return curve;
}

/** A tab "Tab" with a live spectrum S, live transfer functions T and U (each holding a
    trace), a stored spectrum trace and a stored transfer-function trace. Weighting curves
    are found by name among "Room" and "Quick Compare". */
class AnalysisSettings : public DataManagerTest
{
public:
    // Builds the same starting state for each test, since GoogleTest makes a new fixture object
    // every time. S begins at FFT size 16384, T and U at 1. The two stored traces are handed to
    // the manager directly and belong to no measurement of the tab.
    AnalysisSettings()
    {
        installCurves (manager());
        tab = manager().createGroup ("Vantor", "Tab", {});
        s = add (CMeasurement::spectrum, "S", std::make_shared<CTraceSpectrum> ("S trace", "S trace"));
        t = add (CMeasurement::transferFunction, "T", std::make_shared<CTraceResponse> ("T trace", "T trace"));
        u = add (CMeasurement::transferFunction, "U", std::make_shared<CTraceResponse> ("U trace", "U trace"));
        storedSpectrum = std::make_shared<CTraceSpectrum> ("Stored S", "Stored S");
        storedResponse = std::make_shared<CTraceResponse> ("Stored T", "Stored T");
        manager().addStoredTrace (false, storedSpectrum);
        manager().addStoredTrace (false, storedResponse);
    }

    // Adds a measurement of the given kind with one trace to the tab and returns its id. The id
    // and the raw pointer are taken before the move, because the unique_ptr is empty afterwards
    // while the object itself stays where it is.
    juce::String add (int kind, const juce::String& name, std::shared_ptr<ITrace> trace)
    {
        auto measurement = std::make_unique<CMeasurementLive> (kind, name, 1, 0, 1, 1);
        measurement->setId (manager().makeMeasurementId (kind));
        // These are the sizes the tab starts with for each family, 16384 for spectra and 1 for
        // transfer functions, so a following member begins in step with its tab.
        measurement->setFFTSize (kind == CMeasurement::spectrum ? 16384 : 1);
        const auto id = measurement->getId();
        auto* added = measurement.get();
        // EXPECT rather than ASSERT, since the ASSERT macros return without a value and cannot be
        // used in a function that returns an id.
        EXPECT_TRUE (tab->addMeasurement (std::move (measurement)));
        added->addTrace (std::move (trace));
        return id;
    }

    using DataManagerTest::manager;

    static void installCurves (CDataMgr& target)
    {
        target.setWeightingFinder ([] (const juce::String& name) -> std::unique_ptr<IWeighting>
        {
            // Each hit is a new curve that the caller owns. Other names, such as "Gone", give
            // null, as for a curve that the library has lost.
            return name == "Room" || name == "Quick Compare" ? curveNamed (name) : nullptr;
        });
    }

    /** The next run's data manager with the analysis settings read from the configuration. */
    CDataMgr& restartWithSettings()
    {
        // The finder goes in before the settings are loaded, because the configuration holds only
        // a weighting's name and the curve must be found by it. tab is not renewed, so live() and
        // memberTrace() still refer to the group of the manager before.
        auto& next = restartManager();
        installCurves (next);
        next.loadAnalysisSettings();
        return next;
    }

    // The id must belong to a live measurement of tab; the result of the cast is dereferenced
    // unchecked. The same goes for memberTrace(), which also needs a measurement whose first trace
    // is a CTraceResponse, so T or U but not S.
    CMeasurementLive& live (const juce::String& id) { return *dynamic_cast<CMeasurementLive*> (tab->findMeasurementById (id)); }
    CTraceResponse& memberTrace (const juce::String& id)  { return *dynamic_cast<CTraceResponse*> (live (id).getFirstTrace().get()); }
    CDataMgr::AnalysisSettings settings() { return manager().getAnalysisSettings(); }

    /** The stored text of a key; nullopt when the key is absent. */
    std::optional<juce::String> keyText (const char* section, const char* key)
    {
        // Absent and empty are different answers: clearing a weighting writes an empty text, while
        // a refused setter must leave the key as absent as it was.
        juce::String text;
        if (! store().getValue ({ section }, key, text, {}))
            return std::nullopt;
        return text;
    }

    /** The text with {S}, {T}, {U} and {Tab} replaced by the ids. */
    juce::String expand (juce::String text) const
    {
        // Ids are made at run time, so the static table of cases can only hold placeholders; {T}
        // in "0|Meas={T}" becomes the id of T.
        return text.replace ("{S}", s).replace ("{T}", t).replace ("{U}", u).replace ("{Tab}", tab->getIdString());
    }

    MeasurementGroup* tab = nullptr;
    juce::String s, t, u;
    std::shared_ptr<CTraceSpectrum> storedSpectrum;
    std::shared_ptr<CTraceResponse> storedResponse;
};

//==============================================================================
struct Key
{
    const char* section;
    const char* key;
    const char* text;   // for a key that must stay as it was: unused
};

// One row of the table: a preparation, one call, and what must have followed from it. An empty
// prepare or check is skipped, but an empty messages list is a demand: the call must announce
// nothing.
struct SettingCase
{
    // Becomes part of the test name, so it must be unique and hold only letters and digits.
    const char* name;
    /** Optional preparation, done before the key and message records start. */
    std::function<void (AnalysisSettings&)> prepare;
    /** The call under test; its answer (true for setters without one). */
    std::function<bool (AnalysisSettings&)> act;
    bool result;
    std::vector<Key> written;
    std::vector<Key> unchanged;
    std::vector<const char*> messages;   // "<kind>|<key>=<value>", ids as {S}, {T}, {U}, {Tab}
    std::function<void (AnalysisSettings&)> check;
};

// GoogleTest prints a parameter through this operator; without it a case would appear as a dump of
// raw bytes.
std::ostream& operator<< (std::ostream& out, const SettingCase& c) { return out << c.name; }

constexpr const char* spectrumSection = "SettingsSpec";
constexpr const char* responseSection = "SettingsResp";
constexpr const char* delay = "DelaySettings";

const std::vector<SettingCase>& settingCases()
{
    static const std::vector<SettingCase> cases {
        { "MultiTimeWindowIsRefusedForAllSpectra", {},
          [] (AnalysisSettings& f) { return f.manager().setFFTSize (1, "AllSpectrum"); },
          false, {}, { { spectrumSection, "FFT", "" } }, {},
          [] (AnalysisSettings& f)
          {
              // The refusal leaves nothing half done: the setting, the tab and the member all keep
              // 16384.
              EXPECT_EQ (f.settings().spectrumFFTSize, 16384);
              EXPECT_EQ (f.tab->getFFTSize (0), 16384);
              EXPECT_EQ (f.live (f.s).getFFTSize(), 16384);
          } },

        { "MultiTimeWindowIsRefusedForASpectrum", {},
          [] (AnalysisSettings& f) { return f.manager().setFFTSize (1, f.s); },
          false, {}, { { spectrumSection, "FFT", "" } }, {},
          [] (AnalysisSettings& f)
          {
              EXPECT_EQ (f.live (f.s).getFFTSize(), 16384);
              EXPECT_TRUE (f.live (f.s).followsGlobal (CMeasurement::followsFFTSize));
          } },

        { "MultiTimeWindowForOneTransferFunctionDetachesIt",
          [] (AnalysisSettings& f) { f.live (f.t).setFFTSize (4096); },
          [] (AnalysisSettings& f) { return f.manager().setFFTSize (1, f.t); },
          true, {}, { { responseSection, "FFT", "" } }, { "0|Meas=" },
          [] (AnalysisSettings& f)
          {
              // T had been given 4096, so the 1 must come from this call. A size for one transfer
              // function detaches that one only and is not written as the default.
              EXPECT_EQ (f.live (f.t).getFFTSize(), 1);
              EXPECT_FALSE (f.live (f.t).followsGlobal (CMeasurement::followsFFTSize));
              EXPECT_TRUE (f.live (f.u).followsGlobal (CMeasurement::followsFFTSize));
          } },

        { "KeywordsIgnoreCaseForBothFamilies",
          [] (AnalysisSettings& f) { f.live (f.u).setFollowsGlobal (CMeasurement::followsFFTSize, false); },
          [] (AnalysisSettings& f) { return f.manager().setFFTSize (8192, "allsessions"); },
          true, { { spectrumSection, "FFT", "8192" }, { responseSection, "FFT", "8192" } }, {}, { "0|Meas=", "0|Meas=" },
          [] (AnalysisSettings& f)
          {
              // One call writes both family keys and sends one message per family. U does not
              // follow the tab's size and stays at 1 while its tab goes to 8192.
              EXPECT_EQ (f.live (f.s).getFFTSize(), 8192);
              EXPECT_EQ (f.live (f.t).getFFTSize(), 8192);
              EXPECT_EQ (f.live (f.u).getFFTSize(), 1);   // keeps its own
              EXPECT_EQ (f.tab->getFFTSize (0), 8192);
              EXPECT_EQ (f.tab->getFFTSize (1), 8192);
          } },

        { "ResetAveragesTakesTheLowerCaseKeywordAsAnId", {},
          [] (AnalysisSettings& f) { return f.manager().resetAverages ("allsessions"); },
          false, {}, {}, {}, {} },

        { "RevertFFTSizeGoesBackToTheTab",
          [] (AnalysisSettings& f) { f.manager().setFFTSize (2048, f.t); },
          [] (AnalysisSettings& f) { f.manager().revertFFTSize (f.t); return true; },
          true, {}, { { responseSection, "FFT", "" } }, { "0|Meas=" },
          [] (AnalysisSettings& f)
          {
              // The preparation gave T its own 2048, which also detached it. The revert takes the
              // tab's 1 and sets the follow bit again, without touching the stored key.
              EXPECT_EQ (f.live (f.t).getFFTSize(), 1);
              EXPECT_TRUE (f.live (f.t).followsGlobal (CMeasurement::followsFFTSize));
          } },

        { "NoAveragingForAllSpectraWritesOne",
          [] (AnalysisSettings& f) { f.live (f.s).setAveraging (createAverage (2)); },
          [] (AnalysisSettings& f) { return f.manager().setAveraging (nullptr, "AllSpectrum"); },
          true, { { spectrumSection, "Avg", "1" } }, { { responseSection, "Avg", "" } }, { "0|Meas=" },
          [] (AnalysisSettings& f)
          {
              // Menu id 1 stands for no averaging, and a null average is written as "1", not as an
              // empty text or a removed key.
              EXPECT_EQ (f.live (f.s).getAveragingMenuId(), 1);
              EXPECT_EQ (f.manager().getDefaultAveraging (true), 1);
          } },

        { "AveragingForAllResponsesSkipsDetachedMembers",
          [] (AnalysisSettings& f) { f.manager().setAveraging (nullptr, f.u); },
          [] (AnalysisSettings& f) { auto eight = createAverage (2); return f.manager().setAveraging (eight.get(), "AllResponse"); },
          true, { { responseSection, "Avg", "4" } }, {}, { "0|Meas=" },
          [] (AnalysisSettings& f)
          {
              // createAverage takes other numbers than the menu: 2 gives menu id 4, and that id is
              // what the key holds. U was set to none by its own id before, so it is detached and
              // stays at 1.
              EXPECT_EQ (f.live (f.t).getAveragingMenuId(), 4);
              EXPECT_EQ (f.live (f.u).getAveragingMenuId(), 1);
              EXPECT_EQ (f.tab->getAveragingName (1), createAverage (2)->getName());
          } },

        { "AveragingForATabOrAllSessionsChangesNothing", {},
          [] (AnalysisSettings& f)
          {
              // Both calls must return false for the result to be false; a true from the first
              // would end the || and fail the case.
              auto eight = createAverage (2);
              return f.manager().setAveraging (eight.get(), f.tab->getIdString())
                  || f.manager().setAveraging (eight.get(), "AllSessions");
          },
          false, {}, { { spectrumSection, "Avg", "" }, { responseSection, "Avg", "" } }, {}, {} },

        { "RevertAveragingOfAnUnknownIdIsStillAnnounced", {},
          [] (AnalysisSettings& f) { f.manager().revertAveraging ("99:Spectrum"); return true; },
          true, {}, {}, { "0|Meas=" }, {} },

        { "SmoothingOfNeitherSideIsRefused", {},
          [] (AnalysisSettings& f) { auto third = createSmoothing (3); return f.manager().setSmoothing (third.get(), false, false, "AllResponse"); },
          false, {}, { { responseSection, "SmoothMag", "" }, { responseSection, "SmoothPhase", "" } }, {}, {} },

        { "MagnitudeSmoothingForAllResponses", {},
          [] (AnalysisSettings& f) { auto sixth = createSmoothing (4); return f.manager().setSmoothing (sixth.get(), true, false, "AllResponse"); },
          true, { { responseSection, "SmoothMag", "4" } }, { { responseSection, "SmoothPhase", "" } }, { "1|Smoothing=AllResponse" },
          [] (AnalysisSettings& f)
          {
              // Only the magnitude side changes; the phase side stays at menu id 1, which is no
              // smoothing. The menu id is 4 but the trace reports 6, and the stored transfer
              // function trace, which sits in no measurement of the tab, takes the new value too.
              EXPECT_EQ (f.live (f.t).getSmoothingMenuId (true), 4);
              EXPECT_EQ (f.live (f.t).getSmoothingMenuId (false), 1);
              EXPECT_EQ (f.storedResponse->getSmoothingValue (true), 6);
              EXPECT_EQ (f.storedResponse->getSmoothingValue (false), 0);
          } },

        { "PhaseSmoothingForOneTraceDetachesItsMeasurement", {},
          [] (AnalysisSettings& f) { auto third = createSmoothing (3); return f.manager().setSmoothing (third.get(), false, true, "T trace"); },
          true, {}, { { responseSection, "SmoothPhase", "" } }, { "1|Smoothing=T trace" },
          [] (AnalysisSettings& f)
          {
              // Addressed through its trace, the measurement T loses only the follow bit of the
              // side that was set.
              EXPECT_EQ (f.memberTrace (f.t).getSmoothingValue (false), 3);
              EXPECT_FALSE (f.live (f.t).followsGlobal (CMeasurement::followsPhaseSmoothing));
              EXPECT_TRUE (f.live (f.t).followsGlobal (CMeasurement::followsMagnitudeSmoothing));
          } },

        { "SmoothingOfASpectrumIsRefused", {},
          [] (AnalysisSettings& f) { auto third = createSmoothing (3); return f.manager().setSmoothing (third.get(), true, true, f.s); },
          false, {}, {}, {}, {} },

        { "WeightingForAllSessionsIsAnnouncedOnce", {},
          [] (AnalysisSettings& f) { auto room = curveNamed ("Room"); return f.manager().setWeighting (room.get(), "allSESSIONS"); },
          true, { { spectrumSection, "Weighting", "Room" }, { responseSection, "Weighting", "Room" } }, {}, { "1|Weighting=AllSessions" },
          [] (AnalysisSettings& f)
          {
              // Two keys are written but one message goes out, and it carries the keyword in its
              // fixed spelling although the call said "allSESSIONS".
              EXPECT_EQ (f.live (f.s).getWeightingName(), "Room");
              EXPECT_EQ (f.memberTrace (f.t).getWeightingName(), "Room");
              EXPECT_EQ (f.storedResponse->getWeightingName(), "");   // stored traces keep theirs
          } },

        { "NoWeightingWritesAnEmptyName",
          [] (AnalysisSettings& f) { auto room = curveNamed ("Room"); f.manager().setWeighting (room.get(), "AllResponse"); },
          [] (AnalysisSettings& f) { return f.manager().setWeighting (nullptr, "AllResponse"); },
          true, { { responseSection, "Weighting", "" } }, { { spectrumSection, "Weighting", "" } }, { "1|Weighting=AllResponse" },
          [] (AnalysisSettings& f) { EXPECT_EQ (f.manager().getDefaultWeightingName (false), "None"); } },

        { "WeightingForATabIsRefused", {},
          [] (AnalysisSettings& f) { auto room = curveNamed ("Room"); return f.manager().setWeighting (room.get(), f.tab->getIdString()); },
          false, {}, { { spectrumSection, "Weighting", "" } }, {}, {} },

        { "RevertWeightingFollowsTheTabAgain",
          [] (AnalysisSettings& f) { auto room = curveNamed ("Room"); f.manager().setWeighting (room.get(), f.u); },
          [] (AnalysisSettings& f) { f.manager().revertWeighting (f.u); return true; },
          true, {}, {}, { "0|Meas=" },
          [] (AnalysisSettings& f)
          {
              // U had "Room" of its own; the tab has no weighting, so following it again leaves an
              // empty name.
              EXPECT_EQ (f.live (f.u).getWeightingName(), "");
              EXPECT_TRUE (f.live (f.u).followsGlobal (CMeasurement::followsWeighting));
          } },

        { "ThresholdBelowTheRangeIsClamped", {},
          [] (AnalysisSettings& f) { return f.manager().setMagnitudeThreshold (-200.0f); },
          true, { { responseSection, "MagThreshold", "-120.00" } }, {}, {},
          [] (AnalysisSettings& f)
          {
              // The -200 is raised to the lower limit of -120 for the setting, the key and T
              // alike, so all three agree. A new threshold sends no message.
              EXPECT_EQ (f.settings().magnitudeThreshold, -120.0f);
              EXPECT_EQ (f.live (f.t).getMagnitudeThreshold(), -120.0f);
          } },

        { "ThresholdAboveTheRangeIsClamped", {},
          [] (AnalysisSettings& f) { return f.manager().setMagnitudeThreshold (5.0f); },
          true, { { responseSection, "MagThreshold", "0.00" } }, {}, {},
          [] (AnalysisSettings& f) { EXPECT_EQ (f.settings().magnitudeThreshold, 0.0f); } },

        { "CoherenceBlankingIsClampedAndAnnouncedClamped", {},
          [] (AnalysisSettings& f) { return f.manager().setCoherenceBlanking (1.5f); },
          true, { { responseSection, "CohBlank", "1.00" } }, {}, { "2|CohBlanking=1" },
          [] (AnalysisSettings& f)
          {
              // The 1.5 is cut to 1 and the message says 1 as well. Unlike a weighting, the
              // blanking also reaches the stored trace. The next case shows that rounding is for
              // the key only: 0.126 is written as 0.13 but announced in full.
              EXPECT_EQ (f.settings().coherenceBlanking, 1.0f);
              EXPECT_EQ (f.memberTrace (f.u).getCoherenceBlanking(), 1.0f);
              EXPECT_EQ (f.storedResponse->getCoherenceBlanking(), 1.0f);
          } },

        { "CoherenceBlankingKeepsTwoDecimals", {},
          [] (AnalysisSettings& f) { return f.manager().setCoherenceBlanking (0.126f); },
          true, { { responseSection, "CohBlank", "0.13" } }, {}, { "2|CohBlanking=0.126" }, {} },

        { "TetherOfZeroIsRefused", {},
          [] (AnalysisSettings& f) { return f.manager().setDelayTrackTether (0.0f); },
          false, {}, { { delay, "DelayTrackTether", "" } }, {},
          [] (AnalysisSettings& f) { EXPECT_EQ (f.settings().delayTrackTether, 5.0f); } },

        { "TetherReachesTheTransferFunctions", {},
          [] (AnalysisSettings& f) { return f.manager().setDelayTrackTether (2.5f); },
          true, { { delay, "DelayTrackTether", "2.50" } }, {}, {},
          [] (AnalysisSettings& f) { EXPECT_EQ (f.live (f.t).getDelayTrackTether(), 2.5f); } },

        { "SensitivityIsStoredWithoutBound", {},
          [] (AnalysisSettings& f) { return f.manager().setDelayTrackSensitivity (250); },
          true, { { delay, "DelayTrackSensitivity", "250" } }, {}, {},
          [] (AnalysisSettings& f) { EXPECT_EQ (f.live (f.u).getDelayTrackSensitivity(), 250); } },

        { "NegativePeakHoldTimeBecomesZero", {},
          [] (AnalysisSettings& f) { f.manager().setPeakHold (2, -5, true); return true; },
          true, { { spectrumSection, "PeakHoldMS", "0" }, { spectrumSection, "PeakUseAvg", "0" }, { spectrumSection, "PeakHoldType", "2" } }, {}, {},
          [] (AnalysisSettings& f)
          {
              // The type 2 is written although peak hold is off, and the spectrum has type 0 while
              // it is off. The PeakUseAvg key holds the inverse of the last argument: true, for
              // peaks from unaveraged data, is written as 0.
              EXPECT_EQ (f.settings().peakHoldTimeMs, 0);
              EXPECT_EQ (f.live (f.s).getPeakHoldType(), 0);   // peak hold is off
          } },

        { "PeakHoldOffWhileOffDoesNothing",
          [] (AnalysisSettings& f) { f.live (f.s).setPeakHoldOptions (3, 100, false); },
          [] (AnalysisSettings& f) { f.manager().setPeakHoldEnable (false); return true; },
          true, {}, { { spectrumSection, "PeakHoldEnable", "" } }, {},
          [] (AnalysisSettings& f) { EXPECT_EQ (f.live (f.s).getPeakHoldType(), 3); } },

        { "PeakHoldSwitchedOffHandsSpectraTypeZero",
          [] (AnalysisSettings& f) { f.manager().setPeakHold (3, 500, false); f.manager().setPeakHoldEnable (true); },
          [] (AnalysisSettings& f) { f.manager().setPeakHoldEnable (false); return true; },
          true, { { spectrumSection, "PeakHoldEnable", "0" } }, {}, {},
          [] (AnalysisSettings& f)
          {
              // Switching off is done by giving spectra type 0 in place of 3; the time of 500 ms
              // and the data source remain as they were set.
              EXPECT_EQ (f.live (f.s).getPeakHoldType(), 0);
              EXPECT_EQ (f.live (f.s).getPeakHoldTimeMs(), 500);
              EXPECT_FALSE (f.live (f.s).isPeakFromUnaveraged());
          } },

        { "PolarFlagLeavesDetachedTransferFunctions",
          [] (AnalysisSettings& f) { f.live (f.u).setFollowsGlobal (CMeasurement::followsMagAvgType, false); },
          [] (AnalysisSettings& f) { return f.manager().setMagAvgPolar (false, "AllResponse"); },
          true, { { responseSection, "MagAvgPolar", "0" } }, {}, { "0|Meas=" },
          [] (AnalysisSettings& f)
          {
              // The measurement's flag is the reverse of the setting, so T reports true once the
              // setting is false. U does not follow this setting and keeps its false.
              EXPECT_FALSE (f.settings().magAvgPolar);
              EXPECT_TRUE (f.live (f.t).isMagAvgPolar());    // the measurement keeps the non-polar flag
              EXPECT_FALSE (f.live (f.u).isMagAvgPolar());
          } },

        { "PolarFlagForOneTransferFunctionKeepsItsBit", {},
          [] (AnalysisSettings& f) { return f.manager().setMagAvgPolar (false, f.u); },
          true, {}, { { responseSection, "MagAvgPolar", "" } }, { "0|Meas=" },
          [] (AnalysisSettings& f)
          {
              // Unlike an FFT size, a polar flag given to one measurement does not detach it: the
              // value changes, the follow bit stays.
              EXPECT_TRUE (f.live (f.u).isMagAvgPolar());
              EXPECT_TRUE (f.live (f.u).followsGlobal (CMeasurement::followsMagAvgType));
          } },

        { "WindowForAllSessionsReachesEveryLiveMember",
          [] (AnalysisSettings& f) { f.live (f.t).setFollowsBits (0); },
          [] (AnalysisSettings& f) { return f.manager().setWindow (3, "AllSessions"); },
          true, { { spectrumSection, "Window", "3" }, { responseSection, "Window", "3" } }, {}, {},
          [] (AnalysisSettings& f)
          {
              // T was told to follow nothing, yet it takes the window, so the window type does not
              // depend on the follow bits.
              EXPECT_EQ (f.live (f.s).getWindowType(), 3);
              EXPECT_EQ (f.live (f.t).getWindowType(), 3);
          } },

        { "WindowOfAnUnknownTargetIsRefused", {},
          [] (AnalysisSettings& f) { return f.manager().setWindow (3, "Nowhere"); },
          false, {}, { { spectrumSection, "Window", "" }, { responseSection, "Window", "" } }, {}, {} },

        { "BandingBeforeTheChoicesExistKeepsTheGivenBanding", {},
          [] (AnalysisSettings& f) { return f.manager().setBandingScale (7, createBanding (5)); },
          true, { { spectrumSection, "Scale", "5" } }, {}, { "1|Meas=" },
          [] (AnalysisSettings& f)
          {
              // The index 7 and the banding 5 differ, which shows who keeps what: the settings
              // hold the index that was asked for, while the key and the spectrum take the index
              // of the banding itself. The stored spectrum trace is given the banding as well.
              EXPECT_EQ (f.settings().spectrumBandingIndex, 7);
              EXPECT_EQ (f.live (f.s).getBandingIndex(), 5);
              EXPECT_EQ (f.storedSpectrum->getBandingResolution(), 6);
          } },

        { "NoBandingWritesOne",
          [] (AnalysisSettings& f) { f.manager().setBandingScale (4, createBanding (4)); },
          [] (AnalysisSettings& f) { return f.manager().setBandingScale (1, nullptr); },
          true, { { spectrumSection, "Scale", "1" } }, {}, { "1|Meas=" },
          [] (AnalysisSettings& f)
          {
              // A null banding counts as index 1 for the key and the live spectrum, and the stored
              // trace loses the banding that the preparation gave it.
              EXPECT_EQ (f.live (f.s).getBandingIndex(), 1);
              EXPECT_FALSE (f.storedSpectrum->hasBanding());
          } },

        { "LiveImpulseResponseAveraging", {},
          [] (AnalysisSettings& f) { return f.manager().setLiveIRAveraging (3); },
          true, { { responseSection, "LIRAvg", "3" } }, {}, {},
          [] (AnalysisSettings& f) { EXPECT_EQ (f.settings().liveIRAveraging, 3); } },

        { "LiveImpulseResponseFFTSize", {},
          [] (AnalysisSettings& f) { return f.manager().setLiveIRFFTSize (16384); },
          true, { { responseSection, "LIRFFT", "16384" } }, {}, {},
          [] (AnalysisSettings& f) { EXPECT_EQ (f.settings().liveIRFFTSize, 16384); } },

        { "LiveImpulseResponseSwitchIsAnnouncedNotStored", {},
          [] (AnalysisSettings& f) { return f.manager().setLiveIREnabled (true); },
          true, {}, { { responseSection, "LIRAvg", "" } }, { "0|Meas=AllResponse" }, {} },

        { "DelayIsAnnouncedWithTheId", {},
          [] (AnalysisSettings& f) { return f.manager().setDelay (2.0f, f.t); },
          true, {}, {}, { "0|Meas={T}" },
          [] (AnalysisSettings& f) { EXPECT_EQ (f.live (f.t).getDelay(), 2.0f); } },

        { "DelayOfAnUnknownIdIsStillAnnounced", {},
          [] (AnalysisSettings& f) { return f.manager().setDelay (1.0f, "99:Response"); },
          false, {}, {}, { "0|Meas=99:Response" }, {} },

        { "DelayTrackingOfASpectrumIsRefusedQuietly", {},
          [] (AnalysisSettings& f) { return f.manager().setDelayTracking (true, f.s); },
          false, {}, {}, {}, {} },

        { "DelayTrackingOfATransferFunction", {},
          [] (AnalysisSettings& f) { return f.manager().setDelayTracking (true, f.u); },
          true, {}, {}, { "0|Meas={U}" },
          [] (AnalysisSettings& f) { EXPECT_TRUE (f.live (f.u).isDelayTracking()); } },
    };
    return cases;
}

/** Each case on a fresh data manager and configuration, once as the machine's locale has it
    and once under a locale with a decimal comma. */
class SettingCases : public AnalysisSettings,
                     public ::testing::WithParamInterface<std::tuple<SettingCase, bool>>
{
};

// Runs one case in a fixed order: locale, preparation, baseline of keys, recording, call, checks.
// Recording any earlier would count the keys and messages of the preparation as results of the
// call.
TEST_P (SettingCases, StoreWriteAndAnnounceAsSpecified)
{
    const auto& [c, decimalComma] = GetParam();
    // Held in an optional so that the locale changes only for the comma runs and lasts until the
    // test ends, through the writes and the checks.
    std::optional<ScopedDecimalCommaLocale> comma;
    if (decimalComma)
    {
        comma.emplace();
        if (! comma->isActive())
            GTEST_SKIP() << "no locale with a decimal comma on this machine";
    }

    if (c.prepare)
        c.prepare (*this);

    // Taken after prepare, so a key that the preparation wrote counts as the state to keep. An
    // absent key is remembered as nullopt and must still be absent later.
    std::vector<std::optional<juce::String>> before;
    for (const auto& k : c.unchanged)
        before.push_back (keyText (k.section, k.key));

    AllMessages messages;
    EXPECT_EQ (c.act (*this), c.result);

    // The text is compared, not a number, so a decimal comma as in "-120,00" would fail.
    for (const auto& k : c.written)
        EXPECT_EQ (keyText (k.section, k.key), std::optional<juce::String> (k.text)) << k.section << "/" << k.key;
    for (size_t i = 0; i < c.unchanged.size(); ++i)
        EXPECT_EQ (keyText (c.unchanged[i].section, c.unchanged[i].key), before[i]) << c.unchanged[i].section << "/" << c.unchanged[i].key;

    juce::StringArray expected;
    for (const auto* text : c.messages)
        expected.add (expand (text));
    EXPECT_EQ (messages.texts, expected);

    if (c.check)
        c.check (*this);
}

// Combine pairs each case with false and true, so a row runs twice, and the second run has
// _DecimalComma added to its name.
INSTANTIATE_TEST_SUITE_P (AnalysisSettings, SettingCases,
                          ::testing::Combine (::testing::ValuesIn (settingCases()), ::testing::Bool()),
                          [] (const auto& info)
                          {
                              return std::string (std::get<0> (info.param).name) + (std::get<1> (info.param) ? "_DecimalComma" : "");
                          });

//==============================================================================
TEST_F (AnalysisSettings, KeysWrittenAreReadBackAtTheNextStart)
{
    // The setters run on the first manager, and the values are then read from a second one that
    // loads them from the configuration. The fractions pass through two-decimal texts on the way,
    // which -42.5 and 7.25 survive exactly.
    auto sixth = createSmoothing (4);
    auto room = curveNamed ("Room");
    auto eight = createAverage (2);
    manager().setFFTSize (4096, "AllSpectrum");
    manager().setAveraging (eight.get(), "AllResponse");
    manager().setSmoothing (sixth.get(), true, true, "AllResponse");
    manager().setWeighting (room.get(), "AllSpectrum");
    manager().setMagnitudeThreshold (-42.5f);
    manager().setCoherenceBlanking (0.35f);
    manager().setDelayTrackTether (7.25f);
    manager().setMagAvgPolar (false, "AllResponse");
    manager().setPeakHold (1, 250, false);
    manager().setPeakHoldEnable (true);
    manager().setBandingScale (4, createBanding (4));

    auto& next = restartWithSettings();
    const auto loaded = next.getAnalysisSettings();
    EXPECT_EQ (loaded.spectrumFFTSize, 4096);
    EXPECT_EQ (next.getDefaultAveraging (false), 4);
    EXPECT_EQ (next.getDefaultSmoothing (true), 4);
    EXPECT_EQ (next.getDefaultSmoothing (false), 4);
    EXPECT_EQ (next.getDefaultWeightingName (true), "Room");
    EXPECT_EQ (loaded.magnitudeThreshold, -42.5f);
    // 0.35 has no exact float, so the value read back is allowed to differ by a few units in the
    // last place.
    EXPECT_FLOAT_EQ (loaded.coherenceBlanking, 0.35f);
    EXPECT_EQ (loaded.delayTrackTether, 7.25f);
    EXPECT_FALSE (loaded.magAvgPolar);
    EXPECT_TRUE (loaded.peakHoldEnabled);
    EXPECT_EQ (loaded.peakHoldType, 1);
    EXPECT_EQ (loaded.peakHoldTimeMs, 250);
    EXPECT_FALSE (loaded.peakFromUnaveraged);
    EXPECT_EQ (loaded.spectrumBandingIndex, 4);
}

TEST_F (AnalysisSettings, SettingsForOneTabStayInThatTab)
{
    // A second tab with its own transfer function V shows where a change stops: T in the first tab
    // and the default smoothing must not move.
    auto* other = manager().createGroup ("Vantor", "Other", {});
    auto moved = std::make_unique<CMeasurementLive> (CMeasurement::transferFunction, "V", 1, 0, 1, 1);
    moved->setId (manager().makeMeasurementId (1));
    const auto v = moved->getId();
    ASSERT_TRUE (other->addMeasurement (std::move (moved)));

    auto third = createSmoothing (3);
    AllMessages messages;
    EXPECT_TRUE (manager().setSmoothing (third.get(), true, false, other->getIdString()));
    EXPECT_EQ (messages.texts, juce::StringArray ("1|Smoothing=" + other->getIdString()));
    EXPECT_EQ (other->findMeasurementById (v)->getSmoothingMenuId (true), 3);
    EXPECT_EQ (live (t).getSmoothingMenuId (true), 1);
    EXPECT_EQ (manager().getDefaultSmoothing (true), 1);

    // A tab id is matched exactly; a member revert takes its own tab's value.
    EXPECT_FALSE (manager().setSmoothing (third.get(), true, false, other->getIdString().toLowerCase()));
    // V first gets no smoothing of its own, then reverts. The result is 3, the value of its tab,
    // and not the manager's default of 1.
    manager().setSmoothing (nullptr, true, false, v);
    manager().revertSmoothing (true, false, v);
    EXPECT_EQ (other->findMeasurementById (v)->getSmoothingMenuId (true), 3);
    EXPECT_EQ (manager().findGroupOfMeasurement (v.toUpperCase()), other);
    EXPECT_EQ (manager().findGroupOfTrace ("T trace"), tab);
    EXPECT_EQ (manager().findGroupOfTrace ("nothing"), nullptr);
    EXPECT_EQ (manager().findGroupByIdString (other->getIdString()), other);
}

TEST_F (AnalysisSettings, GroupSettersFindTheTabByName)
{
    // "tab" and "TAB" both find "Tab". A name that fits no tab returns false and sends nothing,
    // which is why just two messages are expected.
    AllMessages messages;
    EXPECT_TRUE (manager().setGroupAveraging ("tab", createAverage (1)));
    EXPECT_TRUE (manager().setGroupWeighting ("TAB", curveNamed ("Room")));
    EXPECT_FALSE (manager().setGroupAveraging ("Missing", createAverage (1)));
    EXPECT_FALSE (manager().setGroupWeighting ("Missing", curveNamed ("Room")));
    EXPECT_EQ (messages.texts, juce::StringArray ("0|Meas=", "1|Weighting="));
    EXPECT_EQ (live (s).getAveragingMenuId(), 3);
    EXPECT_EQ (live (s).getWeightingName(), "Room");
    // The group weighting reached the spectrum S but not the transfer function T of the same tab.
    EXPECT_EQ (live (t).getWeightingName(), "");
}

TEST_F (AnalysisSettings, ReloadedCurvesComeFromTheLibraryOrGo)
{
    auto room = curveNamed ("Room");
    auto gone = curveNamed ("Gone");
    // The weighting for all sessions does not reach stored traces, so the stored one gets its
    // "Room" by hand. U gets a curve that the finder does not know.
    manager().setWeighting (room.get(), "AllSessions");
    manager().setWeighting (gone.get(), u);
    storedResponse->setWeighting (curveNamed ("Room"));

    AllMessages messages;
    manager().reloadWeightingCurves();
    EXPECT_EQ (live (s).getWeightingName(), "Room");
    EXPECT_EQ (live (u).getWeightingName(), "");   // the library no longer has it
    // Losing its curve does not make U follow its tab again; otherwise it would pick up "Room"
    // here.
    EXPECT_FALSE (live (u).followsGlobal (CMeasurement::followsWeighting));
    EXPECT_EQ (storedResponse->getWeightingName(), "Room");
    EXPECT_EQ (manager().getDefaultWeightingName (false), "Room");
    EXPECT_TRUE (messages.texts.isEmpty());
}

TEST_F (AnalysisSettings, ANewRateAppliesTheRebuiltBandingEverywhere)
{
    // Index 5 is passed with a banding of index 6. Taking the banding off the stored trace next
    // means that only the new rate can put it back.
    manager().setBandingScale (5, createBanding (6));
    storedSpectrum->setBanding (nullptr);

    AllMessages messages;
    manager().setGlobalSampleRate (44100, 24);
    ASSERT_NE (manager().getBandingChoice (6), nullptr);
    EXPECT_EQ (manager().getBandingChoice (6)->getSampleRate(), 44100.0f);
    EXPECT_TRUE (messages.texts.contains ("1|Meas="));
    EXPECT_TRUE (storedSpectrum->hasBanding());
    EXPECT_EQ (live (s).getBandingIndex(), 6);
    EXPECT_EQ (manager().getAnalysisSettings().spectrumBandingIndex, 5);
    EXPECT_EQ (keyText (spectrumSection, "Scale"), std::optional<juce::String> ("6"));
}

//==============================================================================
// Quick Compare lays its curve over the transfer functions for this run only.
TEST_F (AnalysisSettings, QuickCompareNeverBecomesTheStoredWeighting)
{
    // "Room" is the user's curve throughout: it must stay in the key while the comparison is on
    // and return to the members when it goes off.
    auto room = curveNamed ("Room");
    ASSERT_TRUE (manager().setWeighting (room.get(), "AllResponse"));

    EXPECT_FALSE (manager().setQuickCompare (true));   // no curve yet
    EXPECT_FALSE (manager().setQuickCompareCurve (nullptr));
    EXPECT_TRUE (manager().setQuickCompareCurve (curveNamed ("Quick Compare")));
    AllMessages messages;
    EXPECT_TRUE (manager().setQuickCompare (true));
    EXPECT_TRUE (manager().isQuickCompareOn());
    EXPECT_EQ (messages.texts, juce::StringArray ("1|Weighting=AllResponse"));
    EXPECT_EQ (live (t).getWeightingName(), "Quick Compare");
    EXPECT_EQ (keyText (responseSection, "Weighting"), std::optional<juce::String> ("Room"));

    // A new capture while on is laid over at once; the curve to restore stays the user's.
    EXPECT_TRUE (manager().setQuickCompareCurve (curveNamed ("Quick Compare")));
    // Had the second capture replaced the curve to restore, T would end up with "Quick Compare"
    // here.
    EXPECT_TRUE (manager().setQuickCompare (false));
    EXPECT_FALSE (manager().isQuickCompareOn());
    EXPECT_EQ (live (t).getWeightingName(), "Room");
    EXPECT_EQ (manager().getDefaultWeightingName (false), "Room");

    // Off while off leaves the user's curve alone.
    EXPECT_TRUE (manager().setQuickCompare (false));
    EXPECT_EQ (live (u).getWeightingName(), "Room");

    // Quitting while the comparison is on keeps the user's curve for the next start.
    manager().setQuickCompare (true);
    auto& next = restartWithSettings();
    EXPECT_EQ (next.getDefaultWeightingName (false), "Room");
}

TEST_F (AnalysisSettings, QuickCompareWithTheGlobalCurvesNameKeepsNoCurve)
{
    // The user's curve has the same name as the comparison curve. It is then not kept as the one
    // to restore, and switching off leaves T without a weighting.
    auto same = curveNamed ("Quick Compare");
    manager().setWeighting (same.get(), "AllResponse");
    manager().setQuickCompareCurve (curveNamed ("Quick Compare"));
    EXPECT_TRUE (manager().setQuickCompare (true));
    EXPECT_TRUE (manager().setQuickCompare (false));
    EXPECT_EQ (live (t).getWeightingName(), "");
}
}
