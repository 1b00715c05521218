#pragma once

// The configuration dialogs as a user meets them: a fresh data folder, the program's own texts,
// the framework's alert boxes (noted by the look-and-feel), and real X input to whichever
// dialog is in front.

#include "DataManagerFixture.h"
#include "XDriver.h"

#include "app/Localiser.h"
#include "traces/MicCorrectionCurveLibrary.h"
#include "traces/MicrophoneList.h"

namespace vantor::test
{
/** A top-level window showing a component at its size. */
class ShowingWindow : public juce::DocumentWindow
{
public:
    ShowingWindow (const juce::String& title, juce::Component& content)
        : juce::DocumentWindow (title, juce::Colours::lightgrey, 0)
    {
        setUsingNativeTitleBar (false);
        setTitleBarHeight (0);
        setContentNonOwned (&content, true);
        setTopLeftPosition (40, 40);
        setVisible (true);
    }
    ~ShowingWindow() override { clearContentComponent(); }
};


class ConfigDialogTest : public DataManagerTest
{
protected:
    void SetUp() override
    {
        if (! canDriveDisplay())
            GTEST_SKIP() << "needs the display and xdotool that scripts/test.sh provides";
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
        MicrophoneList::setInstance (nullptr);
        MicCorrectionCurveLibrary::setInstance (nullptr);
        Localiser::setInstance (new Localiser());
        Localiser::getInstance()->loadFile (juce::File (VANTOR_RESOURCES_DIR).getChildFile (Localiser::fileName));
        // Repeats are judged on a clock the test moves.
        Localiser::getInstance()->setClock ([this] { return now; });
    }

    void TearDown() override
    {
        drivers.clear();
        auto& modals = *juce::ModalComponentManager::getInstance();
        while (auto* modal = modals.getModalComponent (0))
            delete modal;
        // Bubbles live for seconds; none may outlast the test.
        auto& desktop = juce::Desktop::getInstance();
        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* bubble = dynamic_cast<juce::BubbleMessageComponent*> (desktop.getComponent (i)))
                delete bubble;
        runMessageLoopFor (50);
        MicrophoneList::setInstance (nullptr);
        MicCorrectionCurveLibrary::setInstance (nullptr);
        Localiser::setInstance (nullptr);
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    /** The modal window in front once it is of that type and on the screen; null after 5 s. */
    template <typename Type>
    Type* waitForFront()
    {
        Type* found = nullptr;
        runMessageLoopUntil ([&] {
            found = dynamic_cast<Type*> (juce::Component::getCurrentlyModalComponent());
            return found != nullptr && found->isShowing() && found->getPeer() != nullptr;
        });
        return found;
    }

    /** A driver for that window, focused. */
    XDriver& drive (juce::Component& window)
    {
        drivers.push_back (std::make_unique<XDriver> (window));
        drivers.back()->focus();
        return *drivers.back();
    }

    /** The alert box in front once there is one; closed with Return (its first button), which
        is pressed again when the box stays (a key lost on a loaded machine). */
    bool answerAlertWithReturn()
    {
        juce::Component::SafePointer<juce::AlertWindow> alert;
        if (! runMessageLoopUntil ([&] {
                alert = findAlertWindow();
                return alert != nullptr && alert->isShowing() && alert->getPeer() != nullptr;
            }))
            return false;
        for (int attempt = 0; attempt < 3 && alert != nullptr; ++attempt)
        {
            XDriver driver (*alert);
            if (driver.focus() && driver.key ("Return") && runMessageLoopUntil ([&] { return alert == nullptr; }, 3000))
                return true;
        }
        return alert == nullptr;
    }

    /** The text of the localised key, as the boxes show it. */
    static juce::String text (const juce::String& key)
    {
        return Localiser::getInstance()->getText (key, Localiser::alertDefault);
    }

    /** Whether an alert of the key's text was shown. */
    bool alerted (const juce::String& key) const
    {
        for (const auto& alert : lookAndFeel.alerts)
            if (alert.contains ("|" + text (key) + "|"))
                return true;
        return false;
    }

    RecordingLookAndFeel lookAndFeel;
    juce::int64 now = 1'000'000;
    std::vector<std::unique_ptr<XDriver>> drivers;
    const juce::File artefacts { VANTOR_ARTEFACTS_DIR };
};
}
