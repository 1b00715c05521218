#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** "Create Microphone": a name and a sensitivity (mV/Pa) for a new entry of the microphone
    list. "OK" or Return in either field checks them: a blank name or one the list already holds
    (ignoring case) shows "MicInvalidName" and puts the focus back into the name; a sensitivity
    of 0 or less shows "MicInvalidSensitivity" and puts the focus into the sensitivity;
    otherwise the listener hears microphoneCreated (the name without surrounding blanks, which
    is how the list file gives it back) and the dialog closes with 1. "Cancel", Escape and the
    close button close with 1 and tell nobody. The listener adds the microphone to the list.
    Open it with showNewMicDialog. Message thread. */
class CNewMicDlg : public juce::DialogWindow,
                   private juce::Button::Listener,
                   private juce::TextEditor::Listener,
                   private juce::MultiTimer
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void microphoneCreated (const juce::String& name, float sensitivity) = 0;
    };

    /** The listener (not owned, may be null) must outlive the dialog. */
    CNewMicDlg (Listener* listener, float sensitivity);
    ~CNewMicDlg() override;

    void closeButtonPressed() override;

    /** Checks the fields and hands the microphone to the listener (see the class). */
    void createMicrophone();

    juce::TextEditor& getNameEditor() noexcept        { return nameEditor; }
    juce::TextEditor& getSensitivityEditor() noexcept { return sensitivityEditor; }
    juce::TextButton& getOkButton() noexcept          { return okButton; }

    static constexpr int nameTimer = 1, sensitivityTimer = 2;

private:
    void parentHierarchyChanged() override;
    void timerCallback (int timerId) override;
    void buttonClicked (juce::Button*) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    /** The editor keeps Escape from the window: it closes the dialog from there too. */
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    /** The alert of the key; the focus goes back to the field once it is closed. */
    void refuse (const juce::String& alertKey, int focusTimer);

    Listener* listener;
    juce::Component content;
    juce::Label nameLabel { "Lbl", "Name:" }, sensitivityLabel { "Lbl", "Sensitivity (mV/Pa):" };
    juce::TextEditor nameEditor { "TxtName" }, sensitivityEditor { "TxtSens" };
    juce::TextButton okButton { "OK" }, cancelButton { "Cancel" };

    JUCE_DECLARE_WEAK_REFERENCEABLE (CNewMicDlg)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CNewMicDlg)
};

/** Opens the dialog modally (deleted when dismissed) with the sensitivity filled in ("%.2f"),
    centred over the listener's window when the listener is a component, else on the screen. */
void showNewMicDialog (CNewMicDlg::Listener* listener, float sensitivity);
