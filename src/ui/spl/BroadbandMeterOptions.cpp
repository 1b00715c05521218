/*
 * Builds the options page and passes its entries on to the controller, the engine and the logger.
 * Values travel in two directions: refreshValues() copies the stored settings into the controls,
 * and the button, combo box and editor callbacks write a changed control back. setLoggingState()
 * is the one place that switches logging, and it also locks the controls that must not change
 * while logging runs. Questions and dialogs are asynchronous, so their answers arrive later
 * through callbacks that first check that the page still exists.
 */
#include "ui/spl/BroadbandMeterOptions.h"

#include "ui/widgets/BroadbandMeterSPLLogConfigDialog.h"
#include "ui/widgets/BubbleMessage.h"

namespace BroadbandMeter
{
namespace
{
constexpr int maximumPeriod = 1440;   // minutes: a day
constexpr int bubbleMilliseconds = 5000;
const juce::String digits ("0123456789");

/** Places a label just left of its control, its text 10 pixels off the control. */
void attach (juce::Label& label, juce::Component& control, bool rightJustified)
{
    // The framework sizes an attached label by its text and border when it attaches.
    auto border = label.getBorderSize();
    // The wider border has to be set before attaching, because the label takes its width from it
    // at that moment.
    border.setRight (border.getRight() + 10);
    label.setBorderSize (border);
    if (rightJustified)
        label.setJustificationType (juce::Justification::centredRight);
    label.attachToComponent (&control, true);
}
}

Options::Options (IController& c, ISPLEngine& e) : controller (c), engine (e), logger (e.getLogger())
{
    setName ("SPL Meter Options");
    // This already calls resized(), which returns at once because the meter list is not there yet;
    // the constructor calls it again further down.
    setSize (811, 544);

    // "SPL Display Settings"
    addAndMakeVisible (displayGroup);
    displayGroup.setBounds (10, 10, 390, 125);
    // Positions are given relative to the group's corner, but the controls are children of the
    // page, so the corner is added: x 120 in this group becomes 130 on the page.
    const auto inDisplay = [this] (juce::Component& control, int x, int y, int w, int h)
    {
        addAndMakeVisible (control);
        control.setBounds (displayGroup.getX() + x, displayGroup.getY() + y, w, h);
    };
    inDisplay (gridWidthEditor, 120, 22, 22, 22);
    inDisplay (byLabel, 152, 22, 22, 22);
    inDisplay (gridHeightEditor, 184, 22, 22, 22);
    inDisplay (showMetersToggle, 120, 54, 25, 25);
    inDisplay (alwaysOnTopToggle, 120, 86, 25, 25);
    inDisplay (redEditor, 310, 22, 60, 22);
    inDisplay (yellowEditor, 310, 54, 60, 22);
    inDisplay (greenEditor, 310, 86, 60, 22);
    const std::pair<juce::Label*, juce::Component*> displayLabels[] {
        { &gridLabel, &gridWidthEditor }, { &showMetersLabel, &showMetersToggle }, { &alwaysOnTopLabel, &alwaysOnTopToggle },
        { &redLabel, &redEditor }, { &yellowLabel, &yellowEditor }, { &greenLabel, &greenEditor } };
    for (auto [label, control] : displayLabels)
    {
        addAndMakeVisible (*label);
        // The three labels of the left column are right-justified against their controls; the
        // colour limit labels keep their default justification.
        const bool right = label == &gridLabel || label == &showMetersLabel || label == &alwaysOnTopLabel;
        attach (*label, *control, right);
    }
    for (auto* editor : { &gridWidthEditor, &gridHeightEditor, &redEditor, &yellowEditor, &greenEditor })
    {
        // A maximum length of 0 means no limit. With digits alone allowed, no minus sign can be
        // typed.
        editor->setInputRestrictions (0, digits);
        editor->addListener (this);
    }
    showMetersToggle.addListener (this);
    alwaysOnTopToggle.addListener (this);

    // "Logging"
    addAndMakeVisible (loggingGroup);
    loggingGroup.setBounds (411, 10, 390, 125);
    const auto inLogging = [this] (juce::Component& control, int x, int y, int w, int h)
    {
        addAndMakeVisible (control);
        control.setBounds (loggingGroup.getX() + x, loggingGroup.getY() + y, w, h);
    };
    // The gap that spreads two buttons of 125 over a width of 390: 140 / 3 gives 46, so they start
    // at 46 and 217.
    const int z = (390 - 250) / 3;
    inLogging (logPathCaption, 15, 20, 70, 20);
    logPathCaption.setJustificationType (juce::Justification::centredRight);
    inLogging (browseButton, 310, 23, 60, 19);
    browseButton.setTooltip ("Browse for Log Location");
    logPath = std::make_unique<LeftTruncatingLabel> ("Log Path", "<Log Path>");
    logPath->setBorderSize ({ 1, 0, 1, 0 });
    logPath->setFullText ("<Log Path>");
    // The width of 195 ends the path at 290, 20 pixels short of the Browse button at 310.
    inLogging (*logPath, 95, 20, 310 - 115, 20);
    inLogging (intervalEditor, 95, 52, 40, 22);
    intervalEditor.setInputRestrictions (0, digits);
    intervalEditor.addListener (this);
    addAndMakeVisible (intervalLabel);
    attach (intervalLabel, intervalEditor, true);
    inLogging (intervalUnits, 145, 53, 70, 20);
    inLogging (startLoggingButton, 2 * z + 125, 56, 125, 19);
    // The button flips its own state before buttonClicked() runs, so the state read there is the
    // one the user asks for.
    startLoggingButton.setClickingTogglesState (true);
    startLoggingButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffea0012));
    inLogging (historyButton, z, 93, 125, 19);
    inLogging (logConfigButton, 2 * z + 125, 93, 125, 19);
    for (auto* button : { &browseButton, &startLoggingButton, &historyButton, &logConfigButton })
        button->addListener (this);

    // Meters and alarms
    meterList = std::make_unique<MeterTable> (controller);
    addAndMakeVisible (*meterList);
    alarm1 = std::make_unique<AlarmGroup> (controller, 0);
    alarm2 = std::make_unique<AlarmGroup> (controller, 1);
    addAndMakeVisible (*alarm1);
    addAndMakeVisible (*alarm2);

    // "MAM"
    addAndMakeVisible (mamGroup);
    addAndMakeVisible (displayMamToggle);
    for (auto* editor : { &venueEditor, &limitEditor, &periodEditor })
    {
        addAndMakeVisible (*editor);
        editor->addListener (this);
    }
    // Passing false leaves the filter owned by the page, which is why the destructor has to take
    // it out of the editor.
    limitEditor.setInputFilter (&floatFilter, false);
    periodEditor.setInputRestrictions (0, digits);
    addAndMakeVisible (weightBox);
    // The item ids are cast to and from SPLWeighting, so they have to stay equal to its values. An
    // id of 0 is not usable, since the combo box takes it as no selection.
    weightBox.addItem ("None", 1);
    weightBox.addItem ("A", 2);
    weightBox.addItem ("C", 3);
    weightBox.addListener (this);
    displayMamToggle.addListener (this);

    addAndMakeVisible (okButton);
    okButton.setSize (45, 19);
    okButton.addListener (this);

    // Everything resized() places now exists. It runs before the labels are attached so that they
    // line up with controls already in position.
    resized();
    const std::pair<juce::Label*, juce::Component*> mamLabels[] { { &displayMamLabel, &displayMamToggle }, { &venueLabel, &venueEditor },
                                                                  { &limitLabel, &limitEditor }, { &weightLabel, &weightBox },
                                                                  { &periodLabel, &periodEditor } };
    for (auto [label, control] : mamLabels)
    {
        addAndMakeVisible (*label);
        attach (*label, *control, false);
    }

    meterList->setListener (this);
    refreshValues();
}

Options::~Options()
{
    meterList->setListener (nullptr);
    // floatFilter is declared after limitEditor and so is destroyed before it; without this the
    // editor would be left with a dangling filter.
    limitEditor.setInputFilter (nullptr, false);
}

void Options::setOwnedListener (std::unique_ptr<Listener> newListener)
{
    // The move destroys a listener owned before, so the plain pointer is set again directly
    // afterwards. A null argument clears both.
    ownedListener = std::move (newListener);
    listener = ownedListener.get();
}

void Options::resized()
{
    if (meterList == nullptr)
        return;   // the first size is set before the controls exist
    const int w = getWidth(), h = getHeight();
    okButton.setTopLeftPosition (w - 55, h - 29);
    // Laid out from the bottom up. At a height of 544 the MAM group starts at 445 and the alarms
    // at 310; the meter list gets 310 - 155 = 155 pixels from 145 on, which leaves a gap of 10
    // above the alarms.
    const int yM = h - 19 - 10 - 60 - 10;
    const int y = yM - 135;
    meterList->setBounds (10, 145, w - 20, y - 125 - 30);
    alarm1->setBounds (10, y, 390, 125);
    alarm2->setBounds (410, y, 390, 125);
    mamGroup.setBounds (10, yM, w - 20, 60);
    displayMamToggle.setBounds (mamGroup.getX() + 120, yM + 20, 25, 25);
    venueEditor.setBounds (mamGroup.getX() + 215, yM + 22, 146, 22);
    limitEditor.setBounds (mamGroup.getX() + 451, yM + 22, 60, 22);
    weightBox.setBounds (mamGroup.getX() + 591, yM + 22, 60, 22);
    periodEditor.setBounds (mamGroup.getX() + 731, yM + 22, 40, 22);
}

//==============================================================================
void Options::refresh()
{
    refreshValues();
    meterList->refresh();
    alarm1->refresh();
    alarm2->refresh();

    // A channel that can no longer be measured is no longer logged.
    for (auto* device : controller.getDeviceDataArray())
        for (int position = 0; position < device->getNumChannels(); ++position)
        {
            // Flags are looked up by position in the device, but the logger knows a channel by its
            // index, so the two must not be mixed up.
            const int channel = device->getChannelIndex (position);
            if ((! device->isAvailable() || ! device->getChannelFlag (position)) && logger.isChannelLogging (device->getId(), channel))
                logger.setChannelLogging (device->getId(), channel, false);
        }
}

// Setting a control here must not act like a user entry: buttons and the combo box are set without
// notification, and the page reacts to editors on Return or loss of focus, not on a change of
// text.
void Options::refreshValues()
{
    gridWidthEditor.setText (juce::String (controller.getNumberOfMetersWide()), false);
    gridHeightEditor.setText (juce::String (controller.getNumberOfMetersHigh()), false);
    showMetersToggle.setToggleState (controller.isWindowVisible(), juce::dontSendNotification);
    alwaysOnTopToggle.setToggleState (controller.isAlwaysOnTop(), juce::dontSendNotification);

    auto& model = controller.getMeterModel();
    redEditor.setText (juce::String (model.getRedLimit()), true);
    yellowEditor.setText (juce::String (model.getYellowLimit()), true);
    greenEditor.setText (juce::String (model.getGreenLimit()), true);

    intervalEditor.setText (juce::String (logger.getInterval()), false);
    logPath->setFullText (logger.getRootPath());

    // The whole MAM group depends on a calibrated meter device. This enables the controls without
    // regard to logging, so setLoggingState() has to come after it to lock some of them again.
    const bool mam = controller.hasCalibratedMeterDevice();
    for (juce::Component* control : { (juce::Component*) &mamGroup, (juce::Component*) &displayMamLabel, (juce::Component*) &venueLabel,
                                       (juce::Component*) &limitLabel, (juce::Component*) &weightLabel, (juce::Component*) &periodLabel,
                                       (juce::Component*) &displayMamToggle, (juce::Component*) &venueEditor,
                                       (juce::Component*) &limitEditor, (juce::Component*) &periodEditor, (juce::Component*) &weightBox })
        control->setEnabled (mam);
    displayMamToggle.setToggleState (controller.isMamDisplayed(), juce::dontSendNotification);
    venueEditor.setText (logger.getVenue(), false);
    limitEditor.setText (juce::String (juce::roundToInt (engine.getCalibratedDeviceLimit())), false);
    // Remembered so that comboBoxChanged() can put the box back when the user declines a change.
    shownWeighting = (int) engine.getCalibratedDeviceWeighting();
    weightBox.setSelectedId (shownWeighting, juce::dontSendNotification);
    periodEditor.setText (juce::String (engine.getCalibratedDeviceLeqTime()), false);

    // One empty dimension means no meters. The notification is held back so that a refresh alters
    // the toggle and not the controller's window.
    if (controller.getNumberOfMetersWide() == 0 || controller.getNumberOfMetersHigh() == 0)
        showMetersToggleFor (false, juce::dontSendNotification);

    // Given the logger's own state, this switches nothing and just brings the button and the locks
    // into line.
    setLoggingState (logger.isLogging());
}

// Decides whether the meter window may be shown. The toggle is forced off when it may not, but it
// is never turned on here; allowing it just makes it clickable. With sendNotification, forcing it
// off runs buttonClicked(), which hides the window.
void Options::showMetersToggleFor (bool hasMeters, juce::NotificationType notification)
{
    // Without meters the window shows only the maximum-average display of a calibrated meter.
    const bool enabled = hasMeters || (displayMamToggle.getToggleState() && controller.hasCalibratedMeterDevice());
    if (! enabled)
        showMetersToggle.setToggleState (false, notification);
    showMetersToggle.setEnabled (enabled);
    showMetersLabel.setEnabled (enabled);
}

//==============================================================================
void Options::applyEditor (juce::TextEditor& editor)
{
    if (&editor == &gridWidthEditor || &editor == &gridHeightEditor)
        applyGrid (editor);
    else if (&editor == &redEditor || &editor == &yellowEditor || &editor == &greenEditor)
        applyLimit (editor);
    else if (&editor == &intervalEditor)
        applyLogInterval();
    else if (&editor == &venueEditor)
    {
        logger.setVenue (venueEditor.getText());
        controller.updateWindow();
    }
    else if (&editor == &limitEditor)
        applyMamLimit();
    else if (&editor == &periodEditor)
        applyMamPeriod();
}

void Options::applyGrid (juce::TextEditor& edited)
{
    // The grid is set as a pair, so both fields are read whichever was edited. An empty field
    // counts as 0.
    const int wide = gridWidthEditor.getText().getIntValue(), high = gridHeightEditor.getText().getIntValue();
    if (wide == controller.getNumberOfMetersWide() && high == controller.getNumberOfMetersHigh())
        return;
    // A refused grid restores both fields; the edited one merely decides where the bubble appears.
    if (! controller.setMeterGrid (wide, high))
    {
        gridWidthEditor.setText (juce::String (controller.getNumberOfMetersWide()), false);
        gridHeightEditor.setText (juce::String (controller.getNumberOfMetersHigh()), false);
        showBubbleMessage (edited, "invalid selection, try again", bubbleMilliseconds);
        return;
    }
    meterList->refresh();
    // A grid such as 0 by 3 has no meters, so the window is hidden unless the MAM display keeps it
    // in use.
    showMetersToggleFor (wide != 0 && high != 0, juce::sendNotification);
}

// An entry of 0 or an empty field is not stored but replaced by the current limit, so a limit
// cannot be set to 0 from this page.
void Options::applyLimit (juce::TextEditor& editor)
{
    auto& model = controller.getMeterModel();
    const int value = editor.getText().getIntValue();
    if (&editor == &redEditor)
        value != 0 ? model.setRedLimit (value) : editor.setText (juce::String (model.getRedLimit()), false);
    else if (&editor == &yellowEditor)
        value != 0 ? model.setYellowLimit (value) : editor.setText (juce::String (model.getYellowLimit()), false);
    else
        value != 0 ? model.setGreenLimit (value) : editor.setText (juce::String (model.getGreenLimit()), false);
}

void Options::applyLogInterval()
{
    // Applied when the entry is complete: an emptied field would otherwise reach the logger as
    // an interval of 0.
    const int seconds = intervalEditor.getText().getIntValue();
    if (seconds >= 1)
        logger.setInterval (seconds);
    // Written back after a good entry too, so the field shows what the logger holds: 007 becomes
    // 7, and an empty field returns to the old interval.
    intervalEditor.setText (juce::String (logger.getInterval()), false);
}

void Options::applyMamLimit()
{
    const float limit = limitEditor.getText().getFloatValue();
    // Limits below 1 dB are refused, which also covers empty text, since that reads as 0. An entry
    // of 0.5 brings back the stored limit, rounded to a whole number.
    if (limit >= 1.0f)
    {
        engine.setCalibratedDeviceLimit (limit);
        controller.updateWindow();
    }
    else
    {
        limitEditor.setText (juce::String (juce::roundToInt (engine.getCalibratedDeviceLimit())), false);
    }
}

void Options::applyMamPeriod()
{
    // An empty field or 0 restores the stored period. An entry of 2000 is cut to 1440, shown as
    // such with a bubble, and then stored.
    int minutes = periodEditor.getText().getIntValue();
    if (minutes <= 0)
    {
        periodEditor.setText (juce::String (engine.getCalibratedDeviceLeqTime()), false);
        return;
    }
    if (minutes > maximumPeriod)
    {
        minutes = maximumPeriod;
        periodEditor.setText (juce::String (maximumPeriod), false);
        showBubbleMessage (periodEditor, "Maximum period is 1440 mins (24 hours).", bubbleMilliseconds);
    }
    engine.setCalibratedDeviceLeqTime (minutes);
    controller.updateWindow();
}

//==============================================================================
bool Options::isLoggingSetUp() const
{
    for (auto* device : controller.getDeviceDataArray())
    {
        // refresh() drops the logging choice of unavailable devices but does not look at the
        // connection, so a disconnected device can still have channels marked and is passed over
        // here.
        if (! device->isConnected() || ! device->isAvailable())
            continue;
        for (int position = 0; position < device->getNumChannels(); ++position)
            if (device->getChannelFlag (position) && logger.isChannelLogging (device->getId(), device->getChannelIndex (position)))
                return true;
    }
    return false;
}

// Safe to call repeatedly with the same state: the logger is told of real changes only, while the
// controls are set each time.
void Options::setLoggingState (bool on)
{
    if (logger.isLogging() != on)
        logger.setLogging (on);
    // With a notification this would run buttonClicked() and come back here.
    startLoggingButton.setToggleState (on, juce::dontSendNotification);
    startLoggingButton.setButtonText (on ? "Stop Logging" : "Start Logging");
    browseButton.setEnabled (! on);
    intervalEditor.setEnabled (! on);
    meterList->setLeqTimeEnabled (! on);
    alarm1->setEnabled (! on);
    alarm2->setEnabled (! on);
    // Without a calibrated device these controls were disabled by refreshValues(); the check keeps
    // the end of logging from enabling them.
    if (controller.hasCalibratedMeterDevice())
        for (juce::Component* control : { (juce::Component*) &limitEditor, (juce::Component*) &weightBox, (juce::Component*) &periodEditor })
            control->setEnabled (! on);
}

// Returns at once and calls the answer later from the message loop, so an answer that uses the
// page needs a pointer that notices its deletion. A result of 0 counts as no.
void Options::askYesNo (const juce::String& question, std::function<void (bool)> answer)
{
    juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, "Vantor v8", question, "Yes", "No", this,
                                        juce::ModalCallbackFunction::create ([answer] (int result) { answer (result != 0); }));
}

void Options::openLogConfig (bool startAfterwards)
{
    // The page may be closed while the dialog is open; the safe pointer then turns null and the
    // result is dropped.
    juce::Component::SafePointer<Options> page (this);
    showSPLLogConfigDialog (controller, [page, startAfterwards]
                            {
                                if (page != nullptr)
                                    page->logConfigClosed (startAfterwards);
                            });
}

// With a channel set up, logging starts if that was asked for and otherwise stays as it was. With
// none left, running logging is stopped, since there is nothing to log.
void Options::logConfigClosed (bool startAfterwards)
{
    venueEditor.setText (logger.getVenue(), true);
    controller.updateWindow();
    if (isLoggingSetUp())
    {
        if (startAfterwards)
            setLoggingState (true);
    }
    else if (logger.isLogging())
    {
        setLoggingState (false);
    }
}

void Options::browseForLogFolder()
{
    // The chooser is a member because it has to stay alive until the asynchronous dialog has
    // closed.
    chooser = std::make_unique<juce::FileChooser> ("SPL Meter Log", juce::File (logger.getRootPath()), juce::String(), false);
    juce::Component::SafePointer<Options> page (this);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                          [page] (const juce::FileChooser& fc)
                          {
                              // Cancelling gives an empty file, which must not replace the log
                              // folder.
                              if (page == nullptr || fc.getResult() == juce::File())
                                  return;
                              const auto path = fc.getResult().getFullPathName();
                              page->logPath->setFullText (path);
                              page->logger.setRootPath (path);
                          });
}

void Options::buttonClicked (juce::Button* button)
{
    if (button == &showMetersToggle)
        controller.setWindowVisible (showMetersToggle.getToggleState());
    else if (button == &alwaysOnTopToggle)
        controller.setAlwaysOnTop (alwaysOnTopToggle.getToggleState());
    else if (button == &browseButton)
        browseForLogFolder();
    else if (button == &startLoggingButton)
    {
        // Stopping goes through at once; starting needs at least one channel to log.
        if (! startLoggingButton.getToggleState() || isLoggingSetUp())
            return setLoggingState (startLoggingButton.getToggleState());
        // The click has already turned the button on although logging has not started, so it is
        // put back before the question is asked.
        startLoggingButton.setToggleState (false, juce::dontSendNotification);
        juce::Component::SafePointer<Options> page (this);
        askYesNo ("No device/channel is configured for logging.\n\nWould you like to configure logging now?", [page] (bool yes)
                  {
                      if (yes && page != nullptr)
                          page->openLogConfig (true);
                  });
    }
    else if (button == &logConfigButton)
        openLogConfig (false);
    else if (button == &historyButton)
    {
        if (listener != nullptr)
            listener->splHistoryRequested();
    }
    else if (button == &displayMamToggle)
    {
        const bool on = displayMamToggle.getToggleState();
        // The toggle already holds its new state. If the display goes off and there are no meters,
        // the window is hidden before the controller learns of the change.
        showMetersToggleFor (on || controller.getNumMeters() != 0, juce::sendNotification);
        controller.setMamDisplayed (on);
    }
    else if (button == &okButton)
    {
        if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
            dialog->exitModalState (0);
    }
}

void Options::comboBoxChanged (juce::ComboBox* box)
{
    // The id is compared with the engine's value so that putting the box back after a refused
    // change, which also notifies, does not ask again.
    if (box != &weightBox || weightBox.getSelectedId() == (int) engine.getCalibratedDeviceWeighting())
        return;
    // The warning is given just when the MAM display is in use: window visible, device calibrated
    // and display switched on. Otherwise the change is applied without asking.
    if (! (controller.isWindowVisible() && controller.hasCalibratedMeterDevice() && controller.isMamDisplayed()))
        return applyWeighting();
    juce::Component::SafePointer<Options> page (this);
    askYesNo ("Changing the weighting will reset the Leq calculation.\n\nAre you sure you want to change the weighting?",
              [page] (bool yes)
              {
                  if (page == nullptr)
                      return;
                  if (yes)
                      page->applyWeighting();
                  else
                      page->weightBox.setSelectedId (page->shownWeighting, juce::sendNotificationAsync);
              });
}

void Options::applyWeighting()
{
    // From here on this is the weighting a later refusal returns to.
    shownWeighting = weightBox.getSelectedId();
    engine.setCalibratedDeviceWeighting ((SPLWeighting) shownWeighting);
    controller.updateWindow();
}

void Options::ioConfigRequested()
{
    if (listener != nullptr)
        listener->ioConfigRequested();
}

void Options::calibrateRequested (int row)
{
    // Adds the page to the request so that the receiver can tell which page it came from. The row
    // is tested again because this method is public.
    if (listener != nullptr && row >= 0)
        listener->calibrateRequested (*this, row);
}
}
