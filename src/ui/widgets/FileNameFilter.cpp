#include "ui/widgets/FileNameFilter.h"

#include "app/SafeFiles.h"

juce::String FileNameFilter::filterNewText (juce::TextEditor& editor, const juce::String& newInput)
{
    juce::String kept;
    for (auto character : newInput)
        if (vantor::SafeFiles::isFileNameCharacter (character))
            kept << juce::String::charToString (character);

    // The typed or pasted text replaces the selection. Where it begins the name, the dots
    // it starts with go as the separators do ("../x" gives "x"): a name beginning with a
    // dot is a hidden file that no folder listing shows again.
    const auto selection = editor.getHighlightedRegion();
    const int insertAt = selection.isEmpty() ? editor.getCaretPosition() : selection.getStart();
    if (editor.getTextInRange ({ 0, insertAt }).trim().isEmpty())
        kept = kept.trimCharactersAtStart (". ");

    if (maxLength > 0)
    {
        const int room = maxLength - (editor.getTotalNumChars() - selection.getLength());
        kept = kept.substring (0, juce::jmax (0, room));
    }
    return kept;
}
