// "STI Detail" over the real analysis of a reverberant room: the modulation transfer indices,
// grades and ratings against the closed form of IEC 60268-16, the rules of Apply (offset, noise,
// a busy analysis), the level cells typed on the display, and "Import Noise" of spectrum traces
// against the octave-band power of pink noise.

#include "DeviceManagerFixture.h"
#include "ImpulseDialogFixture.h"
#include "TraceTestSupport.h"

#include "app/Numbers.h"
#include "traces/CTraceFile.h"
#include "traces/CTraceResponse.h"
#include "traces/CTraceSpectrum.h"
#include "ui/controlbar/dialogs/CImpulseAllBandsDlg.h"
#include "ui/controlbar/dialogs/CImpulseSTIDlg.h"
#include "ui/widgets/OpenFileChooser.h"

#include <atomic>
#include <cmath>

using namespace vantor::test;

namespace
{
// The synthesised impulse and the closed forms both take this value, so what is measured and what
// is expected describe the same room.
constexpr double reverberationTime = 0.8;
constexpr int octaves = CSpeechTransmissionIndex::bandCount;

/** A spectrum trace file of pink noise: power c / f per bin (the bin at 0 Hz silent). */
juce::File pinkNoiseTrace (const juce::File& file, float rate, float calibrationOffset, double c = 1.0e-3)
{
    // pinkOctaveLevel divides by the same 65536 to get its bin width. Changing the size in one
    // place alone would shift the expected level against the trace.
    constexpr int fftSize = 65536;
    const double binWidth = rate / (double) fftSize;
    // The bin at 0 Hz is set apart because c / f would divide by zero there.
    const auto power = [=] (int k) { return k == 0 ? 0.0 : c / (k * binWidth); };
    auto trace = std::make_shared<CTraceSpectrum> ("1:Spectrum", "Pink");
    trace->setDataSet (makeSpectrumSet (rate, fftSize, power, power));
    trace->setCalibrationOffset (calibrationOffset);
    // EXPECT rather than ASSERT, since a fatal assertion returns without a value and does not
    // compile in a function that returns a file.
    EXPECT_TRUE (CTraceFile::writeTraceFile (*trace, file));
    return file;
}

/** The level of an octave band of that pink noise: the integral of c / f over the band in bins,
    which is (c / bin width) ln (upper / lower) whatever the band's place. */
double pinkOctaveLevel (float rate, double c = 1.0e-3)
{
    const double binWidth = rate / 65536.0;
    // The octave's edges are a factor of 10^0.3, about 1.995, apart, and its logarithm is 0.691.
    // At 48000 Hz a bin is 0.732 Hz wide, so the sum is 0.001 / 0.732 * 0.691 = 0.000943, or about
    // -30.25 dB before calibration. At 16000 Hz the bins are three times narrower and the result
    // rises to about -25.48 dB.
    return 10.0 * std::log10 (c / binWidth * std::log (std::pow (10.0, 0.3)));
}

/** A model whose property 2 is the spectrum session folder. */
struct FolderModel : IDataModel
{
    int getProperty (const juce::var& id, juce::var& value) override
    {
        // Any other id is answered with notPresent and leaves the caller's value untouched.
        if ((int) id != 2)
            return notPresent;
        value = folder;
        return ok;
    }
    int setProperty (const juce::var&, const juce::var&) override { return notHandled; }
    juce::String folder;
};

// Fixture for the dialog on its own. Each test prepares an analysis, passes it to open(), then
// finds controls by name and cells by row and octave. The dialog is deleted either by itself when
// its modal state ends or by the destructor, and the safe pointer tells which has happened.
class StiDetail : public ImpulseDialogTest
{
protected:
    ~StiDetail() override
    {
        // The chooser is shared by the whole program, and a test's replacement holds references to
        // that test's locals. It has to be gone before another test could call it.
        OpenFileChooser::setChooser ({});
        // A dialog closed by its test has deleted itself and the pointer is null by now. One that
        // is still open, as after a refused Apply, is deleted here.
        if (dialog != nullptr)
            delete dialog.getComponent();
    }

    /** Opens the dialog as "All Bands" does; the modal result lands in `result`. */
    void open (CImpulseAnalysis& analysis, IDataModel* model = nullptr)
    {
        // Allocated with new because the last argument of enterModalState below makes the dialog
        // delete itself once dismissed. It must never be a local or sit in a smart pointer that
        // owns it.
        dialog = new CImpulseSTIDlg (&analysis);
        dialog->setModal (true);
        dialog->setModel (model);
        dialog->buildContent();
        dialog->centreWithSize (dialog->getWidth(), dialog->getHeight());
        // The callback below copies the shared pointer, so the integer lives on for a late report.
        // Its capture is named `kept` and hides the fixture's `kept` with the alerts inside that
        // lambda.
        dialog->setVisible (true);
        // The result outlives the test: a dialog deleted by the test reports later.
        dialog->enterModalState (true, juce::ModalCallbackFunction::create ([kept = result] (int r) { *kept = r; }), true);
    }

    template <typename Type = juce::Component>
    Type& control (const juce::String& name)
    {
        auto* found = findNamed<Type> (*dialog, name);
        EXPECT_NE (found, nullptr) << name;
        return *found;
    }

    /** The level editor of that row (2 EQ, 3 noise) and octave index. */
    juce::TextEditor* cell (int row, int octave)
    {
        // Held in a std::function so that the lambda can call itself on each child. The search
        // goes depth first and gives null when no editor matches.
        std::function<juce::TextEditor* (juce::Component&)> search = [&] (juce::Component& parent) -> juce::TextEditor*
        {
            for (auto* child : parent.getChildren())
            {
                // The level editors share one name, so the row and column properties tell them
                // apart. The column counts octaves from 0 here, whereas getCellText counts them
                // from 1.
                if (auto* editor = dynamic_cast<juce::TextEditor*> (child); editor != nullptr && editor->getName() == "TxtNoise"
                    && (int) editor->getProperties()["RowId"] == row && (int) editor->getProperties()["ColumnId"] == octave)
                    return editor;
                if (auto* deeper = search (*child))
                    return deeper;
            }
            return nullptr;
        };
        return search (*dialog);
    }

    juce::String offsetText() { return control<juce::TextEditor> ("TxtOffsetSignal").getText(); }
    // The false suppresses the change message, so the text is put in place without telling
    // listeners. This differs from typing followed by Return.
    void setOffsetText (const juce::String& text) { control<juce::TextEditor> ("TxtOffsetSignal").setText (text, false); }
    void click (const juce::String& button) { clickNow (control<juce::Button> (button)); }
    // Deletion follows the end of the modal state through the message loop, so the loop has to run
    // before the safe pointer can turn null.
    bool closed() { return runMessageLoopUntil ([this] { return dialog == nullptr; }, 2000); }

    static void expectSpeechLevel (CImpulseAnalysis& analysis, bool on, float offset)
    {
        // Both variables start with values the check would reject, so a getSpeechLevel that wrote
        // nothing fails instead of passing by luck.
        bool isOn = ! on;
        float actual = -1.0f;
        analysis.getSpeechLevel (isOn, actual);
        EXPECT_EQ (isOn, on);
        EXPECT_EQ (actual, offset);
    }

    static std::vector<float> storedNoise (CImpulseAnalysis& analysis)
    {
        // The equaliser levels come back from the same call and are dropped here.
        std::vector<float> noise, eq;
        analysis.copyStiCorrections (noise, eq);
        return noise;
    }

    juce::Component::SafePointer<CImpulseSTIDlg> dialog;
    // -1 stands for a dialog that has not reported yet. OK reports 0, so the two cannot be
    // confused.
    std::shared_ptr<int> result = std::make_shared<int> (-1);
};
}

TEST_F (StiDetail, ShowsTheModulationIndicesGradesAndRatingsOfTheAnalysis)
{
    auto analysis = analysisOf (reverberantImpulse (reverberationTime, 96000, 48000.0), Steps::sti);
    open (*analysis);
    // Octave columns run from 1 to 7 in getCellText. The row's caption is read through
    // valueColumnId instead.
    for (int octave = 1; octave <= octaves; ++octave)
        for (const int row : { (int) CImpulseSTIDlg::mtiRow, (int) CImpulseSTIDlg::mtipaRow })
        {
            const auto text = dialog->getCellText (row, octave);
            // One digit, the point and three decimals make five characters, as in "0.512". A
            // negative value or one of 10 and above would be longer. The MTIPA row gets this
            // format check alone, while the MTI row is also held against the closed form.
            EXPECT_EQ (text.length(), 5) << text;   // "%.3f"
            if (row == CImpulseSTIDlg::mtiRow)
            {
                EXPECT_NEAR (text.getDoubleValue(), closedFormMti (reverberationTime), 0.01) << octave;
            }
        }
    EXPECT_EQ (dialog->getCellText (CImpulseSTIDlg::noiseRow, CImpulseSTIDlg::valueColumnId), "Noise dB");

    double sti = 0.0, stipa = 0.0, cis = 0.0;
    ASSERT_TRUE (analysis->getSti (sti, stipa, cis));
    // The analysis is compared with theory within 0.01. The texts below are compared exactly, but
    // with the analysis's own numbers, so a display error and a calculation error fail in
    // different places.
    EXPECT_NEAR (sti, closedFormSti (reverberationTime), 0.01);
    const auto stiText = control<juce::TextEditor> ("TxtSTI").getText();
    EXPECT_EQ (stiText, vantor::Numbers::formatFixed (sti, 2) + " " + CSpeechTransmissionIndex::stiCategoryName ((float) sti));
    EXPECT_EQ (control<juce::TextEditor> ("TxtSTIPA").getText(),
               vantor::Numbers::formatFixed (stipa, 2) + " " + CSpeechTransmissionIndex::stiCategoryName ((float) stipa));
    EXPECT_EQ (control<juce::TextEditor> ("TxtCIS").getText(), vantor::Numbers::formatFixed (cis, 2));
    // The rating labels are recognised by their y position of 160, so moving them in the layout
    // empties this list. Their order is that of the content's children: CIS, STI, STIPA.
    juce::StringArray ratings;
    for (auto* child : dialog->getContentComponent()->getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getY() == 160)
            ratings.add (label->getText());
    EXPECT_EQ (ratings, (juce::StringArray { CSpeechTransmissionIndex::cisRatingName ((float) cis),
                                             CSpeechTransmissionIndex::stiRatingName ((float) sti),
                                             CSpeechTransmissionIndex::stiRatingName ((float) stipa) }));
    // The checks above need no display, so the test still counts where no screenshot can be taken.
    if (canDriveDisplay())
        XDriver (*dialog).screenshot (artefacts(), "StiDetailReverberantRoom");
}

TEST_F (StiDetail, WithoutAnImpulseItShowsZerosWithoutGradesOrRatings)
{
    CImpulseAnalysis analysis;
    open (analysis);
    // The exact comparison also proves that no category name follows the number, as it does when
    // there is a result.
    EXPECT_EQ (control<juce::TextEditor> ("TxtSTI").getText(), "0.00");
    EXPECT_EQ (control<juce::TextEditor> ("TxtSTIPA").getText(), "0.00");
    EXPECT_EQ (dialog->getCellText (CImpulseSTIDlg::mtiRow, 1), "0.000");
    for (auto* child : dialog->getContentComponent()->getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getY() == 160)
        {
            EXPECT_EQ (label->getText(), "");
        }
    // With no impulse the levels cannot be edited: both the offset and the import are disabled.
    EXPECT_FALSE (control ("TxtOffsetSignal").isEnabled());
    EXPECT_FALSE (control ("Import Noise").isEnabled());
}

TEST_F (StiDetail, WithAcousticLevelsOnAnOffsetThatIsNotPositiveIsRefused)
{
    auto analysis = analysisOf (reverberantImpulse (reverberationTime, 48000, 48000.0), Steps::sti);
    open (*analysis);
    // Ticking the box is what enables the offset editor, which starts out disabled because this
    // analysis has no speech level set.
    click ("ChkAcoustic");
    ASSERT_TRUE (control ("TxtOffsetSignal").isEnabled());
    // Empty text and letters are refused with the same message as a zero.
    for (const auto* typed : { "0", "", "abc", "0.00" })
    {
        SCOPED_TRACE (typed);
        // Cleared on every pass, so the comparison below demands exactly one alert per click.
        kept->alerts.clear();
        setOffsetText (typed);
        click ("OK");
        EXPECT_EQ (kept->alerts, juce::StringArray { text ("STICalibrationOffset") });
        EXPECT_NE (dialog, nullptr);
        // A refused OK must not apply part of the dialog: the flag stays off although the box is
        // ticked.
        expectSpeechLevel (*analysis, false, 0.0f);
    }
    // A positive offset goes through, and OK closes.
    setOffsetText ("75.5");
    // This is the same dialog that refused four times, so a refusal must leave it usable.
    click ("OK");
    EXPECT_TRUE (closed());
    EXPECT_EQ (*result, 0);
    expectSpeechLevel (*analysis, true, 75.5f);
}

TEST_F (StiDetail, WithAcousticLevelsOffOkAppliesTheFlagWithoutCheckingTheOffset)
{
    auto analysis = analysisOf (reverberantImpulse (reverberationTime, 48000, 48000.0), Steps::sti);
    // Set before the dialog opens, since open() is where the box and the offset text are filled
    // from the analysis.
    ASSERT_TRUE (analysis->setSpeechLevel (true, 80.0f));
    open (*analysis);
    EXPECT_TRUE (control<juce::ToggleButton> ("ChkAcoustic").getToggleState());
    EXPECT_EQ (offsetText(), "80.00");
    click ("ChkAcoustic");
    // A zero would be refused if the box were still ticked.
    setOffsetText ("0");
    click ("OK");
    EXPECT_TRUE (closed());
    EXPECT_TRUE (kept->alerts.isEmpty());
    // The stored offset stays at 80 and does not become the typed 0: with the levels off, Apply
    // changes the flag and leaves the offset alone.
    expectSpeechLevel (*analysis, false, 80.0f);
}

TEST_F (StiDetail, ImportNoiseTakesTheOctaveBandLevelsOfASpectrumTrace)
{
    auto analysis = analysisOf (reverberantImpulse (reverberationTime, 48000, 48000.0), Steps::sti);
    // A positive offset gets Apply past the offset rule, so the noise levels decide the outcome.
    ASSERT_TRUE (analysis->setSpeechLevel (true, 70.0f));
    open (*analysis);
    // The calibration offset is added to the level in dB: about -30.25 + 94 = 63.75 dB is expected
    // in every octave.
    const auto pink = pinkNoiseTrace (home.getHome().getChildFile ("Pink.srf"), 48000.0f, 94.0f);
    ASSERT_TRUE (dialog->importNoiseFrom (pink));
    const auto& noise = dialog->getNoiseLevels();
    ASSERT_EQ (noise.size(), (size_t) octaves);
    // Every octave of pink noise holds the same power; a third-octave would read 4.77 dB less.
    for (const float level : noise)
        EXPECT_NEAR (level, pinkOctaveLevel (48000.0f) + 94.0, 0.1);
    EXPECT_EQ (cell (CImpulseSTIDlg::noiseRow, 3)->getText(), vantor::Numbers::formatFixed (noise[3], 2));
    // The import changes the dialog's own copy of the levels. The analysis keeps its seven zeros
    // until Apply.
    EXPECT_EQ (storedNoise (*analysis), std::vector<float> (7, 0.0f));   // nothing applied yet

    click ("Apply");
    EXPECT_TRUE (kept->alerts.isEmpty());
    EXPECT_EQ (storedNoise (*analysis), noise);

    // A file that is not a spectrum trace changes nothing and says nothing.
    auto response = std::make_shared<CTraceResponse> ("2:Response", "Response");
    // A valid trace file of the wrong kind, which reaches a different check than the garbage file
    // below, one that cannot be read as a trace at all.
    response->setDataSet (makeResponseSet (48000.0f, 1024, [] (int) { return std::complex<double> (1.0, 0.0); }, true));
    const auto responseFile = home.getHome().getChildFile ("Response.trf");
    ASSERT_TRUE (CTraceFile::writeTraceFile (*response, responseFile));
    const auto garbage = home.getHome().getChildFile ("Garbage.srf");
    ASSERT_TRUE (garbage.replaceWithText ("not a trace"));
    for (const auto& file : { responseFile, garbage })
    {
        EXPECT_FALSE (dialog->importNoiseFrom (file));
        // A failed import must leave the levels of the earlier good one, neither clearing nor
        // partly replacing them.
        EXPECT_EQ (dialog->getNoiseLevels(), noise);
    }
    EXPECT_TRUE (kept->alerts.isEmpty());
}

TEST_F (StiDetail, ASpectrumEndingBelowEightKilohertzOrWithNegativeLevelsIsRefusedOnApply)
{
    auto analysis = analysisOf (reverberantImpulse (reverberationTime, 48000, 48000.0), Steps::sti);
    ASSERT_TRUE (analysis->setSpeechLevel (true, 70.0f));
    // Noise of 30 dB is stored first, so that a refused Apply can be told from one that wrote
    // zeros or the imported values.
    ASSERT_TRUE (analysis->setStiCorrections (std::vector<float> (7, 30.0f), {}, true));
    open (*analysis);

    struct Case { const char* name; float rate; float calibration; bool allOctaves; };
    // At 16000 Hz the spectrum ends at 8000 Hz, inside the top octave, whose upper edge lies near
    // 11300 Hz, so fewer than seven levels come back. The second file covers all seven octaves,
    // but -30.25 - 200 gives about -230 dB, which is negative.
    for (const auto& c : { Case { "Narrow.srf", 16000.0f, 94.0f, false }, Case { "Uncalibrated.srf", 48000.0f, -200.0f, true } })
    {
        SCOPED_TRACE (c.name);
        kept->alerts.clear();
        // The import itself succeeds in both cases. The levels are judged in Apply, so the user
        // sees what was read before it is refused.
        ASSERT_TRUE (dialog->importNoiseFrom (pinkNoiseTrace (home.getHome().getChildFile (c.name), c.rate, c.calibration)));
        const auto& noise = dialog->getNoiseLevels();
        EXPECT_EQ (noise.size() == (size_t) octaves, c.allOctaves) << noise.size();
        ASSERT_FALSE (noise.empty());
        // The lowest octave lies within both spectra and must be right even when the top one is
        // missing: about -25.48 + 94 = 68.52 dB for the narrow file.
        EXPECT_NEAR (noise[0], pinkOctaveLevel (c.rate) + c.calibration, 0.1);
        click ("Apply");
        EXPECT_EQ (kept->alerts, juce::StringArray { text ("STINoiseLevelsInvalid") });
        EXPECT_EQ (storedNoise (*analysis), std::vector<float> (7, 30.0f));
    }
}

TEST_F (StiDetail, ImportNoiseAsksForATraceInTheSpectrumSessionFolder)
{
    VANTOR_NEEDS_DISPLAY();
    auto analysis = analysisOf (reverberantImpulse (reverberationTime, 48000, 48000.0), Steps::sti);
    ASSERT_TRUE (analysis->setSpeechLevel (true, 70.0f));
    FolderModel model;
    model.folder = home.getHome().getChildFile ("Session").getFullPathName();
    const auto pink = pinkNoiseTrace (home.getHome().getChildFile ("Pink.srf"), 48000.0f, 94.0f);
    juce::String askedTitle, askedPatterns;
    juce::File askedStart;
    // Stands in for the file dialog: it notes what it was asked for and answers at once with the
    // pink noise file, inside the call itself.
    OpenFileChooser::setChooser ([&] (const juce::String& title, const juce::File& start, const juce::String& patterns,
                                      OpenFileChooser::OnChosen onChosen)
    {
        askedTitle = title;
        askedStart = start;
        askedPatterns = patterns;
        onChosen (pink);
    });
    open (*analysis, &model);
    XDriver driver (*dialog);
    ASSERT_TRUE (driver.focus());
    // The stored noise is 0 before the import and about 63.75 dB after it, so 50 separates the two
    // states.
    ASSERT_TRUE (driver.clickUntil (control<juce::Button> ("Import Noise"), [&] { return dialog->getNoiseLevels()[0] > 50.0f; }));
    EXPECT_EQ (askedTitle, "Select Trace");
    EXPECT_EQ (askedStart.getFullPathName(), model.folder);
    EXPECT_EQ (askedPatterns, "*.srf;*.ref");
    // The cell is polled separately because its text may follow the level only after further
    // messages.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return cell (CImpulseSTIDlg::noiseRow, 0)->getText().getFloatValue() > 50.0f; }));
}

TEST_F (StiDetail, LevelCellsTakeWhatIsTypedWithReturnAndNothingElse)
{
    VANTOR_NEEDS_DISPLAY();
    auto analysis = analysisOf (reverberantImpulse (reverberationTime, 48000, 48000.0), Steps::sti);
    ASSERT_TRUE (analysis->setSpeechLevel (true, 80.0f));
    // Noise and EQ start at different values, so a row that shows the other row's levels is
    // noticed.
    ASSERT_TRUE (analysis->setStiCorrections (std::vector<float> (7, 20.0f), std::vector<float> (7, 1.0f), true));
    open (*analysis);
    XDriver driver (*dialog);
    ASSERT_TRUE (driver.focus());

    // Types into a cell as a user would. An empty `finish` leaves the text uncommitted. A failed
    // ASSERT in here ends the lambda and not the test, so the checks after the call still run.
    const auto typeInto = [&] (int row, int octave, const juce::String& typed, const juce::String& finish)
    {
        auto* editor = cell (row, octave);
        ASSERT_NE (editor, nullptr);
        ASSERT_TRUE (driver.click (centreInWindow (*editor)));
        // Key events go to whatever holds the focus, and the click arrives through the message
        // loop. Without this wait the first keys could land elsewhere.
        ASSERT_TRUE (runMessageLoopUntil ([&] { return editor->hasKeyboardFocus (false); }));
        // Selecting everything makes the typed text replace the old level instead of being
        // inserted into it.
        ASSERT_TRUE (driver.key ("ctrl+a"));
        ASSERT_TRUE (driver.type (typed));
        if (finish.isNotEmpty())
        {
            ASSERT_TRUE (driver.key (finish));
        }
    };
    struct Case { int row, octave; const char* typed; const char* finish; const char* shown; float stored; };
    const Case cases[] = {
        { CImpulseSTIDlg::eqRow, 3, "-3.5", "Return", "-3.50", -3.5f },      // EQ takes a negative value
        { CImpulseSTIDlg::noiseRow, 0, "-42", "Return", "42.00", 42.0f },    // Noise drops the minus sign
        { CImpulseSTIDlg::noiseRow, 1, "0", "Return", "0.00", 0.0f },        // a noise of 0 is fine
        { CImpulseSTIDlg::noiseRow, 2, "55", "Escape", "20.00", 20.0f },     // Escape shows the stored value
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        typeInto (c.row, c.octave, c.typed, c.finish);
        // The cell is looked up again on each poll, so the check does not depend on the editor
        // that was typed into still existing.
        EXPECT_TRUE (runMessageLoopUntil ([&] { return cell (c.row, c.octave)->getText() == c.shown; }))
            << cell (c.row, c.octave)->getText();
        const auto& levels = c.row == CImpulseSTIDlg::eqRow ? dialog->getEqLevels() : dialog->getNoiseLevels();
        EXPECT_EQ (levels[(size_t) c.octave], c.stored);
    }
    // Typed and left with a click elsewhere: the old value stays.
    typeInto (CImpulseSTIDlg::noiseRow, 4, "66", {});
    // The STI field is another text editor, so clicking it takes the focus from the cell without
    // Return or Escape being pressed.
    ASSERT_TRUE (driver.click (centreInWindow (control ("TxtSTI"))));
    EXPECT_TRUE (runMessageLoopUntil ([&] { return cell (CImpulseSTIDlg::noiseRow, 4)->getText() == "20.00"; }))
        << cell (CImpulseSTIDlg::noiseRow, 4)->getText();
    EXPECT_EQ (dialog->getNoiseLevels()[4], 20.0f);
    driver.screenshot (artefacts(), "StiDetailLevelsTyped");

    // Turning the acoustic levels off reloads the levels from the analysis: the edits are gone,
    // and the cells turn grey and read-only.
    ASSERT_TRUE (driver.clickUntil (control<juce::Button> ("ChkAcoustic"), [&] { return ! control ("TxtOffsetSignal").isEnabled(); }));
    // The edits of -3.5 in the EQ row and 42 and 0 in the noise row were never applied, so the
    // analysis still holds the uniform 1 and 20 that come back here.
    EXPECT_EQ (dialog->getEqLevels(), std::vector<float> (7, 1.0f));
    EXPECT_EQ (dialog->getNoiseLevels(), std::vector<float> (7, 20.0f));
    EXPECT_TRUE (cell (CImpulseSTIDlg::eqRow, 3)->isReadOnly());
    EXPECT_EQ (cell (CImpulseSTIDlg::eqRow, 3)->getText(), "1.00");
    driver.screenshot (artefacts(), "StiDetailAcousticOff");
}

TEST_F (StiDetail, FromAllBandsTheTypedOffsetIsAppliedWithOkAndShownWhenReopened)
{
    VANTOR_NEEDS_DISPLAY();
    auto analysis = analysisOf (reverberantImpulse (reverberationTime, 96000, 48000.0), Steps::sti);
    // Not owned by a modal state as in open(): this test deletes the dialog itself at its end.
    juce::Component::SafePointer<CImpulseAllBandsDlg> allBands (new CImpulseAllBandsDlg (analysis.get()));
    allBands->showDialog();
    XDriver allBandsDriver (*allBands);
    const auto openDetail = [&]
    {
        // The "Detail" button creates the dialog, so the test has no pointer to it and finds it as
        // the current modal component. Storing it in the fixture's `dialog` makes control(),
        // cell() and closed() work on it.
        const auto modalDetail = [] { return dynamic_cast<CImpulseSTIDlg*> (juce::Component::getCurrentlyModalComponent()); };
        EXPECT_TRUE (allBandsDriver.focus());
        EXPECT_TRUE (allBandsDriver.clickUntil (*findNamed<juce::Button> (*allBands, "Detail"), [&] { return modalDetail() != nullptr; }));
        dialog = modalDetail();
    };
    openDetail();
    ASSERT_NE (dialog, nullptr);
    // Read before any edit, as the value that the recomputed STI must differ from later.
    const auto stiBefore = findNamed<juce::TextEditor> (*allBands, "TxtSTI")->getText();
    {
        XDriver driver (*dialog);
        ASSERT_TRUE (driver.focus());
        ASSERT_TRUE (driver.clickUntil (control<juce::Button> ("ChkAcoustic"), [&] { return control ("TxtOffsetSignal").isEnabled(); }));
        auto& offset = control<juce::TextEditor> ("TxtOffsetSignal");
        ASSERT_TRUE (driver.click (centreInWindow (offset)));
        ASSERT_TRUE (runMessageLoopUntil ([&] { return offset.hasKeyboardFocus (false); }));
        ASSERT_TRUE (driver.key ("ctrl+a"));
        ASSERT_TRUE (driver.type ("90"));
        ASSERT_TRUE (driver.key ("Return"));
        // The two decimals appear when Return is handled, so this waits for the commit and not
        // merely for the typed characters.
        ASSERT_TRUE (runMessageLoopUntil ([&] { return offset.getText() == "90.00"; }));
        // Background noise at 75 dB in every octave, typed into the cells.
        for (int octave = 0; octave < octaves; ++octave)
        {
            auto* editor = cell (CImpulseSTIDlg::noiseRow, octave);
            ASSERT_TRUE (driver.click (centreInWindow (*editor)));
            ASSERT_TRUE (runMessageLoopUntil ([&] { return editor->hasKeyboardFocus (false); }));
            ASSERT_TRUE (driver.key ("ctrl+a"));
            ASSERT_TRUE (driver.type ("75"));
            ASSERT_TRUE (driver.key ("Return"));
            // The next cell is clicked after this level has reached the dialog, so no edit is cut
            // short by the move of focus.
            ASSERT_TRUE (runMessageLoopUntil ([&] { return dialog->getNoiseLevels()[(size_t) octave] == 75.0f; }));
        }
        driver.screenshot (artefacts(), "StiDetailOffsetTyped");
        ASSERT_TRUE (driver.click (control ("OK")));
        ASSERT_TRUE (closed());
    }
    expectSpeechLevel (*analysis, true, 90.0f);
    EXPECT_EQ (storedNoise (*analysis), std::vector<float> (7, 75.0f));
    // All Bands follows the recomputed STI by itself.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return findNamed<juce::TextEditor> (*allBands, "TxtSTI")->getText() != stiBefore; }, 2000));

    // A new dialog is created here, the first having deleted itself. What it shows can therefore
    // come from the analysis alone.
    openDetail();
    ASSERT_NE (dialog, nullptr);
    EXPECT_TRUE (control<juce::ToggleButton> ("ChkAcoustic").getToggleState());
    EXPECT_EQ (offsetText(), "90.00");
    EXPECT_EQ (cell (CImpulseSTIDlg::noiseRow, 6)->getText(), "75.00");
    XDriver (*dialog).screenshot (artefacts(), "StiDetailReopened");
    dialog->exitModalState (0);
    // The detail dialog was opened from All Bands, so its deletion is awaited before All Bands is
    // deleted below.
    runMessageLoopUntil ([&] { return dialog == nullptr; });
    delete allBands.getComponent();
}

namespace
{
/** Holds the analysis's capture at its start until released, as a capture does while it runs. */
struct HeldCapture : IImpulseAnalysisProgress
{
    // Blocks its caller until `released` is set. It has to be called on a thread other than the
    // message thread, since the test sets the flag from there.
    bool captureStarting() override
    {
        holding = true;
        while (! released)
            juce::Thread::sleep (2);
        return false;
    }
    bool keepWaiting() override { return false; }
    bool averageDone (int, int) override { return false; }
    bool captureFinished (bool, bool) override { finished = true; return false; }

    // Atomic because the capture's thread and the test's thread both use them.
    std::atomic<bool> holding { false }, released { false }, finished { false };
};

// Built on the device manager fixture because a capture needs a device to run on. It therefore
// installs its own alerts and handles the dialog without the helpers of StiDetail.
class StiDetailBusy : public DeviceManagerTest
{
protected:
    ~StiDetailBusy() override { Localiser::setInstance (nullptr); }

    KeptAlerts* kept = installKeptAlerts();
};
}

TEST_F (StiDetailBusy, ABusyAnalysisKeepsEveryEditAndChangesNothing)
{
    // The type "Scripted" and its device "Analyser" together form the name "Scripted: Analyser"
    // that setDevices is given below.
    install ({ { "Scripted", { inputDescription ("Analyser") } } });
    auto analysis = analysisOf (reverberantImpulse (reverberationTime, 48000, 48000.0), Steps::sti);
    ASSERT_TRUE (analysis->setStiCorrections (std::vector<float> (7, 10.0f), {}, true));
    auto* dialog = new CImpulseSTIDlg (analysis.get());
    // The dialog is shown without a modal state, so the test owns it. This pointer reveals whether
    // OK deleted it in spite of the refusal.
    juce::Component::SafePointer<CImpulseSTIDlg> safe (dialog);
    dialog->buildContent();
    dialog->setVisible (true);

    clickNow (*findNamed<juce::Button> (*dialog, "ChkAcoustic"));
    findNamed<juce::TextEditor> (*dialog, "TxtOffsetSignal")->setText ("88", false);
    ASSERT_TRUE (dialog->importNoiseFrom (pinkNoiseTrace (juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                                                             .getChildFile ("Pink.srf"), 48000.0f, 94.0f)));
    // A copy, not a reference: `auto` drops the reference, so later changes to the dialog's levels
    // cannot alter the expected value.
    const auto edited = dialog->getNoiseLevels();

    HeldCapture capture;
    ASSERT_TRUE (analysis->setDevices ("Scripted: Analyser", 0, "Scripted: Analyser", 1, 48000.0f, 24));
    ASSERT_TRUE (analysis->setCaptureLength (4096));
    ASSERT_TRUE (analysis->startCapture (&capture));
    // Waits until the capture is held inside captureStarting. Clicking OK earlier would race with
    // the start and might find the analysis idle.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return capture.holding.load(); }));

    clickNow (*findNamed<juce::Button> (*dialog, "OK"));
    EXPECT_EQ (kept->alerts, juce::StringArray { Localiser::getInstance()->getText ("STIAnalysisBusy") });
    EXPECT_EQ (kept->alerts[0], CImpulseSTIDlg::busyText);
    ASSERT_NE (safe, nullptr);   // still open, with every edit
    EXPECT_EQ (findNamed<juce::TextEditor> (*dialog, "TxtOffsetSignal")->getText(), "88");
    EXPECT_TRUE (findNamed<juce::ToggleButton> (*dialog, "ChkAcoustic")->getToggleState());
    EXPECT_EQ (dialog->getNoiseLevels(), edited);
    // The start values are the opposite of what is expected, so a call that writes nothing fails.
    bool on = true;
    float offset = -1.0f;
    analysis->getSpeechLevel (on, offset);
    EXPECT_FALSE (on);
    EXPECT_EQ (offset, 0.0f);
    std::vector<float> noise, eq;
    analysis->copyStiCorrections (noise, eq);
    EXPECT_EQ (noise, std::vector<float> (7, 10.0f));

    // Once the capture is over, the same Apply goes through.
    capture.released = true;
    // Releasing the capture does not end it at once, and Apply is refused while it runs.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! analysis->isCapturing(); }, 10000));
    // Nothing is typed again before this call, so the values found below prove that the refusal
    // kept the edits.
    ASSERT_TRUE (dialog->apply());
    analysis->getSpeechLevel (on, offset);
    EXPECT_TRUE (on);
    EXPECT_EQ (offset, 88.0f);
    analysis->copyStiCorrections (noise, eq);
    EXPECT_EQ (noise, edited);
    // Deleted while the analysis it points to is still alive.
    delete dialog;
}
