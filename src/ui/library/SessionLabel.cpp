/*
 * Draws the icon and separator, holds an editable label, and passes user actions on to one
 * listener: double clicks on the icon, finished edits of the name and dropped folders. The strip
 * renames or opens nothing itself. Clicks pass through the label to the strip, which decides by x
 * position whether to report the icon or open the editor. Both the test for accepting a drag and
 * the drop itself go through getDroppedFolder().
 */
#include "ui/library/SessionLabel.h"

#include "app/IFileDragAndDropSource.h"
#include "app/TargetIndicator.h"
#include "ui/widgets/FileNameFilter.h"
#include "ui/widgets/ITintableDrawable.h"

SessionLabel::SessionLabel()
{
    label.addListener (this);
    label.setEditable (false, false, true);          // losing the focus discards an edit
    label.setInterceptsMouseClicks (false, true);    // double clicks reach the strip
    addAndMakeVisible (label);
}

SessionLabel::~SessionLabel()
{
    label.removeListener (this);
}

void SessionLabel::setListener (Listener* newListener)
{
    listener = newListener;
}

void SessionLabel::setIcon (std::unique_ptr<ITintableDrawable> newIcon)
{
    icon = std::move (newIcon);
    label.setTopLeftPosition (26, 2);
    label.setSize (juce::jmax (0, label.getWidth() - 26), label.getHeight());
    repaint();
}

void SessionLabel::paint (juce::Graphics& g)
{
    if (icon != nullptr)
        icon->drawWithin (g, { 2.0f, 2.0f, 18.0f, 18.0f });
    g.setColour (lineColour);
    g.fillRect (juce::Rectangle<float> (8.0f, 24.0f, (float) getWidth() - 16.0f, 2.0f));
}

void SessionLabel::resized()
{
    // Only the width follows the strip; the position stays where setIcon() put it. With an icon, a
    // strip 200 wide leaves the label 174.
    label.setBounds (label.getX(), label.getY(), juce::jmax (0, getWidth() - label.getX()), 22);
}

void SessionLabel::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (listener == nullptr)
        return;
    // Once the icon has moved the label to x = 26, a double click between 22 and 25 does nothing.
    if (e.x < iconRight)
        listener->sessionIconDoubleClicked();
    else if (e.x >= label.getX())
        label.showEditor();
}

void SessionLabel::labelTextChanged (juce::Label*)
{
    if (listener != nullptr)
        listener->sessionNameEdited();
}

void SessionLabel::editorShown (juce::Label*, juce::TextEditor& editor)
{
    // The name becomes a folder name: characters a file name cannot hold never get in.
    editor.setInputFilter (new FileNameFilter(), true);
    // The editor takes these colours from the strip, so setting them on the strip is enough.
    for (auto id : { juce::TextEditor::textColourId, juce::TextEditor::highlightedTextColourId,
                     juce::TextEditor::highlightColourId, juce::TextEditor::backgroundColourId })
        editor.setColour (id, findColour (id));
}

juce::String SessionLabel::getDroppedFolder (const SourceDetails& details)
{
    // The source is weakly referenced and may be gone, in which case the cast gives null as well.
    auto* source = dynamic_cast<IFileDragAndDropSource*> (details.sourceComponent.get());
    if (source == nullptr)
        return {};
    auto files = source->getFilesToDrag();
    if (files.size() != 1 || ! juce::File (files[0]).isDirectory())
        return {};
    return files[0];
}

bool SessionLabel::isInterestedInDragSource (const SourceDetails& details)
{
    return listener != nullptr && getDroppedFolder (details).isNotEmpty();
}

void SessionLabel::itemDragEnter (const SourceDetails&)
{
    dropIndicator = std::make_unique<TargetIndicator>();
    dropIndicator->show (label.getScreenBounds(), *this);
}

void SessionLabel::itemDragExit (const SourceDetails&)
{
    dropIndicator.reset();
}

void SessionLabel::itemDropped (const SourceDetails& details)
{
    // A drop need not be followed by itemDragExit(), so the indicator has to go here too.
    dropIndicator.reset();
    // Asked again at the drop, since the selection or the disk may have changed during the drag.
    auto folder = getDroppedFolder (details);
    if (listener != nullptr && folder.isNotEmpty())
        listener->folderDropped (folder);
}
