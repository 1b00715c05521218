/*
 * Joins an input chooser, a level meter, a clock and a message label in one area and keeps them in
 * step with a sound level meter model. A pick in the chooser is written to the model; modelChanged
 * then reads source, channel and clock flag back and selects the item without notification, so the
 * two do not call each other in a loop. The toggle command and the popup menu just flip the
 * model's clock flag, and modelChanged swaps the views. Configuration messages rebuild the chooser
 * list or read the model again.
 */
#include "ui/controlbar/panels/CSoundLevelCtrl.h"

#include "app/ApplicationCommands.h"
#include "data/CDataMgr.h"
#include "spl/ISPLMeterModel.h"
#include "ui/widgets/SchemeColour.h"

namespace
{
// JUCE keeps id 0 for "nothing selected", so the items are numbered from 1.
constexpr int noneItemId = 1;
constexpr int chooserTextColourId = 0x602;
const juce::String noneText { "None" };
}

CSoundLevelCtrl::CSoundLevelCtrl (const juce::String& componentName) : ISoundLevelControl (componentName)
{
    inputChooser.setBounds (10, 0, 166, 20);
    inputChooser.setJustificationType (juce::Justification::centred);
    inputChooser.setColour (juce::ComboBox::backgroundColourId, juce::Colours::transparentBlack);
    inputChooser.setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    inputChooser.addListener (this);
    addAndMakeVisible (inputChooser);

    clock.setBounds (0, 0, preferredWidth, preferredHeight);
    addChildComponent (clock);
    meter.setBounds (0, 20, preferredWidth, 62);
    addAndMakeVisible (meter);
    messageLabel.setBounds (10, 10, 166, 62);
    messageLabel.setJustificationType (juce::Justification::centredLeft);
    addChildComponent (messageLabel);

    setSize (preferredWidth, preferredHeight);
    // Called by hand because JUCE calls it on a change, not at construction; it sets the chooser's
    // text and arrow colours.
    lookAndFeelChanged();
    ChangeMessageHub::getInstance()->addListener (this);
    fillInputChooser();
}

CSoundLevelCtrl::~CSoundLevelCtrl()
{
    ChangeMessageHub::getInstance()->removeListener (this);
    // The model is not owned and has to be alive still at this point.
    if (model != nullptr)
        model->removeListener (this);
}

// Builds the list and the id-to-source map together, since ids are dealt out afresh each time.
// With two usable channels in source A and one in source B, "None" is 1, A's channels are 2 and 3
// and B's is 4; section headings take no id.
void CSoundLevelCtrl::fillInputChooser()
{
    // Silent, as a notification could reach comboBoxChanged and overwrite the model's input in the
    // middle of the rebuild.
    inputChooser.clear (juce::dontSendNotification);
    inputSources.clear();
    inputChooser.addItem (noneText, noneItemId);
    selectedItemId = noneItemId;

    auto* dataManager = CDataMgr::getInstanceIfExists();
    int nextId = noneItemId + 1;
    for (auto* source : dataManager != nullptr ? dataManager->getSourceList() : std::vector<SourceRecord*>())
    {
        if (source->isIgnored())
            continue;
        bool headed = false;
        const auto name = source->getName();
        for (int position = 0; position < source->getNumChannels(); ++position)
        {
            const auto channel = source->getChannelName (position);
            if (source->isChannelIgnored (channel))
                continue;
            // The heading waits for the first usable channel, so a source whose channels are all
            // ignored leaves no empty section.
            if (! headed)
                inputChooser.addSectionHeading (name);
            headed = true;
            inputSources[nextId] = name;
            // The model holds the device's channel index, which need not equal the position in the
            // source's list.
            if (model != nullptr && name == model->getSourceName() && source->getChannel (position)->deviceChannelIndex == model->getChannelIndex())
                selectedItemId = nextId;
            inputChooser.addItem (channel, nextId++);
        }
    }
    inputChooser.setSelectedId (selectedItemId, juce::dontSendNotification);
}

void CSoundLevelCtrl::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &inputChooser || model == nullptr)
        return;
    const auto chosen = inputChooser.getText();
    // Two sources may have channels of the same name, so the source comes from the item id and not
    // from the text.
    const auto found = inputSources.find (inputChooser.getSelectedId());
    if (chosen == noneText || found == inputSources.end())
        return model->setInput ({}, noneText, -1);

    auto* dataManager = CDataMgr::getInstanceIfExists();
    auto* source = dataManager != nullptr ? dataManager->findSourceByName (found->second) : nullptr;
    // If the source has gone since the list was built, the names are still passed on, with -1 as
    // the channel index.
    model->setInput (found->second, chosen, source != nullptr ? source->findChannelIndex (chosen) : -1);
}

// Takes either kind of model: an SPL meter model supplies the alarm limits, while another model is
// asked for the level model that drives the input and the clock. Null detaches the alarm model and
// leaves the level model in place.
void CSoundLevelCtrl::setModel (IDataModel* newModel)
{
    if (newModel == nullptr)
        return meter.setAlarmModel (nullptr);
    if (auto* meterModel = dynamic_cast<ISPLMeterModel*> (newModel))
        return meter.setAlarmModel (meterModel);

    ISoundLevelMeterModel* found = nullptr;
    if (newModel->getModel (found) != IDataModel::ok || found == model)
        return;
    if (model != nullptr)
        model->removeListener (this);
    model = found;
    meter.setModel (model);
    model->addListener (this);
    // Shows the new model's present state at once instead of waiting for its next change.
    modelChanged (model);
}

void CSoundLevelCtrl::setSplTypeModel (IDataModel* typeModel)
{
    ISoundLevelMeterModel* found = nullptr;
    if (typeModel != nullptr && typeModel->getModel (found) == IDataModel::ok)
        meter.setSplTypeModel (found);
}

void CSoundLevelCtrl::modelChanged (IDataModel* changed)
{
    // The visibility changes below would bring back what showMessage hid, so nothing is touched
    // while the control is unavailable.
    if (changed != model || model == nullptr || isUnavailable())
        return;
    deviceName = model->getSourceName();
    channelName = model->getChannelName();
    const bool showClock = model->isClockVisible();
    meter.setVisible (! showClock);
    inputChooser.setVisible (! showClock);
    clock.setVisible (showClock);
    selectModelInput();
}

// Finds the item by source and channel name together; without a match the choice falls back to
// "None", and the model keeps its input.
void CSoundLevelCtrl::selectModelInput()
{
    int id = noneItemId;
    for (const auto& [itemId, source] : inputSources)
        if (source == deviceName && inputChooser.getItemText (inputChooser.indexOfItemId (itemId)) == channelName)
            id = itemId;
    selectedItemId = id;
    inputChooser.setSelectedId (id, juce::dontSendNotification);
}

void CSoundLevelCtrl::showMessage (const juce::String& text)
{
    messageLabel.setText (text, juce::dontSendNotification);
    meter.setVisible (false);
    inputChooser.setVisible (false);
    clock.setVisible (false);
    messageLabel.setVisible (true);
    triggerLayoutUpdate();
}

void CSoundLevelCtrl::toggleSplClock()
{
    if (model != nullptr)
        model->setClockVisible (! model->isClockVisible());
}

void CSoundLevelCtrl::changeMessageReceived (const CChangeMsg& message)
{
    if (CChangeMessageInvoker::repostOffMessageThread (*this, message))
        return;
    if (message.getKind() != CChangeMsg::kindConfiguration)
        return;
    // The list is refilled before the model is read, so that a message with both keys selects from
    // the new items.
    if (message.hasKey (ChangeKeys::device))
        fillInputChooser();
    if (message.hasKey (ChangeKeys::config))
        modelChanged (model);
}

void CSoundLevelCtrl::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    commands.add (toggleSplClockCommand);
}

void CSoundLevelCtrl::getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    if (id != toggleSplClockCommand)
        return;
    info.setInfo ("Toggle SPL/Clock", "Clock", "Layout Controls", juce::ApplicationCommandInfo::dontTriggerVisualFeedback);
    info.addDefaultKeypress ('k', juce::ModifierKeys::noModifiers);
    // Off the screen or unavailable, the command is inactive and its key does not toggle anything.
    info.setActive (isShowing() && ! isUnavailable());
}

bool CSoundLevelCtrl::perform (const InvocationInfo& info)
{
    if (info.commandID != toggleSplClockCommand)
        return false;
    toggleSplClock();
    return true;
}

void CSoundLevelCtrl::mouseUp (const juce::MouseEvent& event)
{
    if (! event.mods.isPopupMenu())
    {
        // In a JUCE mouseUp the modifiers still include the button that was just released.
        if (event.mods.isLeftButtonDown())
            getApplicationCommandManager().invokeDirectly (CSoundLevelMeter::splConfigCommand, true);
        return;
    }
    juce::PopupMenu menu;
    menu.addItem (1, "Toggle SPL");
    // The menu returns at once and answers later, when this component may be gone; hence the safe
    // pointer.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                        [self = juce::Component::SafePointer<CSoundLevelCtrl> (this)] (int chosen)
    {
        if (self != nullptr && chosen == 1)
            self->toggleSplClock();
    });
}

void CSoundLevelCtrl::lookAndFeelChanged()
{
    ISoundLevelControl::lookAndFeelChanged();
    const auto text = findSchemeColour (chooserTextColourId, 0xfffbfbfb);
    inputChooser.setColour (juce::ComboBox::textColourId, text);
    inputChooser.setColour (juce::ComboBox::arrowColourId, text);
}
