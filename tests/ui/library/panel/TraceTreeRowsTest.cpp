// How a row of a trace tree draws its name: the box the name is fitted into, seen in pixels.

#include "PanelFixture.h"

namespace
{
/** The rightmost column in which the row's text left a pixel of the text colour. */
int rightmostTextColumn (TraceTreeViewItem& item, int width, juce::Colour text)
{
    juce::Image image (juce::Image::ARGB, width, 22, true);
    {
        juce::Graphics g (image);
        item.paintItem (g, width, 22);
    }
    int rightmost = -1;
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < 22; ++y)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                rightmost = x;
    return rightmost;
}
}

class TraceTreeRows : public PanelFixture {};

TEST_F (TraceTreeRows, AFileNameGetsSevenTenthsOfAWideRow)
{
    auto file = spectrum.getChildFile (juce::String::repeatedString ("Long name ", 12) + ".srf");
    writeTraceHeader (file, juce::Colours::red);
    TraceTreeView tree (1);
    TraceTreeViewItem item (tree, file.getFullPathName());
    TraceTreeViewItem folder (tree, spectrum.getFullPathName());

    struct Case { int width; int fileBox; int folderBox; };
    for (auto c : { Case { 600, 388, 568 }, Case { 400, 368, 368 }, Case { 451, 284, 419 }, Case { 450, 418, 418 } })
    {
        EXPECT_EQ (item.getNameBox (c.width, 22), juce::Rectangle<int> (32, 0, c.fileBox, 22)) << c.width;
        EXPECT_EQ (folder.getNameBox (c.width, 22).getWidth(), c.folderBox) << c.width;
    }

    // Drawn without icons: only the text leaves pixels, and it ends inside its box.
    auto text = tree.findColour (juce::DirectoryContentsDisplayComponent::textColourId);
    for (auto c : { Case { 600, 388, 0 }, Case { 400, 368, 0 } })
    {
        auto right = rightmostTextColumn (item, c.width, text);
        EXPECT_LT (right, 32 + c.fileBox) << c.width;
        EXPECT_GT (right, 32 + c.fileBox - 20) << c.width;   // the ellipsis reaches the box's end
    }
}
