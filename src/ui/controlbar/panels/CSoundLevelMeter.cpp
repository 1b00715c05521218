/*
 * Polls an SPL engine for one input channel and turns the record it fills into the level number,
 * the held maximum, the overload and lamp states and the Leq bar. The models decide what is
 * metered: modelChanged passes the input to setInput and a new metric to replaceRecord, which
 * makes the record and starts engine metering and timer together. From then on each tick runs
 * refresh. The running timer also marks that the engine is metering this input, so stopMetering
 * must run before the engine, device or channel is changed.
 */
#include "ui/controlbar/panels/CSoundLevelMeter.h"

#include "app/ApplicationCommands.h"
#include "audio/CDAMgr.h"
#include "data/CDataMgr.h"
#include "spl/SourceLookup.h"
#include "ui/widgets/LeqBufferText.h"
#include "ui/widgets/SchemeColour.h"

namespace
{
/** The source of that name when it can be metered: not ignored, its device present. */
SourceRecord* findMeterableSource (const juce::String& name)
{
    auto* dataManager = CDataMgr::getInstanceIfExists();
    // An empty name or a data manager that does not exist yet counts as no source.
    auto* source = dataManager != nullptr && name.isNotEmpty() ? dataManager->findSourceByName (name) : nullptr;
    if (source == nullptr || source->isIgnored() || ! CDAMgr::getInstance()->hasDevice (source->getDeviceName()))
        return nullptr;
    return source;
}

constexpr int chooserTextColourId = 0x602;

bool isNoValue (float dB)
{
    // Exact comparison works for noValue because it is assigned as it stands, never calculated.
    return dB == CSoundLevelMeter::noValue || dB == noSPLValue;
}
}

CSoundLevelMeter::CSoundLevelMeter() : juce::Component ("Meter"), now ([] { return juce::Time::currentTimeMillis(); })
{
    addAndMakeVisible (fullness);
    addAndMakeVisible (bubbleTrigger);
    maxButton.addListener (this);
    addAndMakeVisible (maxButton);
    lookAndFeelChanged();
    ChangeMessageHub::getInstance()->addListener (this);
}

// Metering stops first, while the engine and the input are still known. With an engine set,
// setEngine (nullptr) ends in replaceRecord, which still asks typeModel for its metric, so that
// model must outlive the meter even though its listener is already removed.
CSoundLevelMeter::~CSoundLevelMeter()
{
    ChangeMessageHub::getInstance()->removeListener (this);
    stopMetering();
    setModel (nullptr);
    setAlarmModel (nullptr);
    if (typeModel != nullptr)
        typeModel->removeListener (this);
    setEngine (nullptr);
}

void CSoundLevelMeter::setEngine (ISPLEngine* newEngine)
{
    if (newEngine == engine)
        return;
    // The old engine must be told to stop, and the record it made is dropped, before the pointer
    // changes. The chosen input is kept, so replaceRecord goes on metering it with the new engine.
    stopMetering();
    data.reset();
    if (engine != nullptr)
        engine->removeListener (this);
    engine = newEngine;
    if (engine != nullptr)
        engine->addListener (this);
    replaceRecord();
}

void CSoundLevelMeter::setModel (ISoundLevelMeterModel* newModel)
{
    if (newModel == model)
        return;
    // One model may serve as both input and metric model. Its registration has to stay then, or
    // metric changes would no longer arrive.
    if (model != nullptr && model != typeModel)
        model->removeListener (this);
    model = newModel;
    if (model == nullptr)
        return;
    model->addListener (this);
    modelChanged (model);
}

void CSoundLevelMeter::setAlarmModel (ISPLMeterModel* newModel)
{
    if (alarmModel != nullptr)
        alarmModel->removeListener (this);
    alarmModel = newModel;
    if (alarmModel != nullptr)
        alarmModel->addListener (this);
    readAlarmLevels();
}

// Works once: the chooser is built on the engine, so a call without an engine or after the chooser
// exists is ignored, and the first model stays.
void CSoundLevelMeter::setSplTypeModel (ISoundLevelMeterModel* newModel)
{
    if (splTypeChooser != nullptr || engine == nullptr || newModel == nullptr)
        return;
    typeModel = newModel;
    typeModel->addListener (this);
    splTypeChooser = std::make_unique<SPLTypeComboBox> (*engine);
    splTypeChooser->setJustificationType (juce::Justification::centred);
    splTypeChooser->setColour (juce::ComboBox::backgroundColourId, juce::Colours::transparentBlack);
    splTypeChooser->setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    splTypeChooser->addListener (this);
    addAndMakeVisible (*splTypeChooser);
    // The chooser did not exist at the earlier calls, so its colours and bounds are set now.
    lookAndFeelChanged();
    resized();
    refreshTypeChooser();
}

void CSoundLevelMeter::setInput (const juce::String& sourceName, int channel)
{
    auto* source = findMeterableSource (sourceName);
    // The same input again, as when the model reports only a clock change, keeps the running
    // maximum and overload. A source that has become ignored or lost its device is null here and
    // so goes on to be stopped.
    if (source != nullptr && isTimerRunning() && sourceName == deviceName && channel == channelIndex)
        return;

    // Uses the old device and channel, so it has to come before they are cleared.
    stopMetering();
    deviceName.clear();
    channelIndex = -1;
    device = -1;
    if (source != nullptr && channel >= 0)
    {
        deviceName = sourceName;
        channelIndex = channel;
        device = source->getSourceId();
    }
    refreshTypeChooser();
    replaceRecord();
}

// Does nothing unless the timer runs, which pairs each stop with the start made in replaceRecord.
// The input itself is kept.
void CSoundLevelMeter::stopMetering()
{
    if (! isTimerRunning())
        return;
    stopTimer();
    if (engine != nullptr)
        engine->stopMetering (device, channelIndex);
    level = noValue;
    maximum = noValue;
    overloadTime = 0;
    lastClip = 0;
    fullness.setFullness (0);
    repaint();
}

void CSoundLevelMeter::replaceRecord()
{
    // The metric chooser's model comes first, then the window's model; with neither, the
    // full-scale peak is metered.
    const int metricId = typeModel != nullptr ? typeModel->getSplType() : model != nullptr ? model->getSplType() : SPLMetricId::fsPeak;
    data = engine != nullptr ? engine->createMetric (metricId) : nullptr;
    level = noValue;
    const bool leqBuffer = data != nullptr && data->isLeq();
    fullness.setFullness (0);
    fullness.setVisible (leqBuffer);
    bubbleTrigger.setVisible (leqBuffer);
    if (data != nullptr && hasInput())
    {
        // If metering already runs, only the record is exchanged; a second start would have no
        // matching stop.
        if (! isTimerRunning())
        {
            engine->startMetering (device, channelIndex);
            startTimer (refreshMilliseconds);
        }
        clearCounters();
    }
    repaint();
}

void CSoundLevelMeter::clearCounters()
{
    maximum = noValue;
    overloadTime = 0;
    lastClip = 0;
    // A clip from before this record came is no overload now.
    if (engine != nullptr && data != nullptr && engine->getValue (device, channelIndex, data.get()) && data->hasClipTime())
        lastClip = data->getClipTime();
    fullness.setCurrentColour (fullness.getRestingColour());
    setOverloadState (false);
}

void CSoundLevelMeter::refresh()
{
    // Without an input or a successful read, the readout keeps what it last showed.
    if (engine == nullptr || data == nullptr || ! hasInput() || ! engine->getValue (device, channelIndex, data.get()))
        return;

    if (data->hasValue())
        level = data->getValue();
    if (data->hasMaximum())
        maximum = data->getMaximum();
    if (data->hasFill())
        fullness.setFullness (data->getFill());

    if (data->hasClipTime())
    {
        // A clip counts as new when its time differs from the last one seen, but the hold is
        // measured on this object's own clock. For a clip noticed at 5000 ms, 6000 gives a
        // difference of 1000, which is not yet over the limit; a tick at 6125 ends the overload.
        const auto clip = data->getClipTime();
        const auto time = now();
        if (clip == lastClip)
        {
            if (overloadTime != 0 && time - overloadTime > overloadMilliseconds)
            {
                overloadTime = 0;
                fullness.setCurrentColour (fullness.getRestingColour());
                setOverloadState (false);
            }
        }
        else
        {
            if (overloadTime == 0)
            {
                fullness.setCurrentColour (fullness.getAlertColour());
                setOverloadState (true);
            }
            // Held for a second after the newest clip, however long the clipping goes on.
            overloadTime = time;
            lastClip = clip;
        }
    }

    // The highest limit reached wins, and a limit of 0 is switched off. With limits of 100, 95 and
    // 85 dB, a level of 96 is yellow and one of 84 keeps the text colour.
    if (alarmLevels[0] != 0 && level >= (float) alarmLevels[0])
        levelColour = juce::Colour (red);
    else if (alarmLevels[1] != 0 && level >= (float) alarmLevels[1])
        levelColour = juce::Colour (yellow);
    else if (alarmLevels[2] != 0 && level >= (float) alarmLevels[2])
        levelColour = juce::Colour (green);
    else
        levelColour = textColour;

    // During an overload this passes false. When the overload ends, setOverloadState first makes
    // the lamp green, and this call can then turn it grey in the same tick if the instant level is
    // below the green limit.
    setLeqState (overloadTime == 0 && data->getId() != SPLMetricId::fsPeak && data->hasInstant() && alarmLevels[2] != 0
                 && data->getInstant() < (float) alarmLevels[2]);
    repaint();
}

void CSoundLevelMeter::setOverloadState (bool overload)
{
    if (overload == overloadState)
        return;
    overloadState = overload;
    maxButton.setLampColour (juce::Colour (overload ? red : MaxButton::green));
}

void CSoundLevelMeter::setLeqState (bool leq)
{
    if (leq == leqState)
        return;
    leqState = leq;
    // The red lamp of an overload is not painted over; only the state is remembered.
    if (overloadTime == 0)
        maxButton.setLampColour (juce::Colour (leq ? MaxButton::grey : MaxButton::green));
}

juce::String CSoundLevelMeter::getLevelText() const
{
    return isNoValue (level) ? juce::String() : juce::String (level, 1);
}

juce::String CSoundLevelMeter::getMaximumText() const
{
    if (overloadTime != 0)
        return "OVERLOAD";
    return "Max " + juce::String (isNoValue (maximum) ? 0.0f : maximum, 1);
}

juce::String CSoundLevelMeter::getBubbleText()
{
    return leqBufferText (data != nullptr ? data->getLeqMinutes() : 0, fullness.getFullness());
}

// Resets the held maximum in the engine and here, but not while "OVERLOAD" shows for a record with
// clip times. The last clip read is taken as old, so it cannot raise the overload again.
void CSoundLevelMeter::buttonClicked (juce::Button*)
{
    if (engine == nullptr || data == nullptr || ! hasInput() || (overloadTime != 0 && data->hasClipTime()))
        return;
    engine->resetMaximum (device, channelIndex, data.get());
    maximum = noValue;
    overloadTime = 0;
    if (data->hasClipTime())
        lastClip = data->getClipTime();
    // Both states are set directly along with the grey lamp. The next successful refresh turns it
    // green again unless its condition for grey holds.
    overloadState = false;
    leqState = true;
    maxButton.setLampColour (juce::Colour (MaxButton::grey));
    repaint();
}

void CSoundLevelMeter::comboBoxChanged (juce::ComboBox* box)
{
    // Only the model is written; the record follows when the model reports the change to
    // modelChanged. Id 0 means that nothing is selected.
    if (box == splTypeChooser.get() && typeModel != nullptr && box->getSelectedId() != 0)
        typeModel->setSplType (box->getSelectedId());
}

void CSoundLevelMeter::modelChanged (IDataModel* changed)
{
    if (changed != nullptr && changed == alarmModel)
    {
        readAlarmLevels();
        return repaint();
    }
    if (model != nullptr && changed == model)
        setInput (model->getSourceName(), model->getChannelIndex());
    if (typeModel != nullptr && (changed == typeModel || changed == model))
    {
        refreshTypeChooser();
        // setInput may have made a record of the new metric already. Comparing ids avoids a second
        // one and keeps the maximum when the metric is the same.
        if (data == nullptr || data->getId() != typeModel->getSplType())
            replaceRecord();
    }
}

void CSoundLevelMeter::refreshTypeChooser()
{
    if (splTypeChooser == nullptr)
        return;
    bool calibrated = false;
    // Only an offset above 0 counts as calibrated; with no usable source or channel the items are
    // those for an uncalibrated input.
    if (auto* source = findMeterableSource (deviceName); source != nullptr && channelIndex >= 0)
        calibrated = SourceLookup::getCalibrationOffset (*source, channelIndex) > 0.0f;
    splTypeChooser->refreshItems (calibrated);
    // Silent, so that showing the model's metric does not write it back through comboBoxChanged.
    if (typeModel != nullptr)
        splTypeChooser->setSelectedId (typeModel->getSplType(), juce::dontSendNotification);
}

void CSoundLevelMeter::readAlarmLevels()
{
    if (alarmModel == nullptr)
        alarmLevels = { defaultAlarmLevel, defaultAlarmLevel, defaultAlarmLevel };
    else
        alarmLevels = { alarmModel->getRedLimit(), alarmModel->getYellowLimit(), alarmModel->getGreenLimit() };
}

void CSoundLevelMeter::leqTimeChanged()
{
    // The Leq T metrics' names and records carry the minutes.
    refreshTypeChooser();
    replaceRecord();
}

// Follows a reset reported by the engine if it concerns this input and metric; a running overload
// is left alone.
void CSoundLevelMeter::maximumReset (int deviceId, int channel, int metricId)
{
    if (deviceId != device || channel != channelIndex || data == nullptr || metricId != data->getId())
        return;
    maximum = noValue;
    repaint();
}

void CSoundLevelMeter::changeMessageReceived (const CChangeMsg& message)
{
    if (CChangeMessageInvoker::repostOffMessageThread (*this, message))
        return;
    if (message.getKind() == CChangeMsg::kindConfiguration
        && (message.hasKey (ChangeKeys::config) || message.hasKey (ChangeKeys::calibrationOffset)))
        refreshTypeChooser();
}

void CSoundLevelMeter::resized()
{
    const int w = getWidth(), h = getHeight(), y = h - 20;
    maxButton.setTopLeftPosition (w - MaxButton::size - 7, h - MaxButton::size - 7);
    if (splTypeChooser != nullptr)
        splTypeChooser->setBounds (0, y, 90, 20);
    fullness.setBounds (7, y - 3, w - 14, 2);
    // The hover area is taller than the bar and centred on it. At a height of 62, y is 42: the bar
    // covers 39 to 41 and the trigger 35 to 45.
    bubbleTrigger.setBounds (7, y - 7, w - 14, 10);
}

void CSoundLevelMeter::paint (juce::Graphics& g)
{
    g.setFont (levelFont);
    g.setColour (levelColour);
    g.drawText (getLevelText(), getLocalBounds().translated (0, -7), juce::Justification::centredTop, false);
    g.setColour (textColour);
    g.setFont (juce::Font (13.0f));
    g.drawText (getMaximumText(), getWidth() - 85, getHeight() - 21, 65, 20, juce::Justification::centredLeft, false);
}

void CSoundLevelMeter::mouseUp (const juce::MouseEvent& event)
{
    if (event.mods.isPopupMenu())
        return showMenu();
    if (event.mods.isLeftButtonDown())
        getApplicationCommandManager().invokeDirectly (splConfigCommand, true);
}

void CSoundLevelMeter::showMenu()
{
    juce::PopupMenu menu;
    menu.addItem (1, "Toggle Clock");
    if (hasInput())
    {
        menu.addItem (2, "Reset Leq Buffers for this Input");
        menu.addItem (3, "Calibrate");
    }
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                        [self = juce::Component::SafePointer<CSoundLevelMeter> (this)] (int chosen)
    {
        // The input may have gone while the menu was open, so it is checked again for the two
        // entries that need one. A dismissed menu gives 0 and matches no entry.
        if (self == nullptr || (! self->hasInput() && chosen > 1))
            return;
        if (chosen == 1 && self->model != nullptr)
            self->model->setClockVisible (! self->model->isClockVisible());
        else if (chosen == 2 && self->engine != nullptr)
            self->engine->resetLeq (self->device, self->channelIndex);
        else if (chosen == 3 && self->calibrate)
            if (auto* source = findMeterableSource (self->deviceName))
                self->calibrate (self->deviceName, source->getChannelNameAtIndex (self->channelIndex));
    });
}

void CSoundLevelMeter::lookAndFeelChanged()
{
    textColour = findColour (juce::Label::textColourId);
    // An alarm colour is lost here until the next successful refresh works it out again.
    levelColour = textColour;
    if (splTypeChooser != nullptr)
        for (auto id : { juce::ComboBox::textColourId, juce::ComboBox::arrowColourId })
            splTypeChooser->setColour (id, findSchemeColour (chooserTextColourId, 0xfffbfbfb));
    repaint();
}
