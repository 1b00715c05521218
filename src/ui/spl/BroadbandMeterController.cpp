/*
 * Keeps the records behind the SPL meter tiles and the settings of their window, and passes
 * requests from the window and options page to listeners. A record names its device by id and its
 * channel by index; both are looked up in the device list when needed, so no record points into
 * that list. Edits change the records first and reach the screen through updateWindow, which needs
 * an open window and a layout hook. Hooks must be set before a window can open; refreshDevices
 * starts following hub and generator changes, and shutdown stops it.
 */
#include "ui/spl/BroadbandMeterController.h"

#include "app/XmlChildWriter.h"
#include "audio/SignalGeneratorEngine.h"
#include "data/CDataMgr.h"

namespace BroadbandMeter
{
namespace
{
// Default window: one 150-pixel column per meter, 200 pixels high.
constexpr int defaultColumnWidth = 150, defaultHeight = 200, defaultOrigin = 100;

// Without a data manager the list is empty, and the manager is not created just to be asked for
// its sources.
std::vector<SourceRecord*> currentSources()
{
    auto* dataManager = CDataMgr::getInstanceIfExists();
    return dataManager != nullptr ? dataManager->getSourceList() : std::vector<SourceRecord*>();
}

// Reads back the "x y width height" text that createXml writes: "100 100 450 200" gives a 450 by
// 200 rectangle at 100, 100. Text that does not split into exactly four parts gives an empty
// rectangle, which setWindowVisible takes as no stored bounds.
juce::Rectangle<int> parseBounds (const juce::String& text)
{
    const auto parts = juce::StringArray::fromTokens (text, " ", "");
    if (parts.size() != 4)
        return {};
    return { parts[0].getIntValue(), parts[1].getIntValue(), parts[2].getIntValue(), parts[3].getIntValue() };
}
}

//==============================================================================
std::unique_ptr<juce::XmlElement> Controller::MeterRecord::createXml() const
{
    // These child names are the stored format and must match the ones restoreFromXml reads.
    auto element = std::make_unique<juce::XmlElement> ("meter");
    XmlChildWriter writer (*element);
    writer.addInt ("deviceId", deviceId);
    writer.addInt ("channelIndex", channelIndex);
    writer.addText ("name", name);
    writer.addInt ("splMetricId", splMetricId);
    return element;
}

void Controller::MeterRecord::restoreFromXml (const juce::XmlElement& element)
{
    readXmlChildInt (&element, "deviceId", deviceId);
    readXmlChildInt (&element, "channelIndex", channelIndex);
    // An empty stored name leaves the current one in place.
    if (const auto text = readXmlChildText (&element, "name"); text.isNotEmpty())
        name = text;
    readXmlChildInt (&element, "splMetricId", splMetricId);
}

bool Controller::MeterRecord::operator== (const MeterRecord& other) const
{
    return deviceId == other.deviceId && channelIndex == other.channelIndex && name == other.name
           && splMetricId == other.splMetricId;
}

//==============================================================================
Controller::Controller (ISPLEngine& engineToUse)
    : engine (engineToUse)
{
    meterModel.addListener (this);
}

Controller::~Controller()
{
    // The order matters: hub and generator callbacks end first, then the model's, and the window
    // goes while the members its code may call back into still exist.
    shutdown();
    meterModel.removeListener (this);
    window.reset();
    if (auto* page = optionsPage.getComponent())
    {
        // Without this, deleting the page below would call componentBeingDeleted, which can open a
        // window again in the middle of destruction.
        page->removeComponentListener (this);
        // A page that nobody showed has no other owner.
        if (page->getParentComponent() == nullptr && ! page->isOnDesktop())
            delete page;
    }
}

void Controller::setWindowHooks (WindowHooks newHooks)
{
    hooks = std::move (newHooks);
}

const Controller::MeterRecord* Controller::getMeterRecord (int index) const
{
    return recordAt (index);
}

Controller::MeterRecord* Controller::recordAt (int index)
{
    // The limit is the number of records held, so a negative or too large index gives null; the
    // tile getters and setters rely on this instead of checking the index themselves.
    return juce::isPositiveAndBelow (index, (int) meters.size()) ? &meters[(size_t) index] : nullptr;
}

const Controller::MeterRecord* Controller::recordAt (int index) const
{
    return juce::isPositiveAndBelow (index, (int) meters.size()) ? &meters[(size_t) index] : nullptr;
}

void Controller::addListener (IController::Listener* listener)
{
    if (listener != nullptr)
        listeners.add (listener);
}

void Controller::removeListener (IController::Listener* listener)
{
    // addListener does not look for duplicates, so a listener added twice is called twice; one
    // removal takes out all its entries.
    listeners.removeAllInstancesOf (listener);
}

void Controller::forEachListener (const std::function<void (IController::Listener&)>& call)
{
    // The loop walks a copy, so a callback may add or remove listeners without shifting the array
    // under it. Such a change counts from the next call on.
    const auto current = listeners;
    for (auto* listener : current)
        call (*listener);
}

//==============================================================================
void Controller::setWindowVisible (bool show)
{
    if (! show)
    {
        // Cleared even when no window is open, because createXml stores this wish as "visible"
        // while no window hook is set.
        windowWanted = false;
        if (window == nullptr)
            return;
        // Listeners hear of the closing while the window still exists. Its bounds are then kept so
        // that the next opening puts it back in the same place.
        forEachListener ([] (IController::Listener& l) { l.windowClosed(); });
        windowBounds = window->getBounds();
        window.reset();
        return;
    }

    // Set before the early returns below, so the wish to show the window survives when there is no
    // hook to make one.
    windowWanted = true;
    if (window != nullptr)
    {
        window->setVisible (true);
        return;
    }
    // Without meters the window holds only the maximum-average display of a calibrated meter.
    if ((wide == 0 || high == 0) && ! (displayMam && hasCalibratedMeterDevice()))
        return;
    if (! hooks.createWindow)
        return;
    // Until the hook returns, the window member is still null, so a call to updateWindow from
    // inside the hook does nothing.
    window = hooks.createWindow (*this);
    if (window == nullptr)
        return;

    // Empty bounds mean that nothing was stored or that the grid changed while the window was
    // closed. The size then follows the columns: 3 wide gives 3 * 150 = 450 by 200, and 0 wide
    // still gets one column of 150.
    const bool centre = windowBounds.isEmpty();
    if (centre)
        windowBounds = { defaultOrigin, defaultOrigin, juce::jmax (1, wide) * defaultColumnWidth, defaultHeight };
    window->setBounds (windowBounds);
    window->setAlwaysOnTop (alwaysOnTop);
    if (hooks.showRecoupleButton)
        hooks.showRecoupleButton (*window, recoupleButtonVisible);
    if (commandManager != nullptr)
        window->addKeyListener (commandManager->getKeyMappings());
    window->setVisible (true);
    updateWindow();

    // Stored bounds may belong to a display that is no longer connected. The window moves to the
    // centre of the primary display if its bounds were just made up, or if they touch no display's
    // user area.
    auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* main = displays.getPrimaryDisplay();
    if (main != nullptr && (centre || displays.getDisplayForRect (windowBounds) == nullptr
                            || ! displays.getTotalBounds (true).intersects (windowBounds)))
        window->setCentrePosition (main->userArea.getCentre());

    // Listeners are told last, when the window already has its bounds, layout and final position.
    auto* opened = window.get();
    forEachListener ([opened] (IController::Listener& l) { l.windowOpened (opened); });
}

bool Controller::isWindowVisible() const
{
    return window != nullptr && window->isVisible();
}

void Controller::updateWindow()
{
    if (window != nullptr && hooks.updateLayout)
        hooks.updateLayout (*window);
}

void Controller::refreshIf (bool refresh)
{
    if (refresh)
        updateWindow();
}

void Controller::bringWindowToFront()
{
    if (window != nullptr)
        window->toFront (true);
}

bool Controller::isWindowActive() const
{
    return window != nullptr && window->isActiveWindow();
}

void Controller::setRecoupleButtonVisible (bool show)
{
    recoupleButtonVisible = show;
    if (window != nullptr && hooks.showRecoupleButton)
        hooks.showRecoupleButton (*window, show);
}

// Makes the page on the first request and returns the same one until it is deleted. Release hands
// ownership to whoever shows the page; the controller keeps a safe pointer that turns null with
// it, and the destructor deletes a page that was never shown.
juce::Component* Controller::getOptionsPage()
{
    if (optionsPage == nullptr && hooks.createOptionsPage)
    {
        if (auto page = hooks.createOptionsPage (*this))
        {
            page->addComponentListener (this);
            optionsPage = page.release();
        }
    }
    return optionsPage.getComponent();
}

void Controller::componentBeingDeleted (juce::Component& component)
{
    if (&component != optionsPage.getComponent())
        return;
    // Forgotten first, so that a request for the page made while the window reopens below builds a
    // new one instead of returning the one being destroyed.
    optionsPage = nullptr;
    // Spare tiles last as long as the options page: while it is open, a grid made smaller and then
    // larger again gets its tiles back, and afterwards new tiles start fresh.
    spareMeters.clear();
    if (openWindowAfterOptions && window == nullptr)
        setWindowVisible (true);
    // The request counts for one closing of the page, whether or not a window was opened for it.
    openWindowAfterOptions = false;
}

//==============================================================================
void Controller::closeRequested()     { setWindowVisible (false); }
void Controller::configRequested()    { forEachListener ([] (IController::Listener& l) { l.splConfigRequested(); }); }
void Controller::recoupleRequested()  { forEachListener ([] (IController::Listener& l) { l.recoupleRequested(); }); }
void Controller::ioConfigRequested()  { forEachListener ([] (IController::Listener& l) { l.ioConfigRequested(); }); }
void Controller::splHistoryRequested() { forEachListener ([] (IController::Listener& l) { l.splHistoryRequested(); }); }

void Controller::focusGained()
{
    // The command manager asks its targets again on its next turn.
    if (commandManager != nullptr)
        commandManager->commandStatusChanged();
}

void Controller::focusLost()
{
    // Losing the focus changes what isWindowActive answers just as gaining it does, so the
    // commands are asked again in both cases.
    focusGained();
}

// Listeners get names rather than ids, so the request is dropped unless the tile has a device with
// a name and a channel with a name.
void Controller::calibrateRequested (juce::Component*, int tileIndex)
{
    const auto* record = recordAt (tileIndex);
    if (record == nullptr)
        return;
    const auto* device = devices.findById (record->deviceId);
    const auto channelName = getMeterChannelName (tileIndex);
    if (device == nullptr || device->getName().isEmpty() || channelName.isEmpty())
        return;
    const auto sourceName = device->getName();
    forEachListener ([&] (IController::Listener& l) { l.calibrationRequested (sourceName, channelName); });
}

//==============================================================================
void Controller::refreshDevices()
{
    // The device list is rebuilt on each call, but the flag keeps the controller from registering
    // twice with the hub and the generator.
    devices.rebuild (currentSources());
    if (following)
        return;
    following = true;
    ChangeMessageHub::getInstance()->addListener (this);
    SignalGeneratorEngine::getInstance()->addListener (this);
}

void Controller::shutdown()
{
    // May be called repeatedly: the destructor calls it again after an explicit shutdown, and the
    // flag turns the second call into nothing.
    if (! following)
        return;
    following = false;
    ChangeMessageHub::getInstance()->removeListener (this);
    SignalGeneratorEngine::getInstance()->removeListener (this);
}

void Controller::changeMessageReceived (const CChangeMsg& message)
{
    if (message.getKind() != CChangeMsg::kindConfiguration)
        return;
    // A change to the devices themselves refreshes the whole list, so the per-channel keys of the
    // same message are not looked at.
    if (message.hasKey (ChangeKeys::device))
        return refreshAllDevices();

    auto* device = devices.findByDeviceName (message.getValue (ChangeKeys::changeSource));
    if (device == nullptr)
        return;
    // The message carries a channel index of the device, while the device's values are addressed
    // by position in its channel list; the two can differ, and -1 means the channel is not in the
    // list.
    const int position = device->findPosition (message.getValue (ChangeKeys::groupInsertionIndex).getIntValue());
    if (position < 0)
        return;

    // One message may carry several of these keys, so each is tested on its own. The offset is
    // stored in the device data; gain and phantom changes are passed on to the device's listeners.
    if (message.hasKey (ChangeKeys::calibrationOffset))
        device->setChannelValue (message.getValue (ChangeKeys::calibrationOffset).getFloatValue(), position);
    if (message.hasKey (ChangeKeys::gain))
        device->callListeners ([device, position] (DeviceData::Listener& l) { l.gainChanged (*device, position); });
    if (message.hasKey (ChangeKeys::phantom))
        device->callListeners ([device, position] (DeviceData::Listener& l) { l.phantomChanged (*device, position); });
}

void Controller::refreshAllDevices()
{
    // Collects renames over the whole refresh, so the window is laid out at most once here however
    // many channels changed.
    bool tileRenamed = false;
    const bool listChanged = devices.refresh (currentSources(),
        [this, &tileRenamed] (DeviceData& device, int channelIndex, const juce::String& oldName, const juce::String& newName)
        {
            // Only tiles that carried the channel's name follow it; a name of the user's own stays.
            for (auto& record : meters)
            {
                // All three must match. If a channel called "In 1" becomes "Left", a tile on it
                // named "In 1" turns into "Left", while one named "Singer" keeps its name.
                if (record.deviceId == device.getId() && record.channelIndex == channelIndex && record.name == oldName)
                {
                    record.name = newName;
                    tileRenamed = true;
                }
            }
        });
    if (listChanged || tileRenamed)
        updateWindow();
}

void Controller::signalGeneratorChanged (bool isOn, const SignalGeneratorEngine::Output&, ISignalGenerator*)
{
    // Generator changes matter to the tiles on screen, so without a window they are not passed on.
    if (window == nullptr)
        return;
    for (auto* device : devices)
    {
        if (device->getName() != "Generator")
            continue;
        device->callListeners ([device, isOn] (DeviceData::Listener& l)
        {
            if (isOn)
                l.generatorStarted (*device);
            else
                l.generatorStopped (*device);
        });
    }
}

void Controller::modelChanged (IDataModel*)
{
    updateWindow();
}

//==============================================================================
Controller::MeterRecord Controller::makeNewRecord() const
{
    MeterRecord record;
    for (auto* device : devices)
    {
        if (! device->isConnected() || ! device->isAvailable())
            continue;
        record.deviceId = device->getId();
        const int position = device->getFirstEnabledChannel();
        if (position >= 0)
        {
            record.channelIndex = device->getChannelIndex (position);
            record.name = device->getChannelName (position);
        }
        // The first connected and available device is taken even if it has no enabled channel. The
        // record then keeps channel -1 and an empty name, which hasDefaultName counts as a
        // default, so a later channel choice can name the tile.
        break;
    }
    return record;
}

bool Controller::setMeterGrid (int newWide, int newHigh)
{
    // A width of 0 is accepted and means no tiles, but a height of 0 is refused, as are negative
    // values. Refusal leaves the grid and the records untouched.
    if (newHigh == 0 || newWide < 0 || newHigh < 0)
        return false;

    const auto wanted = (size_t) (newWide * newHigh);
    if (wanted < meters.size())
    {
        // Surplus tiles are set aside instead of lost. Going from 3 by 2 to 2 by 2 moves records 4
        // and 5 to the end of the spare list; going back takes them from its front, in the same
        // order.
        spareMeters.insert (spareMeters.end(), meters.begin() + (std::ptrdiff_t) wanted, meters.end());
        meters.resize (wanted);
    }
    else if (wanted > meters.size())
    {
        // Made once for all added tiles, so every tile not filled from the spare list starts on
        // the same device and channel.
        const auto fresh = makeNewRecord();
        while (meters.size() < wanted)
        {
            if (! spareMeters.empty())
            {
                meters.push_back (spareMeters.front());
                spareMeters.erase (spareMeters.begin());
            }
            else
            {
                meters.push_back (fresh);
            }
        }
    }

    // The records can stay as they are while the shape changes: 4 by 1 to 2 by 2 keeps four tiles
    // but still needs a new layout. With the window closed, dropping the stored size makes the
    // next opening compute it from the new column count and centre the window.
    if (newWide != wide || newHigh != high)
    {
        wide = newWide;
        high = newHigh;
        if (window != nullptr)
            updateWindow();
        else
            windowBounds.setSize (0, 0);
    }
    return true;
}

void Controller::setAlwaysOnTop (bool on)
{
    // Stored even without a window, because setWindowVisible applies it to the next one. Listeners
    // are told when there is a window to pass to them.
    alwaysOnTop = on;
    if (window == nullptr)
        return;
    window->setAlwaysOnTop (on);
    auto* current = window.get();
    forEachListener ([current] (IController::Listener& l) { l.alwaysOnTopChanged (current); });
}

juce::String Controller::getMeterName (int index) const
{
    const auto* record = recordAt (index);
    return record != nullptr ? record->name : juce::String();
}

void Controller::setMeterName (int index, const juce::String& name, bool refresh)
{
    if (auto* record = recordAt (index))
    {
        record->name = name;
        refreshIf (refresh);
    }
}

int Controller::getMeterDevice (int index) const
{
    const auto* record = recordAt (index);
    return record != nullptr ? record->deviceId : 0;
}

DeviceData* Controller::findChannel (const MeterRecord& record, int& position) const
{
    // A null device always comes with position -1, but a device can be returned with -1 too, when
    // it does not have the channel. Callers that need a channel must test the position as well.
    auto* device = devices.findById (record.deviceId);
    position = device != nullptr ? device->findPosition (record.channelIndex) : -1;
    return device;
}

bool Controller::hasDefaultName (const MeterRecord& record) const
{
    // A tile without a name counts as default, so it takes the name of the next channel chosen for
    // it.
    if (record.name.isEmpty())
        return true;
    int position = -1;
    auto* device = findChannel (record, position);
    return device != nullptr && position >= 0 && record.name == device->getChannelName (position);
}

void Controller::setMeterDevice (int index, int deviceId, bool refresh)
{
    auto* record = recordAt (index);
    if (record == nullptr)
        return;

    auto* device = devices.findById (deviceId);
    // An unknown id detaches the tile from its device but leaves its name and channel index alone.
    if (device == nullptr)
    {
        record->deviceId = 0;
        return refreshIf (refresh);
    }

    // Must be asked before the record changes, since the name is compared with that of the old
    // channel on the old device. A name the user typed does not match and is kept.
    const bool defaultName = hasDefaultName (*record);
    const int position = device->getFirstEnabledChannel();
    record->deviceId = deviceId;
    record->channelIndex = position >= 0 ? device->getChannelIndex (position) : -1;
    if (defaultName)
        record->name = device->getChannelName (position);
    refreshIf (refresh);
}

int Controller::getMeterChannel (int index) const
{
    const auto* record = recordAt (index);
    return record != nullptr ? record->channelIndex : -1;
}

void Controller::setMeterChannel (int index, int channelIndex, bool refresh)
{
    auto* record = recordAt (index);
    if (record == nullptr)
        return;
    const bool defaultName = hasDefaultName (*record);
    record->channelIndex = channelIndex;
    // Looks up the name through the record, so the new channel index has to be stored first. If
    // the device lacks that channel, the name becomes empty, which counts as a default again.
    if (defaultName)
        record->name = getMeterChannelName (index);
    refreshIf (refresh);
}

juce::String Controller::getMeterChannelName (int index) const
{
    const auto* record = recordAt (index);
    int position = -1;
    const auto* device = record != nullptr ? findChannel (*record, position) : nullptr;
    return device != nullptr && position >= 0 ? device->getChannelName (position) : juce::String();
}

int Controller::getMeterMetric (int index) const
{
    const auto* record = recordAt (index);
    return record != nullptr ? record->splMetricId : 0;
}

void Controller::setMeterMetric (int index, int metricId, bool refresh)
{
    if (auto* record = recordAt (index))
    {
        record->splMetricId = metricId;
        refreshIf (refresh);
    }
}

bool Controller::isMeterChannelMarked (int index) const
{
    const auto* record = recordAt (index);
    int position = -1;
    const auto* device = record != nullptr ? findChannel (*record, position) : nullptr;
    return device != nullptr && device->isChannelMarked (position);
}

float Controller::getMeterCalibrationOffset (int index) const
{
    const auto* record = recordAt (index);
    int position = -1;
    const auto* device = record != nullptr ? findChannel (*record, position) : nullptr;
    return device != nullptr ? device->getChannelValue (position) : 0.0f;
}

void Controller::setMeterCalibrationOffset (int index, float dB)
{
    const auto* record = recordAt (index);
    int position = -1;
    const auto* device = record != nullptr ? findChannel (*record, position) : nullptr;
    if (device == nullptr || position < 0)
        return;
    // The offset goes to the data manager by device and channel name. The device list read by
    // getMeterCalibrationOffset is not changed here; changeMessageReceived updates it when a
    // message with the new offset arrives.
    if (auto* dataManager = CDataMgr::getInstanceIfExists())
        dataManager->setChannelCalibrationOffset (device->getName(), device->getChannelName (position), true, dB);
}

void Controller::swapMeters (int first, int second)
{
    // Whole records change places, so name, device, channel and metric move together. An index
    // without a record leaves both tiles as they were.
    if (recordAt (first) != nullptr && recordAt (second) != nullptr)
        std::swap (meters[(size_t) first], meters[(size_t) second]);
    updateWindow();
}

bool Controller::hasCalibratedMeterDevice() const
{
    for (auto* device : devices)
        if (device->isConnected() && device->isAvailable() && device->getDeviceName().contains ("10EaZy"))
            return true;
    return false;
}

void Controller::setMamDisplayed (bool on)
{
    if (on == displayMam)
        return;
    displayMam = on;
    updateWindow();
}

//==============================================================================
std::unique_ptr<juce::XmlElement> Controller::createXml()
{
    // An existing window answers for itself. Without one, the user's wish is stored if no hook
    // could have made a window; with a hook, a missing window counts as not visible.
    const bool visible = window != nullptr ? window->isVisible() : (windowWanted && ! hooks.createWindow);
    // A closed or hidden window leaves windowBounds at the last values kept, and those are written
    // instead.
    if (window != nullptr && window->isVisible())
        windowBounds = window->getBounds();

    auto element = std::make_unique<juce::XmlElement> (getXmlTag());
    XmlChildWriter writer (*element);
    writer.addText ("windowBounds", juce::String (windowBounds.getX()) + " " + juce::String (windowBounds.getY()) + " "
                                        + juce::String (windowBounds.getWidth()) + " " + juce::String (windowBounds.getHeight()));
    writer.addBool ("visible", visible);
    writer.addInt ("numberOfMetersWide", wide);
    writer.addInt ("numberOfMetersHigh", high);
    writer.addBool ("alwaysOnTop", alwaysOnTop);
    writer.addBool ("displayMam", displayMam);
    writer.addInt ("redLimit", meterModel.getRedLimit());
    writer.addInt ("yellowLimit", meterModel.getYellowLimit());
    writer.addInt ("greenLimit", meterModel.getGreenLimit());
    auto* meterList = element->createNewChildElement ("meters");
    for (const auto& record : meters)
        meterList->addChildElement (record.createXml().release());
    return element;
}

void Controller::resetToDefaults()
{
    // Closing comes first because it copies the window's position into windowBounds, which is
    // cleared at the end. The tile lists are also emptied after the window that shows them is
    // gone.
    setWindowVisible (false);
    wide = 0;
    high = 1;
    alwaysOnTop = false;
    metricSelectorsVisible = true;
    recoupleButtonVisible = false;
    openWindowAfterOptions = false;
    displayMam = true;
    meterModel.setRedLimit (SPLMeterModel::defaultRedLimit);
    meterModel.setYellowLimit (SPLMeterModel::defaultYellowLimit);
    meterModel.setGreenLimit (SPLMeterModel::defaultGreenLimit);
    meters.clear();
    spareMeters.clear();
    windowBounds = {};
}

bool Controller::readXml (const juce::XmlElement& element, bool& visible)
{
    if (! element.hasTagName (getXmlTag()))
        return false;

    readXmlChildFlag (&element, "visible", visible);
    readXmlChildInt (&element, "numberOfMetersWide", wide);
    readXmlChildInt (&element, "numberOfMetersHigh", high);
    readXmlChildFlag (&element, "alwaysOnTop", alwaysOnTop);
    if (const auto bounds = readXmlChildText (&element, "windowBounds"); bounds.isNotEmpty())
        windowBounds = parseBounds (bounds);
    readXmlChildFlag (&element, "displayMam", displayMam);

    // The limits start from the model's current values, so a limit that the element does not hold
    // stays as it was, for instance as read from the base element.
    int red = meterModel.getRedLimit(), yellow = meterModel.getYellowLimit(), green = meterModel.getGreenLimit();
    readXmlChildInt (&element, "redLimit", red);
    readXmlChildInt (&element, "yellowLimit", yellow);
    readXmlChildInt (&element, "greenLimit", green);
    meterModel.setRedLimit (red);
    meterModel.setYellowLimit (yellow);
    meterModel.setGreenLimit (green);

    // A list of meters replaces the one read before (from the base element).
    if (const auto* meterList = element.getChildByName ("meters"))
    {
        meters.clear();
        for (const auto* child : meterList->getChildIterator())
        {
            MeterRecord record;
            record.restoreFromXml (*child);
            meters.push_back (record);
        }
    }
    return true;
}

void Controller::restoreFromXml (const juce::XmlElement* element)
{
    resetToDefaults();
    bool visible = false;
    // Base values go in first and the element's own are read over them. If the caller passes the
    // base element itself, it is read once, by the call below.
    if (baseXml != nullptr && baseXml.get() != element)
        readXml (*baseXml, visible);
    // With no element, or one with another tag, the defaults and base values stay in force and no
    // window is opened.
    if (element == nullptr || ! readXml (*element, visible))
        return;

    // A hand-edited section may hold a grid and a meter list that disagree: every tile gets a
    // record (made as setMeterGrid makes them), records past the grid wait as spare tiles.
    wide = juce::jmax (0, wide);
    high = juce::jmax (0, high);
    // With a 2 by 1 grid and three stored records, tiles is 2 and the third record becomes a
    // spare. With a 2 by 2 grid and the same three, one new record is added.
    const auto tiles = (size_t) (wide * high);
    if (meters.size() > tiles)
    {
        spareMeters.assign (meters.begin() + (std::ptrdiff_t) tiles, meters.end());
        meters.resize (tiles);
    }
    while (meters.size() < tiles)
        meters.push_back (makeNewRecord());

    // Remembered even if nothing opens below, so that a stored "visible" is written back unchanged
    // while there is no window hook. An empty grid opens no window here, even where
    // setWindowVisible would allow one for the maximum-average display.
    windowWanted = visible;
    if (visible && wide != 0 && high != 0)
        setWindowVisible (true);
}
}
