// The "Signal Generator" dialog in a real window on the display, over the data manager's
// destinations of a scripted device and the application's generator engine: what it shows
// and stores at opening, the reactions of its controls (clicked and typed with xdotool) and
// the generator each change builds.

#include "StartStopFixture.h"
#include "XDriver.h"

#include "app/ConfigKeys.h"
#include "audio/CSignalGeneratorPinkNoiseBanded.h"
#include "audio/CSignalGeneratorPinkNoiseSpeech.h"
#include "audio/CSignalGeneratorPinkSweep.h"
#include "audio/CSignalGeneratorSine.h"
#include "audio/SignalGeneratorEngine.h"
#include "data/GeneratorDestinations.h"
#include "ui/controlbar/CSignalGeneratorDlg.h"

#include <cmath>
#include <vector>

using namespace vantor::test;

namespace
{
namespace Keys = ConfigKeys::SignalGenerator;

/** Counts the presses and releases of the mouse button over a component. */
struct ReleaseCounter : juce::MouseListener
{
    void mouseDown (const juce::MouseEvent&) override { ++presses; }
    void mouseUp (const juce::MouseEvent&) override { ++releases; }
    int presses = 0, releases = 0;
};

class GeneratorDialog : public StartStopTest
{
protected:
    void SetUp() override
    {
        if (! canDriveDisplay())
            GTEST_SKIP() << "needs the display and xdotool that scripts/test.sh provides";
    }

    void TearDown() override
    {
        if (dialog != nullptr)
            delete dialog.getComponent();
        driver.reset();
        CDAMgr::closeAll();
        SignalGeneratorEngine::deleteInstance();
    }

    /** The data manager over one device with these outputs, and the engine on it. */
    void install (int outputs)
    {
        scan ({ deviceWithInputs ("Quad", 2, outputs) });
        manager().init();
        engine = SignalGeneratorEngine::getInstance();
        engine->setDataManager (std::make_unique<GeneratorDestinations>());
        engine->loadFromSettings();
    }

    void open()
    {
        dialog = CSignalGeneratorDlg::show();
        ASSERT_NE (dialog, nullptr);
        driver = std::make_unique<XDriver> (*dialog);
        ASSERT_TRUE (driver->focus());

        // A freshly mapped window can miss the first click: click an empty spot of the
        // content until one arrives, so that every click of the test counts.
        ReleaseCounter counter;
        auto* content = dialog->getContentComponent();
        content->addMouseListener (&counter, false);
        for (int attempt = 0; attempt < 5 && counter.releases == 0; ++attempt)
        {
            ASSERT_TRUE (driver->click (dialog->getLocalPoint (content, juce::Point<int> (250, 250))));
            runMessageLoopUntil ([&] { return counter.releases > 0; }, 1000);
        }
        content->removeMouseListener (&counter);
        ASSERT_GT (counter.releases, 0);
    }

    static void setting (const char* key, const juce::String& value) { ConfigStore::getInstance()->setValue ({ Keys::section }, key, value); }
    static juce::String stored (const char* key)
    {
        juce::String value;
        ConfigStore::getInstance()->getValue ({ Keys::section }, key, value, "(absent)");
        return value;
    }

    template <typename T> T& get (const juce::String& id)
    {
        auto* found = dynamic_cast<T*> (dialog->findControl (id));
        EXPECT_NE (found, nullptr) << id;
        return *found;
    }

    /** Clicks a control where a user would (toggles on their box, the rest at their centre)
        and waits until the control has seen the click. On the loaded test display a click now
        and then never reaches the window (no press arrives at all); only then is it repeated. */
    void click (const juce::String& id)
    {
        juce::Component::SafePointer<juce::Component> control (&get<juce::Component> (id));
        const auto point = dynamic_cast<juce::ToggleButton*> (control.getComponent()) != nullptr
                               ? juce::Point<int> (10, control->getHeight() / 2)
                               : control->getLocalBounds().getCentre();
        ReleaseCounter counter;
        control->addMouseListener (&counter, false);
        for (int attempt = 0; attempt < 3 && counter.presses == 0 && control != nullptr; ++attempt)
        {
            ASSERT_TRUE (driver->click (dialog->getLocalPoint (control.getComponent(), point)));
            runMessageLoopUntil ([&] { return counter.presses > 0 || control == nullptr; }, 3000);
        }
        EXPECT_TRUE (runMessageLoopUntil ([&] { return counter.releases > 0 || control == nullptr; }));
        if (control != nullptr)
            control->removeMouseListener (&counter);
    }

    /** Types a value into a spinner's text box and presses Return, which closes the box. A
        click or key that never reached the window is repeated. */
    void typeInto (const juce::String& spinnerId, const juce::String& text)
    {
        auto& spinner = get<juce::Slider> (spinnerId);
        const auto editing = [] { return dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()) != nullptr; };
        for (int attempt = 0; attempt < 3 && ! editing(); ++attempt)
        {
            ASSERT_TRUE (driver->click (dialog->getLocalPoint (&spinner, juce::Point<int> (25, 10))));
            runMessageLoopUntil (editing, 2000);
        }
        ASSERT_TRUE (editing());
        ASSERT_TRUE (driver->key ("ctrl+a"));
        ASSERT_TRUE (driver->type (text));
        for (int attempt = 0; attempt < 3 && editing(); ++attempt)
        {
            ASSERT_TRUE (driver->key ("Return"));
            runMessageLoopUntil ([&] { return ! editing(); }, 2000);
        }
        ASSERT_FALSE (editing());
    }

    /** Whether a label of that text is shown in the dialog. */
    bool showsLabel (const juce::String& text)
    {
        for (auto* child : dialog->getContentComponent()->getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getText() == text)
                return true;
        return false;
    }

    static double rmsOf (ISignalGenerator& generator)
    {
        std::vector<float> block (8192);
        generator.render (block.data(), (int) block.size(), 0, 48000);
        double sum = 0.0;
        for (auto x : block)
            sum += (double) x * x;
        return std::sqrt (sum / (double) block.size());
    }

    SignalGeneratorEngine* engine = nullptr;
    juce::Component::SafePointer<CSignalGeneratorDlg> dialog;
    std::unique_ptr<XDriver> driver;
};
}

TEST_F (GeneratorDialog, OpensOnTheStoredSettingsAndStoresItsOutput)
{
    install (4);
    setting (Keys::ch1, "2");
    setting (Keys::level, "12");   // above 0 dB reads as the default
    open();

    EXPECT_EQ (dialog->getName(), "Signal Generator");
    EXPECT_EQ (dialog->getContentComponent()->getBounds().getWidth(), 500);
    EXPECT_EQ (dialog->getContentComponent()->getBounds().getHeight(), 266);
    EXPECT_EQ (get<juce::ComboBox> ("CboType").getText(), "Pink Noise");
    EXPECT_EQ (get<juce::Slider> ("SpnLevel").getValue(), -48.0);
    EXPECT_EQ (get<juce::ComboBox> ("CboDevice").getText(), " Quad");
    EXPECT_EQ (get<juce::ComboBox> ("CboCh1").getText(), "Out 3");
    EXPECT_EQ (get<juce::ComboBox> ("CboCh2").getText(), "None");
    EXPECT_FALSE (get<juce::Button> ("On").getToggleState());
    EXPECT_TRUE (get<juce::ToggleButton> ("RdoRandom").getToggleState());
    EXPECT_FALSE (get<juce::Component> ("CboCycles").isEnabled());

    EXPECT_EQ (stored (Keys::type), "5");
    EXPECT_EQ (stored (Keys::level), "-48.00");
    EXPECT_EQ (stored (Keys::device), juce::String (juce::String ("Scripted: Quad").hashCode()));
    EXPECT_EQ (stored (Keys::ch1), "2");
    EXPECT_EQ (stored (Keys::ch2), "-1");

    const auto image = driver->screenshot (juce::File (VANTOR_ARTEFACT_DIR), "SignalGeneratorDialog");
    EXPECT_TRUE (image.isValid());
}

TEST_F (GeneratorDialog, PinkOptionsExcludeEachOtherAndTheBandStaysOrdered)
{
    install (4);
    open();
    click ("RdoPseudo");
    EXPECT_TRUE (get<juce::Component> ("CboCycles").isEnabled());
    EXPECT_EQ (stored (Keys::random), "0");

    click ("ChkBanded");
    ASSERT_TRUE (get<juce::Button> ("ChkBanded").getToggleState());
    EXPECT_TRUE (get<juce::Component> ("SpnBFreq2").isEnabled());
    EXPECT_NE (dynamic_cast<CSignalGeneratorPinkNoiseBanded*> (engine->getGenerator()), nullptr);

    // Stop typed below the start becomes start + 1 before the noise is rebuilt.
    typeInto ("SpnBFreq2", "50");
    EXPECT_EQ (get<juce::Slider> ("SpnBFreq2").getValue(), 101.0);
    EXPECT_EQ (stored (Keys::stopFreq), "101");
    EXPECT_EQ (stored (Keys::startFreq), "100");

    // "Speech Weighted" clears the other two; "Drop IR Data Window" locks the period.
    click ("ChkSpeech");
    EXPECT_FALSE (get<juce::Button> ("ChkBanded").getToggleState());
    EXPECT_FALSE (get<juce::Button> ("ChkDropWindow").getToggleState());
    EXPECT_FALSE (get<juce::Component> ("SpnBFreq1").isEnabled());
    EXPECT_NE (dynamic_cast<CSignalGeneratorPinkNoiseSpeech*> (engine->getGenerator()), nullptr);
    EXPECT_EQ (stored (Keys::speechWeighted), "1");

    click ("ChkDropWindow");
    EXPECT_FALSE (get<juce::Button> ("ChkSpeech").getToggleState());
    EXPECT_FALSE (get<juce::Component> ("CboCycles").isEnabled());
    EXPECT_EQ (stored (Keys::dropIrWindow), "1");
}

TEST_F (GeneratorDialog, AnEmptyStoredBandFallsBackInsteadOfPlayingSilence)
{
    install (4);
    setting (Keys::random, "0");
    setting (Keys::banded, "1");
    setting (Keys::level, "0");
    setting (Keys::startFreq, "1000");
    setting (Keys::stopFreq, "1000");
    open();
    get<juce::ComboBox> ("CboCycles").setSelectedId (65536, juce::sendNotificationSync);   // applies the noise

    auto* noise = dynamic_cast<CSignalGeneratorPinkNoiseBanded*> (engine->getGenerator());
    ASSERT_NE (noise, nullptr);
    EXPECT_GT (rmsOf (*noise), 0.01);
    EXPECT_EQ (stored (Keys::startFreq), "100");
    EXPECT_EQ (stored (Keys::stopFreq), "1000");
}

TEST_F (GeneratorDialog, TheSineRowsFollowTheKind)
{
    install (4);
    open();
    get<juce::ComboBox> ("CboType").setSelectedId (3, juce::sendNotificationSync);
    EXPECT_TRUE (showsLabel ("Freq 1:"));
    EXPECT_TRUE (showsLabel ("Freq 2:"));
    EXPECT_TRUE (showsLabel ("Level 2:"));
    EXPECT_EQ (get<juce::Component> ("SpnFreq2").getY(), get<juce::Component> ("SpnFreq1").getY() + 40);
    EXPECT_EQ (dialog->findControl ("RdoRandom"), nullptr);
    EXPECT_EQ (stored (Keys::type), "3");
    juce::String name;
    ASSERT_TRUE (engine->getName (name));
    EXPECT_EQ (name, "Dual Sine");

    // The spinner and the slider move together; the tone is stored once it plays.
    typeInto ("SpnFreq1", "2000");
    EXPECT_NEAR (get<juce::Slider> ("SldFreq1").getValue(), 2000.0, 1e-6);
    EXPECT_EQ (stored (Keys::freq1), "2000");
    EXPECT_NEAR (get<juce::Slider> ("SldFreq1").valueToProportionOfLength (1000.0), 0.5, 1e-6);

    get<juce::ComboBox> ("CboType").setSelectedId (2, juce::sendNotificationSync);
    EXPECT_TRUE (showsLabel ("Freq:"));
    EXPECT_FALSE (showsLabel ("Freq 1:"));
    EXPECT_EQ (dialog->findControl ("SpnLevel2"), nullptr);
    driver->screenshot (juce::File (VANTOR_ARTEFACT_DIR), "SignalGeneratorDialogSine");
}

TEST_F (GeneratorDialog, AuxOnTheMainChannelIsStoredAsNone)
{
    install (4);
    open();
    get<juce::ComboBox> ("CboCh2").setSelectedId (0 + 2, juce::sendNotificationSync);
    EXPECT_EQ (stored (Keys::ch2), "-1");
    get<juce::ComboBox> ("CboCh2").setSelectedId (1 + 2, juce::sendNotificationSync);
    EXPECT_EQ (stored (Keys::ch2), "1");
    EXPECT_EQ (engine->getOutput().channels, juce::BigInteger (3));
}

TEST_F (GeneratorDialog, OnWithAnEmptyFileLeavesTheButtonUpAndOkWhileOnKeepsTheGenerator)
{
    install (4);
    setting (Keys::type, "1");
    open();
    ASSERT_NE (dialog->findControl ("TxtFile"), nullptr);
    click ("On");
    EXPECT_FALSE (get<juce::Button> ("On").getToggleState());
    EXPECT_FALSE (engine->isRunning());

    get<juce::ComboBox> ("CboType").setSelectedId (5, juce::sendNotificationSync);
    click ("On");
    ASSERT_TRUE (runMessageLoopUntil ([&] { return engine->isRunning(); }));
    EXPECT_TRUE (get<juce::Button> ("On").getToggleState());
    EXPECT_FALSE (get<juce::Component> ("CboDevice").isEnabled());
    auto* playing = engine->getGenerator();

    click ("OK");
    ASSERT_TRUE (runMessageLoopUntil ([&] { return dialog == nullptr; }));
    EXPECT_EQ (engine->getGenerator(), playing);
    EXPECT_TRUE (engine->isRunning());
    engine->turnOff();
}

TEST_F (GeneratorDialog, AStoredKindTheListLacksIsKept)
{
    install (4);
    setting (Keys::type, "6");
    open();
    EXPECT_EQ (get<juce::ComboBox> ("CboType").getSelectedId(), 0);
    EXPECT_EQ (stored (Keys::type), "6");
}

TEST_F (GeneratorDialog, ASweepThatCannotBeBuiltIsReportedAndNothingChanges)
{
    install (4);
    manager().setGlobalSampleRate (192000, 24);
    setting (Keys::type, "4");
    setting (Keys::sweep, "32768");
    open();
    auto* before = engine->getGenerator();
    get<juce::ComboBox> ("CboSweepSize").setSelectedId (32768 * 2, juce::sendNotificationSync);   // 65536 builds
    EXPECT_NE (dynamic_cast<CSignalGeneratorPinkSweep*> (engine->getGenerator()), nullptr);
    EXPECT_NE (engine->getGenerator(), before);
    before = engine->getGenerator();
    boxes->alerts.clear();

    get<juce::ComboBox> ("CboSweepSize").setSelectedId (32768, juce::sendNotificationSync);
    EXPECT_EQ (boxes->alerts, juce::StringArray (Localiser::getInstance()->getText ("InvalidSizePinkSweep")));
    EXPECT_EQ (engine->getGenerator(), before);

    // "On" with that length refuses to start and stays up.
    click ("On");
    EXPECT_FALSE (get<juce::Button> ("On").getToggleState());
    EXPECT_FALSE (engine->isRunning());
}

TEST_F (GeneratorDialog, OnIsReleasedWhenTheEngineRefusesToStart)
{
    install (0);   // no outputs: no destination to play on
    open();
    EXPECT_EQ (get<juce::ComboBox> ("CboDevice").getNumItems(), 0);
    click ("On");
    EXPECT_FALSE (get<juce::Button> ("On").getToggleState());
    EXPECT_FALSE (engine->isRunning());
    EXPECT_TRUE (get<juce::Component> ("CboDevice").isEnabled());
    click ("Cancel");
    EXPECT_TRUE (runMessageLoopUntil ([&] { return dialog == nullptr; }));
}
