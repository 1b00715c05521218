/*
 * Lets the user choose devices, channels and the global sample format, and keeps the spectrum
 * measurements in step with the enabled inputs. Which of the two device tables is visible is the
 * page's central state: it decides which tabs are built and whether enabling or disabling touches
 * measurements. A table selection is passed on to the channel panel and the tabs, and a tab change
 * is passed back to the visible table. When devices or channels change, measurements are updated
 * first and the listener is told afterwards, so it finds the new state.
 */
#include "ui/configurator/ConfigIO.h"

#include "app/Localiser.h"
#include "audio/CDAMgr.h"
#include "data/CDataMgr.h"
#include "data/CMeasurementLive.h"
#include "commands/IWindowController.h"

namespace
{
CDataMgr& dataManager()
{
    return *CDataMgr::getInstance();
}

// Each rate is also its item id in the box, so getSelectedId() returns the rate in hertz.
constexpr int sampleRates[] { 96000, 48000, 44100, 32000, 22050, 16000, 11025, 8000, 5512, 4000 };

/** The live spectra of the tab that measure on the device, last first. */
std::vector<CMeasurementLive*> liveSpectraOn (MeasurementGroup& group, const juce::String& deviceName)
{
    std::vector<CMeasurementLive*> found;
    auto& members = group.getMeasurementList();
    // The list ends at the first index that yields no measurement. Members that are not live
    // measurements fail the cast and are skipped.
    for (int i = 0; auto* member = members.getMeasurement (i); ++i)
        if (auto* live = dynamic_cast<CMeasurementLive*> (member))
            if (CMeasurement::isSpectrumFamily (live->getKind()) && live->getMeasurementDeviceName() == deviceName)
                found.insert (found.begin(), live);
    return found;
}
}

ConfigIO::ConfigIO (IWindowController& controller) : windowController (controller)
{
    group.setBounds (560, 14, 230, 175);
    addAndMakeVisible (group);

    for (const int rate : sampleRates)
        sampleRateBox.addItem (juce::String (rate), rate);
    bitDepthBox.addItem ("24", 24);
    bitDepthBox.addItem ("16", 16);
    const auto settings = dataManager().getAnalysisSettings();
    sampleRateBox.setSelectedId (settings.sampleRate, juce::dontSendNotification);
    bitDepthBox.setSelectedId (settings.bitDepth, juce::dontSendNotification);
    sampleRateBox.setBounds (670, 69, 100, 20);
    bitDepthBox.setBounds (670, 109, 100, 20);
    for (auto [box, label] : { std::pair { &sampleRateBox, &sampleRateLabel }, std::pair { &bitDepthBox, &bitDepthLabel } })
    {
        label->setJustificationType (juce::Justification::centredRight);
        label->setFont (getLookAndFeel().getLabelFont (*label));
        // Attaching lets the label position and size itself, so the fixed size must follow. With
        // its right edge at the box's x of 670 and a width of 120, the label begins at 550.
        label->attachToComponent (box, true);
        label->setSize (120, 20);
        label->setTopRightPosition (box->getX(), box->getY());
        box->addListener (this);
        addAndMakeVisible (box);
        addAndMakeVisible (label);
    }

    // The dividers and buttons span the width of the tables below: 13 to 160, buttons from 173 to
    // 373, then 386 to 533, with gaps of 13 pixels.
    leftDivider.setBounds (13, 22, 147, 2);
    rightDivider.setBounds (386, 22, 147, 2);
    for (auto* divider : { &leftDivider, &rightDivider })
    {
        divider->setColour (juce::Label::outlineColourId, findColour (juce::GroupComponent::outlineColourId));
        addAndMakeVisible (divider);
    }

    inputsButton.setBounds (173, 13, 100, 20);
    outputsButton.setBounds (273, 13, 100, 20);
    inputsButton.setConnectedEdges (juce::Button::ConnectedOnRight);
    outputsButton.setConnectedEdges (juce::Button::ConnectedOnLeft);
    for (auto* button : { &inputsButton, &outputsButton })
    {
        button->setName (button->getButtonText());
        button->setClickingTogglesState (true);
        // The shared radio group keeps one direction selected: switching one button on switches
        // the other off.
        button->setRadioGroupId (1);
        button->addListener (this);
        addAndMakeVisible (button);
    }
    // Set silently, because buttonClicked() would switch the view before the tables, tabs and
    // panel are set up.
    inputsButton.setToggleState (true, juce::dontSendNotification);

    inputTable.setBounds (13, 38, 520, 175);
    outputTable.setBounds (13, 38, 520, 175);
    addAndMakeVisible (inputTable);
    // The output table shares the input table's place and starts hidden, so the page opens with
    // inputs.
    addChildComponent (outputTable);

    deviceTabs.setTabBarDepth (tabDepth);
    deviceTabs.setTopLeftPosition (13, 223);
    deviceTabs.setColour (juce::ResizableWindow::backgroundColourId, findColour (juce::TabbedComponent::backgroundColourId));
    deviceTabs.setListener (this);
    addAndMakeVisible (deviceTabs);

    // The panel is a sibling lying over the tab component, not a tab's content. Its top is 30 +
    // 233 = 263, ten pixels below the tab bar, which ends at 223 + 30 = 253.
    channelPanel.setTopLeftPosition (23, tabDepth + 233);
    addAndMakeVisible (channelPanel);

    okButton.setName ("OK");
    okButton.setSize (45, 19);
    okButton.addListener (this);
    addAndMakeVisible (okButton);

    // The first device is shown by hand. The tables and the panel get their listener only
    // afterwards, so nothing they report during this first fill reaches the page.
    channelPanel.showInputDevice (inputTable.getSelectedDeviceName());
    refreshDeviceTabs();
    selectDeviceTab (inputTable.getSelectedDeviceName());
    inputTable.setListener (this);
    outputTable.setListener (this);
    channelPanel.setListener (this);
}

ConfigIO::~ConfigIO()
{
    // The child components are destroyed after this body has run, so they are detached first and
    // cannot call back into a page that is being torn down.
    inputTable.setListener (nullptr);
    outputTable.setListener (nullptr);
    channelPanel.setListener (nullptr);
    deviceTabs.setListener (nullptr);
}

void ConfigIO::resized()
{
    okButton.setTopLeftPosition (getWidth() - 45 - 10, getHeight() - 19 - 10);
    // The tabs must be sized before the panel, whose height is taken from theirs. In a page 600
    // high the tabs get 600 - 223 - 10 = 367 and the panel 367 - 30 - 20 = 317, leaving a ten
    // pixel margin.
    deviceTabs.setSize (getWidth() - 78, getHeight() - deviceTabs.getY() - 10);
    channelPanel.setSize (getWidth() - 98, deviceTabs.getHeight() - tabDepth - 20);
}

void ConfigIO::lookAndFeelChanged()
{
    // A colour set explicitly on a component does not follow a new look and feel, so it is fetched
    // again.
    deviceTabs.setColour (juce::ResizableWindow::backgroundColourId, findColour (juce::TabbedComponent::backgroundColourId));
    deviceTabs.sendLookAndFeelChange();
}

//==============================================================================
CConfigDevices* ConfigIO::visibleTable()
{
    if (inputTable.isVisible())
        return &inputTable;
    return outputTable.isVisible() ? &outputTable : nullptr;
}

void ConfigIO::refreshDeviceTabs()
{
    // The tabs are rebuilt from scratch, which loses the current tab; callers that want a certain
    // device in front select it afterwards.
    deviceTabs.clearTabs();
    auto& manager = dataManager();
    const auto colour = findColour (juce::TabbedComponent::backgroundColourId);
    const auto addTab = [&] (const juce::String& title, const juce::String& deviceName)
    {
        // The tab has no content component, since the one channel panel serves every tab. The
        // title is a friendly name, so the device name needed for lookups is kept as a property of
        // the tab's button.
        deviceTabs.addTab (title, colour, nullptr, false);
        if (auto* button = deviceTabs.getTabbedButtonBar().getTabButton (deviceTabs.getNumTabs() - 1))
            button->getProperties().set (deviceNameProperty, deviceName);
    };
    if (inputTable.isVisible())
    {
        for (auto* source : manager.getSourceList())
            if (! source->isIgnored())
                addTab (source->getName(), source->getDeviceName());
    }
    else if (outputTable.isVisible())
    {
        for (const auto& deviceName : manager.getDestinationDeviceNames (false))
            if (auto* destination = manager.findDestinationByDeviceName (deviceName))
                addTab (destination->name, deviceName);
    }
}

void ConfigIO::selectDeviceTab (const juce::String& deviceName)
{
    auto& bar = deviceTabs.getTabbedButtonBar();
    // An unknown device name leaves the current tab as it is.
    for (int i = bar.getNumTabs(); --i >= 0;)
        if (auto* button = bar.getTabButton (i); button != nullptr && button->getProperties()[deviceNameProperty].toString() == deviceName)
            bar.setCurrentTabIndex (i, false);
}

//==============================================================================
void ConfigIO::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
    {
        if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
            window->exitModalState (0);
        return;
    }
    // In a radio group the button being switched off reports a click too; only the one now on may
    // change the view.
    if (! button->getToggleState())
        return;
    // Visibility has to change before the tabs are refreshed, because refreshDeviceTabs() reads it
    // to choose between sources and destinations.
    const bool showInputs = button == &inputsButton;
    auto& shown = showInputs ? inputTable : outputTable;
    (showInputs ? outputTable : inputTable).setVisible (false);
    shown.setVisible (true);
    if (showInputs)
        channelPanel.showInputDevice (shown.getSelectedDeviceName());
    else
        channelPanel.showOutputDevice (shown.getSelectedDeviceName());
    refreshDeviceTabs();
    selectDeviceTab (shown.getSelectedDeviceName());
}

void ConfigIO::comboBoxChanged (juce::ComboBox* box)
{
    // Rate and depth are stored together, so both are read whichever box changed. A rate other
    // than 48000 or 44100 needs confirmation first; a depth change is stored directly, even at
    // 96000.
    const int rate = sampleRateBox.getSelectedId(), bits = bitDepthBox.getSelectedId();
    if (box == &sampleRateBox && rate != 48000 && rate != 44100)
        confirmSampleRate (rate, bits);
    else
        dataManager().setGlobalSampleRate (rate, bits);
}

void ConfigIO::confirmSampleRate (int rate, int bits)
{
    // The answer may arrive after the page has closed. A yes needs only the captured numbers and
    // is still stored; a no touches the box, so it requires the page to exist. The box returns to
    // the stored rate silently, which avoids another round through comboBoxChanged().
    juce::Component::SafePointer<ConfigIO> self (this);
    Localiser::getInstance()->askYesNoAsync ("MTWSRWarning", [self, rate, bits] (bool yes)
    {
        if (yes)
            dataManager().setGlobalSampleRate (rate, bits);
        else if (self != nullptr)
            self->sampleRateBox.setSelectedId (dataManager().getAnalysisSettings().sampleRate, juce::dontSendNotification);
    });
}

//==============================================================================
void ConfigIO::showSelectedDevice (const juce::String& deviceName, int kind)
{
    // Kind 1 means an input device; other values are treated as output.
    if (kind == 1)
        channelPanel.showInputDevice (deviceName);
    else
        channelPanel.showOutputDevice (deviceName);
}

void ConfigIO::deviceSelected (const juce::String& deviceName, int kind)
{
    showSelectedDevice (deviceName, kind);
    selectDeviceTab (deviceName);
}

void ConfigIO::deviceEnabled (const juce::String& deviceName)
{
    const auto rates = CDAMgr::getInstance()->getSampleRates (deviceName);
    // An empty list of rates gives no warning. The message is asynchronous and does not hold up
    // enabling: measurements, listener and tabs follow at once.
    if (! rates.isEmpty() && ! rates.contains (sampleRateBox.getSelectedId()))
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Vantor v8",
                                                "This device does not support the current sampling rate.  Measurements "
                                                "referencing it will not start until the sampling rate is changed to a "
                                                "supported value.");
    // The empty channel name stands for all channels of the device. With the output table showing,
    // the call returns without making measurements.
    addSpectrumMeasurementsForDevice (deviceName, {});
    if (listener != nullptr)
        listener->ioConfigurationChanged();
    refreshDeviceTabs();
    channelPanel.reloadChannels();
}

void ConfigIO::deviceDisabled (const juce::String& deviceName)
{
    removeMeasurementsForDevice (deviceName, {});
    if (listener != nullptr)
        listener->ioConfigurationChanged();
    // Taken before the tabs are rebuilt, so it tells what the panel showed when the device was
    // disabled.
    const bool wasShown = channelPanel.getDeviceName() == deviceName;
    refreshDeviceTabs();
    if (! wasShown)
    {
        channelPanel.reloadChannels();
        return;
    }
    // With no enabled device left there is no tab to move to, so the panel keeps its device and
    // just reloads.
    if (deviceTabs.getNumTabs() == 0)
    {
        channelPanel.reloadChannels();
        return;
    }
    // The disabled device was on show, so the page moves to the first remaining tab and shows its
    // channels.
    deviceTabs.setCurrentTabIndex (0, false);
    const auto first = deviceTabs.getTabbedButtonBar().getTabButton (0)->getProperties()[deviceNameProperty].toString();
    showSelectedDevice (first, inputTable.isVisible() ? 1 : 2);
}

void ConfigIO::deviceRemoved (const juce::String&)
{
    refreshDeviceTabs();
}

void ConfigIO::deviceRenamed (const juce::String&)
{
    if (listener != nullptr)
        listener->ioConfigurationChanged();
    refreshDeviceTabs();
    // Rebuilding the tabs lost the current one; the table's selection brings it back.
    if (auto* table = visibleTable())
        selectDeviceTab (table->getSelectedDeviceName());
}

void ConfigIO::currentTabChanged (int newCurrentTabIndex, const juce::String&)
{
    auto* button = deviceTabs.getTabbedButtonBar().getTabButton (newCurrentTabIndex);
    // An index without a button, such as -1 while no tab is current, is ignored.
    if (button == nullptr)
        return;
    if (auto* table = visibleTable())
        table->selectDevice (button->getProperties()[deviceNameProperty].toString());
}

//==============================================================================
void ConfigIO::channelEnabled (const juce::String& deviceName, const juce::String& channelName)
{
    addSpectrumMeasurementsForDevice (deviceName, channelName);
    if (listener != nullptr)
        listener->ioConfigurationChanged();
}

void ConfigIO::channelDisabled (const juce::String& deviceName, const juce::String& channelName)
{
    removeMeasurementsForDevice (deviceName, channelName);
    if (listener != nullptr)
        listener->ioConfigurationChanged();
}

void ConfigIO::channelRenamed (const juce::String& deviceName, const juce::String& oldName, const juce::String& newName)
{
    renameChannelInMeasurements (deviceName, oldName, newName);
    if (listener != nullptr)
        listener->ioConfigurationChanged();
}

void ConfigIO::calibrationOffsetChanged (const juce::String&, int)
{
    if (listener != nullptr)
        listener->ioConfigurationChanged();
}

void ConfigIO::manageMetersRequested()
{
    if (listener != nullptr)
        listener->manageMetersRequested();
}

void ConfigIO::splLogConfigRequested()
{
    if (listener != nullptr)
        listener->splLogConfigRequested();
}

void ConfigIO::calibrationRequested (const juce::String& sourceName, const juce::String& channelName,
                                     juce::ModalComponentManager::Callback* callback)
{
    // The callback is owned by whoever receives it: it passes to the listener, or is deleted here
    // when there is none, since nobody else would free it.
    if (listener != nullptr)
        listener->calibrationRequested (sourceName, channelName, callback);
    else
        delete callback;
}

//==============================================================================
SourceRecord* ConfigIO::inputSource (const juce::String& deviceName)
{
    // Returning null while outputs are shown is what keeps output devices from adding or removing
    // measurements.
    if (deviceName.isEmpty() || ! inputTable.isVisible())
        return nullptr;
    return dataManager().findSourceByDeviceName (deviceName);
}

juce::String ConfigIO::sourceChannelName (const SourceRecord& source, const juce::String& deviceChannelName)
{
    // The two name lists are matched by position. If the device calls its inputs "In 1" and "In 2"
    // and the source calls them "Mic" and "Ref", then "In 2" has index 1 and gives "Ref".
    const int index = CDAMgr::getInstance()->getInputChannelNames (source.getDeviceName()).indexOf (deviceChannelName);
    return index >= 0 ? source.getChannelName (index) : juce::String();
}

void ConfigIO::addSpectrumMeasurementsForDevice (const juce::String& deviceName, const juce::String& channelName)
{
    auto* source = inputSource (deviceName);
    if (source == nullptr)
        return;
    auto& manager = dataManager();
    auto* tab = manager.findGroupByName (windowController.getActiveTab());
    if (tab == nullptr)
        return;
    // Names already used by live spectra of this device in the active tab; a channel with such a
    // name gets no second measurement.
    juce::StringArray existing;
    for (auto* live : liveSpectraOn (*tab, source->getDeviceName()))
        existing.add (live->getName());

    juce::StringArray channels;
    // A channel the device does not know yields an empty name, which the loop below skips.
    if (channelName.isNotEmpty())
        channels.add (sourceChannelName (*source, channelName));
    else
        channels = source->getChannelNames();
    const int fftSize = manager.getAnalysisSettings().spectrumFFTSize;
    for (const auto& channel : channels)
        if (channel.isNotEmpty() && ! source->isChannelIgnored (channel) && ! existing.contains (channel))
            manager.createMeasurement (tab->getName(), CMeasurement::spectrum, fftSize, channel, source->getName(), channel, {}, {});
}

void ConfigIO::removeMeasurementsForDevice (const juce::String& deviceName, const juce::String& channelName)
{
    auto* source = inputSource (deviceName);
    if (source == nullptr)
        return;
    auto& manager = dataManager();
    const auto channel = channelName.isNotEmpty() ? sourceChannelName (*source, channelName) : juce::String();
    // An empty channel must mean the whole device only if the caller asked for that. A given name
    // that could not be translated stops here.
    if (channelName.isNotEmpty() && channel.isEmpty())
        return;
    // Removal goes through every tab, whereas adding touches the active one alone.
    for (const int number : manager.getGroupNumbers())
    {
        auto* tab = manager.findGroupByNumber (number);
        if (tab == nullptr)
            continue;
        // Ids are collected before the first deletion, so no measurement is deleted while the
        // pointers from liveSpectraOn() are still being read.
        juce::StringArray doomed;
        for (auto* live : liveSpectraOn (*tab, source->getDeviceName()))
            // Without a channel only what was made here goes: a renamed measurement is the user's.
            if (channelName.isNotEmpty() ? live->getName() == channel : live->getName() == live->getMeasurementChannelName())
                doomed.add (live->getId());
        for (const auto& id : doomed)
            manager.deleteMeasurement (id);
    }
}

void ConfigIO::renameChannelInMeasurements (const juce::String& deviceName, const juce::String& oldName, const juce::String& newName)
{
    // The source is looked up directly, not through inputSource(), so renaming works whichever
    // table is visible.
    auto* source = dataManager().findSourceByDeviceName (deviceName);
    if (source == nullptr)
        return;
    auto& manager = dataManager();
    // A measurement follows the channel only while it still bears the old name: after "Mic"
    // becomes "Vocal", one the user had called "Stage" stays "Stage".
    for (const int number : manager.getGroupNumbers())
        if (auto* tab = manager.findGroupByNumber (number))
            for (auto* live : liveSpectraOn (*tab, deviceName))
                if (live->getName() == oldName)
                    manager.setMeasurementName (live->getId(), newName, true);
}
