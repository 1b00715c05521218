#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace BroadbandMeter
{
/** The meter table's in-place editor: placed over one cell at a time. Return hands the edit to
    the listener; Escape and loss of focus end it without storing anything. Tab leaves it for
    the table. */
class TableTextEditor : public juce::TextEditor,
                        private juce::TextEditor::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void editingFinished (TableTextEditor& editor) = 0;
    };

    explicit TableTextEditor (const juce::String& name);

    void setListener (Listener* newListener) noexcept { listener = newListener; }
    void setEditingCell (int row, int columnId) noexcept { editingRow = row; editingColumn = columnId; }
    int getEditingRow() const noexcept { return editingRow; }
    int getEditingColumn() const noexcept { return editingColumn; }
    bool isOpen() const noexcept { return getParentComponent() != nullptr; }
    /** Drops the input restriction, hides the editor and takes it off the table. */
    void endEdit();

    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

private:
    /** Every next, previous or default component is the editor's parent (the table). */
    class TableTextEditorKeyboardFocusTraverser : public juce::KeyboardFocusTraverser
    {
    public:
        juce::Component* getDefaultComponent (juce::Component* current) override { return parentOf (current); }
        juce::Component* getNextComponent (juce::Component* current) override { return parentOf (current); }
        juce::Component* getPreviousComponent (juce::Component* current) override { return parentOf (current); }
    private:
        static juce::Component* parentOf (juce::Component* c) { return c != nullptr ? c->getParentComponent() : nullptr; }
    };

    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override { endEdit(); }
    void textEditorFocusLost (juce::TextEditor&) override { endEdit(); }

    Listener* listener = nullptr;
    int editingRow = -1, editingColumn = 0;
};
}
