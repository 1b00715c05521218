/*
 * Lets the user calibrate an input channel, by typing an offset or sensitivity, choosing a known
 * microphone or running a measurement. selectSource attaches the level meter to the chosen device,
 * and updateControls then shows what that source supports. For sources that report their gain,
 * offset and sensitivity are two views of one calibration: the derive methods compute one from the
 * other, and applyOffset sends the offset out as a command. Levels come in on the meter thread
 * through currentLevel, and a timer draws them. Controls are found by name, so the names given in
 * buildContent are also the keys used everywhere else.
 */
#include "ui/audio/CCalibrationDlg.h"

#include "app/Localiser.h"
#include "app/Numbers.h"
#include "audio/CDAMgr.h"
#include "audio/IIODevice.h"
#include "data/CDataMgr.h"
#include "dsp/NumericHelpers.h"
#include "spl/ISPLEngine.h"
#include "traces/MicrophoneList.h"
#include "commands/CCommandCalibrationOffset.h"
#include "commands/CCommandGainReport.h"
#include "commands/CommandManager.h"
#include "ui/widgets/CMeterCtrl.h"
#include "ui/widgets/ComponentLookup.h"

namespace
{
constexpr double rootTwo = 1.4142;            // peak of a full-scale sine over its RMS, as calibrations use it
constexpr double referenceLevel = 94.0;       // dB SPL of 1 Pa
constexpr int splMetricFast = 4;              // the SPL engine's "SPL Fast"

juce::String offsetText (float offset) { return vantor::Numbers::formatFixed (offset, 2); }
}

/** The dialog's content: owns every control but the SPL value label and paints the line under
    the microphone row. */
class CCalibrationDlg::Content : public juce::Component
{
public:
    // Takes ownership of a control, places it and returns a reference that stays valid as long as
    // the content does.
    template <typename Control>
    Control& own (std::unique_ptr<Control> control, juce::Rectangle<int> bounds)
    {
        auto& added = *control;
        added.setBounds (bounds);
        addAndMakeVisible (added);
        // The first control of a name wins. Many labels share the name "Lbl", so find can reach
        // only the first of them.
        if (! byName.contains (added.getName()))
            byName.set (added.getName(), &added);
        controls.add (control.release());
        return added;
    }

    // Gives null for a name that was never added.
    juce::Component* find (const juce::String& name) const { return byName[name]; }

    void paint (juce::Graphics& g) override
    {
        if (const auto* microphones = find ("CboMic"))
        {
            g.setColour (findColour (juce::Label::textColourId));
            // With the microphone box at y 64 and 20 high, its bottom is 84 and the line starts at
            // y 121, inset by 10 on both sides.
            g.fillRect (juce::Rectangle<int> (10, microphones->getBottom() + 37, getWidth() - 20, 2));
        }
    }

private:
    juce::HashMap<juce::String, juce::Component*> byName;
    juce::OwnedArray<juce::Component> controls;
};

//==============================================================================
CCalibrationDlg::CCalibrationDlg (ISPLEngine* engine, const juce::String& initialSource, const juce::String& channelName)
    : juce::DialogWindow (windowTitle, juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                          true, true),
      splEngine (engine),
      initialChannelName (channelName),
      sourceName (initialSource),
      content (std::make_unique<Content>())
{
    setUsingNativeTitleBar (false);
    levelMeter.setTimeWeighting (2);   // Slow
    levelMeter.setPassive (false);     // it keeps the device open while the dialog meters it
    levelMeter.addListener (this);
    // The controls must exist before selectSource and updateControls, which read the chosen device
    // and channel from them.
    buildContent();
    setContentNonOwned (content.get(), true);
    // Comes before updateControls, which needs the channel index and device name set here to show
    // gain and phantom power.
    selectSource();
    startTimer (levelTimerId, 60);
    updateControls();
}

CCalibrationDlg::~CCalibrationDlg()
{
    stopTimer (levelTimerId);
    stopTimer (splValueTimerId);
    // The progress dialog was made with a reference to this one, so it has to go first.
    if (progressDialog != nullptr)
        delete progressDialog.getComponent();
    levelMeter.removeListener (this);
    if (deviceName.isNotEmpty())
    {
        auto* devices = CDAMgr::getInstance();
        // The meter is detached before the device is closed, and the device closes only if nobody
        // else uses it.
        devices->removeDeviceListener (deviceName, listenerId);
        devices->closeDeviceIfUnused (deviceName);
    }
    levelMeter.stop();
    // The slider must not keep pointing at sliderLook, which is a member of this dialog.
    if (gainSlider != nullptr)
        gainSlider->setLookAndFeel (nullptr);
    releaseFactoryReading();
    // This label is a child of the content but owned by the dialog, so it is deleted separately,
    // before the content.
    splValueLabel.reset();
    // The window does not own the content and must let go of it before it is deleted.
    clearContentComponent();
    content.reset();
}

// Builds the controls in dependency order: the boxes first, then their items, then the meter, gain
// and phantom controls. Pointers are kept only for the controls that are updated directly; the
// others are looked up by name.
void CCalibrationDlg::buildContent()
{
    content->setSize (340, 320);

    const auto makeLabel = [] (const juce::String& name, const juce::String& text, juce::Justification justification)
    {
        auto label = std::make_unique<juce::Label> (name, text);
        label->setJustificationType (justification);
        return label;
    };
    const auto addBox = [this, &makeLabel] (const juce::String& name, const juce::String& caption, int y)
    {
        auto& box = content->own (std::make_unique<AlertingComboBox> (name), { 110, y, 220, 20 });
        box.setAlertListener (this);
        box.addListener (this);
        // Needs no bounds, since attaching the label places it to the left of its box.
        auto& label = content->own (makeLabel ("Lbl", caption, juce::Justification::centredRight), {});
        label.attachToComponent (&box, true);
        return &box;
    };
    const auto addEditor = [this] (const juce::String& name, juce::Rectangle<int> bounds)
    {
        auto& editor = content->own (std::make_unique<juce::TextEditor> (name), bounds);
        // Limits typing to seven digits and points. Text set by code is not filtered, so "NA" can
        // still be shown.
        editor.setInputRestrictions (7, ".0123456789");
        editor.setText ("0.0", false);
        editor.addListener (this);
    };
    const auto addButton = [this] (const juce::String& name, juce::Rectangle<int> bounds) -> juce::TextButton&
    {
        auto& button = content->own (std::make_unique<juce::TextButton> (name), bounds);
        button.addListener (this);
        return button;
    };

    auto* devices = addBox ("CboDevice", "Input Device:", 10);
    addBox ("CboCh", "Input Channel:", 37);
    addBox ("CboMic", "Microphone:", 64);

    content->own (makeLabel ("Lbl", "Calibration Settings:", juce::Justification::centredLeft), { 10, 105, 140, 20 });
    content->own (makeLabel ("OffsetLabel", "Offset:", juce::Justification::centredRight), { -30, 139, 140, 20 });
    addEditor ("TxtOffset", { 110, 139, 60, 20 });
    content->own (makeLabel ("OffsetUnits", "dB", juce::Justification::centredLeft), { 173, 139, 30, 20 });
    content->own (makeLabel ("SensitivityLabel", "Sensitivity:", juce::Justification::centredRight), { -30, 166, 140, 20 });
    addEditor ("TxtSens", { 110, 166, 60, 20 });
    content->own (makeLabel ("SensitivityUnits", "mV/Pa", juce::Justification::centredLeft), { 173, 166, 60, 20 });
    addButton ("Calibrate", { 20, 241, 100, 19 });
    addButton ("Save Mic", { 125, 241, 100, 19 });

    // The device box: the input sources, the given one chosen.
    const auto sources = CDataMgr::getInstance()->getSourceNames();
    for (int i = 0; i < sources.size(); ++i)
        devices->addItem (sources[i], i + 1);
    // A source name that is not in the list falls back to the first source. No notification is
    // sent, because the dialog is not ready to react yet.
    if (sources.contains (sourceName))
        devices->setSelectedId (sources.indexOf (sourceName) + 1, juce::dontSendNotification);
    else if (sources.size() > 0)
        devices->setSelectedId (1, juce::dontSendNotification);
    // Channels come first, since fillMicrophones looks up the microphone stored for the selected
    // channel.
    fillChannels();
    fillMicrophones();

    meter = &content->own (std::make_unique<CMeterCtrl> ("Meter"), { 295, 110, 10, 150 });
    meter->vertical = 1;
    meter->setInterceptsMouseClicks (false, false);
    meter->setZones (CMeterCtrl::inputLevelZones());
    meter->setLevel (-300.0f);

    // Each fraction is a mark's distance from the top of the 150-pixel meter. For "-6", 110 + 15 -
    // 10 gives y 115, which centres the 20-pixel label on the mark at 125.
    const std::pair<const char*, float> scale[] = { { "-6", 0.1f }, { "-9", 0.2f }, { "-12", 0.3f }, { "-24", 0.425f },
                                                    { "-36", 0.55f }, { "-48", 0.675f }, { "-60", 0.8f }, { "-90", 0.95f } };
    for (const auto& [text, fraction] : scale)
        content->own (makeLabel ("Lbl", text, juce::Justification::centredLeft),
                      { 308, juce::roundToInt (110.0f + fraction * 150.0f - 10.0f), 30, 20 });

    gainSlider = &content->own (std::make_unique<juce::Slider> ("gain slider"), { 235, 110, 50, 125 });
    gainSlider->setSliderStyle (juce::Slider::LinearVertical);
    gainSlider->setTextBoxStyle (juce::Slider::TextBoxAbove, false, 50, 20);
    // The value is the device's gain step, passed to setGainStep as an integer, not a level in dB.
    gainSlider->setRange (0.0, 50.0, 1.0);
    gainSlider->setLookAndFeel (&sliderLook);
    gainSlider->addListener (this);

    phantomButton = &addButton ("48V", { 235, 240, 50, 20 });
    // The button flips before its click is reported, so buttonClicked already sees the wanted
    // state.
    phantomButton->setClickingTogglesState (true);
    phantomButton->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffea0012));

    addButton ("OK", { 280, 291, 50, 19 });
}

juce::Component* CCalibrationDlg::findControl (const juce::String& name) const
{
    return content->find (name);
}

// This and box() dereference without a check: the name must be one from buildContent and belong to
// a control of that type.
juce::TextEditor& CCalibrationDlg::editor (const char* name) const { return *static_cast<juce::TextEditor*> (findControl (name)); }
juce::ComboBox& CCalibrationDlg::box (const char* name) const      { return *static_cast<juce::ComboBox*> (findControl (name)); }

//==============================================================================
SourceRecord* CCalibrationDlg::findSource() const
{
    return CDataMgr::getInstance()->findSourceByName (sourceName);
}

// deviceName is set only once selectSource has attached the meter. A device that could not be used
// therefore gives null here, and the gain and phantom controls stay hidden.
IIODevice* CCalibrationDlg::findInterface() const
{
    return deviceName.isEmpty() ? nullptr : CDataMgr::getInstance()->findInterface (deviceName);
}

float CCalibrationDlg::readEditor (const juce::TextEditor& editor) const
{
    return (float) vantor::Numbers::parseLeadingDouble (editor.getText());
}

// Zero or less stands for an unknown sensitivity and is shown as not applicable.
juce::String CCalibrationDlg::sensitivityText (float sensitivity)
{
    return sensitivity > 0.0f ? vantor::Numbers::formatFixed (sensitivity, 2) : notApplicable;
}

// Refills the list from the device box and changes the selection silently, so the caller must run
// selectSource and updateControls afterwards.
void CCalibrationDlg::fillChannels()
{
    auto& channels = box ("CboCh");
    channels.clear (juce::dontSendNotification);
    const auto names = CDataMgr::getInstance()->getSourceChannelNames (box ("CboDevice").getText());
    for (int i = 0; i < names.size(); ++i)
        channels.addItem (names[i], i + 1);
    // The channel the dialog was opened with is preferred whenever the chosen device has one of
    // that name; otherwise the first is taken.
    if (names.contains (initialChannelName))
        channels.setSelectedId (names.indexOf (initialChannelName) + 1, juce::dontSendNotification);
    else if (names.size() > 0)
        channels.setSelectedId (1, juce::dontSendNotification);
}

// Only a source that reports its gain can use a microphone's sensitivity. The others get a single
// disabled "not applicable" entry.
void CCalibrationDlg::fillMicrophones()
{
    auto& microphones = box ("CboMic");
    microphones.clear (juce::dontSendNotification);
    const auto* source = CDataMgr::getInstance()->findSourceByName (box ("CboDevice").getText());
    const bool reportsGain = source != nullptr && source->isGainReporter();
    if (reportsGain)
    {
        microphones.addItem (noMicrophone, 1);
        // Ids run from 2 because 1 is the "no microphone" entry above.
        microphones.addItemList (MicrophoneList::getInstance()->getNames(), 2);
        const auto stored = source->getChannelMicNameByName (box ("CboCh").getText());
        selectComboItemByText (&microphones, stored.isEmpty() ? noMicrophone : stored);
    }
    else
    {
        microphones.addItem (notApplicable, 1);
        microphones.setSelectedId (1, juce::dontSendNotification);
    }
    microphones.setEnabled (reportsGain);
}

//==============================================================================
void CCalibrationDlg::releaseFactoryReading()
{
    // Uses the ids stored at the start rather than the current selection, so the stop matches its
    // start even after the user has picked another channel.
    if (factoryReading != nullptr && splEngine != nullptr)
        splEngine->stopMetering (factoryReading->deviceId, factoryReading->channel);
    factoryReading.reset();
}

// Detaches everything from the old device, then attaches to the one now selected. An early return
// leaves deviceName empty, so there is nothing to detach next time and no interface is found.
void CCalibrationDlg::selectSource()
{
    // Replaces the old channel's last level until the new channel delivers one.
    currentLevel = -9999.0f;
    stopTimer (splValueTimerId);
    releaseFactoryReading();

    auto* devices = CDAMgr::getInstance();
    if (deviceName.isNotEmpty())
    {
        devices->removeDeviceListener (deviceName, listenerId);
        devices->closeDeviceIfUnused (deviceName);
        deviceName.clear();
        listenerId = -1;
    }
    levelMeter.stop();
    levelMeter.resetMeter();

    sourceName = box ("CboDevice").getText();
    auto* source = findSource();
    if (source == nullptr)
        return;
    // A negative index means the source has no channel of that name, and nothing is opened.
    channelIndex = source->findChannelIndex (box ("CboCh").getText());
    const auto sourceDevice = source->getDeviceName();
    if (channelIndex < 0)
        return;

    if (! devices->canOpenDevice (sourceDevice))
    {
        if (auto* localiser = Localiser::getInstance())
            localiser->showAlertAsync ("OtherAsioDeviceOpen");
        return;
    }

    // A bit mask with just the chosen channel, used both for the meter and for opening the device.
    juce::BigInteger channels;
    channels.setBit (channelIndex);
    levelMeter.setChannels (channels);
    int id = -1;
    if (devices->addDeviceListener (sourceDevice, &levelMeter, id))
    {
        // Recorded as soon as the listener is registered, before the device is opened, so the
        // listener is removed later even if opening fails.
        deviceName = sourceDevice;
        listenerId = id;
        const auto settings = CDataMgr::getInstance()->getAnalysisSettings();
        if (devices->openDevice (sourceDevice, &channels, nullptr, true, true, settings.sampleRate, settings.bitDepth))
            devices->startDevice (sourceDevice);
    }

    // Sources with a factory calibration also get a live SPL value from the engine, read every 125
    // ms by timerCallback. Without an engine this part is left out.
    if (source->isCalibratedDevice() && splEngine != nullptr)
    {
        factoryReading = std::make_unique<FactoryReading>();
        factoryReading->deviceId = source->getSourceId();
        factoryReading->channel = channelIndex;
        factoryReading->metric = splEngine->createMetric (splMetricFast);
        splEngine->startMetering (factoryReading->deviceId, factoryReading->channel);
        startTimer (splValueTimerId, 125);
    }
}

// Sets texts, enabled states and visibility from the source and the chosen microphone. A
// gain-reporting source without a microphone has both values editable; with a microphone, the
// listed sensitivity fixes both and they are locked. A source that reports no gain has only an
// offset, locked if it is factory calibrated.
void CCalibrationDlg::updateControls()
{
    auto* source = findSource();
    if (source == nullptr)
        return;

    const bool reportsGain = source->isGainReporter();
    const bool factory = source->isCalibratedDevice();
    const auto channelName = box ("CboCh").getText();
    const auto microphone = box ("CboMic").getText();
    auto& offsetEditor = editor ("TxtOffset");
    auto& sensitivityEditor = editor ("TxtSens");
    auto& saveMic = *findControl ("Save Mic");
    // The position indexes the source's stored channel settings; channelIndex, by contrast,
    // addresses the channel on the device.
    const auto position = source->findChannelPosition (channelName);
    const auto storedOffset = offsetText (source->getChannelCalibrationOffset (position));

    if (reportsGain && (microphone.isEmpty() || microphone == noMicrophone))
    {
        offsetEditor.setEnabled (true);
        sensitivityEditor.setEnabled (true);
        saveMic.setEnabled (true);
        offsetEditor.setText (storedOffset, false);
        const auto channel = source->getChannel (position);
        // A channel without stored data counts as sensitivity 0 and shows as not applicable.
        sensitivityEditor.setText (sensitivityText (channel.has_value() ? channel->calculatedSensitivity : 0.0f), false);
    }
    else if (reportsGain)
    {
        offsetEditor.setEnabled (false);
        sensitivityEditor.setEnabled (false);
        saveMic.setEnabled (false);
        auto* list = MicrophoneList::getInstance();
        sensitivityEditor.setText (sensitivityText (list->getSensitivity (list->indexOf (microphone))), false);
        // The offset is worked out from the microphone's sensitivity and the current gain rather
        // than taken from storage, so it follows gain changes.
        deriveFromSensitivity();
    }
    else
    {
        offsetEditor.setEnabled (! factory);
        sensitivityEditor.setEnabled (false);
        saveMic.setEnabled (false);
        sensitivityEditor.setText (notApplicable, false);
        offsetEditor.setText (storedOffset, false);
    }

    // False only for a factory calibrated source that reports no gain; its SPL value takes the
    // place of the microphone controls.
    const bool showsMicrophone = ! (factory && ! reportsGain);
    for (const auto* name : { "SensitivityLabel", "TxtSens", "SensitivityUnits", "CboMic", "Save Mic" })
        findControl (name)->setVisible (showsMicrophone);
    // The microphone box's caption is one of many labels named "Lbl", so it is found by the box it
    // is attached to.
    for (auto* child : content->getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getAttachedComponent() == findControl ("CboMic"))
            label->setVisible (showsMicrophone);

    auto& calibrateButton = *findControl ("Calibrate");
    if (factory && ! reportsGain)
    {
        if (splValueLabel == nullptr)
        {
            splValueLabel = std::make_unique<juce::Label> ("SPL Value", "SPL Value");
            splValueLabel->setJustificationType (juce::Justification::centredRight);
            splValueLabel->setFont (juce::Font (32.0f));
            const auto units = findControl ("OffsetUnits")->getBounds();
            // Lines up the label's right edge with the "dB" unit: 173 + 30 = 203, so it runs from
            // x 53 to 203, and starts 10 below the unit at y 169.
            splValueLabel->setBounds (units.getRight() - 150, units.getBottom() + 10, 150, 40);
            content->addAndMakeVisible (*splValueLabel);
        }
        splValueLabel->setColour (juce::Label::outlineColourId, findColour (juce::Label::textColourId));
        // Save Mic is hidden in this state, so Calibrate moves from x 20 to 80; the other branch
        // moves it back.
        calibrateButton.setTopLeftPosition (80, calibrateButton.getY());
    }
    else
    {
        splValueLabel.reset();
        calibrateButton.setTopLeftPosition (20, calibrateButton.getY());
    }

    updateGainControls();
}

// Reads gain step and phantom power back from the device. The values are set without notification,
// or showing them would run sliderValueChanged and write them to the device again.
void CCalibrationDlg::updateGainControls()
{
    auto* interface = findInterface();
    if (interface == nullptr)
    {
        gainSlider->setValue (0.0, juce::dontSendNotification);
        phantomButton->setToggleState (false, juce::dontSendNotification);
    }
    else
    {
        // These defaults are shown if the device does not fill them in.
        bool phantom = false;
        int step = 0;
        interface->getPhantomPower (channelIndex, phantom);
        interface->getGainStep (channelIndex, step);
        phantomButton->setToggleState (phantom, juce::dontSendNotification);
        gainSlider->setValue (step, juce::dontSendNotification);
    }
    for (juce::Component* control : { (juce::Component*) gainSlider, (juce::Component*) phantomButton })
    {
        control->setVisible (interface != nullptr);
        control->setEnabled (interface != nullptr);
    }
}

//==============================================================================
void CCalibrationDlg::showOffsetAndSensitivity (float offset, float sensitivity)
{
    editor ("TxtOffset").setText (offsetText (offset), false);
    editor ("TxtSens").setText (sensitivityText (sensitivity), false);
}

// Turns the sensitivity field into an offset. It changes the two fields only; applyOffset has to
// follow for the result to be sent out.
void CCalibrationDlg::deriveFromSensitivity()
{
    auto* source = findSource();
    if (source == nullptr)
    {
        showOffsetAndSensitivity (0.0f, 0.0f);
        return;
    }

    auto& sensitivityEditor = editor ("TxtSens");
    const auto sensitivity = readEditor (sensitivityEditor);
    // Without reported gain, or without a sensitivity ("NA", 0: the offset would be
    // infinite), the offset stays as it is.
    if (! source->isGainReporter() || ! (sensitivity > 0.0f))
    {
        sensitivityEditor.setText (notApplicable, false);
        return;
    }
    const auto channelName = box ("CboCh").getText();
    const double gain = source->getReportedGain (channelName);
    const double fullScale = source->getChannelSensitivity (channelName);
    // The offset is the level at which a sine reaches full scale, less the gain. If rootTwo *
    // fullScale is 1000 times the sensitivity and the gain is 20 dB, it is 60 + 94 - 20 = 134 dB.
    // A more sensitive microphone or more gain lowers it.
    showOffsetAndSensitivity ((float) (20.0 * log10AbsDouble (rootTwo * fullScale / nonZeroDouble (sensitivity)) + referenceLevel - gain),
                              sensitivity);
}

// Goes the other way, from the typed offset to the sensitivity. The offset is written back with
// two decimals.
void CCalibrationDlg::deriveFromOffset()
{
    auto* source = findSource();
    if (source == nullptr)
    {
        showOffsetAndSensitivity (0.0f, 0.0f);
        return;
    }

    const auto offset = readEditor (editor ("TxtOffset"));
    float sensitivity = 0.0f;
    // An offset of 0 counts as not calibrated, so the sensitivity stays 0 and shows as not
    // applicable.
    if (source->isGainReporter() && offset != 0.0f)
    {
        const auto channelName = box ("CboCh").getText();
        // Adding the gain back to the offset gives the full-scale level that deriveFromSensitivity
        // subtracted it from: 134 + 20 = 154 dB in the example there.
        sensitivity = (float) sensitivityPerPascal (source->getReportedGain (channelName) + offset,
                                                    rootTwo * source->getChannelSensitivity (channelName));
    }
    showOffsetAndSensitivity (offset, sensitivity);
}

// Sends out what the fields show: first the channel's microphone, if it changed, then the offset
// as a command.
void CCalibrationDlg::applyOffset()
{
    const auto offset = readEditor (editor ("TxtOffset"));
    const auto channelName = box ("CboCh").getText();
    if (auto* source = findSource(); source != nullptr && source->isGainReporter())
    {
        const auto microphone = box ("CboMic").getText();
        const auto stored = source->getChannelMicNameByName (channelName);
        // An empty stored name and the "no microphone" entry mean the same, so that pair is not
        // treated as a change.
        if (stored != microphone && ! (stored.isEmpty() && microphone == noMicrophone))
            source->setChannelMicName (source->findChannelPosition (channelName), microphone);
    }

    CCommandCalibrationOffset command;
    command.deviceName = sourceName;
    command.channelName = channelName;
    command.offset = offset;
    getCommandManager().execute (&command);
}

// True means the caller may go on. The question is asked only when a gain-reporting channel has a
// sensitivity but no named microphone; answering yes returns false, which keeps the user on the
// current channel.
bool CCalibrationDlg::confirmMicrophone()
{
    const auto* source = findSource();
    if (source == nullptr || ! source->isGainReporter())
        return true;
    const auto microphone = box ("CboMic").getText();
    if (! (microphone.isEmpty() || microphone == noMicrophone)
        || readEditor (editor ("TxtSens")) == 0.0f)
        return true;
    auto* localiser = Localiser::getInstance();
    return localiser == nullptr || ! localiser->askYesNo ("MicNotSetPrompt");
}

//==============================================================================
void CCalibrationDlg::soundLevel (const juce::String& levelDeviceName, int channel, float levelDb, bool)
{
    // Meter thread: only the latest level is kept; the device and channel do not change while
    // the meter runs (selectSource stops it first).
    if (channel == channelIndex.load() && levelDeviceName == deviceName)
        currentLevel = levelDb;
}

void CCalibrationDlg::timerCallback (int timerId)
{
    if (timerId == levelTimerId)
    {
        // The meter is redrawn from this timer, so the meter thread never touches a component;
        // levels arriving between two ticks replace each other.
        meter->setLevel (currentLevel.load());
        return;
    }
    if (factoryReading == nullptr || splValueLabel == nullptr || splEngine == nullptr)
        return;
    // Shows 0.0 as long as the engine has no value for the channel.
    const auto value = splEngine->getValue (factoryReading->deviceId, factoryReading->channel, factoryReading->metric.get())
                           ? factoryReading->metric->getValue() : 0.0f;
    splValueLabel->setText (vantor::Numbers::formatFixed (value, 1) + " dB ", juce::dontSendNotification);
}

void CCalibrationDlg::comboBoxChanged (juce::ComboBox* changed)
{
    const auto name = changed->getName();
    if (name == "CboDevice")
    {
        // Each step uses the result of the one before: the device decides the channels, the
        // channel its microphone, and both decide what selectSource opens.
        fillChannels();
        fillMicrophones();
        selectSource();
    }
    else if (name == "CboCh")
    {
        fillMicrophones();
        selectSource();
    }
    else if (name == "CboMic" && openedBox == "CboMic" && changed->getText() == noMicrophone)
    {
        CDataMgr::getInstance()->setChannelCalibrationOffset (sourceName, box ("CboCh").getText(),
                                                              false, 0.0f);
    }
    // Cleared after every change, so an opened list accounts for one selection only.
    openedBox.clear();
    updateControls();
}

bool CCalibrationDlg::popupRequested (AlertingComboBox& box)
{
    // Leaving the device or channel would abandon an unnamed sensitivity, so the user is asked
    // before the list opens.
    if ((box.getName() == "CboDevice" || box.getName() == "CboCh") && ! confirmMicrophone())
        return false;
    openedBox = box.getName();
    return true;
}

void CCalibrationDlg::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    // The field in which Return was pressed is the input, and the other one is recomputed from it
    // before both are applied.
    if (editor.getName() == "TxtSens")
        deriveFromSensitivity();
    else
        deriveFromOffset();
    applyOffset();
}

// Passes the new step to the device, reads back the resulting gain and full scale, and reports
// them. The report goes out before updateControls, because the offset derived there depends on the
// source's reported gain.
void CCalibrationDlg::sliderValueChanged (juce::Slider* slider)
{
    auto* interface = findInterface();
    if (interface == nullptr || ! interface->setGainStep (channelIndex, (int) slider->getValue()))
        return;

    juce::String name;
    float gain = 0.0f, fullScale = 0.0f;
    interface->getName (name);
    interface->getGain (channelIndex, gain);
    interface->getFullScale (fullScale);
    CCommandGainReport report;
    report.set (name, channelIndex, gain, fullScale);
    getCommandManager().execute (&report);
    updateControls();
    applyOffset();
}

void CCalibrationDlg::buttonClicked (juce::Button* button)
{
    const auto name = button->getName();
    if (name == "48V")
    {
        const auto on = button->getToggleState();
        auto* interface = findInterface();
        // If there is no device or it refuses, the button is flipped back so that it shows the
        // actual state.
        if (interface == nullptr || ! interface->setPhantomPower (channelIndex, on))
        {
            button->setToggleState (! on, juce::dontSendNotification);
            return;
        }
        CDataMgr::getInstance()->announceChannelPhantom (sourceName, box ("CboCh").getText());
    }
    else if (name == "Calibrate")
    {
        calibrate();
    }
    else if (name == "Save Mic")
    {
        showNewMicDialog (this, readEditor (editor ("TxtSens")));
    }
    else if (name == "OK")
    {
        if (confirmMicrophone())
        {
            applyOffset();
            exitModalState (1);
        }
    }
}

// Opens the progress dialog and returns at once; the result comes to calibrationFinished. Modal
// handling deletes the dialog after it closes, and progressDialog lets the destructor remove it
// sooner.
void CCalibrationDlg::calibrate()
{
    auto* dialog = new CCalibrationProgressDlg (*this);
    progressDialog = dialog;
    dialog->setAlwaysOnTop (isAlwaysOnTop());
    dialog->centreAroundComponent (this, dialog->getWidth(), dialog->getHeight());
    dialog->setVisible (true);
    juce::Component::SafePointer<CCalibrationDlg> self (this);
    dialog->enterModalState (true, juce::ModalCallbackFunction::create ([self, dialog = progressDialog] (int result)
    {
        // The progress dialog is deleted only after this call.
        if (self != nullptr && dialog != nullptr)
            self->calibrationFinished (result, dialog->getOffset(), dialog->getSensitivity());
    }), true);
}

// Result 0 leaves everything unchanged. A gain-reporting source takes the measured sensitivity and
// derives its offset from it, ignoring the measured offset; other sources take the measured offset
// directly.
void CCalibrationDlg::calibrationFinished (int result, float measuredOffset, float measuredSensitivity)
{
    if (result == 0)
        return;
    auto* source = findSource();
    if (source != nullptr && source->isGainReporter())
    {
        // The measured value replaces that of a listed microphone, so none stays selected and the
        // fields it had locked are enabled again.
        selectComboItemByText (&box ("CboMic"), noMicrophone);
        auto& sensitivityEditor = editor ("TxtSens");
        sensitivityEditor.setText (sensitivityText (measuredSensitivity), false);
        sensitivityEditor.setEnabled (true);
        findControl ("TxtOffset")->setEnabled (true);
        findControl ("Save Mic")->setEnabled (true);
        deriveFromSensitivity();
    }
    else
    {
        editor ("TxtOffset").setText (offsetText (measuredOffset), false);
    }
    applyOffset();
}

void CCalibrationDlg::microphoneCreated (const juce::String& name, float sensitivity)
{
    // Added before the list is refilled, so that the new name is there to be selected.
    // updateControls then locks the fields and derives the offset from the new microphone.
    MicrophoneList::getInstance()->add (name, sensitivity);
    fillMicrophones();
    auto& microphones = box ("CboMic");
    selectComboItemByText (&microphones, name);
    updateControls();
}

// Closing the window or pressing Escape skips both the microphone question and applyOffset, yet
// gives the same result 1 as OK.
void CCalibrationDlg::closeButtonPressed() { exitModalState (1); }
bool CCalibrationDlg::escapeKeyPressed()   { exitModalState (1); return true; }

//==============================================================================
float CCalibrationDlg::getChannelVoltage()
{
    const auto* source = findSource();
    return source != nullptr && source->isGainReporter()
        ? source->getChannelSensitivity (box ("CboCh").getText()) : 0.0f;
}

float CCalibrationDlg::getChannelGain()
{
    const auto* source = findSource();
    return source != nullptr && source->isGainReporter()
        ? source->getReportedGain (box ("CboCh").getText()) : 0.0f;
}

float CCalibrationDlg::getMeasuredLevel() { return currentLevel.load(); }

bool CCalibrationDlg::hasFactoryCalibration()
{
    const auto* source = findSource();
    return source != nullptr && source->isCalibratedDevice();
}

// An offset of 0 can also be a real value, so hasFactoryCalibration is what tells whether there is
// one.
float CCalibrationDlg::getFactoryCalibration()
{
    const auto* source = findSource();
    return source != nullptr && source->isCalibratedDevice() ? source->getFactoryCalibrationOffset() : 0.0f;
}

//==============================================================================
void showCalibrationDialog (ISPLEngine* engine, const juce::String& sourceName, const juce::String& channelName,
                            std::function<void (int)> onClosed)
{
    auto* dialog = new CCalibrationDlg (engine, sourceName, channelName);
    dialog->centreWithSize (dialog->getWidth(), dialog->getHeight());
    dialog->setVisible (true);
    // Returns while the dialog is open. The dialog is deleted once dismissed, and onClosed may be
    // empty.
    dialog->enterModalState (true, juce::ModalCallbackFunction::create ([onClosed] (int result)
    {
        if (onClosed)
            onClosed (result);
    }), true);
}
