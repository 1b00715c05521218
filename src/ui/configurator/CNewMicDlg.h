#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** "Create Microphone": a name and a sensitivity (mV/Pa) for a new entry of the microphone
    list. "OK" is enabled while the name is not blank and the sensitivity is above 0; it tells
    the listener microphoneCreated (the name without surrounding blanks) and closes with 1;
    "Cancel", Escape and the close button close with 0 and tell nobody. The caller adds the
    microphone to the list. Open it with showNewMicDialog. Message thread. */
class CNewMicDlg : public juce::DialogWindow, private juce::TextEditor::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void microphoneCreated (const juce::String& name, float sensitivity) = 0;
    };

    /** The listener (not owned) must outlive the dialog. */
    CNewMicDlg (Listener* listener, float sensitivity);
    ~CNewMicDlg() override;

    void closeButtonPressed() override;
    bool escapeKeyPressed() override;

    juce::TextEditor& getNameEditor() noexcept        { return nameEditor; }
    juce::TextEditor& getSensitivityEditor() noexcept { return sensitivityEditor; }
    juce::TextButton& getOkButton() noexcept          { return okButton; }

private:
    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void accept();
    float readSensitivity() const;

    Listener* listener;
    juce::Component content;
    juce::Label nameLabel, sensitivityLabel, unitLabel;
    juce::TextEditor nameEditor, sensitivityEditor;
    juce::TextButton okButton { "OK" }, cancelButton { "Cancel" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CNewMicDlg)
};

/** Opens the dialog modally (deleted when dismissed) with the sensitivity filled in. */
void showNewMicDialog (CNewMicDlg::Listener* listener, float sensitivity);
