#pragma once

#include "ui/widgets/CellContainerComponent.h"
#include "traces/CGridToggleBtn.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** What the device table and the channel table of the "I-O Config" page share: white rows
    with black grid lines, the selected row light blue, texts black or grey (a device or
    channel not in use), and components held in cell containers. */
namespace DeviceTableCells
{
inline const juce::Colour selectedColour { 0xffadd8e6 }, rowColour { 0xffffffff }, textColour { 0xff000000 },
    unusedColour { 0xff808080 }, missingColour { 0xffff0000 };

/** The row's background: light blue when selected and holding an item, else white; a black
    line along the bottom. */
void paintRow (juce::Graphics& g, bool selected, bool holdsItem, int width, int height);

/** The text with 2 pixels of margin (ellipsis when too long), then the cell's black right edge. */
void paintText (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Colour colour,
                juce::Justification justification, int width, int height);

/** A single-line editor with the tables' look (black text, transparent background, white
    outline), taking focus, limited to maxLength characters of allowed (all when empty). Not
    focused, it shows its text whole from the start (showWhole) whenever its size changes. */
std::unique_ptr<juce::TextEditor> makeEditor (const juce::String& name, int maxLength, const juce::String& allowed,
                                              juce::TextEditor::Listener& listener);

/** Unless the editor has the focus: its text in the editor's own font, or one small enough
    for the text to fit when that is not below minimumFontHeight, scrolled to its start. For
    the cells' editors after each new text. */
void showWhole (juce::TextEditor& editor);
inline constexpr float minimumFontHeight = 10.0f;

/** The colour of the editor's whole text, also of text it shows already. */
void setTextColour (juce::TextEditor& editor, juce::Colour colour);

/** A "Use" toggle that leaves its clicks to the table row, its tick black on the white rows. */
std::unique_ptr<CGridToggleBtn> makeToggle();

/** An empty name, or one that another row has (ignoring case) when it is not the row's own. */
bool isRefusedName (const juce::StringArray& names, int row, const juce::String& newName);

/** The alert of that key; once it closes the editor has the focus with its text selected, so
    that another name can be typed. */
void refuseName (juce::TextEditor& editor, const juce::String& alertKey);

/** Escape in a cell editor: the kept text back, the caret at the start, the focus to the table. */
void restoreText (juce::TextEditor& editor, const juce::String& keptText, juce::Component& table);

/** Gives the editor the keyboard focus with all its text selected, as soon as its window can
    take the focus again (an alert that just closed leaves the focus nowhere for a moment). */
void focusAndSelectAll (juce::TextEditor& editor);

/** The component of the type that the existing cell container holds, or null. */
template <typename Type>
Type* contained (juce::Component* existing)
{
    if (auto* cell = dynamic_cast<CellContainerComponent*> (existing))
        return dynamic_cast<Type*> (cell->getContainedComponent());
    return nullptr;
}

/** A cell container around the component, with the cell's right grid line. */
CellContainerComponent* wrap (std::unique_ptr<juce::Component> component, bool takesClicks = true);

/** The rows the table shows: the items, but at least as many as fit, and at least one. */
int countToFill (const juce::TableListBox& table, int numItems);
}
