/*
 * Turns the general settings into controls and, on apply, back into stored keys, commands and
 * model properties. The controls are made on the first resize and later found by name, so the
 * names given in buildControls must match those used by the listeners and by apply. Speed and
 * temperature are two views of one value: an edit of one silently rewrites the other, and only the
 * temperature is stored, together with its unit. The two application-model switches bypass apply
 * and write on the click. Beside all this, a nested listener keeps meter windows from covering the
 * dialog for as long as the page lives.
 */
#include "ui/options/COptionsGeneral.h"

#include "app/ConfigKeys.h"
#include "app/ConfigStore.h"
#include "app/IAppModel.h"
#include "dsp/NumericHelpers.h"
#include "commands/CCommandCursor.h"
#include "commands/CCommandGraphView.h"
#include "commands/CommandManager.h"
#include "ui/widgets/ComponentLookup.h"
#include "ui/widgets/IGraphModel.h"

namespace
{
namespace Global = ConfigKeys::Global;
namespace Delay = ConfigKeys::DelaySettings;

constexpr float defaultTemperature = 68.0f;   // degrees in the unit of "SpeedOfSoundMetric"
constexpr float feetPerMetre = 3.281f;

// Given as a code point, so the text does not depend on the encoding of the source file.
const juce::juce_wchar degreeSign = 0x00b0;

juce::String oneDecimal (float value) { return juce::String (value, 1); }

// A missing editor, an empty text and a text without a leading number all read as 0.
float readFloat (juce::TextEditor* editor)
{
    return editor != nullptr ? editor->getText().trim().getFloatValue() : 0.0f;
}

bool storedFlag (const juce::String& section, const juce::String& key, bool defaultValue)
{
    // Starts at the default, so the result is defined even if the call leaves the variable
    // untouched.
    bool value = defaultValue;
    ConfigStore::getInstance()->getBool ({ section }, key, value, defaultValue);
    return value;
}
}

juce::String COptionsGeneral::speedUnitText (bool metric)
{
    return metric ? "Meters/Sec @" : "Feet/Sec @";
}

juce::String COptionsGeneral::temperatureUnitText (bool metric)
{
    return juce::String::charToString (degreeSign) + (metric ? " Celsius" : " Fahrenheit");
}

// The suppressor starts here and not in buildControls, so it already works before the page is
// first shown. graphModel stays null when there is no application model, and the code below checks
// it before each use.
COptionsGeneral::COptionsGeneral (IAppModel* applicationModel, BroadbandMeter::IController* meterController)
    : appModel (applicationModel)
{
    setName ("OptionsGeneral");
    meterSuppressor = std::make_unique<MeterSuppressor> (*this, meterController);
    if (appModel != nullptr)
        appModel->getModel (graphModel);
}

COptionsGeneral::~COptionsGeneral()
{
    // The controls go first, then the suppressor gives the windows their state back.
    controls.clear();
    // The suppressor holds a reference to this page, so it is ended while the page is still whole.
    meterSuppressor.reset();
}

// Only the first call does anything; later size changes leave the layout as it is. The flag is
// cleared before building so that a nested call cannot build the controls twice.
void COptionsGeneral::resized()
{
    if (! notBuilt)
        return;
    notBuilt = false;
    buildControls();
}

void COptionsGeneral::buildControls()
{
    const int groupWidth = getWidth() - 20;

    // The array owns the component and the page only shows it, so clearing the array deletes the
    // controls.
    const auto add = [this] (juce::Component* component, juce::Rectangle<int> bounds) -> juce::Component*
    {
        controls.add (component);
        component->setBounds (bounds);
        addAndMakeVisible (component);
        return component;
    };
    const auto group = [&] (const juce::String& name, const juce::String& title, int y, int groupHeight)
    {
        add (new juce::GroupComponent (name, title), { 10, y, groupWidth, groupHeight });
    };
    const auto label = [&] (const juce::String& name, const juce::String& text, juce::Rectangle<int> bounds,
                            juce::Justification justification = juce::Justification::centredLeft)
    {
        auto* made = new juce::Label (name, text);
        made->setJustificationType (justification);
        add (made, bounds);
        return made;
    };
    // An attached label takes its position from the control and follows it, so the 0, 0 origin
    // given here is not where it ends up. The control must already have its bounds.
    const auto labelLeftOf = [&] (juce::Component& control, const juce::String& text, int labelWidth)
    {
        auto* made = label (text, text, { 0, 0, labelWidth, 20 }, juce::Justification::centredRight);
        made->attachToComponent (&control, true);
    };
    // The state is set without notification and before the listener is added, so building never
    // runs buttonClicked. The button has no parent yet at that point and cannot switch off others
    // of its radio group: callers must pass true for one button of a group at most.
    const auto toggle = [&] (const juce::String& name, juce::Rectangle<int> bounds, bool on, int radioGroup = 0)
    {
        auto* made = new juce::ToggleButton();
        made->setName (name);
        made->setRadioGroupId (radioGroup, juce::dontSendNotification);
        made->setToggleState (on, juce::dontSendNotification);
        made->addListener (this);
        add (made, bounds);
        return made;
    };
    // The character filter acts on what the user types, not on setText, so a computed temperature
    // below zero still shows its minus sign.
    const auto textEditor = [&] (const juce::String& name, juce::Rectangle<int> bounds, int maxLength, const juce::String& text)
    {
        auto* made = new juce::TextEditor (name);
        made->setInputRestrictions (maxLength, ".0123456789");
        made->setText (text, false);
        made->addListener (this);
        add (made, bounds);
        return made;
    };
    // Item ids equal the thickness they stand for, which lets apply use the selected id directly
    // as the value.
    const auto thicknessBox = [&] (const juce::String& name, int x, int selectedId)
    {
        auto* made = new juce::ComboBox (name);
        for (int id = 1; id <= 5; ++id)
            made->addItem (juce::String (id), id);
        made->setSelectedId (selectedId, juce::dontSendNotification);
        add (made, { x, 30, 60, 20 });
        return made;
    };

    // Line thickness
    group ("Group", "Line Thickness", 10, 55);
    // The cast drops fractions, so a thickness of 2.5 selects "2". Without a graph model the boxes
    // show 2 and 1, and apply then ignores them.
    const int foreground = graphModel != nullptr ? (int) graphModel->getForegroundLineThickness() : 2;
    const int background = graphModel != nullptr ? (int) graphModel->getBackgroundLineThickness() : 1;
    labelLeftOf (*thicknessBox ("CboLineForeground", 155, foreground), "Foreground Trace:", 80);
    labelLeftOf (*thicknessBox ("CboLineBackground", 375, background), "Background Traces:", 80);

    // Frequency readout: both stored flags set counts as neither.
    bool wavelength = storedFlag (Global::section, Global::wavelength, false);
    bool noteId = storedFlag (Global::section, Global::noteId, false);
    if (wavelength && noteId)
        wavelength = noteId = false;
    group ("Group", "Cursor Frequency Readout", 74, 50);
    // At most one flag is still set here, so exactly one of the three radio buttons starts on.
    toggle ("RdoNone", { 60, 92, 20, 20 }, ! wavelength && ! noteId, 1);
    label ("Frequency", "Frequency", { 80, 95, 150, 20 });
    toggle ("RdoWaveLength", { 175, 92, 20, 20 }, wavelength, 1);
    label ("Frequency & Wavelength", "Frequency & Wavelength", { 195, 95, 150, 20 });
    toggle ("RdoNoteID", { 360, 92, 20, 20 }, noteId, 1);
    label ("Frequency & Note ID", "Frequency & Note ID", { 380, 95, 150, 20 });

    // Time readout
    const bool distance = storedFlag (Global::section, Global::distance, false);
    group ("Group", "Cursor Time Readout", 136, 50);
    toggle ("RdoTime", { 130, 154, 20, 20 }, ! distance, 2);
    label ("Milliseconds", "Milliseconds", { 150, 157, 150, 20 });
    toggle ("RdoTimeDistance", { 280, 154, 20, 20 }, distance, 2);
    label ("Milliseconds & Distance", "Milliseconds & Distance", { 300, 157, 150, 20 });

    // Cursor behaviour: the stored keys say that a cursor does NOT track.
    group ("Group", "Cursor Behavior", 198, 50);
    // Despite its name this is a toggle button, looked up again under that name in apply. The
    // defaults differ: with nothing stored the free cursor tracks the data and the locked one does
    // not.
    labelLeftOf (*toggle ("TxtFreeTrack", { 240, 213, 40, 30 }, ! storedFlag (Global::section, Global::freeCursor, false)),
                 "Free Cursor Tracks Data:", 150);
    labelLeftOf (*toggle ("TxtLockedTrack", { 450, 213, 40, 30 }, ! storedFlag (Global::section, Global::freeLocked, true)),
                 "Locked Cursor Tracks Data:", 150);

    // Speed of sound, entered as a temperature in the unit of "ChkMetric".
    const bool metric = storedFlag (Delay::section, Delay::speedOfSoundMetric, false);
    float temperature = defaultTemperature;
    ConfigStore::getInstance()->getFloat ({ Delay::section }, Delay::speedOfSoundTemperature, temperature, defaultTemperature);
    group ("Group", "Speed of Sound", 257, 55);
    label ("Use Meters/Celsius:", "Use Meters/Celsius:", { 58, 277, 120, 20 });
    toggle ("ChkMetric", { 178, 271, 40, 30 }, metric);
    // The speed is computed from the stored temperature each time the page is built; it has no key
    // of its own.
    textEditor ("TxtDistance", { 218, 277, 60, 20 }, 7, oneDecimal (speedOfSound (metric, temperature)));
    label ("LblDistance", speedUnitText (metric), { 278, 277, 150, 20 });
    textEditor ("TxtTemperature", { 368, 277, 60, 20 }, 5, oneDecimal (temperature));
    label ("LblTemperature", temperatureUnitText (metric), { 428, 277, 150, 20 });

    // International
    bool comma = false;
    if (appModel != nullptr)
        appModel->getBoolProperty (IAppModel::useCommaAsDecimalMark, comma);
    group ("Group", "International", 321, 50);
    label ("24 Hour Clock:", "24 Hour Clock:", { 58, 341, 90, 20 });
    toggle ("Chk24Hour", { 148, 335, 40, 30 }, storedFlag (Global::section, Global::clock24Hour, false));
    label ("use comma", "Use Comma as Decimal Mark in Logs:", { 188, 341, 215, 20 });
    toggle ("useCommaDecimalMark", { 403, 335, 40, 30 }, comma);

    // Trace movement needs the graph options model; without it the last group moves up.
    int behaviourY = 429;
    if (graphModel != nullptr)
    {
        // If the model leaves this var void, it converts to 0 and the editor shows a zero step.
        juce::var step;
        graphModel->getProperty (IGraphModel::dBIncrement, step);
        group ({}, "Trace Movement", 385, 55);
        labelLeftOf (*textEditor ("dBIncrementTextEditor", { 145, 405, 60, 20 }, 5, juce::String ((double) step)), "dB Increment: ", 60);
        behaviourY = 449;
    }

    group ({}, "Measurement Behavior", behaviourY, 50);
    // Without an application model the group stays empty, as there is nothing to write the switch
    // to.
    if (appModel != nullptr)
    {
        bool stop = false;
        appModel->getBoolProperty (IAppModel::stopRunningMeasurementsOnTabChange, stop);
        label ("stopMeasurements", "Stop Measurements on Tab Change:", { 58, behaviourY + 20, 200, 20 });
        toggle ("stopRunningMeasurements", { 258, behaviourY + 14, 40, 30 }, stop);
    }
}

// The cast also gives null when the name belongs to another kind of control, so callers test the
// result.
juce::TextEditor* COptionsGeneral::editor (const juce::String& name)
{
    return dynamic_cast<juce::TextEditor*> (findChildByName (this, name));
}

juce::Button* COptionsGeneral::button (const juce::String& name)
{
    return dynamic_cast<juce::Button*> (findChildByName (this, name));
}

// A button that does not exist counts as off. That is harmless for display but not for storing,
// which is why apply returns early on a page that was never built.
bool COptionsGeneral::isOn (const juce::String& buttonName)
{
    auto* found = button (buttonName);
    return found != nullptr && found->getToggleState();
}

bool COptionsGeneral::isMetric()
{
    return isOn ("ChkMetric");
}

void COptionsGeneral::setEditorText (const juce::String& name, float value)
{
    if (auto* found = editor (name))
        found->setText (oneDecimal (value), false);
}

// Reads one editor and rewrites the other in the current unit. It relies on setEditorText sending
// no change message: otherwise the two editors would trigger each other through
// textEditorTextChanged without end.
void COptionsGeneral::updateSpeedOfSound (bool fromTemperature)
{
    auto* speedEditor = editor ("TxtDistance");
    auto* temperatureEditor = editor ("TxtTemperature");
    if (speedEditor == nullptr || temperatureEditor == nullptr)
        return;

    const bool metric = isMetric();
    if (fromTemperature)
    {
        setEditorText ("TxtDistance", speedOfSound (metric, readFloat (temperatureEditor)));
        return;
    }
    const float speed = readFloat (speedEditor);
    // Solves speed = 331.4 + 0.61 * Celsius for the temperature, in metres per second. 1127.4 ft/s
    // is about 343.6 m/s, and (343.6 - 331.4) / 0.61 gives 20 degrees Celsius, shown as 68.0 in
    // Fahrenheit.
    const float celsius = ((metric ? speed : speed / feetPerMetre) - 331.4f) / 0.61f;
    setEditorText ("TxtTemperature", metric ? celsius : celsius * 9.0f / 5.0f + 32.0f);
}

// Runs on each edit, so the partner value follows while the user is still typing. The dB step
// editor also reports here and is passed over.
void COptionsGeneral::textEditorTextChanged (juce::TextEditor& changed)
{
    if (changed.getName() == "TxtDistance")
        updateSpeedOfSound (false);
    else if (changed.getName() == "TxtTemperature")
        updateSpeedOfSound (true);
}

// The button has already changed when this runs, so the state read here is the new one.
void COptionsGeneral::buttonClicked (juce::Button* clicked)
{
    const auto name = clicked->getName();
    const bool on = clicked->getToggleState();
    if (name == "ChkMetric")
    {
        if (auto* unit = dynamic_cast<juce::Label*> (findChildByName (this, "LblDistance")))
            unit->setText (speedUnitText (on), juce::dontSendNotification);
        if (auto* unit = dynamic_cast<juce::Label*> (findChildByName (this, "LblTemperature")))
            unit->setText (temperatureUnitText (on), juce::dontSendNotification);

        // The editors still hold values in the old unit. Both are read before either is written,
        // and each is converted by itself: switching to metric turns 68.0 into 36 * 5 / 9 = 20.0
        // and 1127.4 into 1127.4 / 3.281 = 343.6.
        const float temperature = readFloat (editor ("TxtTemperature"));
        const float speed = readFloat (editor ("TxtDistance"));
        setEditorText ("TxtTemperature", on ? (temperature - 32.0f) * 5.0f / 9.0f : temperature * 9.0f / 5.0f + 32.0f);
        setEditorText ("TxtDistance", on ? speed / feetPerMetre : speed * feetPerMetre);
    }
    else if (name == "stopRunningMeasurements" && appModel != nullptr)
    {
        // Written at once, not on apply, so closing the dialog without "OK" does not take this
        // change back. The same holds for the decimal mark below.
        appModel->setProperty (IAppModel::stopRunningMeasurementsOnTabChange, on);
    }
    else if (name == "useCommaDecimalMark" && appModel != nullptr)
    {
        appModel->setProperty (IAppModel::useCommaAsDecimalMark, on);
    }
}

bool COptionsGeneral::apply()
{
    // A page that was never shown has no controls, and isOn would report them all as off. Going on
    // would overwrite stored settings with those false values.
    if (notBuilt)
        return true;

    if (graphModel != nullptr)
    {
        if (auto* box = dynamic_cast<juce::ComboBox*> (findChildByName (this, "CboLineForeground")))
            graphModel->setForegroundLineThickness ((float) box->getSelectedId());
        if (auto* box = dynamic_cast<juce::ComboBox*> (findChildByName (this, "CboLineBackground")))
            graphModel->setBackgroundLineThickness ((float) box->getSelectedId());
    }

    // With "RdoNone" selected both detail flags are false, and the command then asks for the
    // frequency alone.
    CCommandGraphView readouts;
    readouts.frequencyReadout = true;
    readouts.showWavelength = isOn ("RdoWaveLength");
    readouts.showNoteId = isOn ("RdoNoteID");
    getCommandManager().execute (&readouts);
    // Clears the frequency fields before the command is used again, so the second run carries the
    // time readout only.
    readouts.reset();
    readouts.timeReadout = true;
    readouts.showDistance = isOn ("RdoTimeDistance");
    getCommandManager().execute (&readouts);

    for (const auto& [name, locked] : { std::pair<const char*, bool> { "TxtFreeTrack", false }, { "TxtLockedTrack", true } })
        if (auto* box = button (name))
        {
            // A fresh command for each box, so that it names only one of the two cursors. The
            // pair's flag picks which member is set, and the box gives the value.
            CCommandCursor tracking;
            (locked ? tracking.setLockedTracking : tracking.setFreeTracking) = true;
            tracking.tracks = box->getToggleState();
            getCommandManager().execute (&tracking);
        }

    // Brings the speed in line with the temperature once more, since the temperature is what gets
    // stored. The unit flag stored below tells how to read that number, so the two must be written
    // together.
    updateSpeedOfSound (true);
    auto* store = ConfigStore::getInstance();
    if (auto* temperature = editor ("TxtTemperature"))
        store->setFloat ({ Delay::section }, Delay::speedOfSoundTemperature, readFloat (temperature));
    store->setValue ({ Delay::section }, Delay::speedOfSoundMetric, isMetric() ? "1" : "0");
    store->setValue ({ Global::section }, Global::clock24Hour, isOn ("Chk24Hour") ? "1" : "0");

    if (graphModel != nullptr)
        if (auto* step = editor ("dBIncrementTextEditor"))
            graphModel->setProperty (IGraphModel::dBIncrement, (double) readFloat (step));

    // No edit on this page is refused, so the dialog may always leave it.
    return true;
}

COptionsGeneral::MeterSuppressor::MeterSuppressor (juce::Component& owner, BroadbandMeter::IController* controller)
    : page (owner), meterController (controller)
{
    if (meterController != nullptr)
        meterController->addListener (this);
}

// Listening ends before the windows get their state back; a notice about that restoring could
// otherwise arrive here and suspend them again.
COptionsGeneral::MeterSuppressor::~MeterSuppressor()
{
    if (meterController != nullptr)
        meterController->removeListener (this);
    suspender.restoreAll();
}

void COptionsGeneral::MeterSuppressor::alwaysOnTopChanged (juce::DocumentWindow* window)
{
    if (window == nullptr)
        return;
    // A window that is no longer on top is taken out of the suspender's entries, so the later
    // restore does not put it back on top.
    if (! window->isAlwaysOnTop())
    {
        suspender.removeEntriesForComponent (window);
        return;
    }
    suspender.suspendAll();
    // Losing the on-top state does not by itself lower a window, so it is moved behind the dialog
    // as well. A page that is not yet inside a window has no dialog to go behind.
    if (auto* dialog = page.findParentComponentOfClass<juce::TopLevelWindow>())
        window->toBehind (dialog);
}
