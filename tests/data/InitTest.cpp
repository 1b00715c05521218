/*
 * Checks how the one shared manager is created and what its analysis settings are before loading,
 * after loading from an empty store and after loading stored values. The table tests write a key
 * to the store, restart the manager and load, because the store outlives the manager and loading
 * is what turns the text into settings. Text that is missing or out of range gives a default or a
 * limit, depending on the key. The last tests check that two threads share one manager and that
 * asking for an existing one creates none.
 */
#include "DataManagerFixture.h"

#include <atomic>
#include <thread>

namespace vantor::test
{
namespace
{
class Init : public DataManagerTest {};

TEST_F (Init, AnEmptyConfigurationGivesTheDefaults)
{
    scan ({ deviceWithInputs ("Quad", 2, 2) });
    manager().init();

    const auto settings = manager().getAnalysisSettings();
    EXPECT_EQ (settings.sampleRate, 48000);
    EXPECT_EQ (settings.bitDepth, 24);
    EXPECT_FLOAT_EQ (settings.coherenceBlanking, 0.2f);
    EXPECT_EQ (settings.liveIRAveraging, 4);
    EXPECT_EQ (settings.liveIRFFTSize, 8192);
    // Size 1 is the multi-time-window setting, the default for transfer functions only; spectra
    // need a real length.
    EXPECT_EQ (settings.responseFFTSize, 1);
    EXPECT_EQ (settings.spectrumFFTSize, 16384);
    EXPECT_EQ (settings.delayTrackTether, 5.0f);
    EXPECT_EQ (settings.delayTrackSensitivity, 10);
    EXPECT_TRUE (settings.magAvgPolar);
    EXPECT_EQ (settings.magnitudeThreshold, -70.0f);
    EXPECT_EQ (settings.spectrumWindow, 6);
    EXPECT_EQ (settings.responseWindow, 6);
    EXPECT_EQ (settings.spectrumBandingIndex, 6);
    EXPECT_FALSE (settings.peakHoldEnabled);
    EXPECT_EQ (settings.peakHoldType, 2);
    EXPECT_EQ (settings.peakHoldTimeMs, 0);
    // The stored flag and the setting have opposite senses: a stored 1 uses averaged data, which
    // makes peakFromUnaveraged false.
    EXPECT_FALSE (settings.peakFromUnaveraged) << "\"PeakUseAvg\" reads 1 when missing";

    // Spectra are not averaged; transfer functions over one second (menu id 6).
    EXPECT_EQ (manager().getDefaultAveraging (true), 1);
    EXPECT_EQ (manager().getDefaultAveragingName (true), "");
    EXPECT_EQ (manager().getDefaultAveraging (false), 6);
    EXPECT_EQ (manager().getDefaultAveragingName (false), "1 Sec");

    // The format is stored and reaches every record.
    int storedRate = 0;
    // The fallback passed here is 0, so reading 48000 proves that init wrote the default rate to
    // the store and did not just keep it in memory.
    store().getInt ({ "Global" }, "SampleRate", storedRate, 0);
    EXPECT_EQ (storedRate, 48000);
    for (const auto& deviceName : manager().getSourceDeviceNames (true))
        EXPECT_EQ (manager().findSourceByDeviceName (deviceName)->getBitDepth(), 24) << deviceName;
    EXPECT_EQ (manager().findDestinationByDeviceName ("Scripted: Quad")->sampleRate, 48000);
}

TEST_F (Init, ANewManagerHoldsItsInitialValues)
{
    const auto settings = manager().getAnalysisSettings();
    EXPECT_EQ (settings.sampleRate, 0);
    EXPECT_EQ (settings.bitDepth, 0);
    EXPECT_FLOAT_EQ (settings.coherenceBlanking, 0.15f);
    EXPECT_EQ (settings.liveIRAveraging, 2);
    EXPECT_TRUE (settings.peakFromUnaveraged);
    EXPECT_EQ (manager().getDefaultAveraging (false), 1);
    EXPECT_EQ (manager().getDefaultAveragingName (false), "");
    EXPECT_TRUE (manager().getSourceDeviceNames (true).isEmpty());
    EXPECT_TRUE (manager().getRunningMeasurementIds().isEmpty());
}

// One stored text and the condition the loaded settings must meet. The expectation is used only in
// the failure message.
struct StoredSetting
{
    const char* section;
    const char* key;
    const char* text;
    std::function<bool (const CDataMgr::AnalysisSettings&)> holds;
    const char* expectation;
};

TEST_F (Init, StoredSettingsAreReadWithTheirBounds)
{
    using S = CDataMgr::AnalysisSettings;
    // Keys treat bad values differently. CohBlank is clamped, so 1.5 gives 1 and -0.5 gives 0,
    // while MagThreshold outside -120 to 0 falls back to -70 and not to the nearer limit. A size
    // may be a number or a label, where "4k" is 4 * 1024 = 4096. "MTW" counts as a size for
    // transfer functions only; elsewhere it gives the default. Rows with one global value also
    // check that the other keeps its default.
    const StoredSetting cases[] = {
        { "SettingsResp", "CohBlank", "0.35", [] (const S& s) { return s.coherenceBlanking == 0.35f; }, "0.35" },
        { "SettingsResp", "CohBlank", "1.5", [] (const S& s) { return s.coherenceBlanking == 1.0f; }, "clamped to 1" },
        { "SettingsResp", "CohBlank", "-0.5", [] (const S& s) { return s.coherenceBlanking == 0.0f; }, "clamped to 0" },
        { "SettingsResp", "MagThreshold", "-90.00", [] (const S& s) { return s.magnitudeThreshold == -90.0f; }, "-90" },
        { "SettingsResp", "MagThreshold", "-130", [] (const S& s) { return s.magnitudeThreshold == -70.0f; }, "below -120 gives -70" },
        { "SettingsResp", "MagThreshold", "5", [] (const S& s) { return s.magnitudeThreshold == -70.0f; }, "above 0 gives -70" },
        { "SettingsResp", "MagAvgPolar", "0", [] (const S& s) { return ! s.magAvgPolar; }, "not polar" },
        { "SettingsResp", "LIRFFT", "4k", [] (const S& s) { return s.liveIRFFTSize == 4096; }, "a label" },
        { "SettingsResp", "LIRFFT", "32768", [] (const S& s) { return s.liveIRFFTSize == 32768; }, "a number" },
        { "SettingsResp", "LIRFFT", "MTW", [] (const S& s) { return s.liveIRFFTSize == 8192; }, "MTW gives 8192" },
        { "SettingsResp", "LIRFFT", "huge", [] (const S& s) { return s.liveIRFFTSize == 8192; }, "no size gives 8192" },
        { "SettingsResp", "LIRAvg", "-3", [] (const S& s) { return s.liveIRAveraging == 0; }, "negative gives 0" },
        { "SettingsResp", "LIRAvg", "16", [] (const S& s) { return s.liveIRAveraging == 16; }, "16" },
        { "SettingsResp", "FFT", "32k", [] (const S& s) { return s.responseFFTSize == 32768; }, "32k" },
        { "SettingsResp", "FFT", "300", [] (const S& s) { return s.responseFFTSize == 1; }, "no size gives MTW" },
        { "SettingsResp", "Window", "3", [] (const S& s) { return s.responseWindow == 6; }, "not read: Hann" },
        { "SettingsSpec", "Window", "2", [] (const S& s) { return s.spectrumWindow == 2; }, "2" },
        { "SettingsSpec", "Window", "10", [] (const S& s) { return s.spectrumWindow == 6; }, "outside 0..9 gives 6" },
        { "SettingsSpec", "FFT", "MTW", [] (const S& s) { return s.spectrumFFTSize == 16384; }, "MTW gives 16384" },
        { "SettingsSpec", "FFT", "64k", [] (const S& s) { return s.spectrumFFTSize == 65536; }, "64k" },
        { "SettingsSpec", "Scale", "4", [] (const S& s) { return s.spectrumBandingIndex == 4; }, "4" },
        { "SettingsSpec", "PeakHoldEnable", "1", [] (const S& s) { return s.peakHoldEnabled; }, "on" },
        { "SettingsSpec", "PeakHoldType", "1", [] (const S& s) { return s.peakHoldType == 1; }, "1" },
        { "SettingsSpec", "PeakUseAvg", "0", [] (const S& s) { return s.peakFromUnaveraged; }, "from unaveraged data" },
        { "SettingsSpec", "PeakHoldMS", "1500", [] (const S& s) { return s.peakHoldTimeMs == 1500; }, "1500" },
        { "DelaySettings", "DelayTrackSensitivity", "-1", [] (const S& s) { return s.delayTrackSensitivity == 10; }, "negative gives 10" },
        { "DelaySettings", "DelayTrackSensitivity", "25", [] (const S& s) { return s.delayTrackSensitivity == 25; }, "25" },
        { "DelaySettings", "DelayTrackTether", "0", [] (const S& s) { return s.delayTrackTether == 5.0f; }, "0 gives 5" },
        { "DelaySettings", "DelayTrackTether", "2.50", [] (const S& s) { return s.delayTrackTether == 2.5f; }, "2.5" },
        { "Global", "SampleRate", "96000", [] (const S& s) { return s.sampleRate == 96000 && s.bitDepth == 24; }, "96000 Hz" },
        { "Global", "BitDepth", "16", [] (const S& s) { return s.sampleRate == 48000 && s.bitDepth == 16; }, "16 bits" },
    };

    for (const auto& c : cases)
    {
        // The section is emptied before and after each row, so that every row is read with just
        // its own key set and leaves nothing for the next row or test.
        store().removePath ({ c.section });
        store().setValue ({ c.section }, c.key, c.text);
        // A new manager is needed for each row; otherwise a setting loaded for an earlier row
        // could hide that this one was not read.
        restartManager().loadAnalysisSettings();
        EXPECT_TRUE (c.holds (manager().getAnalysisSettings())) << c.section << " / " << c.key << " = " << c.text << ": " << c.expectation;
        store().removePath ({ c.section });
    }
}

TEST_F (Init, StoredAveragingMenuIdsGiveTheFactoryAveragings)
{
    struct Case { const char* section; bool spectrum; const char* menuId; int expectedMenuId; const char* expectedName; };
    // An id that the menu lacks, such as 19 or 0, gives 1, no averaging. For transfer functions
    // this differs from a missing key, which gives 6: a stored "0" does not bring back the
    // one-second default.
    const Case cases[] = {
        { "SettingsSpec", true, "2", 2, "2 FIFO" },
        { "SettingsSpec", true, "8", 8, "3 Sec" },
        { "SettingsSpec", true, "1", 1, "" },
        { "SettingsSpec", true, "19", 1, "" },
        { "SettingsResp", false, "1", 1, "" },
        { "SettingsResp", false, "0", 1, "" },
        { "SettingsResp", false, "3", 3, "4 FIFO" },
    };

    for (const auto& c : cases)
    {
        store().setValue ({ c.section }, "Avg", c.menuId);
        restartManager().loadAnalysisSettings();
        EXPECT_EQ (manager().getDefaultAveraging (c.spectrum), c.expectedMenuId) << c.section << " " << c.menuId;
        EXPECT_EQ (manager().getDefaultAveragingName (c.spectrum), c.expectedName) << c.section << " " << c.menuId;
        store().removePath ({ c.section });
    }
}

TEST_F (Init, TwoThreadsAskingAtOnceGetOneManager)
{
    // Whether the two calls really overlap depends on the scheduler, so the attempt is repeated to
    // make a double creation likely to show.
    for (int round = 0; round < 50; ++round)
    {
        // Each round has to start without a manager, or both threads would merely find the one
        // from the round before.
        CDataMgr::deleteInstance();
        std::atomic<bool> go { false };
        CDataMgr* seen[2] = {};
        auto ask = [&go, &seen] (int slot)
        {
            // Both threads wait here until the flag is set, so that the time taken to start a
            // thread does not keep the calls apart.
            while (! go.load())
                std::this_thread::yield();
            // Each thread writes its own slot, and the slots are read only after both joins, so
            // they need no lock.
            seen[slot] = CDataMgr::getInstance();
        };

        std::thread first (ask, 0), second (ask, 1);
        go = true;
        first.join();
        second.join();

        ASSERT_NE (seen[0], nullptr);
        ASSERT_EQ (seen[0], seen[1]) << "round " << round;
        EXPECT_EQ (CDataMgr::getInstanceIfExists(), seen[0]);
    }
}

TEST_F (Init, NothingIsMadeByAskingWhetherAManagerExists)
{
    CDataMgr::deleteInstance();
    // Asked twice on purpose: if the first call created a manager as a side effect, the second
    // would return it.
    EXPECT_EQ (CDataMgr::getInstanceIfExists(), nullptr);
    EXPECT_EQ (CDataMgr::getInstanceIfExists(), nullptr);
}
}
}
