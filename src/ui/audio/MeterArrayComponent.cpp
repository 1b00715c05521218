/*
 * Builds one strip for each metered channel from the data manager's active sources and keeps
 * strips, devices and source records in step. User actions arrive through the strip listener and
 * go to the device interface or the source record; configuration messages come back and either
 * rebuild everything or update one strip. Each strip carries two channel numbers: the source's own
 * index, used for names and polarity, and the device channel, used for gain and phantom power. A
 * new array size is followed by the viewport that shows the array, so setting it can resize or
 * close the window.
 */
#include "ui/audio/MeterArrayComponent.h"

#include "audio/CDAMgr.h"
#include "audio/IIODevice.h"
#include "data/CDataMgr.h"
#include "commands/CCommandGainReport.h"
#include "commands/CommandManager.h"

namespace
{
constexpr int polarityIconType = 3;
// Nominal strip: 100 x 200 upright, 300 x 100 lying.
constexpr int uprightWidth = 100, uprightHeight = 200, lyingWidth = 300, lyingHeight = 100;
}

MeterArrayComponent::MeterArrayComponent()
{
    ChangeMessageHub::getInstance()->addListener (this);
}

MeterArrayComponent::~MeterArrayComponent()
{
    // Leaves the hub first, so that no message can reach an array that is half taken down.
    ChangeMessageHub::getInstance()->removeListener (this);
    polarityIcon.reset();
    feeders.clear();   // before the strips whose meters they feed
    strips.clear();
}

juce::Point<int> MeterArrayComponent::getPreferredSize() const
{
    const int n = strips.size();
    return vertical ? juce::Point<int> (n * uprightWidth, uprightHeight) : juce::Point<int> (lyingWidth, n * lyingHeight);
}

void MeterArrayComponent::setVertical (bool shouldBeVertical)
{
    // Only the strips are told of a change; their places in the row or column follow with the next
    // resized() or rebuild().
    if (vertical == shouldBeVertical)
        return;
    vertical = shouldBeVertical;
    for (auto* strip : strips)
        strip->setVertical (vertical);
}

void MeterArrayComponent::rebuild()
{
    // The same order as in the destructor: feeders must not outlive the meters they were given.
    feeders.clear();
    strips.clear();

    auto* data = CDataMgr::getInstance();
    for (const auto sourceId : data->getActiveSourceIds())   // the newest source first
    {
        const auto* source = data->findSourceById (sourceId);
        if (source == nullptr)
            continue;
        const auto sourceName = source->getName();
        const auto deviceName = source->getDeviceName();
        if (! CDAMgr::getInstance()->hasDevice (deviceName))
            continue;

        auto* interface = data->findInterface (deviceName);
        auto feeder = std::make_unique<MeterLevelProxy> (sourceName);
        for (int i = 0; i < feeder->getNumChannels(); ++i)
        {
            // Skipped channels get no strip, so a strip's position in the array can differ from
            // its channel index.
            if (! feeder->isMetered (i))
                continue;
            auto* strip = strips.add (std::make_unique<MeterComponent>());
            // Strips made after the icon was set get it here; applyIconLook() reaches only those
            // that exist when it runs.
            if (polarityIcon != nullptr)
                strip->getPolarityButton().setImages (polarityIcon->getDrawable());
            strip->setVertical (vertical);
            strip->setSourceName (sourceName);
            strip->setDeviceName (deviceName);
            // The 10EaZy meters cannot invert their input.
            strip->getPolarityButton().setEnabled (! deviceName.startsWith ("USB: 10EaZy"));
            strip->setChannelIndex (i);
            strip->setChannelName (source->getChannelName (i));
            const auto channel = source->getChannel (i);
            // A source without a record for this channel is taken to use the device channel of the
            // same number.
            strip->setDeviceChannel (channel.has_value() ? channel->deviceChannelIndex : i);
            // Without an interface the strip keeps its gain slider and phantom button hidden and
            // shows only level and polarity.
            if (interface != nullptr)
            {
                strip->showGainControls();
                bool phantom = false;
                if (! interface->getPhantomPower (strip->getDeviceChannel(), phantom))
                    phantom = false;
                strip->getPhantomButton().setToggleState (phantom, juce::dontSendNotification);
                int step = 0;
                if (! interface->getGainStep (strip->getDeviceChannel(), step))
                    step = 0;
                // Asynchronous, so that a step other than 0 reaches the gain handler once, as a
                // user's move would.
                strip->getGainSlider().setValue (step, juce::sendNotificationAsync);
            }
            // Set without notification, as this shows the stored state and is not a request to
            // change it.
            strip->getPolarityButton().setToggleState (source->isChannelInverted (i), juce::dontSendNotification);
            strip->setListener (this);
            addAndMakeVisible (strip);
            feeder->addMeter (i, &strip->getMeter());
        }
        // A feeder without channels is never started and is deleted at the end of this pass.
        if (feeder->getNumChannels() > 0)
        {
            feeder->start();
            feeders.add (std::move (feeder));
        }
    }
    layOutStrips();
}

void MeterArrayComponent::resized()
{
    layOutStrips();
}

void MeterArrayComponent::layOutStrips()
{
    const int n = strips.size();
    if (n == 0)
        return;
    // Each strip gets total / n; the first (total mod n) strips one pixel more.
    const int total = vertical ? getWidth() : getHeight();
    int position = 0;
    for (int i = 0; i < n; ++i)
    {
        // For example, a total of 305 over 3 strips gives 102, 102 and 101, so the strips fill the
        // array with no gap at the end.
        const int size = total / n + (i < total % n ? 1 : 0);
        if (vertical)
            strips[i]->setBounds (position, 0, size, getHeight());
        else
            strips[i]->setBounds (0, position, getWidth(), size);
        position += size;
    }
}

void MeterArrayComponent::setIconFactory (IIconFactory* factory)
{
    // Without a factory the icon is dropped, and applyIconLook() then leaves the buttons as they
    // are.
    polarityIcon = factory != nullptr ? factory->createIcon (polarityIconType) : nullptr;
    applyIconLook();
}

void MeterArrayComponent::lookAndFeelChanged()
{
    applyIconLook();
}

void MeterArrayComponent::applyIconLook()
{
    if (polarityIcon == nullptr)
        return;
    // The tint must be set before the drawable is handed to the buttons.
    polarityIcon->setColour (juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::TextButton::textColourOnId));
    for (auto* strip : strips)
        strip->getPolarityButton().setImages (polarityIcon->getDrawable());
}

void MeterArrayComponent::changeMessageReceived (const CChangeMsg& message)
{
    if (message.getKind() != CChangeMsg::kindConfiguration)
        return;
    // A message that also has "Gain" or "Phantom" needs no second step, since rebuild() reads both
    // from the interface.
    if (message.hasKey ("Device"))
    {
        const int before = strips.size();
        rebuild();
        // With the same number of strips the size stays, and the layout done by rebuild() is
        // enough.
        if (strips.size() != before)
            resizeForStripCount();   // may close the window, and this array with it
    }
    else if (message.hasKey ("Gain") || message.hasKey ("Phantom"))
    {
        updateFromInterface (message);
    }
}

void MeterArrayComponent::resizeForStripCount()
{
    const int n = strips.size();
    if (n == 0)
    {
        // Nothing left to show: the empty content closes the window.
        setSize (vertical ? 0 : getWidth(), vertical ? getHeight() : 0);
        return;
    }
    int w = 0, h = 0;
    if (vertical)
    {
        // The height is kept and the width follows from it: 4 strips at height 400 want 800. If
        // only 600 fit, the width becomes 600 and the height 600 / 4 * 2 = 300.
        h = getHeight();
        w = n * h * uprightWidth / uprightHeight;
        if (maximumContentWidth < w)
        {
            // Never below the nominal width: 8 strips with room for 600 still take 800, at height
            // 200, and the viewport scrolls.
            w = juce::jmax (maximumContentWidth, n * uprightWidth);
            h = w / n * uprightHeight / uprightWidth;
        }
    }
    else
    {
        w = getWidth();
        // The same with the sides exchanged: 4 strips at width 600 want a height of 800; with room
        // for 600 they get 450 x 600.
        h = n * w * lyingHeight / lyingWidth;
        if (maximumContentHeight < h)
        {
            h = juce::jmax (maximumContentHeight, n * lyingHeight);
            w = h / n * lyingWidth / lyingHeight;
        }
    }
    setSize (w, h);
}

void MeterArrayComponent::updateFromInterface (const CChangeMsg& message)
{
    const auto deviceName = message.getValue ("ChangeSource");
    auto* interface = CDataMgr::getInstance()->findInterface (deviceName);
    if (interface == nullptr)
        return;
    const int channel = message.getValue ("GroupInsertionIndex").getIntValue();
    for (auto* strip : strips)
    {
        // Both must match, because different devices use the same channel numbers.
        if (strip->getDeviceName() != deviceName || strip->getDeviceChannel() != channel)
            continue;
        if (message.hasKey ("Gain"))
        {
            int step = 0;
            // The slider notifies only when its value really changes, so the announcement of a
            // step it already shows does not set the gain again.
            if (interface->getGainStep (channel, step))
                strip->getGainSlider().setValue (step, juce::sendNotificationAsync);
        }
        else
        {
            bool on = false;
            if (interface->getPhantomPower (channel, on))
                strip->getPhantomButton().setToggleState (on, juce::dontSendNotification);
        }
        return;
    }
}

void MeterArrayComponent::phantomPowerToggled (MeterComponent* strip, bool on)
{
    auto* data = CDataMgr::getInstance();
    const auto* source = data->findSourceByName (strip->getSourceName());
    auto* interface = data->findInterface (strip->getDeviceName());
    // Both are needed before anything is switched: the interface does the switching, and the
    // source gives the channel name for the announcement.
    if (source == nullptr || interface == nullptr)
        return;
    // A switch the interface refuses turns the button back and is not announced.
    if (! interface->setPhantomPower (strip->getDeviceChannel(), on))
    {
        // Silent, or turning the button back would arrive here as another request.
        strip->getPhantomButton().setToggleState (! on, juce::dontSendNotification);
        return;
    }
    data->announceChannelPhantom (strip->getSourceName(), source->getChannelName (strip->getChannelIndex()));
}

void MeterArrayComponent::gainStepChanged (MeterComponent* strip, int step)
{
    auto* interface = CDataMgr::getInstance()->findInterface (strip->getDeviceName());
    if (interface == nullptr || ! interface->setGainStep (strip->getDeviceChannel(), step))
        return;

    // The data manager stores the interface's new gain in the source and announces it.
    juce::String name;
    float gain = 0.0f, fullScale = 0.0f;
    // Read back after the step was accepted, so the report carries the interface's own name and
    // gain rather than the slider's step.
    interface->getName (name);
    interface->getGain (strip->getDeviceChannel(), gain);
    interface->getFullScale (fullScale);
    CCommandGainReport report;
    report.set (name, strip->getDeviceChannel(), gain, fullScale);
    getCommandManager().execute (&report);
}

void MeterArrayComponent::polarityToggled (MeterComponent* strip, bool on)
{
    auto* source = CDataMgr::getInstance()->findSourceByName (strip->getSourceName());
    if (source == nullptr || ! source->getChannel (strip->getChannelIndex()).has_value())
        return;
    // The data manager, told of the change, inverts that input on the running device.
    if (source->isChannelInverted (strip->getChannelIndex()) != on)
        source->setChannelInverted (strip->getChannelIndex(), on);
}
