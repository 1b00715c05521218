#pragma once

// What the "All Bands" and "STI Detail" tests share: the real analysis of synthetic impulses,
// the alerts kept instead of shown (the texts of the program's own localisation file), and
// ways to reach the dialogs' controls on the display.

#include "ImpulseTestSupport.h"
#include "TestSupport.h"
#include "XDriver.h"

#include "app/Localiser.h"
#include "engine/CImpulseAnalysis.h"

#include <memory>

namespace vantor::test
{
/** Keeps the alerts instead of showing them. */
struct KeptAlerts : Localiser::Presenter
{
    void showAlert (const juce::String& text) override { alerts.add (text); }
    void showAlertAsync (const juce::String& text, std::function<void()> closed) override
    {
        alerts.add (text);
        if (closed)
            closed();
    }
    bool askYesNo (const juce::String&) override { return true; }
    void askYesNoAsync (const juce::String&, std::function<void (bool)> answered) override { answered (true); }

    juce::StringArray alerts;
};

enum class Steps { decay, sti, all };

/** An analysis of the impulse with the steps the impulse view switches on. */
inline std::unique_ptr<CImpulseAnalysis> analysisOf (const std::vector<double>& impulse, Steps steps = Steps::all)
{
    auto analysis = std::make_unique<CImpulseAnalysis>();
    analysis->setComputeDecay (true);
    if (steps != Steps::decay)
        analysis->setComputeSti (true);
    if (steps == Steps::all)
    {
        analysis->setComputeBands (true);
        analysis->setComputeAlcons (true);
        analysis->setComputeBassRatio (true);
    }
    EXPECT_TRUE (analysis->loadImpulse (48000.0f, impulse.data(), (int) impulse.size(), 24));
    return analysis;
}

/** The STI of IEC 60268-16 for a pure exponential decay of reverberation time t, from the
    closed form of its modulation transfer function. */
inline double closedFormSti (double t)
{
    std::vector<std::vector<double>> bands (7);
    for (auto& band : bands)
        for (const float f : modulationFrequencies)
            band.push_back (closedFormModulation (f, t));
    return indexOf (bands);
}

/** The modulation transfer index of any octave band of that decay. */
inline double closedFormMti (double t)
{
    double sum = 0.0;
    for (const float f : modulationFrequencies)
        sum += transmissionIndex (closedFormModulation (f, t));
    return sum / 14.0;
}

/** A localiser with the program's texts whose alerts are kept (remove it with setInstance
    (nullptr) at the end). */
inline KeptAlerts* installKeptAlerts()
{
    auto* localiser = new Localiser();
    localiser->loadFile (juce::File (VANTOR_RESOURCES_DIR).getChildFile ("localization.xml"));
    auto presenter = std::make_unique<KeptAlerts>();
    auto* kept = presenter.get();
    localiser->setPresenter (std::move (presenter));
    // Far apart, so that no alert of a test is dropped as a repeat of the one before.
    localiser->setClock ([now = std::make_shared<juce::int64> (0)] { return *now += 10000; });
    Localiser::setInstance (localiser);
    return kept;
}

class ImpulseDialogTest : public ::testing::Test
{
protected:
    ~ImpulseDialogTest() override { Localiser::setInstance (nullptr); }

    static juce::String text (const juce::String& key) { return Localiser::getInstance()->getText (key); }

    static juce::File artefacts() { return juce::File (VANTOR_ARTEFACT_DIR); }

    /** The point of the component's centre in its window's coordinates. */
    static juce::Point<int> centreInWindow (juce::Component& c)
    {
        return c.getTopLevelComponent()->getLocalPoint (&c, c.getLocalBounds().getCentre());
    }

    ScopedFreshHome home;
    KeptAlerts* kept = installKeptAlerts();
};

/** Clicks the button as the framework does (it posts the click) and waits until it was handled. */
inline void clickNow (juce::Button& button)
{
    button.triggerClick();
    auto handled = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([handled] { *handled = true; });
    runMessageLoopUntil ([handled] { return *handled; });
}

#define VANTOR_NEEDS_DISPLAY() \
    if (! canDriveDisplay()) \
        GTEST_SKIP() << "needs the display and xdotool that scripts/test.sh provides"
}
