#pragma once

#include "ui/widgets/HighlightingTextEditor.h"

/** "New Configuration": the name under which the current configuration is saved, or a stored
    one copied or renamed. Names become file names in the configuration folder: characters a
    file name cannot hold are not taken, at most 32 characters.

    OK (or Return) takes the trimmed name: an empty one, "." or "..", or a reserved name (a
    bubble says so) keeps the dialog open with the name selected; a name among the existing
    ones (ignoring case) asks "ConfigExistingName" and "No" keeps the dialog open. Renaming to
    another letter case of the same name asks nothing. Otherwise the listener hears
    newConfigNameAccepted and the dialog closes with 1. "Cancel", Escape and the close button
    close with 1 and tell nobody. Open it with showNewConfigDialog. Message thread. */
class CNewConfigDlg : public juce::DialogWindow,
                      private juce::Button::Listener,
                      private juce::TextEditor::Listener
{
public:
    enum Mode { saveAsMode = 1, copyMode = 2, renameMode = 3 };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void newConfigNameAccepted (int mode, const juce::String& name, bool overwrite) = 0;
    };

    /** The listener (not owned) must outlive the dialog. */
    CNewConfigDlg (Listener& listener, int mode, const juce::StringArray& reservedNames,
                   const juce::StringArray& existingNames, const juce::String& initialText);
    ~CNewConfigDlg() override;

    void buildContent();
    /** OK or Return: see the class. */
    void accept();

    void closeButtonPressed() override;

    HighlightingTextEditor& getNameEditor() noexcept { return nameEditor; }

    static inline const juce::String reservedNameText { "The chosen name is a system-reserved name. Choose something else." };
    static inline const juce::String unusableNameText { "The chosen name cannot be a file name. Choose something else." };

private:
    void buttonClicked (juce::Button*) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    /** The editor keeps Escape from the window: it closes the dialog from there too. */
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void finish (const juce::String& name, bool overwrite);
    /** The dialog stays: the name is selected for typing again. */
    void retry();

    Listener& listener;
    const int mode;
    const juce::StringArray reserved, existing;
    const juce::String initialText;
    juce::Component content;
    juce::Label nameLabel { "Lbl", "Name:" };
    HighlightingTextEditor nameEditor { "TxtName" };
    juce::TextButton okButton { "OK" }, cancelButton { "Cancel" };

    JUCE_DECLARE_WEAK_REFERENCEABLE (CNewConfigDlg)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CNewConfigDlg)
};

/** Opens the dialog modally, centred on the screen, deleted when dismissed; the initial text
    (when not empty) is in the name, selected. */
void showNewConfigDialog (CNewConfigDlg::Listener& listener, int mode, const juce::StringArray& reservedNames,
                          const juce::StringArray& existingNames, const juce::String& initialText);
