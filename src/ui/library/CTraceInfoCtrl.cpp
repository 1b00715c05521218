/*
 * Fills a form from one trace and writes the user's edits back to it. The constructor lays out the
 * controls, then loads them from the trace object, while the read-only header comes mostly from
 * the record in the trace's file. Edits wait in the controls until "Apply" or "OK" runs apply(),
 * which moves them into the trace, has it save itself, tells the listener and, for a new
 * weighting, also sends a message through the hub. A colour picked but not yet applied lives only
 * in the colour button's background. With a null trace the form stays blank and apply() succeeds
 * without doing anything.
 */
#include "ui/library/CTraceInfoCtrl.h"

#include "app/CChangeMsg.h"
#include "app/ChangeMessageHub.h"
#include "app/ConfigStore.h"
#include "traces/CTraceFile.h"
#include "traces/CTraceInfo.h"
#include "traces/ITrace.h"
#include "traces/WeightingCurveLibrary.h"
#include "commands/CCommandSaveTrace.h"
#include "ui/widgets/BubbleMessage.h"
#include "ui/widgets/FileNameFilter.h"

namespace
{
// Indexed with juce::Time::getMonth(), which counts from 0 to 11, so January has to stay first.
const char* const monthAbbreviations[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };

// ARGB with the alpha byte first: opaque black and opaque mid grey.
constexpr juce::uint32 enabledText = 0xff000000, disabledText = 0xff808080;
constexpr int bubbleMilliseconds = 5000;

// Compares the whole value instead of testing bits: a kind of 10 (2 and 8 together) belongs to
// neither group.
bool isResponseKind (int kind) { return kind == 2 || kind == 8; }
bool isSpectrumKind (int kind) { return kind == 1 || kind == 4; }

/** "%.2f" with a dot in every locale. */
juce::String twoDecimals (float value) { return juce::String (value, 2); }

// Sets up a one-line editor that takes at most maximumLength characters.
void setUpLineEditor (juce::TextEditor& editor, int maximumLength, bool fileName)
{
    editor.setMultiLine (false);
    editor.setPopupMenuEnabled (false);
    editor.setSelectAllWhenFocused (true);
    // An editor has room for one input filter, and setInputRestrictions() installs its own, so
    // calling both would throw the file name filter away. The true hands the new filter to the
    // editor, which deletes it.
    if (fileName)
        editor.setInputFilter (new FileNameFilter (maximumLength), true);
    else
        editor.setInputRestrictions (maximumLength);
}
}

CTraceInfoCtrl::CTraceInfoCtrl (std::shared_ptr<ITrace> traceToShow)
    : trace (std::move (traceToShow))
{
    // The size comes first because the bounds below are computed from it: the name field is 340 -
    // 90 = 250 wide, and "OK" starts at y = 460 - 29 = 431.
    setSize (panelWidth, panelHeight);
    // Read once here. The layout below and apply() both rely on it, so a toggle that was not shown
    // is not applied either.
    isTransferFunction = trace != nullptr && isResponseKind (trace->getKind());

    header.setBounds (10, 10, 320, 190);
    header.setFont (juce::Font (15.0f));
    header.setReadOnly (true);
    header.setMultiLine (true, false);
    header.setCaretVisible (false);
    header.setPopupMenuEnabled (false);
    header.setScrollBarThickness (11);
    addAndMakeVisible (header);
    // Starts at the lower edge of the header (10 + 190). The rows then fall at 220, 250, 280, 310,
    // 340 and 370, with the toggle at 394, which leaves it clear of the "OK" row.
    int y = 200;

    y += 20;
    setUpLineEditor (nameEditor, 32, true);
    addLabelled ("Name:", nameEditor, { 80, y, getWidth() - 90, 20 });
    y += 30;
    setUpLineEditor (commentEditor, 128, false);
    addLabelled ("Comment:", commentEditor, { 80, y, getWidth() - 90, 20 });
    y += 30;
    colourButton.addListener (this);
    addLabelled ("Color:", colourButton, { 80, y, 20, 20 });
    y += 30;
    offsetEditor.setMultiLine (false);
    offsetEditor.setSelectAllWhenFocused (true);
    // Limits the characters and the length, not the form of the number. apply() reads the leading
    // number of what was typed, and an empty box counts as 0.
    offsetEditor.setInputRestrictions (6, ".-0123456789");
    addLabelled ("dB Offset:", offsetEditor, { 80, y, 90, 20 });
    y += 30;
    // Item ids start at 1 because a ComboBox keeps id 0 for "nothing selected".
    weightBox.addItemList (WeightingCurveLibrary::getInstance()->getNames (false), 1);
    addLabelled ("Weighting:", weightBox, { 80, y, 90, 20 });
    y += 30;
    plotSlider.setSliderStyle (juce::Slider::IncDecButtons);
    plotSlider.setRange (1.0, 2.0, 1.0);
    addLabelled ("Plot:", plotSlider, { 80, y, 90, 20 });
    // For other kinds the toggle never becomes a child of the sheet, so a search by component name
    // does not find it there.
    if (isTransferFunction)
    {
        invertToggle.setName ("ChkInvert");
        addLabelled ("Inverted:", invertToggle, { 80, y + 24, 90, 25 });
    }

    saveAsButton.setBounds (getWidth() - 100, 310, 90, 19);
    exportButton.setBounds (getWidth() - 100, 339, 90, 19);
    copyButton.setBounds (getWidth() - 100, 368, 90, 19);
    okButton.setBounds (getWidth() - 115, getHeight() - 29, 50, 19);
    applyButton.setBounds (okButton.getX() + 55, okButton.getY(), 50, 19);
    okButton.addShortcut (juce::KeyPress (juce::KeyPress::returnKey));
    for (auto* button : { &saveAsButton, &exportButton, &copyButton, &okButton, &applyButton })
    {
        button->setName (button->getButtonText());
        button->addListener (this);
        addAndMakeVisible (button);
    }

    // Done before the null check so that the button has a defined colour without a trace as well:
    // transparent black.
    setColourButton (trace != nullptr ? trace->getColour().toPixelARGB() : juce::Colour());
    if (trace == nullptr)
        return;

    // The record is read from disk, whereas the kind, the calibration offset and the fields below
    // come from the trace in memory. If the record cannot be read, the header stays empty and the
    // fields are still filled.
    CTraceInfo info;
    if (CTraceFile::readTraceFileInfo (juce::File (trace->getFilePath()), info))
        header.setText (makeHeaderText (info, trace->getKind(), trace->getCalibrationOffset()), juce::dontSendNotification);
    nameEditor.setText (trace->getName(), juce::dontSendNotification);
    commentEditor.setText (trace->getComment(), juce::dontSendNotification);
    offsetEditor.setText (juce::String (trace->getDbOffset(), 1), juce::dontSendNotification);
    const auto weighting = trace->getWeightingName().trim();
    // A name the library does not hold shows as "None".
    for (int i = 0; i < weightBox.getNumItems(); ++i)
        if (weightBox.getItemText (i) == WeightingCurveLibrary::noneName)
            weightBox.setSelectedItemIndex (i, juce::dontSendNotification);
    // Has to follow the loop above: a match replaces the "None" chosen there, and without a match
    // that choice stands.
    for (int i = 0; i < weightBox.getNumItems(); ++i)
        if (weightBox.getItemText (i) == weighting)
            weightBox.setSelectedItemIndex (i, juce::dontSendNotification);
    // The slider keeps values within 1 to 2, so a preferred plot of 0 shows as 1.
    plotSlider.setValue (trace->getPreferredPlot(), juce::dontSendNotification);
    invertToggle.setToggleState (trace->isInverted(), juce::dontSendNotification);
}

CTraceInfoCtrl::~CTraceInfoCtrl() = default;

// The attached label follows the control: it joins the control's parent and takes over its
// position and visibility, so it is not added or placed here. The attachment does not own the
// label; the labels array does.
void CTraceInfoCtrl::addLabelled (const juce::String& text, juce::Component& control, juce::Rectangle<int> bounds)
{
    auto* label = labels.add (new juce::Label ("Label", text));
    label->setFont (juce::Font (15.0f));
    label->setJustificationType (juce::Justification::centredRight);
    label->setSize (60, 20);
    label->attachToComponent (&control, true);
    control.setBounds (bounds);
    addAndMakeVisible (control);
}

juce::String CTraceInfoCtrl::formatCaptureTime (juce::int64 milliseconds)
{
    const juce::Time time (milliseconds);
    // Midnight and noon leave a remainder of 0 and have to read 12: hour 0 becomes 12 with "am",
    // hour 12 becomes 12 with "pm", and hour 15 becomes 3 with "pm".
    const int hour = time.getHours() % 12 == 0 ? 12 : time.getHours() % 12;
    return juce::String (time.getDayOfMonth()) + " " + monthAbbreviations[time.getMonth()] + " " + juce::String (time.getYear())
           + " " + juce::String (hour) + ":" + juce::String (time.getMinutes()).paddedLeft ('0', 2)
           + ":" + juce::String (time.getSeconds()).paddedLeft ('0', 2) + (time.getHours() < 12 ? "am" : "pm");
}

// Builds the text line by line. Each entry after the first brings its own leading line break, so
// an entry that is left out leaves no blank line behind.
juce::String CTraceInfoCtrl::makeHeaderText (const CTraceInfo& info, int kind, float calibrationOffset)
{
    juce::String text = "Captured: " + formatCaptureTime (info.captureTime);
    auto addIfSet = [&text] (const char* label, const juce::String& value)
    {
        if (value.isNotEmpty())
            text << label << value;
    };
    addIfSet ("\nGroup: ", info.groupName);
    addIfSet ("\nMeasurement: ", info.measurementName);
    addIfSet ("\nFFT: ", info.fftText);
    addIfSet ("\nAverage: ", info.averageText);
    addIfSet ("\nAverage Form: ", info.averageForm);
    addIfSet ("\nWindow: ", info.windowText);
    if (isResponseKind (kind))
        text << "\nDelay: " << twoDecimals (info.delay) << "\nMag Threshold: " << twoDecimals (info.magnitudeThreshold);
    if (isSpectrumKind (kind))
    {
        text << "\nCalibration Offset: " << twoDecimals (calibrationOffset);
        text << "\nPeak Hold Type: " << info.peakHoldType << "\nPeak Hold Seconds: " << juce::String (info.peakHoldMilliseconds / 1000)
             << "\nPeak Hold Averaged: " << (info.peakHoldAveraged ? "Yes" : "No");
    }
    if (isResponseKind (kind))
        text << "\nLIR: " << info.lirText << "\nLIR Average: " << info.lirAverageText;
    text << "\nSample Rate: " << juce::String (info.sampleRate) << "\nBit Depth: " << juce::String (info.bitDepth);
    // Ignores case, so "USB Audio" and "usb audio" count as one device and give a single "Device"
    // line. With two devices the first is labelled "Mea Device", and the response kinds add "Ref
    // Device". Two empty names are also equal and print nothing.
    const bool sameDevice = info.deviceName.equalsIgnoreCase (info.referenceDeviceName);
    if (info.deviceName.isNotEmpty())
        text << (sameDevice ? "\nDevice: " : "\nMea Device: ") << info.deviceName;
    addIfSet ("\nMea Ch: ", info.measurementChannel);
    if (isResponseKind (kind) && ! sameDevice)
        text << "\nRef Device: " << info.referenceDeviceName;
    if (isResponseKind (kind))
        addIfSet ("\nRef Ch: ", info.referenceChannel);
    addIfSet ("\nVersion: ", info.versionText);
    return text;
}

// Name, comment and colour are not touched here, so they can still be edited in a locked sheet.
void CTraceInfoCtrl::setEditable (bool editable)
{
    // The casts give the braced list one element type; the four pointers have different types.
    for (auto* control : { (juce::Component*) &plotSlider, (juce::Component*) &weightBox, (juce::Component*) &offsetEditor,
                           (juce::Component*) &invertToggle })
        control->setEnabled (editable);
    // Text already in a TextEditor keeps the colour it was inserted with, so it is recoloured
    // explicitly. The colour id on the next line covers text that is added later.
    offsetEditor.applyColourToAllText (juce::Colour (editable ? enabledText : disabledText));
    offsetEditor.setColour (juce::TextEditor::textColourId, juce::Colour (editable ? enabledText : disabledText));
}

juce::Colour CTraceInfoCtrl::traceColour() const
{
    return colourButton.findColour (juce::DrawableButton::backgroundColourId);
}

// Sets both ids because a DrawableButton paints its background with the "on" colour while it is
// toggled on.
void CTraceInfoCtrl::setColourButton (juce::Colour colour)
{
    colourButton.setColour (juce::DrawableButton::backgroundColourId, colour);
    colourButton.setColour (juce::DrawableButton::backgroundOnColourId, colour);
    colourButton.repaint();
}

// Treats the fields one after the other without leaving early, so a refused name only turns the
// result to false and the remaining fields are still handled.
bool CTraceInfoCtrl::apply()
{
    if (trace == nullptr)
        return true;
    bool changed = false, weightingChanged = false, result = true;

    const auto name = nameEditor.getText().trim();
    if (name != trace->getName())
    {
        // Without a validator any new name is accepted. A refused name stays in the editor, where
        // the user can correct it.
        if (nameValidator == nullptr || nameValidator->validate (nameEditor, name))
        {
            trace->setName (name);
            changed = true;
        }
        else
        {
            result = false;
        }
    }

    const auto comment = commentEditor.getText().trim();
    // An empty box means "keep the old comment", and the editor gets the trace's text back. Other
    // text is stored without a comparison and so counts as a change.
    if (comment.isNotEmpty())
    {
        trace->setComment (comment);
        changed = true;
    }
    else
    {
        commentEditor.setText (trace->getComment(), juce::sendNotification);
    }

    const auto offset = offsetEditor.getText().getFloatValue();
    if (offset != trace->getDbOffset())
    {
        trace->setDbOffset (offset);
        changed = true;
    }

    CColorF current = trace->getColour();
    // Compared in the packed form the button holds. A colour nobody picked came from this same
    // conversion, so it compares equal and the trace keeps its CColorF value as it is.
    if (traceColour().getARGB() != current.toPixelARGB().getARGB())
    {
        CColorF chosen;
        chosen.setFromColour (traceColour());
        trace->setColour (chosen);
        changed = true;
    }

    if (isTransferFunction && invertToggle.getToggleState() != trace->isInverted())
    {
        trace->setInverted (invertToggle.getToggleState());
        changed = true;
    }

    // A trace without a weighting may report an empty name while the box reads "None"; mapping one
    // to the other keeps that from counting as a change.
    auto weighting = trace->getWeightingName().trim();
    if (weighting.isEmpty())
        weighting = WeightingCurveLibrary::noneName;
    if (weightBox.getText() != weighting)
    {
        // A null curve stands for no weighting.
        trace->setWeighting (weightBox.getText() == WeightingCurveLibrary::noneName
                                 ? nullptr : WeightingCurveLibrary::getInstance()->findByName (weightBox.getText()));
        changed = weightingChanged = true;
    }

    const int plot = (int) plotSlider.getValue();
    if (plot != trace->getPreferredPlot())
    {
        trace->setPreferredPlot (juce::jmax (1, plot));
        changed = true;
    }

    // Runs even if nothing changed or the name was refused; only the notifications below depend on
    // the flags. The file is written before the listener hears of the change.
    trace->saveToFile (trace->getFilePath());
    if (changed && listener != nullptr)
        listener->traceNameChanged (trace);
    if (weightingChanged)
    {
        // Carries the trace's id, not the curve, so a receiver has to get the new weighting from
        // the trace.
        CChangeMsg message (CChangeMsg::kindAppearance);
        message.setValue ("Weighting", trace->getId());
        ChangeMessageHub::getInstance()->sendChangeMessage (message);
    }
    return result;
}

// Hands the trace object to the command, so edits still waiting in the controls are not part of
// what it saves.
void CTraceInfoCtrl::saveAs()
{
    if (trace == nullptr)
        return;
    // Put back at the end whatever the command's result, so that a path set while it runs cannot
    // redirect the writes of a later apply().
    const auto ownPath = trace->getFilePath();
    juce::String folder;
    if (auto* store = ConfigStore::getInstance())
        store->getValue ({ "Capture" }, "LastPath", folder, {});
    CCommandSaveTrace command;
    command.set (trace, true, false, trace->getName(), folder);
    // The folder is remembered as the next starting point only on success; otherwise the earlier
    // "LastPath" stays.
    if (command.execute())
        if (auto* store = ConfigStore::getInstance())
            store->setValue ({ "Capture" }, "LastPath", command.folder);
    trace->setFilePath (ownPath);
}

void CTraceInfoCtrl::buttonClicked (juce::Button* button)
{
    if (button == &applyButton)
    {
        apply();
    }
    else if (button == &okButton)
    {
        // A refused name keeps the dialog open. Outside a DialogWindow the edits are applied and
        // nothing is closed.
        if (apply())
            if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
                dialog->exitModalState (0);
    }
    else if (button == &colourButton)
    {
        // The picker starts from the trace's applied colour, not from one picked earlier and still
        // waiting. Its choice comes back through colourChosen().
        if (trace != nullptr)
            openColourPicker (this, 0, trace->getColour().toPixelARGB());
    }
    else if (button == &saveAsButton)
    {
        saveAs();
    }
    else if (button == &copyButton)
    {
        // The confirmation only when a copy was asked for.
        if (trace != nullptr && listener != nullptr)
        {
            listener->copyAsTextRequested (trace);
            showBubbleMessage (copyButton, "Trace data copied to clipboard.", bubbleMilliseconds);
        }
    }
    else if (button == &exportButton)
    {
        if (trace != nullptr && listener != nullptr)
            listener->exportRequested (trace);
    }
}

// Changes only the button; the trace gets the colour in apply().
void CTraceInfoCtrl::colourChosen (CColorSelectorDlg& dialog)
{
    setColourButton (dialog.getSelectedColour());
}
