// The impulse control panel where the program puts it: in the impulse view of a real main
// window, with the window's tabs and a transfer function on the generator's loopback, chosen
// with real clicks and keys.

#include "MainWindowFixture.h"

#include "audio/GlobalSignalGeneratorModel.h"

#include "ui/controlbar/panels/CCtrlPanelIR.h"
#include "ui/controlbar/panels/CMeasurementCtrlIR.h"
#include "ui/controlbar/panels/CViewCtrl.h"
#include "ui/widgets/ComponentLookup.h"

using vantor::test::MainWindowFixture;
using vantor::test::findNamed;
using vantor::test::runMessageLoopUntil;

class ImpulsePanelInWindow : public MainWindowFixture
{
protected:
    void TearDown() override
    {
        // The window first, whose generator blocks listen to the model; then the model, which
        // listens to the generator engine that the base's tear-down deletes.
        driver.reset();
        mainWindow.reset();
        generatorModel.reset();
        MainWindowFixture::TearDown();
    }

    std::unique_ptr<GlobalSignalGeneratorModel> generatorModel;
};

TEST_F (ImpulsePanelInWindow, TheImpulseViewsPanelOffersTheTabsPairAndKeepsTheUsersChoices)
{
    ASSERT_TRUE (manager().createMeasurement ("Tab", 1, 16384, "Pair", generatorSource, loopbackChannel, generatorSource, loopbackChannel));
    auto& main = openMainWindow();
    auto* impulse = main.getImpulseView();
    auto* panel = dynamic_cast<CCtrlPanelIR*> (impulse->getControlPanel());
    ASSERT_NE (panel, nullptr);

    auto* impulseButton = findChildByName (&main.getLiveView()->getControlBar().getViewControl(), CViewCtrl::impulseButtonName);
    ASSERT_NE (impulseButton, nullptr);
    ASSERT_TRUE (driver->clickUntil (*impulseButton, [&] { return impulse->getParentComponent() == &main; }));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return panel->isShowing() && panel->getStatusText() == "Ready"; }));

    // The panel stands above the generator block at the right edge, on the window's tab and
    // its transfer function.
    EXPECT_EQ (panel->getX(), impulse->getWidth() - 196);
    EXPECT_EQ (panel->getWidth(), CCtrlPanelIR::panelWidth);
    auto& tabs = *findNamed<juce::ComboBox> (*panel, "CboGroup");
    auto& pairs = *findNamed<juce::ComboBox> (*panel, "CboMeas");
    EXPECT_EQ (tabs.getText(), "Tab");
    EXPECT_EQ (pairs.getText(), "Pair");
    EXPECT_EQ (panel->getRow().getMeasurementName(), "Pair");

    // "64k" is two above "16k", "4" two below "None": picked in the real lists with keys.
    auto choose = [&] (juce::ComboBox& box, const char* key, int id) {
        if (! driver->click (box) || ! runMessageLoopUntil ([] { return vantor::test::isTopModalShowing(); }))
            return false;
        return driver->key (key) && driver->key (key) && driver->key ("Return")
               && runMessageLoopUntil ([&] { return box.getSelectedId() == id; });
    };
    ASSERT_TRUE (choose (*findNamed<juce::ComboBox> (*panel, "CboFFT"), "Up", 65536));
    ASSERT_TRUE (choose (*findNamed<juce::ComboBox> (*panel, "CboAvg"), "Down", 4));
    int fft = 0, averages = 0;
    ConfigStore::getInstance()->getInt ({ "IRAnalysis" }, "FFT", fft, 0);
    ConfigStore::getInstance()->getInt ({ "IRAnalysis" }, "Avg", averages, 0);
    EXPECT_EQ (fft, 65536);
    EXPECT_EQ (averages, 4);
    EXPECT_EQ (impulse->getImpulseLength(), 65536);

    // The status line says "Ready" on the screen.
    auto& status = *findNamed<juce::Label> (*panel, "Status");
    const auto shot = screenshot ("impulsePanelInWindow");
    const auto area = mainWindow->getLocalArea (&status, status.getLocalBounds());
    int bright = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            bright += shot.getPixelAt (x, y).getBrightness() > 0.5f ? 1 : 0;
    EXPECT_GT (bright, 20);
}

TEST_F (ImpulsePanelInWindow, TheImpulseViewsGeneratorBlockShowsTheWindowsGenerator)
{
    generatorModel = GlobalSignalGeneratorModel::create();
    auto& main = openMainWindow();
    main.setModel (generatorModel.get());
    auto& live = main.getLiveView()->getControlBar();
    auto& impulse = main.getImpulseView()->getGeneratorControl();

    auto* impulseButton = findChildByName (&live.getViewControl(), CViewCtrl::impulseButtonName);
    ASSERT_NE (impulseButton, nullptr);
    ASSERT_TRUE (driver->clickUntil (*impulseButton, [&] { return impulse.isShowing(); }));

    // The signal and level the live view's block shows, not an empty list at the level's floor.
    EXPECT_EQ (impulse.getTypeCombo().getText(), generatorModel->getName());
    EXPECT_EQ (impulse.getLevelLabel().getText(), juce::String (juce::roundToInt (generatorModel->getLevel())) + " dB");
}
