// The contributors' tick list: which names count as ticked and in what order, and rows
// told apart by exact name.

#include "TestSupport.h"

#include "ui/configurator/ContributorsListBox.h"

namespace vantor::test
{
namespace
{
TEST (ContributorsListBox, TicksMatchNamesExactlyAndComeBackFromTheLastRow)
{
    ContributorsListBox list ({ "Kick", "Snare", "kick 2", "Hat" });
    EXPECT_EQ (list.getName(), "ListOfContributors");
    EXPECT_TRUE (list.getTickedNames().isEmpty());

    struct Case { juce::StringArray ticked, expected; };
    const Case cases[] = {
        { { "Kick", "Hat" }, { "Hat", "Kick" } },
        { { "kick", "SNARE" }, {} },                 // letter case counts
        { { "kick 2", "Other" }, { "kick 2" } },      // names that are no row are ignored
        { {}, {} },
    };
    for (const auto& c : cases)
    {
        list.setTickedNames (c.ticked);
        EXPECT_EQ (list.getTickedNames(), c.expected) << c.ticked.joinIntoString (",");
    }

    list.setRowEnabled ("Snare", false);
    list.setRowEnabled ("snare", true);   // not a row: nothing
    EXPECT_TRUE (list.isRowEnabled (0));
    EXPECT_FALSE (list.isRowEnabled (1));
    list.setRowEnabled ("Snare", true);
    EXPECT_TRUE (list.isRowEnabled (1));
}
}
}
