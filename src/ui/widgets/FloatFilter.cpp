/*
 * Reduces typed or pasted text to digits and a point, judged against what the editor keeps.
 */
#include "ui/widgets/FloatFilter.h"

juce::String FloatFilter::filterNewText (juce::TextEditor& editor, const juce::String& newInput)
{
    auto text = newInput.retainCharacters ("0123456789.");
    const int point = text.indexOfChar ('.');
    if (point < 0)
        return text;
    // What is typed replaces the selection: a point only counts when it stays.
    auto kept = editor.getText();
    const auto selection = editor.getHighlightedRegion();
    if (! selection.isEmpty())
        kept = kept.replaceSection (selection.getStart(), selection.getLength(), {});
    // Drops the digits too: pasting 2.3 beside a kept 1.5 inserts nothing.
    if (kept.containsChar ('.'))
        return {};
    // Cuts at a second point: 1.2.3 becomes 1.2.
    const int second = text.indexOfChar (point + 1, '.');
    return second < 0 ? text : text.substring (0, second);
}
