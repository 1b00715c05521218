#pragma once

#include "ui/widgets/ComboBoxEx.h"

#include <functional>

/** The name field of the new spectrum and transfer-function dialogs ("MeasName"): an editable
    combo box whose items are the live measurements of the dialog's kind that other tabs have
    and the dialog's tab has not (by exact name; the first tab in tab order gives a name's
    inputs and colour). Picking one makes the new measurement its namesake.

    While the user types, a suggestion list under the field (a child of the dialog window)
    shows the offered names that start with the text, ignoring case; it stands in for the
    combo box's pop-up menu. Up and Down move in the list, Escape hides it and keeps the
    typed text, Return takes the selected row (the text otherwise) and closes the editor.
    Typing alone selects nothing and tells the owner nothing. Characters that file names may
    not hold never get in. The entries are collected once, at construction. Message thread. */
class MeasurementNameComboBox : public ComboBoxEx,
                                private juce::TextEditor::Listener,
                                private juce::ListBoxModel,
                                private juce::KeyListener
{
public:
    /** What a namesake takes over from the offered measurement. */
    struct Entry
    {
        juce::String name, referenceDevice, referenceChannel, measurementDevice, measurementChannel;
        juce::Colour colour;
    };

    /** Kind 1 offers live spectra, kind 2 live transfer functions. */
    MeasurementNameComboBox (const juce::String& tabName, int kind);
    ~MeasurementNameComboBox() override;

    /** Of the selected item's entry; empty (transparent black) with nothing selected. */
    juce::String getSelectedReferenceDevice() const     { return getSelectedEntry().referenceDevice; }
    juce::String getSelectedReferenceChannel() const    { return getSelectedEntry().referenceChannel; }
    juce::String getSelectedMeasurementDevice() const   { return getSelectedEntry().measurementDevice; }
    juce::String getSelectedMeasurementChannel() const  { return getSelectedEntry().measurementChannel; }
    juce::Colour getSelectedColour() const              { return getSelectedEntry().colour; }

    /** Empty past the end. */
    juce::String getEntryName (int index) const;
    juce::StringArray getAllEntryNames() const;
    /** The names that start with the text, ignoring case, in entry order. */
    juce::StringArray getEntryNamesStartingWith (const juce::String& text) const;
    void clearEntries();

    /** The text in the field as the user sees it: the open editor's, else the combo box's. */
    juce::String getTypedText() const;

    void showSuggestionList();
    void hideSuggestionList();
    bool isSuggestionListShowing() const  { return suggestions.isVisible() && suggestions.getParentComponent() != nullptr; }
    /** The names the suggestion list shows now. */
    const juce::StringArray& getSuggestedNames() const noexcept { return filteredNames; }
    juce::ListBox& getSuggestionList() noexcept { return suggestions; }

    /** Called after a Return in the field that the suggestion list did not take (the list
        was hidden or empty); the dialog accepts then. The combo box may be gone afterwards. */
    std::function<void()> onReturnKey;

    void showPopup() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void lookAndFeelChanged() override;

private:
    /** Forwards the label's editor notifications; the label is made anew with each
        look-and-feel change, so the proxy is attached again each time. */
    struct LabelListenerProxy : public juce::Label::Listener
    {
        explicit LabelListenerProxy (MeasurementNameComboBox& owner) : comboBox (owner) {}
        void labelTextChanged (juce::Label*) override {}
        void editorShown (juce::Label*, juce::TextEditor& editor) override   { comboBox.editorShown (editor); }
        void editorHidden (juce::Label*, juce::TextEditor& editor) override  { comboBox.editorHidden (editor); }
        MeasurementNameComboBox& comboBox;
    };

    /** Hides the list once the key that asked for it has been handled. */
    struct HideListProxy : public juce::Timer
    {
        explicit HideListProxy (MeasurementNameComboBox& owner) : comboBox (owner) {}
        void timerCallback() override { stopTimer(); comboBox.hideSuggestionList(); }
        MeasurementNameComboBox& comboBox;
    };

    const Entry& getSelectedEntry() const;
    juce::Label* getLabel() const;
    juce::TextEditor* getEditor() const;
    void attachLabelProxy();
    void editorShown (juce::TextEditor& editor);
    void editorHidden (juce::TextEditor& editor);
    /** Fills the filtered names for the text and sizes the list below the field. */
    void filterAndPlace (const juce::String& text);
    void selectRow (int row);
    /** Takes a name from the list: into the field, the item of that name (ignoring case)
        selected, the editor closed and the list hidden. */
    void pickName (const juce::String& name);
    /** Ends the editing with the text: the combo box takes it (an item of exactly that text
        becomes selected) and the editor closes. */
    void commitText (const juce::String& text);

    void textEditorTextChanged (juce::TextEditor& editor) override;
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    using ComboBoxEx::keyPressed;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;

    juce::ListBox suggestions { "Suggestions" };
    juce::StringArray filteredNames;
    std::vector<Entry> entries;
    LabelListenerProxy labelProxy { *this };
    HideListProxy hideListProxy { *this };
    juce::Component::SafePointer<juce::TextEditor> activeEditor;
    juce::Component::SafePointer<juce::Label> proxiedLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeasurementNameComboBox)
};
