// The tick-box cell: its named box fills the cell less the insets, belongs to the cell, and
// ticks under a real click.

#include "TestSupport.h"
#include "XDriver.h"

#include "ui/widgets/CheckBoxContainer.h"

#include <gtest/gtest.h>

namespace vantor::test
{
namespace
{
// Each case gives the cell its margins before its size, so the box bounds read afterwards come
// from the layout at 120 by 22.
TEST (CheckBoxContainer, NamedBoxFillsTheCellLessTheInsets)
{
    // The expected rectangle is position, then size. For margins 2, 1, 3, 4 the box starts at (2,
    // 1) and measures 120 - 2 - 3 = 115 by 22 - 1 - 4 = 17.
    struct Case { int left, top, right, bottom; juce::Rectangle<int> expected; };
    const Case cases[] = {
        { 0, 0, 0, 0, { 0, 0, 120, 22 } },
        { 8, 0, 0, 0, { 8, 0, 112, 22 } },     // the contributor list's rows
        { 2, 1, 3, 4, { 2, 1, 115, 17 } },
    };
    for (const auto& c : cases)
    {
        CheckBoxContainer cell ("set my name");
        cell.setMargins (c.left, c.top, c.right, c.bottom);
        cell.setSize (120, 22);
        auto& box = cell.getToggleButton();
        EXPECT_EQ (box.getName(), "set my name");
        EXPECT_EQ (box.getParentComponent(), &cell);
        EXPECT_TRUE (box.isVisible());
        EXPECT_EQ (box.getBounds(), c.expected) << c.left << "," << c.top << "," << c.right << "," << c.bottom;
    }
}

TEST (CheckBoxContainer, DeletingTheCellDeletesItsBox)
{
    auto cell = std::make_unique<CheckBoxContainer> ("tick");
    // A SafePointer turns null when its component is deleted, so the box can be checked after the
    // cell has gone without touching freed memory.
    juce::Component::SafePointer<juce::ToggleButton> box (&cell->getToggleButton());
    cell.reset();
    EXPECT_EQ (box.getComponent(), nullptr);
}

TEST (CheckBoxContainer, AClickTicksAndASecondUnticks)
{
    CheckBoxContainer cell ("tick");
    cell.setMargins (8, 0, 0, 0);
    cell.setSize (160, 24);
    auto& box = cell.getToggleButton();
    box.setButtonText ("Front of house");
    int clicks = 0;
    box.onClick = [&clicks] { ++clicks; };

    // Declared after the cell, so it is destroyed first. The content is not owned, and the cell
    // stays with the test.
    juce::DocumentWindow window ("Cells", juce::Colours::darkgrey, 0);
    window.setUsingNativeTitleBar (true);
    window.setContentNonOwned (&cell, true);
    window.setTopLeftPosition (0, 0);
    window.setVisible (true);
    XDriver driver (window);
    ASSERT_TRUE (driver.focus());

    ASSERT_TRUE (driver.clickUntil (box, [&box] { return box.getToggleState(); }));
    // The count is checked beside the toggle state: a callback running twice for one tick would
    // show here.
    EXPECT_EQ (clicks, 1);
    ASSERT_TRUE (driver.clickUntil (box, [&box] { return ! box.getToggleState(); }));
    EXPECT_EQ (clicks, 2);
}
}
}
