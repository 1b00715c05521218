/*
 * Sizes and draws a fixed placeholder text through TreeRowText, in the text colour of the tree
 * that holds the row.
 */
#include "ui/library/NoDataItem.h"

#include "ui/library/TreeRowText.h"

namespace
{
const juce::String noDataText ("No Data");
}

int NoDataItem::getItemHeight() const { return TreeRowText::rowHeight; }
int NoDataItem::getItemWidth() const  { return TreeRowText::getRowWidth (noDataText); }

void NoDataItem::paintItem (juce::Graphics& g, int width, int height)
{
    auto colour = juce::Colours::black;
    // An item outside a tree view has no owner, and black stands in.
    if (auto* tree = getOwnerView())
        colour = tree->findColour (juce::DirectoryContentsDisplayComponent::textColourId);
    TreeRowText::draw (g, noDataText, colour, width - TreeRowText::textLeft, height);
}
