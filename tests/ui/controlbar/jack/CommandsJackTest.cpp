// Sessions, the generator switch and the delay finder through their commands, on the JACK
// dummy server with the generator playing pink noise into its loopback input.

#include "GeneratorLoopbackFixture.h"
#include "XDriver.h"

#include "commands/CCommandAveraging.h"
#include "commands/CCommandDelayFinder.h"
#include "commands/CCommandSession.h"
#include "commands/CCommandSignalGenerator.h"

using namespace vantor::test;

namespace
{
// Runs the session, averaging, generator and delay-finder commands directly on measurements whose
// inputs are the generator's own loopback. Each test adds its measurement first and then switches
// the generator on, because a start on the loopback is refused while it is off. The outcome is
// read from the command and from the measurement. The last test presses the finder dialog's own
// button, so it is skipped where no display can be driven.
class CommandsOnTheLoopback : public GeneratorLoopbackFixture
{
protected:
    /** The id of a new measurement of the tab on the generator's loopback (both sides). */
    juce::String addOnLoopback (int kind, const juce::String& name)
    {
        // Only a transfer function (kind 1) has a reference side. It gets the same source and
        // channel as the measurement side, so the true delay between the two is zero.
        const auto reference = kind == 1 ? generatorSource : juce::String();
        const auto referenceChannel = kind == 1 ? loopbackChannel : juce::String();
        if (! manager().createMeasurement ("Tab", kind, kind == 1 ? 16384 : 4096, name, generatorSource, loopbackChannel,
                                           reference, referenceChannel))
            return {};
        return group->findMeasurementByName (name)->getId();
    }

    /** Switches the generator and, when on, waits until it plays: the framework's JACK device
        counts its output as active once the server reports the port connected, on the message
        thread, possibly a cycle after the switch. */
    bool switchGenerator (bool on)
    {
        CCommandSignalGenerator command;
        command.switchOnOff = true;
        command.on = on;
        return command.execute() && (! on || runMessageLoopUntil ([this] { return engine->isRunning(); }, 10000));
    }

    bool isRunning (const juce::String& id)
    {
        return group->findMeasurementById (id)->isRunning();
    }
};
}

TEST_F (CommandsOnTheLoopback, ASessionOnTheLoopbackNeedsTheGenerator)
{
    const auto id = addOnLoopback (0, "Loop");
    ASSERT_TRUE (id.isNotEmpty());

    CCommandSession session;
    session.setStartGroup ("Tab");
    // The ids are gathered when the group is set, before execute() runs.
    ASSERT_EQ (session.measurementIds, juce::StringArray (id));
    EXPECT_FALSE (session.execute());
    EXPECT_FALSE (isRunning (id));

    ASSERT_TRUE (switchGenerator (true));
    EXPECT_TRUE (engine->isRunning());
    session.setStartGroup ("Tab");
    EXPECT_TRUE (session.execute());
    EXPECT_TRUE (isRunning (id));

    CCommandAveraging reset;
    reset.resetAverages = true;
    // The same id twice, once in lower case: a repeated id must not make the command fail.
    reset.measurementNames = { id, id.toLowerCase() };
    EXPECT_TRUE (reset.execute());

    session.setStopGroup ("Tab");
    EXPECT_TRUE (session.execute());
    EXPECT_FALSE (isRunning (id));
    EXPECT_TRUE (switchGenerator (false));
    EXPECT_FALSE (engine->isRunning());
}

TEST_F (CommandsOnTheLoopback, TheSynchronousFinderFindsNoDelayOnTheLoopback)
{
    const auto id = addOnLoopback (1, "Pair");
    ASSERT_TRUE (id.isNotEmpty());
    ASSERT_TRUE (switchGenerator (true));

    CCommandDelayFinder command;
    command.setMeasurement (id, true, nullptr);
    command.fftSize = 16384;
    ASSERT_TRUE (command.execute());
    EXPECT_NEAR (command.foundDelay, 0.0f, 0.05f);
}

TEST_F (CommandsOnTheLoopback, TheDialogsInsertSetsTheDelayItShows)
{
    if (! canDriveDisplay())
        GTEST_SKIP() << "needs the display and xdotool that scripts/test.sh provides";

    const auto id = addOnLoopback (1, "Pair");
    ASSERT_TRUE (id.isNotEmpty());
    ASSERT_TRUE (switchGenerator (true));
    // The true delay is near zero, so starting from 7 ms shows whether Insert really changed
    // anything.
    manager().setDelay (7.0f, id);

    juce::Component row;
    row.setSize (300, 40);
    row.addToDesktop (0);
    row.setVisible (true);

    CCommandDelayFinder command;
    // With false here execute() returns while the dialog is still measuring; the synchronous test
    // passes true and reads foundDelay at once.
    command.setMeasurement (id, false, &row);
    command.fftSize = 16384;
    ASSERT_TRUE (command.execute());

    // The SafePointer becomes null when the dialog is deleted, which is how the test later sees
    // that it has closed.
    juce::Component::SafePointer<CDelayFinderDlg> dialog (dynamic_cast<CDelayFinderDlg*> (juce::Component::getCurrentlyModalComponent()));
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getLabelText ("current"), "7.00 ms");
    ASSERT_TRUE (runMessageLoopUntil ([&] { return dialog->getLabelText ("measured").isNotEmpty(); }, 30000));
    // Copied now, since the label is gone once Insert has closed the dialog.
    const auto shown = dialog->getLabelText ("measured");

    XDriver driver (*dialog);
    driver.screenshot (juce::File (VANTOR_ARTEFACT_DIR), "DelayFinderFound");
    ASSERT_TRUE (driver.focus());
    ASSERT_TRUE (driver.click (dialog->getButton ("Insert")));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return dialog == nullptr; }));

    const auto delay = dynamic_cast<CMeasurementLive*> (group->findMeasurementById (id))->getDelay();
    // Both sides go through the same formatting, because the label holds rounded text and the
    // measurement a float.
    EXPECT_EQ (CDelayFinderDlg::delayText (delay), shown);
    EXPECT_NEAR (delay, 0.0f, 0.05f);
    row.removeFromDesktop();
}
