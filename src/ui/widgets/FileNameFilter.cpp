#include "ui/widgets/FileNameFilter.h"

juce::String FileNameFilter::filterNewText (juce::TextEditor& editor, const juce::String& newInput)
{
    juce::String kept;
    for (auto character : newInput)
        if (character >= 32 && juce::String ("/?<>\\:*|\"").indexOfChar (character) < 0)
            kept << juce::String::charToString (character);

    if (maxLength > 0)
    {
        // The typed or pasted text replaces the selection.
        const int room = maxLength - (editor.getTotalNumChars() - editor.getHighlightedRegion().getLength());
        kept = kept.substring (0, juce::jmax (0, room));
    }
    return kept;
}
