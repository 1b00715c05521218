// "New Weighting Curve" and "Custom Weighting Curves" as a user meets them: names refused and
// accepted, a trace stored as a curve, the user's curves listed with their inverted twins,
// deleted everywhere and imported through the file chooser.
#include "CurveDialogFixture.h"

#include "data/CMeasurementLive.h"
#include "data/MeasurementGroup.h"
#include "engine/CDataSetResponse.h"
#include "engine/CDataSetSpectrum.h"
#include "traces/CNewWeightingCurveDlg.h"
#include "traces/CTraceResponse.h"
#include "traces/CTraceSpectrum.h"
#include "traces/CWeightingCurvesDlg.h"

#include <cmath>

using namespace vantor::test;

namespace
{
// A 16-point FFT gives 16 / 2 + 1 = 9 bins; bin 0 gets no row in a stored curve, so the tests
// expect 8 rows.
constexpr int bins = 9;

/** A captured transfer function of 9 bins, 100 Hz apart, with the magnitude 1 + k/2 dB at bin
    k given as a complex value (real and imaginary parts), so that the stored curve is checked
    against levels worked out here, not read back from the trace. */
std::shared_ptr<CTraceResponse> capturedResponse()
{
    auto set = std::make_shared<CDataSetResponse> ("Device", 0, "Device", 1, bins);
    set->sampleRate = 48000.0f;
    set->fftSize = 16;
    for (int k = 0; k < bins; ++k)
    {
        const double db = 1.0 + 0.5 * k;
        // Turning the value by its phase leaves its length alone: bin 2 has 2 dB, so the amplitude
        // is 1.2589, and at 0.6 rad the parts are 1.0390 and 0.7108, whose squares add up to
        // 1.2589 squared again.
        const double amplitude = std::pow (10.0, db / 20.0);
        const double phase = 0.3 * k;
        // The 48 kHz and 16 points above would put the bins 3000 Hz apart; rows found at 100 k Hz
        // thus show that the curve took its frequencies from this array.
        set->getFrequencies()[k] = 100.0f * (float) k;
        set->getMagnitudeBuffer (false, false)[k] = db;
        set->getRealBuffer (false, false)[k] = amplitude * std::cos (phase);
        set->getImagBuffer (false, false)[k] = amplitude * std::sin (phase);
    }
    auto trace = std::make_shared<CTraceResponse> ("1:ResponseTrace", "Speaker");
    trace->setDataSet (set);
    return trace;
}

// A trace of the other kind, with frequencies and levels filled in, so that a failed export cannot
// be put down to an empty data set.
std::shared_ptr<CTraceSpectrum> capturedSpectrum()
{
    auto set = std::make_shared<CDataSetSpectrum> ("Device", 0, bins);
    for (int k = 0; k < bins; ++k)
    {
        set->getFrequencies()[k] = 100.0f * (float) k;
        set->getLevelBuffer (false)[k] = 1.0e-3;
    }
    auto trace = std::make_shared<CTraceSpectrum> ("2:SpectrumTrace", "Noise");
    trace->setDataSet (set);
    return trace;
}

/** The rows (frequency, level) of a curve file. */
std::vector<std::pair<double, double>> rowsOf (const juce::File& file)
{
    // Splits each line at its first tab and drops empty ones. A comment line would come out as the
    // row (0, 0), because text without a number reads as 0, so the row count checked afterwards
    // also tells whether a stored file holds anything besides its points.
    std::vector<std::pair<double, double>> rows;
    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());
    for (const auto& line : lines)
        if (line.isNotEmpty())
            rows.emplace_back (line.upToFirstOccurrenceOf ("\t", false, false).getDoubleValue(),
                               line.fromFirstOccurrenceOf ("\t", false, false).getDoubleValue());
    return rows;
}

// Five points, where the import test has a file of three refused. The text is a constant so that
// the file's bytes can be compared with it after the refused names.
const char* roomCurve = "; the user's room curve\n31.5\t-3\n125\t0\n1000\t0\n8000\t-2\n16000\t-6\n";

// Opens either dialog and works it with real keys and clicks. The dialogs are held by
// SafePointers, which turn null once the window is deleted; the tests wait for that null as the
// sign that a dialog has closed.
class WeightingCurveDialogs : public CurveDialogFixture
{
protected:
    void SetUp() override
    {
        CurveDialogFixture::SetUp();
        // A skip in the base SetUp returns from that function only, so it has to be asked for here
        // before anything else is set up.
        if (IsSkipped())
            return;
        // On disk before a dialog opens, so that "Room" and "Room Inv" come first in the lists and
        // curves added by a test follow them.
        room = write (weightingFolder.getChildFile ("Room.crv"), roomCurve);
    }

    // The returned reference is good only while the dialog is open; after a key or click that may
    // close it, look at newDialog instead.
    CNewWeightingCurveDlg& openNew (std::shared_ptr<ITrace> trace)
    {
        newDialog = showNewWeightingCurveDialog (std::move (trace));
        drive (*newDialog);
        return *newDialog;
    }

    /** "TxtName" has the keyboard focus and its whole text is selected. */
    bool nameFocusedAndSelected()
    {
        // Needs an open dialog. Both halves matter: without the focus the keys go elsewhere, and
        // without the full selection typing "room" would add to "Speaker" instead of replacing it.
        auto& editor = newDialog->getNameEditor();
        return editor.hasKeyboardFocus (false) && editor.getHighlightedRegion() == juce::Range<int> (0, editor.getTotalNumChars());
    }

    /** Types the name over the selected text and presses Return; when X hands the window
        its focus while keys are typed (the window then takes the focus from the name for a
        moment), the name is selected again with the mouse and typed again. */
    void submitName (const juce::String& name)
    {
        // A failed ASSERT leaves this helper only, not the test that called it; the test runs on
        // and meets the consequences in its own checks.
        ASSERT_TRUE (runMessageLoopUntil ([&] { return nameFocusedAndSelected(); }));
        auto& editor = newDialog->getNameEditor();
        ASSERT_TRUE (runMessageLoopUntil ([&]
        {
            // On an undisturbed first pass the name is still selected and is typed at once. After
            // a disturbed one part of the text is left unselected, so the 500 ms run out and the
            // mouse and ctrl+a select it anew. A pass waits 1.5 s at most, which leaves room for
            // about ten within the 15 s.
            if (! nameFocusedAndSelected() && ! runMessageLoopUntil ([&] { return nameFocusedAndSelected(); }, 500))
            {
                driver->click (editor);
                driver->key ("ctrl+a");
            }
            driver->type (name);
            return runMessageLoopUntil ([&] { return editor.getText() == name; }, 1000);
        }, 15000));
        // Sent only once the editor holds exactly the wanted name, as Return on a half-typed one
        // would test, or even store, another name.
        ASSERT_TRUE (driver->key ("Return"));
    }

    /** A refused name: the alert, answered; the dialog stays open with the name selected. */
    void expectRefused (const juce::String& name, const juce::String& shotName)
    {
        // The number of alerts so far is also the index of the next one: at the third refusal it
        // is 2, and message 2 is the one compared.
        const int before = alertMessages().size();
        submitName (name);
        ASSERT_NE (waitForAlert(), nullptr) << name;
        EXPECT_EQ (alertMessages().size(), before + 1);
        EXPECT_EQ (alertMessages()[before], text ("WeightingInvalidName")) << name;
        if (shotName.isNotEmpty())
            XDriver (*findAlertWindow()).screenshot (artefacts(), shotName);
        ASSERT_TRUE (answerAlert ("OK"));
        ASSERT_NE (newDialog, nullptr) << "the dialog stays open";
        // The selection is not just looked at for its own sake: the next submitName() starts by
        // waiting for it.
        EXPECT_TRUE (runMessageLoopUntil ([&] { return nameFocusedAndSelected(); })) << name;
    }

    CWeightingCurvesDlg& openList()
    {
        listDialog = showWeightingCurvesDialog();
        drive (*listDialog);
        return *listDialog;
    }

    // Takes the centre of a row from the list's coordinates to those of the dialog. The place
    // follows from the row height alone, so a row past the last curve has one too, which lets a
    // test click on empty space.
    juce::Point<int> rowPoint (int row)
    {
        auto& list = listDialog->getList();
        return listDialog->getLocalPoint (&list, list.getRowPosition (row, true).getCentre());
    }

    /** Every file of the fresh HOME but the desktop's caches. */
    juce::StringArray userFiles() const
    {
        // Lists names only, over the whole HOME, so a file stored outside the weighting folder
        // shows up as well; a changed content does not and needs bytesOf().
        juce::StringArray files;
        for (const auto& path : filesUnder (home.getHome()))
            if (! path.startsWith (".cache"))
                files.add (path);
        return files;
    }

    // The one file behind both "Room" and "Room Inv"; the inverted twin has none of its own.
    juce::File room;
    juce::Component::SafePointer<CNewWeightingCurveDlg> newDialog;
    juce::Component::SafePointer<CWeightingCurvesDlg> listDialog;
};
}

// All names go through a single dialog, so each refusal must leave it usable for the next. The
// five alerts counted at the end are the five refusals, which means the accepted name raised none.
TEST_F (WeightingCurveDialogs, NamesThatAreNotNewPlainFileNamesAreRefusedAndAGoodOneStoresTheTrace)
{
    openNew (capturedResponse());
    EXPECT_EQ (newDialog->getName(), "New Weighting Curve");
    // Only the size is compared; where the content sits inside the window depends on the title bar
    // and border.
    EXPECT_EQ (newDialog->getContentComponent()->getBounds().withZeroOrigin(), juce::Rectangle<int> (275, 75));
    EXPECT_EQ (find (*newDialog, "TxtName")->getBounds(), juce::Rectangle<int> (65, 10, 200, 20));
    EXPECT_EQ (find (*newDialog, "OK")->getBounds(), juce::Rectangle<int> (72, 45, 60, 20));
    EXPECT_EQ (find (*newDialog, "Cancel")->getBounds(), juce::Rectangle<int> (142, 45, 60, 20));
    EXPECT_EQ (newDialog->getNameEditor().getText(), "Speaker") << "the trace's name to start with";
    ASSERT_TRUE (runMessageLoopUntil ([&] { return nameFocusedAndSelected(); }));
    driver->screenshot (artefacts(), "new-weighting-opened");

    // Each refusal shows its own alert: the alert service's clock moves 2 s between alerts,
    // so that none is dropped as a repeat of the one before.
    Localiser::getInstance()->setClock ([now = juce::int64 (0)] () mutable { return now += 2000; });
    WeightingCurveLibrary::getInstance()->getNames (false);   // loaded: "X.crv" written
    // Taken after the library has loaded: a list made earlier would lack X.crv, and its arrival
    // would look like a file written by a refused name.
    const auto everything = userFiles();
    expectRefused ("   ", "new-weighting-invalid-name");
    expectRefused ("a inv", {});   // the inverted A, in other case
    expectRefused ("room", {});    // the user's curve, in other case
    // This would lead out of the weighting folder and the next name into a folder below it; the
    // comparison of the whole HOME covers both places.
    expectRefused ("../x", {});
    expectRefused ("a/b", {});
    EXPECT_EQ (userFiles(), everything) << "nothing written anywhere";
    EXPECT_EQ (bytesOf (room), roomCurve);

    submitName ("Room EQ");
    ASSERT_TRUE (runMessageLoopUntil ([&] { return newDialog == nullptr; }));
    const auto stored = weightingFolder.getChildFile ("Room EQ.crv");
    ASSERT_TRUE (stored.existsAsFile());
    const auto rows = rowsOf (stored);
    ASSERT_EQ ((int) rows.size(), bins - 1) << "bin 0 left out";
    // Bin k is row k - 1: bin 2 is row 1 and must read 200 Hz and 2 dB. The frequencies are whole
    // numbers and come back from the text exactly, while the levels need a tolerance.
    for (int k = 1; k < bins; ++k)
    {
        EXPECT_DOUBLE_EQ (rows[(size_t) k - 1].first, 100.0 * k);
        EXPECT_NEAR (rows[(size_t) k - 1].second, 1.0 + 0.5 * k, 1.0e-5) << k;
    }
    EXPECT_TRUE (WeightingCurveLibrary::getInstance()->getNames (true).contains ("Room EQ Inv"));
    EXPECT_EQ (alertMessages().size(), 5);
}

// A built-in name is free for a user's curve, yet looking the name up still gives the built-in
// one. The two are told apart by their values at 100 Hz.
TEST_F (WeightingCurveDialogs, BIsAcceptedAndListedWhileTheBuiltInBIsStillFound)
{
    openNew (capturedResponse());
    submitName ("B");
    ASSERT_TRUE (runMessageLoopUntil ([&] { return newDialog == nullptr; }));
    EXPECT_TRUE (weightingFolder.getChildFile ("B.crv").existsAsFile());
    auto* library = WeightingCurveLibrary::getInstance();
    // By alphabet "B" would stand before "Room", so this order shows that the list is not sorted
    // again when a curve is added.
    EXPECT_EQ (library->getNames (true), juce::StringArray ({ "Room", "Room Inv", "B", "B Inv" })) << "a new curve follows at the end";
    // B weighting at 100 Hz is -5.6 dB (the table of IEC 60651); the stored curve says 1.5 dB.
    auto b = library->findByName ("B");
    ASSERT_NE (b, nullptr);
    // The table holds one entry per frequency prepared, so entry 0 is the value at 100 Hz. The
    // stored curve has 1 + 0.5 = 1.5 dB there, 7.1 dB away from the built-in one, far beyond the
    // tolerance.
    const float at100[] { 100.0f };
    ASSERT_TRUE (b->prepareForFrequencies (at100, 1));
    EXPECT_NEAR (b->getTableValue (0), -5.6, 0.05);
}

TEST_F (WeightingCurveDialogs, OneEscapeClosesTheDialogFromTheNameAndFromTheWindowStoringNothing)
{
    const auto everything = userFiles();
    for (const bool fromName : { true, false })
    {
        openNew (capturedResponse());
        ASSERT_TRUE (runMessageLoopUntil ([&] { return nameFocusedAndSelected(); }));
        // Gives the dialog a name that it could store, so that the unchanged file list means
        // something.
        driver->type ("Never");
        if (! fromName)
        {
            // Tab hands the focus on to the buttons: the window then meets the key itself.
            ASSERT_TRUE (driver->key ("Tab"));
            // Without this wait Escape could still reach the name editor, and the second round
            // would only repeat the first.
            ASSERT_TRUE (runMessageLoopUntil ([&] { return ! newDialog->getNameEditor().hasKeyboardFocus (false); }));
        }
        driver->screenshot (artefacts(), fromName ? "new-weighting-before-escape" : "new-weighting-window-before-escape");
        ASSERT_TRUE (driver->key ("Escape"));
        EXPECT_TRUE (runMessageLoopUntil ([&] { return newDialog == nullptr; })) << (fromName ? "from the name" : "from the window");
        // Reached only when Escape did not close the dialog; left open, it would stay in the way
        // of the next round.
        if (newDialog != nullptr)
            delete newDialog.getComponent();
    }
    EXPECT_EQ (userFiles(), everything) << "nothing stored";
    EXPECT_FALSE (juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0) << "no dialog left modal";
}

// The name is a good one, so the alert comes from the export. Unlike after a refused name, the
// dialog does not stay for another try but goes once the alert is answered.
TEST_F (WeightingCurveDialogs, ASpectrumTraceCannotBeStoredAndTheDialogClosesAfterTheAlert)
{
    openNew (capturedSpectrum());
    submitName ("Noise Curve");
    ASSERT_NE (waitForAlert(), nullptr);
    EXPECT_EQ (alertMessages(), juce::StringArray (text ("WeightingTraceExportFail")));
    XDriver (*findAlertWindow()).screenshot (artefacts(), "new-weighting-export-failed");
    EXPECT_NE (newDialog, nullptr) << "open until the alert is closed";
    ASSERT_TRUE (answerAlert ("OK"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return newDialog == nullptr; }));
    EXPECT_FALSE (weightingFolder.getChildFile ("Noise Curve.crv").exists());
}

TEST_F (WeightingCurveDialogs, TheListShowsUserCurvesWithTwinsAndDeletingAnInvertedRowRemovesTheCurveEverywhere)
{
    // The data manager weights every family and one measurement of a tab with the user's curve.
    auto* manager = CDataMgr::getInstance();
    // Lets the manager turn a name into a curve; each lookup hands over an object that belongs to
    // the caller.
    manager->setWeightingFinder ([] (const juce::String& name) -> std::unique_ptr<IWeighting>
                                 { return WeightingCurveLibrary::getInstance()->findByName (name); });
    auto curve = WeightingCurveLibrary::getInstance()->findByName ("Room");
    ASSERT_NE (curve, nullptr);
    ASSERT_TRUE (manager->setWeighting (curve.get(), "AllSessions"));
    // The checks before the deletion are needed: a default or a measurement that had not taken the
    // curve in the first place would pass the later ones just as well.
    ASSERT_EQ (manager->getDefaultWeightingName (true), "Room");
    auto* tab = manager->createGroup ("Vantor", "Tab", {});
    ASSERT_NE (tab, nullptr);
    auto owned = std::make_unique<CMeasurementLive> (CMeasurement::transferFunction, "Speaker", 1, 0, 1, 1);
    owned->setId (manager->makeMeasurementId (CMeasurement::transferFunction));
    // Fetched before the move below, which leaves "owned" empty; from then on the tab owns the
    // measurement.
    auto* measurement = owned.get();
    ASSERT_TRUE (tab->addMeasurement (std::move (owned)));
    ASSERT_TRUE (manager->setWeighting (curve.get(), measurement->getId()));
    ASSERT_EQ (measurement->getWeightingName(), "Room");

    openList();
    EXPECT_EQ (listDialog->getName(), "Custom Weighting Curves");
    EXPECT_EQ (listDialog->getContentComponent()->getBounds().withZeroOrigin(), juce::Rectangle<int> (260, 300));
    EXPECT_EQ (listDialog->getList().getBounds(), juce::Rectangle<int> (10, 10, 240, 210));
    EXPECT_EQ (find (*listDialog, "Import")->getBounds(), juce::Rectangle<int> (68, 227, 60, 19));
    EXPECT_EQ (find (*listDialog, "Delete")->getBounds(), juce::Rectangle<int> (133, 227, 60, 19));
    EXPECT_EQ (find (*listDialog, "OK")->getBounds(), juce::Rectangle<int> (100, 271, 60, 19));
    EXPECT_TRUE (weightingFolder.getChildFile ("X.crv").existsAsFile());
    EXPECT_EQ (listDialog->getNames(), juce::StringArray ({ "Room", "Room Inv" })) << "never X";
    // The list opens with row 0 selected, so the click on empty space must leave 0 and the click
    // on row 1 must make a visible change.
    EXPECT_EQ (listDialog->getList().getSelectedRow(), 0);

    // An empty row selects nothing; the inverted row is selected by a click.
    driver->click (rowPoint (4));
    // Here the wait is meant to run out: half a second passes without the selection moving.
    EXPECT_FALSE (runMessageLoopUntil ([&] { return listDialog->getList().getSelectedRow() != 0; }, 500));
    ASSERT_TRUE (runMessageLoopUntil ([&]
    {
        // The click is repeated about once a second until it takes effect; clicking a row that is
        // already selected leaves it selected.
        driver->click (rowPoint (1));
        return runMessageLoopUntil ([&] { return listDialog->getList().getSelectedRow() == 1; }, 1000);
    }, 10000));
    driver->screenshot (artefacts(), "weighting-list");

    clickButton (*listDialog, "Delete");
    ASSERT_NE (waitForAlert(), nullptr);
    EXPECT_EQ (alertMessages(), juce::StringArray (text ("WeightingCurveDeletePrompt")));
    // The selected row is "Room Inv", which stands for the file of "Room"; both rows and the file
    // have to go.
    ASSERT_TRUE (answerAlert ("Yes"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return listDialog->getNames().isEmpty(); }));
    EXPECT_FALSE (room.exists());
    EXPECT_EQ (WeightingCurveLibrary::getInstance()->findByName ("Room Inv"), nullptr);
    EXPECT_EQ (measurement->getWeightingName(), "") << "no measurement keeps the curve";
    // Checks only that the curve is gone from both defaults, not which one takes its place.
    EXPECT_NE (manager->getDefaultWeightingName (true), "Room");
    EXPECT_NE (manager->getDefaultWeightingName (false), "Room");
    settledShot (*listDialog, "weighting-list-after-delete");

    clickButton (*listDialog, "Delete");
    EXPECT_EQ (waitForAlert (800), nullptr) << "nothing to delete, nothing asked";
    clickButton (*listDialog, "OK");
    ASSERT_TRUE (runMessageLoopUntil ([&] { return listDialog == nullptr; }));
}

TEST_F (WeightingCurveDialogs, ImportThroughTheChooserAlertsForABadFileAndStartsInTheLastFolder)
{
    // A folder apart from the weighting folder, so that importing has to make a copy.
    const auto incoming = home.getHome().getChildFile ("incoming");
    const auto bad = write (incoming.getChildFile ("Three.csv"), "100,1\n1000,2\n10000,3\n");   // 3 points: no curve
    // The upper-case extension is part of the test: the file is accepted and its copy is named
    // Hall.crv.
    const auto good = write (incoming.getChildFile ("Hall.TXT"), "63\t-1\n250\t0\n2000\t0\n8000\t-3\n");

    openList();
    clickButton (*listDialog, "Import");
    ASSERT_TRUE (runMessageLoopUntil ([] { return findChooser() != nullptr; }));
    EXPECT_EQ (findChooser()->getName(), "Import Weighting Curve");
    chooseTypedPath (bad.getFullPathName());
    ASSERT_NE (waitForAlert(), nullptr);
    EXPECT_EQ (alertMessages(), juce::StringArray (text ("WeightingImportFail")));
    XDriver (*findAlertWindow()).screenshot (artefacts(), "weighting-import-failed");
    ASSERT_TRUE (answerAlert ("OK"));
    EXPECT_EQ (listDialog->getNames(), juce::StringArray ({ "Room", "Room Inv" }));
    EXPECT_FALSE (weightingFolder.getChildFile ("Three.crv").exists()) << "the refused copy is gone";

    clickButton (*listDialog, "Import");
    ASSERT_TRUE (runMessageLoopUntil ([] { return findChooser() != nullptr; }));
    auto* browser = findOfType<juce::FileBrowserComponent> (*findChooser());
    ASSERT_NE (browser, nullptr);
    // The import before this one failed, so the folder is remembered from the choice of a file and
    // not from a successful import.
    EXPECT_EQ (browser->getRoot(), incoming) << "the folder of the last import";
    chooseTypedPath (good.getFullPathName());
    // One imported file adds two names, its own and the inverted one: 2 + 2 = 4.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return listDialog->getNames().size() == 4; }));
    EXPECT_EQ (listDialog->getNames(), juce::StringArray ({ "Room", "Room Inv", "Hall", "Hall Inv" }));
    EXPECT_EQ (bytesOf (weightingFolder.getChildFile ("Hall.crv")), bytesOf (good)) << "a byte-for-byte copy";
    EXPECT_EQ (alertMessages().size(), 1);
    settledShot (*listDialog, "weighting-list-after-import");
}
