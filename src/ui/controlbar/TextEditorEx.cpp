/*
 * Puts a gate before the framework's drag handling and, after its look-and-feel step, gives
 * existing text the current font again.
 */
#include "ui/controlbar/TextEditorEx.h"

TextEditorEx::TextEditorEx (const juce::String& componentName)
    : juce::TextEditor (componentName)
{
}

void TextEditorEx::mouseDrag (const juce::MouseEvent& event)
{
    if (isReadOnly() || ! isEnabled())
        return;
    juce::TextEditor::mouseDrag (event);
}

void TextEditorEx::lookAndFeelChanged()
{
    juce::TextEditor::lookAndFeelChanged();
    applyFontToAllText (getFont());
}
