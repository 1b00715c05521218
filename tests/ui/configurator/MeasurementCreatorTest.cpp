// The measurement creator's handlers over the data manager with a scripted four-channel device:
// what each creates from the new-measurement dialog's answers (the test fills them in; the form
// is driven in the dialog tests), the channel spectra of transfer functions, copies into another
// tab, and the listener told when the dialog goes.

#include "DataManagerFixture.h"
#include "StartStopFixture.h"

#include "data/CMeasurementAvg.h"
#include "data/CMeasurementLive.h"
#include "data/PairManager.h"
#include "ui/configurator/MeasurementCreator.h"

namespace vantor::test
{
namespace
{
/** The dialog with the answers a user gave, set by the test. */
class AnsweredDialog : public CNewMeasDlg
{
public:
    // The kind is the number getKind() reports: 0 for a spectrum, 1 for a transfer function, 2 for
    // a spectrum average and 3 for a transfer-function average, as the four calls in the last test
    // show.
    AnsweredDialog (int kind, const juce::String& tab) : CNewMeasDlg (kind, tab) {}
    Answers& fill() { return answers; }
};

struct ClosedCounter : IMeasurementCreator::Listener
{
    void measurementDialogClosed() override { ++closed; }
    int closed = 0;
};

class MeasurementCreatorTest : public DataManagerTest
{
protected:
    void SetUp() override
    {
        scan ({ deviceWithInputs ("Quad", 4) });
        manager().init();
        // Both tabs must exist before a test body runs, because tab() dereferences what it finds.
        // A fatal failure in SetUp makes GoogleTest skip the body, so a missing tab does not end
        // in a null reference.
        ASSERT_NE (manager().createGroup ("Vantor", "Room", {}), nullptr);
        ASSERT_NE (manager().createGroup ("Vantor", "Stage", {}), nullptr);
    }

    // The pair manager is a singleton and outlives a single test, so it is deleted here to keep
    // the pairs one test registers out of the next.
    void TearDown() override { PairManager::deleteInstance(); }

    /** Accepts a dialog of that kind for "Room" through the handler, as the form would. */
    template <typename Handler>
    void accept (AnsweredDialog& dialog, IMeasurementCreator::Listener* listener = nullptr)
    {
        // The handler sits on the stack and the dialog was not made modal, so this runs the
        // creating alone. Closing and ownership are tested further down with a handler handed to
        // JUCE.
        Handler handler (listener);
        handler.newMeasurementAccepted (dialog);
    }

    // Fills in both sides of a transfer function and returns the same dialog, so that the call can
    // stand as the argument of accept().
    static AnsweredDialog& transferFunction (AnsweredDialog& dialog, const juce::String& name,
                                             const juce::String& channel, const juce::String& reference)
    {
        auto& answers = dialog.fill();
        answers.measurementName = name;
        answers.measurementDevice = answers.referenceDevice = "Quad";
        answers.measurementChannel = channel;
        answers.referenceChannel = reference;
        return dialog;
    }

    // A spectrum has no reference side, so the last two arguments stay empty. A failed ASSERT
    // leaves just this helper; the calling test goes on to its own checks.
    void spectrum (const juce::String& tab, const juce::String& name, const juce::String& channel, int fftSize = 16384)
    {
        ASSERT_TRUE (manager().createMeasurement (tab, CMeasurement::spectrum, fftSize, name, "Quad", channel, {}, {}));
    }

    MeasurementGroup& tab (const juce::String& name = "Room") { return *manager().findGroupByName (name); }

    /** "name: kind source/channel" for each member, in member order. */
    juce::StringArray members (const juce::String& name = "Room")
    {
        juce::StringArray result;
        auto& list = tab (name).getMeasurementList();
        for (int i = 0; auto* member = list.getMeasurement (i); ++i)
        {
            // The kind prints as its number, so a transfer function of In 2 against In 1 gives
            // "FOH: 1 In 2 / In 1" and a spectrum "In 2: 0 In 2". Members that are not live
            // measurements end after the number.
            juce::String line = member->getName() + ": " + juce::String (member->getKind());
            if (auto* live = dynamic_cast<CMeasurementLive*> (member))
                line << " " << live->getMeasurementChannelName()
                     << (live->getKind() == CMeasurement::transferFunction ? " / " + live->getReferenceChannelName() : juce::String());
            result.add (line);
        }
        return result;
    }
};

TEST_F (MeasurementCreatorTest, ANewTransferFunctionBringsTheSpectraOfItsChannelsThatTheTabLacks)
{
    AnsweredDialog dialog (1, "Room");
    accept<ResponseHandler> (transferFunction (dialog, "FOH", "In 2", "In 1"));
    // The measurement channel's spectrum comes first; the spectra take the channels' names.
    EXPECT_EQ (members(), juce::StringArray ({ "In 2: 0 In 2", "In 1: 0 In 1", "FOH: 1 In 2 / In 1" }));

    // With the reference's spectrum there (under another name), only the measurement side's is made;
    // a name the tab has already gets a number.
    spectrum ("Stage", "Ref Mic", "In 4");
    // A decoy: this spectrum is called "In 3" but measures In 1. If spectra were looked up by
    // name, the one for channel In 3 would be thought present and not be made.
    spectrum ("Stage", "In 3", "In 1");
    AnsweredDialog second (1, "Stage");
    accept<ResponseHandler> (transferFunction (second, "Delay", "In 3", "In 4"));
    // In 3 needs a spectrum, but the name "In 3" is taken. The number replaces the trailing 3
    // instead of following it, so the new member is "In 2" although it measures In 3.
    EXPECT_EQ (members ("Stage"), juce::StringArray ({ "Ref Mic: 0 In 4", "In 3: 0 In 1", "In 2: 0 In 3", "Delay: 1 In 3 / In 4" }));
}

TEST_F (MeasurementCreatorTest, ATransferFunctionWhoseSourceIsUnknownGetsNoSpectra)
{
    // Created through the manager and not through a handler, so no spectra come with it and the
    // tab starts with one member.
    ASSERT_TRUE (manager().createMeasurement ("Room", CMeasurement::transferFunction, 1, "FOH", "Quad", "In 1", "Quad", "In 2"));
    const auto id = tab().getMeasurementIdForName ("FOH");
    manager().removeSource ("Quad");

    createChannelSpectra (id);
    createChannelSpectra ("99:Response");   // an id no tab has
    EXPECT_EQ (tab().getMeasurementNames().size(), 1);
}

TEST_F (MeasurementCreatorTest, TheNameIsTheTypedTextOrElseTheProposal)
{
    struct Case { const char* typed; const char* proposed; const char* created; };
    // An empty text falls back to the proposal, blanks around a typed name are trimmed, and a
    // typed name needs no proposal.
    const Case cases[] {
        { "", "Kick", "Kick" },
        { "  Snare  ", "Kick", "Snare" },
        { "Hat", "", "Hat" },
    };
    for (const auto& c : cases)
    {
        manager().clearGroup ("Room");
        AnsweredDialog dialog (0, "Room");
        auto& answers = dialog.fill();
        answers.measurementName = c.typed;
        answers.proposedName = c.proposed;
        answers.measurementDevice = "Quad";
        answers.measurementChannel = "In 3";
        accept<SpectrumHandler> (dialog);
        EXPECT_EQ (members(), juce::StringArray (juce::String (c.created) + ": 0 In 3")) << c.typed;
    }
}

TEST_F (MeasurementCreatorTest, AveragesTakeTheirOptionAndTheContributorsThatMatch)
{
    spectrum ("Room", "Left", "In 1");
    spectrum ("Room", "Right", "In 2");
    spectrum ("Room", "Wide", "In 3", 4096);   // another FFT size than the first contributor
    AnsweredDialog dialog (2, "Room");
    auto& answers = dialog.fill();
    answers.measurementName = "Avg";
    answers.averageAsPower = false;
    answers.contributors = { "Wide", "Right", "Left", "Nobody" };
    accept<SpectrumAverageHandler> (dialog);

    auto* average = dynamic_cast<CMeasurementAvg*> (tab().findMeasurementByName ("Avg"));
    ASSERT_NE (average, nullptr);
    EXPECT_FALSE (average->isAvgAsPower());
    // Last first: "Left" fixes the size, "Wide" does not match it.
    EXPECT_EQ (tab().getContributors ("Avg"), juce::StringArray ({ "Left", "Right" }));

    ASSERT_TRUE (manager().createMeasurement ("Room", CMeasurement::transferFunction, 1, "FOH", "Quad", "In 1", "Quad", "In 2"));
    AnsweredDialog response (3, "Room");
    response.fill().measurementName = "TF Avg";
    response.fill().coherenceWeighted = false;
    // "Left" is a spectrum, so it cannot contribute to a transfer-function average and "FOH" alone
    // remains.
    response.fill().contributors = { "FOH", "Left" };
    accept<ResponseAverageHandler> (response);
    auto* responseAverage = dynamic_cast<CMeasurementAvg*> (tab().findMeasurementByName ("TF Avg"));
    ASSERT_NE (responseAverage, nullptr);
    EXPECT_FALSE (responseAverage->isCoherenceWeighted());
    EXPECT_EQ (tab().getContributors ("TF Avg"), juce::StringArray ({ "FOH" }));
}

TEST_F (MeasurementCreatorTest, ACopiedTransferFunctionBringsItsSpectraACopiedSpectrumNone)
{
    spectrum ("Room", "Kick", "In 1");
    ASSERT_TRUE (manager().createMeasurement ("Room", CMeasurement::transferFunction, 1, "FOH", "Quad", "In 3", "Quad", "In 4"));
    spectrum ("Stage", "FOH", "In 2");   // the copy of "FOH" is renamed in "Stage"

    MeasurementCreator creator;
    creator.copyMeasurement (tab().getMeasurementIdForName ("Kick"), "Stage");
    EXPECT_EQ (members ("Stage"), juce::StringArray ({ "FOH: 0 In 2", "Kick: 0 In 1" }));

    // Stage has no spectra of In 3 and In 4 yet, so both are made, measurement side first. Names
    // clash across kinds: the spectrum "FOH" forces the copied transfer function to "FOH 2".
    creator.copyMeasurement (tab().getMeasurementIdForName ("FOH"), "Stage");
    EXPECT_EQ (members ("Stage"), juce::StringArray ({ "FOH: 0 In 2", "Kick: 0 In 1", "In 3: 0 In 3", "In 4: 0 In 4",
                                                       "FOH 2: 1 In 3 / In 4" }));
    // An unknown id and an unknown target tab are both ignored, so the count stays at the five
    // members listed above.
    creator.copyMeasurement ("99:Response", "Stage");
    creator.copyMeasurement (tab().getMeasurementIdForName ("FOH"), "Nowhere");
    EXPECT_EQ (tab ("Stage").getMeasurementNames().size(), 5);
}

TEST_F (MeasurementCreatorTest, AMeasurementSetIsAPairTab)
{
    // No tab is given: the handler makes one and names it after the measurement, which is why the
    // pair and the members are looked up under "Sub".
    AnsweredDialog dialog (1, {});
    accept<MeasurementSetHandler> (transferFunction (dialog, "Sub", "In 1", "In 2"));
    CMeasurementLive *transfer = nullptr, *first = nullptr, *second = nullptr;
    EXPECT_TRUE (PairManager::getInstance()->getPairMeasurements ("Sub", transfer, first, second));
    EXPECT_EQ (members ("Sub"), juce::StringArray ({ "In 1: 0 In 1", "In 2: 0 In 2", "Sub: 1 In 1 / In 2" }));
}

TEST_F (MeasurementCreatorTest, TheDialogEndsUnlessKeptOpenAndTheListenerHearsOnceWhileItLives)
{
    ClosedCounter counter;
    // Dialog and handler go on the heap because JUCE takes them over in enterModalState(): the
    // final true has the dialog deleted on dismissal, and the callback is deleted after it has
    // run.
    auto* dialog = new AnsweredDialog (0, "Room");
    juce::Component::SafePointer<AnsweredDialog> alive (dialog);
    auto* handler = new SpectrumHandler (&counter);
    dialog->enterModalState (false, handler, true);

    auto& answers = dialog->fill();
    answers.measurementDevice = "Quad";
    answers.measurementChannel = "In 1";
    answers.measurementName = "One";
    answers.keepOpen = true;
    handler->newMeasurementAccepted (*dialog);
    // Leaving the modal state takes effect through the message loop. Without this wait a dialog
    // that wrongly closed would still look alive in the next check.
    runMessageLoopFor (50);
    EXPECT_TRUE (alive != nullptr && alive->isCurrentlyModal()) << "kept open for the next one";

    answers.measurementName = "Two";
    answers.keepOpen = false;
    handler->newMeasurementAccepted (*dialog);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return alive == nullptr; }));
    // Two measurements were accepted but one dialog closed, so accepting with keepOpen set must
    // not notify.
    EXPECT_EQ (counter.closed, 1);
    EXPECT_EQ (members(), juce::StringArray ({ "One: 0 In 1", "Two: 0 In 1" }));

    // A listener gone before its dialog is not called.
    auto gone = std::make_unique<ClosedCounter>();
    // The listener is destroyed while the handler still refers to it, and the end of the modal
    // state is then reported by hand. A handler keeping a plain pointer would call a dead object.
    // JUCE never received this handler, so the test deletes it.
    auto* orphan = new SpectrumHandler (gone.get());
    gone.reset();
    orphan->modalStateFinished (1);
    delete orphan;
}

TEST_F (MeasurementCreatorTest, ADialogClosedWithoutAnAnswerCreatesNothingAndTellsTheListener)
{
    ClosedCounter counter;
    for (int kind = 0; kind < 4; ++kind)
    {
        MeasurementCreator creator (&counter);
        if (kind == 0) creator.createSpectrum ("Room");
        if (kind == 1) creator.createResponse ("Room");
        if (kind == 2) creator.createSpectrumAverage ("Room");
        if (kind == 3) creator.createResponseAverage ("Room");
        auto* dialog = dynamic_cast<CNewMeasDlg*> (juce::Component::getCurrentlyModalComponent());
        ASSERT_NE (dialog, nullptr) << kind;
        EXPECT_EQ (dialog->getKind(), kind);
        dialog->closeButtonPressed();
        // The counter is not reset between passes: after kind 2, for example, it must stand at 3.
        EXPECT_TRUE (runMessageLoopUntil ([&] { return counter.closed == kind + 1; })) << kind;
    }
    EXPECT_EQ (tab().getMeasurementNames().size(), 0);
}
}
}
