/*
 * Stateless helpers that configure components handed in by the caller and paint table rows and
 * cells. Ownership stays with the caller: windows, parents and listeners are linked by pointer or
 * reference, so the parts must live as long as they are attached.
 */
#include "ui/controlbar/dialogs/ImpulseDialogParts.h"

namespace ImpulseDialogParts
{
juce::Colour windowBackground()
{
    return juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
}

void setUpWindow (juce::DialogWindow& window, juce::Component& content, int width, int height)
{
    window.setUsingNativeTitleBar (false);
    window.setTitleBarHeight (22);
    // The content gets its size first, because the window then fits itself round the size it
    // finds.
    content.setSize (width, height);
    window.setContentNonOwned (&content, true);
}

void addButtons (juce::Component& parent, juce::Button::Listener& listener,
                 std::initializer_list<std::pair<juce::TextButton*, juce::Rectangle<int>>> buttons)
{
    for (auto [button, bounds] : buttons)
    {
        // The name is a copy of the text at this moment, so the text must be set before the call.
        button->setName (button->getButtonText());
        button->setBounds (bounds);
        button->addListener (&listener);
        parent.addAndMakeVisible (*button);
    }
}

juce::Font cellFont()
{
    return juce::Font (14.0f);
}

void paintRowBackground (juce::Graphics& g, int width, int height, bool selected)
{
    g.setColour (selected ? juce::Colour (selectedRowColour) : juce::Colours::white);
    g.fillRect (0, 0, width, height);
}

void paintCell (juce::Graphics& g, const juce::Font& font, const juce::String& text, int width, int height)
{
    g.setColour (juce::Colours::black);
    g.setFont (font);
    g.drawText (text, 2, 0, width - 4, height, juce::Justification::centredLeft, true);
}

void setUpTable (juce::TableListBox& table, const juce::String& name)
{
    table.setName (name);
    table.setOutlineThickness (1);
    table.setColour (juce::ListBox::outlineColourId, juce::Colours::grey);
    table.getHeader().setPopupMenuActive (false);
    table.setHeaderHeight (26);
}

void setUpValueEditor (juce::Component& parent, juce::TextEditor& editor, juce::Label& label, const juce::String& name,
                       const juce::String& labelText, juce::Rectangle<int> bounds)
{
    editor.setName (name);
    editor.setReadOnly (true);
    editor.setBounds (bounds);
    parent.addAndMakeVisible (editor);
    label.setText (labelText, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centredRight);
    // The label gets no bounds of its own: attached on the left, it takes its place and height
    // from the editor and moves with it.
    label.attachToComponent (&editor, true);
    parent.addAndMakeVisible (label);
}
}
