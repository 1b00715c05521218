// The trace information sheet and the loads of the trace control panel as a user meets them:
// the header text of a file, "Info" on a selected trace and a rename from the sheet, the
// reference folder and trace files loaded as copies into the session folder, and Copy To ASCII
// leaving the stored traces as they were.

#include "TraceCtrlPanelFixture.h"

#include "ScopedEnvironment.h"
#include "app/ChangeMessageHub.h"
#include "data/CDataMgr.h"
#include "traces/CTraceInfo.h"
#include "traces/CTraceResponse.h"
#include "commands/CommandFileChoosers.h"

#include <ctime>

namespace
{
using vantor::test::runMessageLoopUntil;
using vantor::test::writeSpectrumTrace;

// Runs the information sheet and the panel's load, import and export commands on real trace files
// and compares what lands on disk, in the stored traces and at the listeners. The traces are
// written into the temporary home first; the panel's commands then work on the tree's selection.
// Folder and file dialogs are replaced by functions that answer at once, so those commands run
// without a user. TextRequests stands in for the live view and records what it is asked to do. The
// data manager is shared by the whole process, which is why tests compare its trace count before
// and after and TearDown() deletes it.
const juce::File artefacts { VANTOR_ARTEFACT_DIR };
const juce::Colour red (0xffd02020), green (0xff20a040);

// Writes a small but complete transfer function trace, creating its folder if needed. A failing
// ASSERT in here leaves this helper alone; the calling test goes on.
void writeResponseTrace (const juce::File& file)
{
    constexpr int bins = 3;
    auto set = std::make_shared<CDataSetResponse> ("Device", 0, "Device", 1, bins);
    set->sampleRate = 48000.0f;
    // Three bins from 0 Hz to half the sample rate belong to a transform of (3 - 1) * 2 = 4
    // samples.
    set->fftSize = (bins - 1) * 2;
    for (int k = 0; k < bins; ++k)
    {
        // The bins lie at 0, 12000 and 24000 Hz, with magnitudes of 0, -3 and -6 on the next line.
        set->getFrequencies()[k] = (float) k * 24000.0f / (float) (bins - 1);
        set->getMagnitudeBuffer (true, false)[k] = -3.0 * k;
        set->getRealBuffer (true, false)[k] = 1.0;
        set->getImagBuffer (true, false)[k] = 0.0;
        set->getCoherenceBuffer()[k] = 1.0;
    }
    // The trace is named after its file, so "Sub/t.trf" is later reported as "t".
    auto trace = std::make_shared<CTraceResponse> ("2:ResponseTrace", file.getFileNameWithoutExtension());
    trace->setDataSet (set);
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (trace->saveToFile (file.getFullPathName())) << file.getFullPathName();
}

/** What the live view would be asked for. */
struct TextRequests : CTraceCtrlPanel::Listener
{
    void traceChanged (std::shared_ptr<ITrace>) override { ++changes; }
    void traceShown (const juce::String&) override {}
    void copyTracesAsText (const std::vector<std::shared_ptr<ITrace>>& traces) override
    {
        // Names are kept in order of arrival; tests sort them before comparing.
        for (auto& trace : traces)
            copied.add (trace->getName());
    }
    void copyTraceAsText (std::shared_ptr<ITrace>) override {}
    // Source and target are noted as a pair of bare file names, for example "y.srf>y.txt"; nothing
    // is written.
    void exportAsText (const juce::File& source, const juce::File& target) override { exports.add (source.getFileName() + ">" + target.getFileName()); }
    void libraryRefreshed() override {}
    juce::StringArray copied, exports;
    int changes = 0;
};

class TraceInfoAndLoad : public TraceCtrlPanelFixture
{
protected:
    void TearDown() override
    {
        // An installed chooser refers to local variables of its test, so it must not outlive it.
        // Deleting the manager keeps stored traces from reaching the next test.
        CommandFileChoosers::install ({}, {});
        CDataMgr::deleteInstance();
        TraceCtrlPanelFixture::TearDown();
    }
};

TEST (TraceInfoHeader, TheHeaderReadsInEnglishWithDotsWhateverTheLocale)
{
    // The header shows local time while the times below are given in UTC, so the two agree only in
    // this zone. tzset() makes the C library take up the changed variable.
    ScopedEnvironment zone { "TZ", "UTC" };
    ::tzset();
    CTraceInfo spectrum;
    // Months count from 0 in juce::Time, so 11 is December, and 15:04:05 reads as 3:04:05pm.
    spectrum.captureTime = juce::Time (2026, 11, 15, 15, 4, 5, 0, false).toMilliseconds();
    spectrum.groupName = "Stage";
    spectrum.measurementName = "FOH";
    spectrum.fftText = "16k";
    spectrum.peakHoldType = "Decay";
    // The header shows whole seconds: 2500 ms read as "2".
    spectrum.peakHoldMilliseconds = 2500;
    spectrum.sampleRate = 48000;
    spectrum.bitDepth = 24;
    spectrum.deviceName = "Quad";
    // Differs from the device name in case alone. The spectrum's header is expected to have one
    // device line and no reference lines.
    spectrum.referenceDeviceName = "QUAD";
    spectrum.measurementChannel = "In 1";
    spectrum.versionText = "8.2.2.1";
    CTraceInfo response = spectrum;
    // Half past midnight must read as 12:30:00am, not as 0:30.
    response.captureTime = juce::Time (2026, 11, 15, 0, 30, 0, 0, false).toMilliseconds();
    response.referenceDeviceName = "Generator";
    response.referenceChannel = "Loop";
    response.delay = 1.5f;
    response.magnitudeThreshold = -20.25f;
    response.lirText = "On";

    // The calibration offset is not part of the trace information; it comes from the last
    // argument, -3.5, and is written with two decimals.
    const juce::String expectedSpectrum = "Captured: 15 Dec 2026 3:04:05pm\nGroup: Stage\nMeasurement: FOH\nFFT: 16k"
                                          "\nCalibration Offset: -3.50\nPeak Hold Type: Decay\nPeak Hold Seconds: 2\nPeak Hold Averaged: No"
                                          "\nSample Rate: 48000\nBit Depth: 24\nDevice: Quad\nMea Ch: In 1\nVersion: 8.2.2.1";
    // An unset field keeps its line, as "LIR Average: " shows with nothing after it. The
    // calibration offset and peak hold lines are absent for this kind.
    const juce::String expectedResponse = "Captured: 15 Dec 2026 12:30:00am\nGroup: Stage\nMeasurement: FOH\nFFT: 16k"
                                          "\nDelay: 1.50\nMag Threshold: -20.25\nLIR: On\nLIR Average: "
                                          "\nSample Rate: 48000\nBit Depth: 24\nMea Device: Quad\nMea Ch: In 1"
                                          "\nRef Device: Generator\nRef Ch: Loop\nVersion: 8.2.2.1";
    for (const bool comma : { false, true })
    {
        SCOPED_TRACE (comma ? "decimal comma locale" : "C locale");
        // Holds the locale for the second pass alone and restores it when the pass ends.
        // Formatting that follows the locale would write -3,50 there.
        std::unique_ptr<vantor::test::ScopedDecimalCommaLocale> locale;
        if (comma)
            locale = std::make_unique<vantor::test::ScopedDecimalCommaLocale>();
        EXPECT_EQ (CTraceInfoCtrl::makeHeaderText (spectrum, 1, -3.5f), expectedSpectrum);
        EXPECT_EQ (CTraceInfoCtrl::makeHeaderText (response, 2, 0.0f), expectedResponse);
    }
}

TEST_F (TraceInfoAndLoad, InfoShowsTheSheetOfTheSelectedTraceWhoseNewNameRenamesTheFile)
{
    const auto file = session.getChildFile ("Stage.srf");
    writeSpectrumTrace (file, red);
    // Occupies the name that the first rename below asks for.
    writeSpectrumTrace (session.getChildFile ("Taken.srf"), green);
    openTracePanel();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return rowTexts (sessionTree()).size() == 2; }));
    ASSERT_TRUE (clickRow (sessionTree(), "Stage.srf"));
    ASSERT_TRUE (tracePanel->getInfoButton().isEnabled());

    juce::DialogWindow* dialog = nullptr;
    auto findSheet = [&]
    {
        // The sheet is a top-level window, not a child of the panel, so it is looked up among the
        // desktop's windows by title. Each search also sets "dialog" anew, which leaves it null
        // once the sheet has closed.
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* window = dynamic_cast<juce::DialogWindow*> (desktop.getComponent (i)); window != nullptr && window->getName() == "Trace Info")
                return dialog = window;
        return dialog = nullptr;
    };
    ASSERT_TRUE (driver->clickUntil (tracePanel->getInfoButton(), [&] { return findSheet() != nullptr; }));
    auto* sheet = dynamic_cast<CTraceInfoCtrl*> (dialog->getContentComponent());
    ASSERT_NE (sheet, nullptr);
    EXPECT_EQ (sheet->getBounds().getWidth(), CTraceInfoCtrl::panelWidth);
    auto* name = vantor::test::findNamed<juce::TextEditor> (*sheet, "TxtName");
    auto* plot = vantor::test::findNamed<juce::Slider> (*sheet, "SpnPlot");
    ASSERT_TRUE (name != nullptr && plot != nullptr);
    EXPECT_EQ (name->getText(), "Stage");
    EXPECT_FALSE (plot->isEnabled()) << "a file the graph does not show is only looked at";
    EXPECT_EQ (vantor::test::findNamed<juce::Component> (*sheet, "ChkInvert"), nullptr) << "no inverted flag for a spectrum";
    // The colour swatch shows the trace's colour.
    auto* swatch = vantor::test::findNamed<juce::Component> (*sheet, "BtnColor");
    ASSERT_NE (swatch, nullptr);
    EXPECT_TRUE (runMessageLoopUntil ([&]
    {
        // The whole screen is captured because the swatch's position below is in screen
        // coordinates. It is repeated until the swatch has been painted, and an invalid image
        // counts as not yet.
        auto shot = vantor::test::screenshotOfWindow ("root", artefacts, "traceInfo");
        auto centre = swatch->getScreenBounds().getCentre();
        return shot.isValid() && shot.getPixelAt (centre.x, centre.y).getARGB() == red.getARGB();
    }));

    // A taken name is refused beside the editor; a free one renames file and inner name.
    vantor::test::XDriver typing (*dialog);
    // The fixture's driver aims at the panel's window; the sheet has a window of its own and needs
    // its own driver and focus.
    typing.focus();
    ASSERT_TRUE (typing.click (*name));
    // Selecting the old text first makes the typed name replace it.
    typing.key ("ctrl+a");
    typing.type ("Taken");
    // Keystrokes arrive through X one by one; pressing OK too early would apply half a name.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return name->getText() == "Taken"; }));
    ASSERT_TRUE (typing.click (*vantor::test::findNamed<juce::Component> (*sheet, "OK")));
    EXPECT_TRUE (runMessageLoopUntil ([] { return shownBubbleTexts().contains ("A trace with this name already exists.  Please specify a unique name for this trace."); }));
    EXPECT_NE (findSheet(), nullptr) << "the sheet stays open";
    typing.click (*name);
    typing.key ("ctrl+a");
    typing.type ("Stage left");
    ASSERT_TRUE (runMessageLoopUntil ([&] { return name->getText() == "Stage left"; }));
    ASSERT_TRUE (typing.click (*vantor::test::findNamed<juce::Component> (*sheet, "OK")));
    const auto renamed = session.getChildFile ("Stage left.srf");
    ASSERT_TRUE (runMessageLoopUntil ([&] { return renamed.existsAsFile() && ! file.exists(); }));
    // The name inside the file is read back from disk, as renaming the file alone would leave the
    // old one there.
    CTraceInfo info;
    ASSERT_TRUE (CTraceFile::readTraceFileInfo (renamed, info));
    EXPECT_EQ (info.traceName, "Stage left");
    EXPECT_TRUE (runMessageLoopUntil ([&] { return findSheet() == nullptr; })) << "OK closes it";
}

TEST_F (TraceInfoAndLoad, ApplyingWritesTheFileAndTellsOfChangesOnly)
{
    const auto file = session.getChildFile ("A.srf");
    writeSpectrumTrace (file, red);
    auto trace = CTraceFile::readTraceFile (file, [] (int) { return juce::String ("1:A"); });
    ASSERT_NE (trace, nullptr);
    struct Listener : CTraceInfoCtrl::Listener
    {
        void traceNameChanged (std::shared_ptr<ITrace>) override { ++changes; }
        void copyAsTextRequested (std::shared_ptr<ITrace>) override {}
        void exportRequested (std::shared_ptr<ITrace>) override {}
        int changes = 0;
    } listener;
    struct Messages : IChangeMessageListener
    {
        void changeMessageReceived (const CChangeMsg& message) override
        {
            // Other messages pass through the same hub, so those without a weighting are ignored.
            if (message.hasKey ("Weighting"))
                weightings.add (juce::String (message.getKind()) + ":" + message.getValue ("Weighting"));
        }
        juce::StringArray weightings;
    } messages;
    // The hub gets a pointer to a local object, so it has to be removed before the test ends. The
    // checks from here on are EXPECTs, which do not leave the test early.
    ChangeMessageHub::getInstance()->addListener (&messages);

    CTraceInfoCtrl sheet (trace);
    sheet.setListener (&listener);
    // An old date, January 2020 with the month counted from 0, makes a rewrite visible in the
    // file's time.
    file.setLastModificationTime (juce::Time (2020, 0, 1, 0, 0));
    EXPECT_TRUE (sheet.apply());
    EXPECT_GT (file.getLastModificationTime().getYear(), 2020) << "written back even without a change";
    // The file was saved, but the listener hears of real changes and there was none.
    EXPECT_EQ (listener.changes, 0);

    vantor::test::findNamed<juce::Slider> (sheet, "SpnPlot")->setValue (0.0);
    // Without a notification the box's change handler does not run, so apply() has to read the
    // control itself.
    vantor::test::findNamed<juce::ComboBox> (sheet, "CboWeight")->setText ("A", juce::dontSendNotification);
    EXPECT_TRUE (sheet.apply());
    EXPECT_EQ (trace->getPreferredPlot(), 1);
    EXPECT_EQ (trace->getWeightingName(), "A");
    // Two fields changed, yet the listener is told once for the whole apply().
    EXPECT_EQ (listener.changes, 1);
    // Both calls of apply() together sent a single message with a weighting.
    EXPECT_EQ (messages.weightings, juce::StringArray ("1:1:A"));
    ChangeMessageHub::getInstance()->removeListener (&messages);
}

TEST_F (TraceInfoAndLoad, AReferenceFolderAndLoadedFilesArriveAsCopiesInTheSessionFolder)
{
    auto source = home.getHome().getChildFile ("FOH Day");
    writeSpectrumTrace (source.getChildFile ("a.srf"), red);
    writeSpectrumTrace (source.getChildFile ("b.ref"), green);   // a spectrum under the legacy extension
    writeResponseTrace (source.getChildFile ("c.trf"));
    auto empty = home.getHome().getChildFile ("Only TF");
    // A folder without a single spectrum, for the case where nothing fits the panel.
    writeResponseTrace (empty.getChildFile ("c.trf"));
    juce::File answer;
    openTracePanel();
    // Answers at once in place of the folder dialog. "answer" is captured by reference, so each
    // load gets the value set just before it.
    tracePanel->setFolderChooser ([&] (const juce::String&, const juce::File&, std::function<void (const juce::File&)> onChosen) { onChosen (answer); });

    answer = source;
    tracePanel->LoadReferenceFolder();
    const auto copies = session.getChildFile ("FOH Day");
    EXPECT_TRUE (copies.getChildFile ("a.srf").existsAsFile());
    // The legacy extension is replaced on the way in: b.ref arrives as b.srf.
    EXPECT_TRUE (copies.getChildFile ("b.srf").existsAsFile());
    EXPECT_EQ (copies.getNumberOfChildFiles (juce::File::findFiles), 2) << "no transfer function in the spectrum panel";
    answer = empty;
    tracePanel->LoadReferenceFolder();
    EXPECT_FALSE (session.getChildFile ("Only TF").exists()) << "nothing fitting, no folder";

    // A loaded file named X becomes X-1, then X-2, in the session folder.
    juce::Array<juce::File> chosen { source.getChildFile ("a.srf") };
    // Returns the same file each time, so the second load meets the copy made by the first.
    CommandFileChoosers::install ([&] (const juce::String&, const juce::File&, const juce::String&) { return chosen; }, {});
    tracePanel->LoadTraces();
    tracePanel->LoadTraces();
    // The number is added even though the session folder itself holds no a.srf; the earlier copy
    // lies in "FOH Day".
    EXPECT_TRUE (session.getChildFile ("a-1.srf").existsAsFile());
    EXPECT_TRUE (session.getChildFile ("a-2.srf").existsAsFile());
    CTraceInfo info;
    // The name stored inside the copy follows its new file name.
    ASSERT_TRUE (CTraceFile::readTraceFileInfo (session.getChildFile ("a-2.srf"), info));
    EXPECT_EQ (info.traceName, "a-2");
}

TEST_F (TraceInfoAndLoad, CopyToAsciiOverAFolderTakesBothKindsAndLoadsNothingForGood)
{
    auto folder = session.getChildFile ("Both");
    writeSpectrumTrace (folder.getChildFile ("s.srf"), red);
    // A transfer function one level down, in the session folder of the spectrum panel: the command
    // has to search sub folders and take the other kind too.
    writeResponseTrace (folder.getChildFile ("Sub/t.trf"));
    TextRequests requests;
    openTracePanel();
    tracePanel->setListener (&requests);
    // The item is used without a null check below, so it has to exist first.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return sessionTree().findItemForFile (folder.getFullPathName()) != nullptr; }));
    sessionTree().findItemForFile (folder.getFullPathName())->setSelected (true, true);
    auto* manager = CDataMgr::getInstance();
    const auto before = manager->getStoredTraces().size();

    ASSERT_TRUE (tracePanel->perform (juce::ApplicationCommandTarget::InvocationInfo (CTraceCtrlPanel::copyToAsciiCommand)));
    // The order in which the folder is searched does not matter here.
    requests.copied.sort (false);
    EXPECT_EQ (requests.copied, juce::StringArray ({ "s", "t" }));
    // The traces had to be read to be copied, but none stays among the stored ones.
    EXPECT_EQ (manager->getStoredTraces().size(), before);

    sessionTree().clearSelectedItems();
    // With nothing selected the command shows a hint instead of calling the listener.
    tracePanel->CopyToAscii();
    EXPECT_TRUE (runMessageLoopUntil ([] { return shownBubbleTexts().contains ("Select as item before attempting to export."); }));
}

TEST_F (TraceInfoAndLoad, ImportsExportsAndAWeightingCurveGoThroughTheSessionFolderAndTheListener)
{
    TextRequests requests;
    auto folder = session.getChildFile ("Day");
    writeSpectrumTrace (folder.getChildFile ("x.srf"), red);
    writeSpectrumTrace (session.getChildFile ("y.srf"), green);
    openTracePanel();
    tracePanel->setListener (&requests);
    auto* manager = CDataMgr::getInstance();

    // An imported text trace joins the stored traces and lands in the session folder.
    auto imported = vantor::test::makeSpectrumTrace ("Imported", red);
    tracePanel->traceImported (imported);
    EXPECT_TRUE (session.getChildFile ("Imported.srf").existsAsFile());
    // The pointers are compared: the manager holds the imported object itself, found under its new
    // file's path, not a second one read from disk.
    EXPECT_EQ (manager->findStoredTrace (session.getChildFile ("Imported.srf").getFullPathName()), imported);

    // Export To ASCII: a folder keeps its name, a file becomes ".txt", in the chosen folder.
    const auto destination = home.getHome().getChildFile ("Export");
    destination.createDirectory();
    tracePanel->setFolderChooser ([&] (const juce::String&, const juce::File&, std::function<void (const juce::File&)> onChosen) { onChosen (destination); });
    ASSERT_TRUE (runMessageLoopUntil ([&] { return sessionTree().findItemForFile (folder.getFullPathName()) != nullptr
                                                   && sessionTree().findItemForFile (session.getChildFile ("y.srf").getFullPathName()) != nullptr; }));
    sessionTree().findItemForFile (folder.getFullPathName())->setSelected (true, true);
    // The second argument is false here, so y.srf joins the folder in the selection instead of
    // replacing it.
    sessionTree().findItemForFile (session.getChildFile ("y.srf").getFullPathName())->setSelected (true, false);
    tracePanel->ExportToAscii();
    requests.exports.sort (false);
    // The folder is passed on as one request, not as one for each file in it.
    EXPECT_EQ (requests.exports, juce::StringArray ({ "Day>Day", "y.srf>y.txt" }));

    // "Export As Weighting Curve" in the transfer-function panel opens the dialog for the
    // selected file and keeps nothing loaded afterwards.
    auto responses = library.getChildFile ("Transfer Function/Session Data");
    writeResponseTrace (responses.getChildFile ("Sub.trf"));
    // A second panel of the other kind, without a window: commands and tree work on the model
    // alone. The fixture has set the folder above as the session folder for this kind.
    CTraceCtrlPanel response ("Transfer Function", 2);
    response.setModel (models.traces);
    response.setSize (300, 400);
    auto& tree = response.getLibraryComponent().getSessionTree();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return tree.findItemForFile (responses.getChildFile ("Sub.trf").getFullPathName()) != nullptr; }));
    tree.findItemForFile (responses.getChildFile ("Sub.trf").getFullPathName())->setSelected (true, true);
    // Counted just before the command, since the import above has already added a trace.
    const auto stored = manager->getStoredTraces().size();
    ASSERT_TRUE (response.perform (juce::ApplicationCommandTarget::InvocationInfo (CTraceCtrlPanel::exportAsWeightingCurveCommand)));
    EXPECT_TRUE (runMessageLoopUntil ([] { return vantor::test::isTopModalShowing()
                                                  && juce::Component::getCurrentlyModalComponent()->getName() == "New Weighting Curve"; }));
    // Checked while the dialog is still open: the trace it works on is not among the stored ones.
    EXPECT_EQ (manager->getStoredTraces().size(), stored);
    // Dismisses the dialog while the local panel that opened it still exists; TearDown() would
    // come after the panel has gone.
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
}
}
