/*
 * Displays one measured value of a device channel with its name, maximum, Leq fill bar, overload
 * state and type selector. A device, a channel and a metric have to be set before start() has any
 * effect; a timer and clip notices from the engine then drive refresh(), which reads the metric
 * and updates text, colours and overload. Changing the device or channel stops metering, so
 * start() is needed again. The running timer doubles as the record that metering was started,
 * which keeps start and stop calls to the engine in pairs.
 */
#include "ui/spl/BroadbandMeterReadoutComponent.h"

#include "ui/spl/BroadbandMeterLimitColours.h"
#include "ui/widgets/LeqBufferText.h"
#include "ui/widgets/SchemeColour.h"

#include <cmath>

namespace BroadbandMeter
{
namespace
{
constexpr int nameColourId = 0x1682;
}

ReadoutComponent::ReadoutComponent (DeviceDataArray& list, ISPLEngine& e)
    : juce::Component ("BroadbandMeter::ReadoutComponent"),
      devices (list),
      engine (e),
      selector (std::make_unique<SPLTypeComboBox> (e)),
      selectorLook (std::make_unique<LookAndFeelComboBox>()),
      now ([] { return juce::Time::currentTimeMillis(); })
{
    maximumRow.setListener (this);
    addAndMakeVisible (maximumRow);
    addAndMakeVisible (*selector);
    addChildComponent (typeLabel);
    addAndMakeVisible (leqBar);
    addAndMakeVisible (bubbleTrigger);
    selector->setLookAndFeel (selectorLook.get());
    selector->setJustificationType (juce::Justification::centred);
    selector->addListener (this);
    typeLabel.setJustificationType (juce::Justification::centred);
    lookAndFeelChanged();
    refreshTypeItems();
    // Registered last, because notices can come from another thread and need a complete tile.
    engine.addListener (this);
}

ReadoutComponent::~ReadoutComponent()
{
    stop();
    if (auto* device = devices.findById (deviceId))
        device->removeListener (this);
    engine.removeListener (this);   // returns once a clip notice in progress has left
    // The selector must let go of its look before either of them is destroyed.
    selector->setLookAndFeel (nullptr);
    selector.reset();
}

void ReadoutComponent::setDevice (int id)
{
    if (id == deviceId)
        return;
    // Metering has to stop while the old device and channel are still stored, since stop() passes
    // them to the engine.
    stop();
    if (auto* device = devices.findById (deviceId))
        device->removeListener (this);
    // Channel indices belong to a device, so the old one is void; start() does nothing until
    // setChannel() gives a new one.
    channelIndex = -1;
    clearClip();
    deviceId = id;
    if (auto* device = devices.findById (deviceId))
        device->addListener (this);
}

void ReadoutComponent::setChannel (int channel)
{
    if (channel == channelIndex)
        return;
    stop();
    channelIndex = channel;
    clearClip();
    refreshTypeItems();
}

void ReadoutComponent::clearClip()
{
    // A start of 0 means that no overload is being shown.
    clipDisplayStart = 0;
    lastClipStamp = 0;
}

void ReadoutComponent::clearMaximum()
{
    maximumRow.value = MaximumLevel::noValue;
    maximumRow.repaint();
    maximumRow.setOverload (false);
}

void ReadoutComponent::setMetric (int metricId)
{
    if (metric != nullptr && metric->getId() == metricId)
        return;
    metric = engine.createMetric (metricId);
    // The notification arrives later through comboBoxChanged(), so listeners hear of a type set by
    // code as well as one picked by the user.
    selector->setSelectedId (metricId, juce::sendNotificationAsync);
    leq = metric != nullptr && metric->isLeq();
    clearClip();
    if (engine.getValue (deviceId, channelIndex, metric.get()) && metric->hasClipTime())
        lastClipStamp = metric->getClipTime();   // an old clip shows no "OVERLOAD"
    clearMaximum();
    leqBar.setFullness (0);
    leqBar.setVisible (leq);
    bubbleTrigger.setVisible (leq);
}

void ReadoutComponent::start()
{
    // A second call while the timer runs is ignored, so the engine gets one start for one stop.
    if (metric == nullptr || deviceId == 0 || channelIndex < 0 || isTimerRunning())
        return;
    maximumRow.value = MaximumLevel::noValue;
    maximumRow.setOverload (false);
    leqBar.setFullness (0);
    engine.startMetering (deviceId, channelIndex);
    startTimer (refreshMilliseconds);
}

void ReadoutComponent::stop()
{
    // The timer is tested before it is stopped; in the other order the engine would never be told
    // to stop.
    if (deviceId != 0 && channelIndex >= 0 && isTimerRunning())
        engine.stopMetering (deviceId, channelIndex);
    stopTimer();
    valueText.clear();
    maximumRow.value = MaximumLevel::noValue;
    maximumRow.repaint();
    repaint();
}

void ReadoutComponent::refreshTypeItems()
{
    bool enableAll = false;
    if (auto* device = devices.findById (deviceId))
    {
        // Channels are stored by position but named by index. A channel that is not found leaves
        // enableAll false.
        const int position = device->findPosition (channelIndex);
        enableAll = position >= 0 && device->getChannelValue (position) > 0.0f;
    }
    selector->refreshItems (enableAll);
}

void ReadoutComponent::setName (const juce::String& text)
{
    if (text == nameText)
        return;
    nameText = text;
    layoutName();
    repaint();
}

void ReadoutComponent::layoutName()
{
    const int w = getWidth();
    // Centres the name by moving its box. At width 100 a text of 60 starts at 20; one of 95 would
    // start at 2, so it gets a margin of 5 and is shortened to fit 90 pixels.
    int x = (w - nameFont.getStringWidth (nameText)) / 2;
    if (x < 6)
        x = 5;
    nameBounds = { x, 0, w - 2 * x, nameBounds.getHeight() };
}

void ReadoutComponent::setLimits (int red, int yellow, int green)
{
    redLimit = red;
    yellowLimit = yellow;
    greenLimit = green;
    repaint();
}

void ReadoutComponent::setGreenLimit (int dB)
{
    greenLimit = dB;
    repaint();
}

void ReadoutComponent::setSelectorVisible (bool visible)
{
    selector->setVisible (visible);
    typeLabel.setVisible (! visible);
}

void ReadoutComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    // Row height: a height of 200 gives 30, with the name at 0, the value from 30 to 140, the
    // maximum at 140 and the selector at 170.
    const int r = (h + 100) * 10 / 100;
    nameFont = juce::Font (0.8f * (float) r);
    // Height and font have to be set before layoutName(), which measures with the font and keeps
    // the height.
    nameBounds.setHeight (r);
    layoutName();
    // Below about 43 px the value row has no height left: keep the font finite.
    const int c = juce::jmax (1, h - 3 * r);
    const float cf = (float) c;
    // The share of the row used by the digits shrinks as the row grows: 110 pixels give a factor
    // of about 0.74 and a font of about 81.
    valueFont = juce::Font (cf * (1.0f - (0.1359f * std::log (cf) - 0.3783f)));
    valueBounds = { 0, r, w, h - 3 * r };
    maximumRow.setFont (nameFont);
    maximumRow.setBounds (0, h - 2 * r, w, r);
    const int e = r / 10;
    const int g = maximumRow.getTextX();
    leqBar.setBounds (g, h - 2 * r - 2 * e, w - 2 * g, e);
    // Reaches 4 pixels above and below the thin bar to make it easier to hit with the mouse.
    bubbleTrigger.setBounds (g, h - 2 * r - 2 * e - 4, w - 2 * g, e + 8);
    selectorLook->setComboFont (nameFont);
    typeLabel.setFont (nameFont);
    selector->setBounds (0, h - r, w, r);
    typeLabel.setBounds (0, h - r, w, r);
}

void ReadoutComponent::paintOverChildren (juce::Graphics& g)
{
    g.setColour (nameColour);
    g.setFont (nameFont);
    g.drawText (nameText, nameBounds, juce::Justification::centredLeft, true);
    g.setColour (valueColour);
    g.setFont (valueFont);
    g.drawText (valueText, valueBounds, juce::Justification::centred, false);
}

void ReadoutComponent::refresh()
{
    // Without a reading the display keeps what it last showed.
    if (metric == nullptr || ! engine.getValue (deviceId, channelIndex, metric.get()))
        return;
    const float v = metric->getValue();
    if (leq && metric->hasFill())
        leqBar.setFullness (metric->getFill());

    if (metric->hasClipTime())
    {
        const auto t = metric->getClipTime();
        const auto time = now();
        // A changed stamp means a new clip. The display time counts from the first clip and is not
        // restarted by later ones, but it can end only on a refresh that brings no new stamp, so
        // continued clipping keeps the overload on.
        if (t == lastClipStamp)
        {
            if (clipDisplayStart != 0 && time - clipDisplayStart > overloadMilliseconds)
            {
                clipDisplayStart = 0;
                maximumRow.setOverload (false);
                leqBar.setCurrentColour (leqBar.getRestingColour());
            }
        }
        else
        {
            if (clipDisplayStart == 0)
            {
                clipDisplayStart = time;
                leqBar.setCurrentColour (leqBar.getAlertColour());
                maximumRow.setOverload (true);
            }
            lastClipStamp = t;
        }
    }

    maximumRow.value = metric->hasMaximum() ? metric->getMaximum() : MaximumLevel::noValue;
    maximumRow.repaint();
    // The marker for no value shows as blank; otherwise one decimal is kept, so 94.26 reads 94.3.
    valueText = v == noSPLValue ? juce::String() : juce::String (v, 1);

    // Tested from the highest colour down, and a limit of 0 is skipped. With 100, 90 and 80, a
    // value of 92 is yellow; with yellow at 0 it is green.
    if (redLimit != 0 && v >= (float) redLimit)
        valueColour = juce::Colour (LimitColours::red);
    else if (yellowLimit != 0 && v >= (float) yellowLimit)
        valueColour = juce::Colour (LimitColours::yellow);
    else if (greenLimit != 0 && v >= (float) greenLimit)
        valueColour = juce::Colour (LimitColours::green);
    else
        valueColour = nameColour;

    const bool grey = clipDisplayStart == 0 && metric->getId() != SPLMetricId::fsPeak && metric->hasInstant()
                      && greenLimit != 0 && metric->getInstant() < (float) greenLimit;
    if (grey != maximumRow.grey)
    {
        maximumRow.grey = grey;
        // While an overload is shown the lamp is left alone and just the flag is stored.
        if (! maximumRow.isOverload())
            maximumRow.updateLamp();
    }
    repaint();
}

void ReadoutComponent::maximumResetClicked()
{
    // An Leq readout refuses the reset while its overload is still being shown.
    if (metric == nullptr || (clipDisplayStart != 0 && leq))
        return;
    engine.resetMaximum (deviceId, channelIndex, metric.get());
    clearMaximum();
    clipDisplayStart = 0;
    // The current stamp counts as seen, so the clip just cleared does not come back on the next
    // refresh.
    if (metric->hasClipTime())
        lastClipStamp = metric->getClipTime();
}

void ReadoutComponent::comboBoxChanged (juce::ComboBox* box)
{
    const int id = box->getSelectedId();
    // Counting down lets a listener remove itself during the call.
    for (int i = listeners.size(); --i >= 0;)
        listeners[i]->meterTypeSelected (*this, id);
}

void ReadoutComponent::maximumReset (int device, int channel, int metricId)
{
    // All three must match, or a reset of another input or type would blank this tile.
    if (device != deviceId || channel != channelIndex || metricId != getMetric())
        return;
    clearMaximum();
    clipDisplayStart = 0;
}

void ReadoutComponent::clipOccurred (int device, int channel)
{
    // Monitor thread: never wait for the message thread here (it may be waiting for this one).
    juce::MessageManager::callAsync ([tile = self, device, channel]
    {
        // Checked when the call runs, because by then the tile may be gone or show another
        // channel.
        if (tile != nullptr && tile->deviceId == device && tile->channelIndex == channel)
            tile->refresh();
    });
}

void ReadoutComponent::calibrationOffsetChanged (DeviceData& device, int position)
{
    if (device.getId() == deviceId && device.getChannelIndex (position) == channelIndex)
        refreshTypeItems();
}

void ReadoutComponent::visibilityChanged()
{
    // Showing the tile again does not resume metering; start() has to be called.
    if (! isVisible())
        stop();
}

void ReadoutComponent::mouseDown (const juce::MouseEvent& event)
{
    if (! valueBounds.contains (event.getPosition()))
        return;
    if (event.mods.isRightButtonDown())
    {
        juce::PopupMenu menu;
        menu.addItem (1, "Reset Leq Buffers for this Input");
        // The menu blocks until it is closed, and closing it without a choice gives 0.
        if (menu.show() == 1)
            engine.resetLeq (deviceId, channelIndex);
        return;
    }
    if (event.mods.isLeftButtonDown())
        for (int i = listeners.size(); --i >= 0;)
            listeners[i]->readoutClicked (*this);
}

void ReadoutComponent::lookAndFeelChanged()
{
    auto& laf = juce::LookAndFeel::getDefaultLookAndFeel();
    nameColour = findSchemeColour (nameColourId, 0xfffbfbfb);
    maximumRow.setColour (juce::Label::textColourId, nameColour);
    selector->setColour (juce::ComboBox::arrowColourId, laf.findColour (juce::Label::textColourId));
    selector->setColour (juce::ComboBox::textColourId, laf.findColour (juce::Label::textColourId));
    typeLabel.setColour (juce::Label::textColourId, nameColour);
    repaint();
}

juce::String ReadoutComponent::getBubbleText()
{
    return leqBufferText (metric != nullptr ? metric->getLeqMinutes() : 0, leqBar.getFullness());
}
}
