/*
 * Lets the user edit the three texts kept by the logger and switch logging per calibrated input.
 * The model builds a fixed list of rows from the controller's devices, each device row followed
 * directly by its channel rows; the state of a device's toggle and a click on it both rely on that
 * order. Edits and clicks go straight to the logger, and after a click the toggles are set again
 * from what the logger reports. OK and the close button both just end the modal state.
 */
#include "ui/widgets/BroadbandMeterSPLLogConfigDialog.h"

namespace BroadbandMeter
{
ListItem::ListItem (Listener& l) : listener (l)
{
    addAndMakeVisible (toggle);
    toggle.addListener (this);
}

void ListItem::setEntry (const juce::String& text, int id, int c)
{
    setName (text);
    deviceId = id;
    channel = c;
    // The indent depends on the channel, and a reused row may keep its bounds, in which case the
    // framework would not call resized itself.
    resized();
    repaint();
}

void ListItem::resized()
{
    // A device row has its toggle at 10 and its text from 30; a channel row has them at 30 and 50.
    toggle.setBounds (channel < 0 ? 10 : 30, (getHeight() - 20) / 2, 20, 20);
    textX = toggle.getRight();
}

void ListItem::paint (juce::Graphics& g)
{
    auto colour = findColour (juce::ListBox::textColourId);
    g.setColour (colour.withAlpha (isEnabled() ? 1.0f : 0.5f));
    g.setFont (juce::Font ((float) juce::jmin (15, getHeight()) * 0.8f));
    g.drawText (getName(), textX, 0, getWidth() - textX, getHeight(), juce::Justification::centredLeft, true);
}

//==============================================================================
CalibratedDeviceListBoxModel::CalibratedDeviceListBoxModel (IController& c, ListItem::Listener& l) : controller (c), rowListener (l)
{
    for (auto* device : controller.getDeviceDataArray())
    {
        if (! device->isAvailable())
            continue;
        bool first = true;
        for (int position = 0; position < device->getNumChannels(); ++position)
        {
            if (device->getChannelValue (position) <= 0.0f || ! device->getChannelFlag (position))
                continue;
            // The device row is added just before its first qualifying channel, so a device
            // without one gets no row. If two of three channels qualify, the rows are device,
            // channel, channel.
            if (first)
                entries.push_back ({ device->getName(), device->getId(), -1, device->isConnected() });
            first = false;
            entries.push_back ({ device->getChannelName (position), device->getId(), device->getChannelIndex (position),
                                 device->isConnected() });
        }
    }
}

bool CalibratedDeviceListBoxModel::isLogged (const Entry& entry) const
{
    auto& logger = controller.getEngine().getLogger();
    if (entry.connected)
        return logger.isChannelLogging (entry.deviceId, entry.channel);
    return logger.wasChannelLogging (entry.deviceId, entry.channel);
}

juce::Component* CalibratedDeviceListBoxModel::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    // The list hands over ownership of existing, so a component that is not returned has to be
    // deleted here.
    if (! juce::isPositiveAndBelow (row, (int) entries.size()))
    {
        delete existing;
        return nullptr;
    }
    auto* item = dynamic_cast<ListItem*> (existing);
    if (item == nullptr)
    {
        delete existing;
        item = new ListItem (rowListener);
    }

    const auto& entry = entries[(size_t) row];
    bool on = true;
    if (entry.channel >= 0)
    {
        auto& logger = controller.getEngine().getLogger();
        on = logger.isChannelLogging (entry.deviceId, entry.channel) || logger.wasChannelLogging (entry.deviceId, entry.channel);
    }
    else
    {
        // A device row is on only if each of its channels counts as logged. The scan ends at the
        // next device row, whose channel is -1.
        for (size_t i = (size_t) row + 1; i < entries.size() && entries[i].deviceId == entry.deviceId && entries[i].channel >= 0; ++i)
            on = on && isLogged (entries[i]);
    }
    // With a notification, merely showing a row would count as a click and write to the logger.
    item->getToggle().setToggleState (on, juce::dontSendNotification);
    // Disabling the row also disables its toggle, so the choice for an unconnected device is shown
    // dimmed and cannot be clicked.
    item->setEnabled (entry.connected);
    item->setEntry (entry.text, entry.deviceId, entry.channel);
    return item;
}

void CalibratedDeviceListBox::paintOverChildren (juce::Graphics& g)
{
    juce::ListBox::paintOverChildren (g);
    if (getModel() != nullptr && getModel()->getNumRows() > 0)
        return;
    g.setColour (findColour (juce::ListBox::textColourId));
    g.setFont (14.0f);
    g.drawText ("No inputs are calibrated.", getLocalBounds(), juce::Justification::centred, true);
}

//==============================================================================
SPLLogConfigDialog::SPLLogConfigDialog (IController& c)
    : juce::DialogWindow ("Log Config", juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId), true, true),
      logger (c.getEngine().getLogger()), model (c, *this)
{
    // The width of the operator label's text sets the left column. For w = 60 the editors run from
    // 80 to 330, and a margin of 10 gives the minimum width of 340, that is w + 280.
    const int w = operatorLabel.getFont().getStringWidth (operatorLabel.getText());
    for (auto* editor : { &operatorEditor, &companyEditor, &venueEditor })
        content.addAndMakeVisible (*editor);
    operatorEditor.setBounds (w + 20, 10, 250, 22);
    companyEditor.setBounds (w + 20, 42, 250, 22);
    venueEditor.setBounds (w + 20, 74, 250, 22);
    const std::pair<juce::Label*, juce::TextEditor*> pairs[] { { &operatorLabel, &operatorEditor }, { &companyLabel, &companyEditor },
                                                               { &venueLabel, &venueEditor } };
    for (auto [label, editor] : pairs)
    {
        content.addAndMakeVisible (*label);
        label->attachToComponent (editor, true);
        label->setBorderSize ({ 1, 5, 1, 15 });
    }
    content.addAndMakeVisible (inputsLabel);
    inputsLabel.setBounds (10, 106, 3 * w, 22);
    list.setModel (&model);
    content.addAndMakeVisible (list);
    list.setBounds (w + 20, 138, w + 260, 66);
    okButton.setSize (45, 20);
    okButton.addListener (this);
    content.addAndMakeVisible (okButton);

    // The stored texts are loaded without a change message and before the listener is added, so
    // opening the dialog writes nothing back to the logger.
    operatorEditor.setText (logger.getOperator(), false);
    companyEditor.setText (logger.getCompany(), false);
    venueEditor.setText (logger.getVenue(), false);
    for (auto* editor : { &operatorEditor, &companyEditor, &venueEditor })
        editor->addListener (this);

    minimumWidth = w + 280;
    content.setSize (minimumWidth, 256);
    // Passing true fits the window to the content, so the size read below is that of the smallest
    // layout and becomes the lower resize limit.
    setContentNonOwned (&content, true);
    setResizable (true, true);
    setResizeLimits (getWidth(), getHeight(), 10000, 10000);
    layOut();
}

SPLLogConfigDialog::~SPLLogConfigDialog()
{
    // The model and the content are members, so the list and the window let go of them while they
    // still exist.
    list.setModel (nullptr);
    clearContentComponent();
}

void SPLLogConfigDialog::layOut()
{
    // For a content of 340 by 256 and w = 60, the editors are 250 wide, the list spans 138 to 216
    // downwards and the button 226 to 246, which leaves 10 pixels below it.
    const int width = content.getWidth(), height = content.getHeight();
    for (auto* editor : { &operatorEditor, &companyEditor, &venueEditor })
        editor->setSize (width - editor->getX() - 10, 22);
    // The list starts under the editors' column and reaches the window's right margin.
    list.setSize (juce::jmax (0, width - list.getX() - 10), juce::jmax (0, height - list.getY() - 40));
    okButton.setTopLeftPosition ((width - okButton.getWidth()) / 2, height - 30);
}

void SPLLogConfigDialog::textEditorTextChanged (juce::TextEditor& editor)
{
    if (&editor == &operatorEditor)
        logger.setOperator (editor.getText());
    else if (&editor == &companyEditor)
        logger.setCompany (editor.getText());
    else if (&editor == &venueEditor)
        logger.setVenue (editor.getText());
}

void SPLLogConfigDialog::listItemClicked (ListItem* item)
{
    // The toggle has already flipped when the click arrives, so this is the wanted state.
    const bool on = item->getToggle().getToggleState();
    if (item->getChannel() >= 0)
    {
        logger.setChannelLogging (item->getDeviceId(), item->getChannel(), on);
    }
    else
    {
        // Every channel of the device, also rows scrolled out of view (they have no component).
        const auto& entries = model.getEntries();
        auto row = std::find_if (entries.begin(), entries.end(),
                                 [&] (const auto& e) { return e.deviceId == item->getDeviceId() && e.channel < 0; });
        // Channel rows follow their device row without a gap, so the run ends at the next device
        // row. With one of two channels logged the device toggle is off, and a click switches both
        // on.
        for (auto next = row == entries.end() ? row : row + 1; next != entries.end() && next->channel >= 0; ++next)
            logger.setChannelLogging (next->deviceId, next->channel, on);
    }
    list.updateContent();
    for (int row = 0; row < model.getNumRows(); ++row)
        list.repaintRow (row);
    // The framework refreshes the shown rows' components on updateContent only when the row
    // count changed: refresh them here so they show the states now in effect.
    for (int row = 0; row < model.getNumRows(); ++row)
        if (auto* component = list.getComponentForRowNumber (row))
            model.refreshComponentForRow (row, false, component);
}

//==============================================================================
void showSPLLogConfigDialog (IController& controller, std::function<void()> callback)
{
    auto* dialog = new SPLLogConfigDialog (controller);
    dialog->centreWithSize (dialog->getWidth(), dialog->getHeight());
    dialog->setVisible (true);
    // This call returns while the dialog is still open, so the lambda keeps its own copy of the
    // callback.
    dialog->enterModalState (true, juce::ModalCallbackFunction::create ([callback] (int)
                                                                        {
                                                                            if (callback)
                                                                                callback();
                                                                        }),
                             true);
}
}
