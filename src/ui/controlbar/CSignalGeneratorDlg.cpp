/*
 * Runs a modal dialog that configures and drives the shared signal generator engine. The kind,
 * output and level controls stay for the dialog's whole life, while the section between them is
 * rebuilt from the stored settings whenever the kind or the output changes. A change of kind or
 * output goes store first, then section, then apply: the apply methods read the controls by
 * component ID, build a generator and hand it to the engine through attach. Settings are written
 * as choices are made, so Cancel, Escape and the close button end the dialog without restoring
 * earlier ones.
 */
#include "ui/controlbar/CSignalGeneratorDlg.h"

#include "app/ConfigKeys.h"
#include "app/ConfigStore.h"
#include "app/Localiser.h"
#include "app/Numbers.h"
#include "audio/AudioFileInfo.h"
#include "audio/CSignalGeneratorFile.h"
#include "audio/CSignalGeneratorPinkNoise.h"
#include "audio/CSignalGeneratorPinkNoiseBanded.h"
#include "audio/CSignalGeneratorPinkNoiseSpeech.h"
#include "audio/CSignalGeneratorPinkSweep.h"
#include "audio/CSignalGeneratorPinkSync.h"
#include "audio/CSignalGeneratorSine.h"
#include "audio/SignalGeneratorEngine.h"
#include "data/CDataMgr.h"
#include "data/GeneratorDestinations.h"
#include "dsp/NumericHelpers.h"
#include "ui/widgets/BubbleMessage.h"
#include "ui/widgets/OpenFileChooser.h"

namespace
{
namespace Keys = ConfigKeys::SignalGenerator;

// Used only for random pink noise; the pseudorandom kinds take their length from the cycle list
// instead.
constexpr int randomBlockLength = 262144;
constexpr float sweepLeadIn = 0.25f;
constexpr double defaultLevelDb = -48.0;
// One pair serves twice: as the defaults of the two band spinners, and as the replacement when the
// chosen start is not below the stop.
constexpr float fallbackBandStart = 100.0f, fallbackBandStop = 1000.0f;
// These are lookup keys handed to the Localiser, not text shown as it stands.
const juce::String invalidAudioFileKey { "InvalidAudioFile" };
const juce::String invalidSweepKey { "InvalidSizePinkSweep" };

ConfigStore& store() { return *ConfigStore::getInstance(); }

// The value starts out as the fallback as well as passing it on, so the result is defined even if
// the store leaves the variable alone. The other two readers work the same way.
int readInt (const char* key, int fallback)
{
    int value = fallback;
    store().getInt ({ Keys::section }, key, value, fallback);
    return value;
}

double readDouble (const char* key, double fallback)
{
    double value = fallback;
    store().getDouble ({ Keys::section }, key, value, fallback);
    return value;
}

bool readBool (const char* key, bool fallback)
{
    bool value = fallback;
    store().getBool ({ Keys::section }, key, value, fallback);
    return value;
}

/** A level key read as whole dB; above 0 dB reads as the default. */
int readLevel (const char* key)
{
    // The cap keeps a stored value from setting a positive gain: a stored 3 reads as -48, while 0
    // and -12 pass unchanged.
    const int level = readInt (key, (int) defaultLevelDb);
    return level > 0 ? (int) defaultLevelDb : level;
}

void write (const char* key, const juce::String& text) { store().setValue ({ Keys::section }, key, text); }
// Flags are stored as the text "1" or "0".
void writeFlag (const char* key, bool flag)            { write (key, flag ? "1" : "0"); }

float toGain (double decibels)
{
    // The conversion works in place, on this function's own copy, so the caller's decibel value is
    // not changed.
    decibelsToAmplitude (&decibels);
    return (float) decibels;
}

/** A destination's enabled output channels: names and device channel indices. */
struct OutputChannels
{
    int destinationId = 0;
    juce::StringArray names;
    juce::Array<int> indices;
};

// Looks a destination up by name and copies out what the combos need. An unknown name returns
// false and leaves the result untouched. Channels are appended, so callers pass a freshly made
// OutputChannels.
bool findDestination (const juce::String& name, OutputChannels& out)
{
    auto& manager = *CDataMgr::getInstance();
    // Held until the return, because the record is a pointer into the manager's data. Names and
    // indices are copied, so nothing refers to the record afterwards.
    const juce::ScopedLock sl (manager.getLock());
    const auto* record = manager.findDestinationByName (name);
    if (record == nullptr)
        return false;
    out.destinationId = record->destinationId;
    for (int position = 0; position < record->channelIndices.size(); ++position)
        if (record->channelActive[position])
        {
            // The three channel arrays run in parallel by position, while the stored index is the
            // device's own channel number. With indices 0, 1, 2 and only the middle one inactive,
            // the result holds indices 0 and 2.
            out.names.add (record->channelNames[position]);
            out.indices.add (record->channelIndices[position]);
        }
    return true;
}

juce::String periodText (int samples)
{
    // Whole multiples of 1024 are shortened: 524288 becomes "512k" and 1048576 becomes "1024k",
    // while 512 stays "512". The division drops any remainder, which the powers of two listed here
    // do not have.
    return samples >= 1024 ? juce::String (samples / 1024) + "k" : juce::String (samples);
}
}

//==============================================================================
/** The dialog's content: it draws the separator above the output row and tells about
    clicks on the output choices while they are locked. */
class CSignalGeneratorDlg::Content : public juce::Component
{
public:
    void paint (juce::Graphics& g) override
    {
        // The line is placed relative to the device combo, so it follows that row if the row is
        // moved: with the combo at y 186 it is drawn at y 174. Nothing is drawn while the combo
        // does not exist.
        if (auto* device = findChildWithID ("CboDevice"))
        {
            g.setColour (findColour (juce::Label::textColourId).withAlpha (0.5f));
            g.fillRect (10, device->getY() - 12, getWidth() - 20, 2);
        }
    }

    void mouseDown (const juce::MouseEvent& event) override
    {
        // The three output combos register this component as a mouse listener, so their clicks
        // arrive here with the combo as event component. A click on the content itself is ignored,
        // and so is one on an enabled combo, which simply opens its list.
        auto* clicked = event.eventComponent;
        if (clicked != this && clicked != nullptr && ! clicked->isEnabled()
            && clicked->getComponentID().startsWith ("Cbo") && clicked->getComponentID() != "CboType")
            showBubbleMessage (*clicked, lockedOutputText, 5000);
    }
};

//==============================================================================
CSignalGeneratorDlg* CSignalGeneratorDlg::show (juce::Component* over)
{
    auto* dialog = new CSignalGeneratorDlg();
    dialog->centreAroundComponent (over, dialog->getWidth(), dialog->getHeight());
    dialog->setVisible (true);
    // The last argument makes the dialog delete itself when its modal state ends, so the pointer
    // returned here must not be used after that.
    dialog->enterModalState (true, nullptr, true);
    return dialog;
}

CSignalGeneratorDlg::CSignalGeneratorDlg()
    : juce::DialogWindow (title, juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId), true, true),
      content (std::make_unique<Content>())
{
    setUsingNativeTitleBar (false);
    content->setSize (contentWidth, contentHeight);
    // The window only refers to the content; the dialog's own smart pointer keeps ownership.
    setContentNonOwned (content.get(), true);
    setResizable (false, false);

    // The order matters: the device list needs its combo, the channel lists need the chosen
    // device, and the section needs the chosen kind. The output keys are written after that, so
    // the store holds the selections actually shown, including any that fell back to a first
    // entry.
    buildFixedControls();
    fillDevices();
    fillChannels();
    buildSection (currentKind());
    writeOutputKeys();
    updateOutputEnabling();
}

CSignalGeneratorDlg::~CSignalGeneratorDlg()
{
    // Detaches the content from the window before the members that own it are destroyed.
    clearContentComponent();
}

juce::Component* CSignalGeneratorDlg::findControl (const juce::String& id) const
{
    // Searches direct children only, which is enough because own adds every control straight to
    // the content.
    return content->findChildWithID (id);
}

// Closing and Escape give the same result as Cancel, 1; only OK ends with 0.
void CSignalGeneratorDlg::closeButtonPressed() { exitModalState (1); }
bool CSignalGeneratorDlg::escapeKeyPressed()   { exitModalState (1); return true; }

//==============================================================================
template <typename T>
T& CSignalGeneratorDlg::own (std::unique_ptr<T> component, bool inSection)
{
    // The reference is taken before the pointer moves into its list. The component itself stays
    // where it is on the heap, so the returned reference is valid for as long as the list keeps
    // it: until the next buildSection for section controls, for the dialog's life for fixed ones.
    auto& added = *component;
    content->addAndMakeVisible (added);
    (inSection ? sectionControls : fixedControls).push_back (std::move (component));
    return added;
}

void CSignalGeneratorDlg::addLabel (const juce::String& text, juce::Rectangle<int> bounds, bool inSection,
                                    juce::Justification justification)
{
    auto label = std::make_unique<juce::Label> (text, text);
    label->setJustificationType (justification);
    label->setBounds (bounds);
    own (std::move (label), inSection);
}

juce::Slider& CSignalGeneratorDlg::addSpinner (const juce::String& id, const juce::String& label, const juce::String& unit,
                                               juce::Rectangle<int> bounds, double low, double high, double step,
                                               double value, bool inSection)
{
    auto spinner = std::make_unique<juce::Slider> (juce::Slider::IncDecButtons, juce::Slider::TextBoxLeft);
    spinner->setName (id);
    spinner->setComponentID (id);
    spinner->setTextBoxStyle (juce::Slider::TextBoxLeft, false, 50, 20);
    spinner->setRange (low, high, step);
    // Set silently, and callers attach onValueChange only after this returns, so building a
    // spinner never applies a generator.
    spinner->setValue (value, juce::dontSendNotification);
    spinner->setBounds (bounds);
    // The caption goes to the left and leaves a gap of 2 pixels: a spinner at x 373 gets a label
    // from 298 to 371. The unit, if there is one, starts 2 pixels past the right edge.
    addLabel (label, { bounds.getX() - 75, bounds.getY(), 73, bounds.getHeight() }, inSection);
    if (unit.isNotEmpty())
        addLabel (unit, { bounds.getRight() + 2, bounds.getY(), 30, bounds.getHeight() }, inSection,
                  juce::Justification::centredLeft);
    return own (std::move (spinner), inSection);
}

juce::ComboBox& CSignalGeneratorDlg::addCombo (const juce::String& id, const juce::String& label,
                                               juce::Rectangle<int> bounds, bool inSection)
{
    auto combo = std::make_unique<juce::ComboBox> (id);
    combo->setComponentID (id);
    combo->setBounds (bounds);
    addLabel (label, { bounds.getX() - 55, bounds.getY(), 53, bounds.getHeight() }, inSection);
    return own (std::move (combo), inSection);
}

juce::ToggleButton& CSignalGeneratorDlg::addToggle (const juce::String& id, const juce::String& text,
                                                    juce::Rectangle<int> bounds, bool state)
{
    // Toggles exist only in the exchangeable section, so this takes no inSection argument, unlike
    // the other helpers.
    auto toggle = std::make_unique<juce::ToggleButton> (text);
    toggle->setName (id);
    toggle->setComponentID (id);
    toggle->setToggleState (state, juce::dontSendNotification);
    toggle->setBounds (bounds);
    return own (std::move (toggle), true);
}

double CSignalGeneratorDlg::sliderValue (const juce::String& id) const
{
    // A control that the current section does not have reads as 0 here, as false in toggleState
    // and as 0 in selectedId, so callers can ask for controls of another kind.
    auto* slider = control<juce::Slider> (id);
    return slider != nullptr ? slider->getValue() : 0.0;
}

bool CSignalGeneratorDlg::toggleState (const juce::String& id) const
{
    auto* button = control<juce::Button> (id);
    return button != nullptr && button->getToggleState();
}

int CSignalGeneratorDlg::selectedId (const juce::String& id) const
{
    // Zero means that nothing is selected or the combo does not exist, which is why list entries
    // use IDs from 1 upwards.
    auto* combo = control<juce::ComboBox> (id);
    return combo != nullptr ? combo->getSelectedId() : 0;
}

//==============================================================================
void CSignalGeneratorDlg::buildFixedControls()
{
    auto& type = addCombo ("CboType", "Signal:", { 60, 10, 100, 20 }, false);
    type.addItem ("Pink Noise", pinkNoiseKind);
    type.addItem ("Pink Sweep", sweepKind);
    type.addItem ("Sine", sineKind);
    type.addItem ("Dual Sine", dualSineKind);
    type.addItem ("File", fileKind);
    // A stored kind the list does not offer leaves it without a selection.
    type.setSelectedId (readInt (Keys::type, pinkNoiseKind), juce::dontSendNotification);
    // Attached after the stored kind is selected, so opening the dialog does not count as a change
    // of kind.
    type.onChange = [this] { typeChanged(); };

    auto on = std::make_unique<juce::TextButton> ("On");
    on->setComponentID ("On");
    // The button flips its state before onClick runs, so onToggled reads the state the user has
    // just asked for.
    on->setClickingTogglesState (true);
    on->setBounds (180, 10, 50, 19);
    // The engine may already be running when the dialog opens; the button starts from its state,
    // not from a stored setting.
    on->setToggleState (SignalGeneratorEngine::getInstance()->isRunning(), juce::dontSendNotification);
    on->onClick = [this] { onToggled(); };
    own (std::move (on), false);

    auto& level = addSpinner ("SpnLevel", "Level:", "dB", { 60, 50, 70, 20 }, -200.0, 0.0, 1.0, readLevel (Keys::level), false);
    level.onValueChange = [this] { levelChanged(); };

    auto& device = addCombo ("CboDevice", "Device:", { 60, 186, 130, 20 }, false);
    device.onChange = [this] { outputChanged (true); };
    auto& main = addCombo ("CboCh1", "Main:", { 235, 186, 105, 20 }, false);
    main.onChange = [this] { outputChanged (false); };
    auto& aux = addCombo ("CboCh2", "Aux:", { 385, 186, 105, 20 }, false);
    aux.onChange = [this] { outputChanged (false); };
    for (auto* combo : { &device, &main, &aux })
        combo->addMouseListener (content.get(), false);

    for (const auto* text : { "OK", "Cancel" })
    {
        auto button = std::make_unique<juce::TextButton> (text);
        button->setComponentID (text);
        button->setBounds (juce::String (text) == "OK" ? 385 : 440, 215, 50, 19);
        // OK may refuse to close when the current kind cannot be applied; Cancel always closes.
        button->onClick = juce::String (text) == "OK" ? std::function<void()> ([this] { okPressed(); })
                                                     : std::function<void()> ([this] { exitModalState (1); });
        own (std::move (button), false);
    }
}

void CSignalGeneratorDlg::fillDevices()
{
    auto* combo = control<juce::ComboBox> ("CboDevice");
    combo->clear (juce::dontSendNotification);
    for (const auto& name : GeneratorDestinations().getDestinationNames2())
    {
        OutputChannels destination;
        // The destination's ID doubles as the combo item ID, so the stored device number can be
        // selected directly and the list order does not matter.
        if (findDestination (name, destination))
            combo->addItem (name, destination.destinationId);
    }
    // Without destinations the combo stays empty and selectedId gives 0, which writeOutputKeys
    // does not store.
    if (combo->getNumItems() == 0)
        return;

    int stored = readInt (Keys::device, 0);
    // Zero is the reading for no stored device; the first listed one is taken then.
    if (stored == 0)
        stored = combo->getItemId (0);
    combo->setSelectedId (stored, juce::dontSendNotification);
    // A stored device that is no longer listed leaves no selection, so the first entry takes over.
    if (combo->getSelectedId() == 0)
        combo->setSelectedItemIndex (0, juce::dontSendNotification);
}

void CSignalGeneratorDlg::fillChannels()
{
    // Fills both channel lists for the chosen device and reselects the stored channels. Item IDs
    // are the device channel index plus an offset: 1 for Main, as ID 0 means no selection, and 2
    // for Aux, where ID 1 is taken by "None". Channel 3 is therefore ID 4 in Main and ID 5 in Aux.
    // writeOutputKeys and attach subtract the same offsets, so all three must change together.
    auto* main = control<juce::ComboBox> ("CboCh1");
    auto* aux = control<juce::ComboBox> ("CboCh2");
    main->clear (juce::dontSendNotification);
    aux->clear (juce::dontSendNotification);
    aux->addItem ("None", 1);

    OutputChannels destination;
    if (findDestination (control<juce::ComboBox> ("CboDevice")->getText(), destination))
        for (int i = 0; i < destination.names.size(); ++i)
        {
            main->addItem (destination.names[i], destination.indices[i] + 1);
            aux->addItem (destination.names[i], destination.indices[i] + 2);
        }

    // A negative stored channel is raised to 0. If the device does not offer the resulting
    // channel, its first enabled one is selected.
    main->setSelectedId (std::max (0, readInt (Keys::ch1, 0)) + 1, juce::dontSendNotification);
    if (main->getSelectedId() == 0 && main->getNumItems() > 0)
        main->setSelectedItemIndex (0, juce::dontSendNotification);
    // A stored -1 becomes ID 1, "None", which is also the choice when the stored channel is not
    // enabled on this device.
    aux->setSelectedId (readInt (Keys::ch2, -1) + 2, juce::dontSendNotification);
    if (aux->getSelectedId() == 0)
        aux->setSelectedId (1, juce::dontSendNotification);
}

void CSignalGeneratorDlg::writeOutputKeys()
{
    // Only a listed kind is stored: writing 0 would leave the next start nothing to build.
    if (const int kind = currentKind(); kind != 0)
        write (Keys::type, juce::String (kind));
    write (Keys::level, vantor::Numbers::formatFixed (sliderValue ("SpnLevel"), 2));
    if (const int device = selectedId ("CboDevice"); device != 0)
        write (Keys::device, juce::String (device));
    // Turns item IDs back into channel indices: Main ID 3 is channel 2, and Aux "None", ID 1,
    // becomes -1. An empty Main list gives -1 too.
    const int main = selectedId ("CboCh1") - 1;
    const int aux = selectedId ("CboCh2") - 2;
    write (Keys::ch1, juce::String (main));
    // Aux on the same channel as Main is stored as none: Main ID 3 and Aux ID 4 both mean channel
    // 2, so -1 is written.
    write (Keys::ch2, juce::String (aux == main ? -1 : aux));
}

//==============================================================================
void CSignalGeneratorDlg::buildSection (int kind)
{
    // Takes the old section off the content, destroys it and builds the one for the given kind; a
    // kind not listed leaves the section empty. Apart from the constructor, only callbacks of
    // fixed controls lead here. It must not be called from a section control's own callback, since
    // that control would be destroyed while its callback runs.
    for (auto& component : sectionControls)
        content->removeChildComponent (component.get());
    sectionControls.clear();

    switch (kind)
    {
        case pinkNoiseKind: buildPinkNoiseSection(); break;
        case sweepKind:     buildSweepSection(); break;
        case sineKind:      buildSineSection (false); break;
        case dualSineKind:  buildSineSection (true); break;
        case fileKind:      buildFileSection(); break;
        default:            break;
    }
}

void CSignalGeneratorDlg::buildPinkNoiseSection()
{
    const bool random = readBool (Keys::random, true);
    auto& randomButton = addToggle ("RdoRandom", {}, { 55, sectionTop, 20, 20 }, random);
    addLabel ("Random", { 75, sectionTop, 60, 20 }, true, juce::Justification::centredLeft);
    auto& pseudoButton = addToggle ("RdoPseudo", {}, { 140, sectionTop, 20, 20 }, ! random);
    addLabel ("Pseudorandom", { 160, sectionTop, 100, 20 }, true, juce::Justification::centredLeft);
    for (auto* radio : { &randomButton, &pseudoButton })
    {
        // The shared group lets only one of the two be on at a time; the silent form avoids a
        // callback while the section is being built.
        radio->setRadioGroupId (1, juce::dontSendNotification);
        radio->onClick = [this, radio] { pinkOptionClicked (radio); };
    }

    addLabel ("Period:", { 60, 112, 60, 18 }, true, juce::Justification::centredLeft);
    auto& cycles = addCombo ("CboCycles", "Cycle:", { 60, 130, 60, 20 }, true);
    // Fourteen entries, from 1024k down to 128, each using its sample count as item ID, so
    // selectedId returns the period directly.
    for (int samples = 1048576; samples >= 128; samples /= 2)
        cycles.addItem (periodText (samples), samples);
    cycles.setSelectedId (readInt (Keys::cycles, 524288), juce::dontSendNotification);
    cycles.onChange = [this] { applyPinkNoise(); };

    const bool speech = readBool (Keys::speechWeighted, false);
    // Stored flags may contradict each other, so they are resolved in a fixed order: speech first,
    // then band, then drop window. With speech and band both stored as on, only the speech box is
    // ticked.
    const bool banded = ! speech && readBool (Keys::banded, false);
    const bool dropWindow = ! speech && ! banded && readBool (Keys::dropIrWindow, false);
    auto& drop = addToggle ("ChkDropWindow", "Drop IR Data Window", { 140, 125, 160, 30 }, dropWindow);
    auto& speechButton = addToggle ("ChkSpeech", "Speech Weighted", { 310, 35, 150, 30 }, speech);
    auto& bandButton = addToggle ("ChkBanded", "Band Limited", { 310, 60, 150, 30 }, banded);
    for (auto* option : { &drop, &speechButton, &bandButton })
        option->onClick = [this, option] { pinkOptionClicked (option); };

    auto& start = addSpinner ("SpnBFreq1", "Start Freq:", "Hz", { 373, 95, 80, 20 }, 0.0, 24000.0, 0.1,
                              readDouble (Keys::startFreq, fallbackBandStart), true);
    start.onValueChange = [this] { bandChanged (true); };
    auto& stop = addSpinner ("SpnBFreq2", "Stop Freq:", "Hz", { 373, 130, 80, 20 }, 0.0, 24000.0, 0.1,
                             readDouble (Keys::stopFreq, fallbackBandStop), true);
    stop.onValueChange = [this] { bandChanged (false); };

    // Comes last because it looks up every control of this section without checking for null.
    updatePinkEnabling();
}

void CSignalGeneratorDlg::buildSweepSection()
{
    auto& size = addCombo ("CboSweepSize", "Cycle:", { 60, sectionTop, 60, 20 }, true);
    // Five entries, 512k down to 32k, again with the sample count as item ID.
    for (int samples = 524288; samples >= 32768; samples /= 2)
        size.addItem (periodText (samples), samples);
    size.setSelectedId (readInt (Keys::sweep, 65536), juce::dontSendNotification);
    size.onChange = [this] { applySweep(); };

    auto& triggered = addToggle ("ChkTriggered", "Triggered by impulse response", { 60, 120, 220, 30 },
                                 readBool (Keys::sweepIsTriggered, true));
    // The size can be chosen only while the sweep is not triggered. The click changes just this
    // enabling; the flag is written by applySweep.
    triggered.onClick = [this]
    {
        control<juce::ComboBox> ("CboSweepSize")->setEnabled (! toggleState ("ChkTriggered"));
    };
    size.setEnabled (! triggered.getToggleState());
}

void CSignalGeneratorDlg::buildSineSection (bool dual)
{
    // These lists and the default frequencies are indexed by tone - 1, while component IDs carry
    // the tone number itself, as in "SpnFreq2".
    const auto levelKeys = { Keys::level1, Keys::level2 };
    const auto freqKeys = { Keys::freq1, Keys::freq2 };
    const double defaultFrequencies[] { 500.0, 1000.0 };
    for (int tone = 1; tone <= (dual ? 2 : 1); ++tone)
    {
        // The second tone's row sits 40 pixels below the first.
        const int y = sectionTop + (tone - 1) * 40;
        const auto suffix = juce::String (tone);
        auto& level = addSpinner ("SpnLevel" + suffix, "Level " + suffix + ":", "dB", { 60, y, 70, 20 }, -200.0, 0.0, 1.0,
                                  readLevel (levelKeys.begin()[tone - 1]), true);
        level.onValueChange = [this, dual] { applySine (dual); };

        const auto label = dual ? "Freq " + suffix + ":" : juce::String ("Freq:");
        // Stored frequencies are brought into the range of the controls, so a stored 5 shows as 20
        // and both controls start from the same value.
        const double frequency = juce::jlimit (20.0, 24000.0, readDouble (freqKeys.begin()[tone - 1], defaultFrequencies[tone - 1]));
        auto& spinner = addSpinner ("SpnFreq" + suffix, label, "Hz", { 205, y, 80, 20 }, 20.0, 24000.0, 1.0, frequency, true);
        spinner.onValueChange = [this, tone] { frequencyMoved (tone, true); };

        auto slider = std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
        slider->setComponentID ("SldFreq" + suffix);
        slider->setName ("SldFreq" + suffix);
        slider->setRange (20.0, 24000.0);
        // Puts 1000 Hz in the middle of the travel, so the lower frequencies get half of the
        // slider instead of a sliver at its left end.
        slider->setSkewFactorFromMidPoint (1000.0);
        slider->setValue (frequency, juce::dontSendNotification);
        slider->setBounds (315, y - 5, 175, 30);
        slider->onValueChange = [this, tone] { frequencyMoved (tone, false); };
        own (std::move (slider), true);
    }
}

void CSignalGeneratorDlg::buildFileSection()
{
    auto& normalise = addToggle ("ChkNorm", "Normalize", { 60, 85, 120, 30 }, readBool (Keys::normalize, false));
    normalise.onClick = [this] { applyFile(); };

    auto editor = std::make_unique<juce::TextEditor> ("TxtFile");
    editor->setComponentID ("TxtFile");
    editor->setBounds (60, 115, 370, 20);
    juce::String path;
    store().getValue ({ Keys::section }, Keys::file, path, {});
    editor->setText (path, false);
    // Return and loss of focus only refresh the information line. The file is loaded by applyFile,
    // which runs from Browse, the Normalize box, On, OK and changes of kind or output.
    editor->onReturnKey = [this] { updateFileInformation(); };
    editor->onFocusLost = [this] { updateFileInformation(); };
    addLabel ("File:", { 5, 115, 53, 20 }, true);
    own (std::move (editor), true);

    auto browseButton = std::make_unique<juce::TextButton> ("Browse");
    browseButton->setComponentID ("Browse");
    browseButton->setBounds (440, 115, 50, 20);
    browseButton->onClick = [this] { browse(); };
    own (std::move (browseButton), true);

    auto information = std::make_unique<juce::Label> ("LblSR");
    information->setComponentID ("LblSR");
    information->setBounds (10, 140, 480, 20);
    own (std::move (information), true);
    // Called once both the path editor and the label exist, since it needs the two of them.
    updateFileInformation();
}

//==============================================================================
bool CSignalGeneratorDlg::applyCurrentKind()
{
    // The result tells onToggled and okPressed whether to go on: false means the kind was refused
    // or none is selected.
    switch (currentKind())
    {
        case pinkNoiseKind: return applyPinkNoise();
        case sweepKind:     return applySweep();
        case sineKind:      return applySine (false);
        case dualSineKind:  return applySine (true);
        case fileKind:      return applyFile();
        default:            return false;
    }
}

// Passes the generator, with its ownership, to the engine together with the chosen device and
// channels. The result is the engine's answer.
bool CSignalGeneratorDlg::attach (std::unique_ptr<ISignalGenerator> generator)
{
    juce::BigInteger channels;
    const int main = selectedId ("CboCh1") - 1;
    const int aux = selectedId ("CboCh2") - 2;
    // Channels form a bit set: Main ID 1 and Aux ID 4 give bits 0 and 2. The -1 of "None" is
    // skipped, and the same channel chosen twice sets a single bit.
    for (const int channel : { main, aux })
        if (channel >= 0)
            channels.setBit (channel);
    return SignalGeneratorEngine::getInstance()->setOutput (selectedId ("CboDevice"), channels, std::move (generator));
}

bool CSignalGeneratorDlg::applyPinkNoise()
{
    // Builds the noise the controls describe, stores its settings and hands it to the engine.
    // Random noise needs only the level and sample rate and returns early, so the stored period
    // and options of pseudorandom noise survive until that is chosen again.
    const float level = toGain (sliderValue ("SpnLevel"));
    const auto rate = (float) GeneratorDestinations().getSampleRate();
    if (toggleState ("RdoRandom"))
    {
        writeFlag (Keys::random, true);
        auto noise = std::make_unique<CSignalGeneratorPinkNoise>();
        noise->init (level, rate, randomBlockLength);
        attach (std::move (noise));
        return true;
    }

    writeFlag (Keys::random, false);
    const int cycles = selectedId ("CboCycles");
    write (Keys::cycles, juce::String (cycles));
    const bool banded = toggleState ("ChkBanded"), speech = toggleState ("ChkSpeech");
    // At most one of the three flags is stored as on, band before speech before drop window, the
    // same order in which the generator is chosen below.
    writeFlag (Keys::banded, banded);
    writeFlag (Keys::speechWeighted, ! banded && speech);
    writeFlag (Keys::dropIrWindow, ! banded && ! speech && toggleState ("ChkDropWindow"));

    if (banded)
    {
        auto start = (float) sliderValue ("SpnBFreq1"), stop = (float) sliderValue ("SpnBFreq2");
        // An empty band would play silence: fall back to the band the engine uses too.
        if (start >= stop)
        {
            start = fallbackBandStart;
            stop = fallbackBandStop;
        }
        write (Keys::startFreq, vantor::Numbers::formatSignificant (start));
        write (Keys::stopFreq, vantor::Numbers::formatSignificant (stop));
        auto noise = std::make_unique<CSignalGeneratorPinkNoiseBanded>();
        noise->init (level, rate, cycles, start, stop);
        attach (std::move (noise));
    }
    else if (speech)
    {
        auto noise = std::make_unique<CSignalGeneratorPinkNoiseSpeech>();
        noise->init (level, rate, cycles);
        attach (std::move (noise));
    }
    else
    {
        auto noise = std::make_unique<CSignalGeneratorPinkSync>();
        noise->init (level, rate, cycles);
        attach (std::move (noise));
    }
    return true;
}

bool CSignalGeneratorDlg::applySweep()
{
    // Both settings are stored before the sweep is built, so they are kept even when init refuses
    // the length.
    writeFlag (Keys::sweepIsTriggered, toggleState ("ChkTriggered"));
    const int length = selectedId ("CboSweepSize");
    write (Keys::sweep, juce::String (length));

    auto sweep = std::make_unique<CSignalGeneratorPinkSweep>();
    if (! sweep->init (sweepLeadIn, 0.0f, length, toGain (sliderValue ("SpnLevel")), GeneratorDestinations().getSampleRate()))
    {
        // A sweep that does not fit would play nothing: say so and keep what plays.
        Localiser::getInstance()->showAlertAsync (invalidSweepKey);
        return false;
    }
    attach (std::move (sweep));
    return true;
}

bool CSignalGeneratorDlg::applySine (bool dual)
{
    juce::Array<float> frequencies, levels;
    for (int tone = 1; tone <= (dual ? 2 : 1); ++tone)
    {
        // Each tone has its own level next to the overall one, which is set separately as the
        // generator's gain below.
        levels.add (toGain (sliderValue ("SpnLevel" + juce::String (tone))));
        // Cut to whole hertz, the same form in which the frequency is stored after attach.
        frequencies.add ((float) (int) sliderValue ("SpnFreq" + juce::String (tone)));
    }

    const int rate = GeneratorDestinations().getSampleRate();
    auto sine = std::make_unique<CSignalGeneratorSine>();
    sine->setTones (frequencies, levels);
    sine->init ((float) rate, rate);
    sine->setGain (toGain (sliderValue ("SpnLevel")));
    // The tone settings are stored only after the engine has accepted the output, so a refusal
    // leaves the earlier ones in place.
    if (! attach (std::move (sine)))
        return false;

    write (Keys::level1, vantor::Numbers::formatFixed (sliderValue ("SpnLevel1"), 2));
    write (Keys::freq1, juce::String ((int) sliderValue ("SpnFreq1")));
    if (dual)
    {
        // Written only for two tones; a single sine leaves the stored second tone as it was.
        write (Keys::level2, vantor::Numbers::formatFixed (sliderValue ("SpnLevel2"), 2));
        write (Keys::freq2, juce::String ((int) sliderValue ("SpnFreq2")));
    }
    return true;
}

bool CSignalGeneratorDlg::applyFile()
{
    // Loads the file named in the editor and hands it to the engine. The Normalize flag is stored
    // in any case, the path only after a successful load, so a mistyped name does not replace the
    // last good one.
    const bool normalise = toggleState ("ChkNorm");
    writeFlag (Keys::normalize, normalise);
    const auto path = control<juce::TextEditor> ("TxtFile")->getText().trim();

    // An empty path means no signal, not an error: the engine stops, On is released, and true lets
    // OK close the dialog.
    if (path.isEmpty())
    {
        if (auto* on = control<juce::Button> ("On"))
            on->setToggleState (false, juce::dontSendNotification);
        SignalGeneratorEngine::getInstance()->turnOff();
        return true;
    }

    auto file = std::make_unique<CSignalGeneratorFile>();
    // The checks run from left to right: the path must be absolute before a juce::File is made
    // from it, because that class expects absolute paths, and the file must exist before loading
    // is tried.
    if (! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile()
        || ! file->load (path, GeneratorDestinations().getSampleRate()))
    {
        Localiser::getInstance()->showAlertAsync (invalidAudioFileKey);
        return false;
    }

    file->setNormalize (normalise);
    file->setGain (toGain (sliderValue ("SpnLevel")));
    attach (std::move (file));
    write (Keys::file, path);
    return true;
}

//==============================================================================
void CSignalGeneratorDlg::onToggled()
{
    auto* on = control<juce::Button> ("On");
    auto* engine = SignalGeneratorEngine::getInstance();
    if (on->getToggleState())
    {
        // The button follows the engine: a refused start leaves it up, and so does a file
        // kind without a file, which releases it itself.
        const bool applied = applyCurrentKind();
        // The generator is attached before the engine is told to start, and turnOn is skipped when
        // applying failed or the empty file path has released the button.
        if (! applied || ! on->getToggleState() || ! engine->turnOn())
            on->setToggleState (false, juce::dontSendNotification);
    }
    else
    {
        engine->turnOff();
    }
    // Comes last because it reads the button's final state: after a refused start the output
    // choices stay open.
    updateOutputEnabling();
}

void CSignalGeneratorDlg::okPressed()
{
    // With On pressed the dialog closes at once, without building the generator again. Otherwise
    // the current kind has to apply first, and a failure keeps the dialog open so the choice can
    // be corrected.
    if (toggleState ("On") || applyCurrentKind())
        exitModalState (0);
}

void CSignalGeneratorDlg::typeChanged()
{
    // The new kind is stored first, then its controls are built from the store, and only then can
    // it be applied, since applying reads those controls.
    writeOutputKeys();
    buildSection (currentKind());
    applyCurrentKind();
}

void CSignalGeneratorDlg::outputChanged (bool deviceChanged)
{
    // The channel lists are refilled before anything is stored, so the keys receive channels the
    // new device has. The stored numbers are tried first, so a channel both devices offer stays
    // selected.
    if (deviceChanged)
        fillChannels();
    writeOutputKeys();
    buildSection (currentKind());
    applyCurrentKind();
}

void CSignalGeneratorDlg::levelChanged()
{
    // Only the gain is passed on; no new generator is built, unlike for the other controls.
    const double level = sliderValue ("SpnLevel");
    write (Keys::level, vantor::Numbers::formatFixed (level, 2));
    SignalGeneratorEngine::getInstance()->setLevel (toGain (level));
}

void CSignalGeneratorDlg::pinkOptionClicked (juce::Button* clicked)
{
    // The three pink options exclude each other.
    const juce::StringArray exclusive { "ChkDropWindow", "ChkSpeech", "ChkBanded" };
    // Only switching an option on clears the others, so all three may be off. The two radio
    // buttons also come through here but are not in the list, so they just update the enabling and
    // apply.
    if (exclusive.contains (clicked->getComponentID()) && clicked->getToggleState())
        for (const auto& id : exclusive)
            if (id != clicked->getComponentID())
                control<juce::Button> (id)->setToggleState (false, juce::dontSendNotification);
    updatePinkEnabling();
    applyPinkNoise();
}

void CSignalGeneratorDlg::bandChanged (bool startMoved)
{
    auto* start = control<juce::Slider> ("SpnBFreq1");
    auto* stop = control<juce::Slider> ("SpnBFreq2");
    // Keeps the band open by moving back the spinner that was touched: with the stop at 1000, a
    // start raised to 1000 becomes 999. At the ends of the range the spinner's limits win: with
    // the stop at 0, the start stays at 0 too, and applyPinkNoise then uses its fallback band.
    if (startMoved && start->getValue() >= stop->getValue())
        start->setValue (stop->getValue() - 1.0, juce::dontSendNotification);
    else if (! startMoved && stop->getValue() <= start->getValue())
        stop->setValue (start->getValue() + 1.0, juce::dontSendNotification);
    applyPinkNoise();
}

void CSignalGeneratorDlg::frequencyMoved (int tone, bool fromSpinner)
{
    auto* spinner = control<juce::Slider> ("SpnFreq" + juce::String (tone));
    auto* slider = control<juce::Slider> ("SldFreq" + juce::String (tone));
    // Each control updates its partner silently; with a notification the two would keep calling
    // this method.
    if (fromSpinner)
        slider->setValue (spinner->getValue(), juce::dontSendNotification);
    else
        spinner->setValue (slider->getValue(), juce::dontSendNotification);
    applySine (currentKind() == dualSineKind);
}

void CSignalGeneratorDlg::browse()
{
    const auto current = control<juce::TextEditor> ("TxtFile")->getText().trim();
    const auto start = juce::File::isAbsolutePath (current) ? juce::File (current)
                                                            : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // The chooser answers through a callback, by which time the dialog may have closed and deleted
    // itself; the weak reference then reads as null.
    juce::WeakReference<CSignalGeneratorDlg> self (this);
    OpenFileChooser::chooseFile ("Load File", start, "*.wav;*.aiff;*.aif", [self] (const juce::File& chosen)
    {
        // An empty file means that nothing was chosen, so the current path stays.
        if (self == nullptr || chosen == juce::File())
            return;
        // Looked up again instead of being captured, because the section may have been rebuilt
        // while the chooser was open.
        if (auto* editor = self->control<juce::TextEditor> ("TxtFile"))
        {
            editor->setText (chosen.getFullPathName(), false);
            // The text was set silently, so the information line has to be refreshed by hand
            // before the file is applied.
            self->updateFileInformation();
            self->applyFile();
        }
    });
}

void CSignalGeneratorDlg::updatePinkEnabling()
{
    // All options belong to pseudorandom noise. The period is also locked while the drop-window
    // option is on, and the band limits open only with the band option.
    const bool periodic = toggleState ("RdoPseudo");
    for (const auto* id : { "ChkDropWindow", "ChkBanded", "ChkSpeech" })
        control<juce::Component> (id)->setEnabled (periodic);
    control<juce::Component> ("CboCycles")->setEnabled (periodic && ! toggleState ("ChkDropWindow"));
    const bool band = periodic && toggleState ("ChkBanded");
    for (const auto* id : { "SpnBFreq1", "SpnBFreq2" })
        control<juce::Component> (id)->setEnabled (band);
}

void CSignalGeneratorDlg::updateOutputEnabling()
{
    // The output can be changed only while On is released.
    const bool up = ! toggleState ("On");
    for (const auto* id : { "CboDevice", "CboCh1", "CboCh2" })
        control<juce::Component> (id)->setEnabled (up);
}

void CSignalGeneratorDlg::updateFileInformation()
{
    auto* label = control<juce::Label> ("LblSR");
    // Both controls exist only in the file section; with any other kind there is nothing to
    // update.
    auto* editor = control<juce::TextEditor> ("TxtFile");
    if (label == nullptr || editor == nullptr)
        return;

    const auto path = editor->getText().trim();
    juce::String text;
    if (path.isNotEmpty())
    {
        AudioFileInfo information;
        const double rate = information.getSampleRate (path);
        const int bits = information.getBitsPerSample (path);
        const auto length = information.getLengthInSamples (path);
        // All three values must be positive, otherwise the line is left blank instead of showing
        // partial data. No alert appears here; applyFile reports a file it cannot use.
        if (rate > 0.0 && bits > 0 && length > 0)
            text = "Sample Rate: " + juce::String (juce::roundToInt (rate)) + "\t\t\tBit Depth: " + juce::String (bits)
                   + "\t\t\tSamples: " + juce::String (length);
    }
    label->setText (text, juce::dontSendNotification);
}
