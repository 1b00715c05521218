/*
 * Builds a form for creating a measurement, checks what was entered and passes the result to a
 * listener. The kind decides the controls: 0 and 1 choose devices and channels, 2 and 3 choose
 * members to average. Controls are found by name in the current content, since the form is thrown
 * away and rebuilt after an acceptance. accept fills answers, may wait for a device warning, and
 * finishAccept then tells the listener. The last devices and channels live in file-level strings,
 * shared by successive dialogs, and updateChannelLists depends on them.
 */
#include "ui/configurator/CNewMeasDlg.h"

#include "app/ConfigStore.h"
#include "app/Localiser.h"
#include "app/VantorConstants.h"
#include "data/CDataMgr.h"
#include "data/CMeasurementLive.h"
#include "data/MeasurementGroup.h"
#include "data/SourceRecord.h"
#include "ui/widgets/ComboBoxEx.h"
#include "ui/configurator/MeasurementCreator.h"
#include "ui/configurator/MeasurementNameComboBox.h"
#include "ui/widgets/BubbleMessage.h"
#include "ui/widgets/ComponentLookup.h"
#include "ui/widgets/FileNameFilter.h"

namespace
{
constexpr int bubbleMs = 5000;

// The last choices of any dialog, for the next one; kept for the run only.
juce::String lastMeasurementDevice, lastReferenceDevice, lastMeasurementChannel, lastReferenceChannel;

// Kinds 2 and 3 share a title but average different measurements; an unknown kind gets a general
// title and a form with only a name.
juce::String titleOf (int kind)
{
    switch (kind)
    {
        case 0:  return "New Spectrum Measurement";
        case 1:  return "New TF Measurement";
        case 2:
        case 3:  return "New Measurement Average";
        default: return "Create Measurement";
    }
}

/** Selects the item whose text equals the text ignoring case, else the first item. */
void selectIgnoringCase (juce::ComboBox* box, const juce::String& text)
{
    if (box == nullptr)
        return;
    for (int i = 0; i < box->getNumItems(); ++i)
        if (box->getItemText (i).equalsIgnoreCase (text))
            return box->setSelectedItemIndex (i, juce::dontSendNotification);
    // Also reached on the first use, when the remembered text is still empty. No message is sent,
    // so comboBoxChanged does not run and the caller must update the remembered choice itself
    // where that matters.
    box->setSelectedItemIndex (0, juce::dontSendNotification);
}

/** The live measurements of the tab (kinds 0 and 1). */
template <typename Action>
void forEachLiveMember (const juce::String& tabName, Action&& action)
{
    const auto* tab = CDataMgr::getInstance()->findGroup (tabName);
    if (tab == nullptr)
        return;
    const auto& members = tab->getMeasurementList();
    for (int i = 0; auto* member = members.getMeasurement (i); ++i)
        if (auto* live = dynamic_cast<CMeasurementLive*> (member))
            action (*live);
}
}

/** The form; it owns its controls, so a rebuild is a new content component. */
class CNewMeasDlg::Content : public juce::Component
{
public:
    template <typename Type>
    Type& add (std::unique_ptr<Type> control, juce::Rectangle<int> bounds)
    {
        // The reference is taken first, because release leaves the unique_ptr empty. The array
        // then owns the control, and the reference stays good until this content is deleted.
        auto& added = *control;
        added.setBounds (bounds);
        addAndMakeVisible (added);
        controls.add (control.release());
        return added;
    }

    juce::Label& label (const juce::String& name, const juce::String& text, juce::Rectangle<int> bounds, bool rightJustified)
    {
        auto& added = add (std::make_unique<juce::Label> (name, text), bounds);
        added.setJustificationType (rightJustified ? juce::Justification::centredRight : juce::Justification::centredLeft);
        // The option texts lie over their tick boxes: a click there belongs to the box.
        added.setInterceptsMouseClicks (false, false);
        return added;
    }

private:
    juce::OwnedArray<juce::Component> controls;
};

void CNewMeasDlg::forgetLastChoices()
{
    lastMeasurementDevice = lastReferenceDevice = lastMeasurementChannel = lastReferenceChannel = {};
}

CNewMeasDlg::CNewMeasDlg (int dialogKind, const juce::String& tab)
    : juce::DialogWindow ("Create Measurement",
                          juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId), true, true),
      kind (dialogKind),
      tabName (tab),
      modalComponentRaiser ([]
      {
          juce::ModalComponentManager::getInstance()->bringModalComponentsToFront (true);
      }),
      preparation ([this] { focusNameField(); })
{
    setUsingNativeTitleBar (false);
    setTitleBarHeight (22);
    setName (titleOf (kind));
    // Building here gives the window its final size before openNewMeasurementDialog centres it.
    buildContent();
}

CNewMeasDlg::~CNewMeasDlg()
{
    // A rebuild may still be waiting from finishAccept; it must not run on a dialog being
    // destroyed.
    cancelPendingUpdate();
    clearContent();
}

juce::Component* CNewMeasDlg::findControl (const juce::String& name) const
{
    // Null when the present form has no such control, which callers use to tell the forms apart.
    return findChildByName (getContentComponent(), name);
}

void CNewMeasDlg::clearContent()
{
    // contributors points into the content about to be deleted, so it is cleared first; the forms
    // without a list rely on finding null.
    contributors = nullptr;
    clearContentComponent();
}

void CNewMeasDlg::buildContent()
{
    // A rebuilt form starts from the same defaults as its tick boxes below: power averaging and
    // coherence weighting on.
    answers.averageAsPower = true;
    answers.coherenceWeighted = true;
    accepted = false;
    clearContent();

    auto content = std::make_unique<Content>();
    const int labelWidth = kind == 2 || kind == 3 ? 90 : 60;
    // Labels of 60 pixels put the fields at 75 and labels of 90 at 105; the fields are 200 wide.
    const int fieldX = labelWidth + 15;
    const auto fieldLabel = [&] (const juce::String& text, int y, const juce::String& name = "Lbl")
    {
        content->label (name, text, { 10, y, labelWidth, 20 }, true);
    };
    int focusOrder = 1;
    // Item ids start at 1, as 0 means no selection in a JUCE combo box. The focus order is raised
    // before use, so the first box gets 2 and the name field keeps 1.
    const auto combo = [&] (const juce::String& name, int y, const juce::StringArray& items) -> juce::ComboBox&
    {
        auto& box = content->add (std::make_unique<ComboBoxEx> (name), { fieldX, y, 200, 20 });
        box.addItemList (items, 1);
        box.setExplicitFocusOrder (++focusOrder);
        box.addListener (this);
        return box;
    };

    fieldLabel ("Name:", 10, kind == 2 || kind == 3 ? "Label" : "Lbl");
    int height = 35;
    if (kind == 0 || kind == 1)
    {
        auto& name = content->add (std::make_unique<MeasurementNameComboBox> (tabName, kind == 0 ? 1 : 2), { fieldX, 10, 200, 20 });
        name.setExplicitFocusOrder (1);
        name.addListener (this);
        name.onReturnKey = [safeThis = juce::WeakReference<CNewMeasDlg> (this)]
        {
            if (safeThis != nullptr)
                safeThis->accept();
        };

        bool multiDevice = false;
        ConfigStore::getInstance()->getBool ({ "SettingsResp" }, "MultiDevice", multiDevice, false);
        auto& manager = *CDataMgr::getInstance();
        auto devices = manager.getSourceNames();
        // Removing from the end leaves the indices still to be visited unchanged.
        if (kind == 1)
        {
            // A meter with no reference input cannot feed a transfer function; the generator's
            // loopback is a reference only where two devices may be mixed.
            for (int i = devices.size(); --i >= 0;)
                if (devices[i].contains ("10EaZy") || (! multiDevice && devices[i] == manager.getGeneratorSourceName()))
                    devices.remove (i);
        }

        // Only this form has CboDeviceRef. Without it the reference device is taken to be the
        // measurement device, in both readReferenceDevice and updateChannelLists.
        if (kind == 1 && multiDevice)
        {
            content->label ("Lbl", "Measurement Signal:", { fieldX, 40, 200, 20 }, false);
            fieldLabel ("Device:", 65);
            selectIgnoringCase (&combo ("CboDeviceMea", 65, devices), lastMeasurementDevice);
            fieldLabel ("Channel:", 90);
            combo ("CboChMea", 90, {});
            content->label ("Lbl", "Reference Signal:", { fieldX, 120, 200, 20 }, false);
            fieldLabel ("Device:", 145);
            selectIgnoringCase (&combo ("CboDeviceRef", 145, devices), lastReferenceDevice);
            fieldLabel ("Channel:", 170);
            combo ("CboChRef", 170, {});
            height = 195;
        }
        else
        {
            fieldLabel ("Device:", 35);
            selectIgnoringCase (&combo ("CboDeviceMea", 35, devices), lastMeasurementDevice);
            fieldLabel (kind == 0 ? "Ch:" : "Mea Ch:", 60);
            combo ("CboChMea", 60, {});
            height = 85;
            if (kind == 1)
            {
                fieldLabel ("Ref Ch:", 85);
                combo ("CboChRef", 85, {});
                height = 110;
            }
        }
    }
    else
    {
        auto& name = content->add (std::make_unique<juce::TextEditor> ("MeasName"), { fieldX, 10, 200, 20 });
        name.setFont (juce::Font (14.0f));
        name.setMultiLine (false, false);
        name.setExplicitFocusOrder (1);
        name.setInputFilter (new FileNameFilter (32), true);
        name.addListener (this);

        juce::StringArray candidates;
        const auto* tab = CDataMgr::getInstance()->findGroup (tabName);
        if (kind == 2 || kind == 3)
        {
            if (tab != nullptr)
            {
                // names[i] and getMeasurement (i) must describe the same member. kind - 2 picks
                // members of kind 0 for dialog kind 2 and of kind 1 for dialog kind 3, so the two
                // are not mixed in one list.
                const auto names = tab->getMeasurementNames();
                for (int i = 0; i < names.size(); ++i)
                    if (const auto* member = tab->getMeasurementList().getMeasurement (i); member != nullptr && member->getKind() == kind - 2)
                        candidates.add (names[i]);
            }
        }

        if (kind == 2)
        {
            content->label ("Label", "Average as:", { 10, 38, labelWidth, 20 }, true);
            const auto radio = [&] (const juce::String& name, const juce::String& text, int x, bool on)
            {
                auto& button = content->add (std::make_unique<juce::ToggleButton>(), { x, 35, 20, 20 });
                button.setName (name);
                // The shared group id makes the two exclude each other, so accept reads only
                // ChkPow.
                button.setRadioGroupId (1);
                button.setToggleState (on, juce::dontSendNotification);
                button.addListener (this);
                content->label ("Label", text, { button.getRight(), 38, labelWidth, 20 }, false);
            };
            radio ("ChkDB", "dB", fieldX, false);
            radio ("ChkPow", "Power", fieldX + 60, true);
            height = 87;
            if (tab != nullptr)
            {
                content->label ("Label", "Contributors:", { 10, 64, labelWidth, 20 }, true);
                contributors = &content->add (std::make_unique<ContributorsListBox> (candidates), { fieldX, 62, 200, 134 });
                // The list ends at 62 + 134 = 196, and 5 more make 201; without a tab there is no
                // list and 87 stays.
                height = 201;
            }
        }
        else if (kind == 3)
        {
            auto& weighted = content->add (std::make_unique<juce::ToggleButton>(), { fieldX, 35, 40, 30 });
            weighted.setName ("ChkCohWeighted");
            weighted.setToggleState (true, juce::dontSendNotification);
            weighted.addListener (this);
            // The text starts at 125, over the box that spans 105 to 145; the label lets clicks
            // there through to it.
            content->label ("Label", "Coherence Weighted", { fieldX + 20, 35 + 6, 130, 20 }, false);
            height = 95;
            if (tab != nullptr)
            {
                content->label ("Label", "Contributors:", { 10, 70, labelWidth, 20 }, true);
                contributors = &content->add (std::make_unique<ContributorsListBox> (candidates), { fieldX, 70, 200, 134 });
                height = 209;
            }
        }
        if (contributors != nullptr)
            contributors->setListener (this);
    }

    // For kinds 0 and 1 this is 75 + 210 = 285, with OK from 77 to 137 and Cancel from 147, a gap
    // of 10.
    const int width = fieldX + 210;
    content->setSize (width, height + 40);
    auto& ok = content->add (std::make_unique<juce::TextButton> ("OK"), { width / 2 - 65, height + 10, 60, 20 });
    ok.addShortcut (juce::KeyPress (juce::KeyPress::returnKey));
    auto& cancel = content->add (std::make_unique<juce::TextButton> ("Cancel"), { width / 2 + 5, height + 10, 60, 20 });
    for (auto* button : { &ok, &cancel })
        button->addListener (this);

    setContentOwned (content.release(), true);
    // findControl searches the window's content, so the lists can be filled only after the form
    // has been handed over.
    updateChannelLists();
}

void CNewMeasDlg::updateChannelLists()
{
    auto* measurementChannels = dynamic_cast<juce::ComboBox*> (findControl ("CboChMea"));
    auto* referenceChannels = dynamic_cast<juce::ComboBox*> (findControl ("CboChRef"));
    auto* measurementDevices = dynamic_cast<juce::ComboBox*> (findControl ("CboDeviceMea"));
    auto* referenceDevices = dynamic_cast<juce::ComboBox*> (findControl ("CboDeviceRef"));
    if (measurementChannels == nullptr || measurementDevices == nullptr)
        return;

    const auto measurementDevice = measurementDevices->getText();
    const auto referenceDevice = referenceDevices != nullptr ? referenceDevices->getText() : measurementDevice;
    auto& manager = *CDataMgr::getInstance();

    const auto fill = [&manager] (juce::ComboBox& box, const juce::String& device) -> juce::StringArray
    {
        // If clearing causes a change message, it arrives after the selection below, so
        // comboBoxChanged remembers the channel that ends up shown.
        box.clear (juce::sendNotificationAsync);
        const auto names = manager.getSourceChannelNames (device);
        const auto* source = manager.findSourceByName (device);
        // Ignored channels keep their place in the ids, so an id is always the channel's index + 1.
        for (int i = 0; i < names.size(); ++i)
            if (source == nullptr || ! source->isChannelIgnored (names[i]))
                box.addItem (names[i], i + 1);
        // The full list goes back, ignored channels included. With B ignored in A, B, C the box
        // holds ids 1 and 3, and indexOf for C gives 2, so 2 + 1 finds it.
        return names;
    };

    const auto measurementNames = fill (*measurementChannels, measurementDevice);
    const auto remembered = measurementNames.indexOf (lastMeasurementChannel);
    measurementChannels->setSelectedId (remembered >= 0 ? remembered + 1 : 1, juce::dontSendNotification);

    if (referenceChannels != nullptr)
    {
        const auto referenceNames = fill (*referenceChannels, referenceDevice);
        const auto rememberedReference = referenceNames.indexOf (lastReferenceChannel);
        // A remembered channel goes first. Otherwise, on one device with two channels the
        // reference starts at 2 while the measurement falls back to 1, so a new transfer function
        // begins with two different inputs. On another device, or with a single channel, it is 1.
        const int id = rememberedReference >= 0 ? rememberedReference + 1
                       : (referenceDevice == measurementDevice && referenceNames.size() >= 2 ? 2 : 1);
        referenceChannels->setSelectedId (id, juce::dontSendNotification);
    }
}

juce::String CNewMeasDlg::readText (const juce::String& name) const
{
    // A name still being typed counts (Ctrl+Shift+Return, or "OK", while the editor is open).
    if (auto* nameBox = dynamic_cast<MeasurementNameComboBox*> (findControl (name)))
        return nameBox->getTypedText();
    if (auto* box = dynamic_cast<juce::ComboBox*> (findControl (name)))
        return box->getText();
    if (auto* editor = dynamic_cast<juce::TextEditor*> (findControl (name)))
        return editor->getText();
    return {};
}

juce::String CNewMeasDlg::readNameField() const        { return readText ("MeasName").trim(); }
juce::String CNewMeasDlg::readMeasurementDevice() const { return readText ("CboDeviceMea"); }
juce::String CNewMeasDlg::readMeasurementChannel() const { return readText ("CboChMea"); }
juce::String CNewMeasDlg::readReferenceChannel() const  { return readText ("CboChRef"); }

juce::String CNewMeasDlg::readReferenceDevice() const
{
    return findControl ("CboDeviceRef") != nullptr ? readText ("CboDeviceRef") : readText ("CboDeviceMea");
}

void CNewMeasDlg::accept (bool keepOpen)
{
    // Each acceptance says for itself whether the dialog stays: an earlier Ctrl+Shift+Return
    // must not keep it open at the next Return or "OK".
    answers.keepOpen = keepOpen;
    // While the name box shows suggestions nothing is accepted, so Return cannot accept the form
    // in the middle of choosing a name.
    auto* nameCombo = dynamic_cast<MeasurementNameComboBox*> (findControl ("MeasName"));
    if (nameCombo != nullptr && nameCombo->isSuggestionListShowing() && ! nameCombo->getSuggestedNames().isEmpty())
        return;

    auto& manager = *CDataMgr::getInstance();
    const auto name = readNameField();
    // The name is checked before the other answers are read, so a refusal leaves them as they
    // were.
    if (! manager.isMeasurementNameFree (tabName, name))
    {
        if (auto* field = findControl ("MeasName"))
        {
            focusNameField();
            showBubbleMessage (*field, notUniqueText, bubbleMs);
        }
        return;
    }

    answers.measurementName = name;
    answers.measurementDevice = readMeasurementDevice();
    answers.referenceDevice = readReferenceDevice();
    answers.measurementChannel = readMeasurementChannel();
    answers.referenceChannel = readReferenceChannel();
    answers.existingColour = nameCombo != nullptr ? nameCombo->getSelectedColour() : juce::Colour();
    answers.contributors = contributors != nullptr ? contributors->getTickedNames() : juce::StringArray();
    if (kind == 2)
        if (auto* power = dynamic_cast<juce::Button*> (findControl ("ChkPow")))
            answers.averageAsPower = power->getToggleState();
    if (kind == 3)
        if (auto* weighted = dynamic_cast<juce::Button*> (findControl ("ChkCohWeighted")))
            answers.coherenceWeighted = weighted->getToggleState();

    // Two devices are allowed after a warning, whose closing calls finishAccept; this is why the
    // method returns here without it.
    if (kind == 1 && answers.referenceDevice != answers.measurementDevice)
    {
        accepted = true;
        showDeviceWarning (answers.referenceDevice == manager.getGeneratorSourceName() ? "Ref2GenWarning" : "MultiDeviceXferWarning");
        return;
    }
    // For a transfer function this is reached only when both devices are the same, so equal
    // channel names mean the same input. Channel 1 of two different devices has already left
    // above.
    if (kind == 1 && answers.measurementChannel == answers.referenceChannel)
    {
        Localiser::getInstance()->showAlertAsync ("XferUniqueInput");
        return;
    }
    finishAccept();
}

void CNewMeasDlg::showDeviceWarning (const juce::String& key)
{
    const auto text = Localiser::getInstance()->getText (key, Localiser::questionDefault);
    // The message box has one button and its result is ignored, so closing it in whatever way
    // continues the acceptance, provided the dialog still exists.
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, vantor::kProductTitle, text, "OK", nullptr,
                                            juce::ModalCallbackFunction::create ([safeThis = juce::WeakReference<CNewMeasDlg> (this)] (int)
                                            {
                                                if (safeThis != nullptr)
                                                    safeThis->finishAccept();
                                            }));
}

void CNewMeasDlg::finishAccept()
{
    accepted = true;
    // Without a listener the dialog closes itself; with one, closing is left to the listener,
    // which receives the dialog.
    if (listener == nullptr)
    {
        exitModalState (1);
        return;
    }
    listener->newMeasurementAccepted (*this);
    // The form is offered fresh once the event that accepted has been handled (its control
    // may be the one that called).
    triggerAsyncUpdate();
}

void CNewMeasDlg::handleAsyncUpdate()
{
    // A listener that closed the dialog has ended its modal state, and no new form is built. The
    // false counts the dialog as modal even under another modal component.
    if (! isCurrentlyModal (false))
        return;
    buildContent();
    preparation.startTimer (1);
}

void CNewMeasDlg::focusNameField()
{
    auto* field = findControl ("MeasName");
    if (field == nullptr)
        return;
    // A combo box takes text only through the editor inside it, which showEditor opens; a plain
    // editor just needs the focus.
    if (auto* box = dynamic_cast<juce::ComboBox*> (field))
        box->showEditor();
    else
        field->grabKeyboardFocus();
}

void CNewMeasDlg::visibilityChanged()
{
    juce::DialogWindow::visibilityChanged();
    if (isVisible())
        preparation.startTimer (1);
}

void CNewMeasDlg::focusGained (FocusChangeType cause)
{
    juce::DialogWindow::focusGained (cause);
    // The window itself took the focus (its peer was focused after the field asked): hand
    // it on to the name.
    if (hasKeyboardFocus (false))
        preparation.startTimer (1);
}

void CNewMeasDlg::nameComboChanged()
{
    auto* name = dynamic_cast<MeasurementNameComboBox*> (findControl ("MeasName"));
    if (name == nullptr)
        return;
    const juce::StringArray lockedNames { "CboDeviceMea", "CboChMea", "CboDeviceRef", "CboChRef" };
    // Id 0 means the text matches no item of the list, so the inputs are free to choose again.
    if (name->getSelectedId() == 0)
    {
        for (const auto& lockedName : lockedNames)
            if (auto* box = findControl (lockedName))
                box->setEnabled (true);
        return;
    }

    // A namesake shares the existing measurement's inputs.
    const auto apply = [this] (const juce::String& boxName, const juce::String& value)
    {
        // An empty value leaves the box as it is instead of falling back to the first item.
        if (value.isNotEmpty())
            selectIgnoringCase (dynamic_cast<juce::ComboBox*> (findControl (boxName)), value);
    };
    // Devices come first: updateChannelLists fills the channel boxes from the chosen devices, and
    // a channel set earlier would be lost in the refill.
    apply ("CboDeviceRef", name->getSelectedReferenceDevice());
    apply ("CboDeviceMea", name->getSelectedMeasurementDevice());
    // apply sends no change message, so the remembered choice is updated by hand.
    lastMeasurementDevice = readMeasurementDevice();
    // In the one-device form the box is absent; reading it would give an empty text and wipe the
    // remembered reference.
    if (findControl ("CboDeviceRef") != nullptr)
        lastReferenceDevice = readText ("CboDeviceRef");
    updateChannelLists();
    apply ("CboChRef", name->getSelectedReferenceChannel());
    apply ("CboChMea", name->getSelectedMeasurementChannel());
    lastMeasurementChannel = readMeasurementChannel();
    if (findControl ("CboChRef") != nullptr)
        lastReferenceChannel = readReferenceChannel();
    for (const auto& lockedName : lockedNames)
        if (auto* box = findControl (lockedName))
            box->setEnabled (false);
}

void CNewMeasDlg::comboBoxChanged (juce::ComboBox* comboBox)
{
    const auto name = comboBox->getName();
    if (name == "CboDeviceMea")
    {
        lastMeasurementDevice = comboBox->getText();
        // Refilling looks for the remembered channel name on the new device, so Input 2 stays
        // chosen when both devices have one.
        updateChannelLists();
    }
    else if (name == "CboDeviceRef")
    {
        lastReferenceDevice = comboBox->getText();
        updateChannelLists();
    }
    else if (name == "CboChMea")
        lastMeasurementChannel = comboBox->getText();
    else if (name == "CboChRef")
        lastReferenceChannel = comboBox->getText();
    else if (name == "MeasName")
        nameComboChanged();
}

void CNewMeasDlg::buttonClicked (juce::Button* button)
{
    if (button->getName() == "OK")
        accept();
    else if (button->getName() == "Cancel")
        closeButtonPressed();
}

void CNewMeasDlg::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    if (editor.getName() == "MeasName")
        accept();
}

void CNewMeasDlg::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    // The editor keeps Escape from the window: it closes the dialog from there too.
    closeButtonPressed();
}

void CNewMeasDlg::closeButtonPressed()
{
    // accept sets this before the device warning is answered, so leaving has to take it back.
    accepted = false;
    exitModalState (1);
}

bool CNewMeasDlg::keyPressed (const juce::KeyPress& key)
{
    // This comes before the typing test and the base class; the argument makes keepOpen true for
    // this acceptance only.
    if (key.getKeyCode() == juce::KeyPress::returnKey && key.getModifiers().isShiftDown() && key.getModifiers().isCtrlDown())
    {
        accept (true);
        return false;
    }
    if (typeIntoNameField (key))
        return true;
    return juce::DialogWindow::keyPressed (key);
}

bool CNewMeasDlg::typeIntoNameField (const juce::KeyPress& key)
{
    // A name typed right after the dialog opened reaches the window before its field has taken
    // the focus: its characters belong to the name, not to nothing. Keys a control of the form
    // passed on stay theirs.
    const auto character = key.getTextCharacter();
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    // Codes below the space, such as Return, Tab and Escape, and 127 are no printable text, and
    // Ctrl or Alt marks a command; these go on to the window.
    if (character < ' ' || character == 127 || key.getModifiers().isCtrlDown() || key.getModifiers().isAltDown()
        || (focused != nullptr && focused != this && isParentOf (focused)))
        return false;
    auto* field = findControl ("MeasName");
    if (field == nullptr)
        return false;
    // For a combo box this opens the editor that the loop below looks for, so it has to come
    // first.
    focusNameField();
    // A combo box edits its text in its label's editor.
    auto* editor = dynamic_cast<juce::TextEditor*> (field);
    for (auto* child : field->getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && editor == nullptr)
            editor = label->getCurrentTextEditor();
    if (editor == nullptr)
        return false;
    editor->grabKeyboardFocus();
    // The key press has already gone to the window, so its character is put in by hand; returning
    // true stops it from being handled again.
    editor->insertTextAtCaret (juce::String::charToString (character));
    return true;
}

void CNewMeasDlg::enableContributorRows (int onlyFftSize)
{
    if (contributors == nullptr)
        return;
    forEachLiveMember (tabName, [this, onlyFftSize] (CMeasurementLive& live)
    {
        // A size of 0 lifts the limit. With 4096, live members of that size stay enabled and one
        // of 8192 is disabled.
        contributors->setRowEnabled (live.getName(), onlyFftSize == 0 || live.getFFTSize() == onlyFftSize);
    });
}

void CNewMeasDlg::contributorTicked (const juce::String& name)
{
    const auto ticked = contributors != nullptr ? contributors->getTickedNames() : juce::StringArray();
    // With more than one tick the rows are already limited by the first, so only that one sets the
    // size.
    if (ticked.size() != 1)
        return;
    // Only measurements of one FFT size can be averaged together.
    const auto* tab = CDataMgr::getInstance()->findGroup (tabName);
    const auto* live = tab != nullptr ? dynamic_cast<const CMeasurementLive*> (tab->findMeasurementByName (name)) : nullptr;
    if (live != nullptr)
        enableContributorRows (live->getFFTSize());
}

void CNewMeasDlg::contributorUnticked (const juce::String&)
{
    // The limit stays until the last tick is removed, even if the one that set it goes earlier.
    if (contributors != nullptr && contributors->getTickedNames().isEmpty())
        enableContributorRows (0);
}

CNewMeasDlg* openNewMeasurementDialog (int kind, CNewMeasDlg::Listener* listener,
                                       juce::ModalComponentManager::Callback* callback, const juce::String& tabName)
{
    auto* dialog = new CNewMeasDlg (kind, tabName);
    dialog->setListener (listener);
    // A listener that is itself a component has the dialog centred on its window; null fails the
    // cast and takes the other branch.
    if (auto* owner = dynamic_cast<juce::Component*> (listener))
        dialog->centreAroundComponent (owner->getTopLevelComponent(), dialog->getWidth(), dialog->getHeight());
    else
        dialog->centreWithSize (dialog->getWidth(), dialog->getHeight());
    dialog->setVisible (true);
    dialog->enterModalState (true, callback, true);
    return dialog;
}

void showNewMeasurementDialog (int kind, MeasurementHandler* handler, const juce::String& tabName)
{
    // One handler serves as listener and as modal callback. JUCE deletes modal callbacks after
    // use, so it must be allocated with new and not owned elsewhere.
    openNewMeasurementDialog (kind, handler, handler, tabName);
}
