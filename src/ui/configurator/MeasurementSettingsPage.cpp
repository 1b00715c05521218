/*
 * Creates the controls for editing one measurement's settings, fills them from the measurement and
 * writes the user's changes back. The page keeps the tab name and measurement id rather than a
 * pointer, so handlers look the measurement up anew and do nothing to it once it has gone.
 * Controls are built at the first non-empty size, then found again by component name, which ties
 * the building, refreshing and event code together. Edits go out through commands, the data
 * manager, the tab or the measurement itself, and a refresh copies the stored state back into the
 * controls. The page lock is held while controls are built or destroyed and while a contributor
 * tick is applied.
 */
#include "ui/configurator/MeasurementSettingsPage.h"

#include "data/CDataMgr.h"
#include "data/CMeasurementAvg.h"
#include "data/CMeasurementLive.h"
#include "data/MeasurementGroup.h"
#include "dsp/IAverage.h"
#include "dsp/ISmoothing.h"
#include "traces/WeightingCurveLibrary.h"
#include "ui/configurator/ConfigMeasurementNameHandler.h"
#include "commands/CCommandAveraging.h"
#include "commands/CCommandDelay.h"
#include "commands/CCommandSmoothing.h"
#include "commands/CCommandWeighting.h"
#include "commands/CommandManager.h"
#include "ui/widgets/FileNameFilter.h"

namespace
{
/** A use-global tick box, the combo box it disables and the measurement's follows bit. */
struct FollowControl
{
    const char* toggleName;
    const char* boxName;
    int bit;
};

// Read both when refreshing and when a tick box is clicked. The names must equal the component
// names the controls are created with: a tick box that is not found is skipped, and so is a
// missing combo box, without any error.
constexpr FollowControl followControls[] {
    { "ChkAvg", "CboAvg", CMeasurement::followsAveraging },
    { "ChkFFT", "CboFFT", CMeasurement::followsFFTSize },
    { "ChkPhase", "CboSmoothPhase", CMeasurement::followsPhaseSmoothing },
    { "ChkMag", "CboSmoothgMag", CMeasurement::followsMagnitudeSmoothing },
    { "ChkWeighting", "CboWeighting", CMeasurement::followsWeighting },
    { "ChkMagAvgType", "CboMagAvgType", CMeasurement::followsMagAvgType },
};

/** The measurement takes the global value of that setting and follows it from now on. */
void followGlobal (CMeasurement& measurement, int bit)
{
    auto& manager = *CDataMgr::getInstance();
    const auto id = measurement.getId();
    switch (bit)
    {
        // These settings are reverted through the data manager by measurement id. The two
        // smoothing cases share one call and differ only in its flags, magnitude first and phase
        // second.
        case CMeasurement::followsAveraging:          manager.revertAveraging (id); break;
        case CMeasurement::followsFFTSize:            manager.revertFFTSize (id); break;
        case CMeasurement::followsPhaseSmoothing:     manager.revertSmoothing (false, true, id); break;
        case CMeasurement::followsMagnitudeSmoothing: manager.revertSmoothing (true, false, id); break;
        case CMeasurement::followsWeighting:          manager.revertWeighting (id); break;
        case CMeasurement::followsMagAvgType:
            // This setting is handled on the measurement itself: the bit is set for whatever kind
            // it is, but only a live measurement also takes over the value.
            measurement.setFollowsGlobal (bit, true);
            if (auto* live = dynamic_cast<CMeasurementLive*> (&measurement))
                live->setMagAvgPolar (! manager.getAnalysisSettings().magAvgPolar);   // the non-polar (complex) flag
            break;
        default: break;
    }
}

/** Stops following; the measurement keeps the value it has. */
void stopFollowingGlobal (CMeasurement& measurement, int bit)
{
    // Mirrors followGlobal: the magnitude averaging type changes its bit directly on the
    // measurement, the other bits are cleared through the data manager.
    if (bit == CMeasurement::followsMagAvgType)
        measurement.setFollowsGlobal (bit, false);
    else
        CDataMgr::getInstance()->clearFollowsGlobal (measurement.getId(), bit);
}

// Two decimals, so 1.239 reads "1.24" and 0 reads "0.00". The refresh, the Return key and the
// restoring of stored text share it, which keeps the field's format the same whichever of them
// wrote it.
juce::String delayText (float delayMs)
{
    return juce::String::formatted ("%.2f", (double) delayMs);
}

/** The measurement's colour, filled and framed. */
class ColourSwatch : public juce::DrawableButton
{
public:
    // The name is the key by which the refresh and the click handler find the swatch.
    ColourSwatch() : juce::DrawableButton ("BtnColor", juce::DrawableButton::ImageFitted) {}

    void paintButton (juce::Graphics& g, bool, bool) override
    {
        // Paints from the button's two background colour ids instead of images. Whoever changes
        // the colour has to set both ids, or the swatch would change with its toggle state.
        g.fillAll (findColour (getToggleState() ? backgroundOnColourId : backgroundColourId));
        g.setColour (juce::Colours::black);
        g.drawRect (getLocalBounds());
    }
};
}

// Stores only the keys for the lookups. The controls have to wait for a size, since part of the
// layout is measured from the page's right edge.
MeasurementSettingsPage::MeasurementSettingsPage (const juce::String& tab, const juce::String& id)
    : tabName (tab), measurementId (id)
{
}

MeasurementSettingsPage::~MeasurementSettingsPage()
{
    // Deletes the controls under the lock while the page is still whole, because they hold it as
    // their listener and parent.
    const juce::ScopedLock sl (pageLock);
    controls.clear();
}

void MeasurementSettingsPage::resized()
{
    // Builds once, at the first size that is not empty. Later resizes return here while needsBuild
    // is false, so they do not move the controls.
    if (! needsBuild || getWidth() <= 0 || getHeight() <= 0)
        return;
    // Cleared before building, so a resize arriving in the middle of it cannot create a second set
    // of controls.
    needsBuild = false;
    {
        const juce::ScopedLock sl (pageLock);
        buildControls (findMeasurement());
    }
    // Runs after the lock has been released; it fills the new controls with the stored values.
    refresh();
}

void MeasurementSettingsPage::visibilityChanged()
{
    // Picks up changes made elsewhere while the page was hidden. This can happen before the first
    // build, so a refresh has to cope with controls that do not exist yet.
    if (isVisible())
        refresh();
}

MeasurementGroup* MeasurementSettingsPage::findTab() const
{
    return CDataMgr::getInstance()->findGroupByName (tabName);
}

// Null once the tab or the measurement has gone. The id still finds the measurement after a
// rename, which a name would not.
CMeasurement* MeasurementSettingsPage::findMeasurement() const
{
    auto* tab = findTab();
    return tab != nullptr ? tab->findMeasurementById (measurementId) : nullptr;
}

// Null for a measurement of another type as well as for a missing one, so a null result alone does
// not tell that the measurement has gone.
CMeasurementLive* MeasurementSettingsPage::findLiveMeasurement() const
{
    return dynamic_cast<CMeasurementLive*> (findMeasurement());
}

CMeasurementAvg* MeasurementSettingsPage::findAverage() const
{
    return dynamic_cast<CMeasurementAvg*> (findMeasurement());
}

//==============================================================================
juce::Label& MeasurementSettingsPage::addLabel (const juce::String& text, juce::Rectangle<int> bounds,
                                                juce::Justification justification, float fontHeight)
{
    // The array owns the label; the returned reference is valid until the controls are cleared.
    auto* label = addOwned (controls, new juce::Label ("Label", text));
    label->setJustificationType (justification);
    // A height of 0 keeps the label's default font.
    if (fontHeight > 0.0f)
        label->setFont (juce::Font (fontHeight));
    // Clicks on a label beside a tick box reach the box.
    label->setInterceptsMouseClicks (false, false);
    label->setBounds (bounds);
    addAndMakeVisible (label);
    return *label;
}

juce::GroupComponent& MeasurementSettingsPage::addGroup (const juce::String& name, const juce::String& text, juce::Rectangle<int> bounds)
{
    auto* group = addOwned (controls, new juce::GroupComponent (name, text));
    group->setBounds (bounds);
    addAndMakeVisible (group);
    return *group;
}

namespace
{
// Puts a caption to the left of a control, where it follows the control's moves. An empty text
// makes no label at all. The control needs its bounds before this call, as the label is placed
// from them.
void attachLabel (juce::OwnedArray<juce::Component>& controls, juce::Component& parent, juce::Component& control,
                  const juce::String& text, float fontHeight)
{
    if (text.isEmpty())
        return;
    auto* label = addOwned (controls, new juce::Label ("Label", text));
    label->setJustificationType (juce::Justification::centredRight);
    // The font comes before the attaching, because the label takes its width from its font when it
    // is attached.
    if (fontHeight > 0.0f)
        label->setFont (juce::Font (fontHeight));
    parent.addAndMakeVisible (label);
    label->attachToComponent (&control, true);
}
}

juce::TextEditor& MeasurementSettingsPage::addTextEditor (const juce::String& name, const juce::String& labelText, juce::Rectangle<int> bounds)
{
    auto* editor = addOwned (controls, new juce::TextEditor (name));
    editor->setMultiLine (false);
    editor->setBounds (bounds);
    addAndMakeVisible (editor);
    attachLabel (controls, *this, *editor, labelText, 0.0f);
    // The listener is added last, so nothing done during the set-up above reaches the page's
    // handlers.
    editor->addListener (this);
    return *editor;
}

juce::ComboBox& MeasurementSettingsPage::addComboBox (const juce::String& name, const juce::String& labelText,
                                                      juce::Rectangle<int> bounds, float labelFontHeight)
{
    auto* box = addOwned (controls, new juce::ComboBox (name));
    box->setBounds (bounds);
    addAndMakeVisible (box);
    attachLabel (controls, *this, *box, labelText, labelFontHeight);
    box->addListener (this);
    return *box;
}

juce::ToggleButton& MeasurementSettingsPage::addToggle (const juce::String& name, juce::Rectangle<int> bounds)
{
    auto* toggle = addOwned (controls, new juce::ToggleButton());
    toggle->setName (name);
    toggle->setBounds (bounds);
    addAndMakeVisible (toggle);
    toggle->addListener (this);
    return *toggle;
}

void MeasurementSettingsPage::addNameDelayColourAndPlot (CMeasurement* measurement, int x, bool live, int colourY)
{
    auto& name = addTextEditor ("TxtName", "Name:", { x, 55, 200, 20 });
    // The true hands the filter over to the editor, which deletes it.
    name.setInputFilter (new FileNameFilter (32), true);
    // The restriction limits the characters and their number, not their order: "1-2.." can still
    // be typed, so the text is parsed leniently on Return. Without a live measurement the field
    // does not exist, and the lookups of it allow for that.
    if (live)
        addTextEditor ("TxtDelay", "Delay:", { x, 80, 50, 20 }).setInputRestrictions (7, "-.0123456789");

    auto* swatch = addOwned (controls, new ColourSwatch());
    swatch->setBounds (x, colourY, 20, 20);
    addAndMakeVisible (swatch);
    attachLabel (controls, *this, *swatch, "Color:", 0.0f);
    swatch->addListener (this);

    auto* plot = addOwned (controls, new juce::Slider (juce::Slider::IncDecButtons, juce::Slider::TextBoxLeft));
    plot->setName ("SpnPlot");
    plot->setRange (1.0, 2.0, 1.0);
    plot->setTextBoxStyle (juce::Slider::TextBoxLeft, false, 30, 20);
    // The slider accepts only 1 and 2, so a preferred plot below 1 is shown as 1, as is a missing
    // measurement. Showing it stores nothing: no notification is sent and the listener is added
    // only afterwards.
    plot->setValue (measurement != nullptr ? juce::jmax (1, measurement->getPreferredPlot()) : 1, juce::dontSendNotification);
    plot->setBounds (x, colourY + 25, 80, 20);
    addAndMakeVisible (plot);
    attachLabel (controls, *this, *plot, "Plot:", 0.0f);
    plot->addListener (this);
}

// Two one-word labels stacked as one heading, placed from the right edge: on a page 400 wide both
// start at x = 332. The width is read once, while building.
void MeasurementSettingsPage::addUseGlobalHeading()
{
    addLabel ("Use", { getWidth() - 68, 20, 60, 20 }, juce::Justification::centred);
    addLabel ("Global", { getWidth() - 68, 33, 60, 20 }, juce::Justification::centred);
}

ContributorsListBox& MeasurementSettingsPage::addContributors (CMeasurementAvg& average, juce::Rectangle<int> groupBounds,
                                                               juce::Rectangle<int> listBounds)
{
    // Candidates: the tab's live measurements of the average's family, in tab order.
    juce::StringArray candidates;
    // An average's kind lies two above that of the live measurements it can hold, so an average of
    // kind 3 lists members of kind 1 and one of kind 4 lists members of kind 2. If the tab has
    // gone, the list stays empty.
    if (const auto* tab = findTab())
        for (const auto& name : tab->getMeasurementNames())
            if (const auto* member = tab->findMeasurementByName (name); member != nullptr && member->getKind() == average.getKind() - 2)
                candidates.add (name);

    addGroup ("Group", "Contributing Measurements", groupBounds);
    auto* list = addOwned (controls, new ContributorsListBox (candidates));
    list->setBounds (listBounds);
    addAndMakeVisible (list);
    list->setListener (this);
    list->setTickedNames (average.getContributors());
    return *list;
}

//==============================================================================
void MeasurementSettingsPage::refreshCommon (CMeasurement& measurement)
{
    auto* live = dynamic_cast<CMeasurementLive*> (&measurement);
    if (auto* name = findControl<juce::TextEditor> ("TxtName"))
        name->setText (measurement.getName(), false);
    if (auto* delay = findControl<juce::TextEditor> ("TxtDelay"); delay != nullptr && live != nullptr)
        delay->setText (delayText (live->getDelay()), false);
    if (auto* swatch = findControl<juce::Button> ("BtnColor"))
    {
        swatch->setColour (juce::DrawableButton::backgroundColourId, measurement.getColour());
        swatch->setColour (juce::DrawableButton::backgroundOnColourId, measurement.getColour());
    }
    // Ids start at 1, the "None" item, so a menu id of 0 or less shows as "None".
    if (auto* averaging = findControl<juce::ComboBox> ("CboAvg"); averaging != nullptr && live != nullptr)
        averaging->setSelectedId (juce::jmax (1, live->getAveragingMenuId()), juce::dontSendNotification);
    selectComboItemByText (findControl<juce::ComboBox> ("CboWeighting"), measurement.getWeightingName());

    for (const auto& control : followControls)
        if (auto* toggle = findControl<juce::Button> (control.toggleName))
        {
            // A followed setting is ruled by the global value, so its own combo box is disabled
            // while the bit is set.
            const bool follows = measurement.followsGlobal (control.bit);
            toggle->setToggleState (follows, juce::dontSendNotification);
            if (auto* box = findControl<juce::ComboBox> (control.boxName))
                box->setEnabled (! follows);
        }
}

// Ids are the list index plus 1, since a combo box reserves id 0 for no selection. With an empty
// device name the box is filled but nothing is selected.
void MeasurementSettingsPage::fillDeviceBox (juce::ComboBox& box, const juce::String& measurementDevice)
{
    const auto names = CDataMgr::getInstance()->getSourceNames();
    box.clear (juce::dontSendNotification);
    box.addItemList (names, 1);
    if (measurementDevice.isEmpty())
        return;
    if (const int index = names.indexOf (measurementDevice); index >= 0)
    {
        box.setSelectedId (index + 1, juce::dontSendNotification);
        return;
    }
    // A device that has gone stays visible, but cannot be chosen again.
    const int missingId = names.size() + 2;
    box.addItem (measurementDevice, missingId);
    box.setItemEnabled (missingId, false);
    box.setSelectedId (missingId, juce::dontSendNotification);
}

// Lists the channels of the device chosen in the box, which need not be the measurement's own
// device. Ignored channels are listed but disabled, so the numbering stays index plus 1.
void MeasurementSettingsPage::fillChannelBox (juce::ComboBox& box, const juce::String& deviceText, const juce::String& measurementDevice,
                                              const juce::String& measurementChannel)
{
    auto& manager = *CDataMgr::getInstance();
    const auto* source = manager.findSourceByName (deviceText);
    const auto names = manager.getSourceChannelNames (deviceText);
    box.clear (juce::dontSendNotification);
    for (int i = 0; i < names.size(); ++i)
    {
        box.addItem (names[i], i + 1);
        if (source != nullptr && source->isChannelIgnored (names[i]))
            box.setItemEnabled (i + 1, false);
    }
    if (names.isEmpty())
        return;

    // A device other than the measurement's starts at its first channel, because the stored
    // channel name belongs to the old device.
    int id = 1;
    if (deviceText == measurementDevice)
    {
        // A channel the device no longer has falls back to the second one, or to the only one.
        const int index = names.indexOf (measurementChannel);
        // With four channels and the stored one third, the id is 3; if it is missing, the id is 2,
        // and on a device with a single channel it is 1.
        id = index >= 0 ? index + 1 : juce::jmin (2, names.size());
    }
    box.setSelectedId (id, juce::dontSendNotification);
}

//==============================================================================
bool MeasurementSettingsPage::handleSharedButton (juce::Button& button)
{
    const auto name = button.getName();
    if (name == "BtnColor")
    {
        if (auto* measurement = findMeasurement())
        {
            openColourPicker (this, 0, measurement->getColour());
            // Shows the stored colour again after the picker call.
            refresh();
        }
        return true;
    }

    for (const auto& control : followControls)
        if (name == control.toggleName)
        {
            if (auto* measurement = findMeasurement())
            {
                // The click has already flipped the box, so this is the new state and not the one
                // before the click.
                const bool on = button.getToggleState();
                if (auto* box = findControl<juce::ComboBox> (control.boxName))
                    box->setEnabled (! on);
                if (on)
                    followGlobal (*measurement, control.bit);
                else
                    stopFollowingGlobal (*measurement, control.bit);
                // Following may have changed the value, and the disabled combo box should show the
                // one now in force.
                refresh();
            }
            return true;
        }
    return false;
}

// Returns false for boxes it does not know, among them "CboFFT" and "CboMagAvgType", which the
// caller has to handle. A known box returns true even when the measurement has gone.
bool MeasurementSettingsPage::handleSharedComboBox (juce::ComboBox& box)
{
    const auto name = box.getName();
    const int id = box.getSelectedId();
    const bool magnitudeSmoothing = name == "CboSmoothgMag";
    if (name != "CboWeighting" && name != "CboAvg" && ! magnitudeSmoothing && name != "CboSmoothPhase")
        return false;
    if (findMeasurement() == nullptr)
        return true;

    if (name == "CboWeighting")
    {
        CCommandWeighting command;
        command.weighting = WeightingCurveLibrary::getInstance()->findByName (box.getText());
        command.measurementName = measurementId;
        getCommandManager().execute (&command);
    }
    else if (name == "CboAvg")
    {
        // The factory's index is the id - 2; "None" (1) hands no averaging.
        const int index = id - 2;
        CCommandAveraging command;
        // Ids 2 to 18 become indices 0 to 16. Id 1 gives -1 and an empty selection (id 0) gives
        // -2; both hand over null.
        command.set (index >= 0 && index <= 16 ? createAverage (index) : nullptr, measurementId);
        getCommandManager().execute (&command);
    }
    else
    {
        CCommandSmoothing command;
        // Unlike averaging, smoothing passes the menu id to its factory unchanged. Exactly one of
        // the two flags is true, so the command touches either magnitude or phase.
        command.set (createSmoothing (id), magnitudeSmoothing, ! magnitudeSmoothing, measurementId);
        getCommandManager().execute (&command);
    }
    return true;
}

// Return is what commits the text of these two fields; the handler tells them apart by component
// name.
void MeasurementSettingsPage::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    auto* measurement = findMeasurement();
    if (measurement == nullptr)
        return;
    if (editor.getName() == "TxtDelay")
    {
        const float delayMs = editor.getText().getFloatValue();   // not a number: 0
        // Only the shown text is rounded: for "1.239" the field reads "1.24" while the command
        // gets 1.239.
        editor.setText (delayText (delayMs), false);
        CCommandDelay command;
        command.set (measurementId, delayMs);
        getCommandManager().execute (&command);
        notifySettingsListener();
    }
    else if (editor.getName() == "TxtName")
    {
        // The host's reload after the rename shows the new name.
        ConfigMeasurementNameHandler::changeName (tabName, measurement->getName(), getSettingsListener(), editor);
    }
}

// Discards what was typed by writing the stored value back, without a change message. The delay is
// restored only for a live measurement.
void MeasurementSettingsPage::showStoredText (juce::TextEditor& editor)
{
    auto* measurement = findMeasurement();
    if (measurement == nullptr)
        return;
    if (editor.getName() == "TxtName")
        editor.setText (measurement->getName(), false);
    else if (auto* live = dynamic_cast<CMeasurementLive*> (measurement); live != nullptr && editor.getName() == "TxtDelay")
        editor.setText (delayText (live->getDelay()), false);
}

void MeasurementSettingsPage::textEditorEscapeKeyPressed (juce::TextEditor& editor)
{
    // The text is restored before the focus goes, so whatever reacts to the loss of focus finds
    // the stored value and not the abandoned one.
    showStoredText (editor);
    editor.setHighlightedRegion ({});
    editor.giveAwayKeyboardFocus();
}

void MeasurementSettingsPage::sliderValueChanged (juce::Slider* slider)
{
    if (auto* measurement = findMeasurement(); measurement != nullptr && slider->getName() == "SpnPlot")
    {
        // The slider moves in whole steps, so the cast loses nothing. The value is stored first,
        // so preferredPlotChanged already sees the new plot.
        measurement->setPreferredPlot ((int) slider->getValue());
        preferredPlotChanged();
    }
}

void MeasurementSettingsPage::colourChosen (CColorSelectorDlg& dialog)
{
    // Looked up anew, since the measurement may have gone while the dialog was open. The data
    // manager is then addressed by the measurement's current name, not its id.
    auto* measurement = findMeasurement();
    if (measurement == nullptr)
        return;
    const auto colour = dialog.getSelectedColour();
    CDataMgr::getInstance()->setMeasurementColour (measurement->getName(), colour);
    // Both ids again, so that the swatch looks the same in either toggle state.
    if (auto* swatch = findControl<juce::Button> ("BtnColor"))
    {
        swatch->setColour (juce::DrawableButton::backgroundColourId, colour);
        swatch->setColour (juce::DrawableButton::backgroundOnColourId, colour);
    }
    notifySettingsListener();
}

void MeasurementSettingsPage::contributorTicked (const juce::String& name)   { applyContributorTick (name, true); }
void MeasurementSettingsPage::contributorUnticked (const juce::String& name) { applyContributorTick (name, false); }

// Handles both directions of a tick: checks it against the current contributors, changes the
// average through the tab, then brings the list into line and reports. The lock is re-entrant, so
// code called from here on this thread may take it again.
void MeasurementSettingsPage::applyContributorTick (const juce::String& name, bool ticked)
{
    const juce::ScopedLock sl (pageLock);
    auto* tab = findTab();
    auto* average = findAverage();
    if (tab == nullptr || average == nullptr)
        return;
    // A copy taken before the change, used for the membership tests and for the count reported at
    // the end.
    const auto before = average->getContributors();
    if (! ticked)
    {
        // A name that does not contribute is left alone, so a repeated untick changes nothing.
        if (before.contains (name))
            tab->removeContributor (average->getName(), name);
    }
    else if (const auto* member = tab->findMeasurementByName (name);
             member != nullptr && ! before.contains (name)
             && CDataMgr::getInstance()->canAddContributor (measurementId, member->getId()))
    {
        tab->addContributor (average->getName(), name);
    }

    // A tick the average refused would count for nothing: the row shows what contributes.
    if (auto* list = findControl<ContributorsListBox> ("ListOfContributors"); list != nullptr && ticked)
        list->setTickedNames (average->getContributors());
    // Reports the count from before the change, also when nothing changed: ticking a third
    // contributor passes 2, whether or not the average took it.
    contributorsChanged (before.size(), ticked);
}
