// The zoom presets as the zoom command reads them: defaults, the "Zooms" section and its
// normalised form, and the zoom command on plots of each axis kind.

#include "LiveViewStandIn.h"
#include "TestSupport.h"

#include "app/ConfigStore.h"
#include "graph/ActiveGraphViewLock.h"
#include "commands/CCommandZoom.h"
#include "commands/ZoomPresets.h"

using namespace vantor::test;

namespace
{
// Exercises the process-wide preset tables from three sides: raw entries put into the "Zooms"
// section, presets stored through the API, and the zoom command that picks one by index. The first
// read or save after an unload loads the section, orders and fills it up, and writes it back, so a
// test stores its entries first and reads the tables afterwards. Each table is compared as one
// string of rounded ranges, while the written form is checked through ConfigStore.
class ZoomPresets : public ::testing::Test
{
protected:
    // The tables outlive a test, so rows loaded by an earlier one would otherwise hide the section
    // this test stores.
    void SetUp() override { unloadZoomPresets(); }
    void TearDown() override
    {
        // Both singletons go while the fresh home still exists: the fixture's members are
        // destroyed only after TearDown.
        unloadZoomPresets();
        ConfigStore::deleteInstance();
    }

    // Writes the three values as raw text, so reversed, empty or unknown-type entries reach the
    // loader unchecked. It has to run before the first table() of a test.
    static void storePreset (int number, const juce::String& type, const juce::String& start, const juce::String& stop)
    {
        const ConfigStore::Path path { "Zooms", "Zoom" + juce::String (number) };
        auto* config = ConfigStore::getInstance();
        config->createPath (path);
        config->setValue (path, "Type", type);
        config->setValue (path, "Start", start);
        config->setValue (path, "Stop", stop);
    }

    // Walks the indices until getZoomPreset answers false, so the number of entries shows the
    // table's length too. Rounding drops the decimals: 20.00 and 20000.00 read as "20-20000".
    static juce::String table (int type)
    {
        juce::StringArray entries;
        ZoomPreset preset;
        for (int i = 0; getZoomPreset (type, preset, i); ++i)
            entries.add (juce::String (juce::roundToInt (preset.start)) + "-" + juce::String (juce::roundToInt (preset.stop)));
        return entries.joinIntoString (", ");
    }

    ScopedFreshHome home;
};
}

TEST_F (ZoomPresets, AnEmptySectionGivesTheTwelveDefaultsWrittenAsZoom1ToZoom12)
{
    // Set before the first read, because that read also writes the defaults; locale-bound
    // formatting would then store "20000,00".
    ScopedDecimalCommaLocale comma;
    EXPECT_EQ (table (0), "20-20000, 10-100, 100-1000, 1000-20000");
    EXPECT_EQ (table (1), "0-10, 0-100, 0-341, 0-1000");
    EXPECT_EQ (table (2), "-10-10, -20-20, -40-40, -100-100");
    EXPECT_EQ (getZoomPresetCount (2), 4);
    ZoomPreset preset;
    // Four rows mean indices 0 to 3, so 4 is the first one past the end.
    EXPECT_FALSE (getZoomPreset (0, preset, 4));
    EXPECT_FALSE (getZoomPreset (0, preset, -1));

    juce::StringArray names;
    ConfigStore::getInstance()->getChildNames ({ "Zooms" }, names);
    juce::StringArray expected;
    for (int i = 1; i <= 12; ++i)
        expected.add ("Zoom" + juce::String (i));
    // The order counts as well: type 0 takes Zoom1 to Zoom4, type 1 Zoom5 to Zoom8 and type 2
    // Zoom9 to Zoom12, which is why Zoom9 below holds -10.
    EXPECT_EQ (names, expected);
    juce::String text;
    ConfigStore::getInstance()->getValue ({ "Zooms", "Zoom1" }, "Stop", text, {});
    EXPECT_EQ (text, "20000.00") << "two decimals with a dot whatever the locale";
    ConfigStore::getInstance()->getValue ({ "Zooms", "Zoom9" }, "Start", text, {});
    EXPECT_EQ (text, "-10.00");
    ConfigStore::getInstance()->getValue ({ "Zooms", "Zoom9" }, "Type", text, {});
    EXPECT_EQ (text, "2");
}

TEST_F (ZoomPresets, StoredPresetsAreOrderedDroppedAndFilledUpWithDefaults)
{
    storePreset (1, "0", "500", "50");        // exchanged
    storePreset (2, "0", "100", "100");       // dropped
    storePreset (3, "1", "5", "25");
    storePreset (7, "2", "-30", "30");
    storePreset (8, "9", "30", "300");        // another type value: the frequency table
    // Stored rows come first in their stored order, then defaults from the top of the list until
    // there are four: two stored here, so two defaults.
    EXPECT_EQ (table (0), "50-500, 30-300, 20-20000, 10-100");
    EXPECT_EQ (table (1), "5-25, 0-10, 0-100, 0-341");
    EXPECT_EQ (table (2), "-30-30, -10-10, -20-20, -40-40");

    juce::StringArray names;
    ConfigStore::getInstance()->getChildNames ({ "Zooms" }, names);
    // Five were stored and one dropped; the remaining four plus 2 + 3 + 3 defaults make 12, and
    // the gap at Zoom4 to Zoom6 is closed.
    EXPECT_EQ (names.size(), 12) << "written back numbered anew";
    juce::String text;
    // Zoom2 held the dropped preset. The former Zoom8 moves up into its number, still with its own
    // type value.
    ConfigStore::getInstance()->getValue ({ "Zooms", "Zoom2" }, "Type", text, {});
    EXPECT_EQ (text, "9") << "the type value is kept";
}

TEST_F (ZoomPresets, OneStoredFrequencyPresetIsFollowedByTheFirstThreeDefaults)
{
    storePreset (1, "0", "30", "300");
    // The fourth default, 1000-20000, is left out because the table is already full with four
    // rows.
    EXPECT_EQ (table (0), "30-300, 20-20000, 10-100, 100-1000");
}

TEST_F (ZoomPresets, AnEmptySectionIsWrittenAsThisXml)
{
    // Nothing has been read before this call, so saving has to load the defaults itself rather
    // than write an empty section.
    saveZoomPresets();
    auto* section = ConfigStore::getInstance()->findElement ("Zooms");
    ASSERT_NE (section, nullptr);
    juce::String expected ("<Zooms>");
    const char* rows[12][3] { { "0", "20.00", "20000.00" }, { "0", "10.00", "100.00" }, { "0", "100.00", "1000.00" },
                              { "0", "1000.00", "20000.00" }, { "1", "0.00", "10.00" }, { "1", "0.00", "100.00" },
                              { "1", "0.00", "341.00" }, { "1", "0.00", "1000.00" }, { "2", "-10.00", "10.00" },
                              { "2", "-20.00", "20.00" }, { "2", "-40.00", "40.00" }, { "2", "-100.00", "100.00" } };
    for (int i = 0; i < 12; ++i)
        expected << "<Zoom" << (i + 1) << "><Type>" << rows[i][0] << "</Type><Start>" << rows[i][1] << "</Start><Stop>"
                 << rows[i][2] << "</Stop></Zoom" << (i + 1) << ">";
    expected << "</Zooms>";
    // One line without a header keeps line breaks and indentation out of the comparison; the order
    // of Type, Start and Stop still counts.
    EXPECT_EQ (section->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()), expected);
}

TEST_F (ZoomPresets, AStoredPresetReplacesItsRowOrIsAppendedAndTheSectionIsRewritten)
{
    // The index is zero-based within the table of the preset's own type, so 1 replaces the 0-100
    // row.
    storeZoomPreset ({ ZoomPreset::absoluteTime, 5.0f, 50.0f }, 1);
    storeZoomPreset ({ ZoomPreset::frequency, 40.0f, 400.0f }, 7);    // beyond the table: appended
    storeZoomPreset ({ ZoomPreset::frequency, 1.0f, 2.0f }, -1);      // no row: nothing
    EXPECT_EQ (table (1), "0-10, 5-50, 0-341, 0-1000");
    // The appended row lands at index 4, directly after the last one, and not at the index 7 that
    // was asked for.
    EXPECT_EQ (table (0), "20-20000, 10-100, 100-1000, 1000-20000, 40-400");

    juce::String text;
    // A fifth frequency row takes Zoom5 and moves the later types up by one number: 0-10 is now
    // Zoom6 and the replaced 5-50 row is Zoom7.
    ConfigStore::getInstance()->getValue ({ "Zooms", "Zoom5" }, "Start", text, {});
    EXPECT_EQ (text, "40.00");
    ConfigStore::getInstance()->getValue ({ "Zooms", "Zoom7" }, "Stop", text, {});
    EXPECT_EQ (text, "50.00");
    juce::StringArray names;
    ConfigStore::getInstance()->getChildNames ({ "Zooms" }, names);
    EXPECT_EQ (names.size(), 13);
}

TEST_F (ZoomPresets, TheZoomCommandTakesTheTableOfThePlotsAxis)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs the virtual display that scripts/test.sh starts";
    // Two different plot kinds, 10 and 13, share the frequency table.
    EXPECT_EQ (CCommandZoom::presetTypeForPlotKind (10), ZoomPreset::frequency);
    EXPECT_EQ (CCommandZoom::presetTypeForPlotKind (5), ZoomPreset::relativeTime);
    EXPECT_EQ (CCommandZoom::presetTypeForPlotKind (12), ZoomPreset::absoluteTime);
    EXPECT_EQ (CCommandZoom::presetTypeForPlotKind (13), ZoomPreset::frequency);

    LiveViewStandIn graphs;
    CGraphMgr::getInstance()->removeGraph (graphs.live.get());   // the impulse graph is the active one
    {
        // The inner scope lets go of the graph's lock before the command runs.
        const juce::ScopedLock sl (graphs.impulse->getLock());
        ASSERT_TRUE (graphs.impulseView().setActivePlot ("IRFreq1"));
    }
    auto& plot = *graphs.impulseView().findPlot ("IRFreq1");
    // Starts from a range that matches no preset, so the 20 to 20000 found later can only come
    // from the command.
    plot.setXRange (200.0f, 2000.0f);

    CCommandZoom command;
    command.presetIndex = 0;
    EXPECT_TRUE (command.execute());
    float low = 0, high = 0;
    plot.getVisibleXValues (low, high);
    EXPECT_NEAR (low, 20.0f, 0.01f);
    EXPECT_NEAR (high, 20000.0f, 1.0f);

    command.presetIndex = 4;
    EXPECT_FALSE (command.execute()) << "no fifth preset";
    command.presetIndex = 3;
    EXPECT_TRUE (command.execute());
    plot.getVisibleXValues (low, high);
    EXPECT_NEAR (low, 1000.0f, 0.1f);

    // presetIndex is still 3, so the reset has to win over it. Since a missing preset answers
    // false as well, the range below is what shows that the reset happened: applying preset 3
    // again would leave the low end at 1000.
    command.resetZoom = true;
    EXPECT_FALSE (command.execute()) << "a reset answers false";
    plot.getVisibleXValues (low, high);
    EXPECT_LT (low, 1000.0f);
}
