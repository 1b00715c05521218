#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>
#include <utility>

/** What the two impulse-metric dialogs ("All Bands", "STI Detail") have alike: the window,
    the table rows and cells, the read-only value editors with a label on the left, and the
    buttons. */
namespace ImpulseDialogParts
{
/** The default look-and-feel's window background. */
juce::Colour windowBackground();

/** The framework's own title bar, 22 pixels high, over the content of that fixed size. */
void setUpWindow (juce::DialogWindow& window, juce::Component& content, int width, int height);

/** Names each button after its text, places it and adds it with the listener. */
void addButtons (juce::Component& parent, juce::Button::Listener& listener,
                 std::initializer_list<std::pair<juce::TextButton*, juce::Rectangle<int>>> buttons);

/** The look-and-feel's default typeface at height 14. */
juce::Font cellFont();

/** White, or light blue for the selected row. */
void paintRowBackground (juce::Graphics& g, int width, int height, bool selected);

/** The text in black at x 2, width - 4, vertically centred and left-aligned, with an
    ellipsis when it does not fit. */
void paintCell (juce::Graphics& g, const juce::Font& font, const juce::String& text, int width, int height);

/** Sets up a 1-pixel outlined table whose 26-pixel header has no pop-up menu. */
void setUpTable (juce::TableListBox& table, const juce::String& name);

/** Names the editor, places it, makes it read-only and puts the right-justified label with
    that text on its left. */
void setUpValueEditor (juce::Component& parent, juce::TextEditor& editor, juce::Label& label, const juce::String& name,
                       const juce::String& labelText, juce::Rectangle<int> bounds);

constexpr juce::uint32 selectedRowColour = 0xFFADD8E6;
}
