// Both settings pages side by side in one window, used only with the mouse and the keyboard:
// the global spectrum FFT size, a use-global tick, delays and names typed and confirmed with
// Return; the data manager and the configuration keep what was typed.

#include "SettingsPageFixture.h"

#include "ui/configurator/CConfigResponse.h"

namespace vantor::test
{
namespace
{
class SettingsPagesEndToEnd : public SettingsPageTest
{
};

TEST_F (SettingsPagesEndToEnd, WhatIsTypedAndTickedReachesTheDataManager)
{
    auto& spectrum = showPage<CConfigSpectrum> ("Snare");
    auto& response = showPage<CConfigResponse> ("Main");
    // The host reloads what it shows.
    host.reload = [&spectrum, &response]
    {
        spectrum.refresh();
        spectrum.refreshDeviceList();
        spectrum.refreshChannelList();
        response.refresh();
        response.refreshDeviceLists();
    };

    // The global spectrum FFT size, one down from 16k with the arrow key.
    auto& globalFFT = spectrum.getGlobalPanel().getFFTBox();
    ASSERT_EQ (globalFFT.getText(), "16k");
    ASSERT_TRUE (moveSelection (globalFFT, "Down", [this] { return manager().getAnalysisSettings().spectrumFFTSize == 8192; }));
    EXPECT_EQ (globalFFT.getText(), "8k");
    juce::String stored;
    store().getValue ({ "SettingsSpec" }, "FFT", stored, {});
    EXPECT_EQ (stored, "8192");

    // Averaging of its own ("2 FIFO"), then the global one again with "Use Global".
    auto& snare = liveMember ("Snare");
    auto& useGlobal = *control<juce::Button> (spectrum, "ChkAvg");
    auto& averaging = *control<juce::ComboBox> (spectrum, "CboAvg");
    ASSERT_TRUE (clickToggle (useGlobal, false));
    ASSERT_TRUE (moveSelection (averaging, "Down", [&snare] { return snare.getAveragingMenuId() == 2; }));
    EXPECT_FALSE (snare.followsGlobal (CMeasurement::followsAveraging));
    ASSERT_TRUE (clickToggle (useGlobal, true));
    EXPECT_TRUE (snare.followsGlobal (CMeasurement::followsAveraging));
    EXPECT_EQ (snare.getAveragingMenuId(), manager().getDefaultAveraging (true));
    EXPECT_FALSE (averaging.isEnabled());

    // Delays with Return, on both pages.
    ASSERT_TRUE (typeInto (*control<juce::TextEditor> (response, "TxtDelay"), "1.5", "Return"));
    ASSERT_TRUE (runMessageLoopUntil ([this] { return liveMember ("Main").getDelay() == 1.5f; }));
    ASSERT_TRUE (typeInto (*control<juce::TextEditor> (spectrum, "TxtDelay"), "1.5", "Return"));
    ASSERT_TRUE (runMessageLoopUntil ([&snare] { return snare.getDelay() == 1.5f; }));
    EXPECT_EQ (control<juce::TextEditor> (spectrum, "TxtDelay")->getText(), "1.50");

    // New names with Return; the reload shows them.
    ASSERT_TRUE (typeInto (*control<juce::TextEditor> (response, "TxtName"), "Main PA", "Return"));
    ASSERT_TRUE (runMessageLoopUntil ([this] { return tab().findMeasurementByName ("Main PA") != nullptr; }));
    ASSERT_TRUE (typeInto (*control<juce::TextEditor> (spectrum, "TxtName"), "Snare Top", "Return"));
    ASSERT_TRUE (runMessageLoopUntil ([this] { return tab().findMeasurementByName ("Snare Top") != nullptr; }));
    EXPECT_EQ (control<juce::TextEditor> (response, "TxtName")->getText(), "Main PA");
    EXPECT_EQ (control<juce::TextEditor> (spectrum, "TxtName")->getText(), "Snare Top");
    EXPECT_EQ (liveMember ("Main PA").getDelay(), 1.5f);
    EXPECT_EQ (host.changes, 4);
    driver->screenshot (artefacts, "settingsPagesEndToEnd");
}
}
}
