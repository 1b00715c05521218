/*
 * A fixed leaf row that cannot be selected, so it never adds to a tree's selection, with one
 * constant name by which the row can be recognised.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The "No Data" row of an empty session tree. */
class NoDataItem : public juce::TreeViewItem
{
public:
    static constexpr const char* uniqueName = "NoDataIndicator";

    bool mightContainSubItems() override { return false; }
    bool canBeSelected() const override { return false; }
    juce::String getUniqueName() const override { return uniqueName; }
    int getItemHeight() const override;
    int getItemWidth() const override;
    void paintItem (juce::Graphics& g, int width, int height) override;
};
