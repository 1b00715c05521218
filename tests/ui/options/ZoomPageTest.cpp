// The "Zoom" page as a user edits it: the stored presets shown, rows typed and applied to the
// zoom preset store, and an empty range refused with "InvalidZoomRange", the rows after it
// left as they were.

#include "OptionsFixture.h"

using namespace vantor::test;

namespace
{
class ZoomPage : public OptionsFixture
{
protected:
    // Editors are named after their row's label, its index and the end of the range, as in
    // "Frequency1Min". The name goes into the failure message.
    juce::TextEditor& editor (const juce::String& name)
    {
        auto* found = control<juce::TextEditor> (name);
        EXPECT_NE (found, nullptr) << name;
        return *found;
    }

    // Reads the preset store and not the page, so it shows what Apply really stored. In these
    // tests type 0 is frequency and type 2 relative time; a missing preset gives "none".
    static juce::String preset (int type, int index)
    {
        ZoomPreset zoom;
        if (! getZoomPreset (type, zoom, index))
            return "none";
        return juce::String (zoom.start, 2) + ".." + juce::String (zoom.stop, 2);
    }
};

TEST_F (ZoomPage, ShowsTheStoredPresetsAndStoresTypedRows)
{
    open (COptions::zoomPage);
    EXPECT_EQ (editor ("Frequency0Min").getText(), "20.00");
    EXPECT_EQ (editor ("Frequency0Max").getText(), "20000.00");
    EXPECT_EQ (editor ("Absolute Time2Max").getText(), "341.00");
    EXPECT_EQ (editor ("Relative Time0Min").getText(), "-10.00");
    // A relative row has one editor because its one value gives both ends: 25 is stored as
    // -25..25.
    EXPECT_EQ (findChildByName (currentPage(), "Relative Time0Max"), nullptr);
    screenshot ("zoom");

    // A reversed frequency row is stored in order and shown again so.
    typeInto (editor ("Frequency1Min"), "5000");
    typeInto (editor ("Frequency1Max"), "500");
    typeInto (editor ("Relative Time3Min"), "25");
    clickButton ("Apply");
    EXPECT_EQ (preset (0, 1), "500.00..5000.00");
    EXPECT_EQ (editor ("Frequency1Min").getText(), "500.00");
    EXPECT_EQ (editor ("Frequency1Max").getText(), "5000.00");
    EXPECT_EQ (preset (2, 3), "-25.00..25.00");
    EXPECT_TRUE (alerts.isEmpty());

    juce::String start, stop;
    // The sections are numbered from 1 across the types: frequency row 1 is "Zoom2" and relative
    // row 3 is "Zoom12", which fits four rows to a type.
    ConfigStore::getInstance()->getValue ({ "Zooms", "Zoom2" }, "Start", start, {});
    ConfigStore::getInstance()->getValue ({ "Zooms", "Zoom12" }, "Stop", stop, {});
    EXPECT_EQ (start, "500.00");
    EXPECT_EQ (stop, "25.00");
}

// Fills three rows with the fault in the middle, to show that Apply works from the top and stops
// at the first bad row.
TEST_F (ZoomPage, AZeroRelativeRowIsRefusedAndTheLaterRowsAreNotApplied)
{
    open (COptions::zoomPage);
    typeInto (editor ("Relative Time0Min"), "25");
    // Zero would make the empty range 0..0.
    typeInto (editor ("Relative Time1Min"), "0");
    typeInto (editor ("Relative Time2Min"), "60");
    clickButton ("Apply");

    EXPECT_EQ (alerts, juce::StringArray (alertText ("InvalidZoomRange")));
    EXPECT_EQ (preset (2, 0), "-25.00..25.00") << "the rows before the fault are stored";
    EXPECT_EQ (preset (2, 1), "-20.00..20.00");
    EXPECT_EQ (preset (2, 2), "-40.00..40.00") << "the rows after it are not";
    auto& faulty = editor ("Relative Time1Min");
    EXPECT_TRUE (runMessageLoopUntil ([&] { return faulty.hasKeyboardFocus (false); })) << "the focus goes to the faulty row";
    // The text is selected too, so that typing replaces it.
    EXPECT_EQ (faulty.getHighlightedText(), "0");
}
}
