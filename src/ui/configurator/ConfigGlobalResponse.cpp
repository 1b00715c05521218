/*
 * Shows the stored analysis settings in combo boxes and two number fields, and writes user changes
 * back through the data manager. The constructor fills the boxes, selects the stored values and
 * only then registers itself as listener. After that a combo change is written at once, while a
 * typed number is written on Return and otherwise replaced by the stored value when the field
 * loses focus. After a write the page's listener is told, so it reloads values that are already in
 * place. keepRefusedThreshold links the editor callbacks: it keeps a rejected threshold on screen
 * while its warning is open.
 */
#include "ui/configurator/ConfigGlobalResponse.h"

#include "app/Localiser.h"
#include "data/CDataMgr.h"
#include "dsp/IAverage.h"
#include "dsp/ISmoothing.h"
#include "traces/WeightingCurveLibrary.h"
#include "ui/configurator/AnalysisChoices.h"
#include "ui/configurator/DeviceTableCells.h"

namespace
{
// Target name passed with the combo box settings; the threshold and blanking setters take no
// target.
const juce::String allResponse { "AllResponse" };
}

ConfigGlobalResponse::ConfigGlobalResponse() : juce::Component ("Global Response Settings")
{
    addAndMakeVisible (group);
    AnalysisChoices::addControlsWithWidth (*this, { &thresholdLabel, &blankingLabel, &fftLabel, &averagingLabel, &magAvgTypeLabel,
                                                    &phaseSmoothingLabel, &magSmoothingLabel, &weightingLabel }, 100);
    AnalysisChoices::addControlsWithWidth (*this, { &thresholdEditor, &blankingEditor }, 30);
    AnalysisChoices::addControlsWithWidth (*this, { &thresholdUnits, &blankingUnits }, 25);
    AnalysisChoices::addControlsWithWidth (*this, { &fftBox, &averagingBox, &magAvgTypeBox, &phaseSmoothingBox, &magSmoothingBox,
                                                    &weightingBox }, 80);
    // An attached label sits to the left of its control and follows it when it moves, which is why
    // resized() places no labels for the editors and boxes.
    thresholdLabel.attachToComponent (&thresholdEditor, true);
    blankingLabel.attachToComponent (&blankingEditor, true);
    fftLabel.attachToComponent (&fftBox, true);
    averagingLabel.attachToComponent (&averagingBox, true);
    magAvgTypeLabel.attachToComponent (&magAvgTypeBox, true);
    phaseSmoothingLabel.attachToComponent (&phaseSmoothingBox, true);
    magSmoothingLabel.attachToComponent (&magSmoothingBox, true);
    weightingLabel.attachToComponent (&weightingBox, true);

    // This limits characters and length, not the value: "-120" fits, but so does "-999", so the
    // range is checked when Return is pressed.
    thresholdEditor.setInputRestrictions (4, "-0123456789");
    blankingEditor.setInputRestrictions (3, "0123456789");
    AnalysisChoices::addFFTSizes (fftBox, true);
    AnalysisChoices::addAveragings (averagingBox);
    // The ids matter: comboBoxChanged() reads 1 as polar, and the initial selection below maps the
    // stored flag to 1 or 2.
    magAvgTypeBox.addItem ("Polar", 1);
    magAvgTypeBox.addItem ("Complex", 2);
    AnalysisChoices::addSmoothings (phaseSmoothingBox);
    AnalysisChoices::addSmoothings (magSmoothingBox);
    AnalysisChoices::addWeightings (weightingBox);

    auto& manager = *CDataMgr::getInstance();
    const auto settings = manager.getAnalysisSettings();
    showStoredValues();
    fftBox.setSelectedId (settings.responseFFTSize, juce::dontSendNotification);
    averagingBox.setSelectedId (manager.getDefaultAveraging (false), juce::dontSendNotification);
    magAvgTypeBox.setSelectedId (settings.magAvgPolar ? 1 : 2, juce::dontSendNotification);
    phaseSmoothingBox.setSelectedId (manager.getDefaultSmoothing (false), juce::dontSendNotification);
    magSmoothingBox.setSelectedId (manager.getDefaultSmoothing (true), juce::dontSendNotification);
    // Weightings are matched by their text here and in comboBoxChanged(), so the item text must be
    // a name the curve library can find.
    setComboSelectionByText (weightingBox, manager.getDefaultWeightingName (false), juce::dontSendNotification);

    // Listening only now: the initial values are no user's change.
    for (auto* box : { &fftBox, &magAvgTypeBox })
        box->addListener (this);
    // A second loop is needed because a braced list must hold one pointer type, and these boxes
    // are ComboBoxEx while the two above are juce::ComboBox.
    for (auto* box : { &averagingBox, &phaseSmoothingBox, &magSmoothingBox, &weightingBox })
        box->addListener (this);
    thresholdEditor.addListener (this);
    blankingEditor.addListener (this);
}

ConfigGlobalResponse::~ConfigGlobalResponse() = default;

void ConfigGlobalResponse::showStoredValues()
{
    const auto settings = CDataMgr::getInstance()->getAnalysisSettings();
    // The texts are set without a change message, so textEditorTextChanged() does not run.
    // Blanking is stored as a fraction and shown in percent: 0.2 appears as 20.
    thresholdEditor.setText (juce::String ((int) settings.magnitudeThreshold), false);
    blankingEditor.setText (juce::String ((int) (settings.coherenceBlanking * 100.0f)), false);
}

void ConfigGlobalResponse::resized()
{
    group.setBounds (getLocalBounds());
    thresholdEditor.setTopLeftPosition (120, 45);
    blankingEditor.setTopLeftPosition (120, 70);
    thresholdUnits.setTopLeftPosition (155, 45);
    blankingUnits.setTopLeftPosition (155, 70);
    fftBox.setTopLeftPosition (290, 20);
    averagingBox.setTopLeftPosition (290, 45);
    magAvgTypeBox.setTopLeftPosition (290, 70);
    phaseSmoothingBox.setTopLeftPosition (480, 20);
    magSmoothingBox.setTopLeftPosition (480, 45);
    weightingBox.setTopLeftPosition (480, 70);
}

void ConfigGlobalResponse::notifyListener()
{
    if (listener != nullptr)
        listener->globalSettingsChanged();
}

void ConfigGlobalResponse::comboBoxChanged (juce::ComboBox* box)
{
    auto& manager = *CDataMgr::getInstance();
    // Averaging ids lie two above the argument of createAverage(): id 5 calls createAverage(3).
    // The created average or smoothing is held by a temporary, so its raw pointer is lent for the
    // call. Both smoothing boxes use the same setter, and the two flags select magnitude or phase.
    const int id = box->getSelectedId();
    if (box == &fftBox)
        manager.setFFTSize (id, allResponse);
    else if (box == &averagingBox)
        manager.setAveraging (createAverage (id - 2).get(), allResponse);
    else if (box == &magAvgTypeBox)
        manager.setMagAvgPolar (id == 1, allResponse);
    else if (box == &phaseSmoothingBox)
        manager.setSmoothing (createSmoothing (id).get(), false, true, allResponse);
    else if (box == &magSmoothingBox)
        manager.setSmoothing (createSmoothing (id).get(), true, false, allResponse);
    else if (box == &weightingBox)
        manager.setWeighting (WeightingCurveLibrary::getInstance()->findByName (box->getText()).get(), allResponse);
    notifyListener();
}

void ConfigGlobalResponse::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    auto& manager = *CDataMgr::getInstance();
    if (&editor == &thresholdEditor)
    {
        const int threshold = editor.getText().getIntValue();
        // Both limits are allowed: -120 and 0 pass, -121 and 1 are refused. The flag must be set
        // before the warning opens, because the resulting focus loss would otherwise put the
        // stored value back over the text.
        keepRefusedThreshold = threshold < -120 || threshold > 0;
        if (keepRefusedThreshold)
            return showInvalidMagThreshold (editor);
        manager.setMagnitudeThreshold ((float) threshold);
    }
    else if (&editor == &blankingEditor)
    {
        // The percentage becomes a fraction: 35 is stored as 0.35. An entry of 101 gives 1.01 and
        // is replaced by 0.2, which is then stored and reported like a typed value.
        auto blanking = editor.getText().getFloatValue() / 100.0f;
        if (blanking < 0.0f || blanking > 1.0f)
        {
            blanking = 0.2f;
            editor.setText ("20", true);
        }
        manager.setCoherenceBlanking (blanking);
    }
    notifyListener();
}

void ConfigGlobalResponse::textEditorFocusLost (juce::TextEditor&)
{
    // A value typed without Return is dropped; a refused threshold stays to be corrected
    // while the warning takes the focus and gives it back.
    if (! keepRefusedThreshold)
        showStoredValues();
}

void ConfigGlobalResponse::textEditorTextChanged (juce::TextEditor& editor)
{
    // Editing the text ends the refusal, so leaving the field without Return restores the stored
    // threshold again.
    if (&editor == &thresholdEditor)
        keepRefusedThreshold = false;
}

void ConfigGlobalResponse::showInvalidMagThreshold (juce::TextEditor& editor)
{
    // The Configurator may close under the open box: the editor is held weakly.
    Localiser::getInstance()->showAlertAsync ("InvalidMagThreshold", [safeEditor = juce::Component::SafePointer<juce::TextEditor> (&editor)]
    {
        if (safeEditor != nullptr)
            refocusEditor (*safeEditor);
    });
}

void ConfigGlobalResponse::refocusEditor (juce::TextEditor& editor)
{
    DeviceTableCells::focusAndSelectAll (editor);
}
