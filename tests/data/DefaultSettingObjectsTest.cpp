/*
 * Checks how the smoothing and weighting defaults of CDataMgr follow from text in the settings
 * store. One test loads with nothing stored and expects neutral values; the other writes one key
 * at a time, restarts the manager, loads and reads a getter back. Both give the manager a small
 * curve finder before loading.
 */
#include "DataManagerFixture.h"

#include "dsp/CWeighting.h"

namespace vantor::test
{
namespace
{
class DefaultSettingObjects : public DataManagerTest
{
protected:
    /** A finder that knows only the built-in A and C curves. */
    static std::unique_ptr<IWeighting> builtIn (const juce::String& name)
    {
        // The match is exact, and a name such as "Nonesuch" gives null, for which the manager
        // reports "None".
        if (name == "A") return std::make_unique<CWeightingA>();
        if (name == "C") return std::make_unique<CWeightingC>();
        return nullptr;
    }
};

TEST_F (DefaultSettingObjects, WithoutStoredKeysThereIsNoSmoothingAndNoWeighting)
{
    manager().setWeightingFinder (builtIn);
    manager().loadAnalysisSettings();

    for (const bool magnitude : { true, false })
    {
        EXPECT_EQ (manager().getDefaultSmoothing (magnitude), 1) << magnitude;
        EXPECT_EQ (manager().getDefaultSmoothingName (magnitude), "") << magnitude;
    }
    for (const bool spectrum : { true, false })
        EXPECT_EQ (manager().getDefaultWeightingName (spectrum), "None") << spectrum;
}

TEST_F (DefaultSettingObjects, StoredMenuIdsAndCurveNamesGiveTheObjects)
{
    // The integer getter is wrapped in juce::String so that ids and names share one table. Id 3
    // reads as "1/3 Oct" and 7 as "1/48 Oct", while 9 falls back to 1, the id with an empty name.
    struct Case { const char* section; const char* key; const char* text; std::function<juce::String (CDataMgr&)> read; const char* expected; };
    const Case cases[] = {
        { "SettingsResp", "SmoothMag", "3", [] (CDataMgr& m) { return juce::String (m.getDefaultSmoothing (true)); }, "3" },
        { "SettingsResp", "SmoothMag", "3", [] (CDataMgr& m) { return m.getDefaultSmoothingName (true); }, "1/3 Oct" },
        { "SettingsResp", "SmoothPhase", "7", [] (CDataMgr& m) { return m.getDefaultSmoothingName (false); }, "1/48 Oct" },
        { "SettingsResp", "SmoothPhase", "7", [] (CDataMgr& m) { return m.getDefaultSmoothingName (true); }, "" },
        { "SettingsResp", "SmoothMag", "9", [] (CDataMgr& m) { return juce::String (m.getDefaultSmoothing (true)); }, "1" },
        { "SettingsResp", "Weighting", "C", [] (CDataMgr& m) { return m.getDefaultWeightingName (false); }, "C" },
        { "SettingsResp", "Weighting", "C", [] (CDataMgr& m) { return m.getDefaultWeightingName (true); }, "None" },
        { "SettingsSpec", "Weighting", "A", [] (CDataMgr& m) { return m.getDefaultWeightingName (true); }, "A" },
        { "SettingsSpec", "Weighting", "Nonesuch", [] (CDataMgr& m) { return m.getDefaultWeightingName (true); }, "None" },
    };

    for (const auto& c : cases)
    {
        store().setValue ({ c.section }, c.key, c.text);
        auto& fresh = restartManager();
        fresh.setWeightingFinder (builtIn);
        fresh.loadAnalysisSettings();
        EXPECT_EQ (c.read (fresh), c.expected) << c.section << " / " << c.key << " = " << c.text;
        // Without this, SmoothMag = 3 would still be stored when SmoothPhase is tested, and the
        // magnitude name expected to be empty would read "1/3 Oct".
        store().removePath ({ c.section });
    }
}
}
}
