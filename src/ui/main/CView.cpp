/*
 * Turns a view's plot kinds into text and back: kinds 0 and 1 become "0;1".
 */
#include "ui/main/CView.h"

juce::String CView::getPlotsText() const
{
    juce::StringArray pieces;
    for (const int kind : plots)
        pieces.add (juce::String (kind));
    return pieces.joinIntoString (";");
}

bool CView::setPlotsFromText (const juce::String& text)
{
    // The old kinds go even when the text is empty.
    plots.clear();
    if (text.isEmpty())
        return false;
    for (const auto& piece : juce::StringArray::fromTokens (text, ";", {}))
        plots.push_back (piece.trim().getIntValue());
    return ! plots.empty();
}
