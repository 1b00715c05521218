/*
 * Makes the editor its own text listener, so that Return, Escape and loss of focus reach the
 * handlers of this class.
 */
#include "ui/spl/BroadbandMeterTableTextEditor.h"

namespace BroadbandMeter
{
TableTextEditor::TableTextEditor (const juce::String& name) : juce::TextEditor (name)
{
    addListener (this);
}

void TableTextEditor::endEdit()
{
    setInputRestrictions (0);
    setVisible (false);
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
}

std::unique_ptr<juce::ComponentTraverser> TableTextEditor::createKeyboardFocusTraverser()
{
    return std::make_unique<TableTextEditorKeyboardFocusTraverser>();
}

void TableTextEditor::textEditorReturnKeyPressed (juce::TextEditor&)
{
    // The listener decides whether the editor closes or moves to another cell, so endEdit() is not
    // called for it.
    if (listener != nullptr)
        listener->editingFinished (*this);
    else
        endEdit();
}
}
