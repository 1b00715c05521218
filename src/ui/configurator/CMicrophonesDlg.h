#pragma once

#include "ui/configurator/CNewMicDlg.h"

#include <vector>

/** "Microphones": the microphone list (name and sensitivity in mV/Pa) as a table whose
    sensitivities are edited in place, with "Add" (the "Create Microphone" dialog), "Delete"
    (after a question), "Apply", "OK" and "Cancel".

    The table edits a working copy of the sensitivities: a cell is taken with Return or Tab
    (a value of 0 or less, or an empty cell, shows "MicInvalidSensitivity" and the cell shows
    the kept value again); a value left without Return or Tab is dropped. Only "Apply" and
    "OK" write the copy to the list, then the data manager re-derives the calibration of the
    inputs whose interface reports its gain (applySources). Additions and deletions change
    the list at once, whatever closes the dialog. Open it with showMicrophonesDialog.
    Message thread. */
class CMicrophonesDlg : public juce::DialogWindow,
                        private juce::Button::Listener,
                        private juce::TableListBoxModel,
                        private juce::TextEditor::Listener,
                        public CNewMicDlg::Listener,
                        private juce::KeyListener
{
public:
    CMicrophonesDlg();
    ~CMicrophonesDlg() override;

    /** Makes the controls and the working copy from the list, and selects row 0. */
    void buildContent();

    void closeButtonPressed() override;

    /** The working sensitivity of each microphone, in list order. */
    const std::vector<float>& getWorkingSensitivities() const noexcept { return workingSensitivities; }
    juce::TableListBox& getTable() noexcept { return table; }

    static inline const juce::String rowProperty { "ControlPropertyIndex" };

private:
    // CNewMicDlg::Listener: the list adds and saves it; its working value is inserted at its row.
    void microphoneCreated (const juce::String& name, float sensitivity) override;

    void buttonClicked (juce::Button*) override;

    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool selected) override;
    juce::Component* refreshComponentForCell (int row, int columnId, bool selected, juce::Component* existing) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void cellClicked (int row, int columnId, const juce::MouseEvent&) override;

    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;
    using juce::DialogWindow::keyPressed;
    /** Tab in a sensitivity cell takes its value first. */
    bool keyPressed (const juce::KeyPress&, juce::Component* originating) override;

    /** Takes the cell's value into the working copy; false for an empty cell, a row that no
        longer exists or a value of 0 or less. */
    bool commitSensitivityEditor (juce::TextEditor& editor);
    void applySensitivities();
    void confirmDelete (int row);
    void deleteMicrophone (int row);
    void selectCurrentRow();
    void refreshTable();
    int rowOf (const juce::TextEditor& editor) const;

    juce::Component content;
    juce::Label note;
    juce::TableListBox table { "ListMics", this };
    juce::TextButton addButton { "Add" }, deleteButton { "Delete" }, okButton { "OK" }, cancelButton { "Cancel" },
                     applyButton { "Apply" };
    juce::Font font { 14.0f };
    std::vector<float> workingSensitivities;
    int previousRow = 0, currentRow = -1;

    JUCE_DECLARE_WEAK_REFERENCEABLE (CMicrophonesDlg)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CMicrophonesDlg)
};

/** Opens "Microphones" modally, centred on the screen, deleted when it is dismissed; the
    callback (may be null) runs then. */
void showMicrophonesDialog (juce::ModalComponentManager::Callback* callback = nullptr);
