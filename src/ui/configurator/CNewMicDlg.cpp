#include "ui/configurator/CNewMicDlg.h"

#include "app/Numbers.h"

CNewMicDlg::CNewMicDlg (Listener* microphoneListener, float sensitivity)
    : juce::DialogWindow ("Create Microphone",
                          juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId), true, true),
      listener (microphoneListener)
{
    setUsingNativeTitleBar (false);
    content.setSize (280, 110);

    const auto addLabel = [this] (juce::Label& label, const juce::String& text, juce::Rectangle<int> bounds)
    {
        label.setText (text, juce::dontSendNotification);
        label.setJustificationType (juce::Justification::centredRight);
        label.setBounds (bounds);
        content.addAndMakeVisible (label);
    };
    addLabel (nameLabel, "Name:", { 5, 10, 85, 20 });
    addLabel (sensitivityLabel, "Sensitivity:", { 5, 40, 85, 20 });
    addLabel (unitLabel, "mV/Pa", { 160, 40, 60, 20 });
    unitLabel.setJustificationType (juce::Justification::centredLeft);

    nameEditor.setName ("TxtName");
    nameEditor.setBounds (95, 10, 175, 20);
    nameEditor.addListener (this);
    content.addAndMakeVisible (nameEditor);

    sensitivityEditor.setName ("TxtSens");
    sensitivityEditor.setInputRestrictions (7, ".0123456789");
    sensitivityEditor.setText (sensitivity > 0.0f ? vantor::Numbers::formatFixed (sensitivity, 2) : juce::String(), false);
    sensitivityEditor.setBounds (95, 40, 60, 20);
    sensitivityEditor.addListener (this);
    content.addAndMakeVisible (sensitivityEditor);

    okButton.setBounds (60, 80, 75, 20);
    okButton.onClick = [this] { accept(); };
    content.addAndMakeVisible (okButton);
    cancelButton.setBounds (145, 80, 75, 20);
    cancelButton.onClick = [this] { closeButtonPressed(); };
    content.addAndMakeVisible (cancelButton);

    setContentNonOwned (&content, true);
    textEditorTextChanged (nameEditor);
}

CNewMicDlg::~CNewMicDlg()
{
    nameEditor.removeListener (this);
    sensitivityEditor.removeListener (this);
    clearContentComponent();
}

float CNewMicDlg::readSensitivity() const
{
    return (float) vantor::Numbers::parseLeadingDouble (sensitivityEditor.getText());
}

void CNewMicDlg::textEditorTextChanged (juce::TextEditor&)
{
    okButton.setEnabled (nameEditor.getText().trim().isNotEmpty() && readSensitivity() > 0.0f);
}

void CNewMicDlg::textEditorReturnKeyPressed (juce::TextEditor&)
{
    accept();
}

void CNewMicDlg::accept()
{
    if (! okButton.isEnabled())
        return;
    if (listener != nullptr)
        listener->microphoneCreated (nameEditor.getText().trim(), readSensitivity());
    exitModalState (1);
}

void CNewMicDlg::closeButtonPressed() { exitModalState (0); }
bool CNewMicDlg::escapeKeyPressed()   { exitModalState (0); return true; }

void showNewMicDialog (CNewMicDlg::Listener* listener, float sensitivity)
{
    auto* dialog = new CNewMicDlg (listener, sensitivity);
    dialog->centreWithSize (dialog->getWidth(), dialog->getHeight());
    dialog->setVisible (true);
    dialog->enterModalState (true, nullptr, true);
}
