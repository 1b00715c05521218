/*
 * Builds a small modal form, checks what was typed and passes a valid name and sensitivity to the
 * listener. The OK button and Return in a field both end in createMicrophone, which either refuses
 * with an alert or notifies the listener and then leaves the modal state. One-shot timers, one per
 * field, move the keyboard focus: the name's when the window reaches the desktop, and the matching
 * one after an alert closes.
 */
#include "ui/configurator/CNewMicDlg.h"

#include "app/Localiser.h"
#include "app/Numbers.h"
#include "traces/MicrophoneList.h"
#include "ui/widgets/FileNameFilter.h"

CNewMicDlg::CNewMicDlg (Listener* microphoneListener, float sensitivity)
    : juce::DialogWindow ("Create Microphone",
                          juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId), true, true),
      listener (microphoneListener)
{
    setUsingNativeTitleBar (false);
    setTitleBarHeight (22);
    content.setSize (345, 100);

    const auto place = [this] (juce::Label& label, juce::Rectangle<int> bounds)
    {
        label.setJustificationType (juce::Justification::centredRight);
        label.setBounds (bounds);
        content.addAndMakeVisible (label);
    };
    place (nameLabel, { 10, 10, 120, 20 });
    place (sensitivityLabel, { 10, 35, 120, 20 });

    const auto setUp = [this] (juce::TextEditor& editor, juce::Rectangle<int> bounds, int focusOrder)
    {
        editor.setFont (juce::Font (14.0f));
        editor.setMultiLine (false, false);
        editor.setPopupMenuEnabled (false);
        editor.setWantsKeyboardFocus (true);
        editor.setExplicitFocusOrder (focusOrder);
        editor.setBounds (bounds);
        editor.addListener (this);
        content.addAndMakeVisible (editor);
    };
    setUp (nameEditor, { 135, 10, 200, 20 }, 1);
    // The true hands the filter to the editor, which deletes it.
    nameEditor.setInputFilter (new FileNameFilter (32), true);
    setUp (sensitivityEditor, { 135, 35, 200, 20 }, 2);
    // At most six characters, digits and points only, so a minus sign cannot be typed: "123.4567"
    // is cut to "123.45".
    sensitivityEditor.setInputRestrictions (6, ".01234567890");
    sensitivityEditor.setText (vantor::Numbers::formatFixed (sensitivity, 2), false);

    okButton.setBounds (107, 70, 60, 20);
    // Covers Return while neither field has the focus; a focused field reports it through
    // textEditorReturnKeyPressed instead.
    okButton.addShortcut (juce::KeyPress (juce::KeyPress::returnKey));
    cancelButton.setBounds (177, 70, 60, 20);
    for (auto* button : { &okButton, &cancelButton })
    {
        button->setName (button->getButtonText());
        button->addListener (this);
        content.addAndMakeVisible (button);
    }

    // The content is a member, so the window must not delete it; the true makes the window size
    // itself around the 345 x 100 form.
    setContentNonOwned (&content, true);
}

CNewMicDlg::~CNewMicDlg()
{
    stopTimer (nameTimer);
    stopTimer (sensitivityTimer);
    // Detaches the content while it still exists, since members are destroyed before the base
    // window.
    clearContentComponent();
}

void CNewMicDlg::parentHierarchyChanged()
{
    juce::DialogWindow::parentHierarchyChanged();
    if (isOnDesktop())
        startTimer (nameTimer, 100);
}

void CNewMicDlg::timerCallback (int timerId)
{
    // These timers repeat until stopped; without this the focus would be pulled back every 100 ms.
    stopTimer (timerId);
    auto& editor = timerId == nameTimer ? nameEditor : sensitivityEditor;
    editor.grabKeyboardFocus();
    editor.setCaretPosition (editor.getTotalNumChars());
}

void CNewMicDlg::buttonClicked (juce::Button* button)
{
    if (button->getName().equalsIgnoreCase ("OK"))
        createMicrophone();
    else if (button->getName().equalsIgnoreCase ("Cancel"))
        exitModalState (1);
}

void CNewMicDlg::textEditorReturnKeyPressed (juce::TextEditor&)
{
    createMicrophone();
}

void CNewMicDlg::createMicrophone()
{
    // The list file gives names back trimmed: an untrimmed name would change at the next start.
    const auto name = nameEditor.getText().trim();
    const auto sensitivity = (float) vantor::Numbers::parseLeadingDouble (sensitivityEditor.getText());

    if (name.isEmpty() || MicrophoneList::getInstance()->contains (name))
        return refuse ("MicInvalidName", nameTimer);
    // Written as a negation so that NaN is refused along with zero and negatives.
    if (! (sensitivity > 0.0f))
        return refuse ("MicInvalidSensitivity", sensitivityTimer);

    if (listener != nullptr)
        listener->microphoneCreated (name, sensitivity);
    exitModalState (1);
}

void CNewMicDlg::refuse (const juce::String& alertKey, int focusTimer)
{
    // The alert returns at once and its callback runs later, when the dialog may already be
    // deleted; the weak reference is then null and no timer starts.
    juce::WeakReference<CNewMicDlg> self (this);
    Localiser::getInstance()->showAlertAsync (alertKey, [self, focusTimer]
    {
        if (self != nullptr)
            self->startTimer (focusTimer, 100);
    });
}

void CNewMicDlg::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    closeButtonPressed();
}

void CNewMicDlg::closeButtonPressed() { exitModalState (1); }

void showNewMicDialog (CNewMicDlg::Listener* listener, float sensitivity)
{
    auto* dialog = new CNewMicDlg (listener, sensitivity);
    // A null listener also gives a null owner here, so the dialog is centred on the screen.
    if (auto* owner = dynamic_cast<juce::Component*> (listener))
        dialog->centreAroundComponent (owner->getTopLevelComponent(), dialog->getWidth(), dialog->getHeight());
    else
        dialog->centreWithSize (dialog->getWidth(), dialog->getHeight());
    dialog->setVisible (true);
    dialog->enterModalState (true, nullptr, true);
}
