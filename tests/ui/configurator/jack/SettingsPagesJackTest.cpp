// Both settings pages side by side in one window over a spectrum and a transfer function that
// run on the JACK server's dummy device, used only with the mouse and the keyboard: the global
// spectrum FFT size, a use-global tick, delays and names confirmed with Return. The running
// measurements and the configuration keep what was typed.

#include "JackDataManagerFixture.h"
#include "SettingsPagesWindow.h"

#include "traces/WeightingCurveLibrary.h"
#include "ui/configurator/CConfigResponse.h"
#include "ui/configurator/CConfigSpectrum.h"

using namespace vantor::test;

namespace
{
// Set-up only prepares the measurements. The pages, window and driver are made in the test body
// and held here, so that TearDown can release them even when an assertion ends the test early.
class SettingsPagesOnJack : public JackDataManagerFixture
{
protected:
    void SetUp() override
    {
        JackDataManagerFixture::SetUp();
        // A skip raised in the base set-up only returns from that function, so it has to be asked
        // for here. Otherwise the lines below would run without a prepared data manager.
        if (IsSkipped())
            return;
        if (! canDriveDisplay())
            GTEST_SKIP() << "needs the display and xdotool that scripts/test.sh provides";
        const auto channels = manager().getSourceChannelNames ("system");
        // Two channels are the minimum: "Vox" uses channels[0], while "PA" uses channels[1]
        // together with channels[0].
        ASSERT_GE (channels.size(), 2);
        manager().findSourceByName ("system")->setIgnored (false);
        ASSERT_TRUE (manager().createMeasurement ("Tab", CMeasurement::spectrum, 16384, "Vox", "system", channels[0], {}, {}));
        ASSERT_TRUE (manager().createMeasurement ("Tab", CMeasurement::transferFunction, 16384, "PA", "system", channels[1],
                                                  "system", channels[0]));
        // startMeasurement answers with a text, and an empty one means success. A failure
        // therefore prints its reason along with the measurement's name.
        for (const auto* name : { "Vox", "PA" })
            ASSERT_EQ (manager().startMeasurement (idOf (name)), "") << name;
    }

    void TearDown() override
    {
        // The order runs from user to used: the driver was built on the window, and the window was
        // given plain pointers to the pages. GoogleTest calls TearDown after a skipped set-up too,
        // where resetting the empty pointers does nothing.
        driver.reset();
        window.reset();
        spectrum.reset();
        response.reset();
        WeightingCurveLibrary::setInstance (nullptr);
        JackDataManagerFixture::TearDown();
    }

    // The result of the lookup is used unchecked, so the name must be the current one. Once "PA"
    // has been renamed, only "PA Left" may be passed here or to live().
    juce::String idOf (const juce::String& name) { return group->findMeasurementByName (name)->getId(); }
    CMeasurementLive& live (const juce::String& name) { return *dynamic_cast<CMeasurementLive*> (group->findMeasurementByName (name)); }

    template <typename Type = juce::Component>
    Type* control (juce::Component& page, const juce::String& name) { return findNamed<Type> (page, name); }

    std::unique_ptr<CConfigSpectrum> spectrum;
    std::unique_ptr<CConfigResponse> response;
    std::unique_ptr<SettingsPagesWindow> window;
    std::unique_ptr<XDriver> driver;
    ReloadingHost host;
    const juce::File artefacts { VANTOR_ARTEFACTS_DIR };
};
}

TEST_F (SettingsPagesOnJack, WhatIsTypedAndTickedReachesTheRunningMeasurements)
{
    spectrum = std::make_unique<CConfigSpectrum> ("Tab", idOf ("Vox"));
    response = std::make_unique<CConfigResponse> ("Tab", idOf ("PA"));
    spectrum->setSettingsListener (&host);
    response->setSettingsListener (&host);
    // Both pages are read anew, whichever of them the change came from. The typed values checked
    // at the end have to survive these refreshes.
    host.reload = [this]
    {
        spectrum->refresh();
        spectrum->refreshDeviceList();
        spectrum->refreshChannelList();
        response->refresh();
        response->refreshDeviceLists();
    };
    // The window gets raw pointers only; the fixture's members go on owning both pages.
    window = std::make_unique<SettingsPagesWindow> (std::vector<juce::Component*> { spectrum.get(), response.get() });
    driver = std::make_unique<XDriver> (*window);
    ASSERT_TRUE (driver->focus());
    EXPECT_EQ (control<juce::ComboBox> (*spectrum, "CboDevice")->getText(), "system");

    // The global spectrum FFT size, one down from 16k with the arrow key; the running spectrum
    // follows it.
    auto& globalFFT = spectrum->getGlobalPanel().getFFTBox();
    ASSERT_EQ (globalFFT.getText(), "16k");
    // The condition asks the data manager and not the box, so a selection that merely changed on
    // screen is not enough.
    ASSERT_TRUE (SettingsPagesInput::moveSelection (*driver, globalFFT, "Down",
                                                    [] { return manager().getAnalysisSettings().spectrumFFTSize == 8192; }));
    juce::String stored;
    ConfigStore::getInstance()->getValue ({ "SettingsSpec" }, "FFT", stored, {});
    EXPECT_EQ (stored, "8192");
    EXPECT_EQ (live ("Vox").getFFTSize(), 8192);

    // Averaging of its own (the next choice), then the global one again with "Use Global".
    auto& useGlobal = *control<juce::Button> (*response, "ChkAvg");
    auto& averaging = *control<juce::ComboBox> (*response, "CboAvg");
    const int globalAveraging = manager().getDefaultAveraging (false);
    ASSERT_TRUE (SettingsPagesInput::clickToggle (*driver, useGlobal, false));
    // Both halves are needed. The box and the measurement could already agree on the global value
    // before the key press, and a box that moved alone would not show that the measurement
    // followed.
    ASSERT_TRUE (SettingsPagesInput::moveSelection (*driver, averaging, "Down", [&]
    {
        return averaging.getSelectedId() != globalAveraging && live ("PA").getAveragingMenuId() == averaging.getSelectedId();
    }));
    ASSERT_TRUE (SettingsPagesInput::clickToggle (*driver, useGlobal, true));
    EXPECT_TRUE (live ("PA").followsGlobal (CMeasurement::followsAveraging));
    EXPECT_EQ (live ("PA").getAveragingMenuId(), manager().getDefaultAveraging (false));

    // The delay reaches the running module; the names take effect at once.
    ASSERT_TRUE (SettingsPagesInput::typeInto (*driver, *control<juce::TextEditor> (*response, "TxtDelay"), "1.5", "Return"));
    // The value 1.5 has an exact float representation, so a plain comparison can end the wait.
    ASSERT_TRUE (runMessageLoopUntil ([this] { return live ("PA").getDelay() == 1.5f; }));
    ASSERT_TRUE (SettingsPagesInput::typeInto (*driver, *control<juce::TextEditor> (*response, "TxtName"), "PA Left", "Return"));
    ASSERT_TRUE (runMessageLoopUntil ([this] { return group->findMeasurementByName ("PA Left") != nullptr; }));
    ASSERT_TRUE (SettingsPagesInput::typeInto (*driver, *control<juce::TextEditor> (*spectrum, "TxtName"), "Lead Vox", "Return"));
    ASSERT_TRUE (runMessageLoopUntil ([this] { return group->findMeasurementByName ("Lead Vox") != nullptr; }));
    // The other page's name was confirmed in between, yet this page still shows its own entries.
    // The delay typed as "1.5" reads back with two decimals, "1.50".
    EXPECT_EQ (control<juce::TextEditor> (*response, "TxtName")->getText(), "PA Left");
    EXPECT_EQ (control<juce::TextEditor> (*response, "TxtDelay")->getText(), "1.50");
    EXPECT_TRUE (live ("PA Left").isRunning());
    EXPECT_EQ (host.changes, 3);
    driver->screenshot (artefacts, "settingsPagesOnJack");
}
