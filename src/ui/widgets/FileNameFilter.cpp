#include "ui/widgets/FileNameFilter.h"

juce::String FileNameFilter::filterNewText (juce::TextEditor&, const juce::String& newInput)
{
    juce::String kept;
    for (auto character : newInput)
        if (character >= 32 && juce::String ("/?<>\\:*|\"").indexOfChar (character) < 0)
            kept << juce::String::charToString (character);
    return kept;
}
