/*
 * Shows the input levels of one live measurement on two meters and lets the user set its delay by
 * typing or from the impulse's peak. While the row is on the screen its signals are registered
 * with the audio devices; soundLevel() stores what they report and a timer carries the stored
 * levels to the meters. Hiding the row undoes both. Either way of setting the delay ends in
 * setDelay(), which executes a command and then reads the delay back. The row keeps the tab id and
 * the measurement's name and looks the measurement up at each use.
 */
#include "ui/controlbar/panels/CMeasurementCtrlIR.h"

#include "audio/CDAMgr.h"
#include "data/CDataMgr.h"
#include "data/CMeasurementLive.h"
#include "commands/CCommandDelay.h"
#include "ui/controlbar/CMeasurementCtrl.h"
#include "commands/CommandManager.h"
#include "ui/controlbar/panels/CCtrlPanelIR.h"
#include "ui/controlbar/panels/PanelArt.h"
#include "ui/widgets/ComponentLookup.h"

namespace
{
const juce::String delayFieldName { "TxtDelay" }, peakButtonName { "BtnPeakToDelay" };
constexpr float initialMeterLevel = -300.0f;   // clamped by the meter to its bottom

/** The live measurement of that name in the tab of that id; call with the data manager's lock. */
CMeasurementLive* findLive (CDataMgr& manager, const juce::Uuid& tabId, const juce::String& name)
{
    // Null covers three cases: no such tab, no measurement of that name, or one that is not live.
    // Callers use the pointer only while they hold the lock.
    auto* group = manager.findGroupByUuid (tabId.toString());
    return group != nullptr ? dynamic_cast<CMeasurementLive*> (group->findMeasurementByName (name)) : nullptr;
}
}

CMeasurementCtrlIR::CMeasurementCtrlIR (CCtrlPanelIR& owner) : panel (owner)
{
    setName ("CtrlMeas");
    setComponentID ("CtrlMeas");
    readColours();
    for (auto* side : { &measurementSide, &referenceSide })
    {
        // The row's meters keep their devices open while they show.
        side->signal.setPassive (false);
        side->signal.addListener (this);
    }
    buildChildren();
}

CMeasurementCtrlIR::~CMeasurementCtrlIR()
{
    // Timer and signals are stopped before the members go, since timerCallback() uses the meters
    // and the devices hold pointers to the signals.
    stopTimer();
    detachMeters();
    for (auto* side : { &measurementSide, &referenceSide })
        side->signal.removeListener (this);
}

//==============================================================================
void CMeasurementCtrlIR::addLetter (const juce::String& text, juce::Rectangle<int> bounds)
{
    auto* label = addOwned (children, new juce::Label ("Label", text));
    label->setFont (juce::Font (10.0f));
    label->setBorderSize ({});
    label->setBounds (bounds);
    label->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);
}

CMeterCtrl& CMeasurementCtrlIR::addMeter (const juce::String& name, juce::Rectangle<int> bounds, juce::uint32 lowZoneColour)
{
    auto* meter = addOwned (children, new CMeterCtrl (name));
    // Each zone's end colour keeps the default.
    auto zone = [] (juce::uint32 colour, float from, float to, float share) {
        MeterSegment segment;
        segment.startColour = juce::Colour (colour);
        segment.startLevel = from;
        segment.endLevel = to;
        segment.share = share;
        return segment;
    };
    // The shares add up to 1 and are not in proportion to the levels: the low zone's 47 dB get 0.6
    // and the top 6 dB get 0.1.
    meter->setZones ({ zone (lowZoneColour, -60.0f, -13.0f, 0.6f), zone (0xFFCBC902, -12.0f, -7.0f, 0.3f),
                       zone (0xFFD53535, -6.0f, 0.0f, 0.1f) });
    meter->setLevel (initialMeterLevel);
    meter->setBounds (bounds);
    meter->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (meter);
    return *meter;
}

void CMeasurementCtrlIR::buildChildren()
{
    setSize (rowWidth, rowHeight);
    addLetter ("M", { 5, 8, 20, 10 });
    measurementMeter = &addMeter ("MeterMea", { 17, 12, 70, 5 }, 0xFF04B104);
    addLetter ("R", { 5, 18, 20, 12 });
    referenceMeter = &addMeter ("MeterRef", { 17, 22, 70, 5 }, 0xFF568CE5);

    delayField = addOwned (children, new TextEditorEx (delayFieldName));
    delayField->setBounds (91, 11, 48, 17);
    delayField->setFont (juce::Font (15.0f));
    delayField->setPopupMenuEnabled (false);
    delayField->setSelectAllWhenFocused (true);   // a typed delay replaces the shown one
    delayField->setInputRestrictions (CMeasurementCtrl::maxDelayCharacters, CMeasurementCtrl::delayCharacters);
    delayField->addListener (this);
    addAndMakeVisible (delayField);
    showDelay();

    peakButton = addOwned (children, new juce::ImageButton (peakButtonName));
    peakButton->setBounds (141, 10, 20, 20);
    peakButton->addListener (this);
    addAndMakeVisible (peakButton);
    // This needs the bounds set above, because the images are drawn to the button's width.
    updatePeakButtonImages();
}

//==============================================================================
void CMeasurementCtrlIR::setMeasurement (const juce::Uuid& newTabId, const juce::String& newName)
{
    const juce::ScopedLock sl (rowLock);
    stopTimer();
    // Detaching must come before attachMeters(), which overwrites the device names: a side still
    // attached would later be removed from the wrong device.
    detachMeters();
    tabId = newTabId;
    measurementName = newName;
    attachMeters();
    // The delay is read even when the row is hidden, so the field is right when the row appears.
    updateDelayText();
    if (isShowing())
        startTimer (timerIntervalMs);
}

juce::Uuid CMeasurementCtrlIR::getTabId() const
{
    const juce::ScopedLock sl (rowLock);
    return tabId;
}

juce::String CMeasurementCtrlIR::getMeasurementName() const
{
    const juce::ScopedLock sl (rowLock);
    return measurementName;
}

bool CMeasurementCtrlIR::attach (Side& side, const juce::BigInteger& channels, int sampleRate, int bitDepth)
{
    auto* devices = CDAMgr::getInstance();
    side.signal.setChannels (channels);
    // An id of -1 marks a side as not attached; detachMeters() skips such a side.
    int id = -1;
    if (! devices->addDeviceListener (side.device, &side.signal, id))
        return false;
    side.listenerId = id;
    // openDevice() takes a pointer to channels it could change, so it gets a copy of the constant
    // argument.
    auto inputs = channels;
    // A device that does not open is not started, but the side still counts as attached, so
    // detachMeters() will remove its listener.
    if (devices->openDevice (side.device, &inputs, nullptr, true, true, sampleRate, bitDepth))
        devices->startDevice (side.device);
    return true;
}

void CMeasurementCtrlIR::updateAttachment()
{
    const juce::ScopedLock sl (rowLock);
    // One side is enough: when both channels share a device, only the measurement side is
    // attached.
    const bool attached = measurementSide.listenerId != -1 || referenceSide.listenerId != -1;
    if (isShowing() && ! attached)
        attachMeters();
    else if (! isShowing() && attached)
        detachMeters();
}

void CMeasurementCtrlIR::attachMeters()
{
    // Only a row on the screen meters: its signals keep their devices open.
    if (! isShowing())
        return;
    // Clearing the levels before the returns below keeps old readings off a row whose measurement
    // is not found.
    levels.reset (noLevel);
    auto* manager = CDataMgr::getInstanceIfExists();
    if (manager == nullptr || tabId.isNull())
        return;

    int sampleRate = 0, bitDepth = 0, measurementInput = -1, referenceInput = -1;
    {
        // Names, channels and format are copied here so that the devices are opened after the data
        // manager's lock is released.
        const juce::ScopedLock sl (manager->getLock());
        auto* live = findLive (*manager, tabId, measurementName);
        if (live == nullptr)
            return;
        measurementSide.device = live->getMeasurementDeviceName();
        referenceSide.device = live->getReferenceDeviceName();
        measurementInput = live->getMeasurementChannelIndex();
        referenceInput = live->getReferenceChannelIndex();
        sampleRate = live->getSourceSampleRate();
        bitDepth = live->getSourceBitDepth();
    }
    // This comes before the signals are attached, since levels can arrive from then on and are
    // told apart by device and channel.
    levels.follow (measurementSide.device, measurementInput, referenceSide.device, referenceInput);

    auto* devices = CDAMgr::getInstance();
    // Both devices must be available; if one is not, neither side is attached.
    if (! devices->canOpenDevice (measurementSide.device) || ! devices->canOpenDevice (referenceSide.device))
        return;

    // One signal measures both channels when they share a device.
    const bool sameDevice = measurementSide.device == referenceSide.device;
    // With inputs 0 and 1 on one device, bits 0 and 1 are set and the reference side stays
    // unattached. On two devices each side gets its own signal with its own bit. A negative index
    // sets no bit.
    juce::BigInteger channels;
    if (measurementInput >= 0)
        channels.setBit (measurementInput);
    if (sameDevice && referenceInput >= 0)
        channels.setBit (referenceInput);
    attach (measurementSide, channels, sampleRate, bitDepth);
    if (! sameDevice && referenceInput >= 0)
    {
        juce::BigInteger referenceChannels;
        referenceChannels.setBit (referenceInput);
        attach (referenceSide, referenceChannels, sampleRate, bitDepth);
    }
}

void CMeasurementCtrlIR::detachMeters()
{
    for (auto* side : { &measurementSide, &referenceSide })
    {
        if (side->listenerId != -1)
        {
            auto* devices = CDAMgr::getInstance();
            // The row's own registration is removed before the device is asked to close if unused.
            devices->removeDeviceListener (side->device, side->listenerId);
            devices->closeDeviceIfUnused (side->device);
            side->signal.stop();
        }
        // Resetting the id makes a repeated call harmless, so callers need not check whether
        // anything is attached.
        side->listenerId = -1;
    }
    levels.reset (noLevel);
}

int CMeasurementCtrlIR::getAttachedSignalCount() const
{
    const juce::ScopedLock sl (rowLock);
    // A shared device gives 1, two devices give 2, and a hidden row gives 0.
    return (measurementSide.listenerId != -1 ? 1 : 0) + (referenceSide.listenerId != -1 ? 1 : 0);
}

void CMeasurementCtrlIR::soundLevel (const juce::String& deviceName, int channel, float levelDb, bool)
{
    // The level is only stored; the meters are set in timerCallback(), so a signal's callback
    // touches no component.
    levels.store (deviceName, channel, levelDb);
}

void CMeasurementCtrlIR::timerCallback()
{
    measurementMeter->setLevel (levels.getMeasurementLevel());
    referenceMeter->setLevel (levels.getReferenceLevel());
}

void CMeasurementCtrlIR::showingMayHaveChanged()
{
    // The row's own visibility or a parent's (the impulse view hidden behind another view):
    // off the screen the meters neither hold their devices open nor tick.
    updateAttachment();
    // A running timer is left alone, because starting it again would restart its interval at each
    // visibility change.
    if (! isShowing())
        stopTimer();
    else if (! isTimerRunning())
        startTimer (timerIntervalMs);
}

//==============================================================================
void CMeasurementCtrlIR::updateDelayText()
{
    // Zero remains when there is no tab or no live measurement of that name.
    delay = 0.0f;
    if (auto* manager = CDataMgr::getInstanceIfExists(); manager != nullptr && ! tabId.isNull())
    {
        const juce::ScopedLock sl (manager->getLock());
        if (auto* live = findLive (*manager, tabId, measurementName))
            delay = live->getDelay();
    }
    showDelay();
}

void CMeasurementCtrlIR::showDelay()
{
    // The text is set without a change message, and the caret goes to the start so that a long
    // number shows its first digits.
    delayField->setText (CMeasurementCtrl::formatDelay (delay), false);
    delayField->setCaretPosition (0);
}

float CMeasurementCtrlIR::getShownDelay() const
{
    // This is the value last read from the measurement, not text the user is still typing.
    return delay;
}

void CMeasurementCtrlIR::setDelay (float delayMs)
{
    const juce::ScopedLock sl (rowLock);
    if (tabId.isNull())
        return;
    // The id is copied out so that the command is executed without the data manager's lock.
    juce::String measurementId;
    if (auto* manager = CDataMgr::getInstanceIfExists())
    {
        const juce::ScopedLock dl (manager->getLock());
        if (auto* live = findLive (*manager, tabId, measurementName))
            measurementId = live->getId();
    }
    if (measurementId.isNotEmpty())
    {
        // The command takes measurement ids, not names.
        CCommandDelay command;
        command.set (measurementId, delayMs);
        getCommandManager().execute (&command);
    }
    // The field shows what the measurement holds now, not the value asked for; if the measurement
    // was not found, it shows 0.
    updateDelayText();
}

void CMeasurementCtrlIR::buttonClicked (juce::Button* button)
{
    if (button != peakButton)
        return;
    auto* view = panel.getImpulseView();
    // Without an impulse there is no peak: the user's delay stays.
    const double peakMs = view != nullptr ? view->getPeakMs() : -1.0;
    // A peak at 0 ms is a valid delay and is set. Negative values, including the -1 used when
    // there is no view, are ignored.
    if (peakMs >= 0.0)
        setDelay ((float) peakMs);
}

void CMeasurementCtrlIR::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    if (&editor != delayField)
        return;
    const float value = CMeasurementCtrl::parseDelay (editor.getText());
    editor.giveAwayKeyboardFocus();
    setDelay (value);
}

void CMeasurementCtrlIR::textEditorEscapeKeyPressed (juce::TextEditor& editor)
{
    if (&editor != delayField)
        return;
    // The last delay read is still in the member, so the typed text is replaced without another
    // look-up.
    showDelay();
    editor.giveAwayKeyboardFocus();
}

void CMeasurementCtrlIR::textEditorFocusLost (juce::TextEditor& editor)
{
    // Losing the focus neither applies nor restores typed text; Return and Escape do that.
    editor.setCaretPosition (0);
}

//==============================================================================
void CMeasurementCtrlIR::readColours()
{
    auto& lf = getLookAndFeel();
    frameColour = PanelArt::skinColour (lf, frameColourId, 0xFF28323C);
    borderColour = PanelArt::skinColour (lf, borderColourId, 0xFF76849F);
}

void CMeasurementCtrlIR::lookAndFeelChanged()
{
    // The colours are kept in members and the button's images are already drawn, so both must be
    // renewed before the repaint.
    readColours();
    updatePeakButtonImages();
    repaint();
}

void CMeasurementCtrlIR::updatePeakButtonImages()
{
    // A look-and-feel change may arrive before buildChildren() has made the button.
    if (peakButton == nullptr)
        return;
    auto& lf = getLookAndFeel();
    const float w = (float) peakButton->getWidth();
    // A button 20 wide gets a circle of diameter 16 with a margin of 2 on each side, which leaves
    // room for its outline.
    const float diameter = 0.8f * w, margin = (w - diameter) / 2.0f;
    const auto textColour = lf.findColour (juce::TextButton::textColourOffId);
    // "Verdana" is not on this system; DejaVu Sans has the same open shapes.
    const juce::Font font ("DejaVu Sans", 16.0f, juce::Font::plain);
    // The drawing function captures by value, so it does not depend on these local variables
    // staying alive.
    PanelArt::setButtonImages (*peakButton, lf, textColour, [=] (juce::Graphics& g, juce::Colour colour) {
        const juce::Rectangle<float> circle (margin, margin, diameter, diameter);
        g.setColour (colour);
        g.drawEllipse (circle, 1.0f);
        g.setFont (font);
        g.drawText ("P", circle, juce::Justification::centred, false);
    });
}

void CMeasurementCtrlIR::paint (juce::Graphics& g)
{
    g.setColour (borderColour);
    // The whole row is filled in the border colour, then an area one pixel smaller on each side in
    // the frame colour, which leaves a border one pixel wide.
    g.fillRoundedRectangle (0.0f, 0.0f, (float) rowWidth, (float) rowHeight, 3.0f);
    g.setColour (frameColour);
    g.fillRoundedRectangle (1.0f, 1.0f, (float) rowWidth - 2.0f, (float) rowHeight - 2.0f, 3.0f);
}
