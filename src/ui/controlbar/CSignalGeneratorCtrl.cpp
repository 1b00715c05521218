/*
 * Shows and operates a signal generator through a model: type, on/off state and a whole-number
 * level, in a full or a compact form. User actions go to the model, except that choosing a type
 * writes the configuration and has the engine reload from it. Changes come back through
 * modelChanged, which may run on any thread and only posts a refresh; updateFromModel then
 * re-reads everything on the message thread. Display updates use dontSendNotification, so showing
 * a state never acts as a user's input. The model is not owned, only listened to.
 */
#include "ui/controlbar/CSignalGeneratorCtrl.h"

#include "app/ConfigKeys.h"
#include "app/ConfigStore.h"
#include "app/Numbers.h"
#include "audio/SignalGeneratorEngine.h"
#include "ui/widgets/OpenFileChooser.h"

namespace
{
namespace Keys = ConfigKeys::SignalGenerator;

constexpr int fileType = 1, pinkNoiseType = 5;

/** The kinds in list order; the item id is the kind's "Type". The texts are the names the
    kinds report, which is how the list follows the model. */
const std::pair<const char*, int> typeItems[] {
    { "Pink Noise", 5 }, { "Pink Sweep", 4 }, { "Dual Sine", 3 }, { "Sine", 2 }, { "File", fileType }
};

/** The look-and-feel's colour of that id, or the dark scheme's when no scheme set it. */
juce::Colour schemeColour (juce::LookAndFeel& lookAndFeel, int id, juce::uint32 fallback)
{
    // Asking first matters because findColour asserts and returns black for an id that nobody has
    // set.
    return lookAndFeel.isColourSpecified (id) ? lookAndFeel.findColour (id) : juce::Colour (fallback);
}

int storedType()
{
    int type = pinkNoiseType;
    ConfigStore::getInstance()->getInt ({ Keys::section }, Keys::type, type, pinkNoiseType);
    return type;
}
}

// Ends in the full form with no model, so the button is off and no type is selected until setModel
// fills the controls.
CSignalGeneratorCtrl::CSignalGeneratorCtrl (const juce::String& componentName)
    : ConfigurableComponent (componentName)
{
    optionsButton.setButtonText ("Signal Generator");
    onButton.setClickingTogglesState (true);
    onButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (onColour));
    // A held step button repeats first after 300 ms and then every 200 ms; each repeat arrives in
    // buttonClicked as one more step.
    for (auto* step : { &downButton, &upButton })
        step->setRepeatSpeed (300, 200);
    downButton.setConnectedEdges (juce::Button::ConnectedOnRight);
    upButton.setConnectedEdges (juce::Button::ConnectedOnLeft);
    levelLabel.setJustificationType (juce::Justification::centredBottom);
    levelLabel.setText (levelText (level), juce::dontSendNotification);

    for (auto* button : std::initializer_list<juce::Button*> { &optionsButton, &onButton, &downButton, &upButton })
        button->addListener (this);
    typeCombo.addListener (this);
    levelLabel.addListener (this);

    compact = false;
    layout();
    readColours();
}

CSignalGeneratorCtrl::~CSignalGeneratorCtrl()
{
    if (auto* model = getModel())
        model->removeListener (this);
}

ISignalGeneratorModel* CSignalGeneratorCtrl::getGeneratorModel() const
{
    return dynamic_cast<ISignalGeneratorModel*> (getModel());
}

// Null detaches the row and leaves the controls as last shown. A model of another kind is refused
// and the present one stays connected.
void CSignalGeneratorCtrl::setModel (IDataModel* newModel)
{
    if (newModel != nullptr && dynamic_cast<ISignalGeneratorModel*> (newModel) == nullptr)
        return;

    if (auto* old = getModel())
        old->removeListener (this);
    // Drops a refresh the previous model may have posted. The listener is removed first, so that
    // model does not post another behind the cancel.
    cancelPendingUpdate();
    IModeledObject::setModel (newModel);
    if (newModel != nullptr)
    {
        newModel->addListener (this);
        // Reads through getModel, so it has to come after the base class has stored the new model.
        updateFromModel();
    }
}

// Blocks the options button, the type list and level typing; the on and step buttons stay usable.
// The compact form's level is not editable even when enabled.
void CSignalGeneratorCtrl::setNotificationsEnabled (bool enabled)
{
    ConfigurableComponent::setNotificationsEnabled (enabled);
    optionsButton.setInterceptsMouseClicks (enabled, enabled);
    typeCombo.setInterceptsMouseClicks (enabled, enabled);
    levelLabel.setEditable (enabled && ! compact, false, false);
}

//==============================================================================
void CSignalGeneratorCtrl::layout()
{
    // Layout can run again whenever the form changes. The controls are members, so this only
    // detaches them, and each form adds back the ones it shows.
    removeAllChildren();
    const auto position = getPosition();
    setBounds (position.x, position.y, width, compact ? compactHeight : fullHeight);

    // Only the compact form listens to the label's mouse, so the listener is taken off before
    // either form is built.
    levelLabel.removeMouseListener (this);
    if (! compact)
    {
        addAndMakeVisible (optionsButton);
        optionsButton.setBounds (5, 5, getWidth() - 14, 19);

        addAndMakeVisible (typeCombo);
        typeCombo.setBounds (5, 40, 100, 20);
        // Emptied first because a repeated layout would add the same ids twice. This also loses
        // the selection, which updateFromModel restores through showType.
        typeCombo.clear (juce::dontSendNotification);
        for (const auto& [text, id] : typeItems)
            typeCombo.addItem (text, id);

        addAndMakeVisible (onButton);
        onButton.setBounds (115, 41, 60, 19);
        onButton.setToggleState (false, juce::dontSendNotification);

        addAndMakeVisible (levelLabel);
        levelLabel.setBounds (5, 66, 100, 16);
        // One click opens the editor, and losing focus keeps the typed text instead of discarding
        // it.
        levelLabel.setEditable (areNotificationsEnabled(), false, false);

        addAndMakeVisible (downButton);
        downButton.setBounds (115, 64, 30, 19);
        addAndMakeVisible (upButton);
        upButton.setBounds (145, 64, 30, 19);
    }
    else
    {
        addAndMakeVisible (onButton);
        onButton.setBounds (5, 6, 80, 19);

        addAndMakeVisible (levelLabel);
        levelLabel.setBounds (90, 7, 50, 16);
        levelLabel.setEditable (false, false, false);
        levelLabel.addMouseListener (this, false);

        // Gives 18, so the down button covers 145 to 163 and the up button starts exactly where it
        // ends.
        const int stepWidth = (181 - 145) / 2;
        addAndMakeVisible (downButton);
        downButton.setBounds (145, 5, stepWidth, 19);
        addAndMakeVisible (upButton);
        upButton.setBounds (163, 5, stepWidth, 19);
    }
    levelLabel.setFont (getLookAndFeel().getLabelFont (levelLabel));
    repaint();
}

void CSignalGeneratorCtrl::updateFromModel()
{
    auto* model = getGeneratorModel();
    if (model == nullptr)
        return;

    // The form is settled before any value is shown, because layout clears the type list and can
    // switch the button off. The parent is laid out again since the height has changed.
    if (model->isCompact() != compact)
    {
        compact = model->isCompact();
        layout();
        if (auto* parent = getParentComponent())
            parent->resized();
    }

    showType (model->getName());
    onButton.setToggleState (model->isRunning(), juce::dontSendNotification);
    // Steps work on whole numbers: a model level of -12.4 shows as -12, and a step up within the
    // limits sends -11.
    level = juce::roundToInt (model->getLevel());
    levelLabel.setText (levelText (level), juce::dontSendNotification);
}

// The compact form has no list, so the on button carries the type name. In the full form a name
// that matches no item leaves the selection unchanged.
void CSignalGeneratorCtrl::showType (const juce::String& typeName)
{
    if (compact)
    {
        onButton.setButtonText (typeName);
        return;
    }

    onButton.setButtonText ("On");
    if (typeCombo.getText() == typeName)
        return;
    for (int i = 0; i < typeCombo.getNumItems(); ++i)
        if (typeCombo.getItemText (i) == typeName)
            return typeCombo.setSelectedItemIndex (i, juce::dontSendNotification);
}

//==============================================================================
void CSignalGeneratorCtrl::buttonClicked (juce::Button* button)
{
    if (button == &optionsButton)
        return requestConfiguration();
    if (button == &upButton || button == &downButton)
        return stepLevel (button == &upButton ? 1 : -1);
    if (button != &onButton)
        return;

    auto* model = getGeneratorModel();
    if (model == nullptr)
        return;
    // The model decides, not the button, whose toggle state has already flipped by the time this
    // runs.
    if (model->isRunning())
        return model->turnOff();

    model->turnOn();
    if (model->isRunning())
        return;
    // Undoes the click's own toggle after a start that did not take, which shows only in
    // isRunning.
    onButton.setToggleState (false, juce::dontSendNotification);
    if (areNotificationsEnabled())
        showStartFailurePrompt();
}

void CSignalGeneratorCtrl::showStartFailurePrompt()
{
    // The box returns at once and answers later, when this component may be gone; the weak
    // reference is then null. Result 1 is the first button, "Configure".
    juce::WeakReference<CSignalGeneratorCtrl> self (this);
    juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, "Vantor v8", startFailureQuestion,
                                        "Configure", "Cancel", this,
                                        juce::ModalCallbackFunction::create ([self] (int result)
                                        {
                                            if (result == 1 && self != nullptr)
                                                self->requestConfiguration();
                                        }));
}

// Opens nothing itself; it passes the request on to the listeners.
void CSignalGeneratorCtrl::requestConfiguration()
{
    juce::StringPairArray request;
    request.set ("signalGenerator", "");
    notifyListeners (this, request);
}

void CSignalGeneratorCtrl::stepLevel (int step)
{
    applyLevel (juce::jlimit (minLevel, maxLevel, level + step));
}

// Expects a level already within minLevel and maxLevel; both callers clamp it. Without a model
// only the shown level changes.
void CSignalGeneratorCtrl::applyLevel (int decibels)
{
    level = decibels;
    levelLabel.setText (levelText (level), juce::dontSendNotification);
    if (auto* model = getGeneratorModel())
        model->setLevel ((float) level);
}

void CSignalGeneratorCtrl::editorShown (juce::Label*, juce::TextEditor& editor)
{
    editor.setText (juce::String (vantor::Numbers::parseLeadingInt (levelLabel.getText())), false);
    editor.selectAll();
}

// An out-of-range entry is clamped before it reaches the label or the model, so both get the same
// level.
void CSignalGeneratorCtrl::editorHidden (juce::Label*, juce::TextEditor& editor)
{
    const int typed = juce::jlimit (minLevel, maxLevel, vantor::Numbers::parseLeadingInt (editor.getText()));
    // The label takes the editor's text once this returns: give it the level's form.
    editor.setText (levelText (typed), false);
    applyLevel (typed);
}

void CSignalGeneratorCtrl::mouseDown (const juce::MouseEvent& event)
{
    if (compact && event.eventComponent == &levelLabel)
        requestConfiguration();
}

//==============================================================================
void CSignalGeneratorCtrl::comboBoxChanged (juce::ComboBox* combo)
{
    if (combo == &typeCombo)
        chooseType (typeCombo.getSelectedId());
}

// The file type needs a path. With none stored, the user is asked first, and the type is not
// written until a file has been chosen.
void CSignalGeneratorCtrl::chooseType (int typeId)
{
    if (typeId == fileType)
    {
        juce::String path;
        ConfigStore::getInstance()->getValue ({ Keys::section }, Keys::file, path, {});
        if (path.isEmpty())
        {
            juce::WeakReference<CSignalGeneratorCtrl> self (this);
            OpenFileChooser::chooseFile (fileChooserTitle, juce::File::getSpecialLocation (juce::File::userHomeDirectory),
                                         audioFilePatterns, [self] (const juce::File& chosen)
            {
                if (self == nullptr)
                    return;
                // An empty file means the chooser was cancelled. Going from "Sine" (2) to "File",
                // the list already shows "File" but the store still holds 2, so "Sine" is selected
                // again.
                if (chosen == juce::File())
                    return self->typeCombo.setSelectedId (storedType(), juce::dontSendNotification);
                ConfigStore::getInstance()->setValue ({ Keys::section }, Keys::file, chosen.getFullPathName());
                self->storeTypeAndRebuild (fileType);
            });
            return;
        }
    }
    storeTypeAndRebuild (typeId);
}

// The type must be stored before the engine loads, since the engine is given no argument and reads
// the settings.
void CSignalGeneratorCtrl::storeTypeAndRebuild (int typeId)
{
    ConfigStore::getInstance()->setValue ({ Keys::section }, Keys::type, juce::String (typeId));
    SignalGeneratorEngine::getInstance()->loadFromSettings();
}

//==============================================================================
void CSignalGeneratorCtrl::modelChanged (IDataModel* model)
{
    // Any thread: only post the refresh.
    if (model == getModel())
        triggerAsyncUpdate();
}

// Several changes posted before this runs are merged into one refresh, which shows the model's
// state at that moment.
void CSignalGeneratorCtrl::handleAsyncUpdate()
{
    updateFromModel();
}

void CSignalGeneratorCtrl::paint (juce::Graphics& g)
{
    // Filling the whole area and then an area one pixel smaller on each side leaves a one-pixel
    // frame.
    g.setColour (borderColour);
    g.fillRect (0, 0, width, getHeight());
    g.setColour (fillColour);
    g.fillRect (1, 1, width - 2, getHeight() - 2);
    if (! compact)
    {
        // The rule lies between the options button, which ends at 24, and the type row, which
        // starts at 40.
        g.setColour (borderColour);
        g.drawLine (5.0f, 29.0f, (float) (getWidth() - 10), 29.0f);
    }
}

void CSignalGeneratorCtrl::lookAndFeelChanged()
{
    readColours();
}

// The label holds its own copies of the text editor's colours, so they must be fetched again
// whenever the look-and-feel changes.
void CSignalGeneratorCtrl::readColours()
{
    auto& lookAndFeel = getLookAndFeel();
    borderColour = schemeColour (lookAndFeel, borderColourId, 0xFF5A6470);
    fillColour = schemeColour (lookAndFeel, fillColourId, 0xFF35414D);
    levelLabel.setColour (juce::Label::backgroundColourId, lookAndFeel.findColour (juce::TextEditor::backgroundColourId));
    levelLabel.setColour (juce::Label::textColourId, lookAndFeel.findColour (juce::TextEditor::textColourId));
    repaint();
}
