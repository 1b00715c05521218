// Calibrating a JACK input against a known level as a user would: the generator plays a sine
// of -12.5 dB peak into the input, the user clicks "Calibrate", waits, clicks "OK" and "OK";
// the channel then reads 94 dB for that level.

#include "ChangeRecorder.h"
#include "GeneratorSettings.h"
#include "JackDataManagerFixture.h"
#include "JackPorts.h"
#include "XDriver.h"

#include "app/Numbers.h"
#include "ui/audio/CCalibrationDlg.h"
#include "data/GeneratorDestinations.h"
#include "ui/widgets/CMeterCtrl.h"

using namespace vantor::test;

namespace
{
class CalibrationJack : public JackDataManagerFixture
{
protected:
    void TearDown() override
    {
        if (dialog != nullptr)
            delete dialog.getComponent();
        if (engine != nullptr)
            engine->turnOff();
        JackDataManagerFixture::TearDown();
    }

    juce::Component::SafePointer<CCalibrationDlg> dialog;
    SignalGeneratorEngine* engine = nullptr;
};
}

TEST_F (CalibrationJack, CalibratingAgainstTheSineMakesItsLevelRead94dB)
{
    if (! canDriveDisplay())
        GTEST_SKIP() << "needs the display and xdotool that scripts/test.sh provides";

    namespace Keys = ConfigKeys::SignalGenerator;
    storeGeneratorSettings ({ { Keys::type, "2" }, { Keys::level, "0" }, { Keys::level1, "-12.5" }, { Keys::freq1, "1000" } });
    auto* source = manager().findSourceByDeviceName ("JACK: system");
    ASSERT_NE (source, nullptr);
    source->setIgnored (false);   // the user's input: the dialog lists only sources in use
    const auto sourceName = source->getName();
    const auto channelName = source->getChannelName (0);

    engine = SignalGeneratorEngine::getInstance();
    engine->setDataManager (std::make_unique<GeneratorDestinations>());
    engine->loadFromSettings();
    ASSERT_TRUE (engine->turnOn());

    auto result = std::make_shared<int> (-1);
    showCalibrationDialog (nullptr, sourceName, channelName, [result] (int r) { *result = r; });
    dialog = dynamic_cast<CCalibrationDlg*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (dialog, nullptr);

    // The dialog opened the input: wire the generator's output to it and let the Slow meter settle.
    ASSERT_TRUE (runMessageLoopUntil ([] { return findOwnPort (":in_1").isNotEmpty() && findOwnPort (":out_1").isNotEmpty(); }, 10000));
    ASSERT_TRUE (loopOwnOutputToInput());
    ASSERT_TRUE (runMessageLoopUntil ([this] { return std::abs (dialog->getMeter().getLevel() + 15.5f) < 0.5f; }, 10000))
        << "meter at " << dialog->getMeter().getLevel() << "\n" << jackToolOutput ({ "jack_lsp", "-c" });

    ChangeRecorder changes;
    XDriver driver (*dialog);
    ASSERT_TRUE (driver.focus());
    ASSERT_TRUE (driver.click (*dialog->findControl ("Calibrate")));
    ASSERT_TRUE (runMessageLoopUntil ([this] { return dialog->getProgressDialog() != nullptr; }));
    juce::Component::SafePointer<CCalibrationProgressDlg> progress (dialog->getProgressDialog());
    ASSERT_TRUE (runMessageLoopUntil ([&] { return progress->getOkButton().isEnabled(); }, 10000));
    const auto levelText = progress->getLevelText();
    XDriver progressDriver (*progress);
    progressDriver.screenshot (juce::File (VANTOR_ARTEFACT_DIR), "CalibrationJackProgress");
    ASSERT_TRUE (progressDriver.focus());
    ASSERT_TRUE (progressDriver.click (progress->getOkButton()));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return progress == nullptr; }));

    driver.screenshot (juce::File (VANTOR_ARTEFACT_DIR), "CalibrationJackDone");
    ASSERT_TRUE (driver.focus());
    ASSERT_TRUE (driver.click (*dialog->findControl ("OK")));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return *result >= 0; }));
    EXPECT_EQ (*result, 1);

    // "Measured Level is: <level> dBFS RMS"
    const auto measured = vantor::Numbers::parseLeadingDouble (levelText.fromFirstOccurrenceOf ("is: ", false, false));
    EXPECT_NEAR (measured, -12.5 - 3.0103, 0.1);   // a sine's RMS is 3.01 dB below its peak
    const auto offset = manager().findSourceByName (sourceName)->getChannelCalibrationOffset (0);
    EXPECT_NEAR (offset, 94.0 - measured, 0.1);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return changes.withKey ("CalibrationOffset").size() > 0; }));
}

// Nothing reaches the input (the dummy server's capture is silent): its level is the digital
// floor. "Calibrate"
// offers no offset against it, says why, and the channel keeps the offset it had.
TEST_F (CalibrationJack, CalibratingASilentInputIsRefusedWithItsReasonAndKeepsTheStoredOffset)
{
    if (! canDriveDisplay())
        GTEST_SKIP() << "needs the display and xdotool that scripts/test.sh provides";

    auto* source = manager().findSourceByDeviceName ("JACK: system");
    ASSERT_NE (source, nullptr);
    source->setIgnored (false);
    const auto sourceName = source->getName();
    const auto channelName = source->getChannelName (0);
    ASSERT_TRUE (manager().setChannelCalibrationOffset (sourceName, channelName, false, 12.5f));

    // The program's alerts are kept here; dismissing one runs its completion.
    struct KeptAlerts : Localiser::Presenter
    {
        void showAlert (const juce::String& text) override { texts.add (text); }
        void showAlertAsync (const juce::String& text, std::function<void()> closed) override { texts.add (text); onClosed = std::move (closed); }
        bool askYesNo (const juce::String&) override { return false; }
        void askYesNoAsync (const juce::String&, std::function<void (bool)> answered) override { answered (false); }
        juce::StringArray texts;
        std::function<void()> onClosed;
    };
    auto kept = std::make_unique<KeptAlerts>();
    auto* alerts = kept.get();
    Localiser::getInstance()->setPresenter (std::move (kept));

    auto result = std::make_shared<int> (-1);
    showCalibrationDialog (nullptr, sourceName, channelName, [result] (int r) { *result = r; });
    dialog = dynamic_cast<CCalibrationDlg*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (dialog, nullptr);
    ASSERT_TRUE (runMessageLoopUntil ([] { return findOwnPort (":in_1").isNotEmpty(); }, 10000));

    XDriver driver (*dialog);
    ASSERT_TRUE (driver.focus());
    ASSERT_TRUE (driver.click (*dialog->findControl ("Calibrate")));
    ASSERT_TRUE (runMessageLoopUntil ([this] { return dialog->getProgressDialog() != nullptr; }));
    juce::Component::SafePointer<CCalibrationProgressDlg> progress (dialog->getProgressDialog());
    ASSERT_TRUE (runMessageLoopUntil ([&] { return alerts->texts.size() > 0; }, 10000));
    XDriver (*progress).screenshot (juce::File (VANTOR_ARTEFACT_DIR), "CalibrationJackSilent");
    EXPECT_EQ (alerts->texts, juce::StringArray (CCalibrationProgressDlg::noSignalText));
    EXPECT_FALSE (progress->getOkButton().isEnabled());
    EXPECT_EQ (progress->getOffsetText(), "Offset required is: NA");
    EXPECT_TRUE (progress->getLevelText().startsWith ("Measured Level is: -138.5")) << progress->getLevelText();

    // Dismissing the alert leaves the progress dialog as cancelled; "OK" keeps the stored offset.
    alerts->onClosed();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return progress == nullptr; }));
    EXPECT_EQ (dynamic_cast<juce::TextEditor*> (dialog->findControl ("TxtOffset"))->getText(), "12.50");
    ASSERT_TRUE (driver.focus());
    ASSERT_TRUE (driver.click (*dialog->findControl ("OK")));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return *result >= 0; }));
    EXPECT_NEAR (manager().findSourceByName (sourceName)->getChannelCalibrationOffset (0), 12.5f, 1e-6);
}
