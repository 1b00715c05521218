// The application's commands as the command manager learns them: every id in order with its
// names, category, key and flags, the states the client window, the meter windows, the windows
// and the colour schemes give them.

#include "AppCommandTable.h"

#include <gtest/gtest.h>

namespace
{
// Holds a second, hand-written copy of the command table and compares AppCommandTable with it,
// then checks how the flags and names change with the program's state. getCommandInfo gets that
// state as an argument, so each test fills an AppCommandState by hand, starting from freshState(),
// and needs no windows or command manager. infoOf asks for one command, and enabled and ticked
// read single flags from its answer. The numbers are written out rather than taken from the
// program's constants, so a changed id fails here.
constexpr int shift = juce::ModifierKeys::shiftModifier, ctrl = juce::ModifierKeys::ctrlModifier,
              alt = juce::ModifierKeys::altModifier;
// Expected on every fixed command except 9049, whose row has flags 0, and on the window and scheme
// items too.
constexpr int noFeedback = juce::ApplicationCommandInfo::dontTriggerVisualFeedback;

// A key of 0 means no default shortcut. The flags leave out disabled and ticked, which depend on
// the state and have tests of their own.
struct Expected
{
    juce::CommandID id;
    const char* shortName;
    const char* description;
    const char* category;
    int key, modifiers, flags;
};

// The order of the rows is part of the test: row i must be the i-th id from getAllCommands, and
// the ids do not ascend. A new command needs its row at the same position as in the program's
// list.
const Expected expected[] {
    { 8193, "Help", "Help", "Help", juce::KeyPress::F1Key, 0, noFeedback },
    { 8194, "About...", "About", "About", 0, 0, noFeedback },
    { 8195, "Beta Readme...", "Beta Readme", "Beta Readme", 0, 0, noFeedback },
    { 9039, "Measurement Config...", "Meas Config", "Options Menus", 'g', alt, noFeedback },
    { 9043, "General...", "General Opt", "Options Menus", 'o', alt, noFeedback },
    { 8196, "Skin Manager...", "Skin Manager", "Options", 0, 0, noFeedback },
    { 8226, "API...", "API Options", "Options", 0, 0, noFeedback },
    { 9044, "Spectrum...", "Spec Opts", "Options Menus", 's', alt, noFeedback },
    { 9045, "Transfer Function...", "TF Opts", "Options Menus", 't', alt, noFeedback },
    { 9038, "Delay...", "Delay Opts", "Options Menus", 'd', alt, noFeedback },
    { 9046, "Zoom...", "Zoom Opts", "Options Menus", 'z', alt, noFeedback },
    { 9040, "Impulse Response...", "IR Opts", "Options Menus", 'i', alt, noFeedback },
    { 8208, "Manage Configurations...", "Manage Configurations", "Configurations", 0, 0, noFeedback },
    { 9037, "I-O Config...", "I-O Config", "Options Menus", 'a', alt, noFeedback },
    { 8997, "SPL Meters", "Meters", "Layout Controls", 'e', 0, noFeedback },
    { 8998, "SPL Config...", "Meter Cfg", "Layout Controls", 'e', shift | ctrl, noFeedback },
    { 8210, "Amplitude Calibration...", "Amplitude Calibration...", "Calibration", 0, 0, noFeedback },
    { 8212, "SPL Meter", "Show SPL Meter Window", "SPL Meter", 0, 0, noFeedback },
    { 8227, "Input Meters", "Show Input Meter Window", "Input Meters", 0, 0, noFeedback },
    { 8228, "SPL History", "Show SPL History Window", "SPL History", 0, 0, noFeedback },
    { 8213, "Bring All to Front", "Bring All to Front", "Window", 0, 0, noFeedback },
    { 8999, "Command Bar Config...", "Cmd Config", "Layout Controls", 0, 0, noFeedback },
    { 8218, "New Window", "New Window", "Window", 0, 0, noFeedback },
    { 8221, "Duplicate Window", "Duplicate Window", "Window", 0, 0, noFeedback },
    { 8211, "Target Curve...", "Import a Target Curve", "Graph", 0, 0, noFeedback },
    { 9006, "Toggle Peak Hold", "Peak Hold", "Plot Controls", 'p', 0, noFeedback },
    { 9048, "Client Window...", "Client Window", "API", 'r', alt, noFeedback },
    { 9049, "Check For Updates...", "Check For Updates", "Updates", 0, 0, 0 },
    { 9215, "Cycle Skin", "Cycle Skin", "Color Scheme", 'x', shift | ctrl, noFeedback },
    { 9472, "Input Meters", "Input Meters", "View Menus", 'e', shift, noFeedback },
    { 9473, "Input Meter Orientation", "Flop Meters", "View Menus", 'e', shift | alt, noFeedback },
    { 9483, "SPL History", "SPL History", "View Menus", 'h', alt, noFeedback },
};

juce::ApplicationCommandInfo infoOf (juce::CommandID id, const AppCommandState& state)
{
    // A new info for each question, so no flag or shortcut from an earlier answer can carry over.
    juce::ApplicationCommandInfo info (id);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function that
    // returns a value.
    EXPECT_TRUE (AppCommandTable::getCommandInfo (id, state, info)) << id;
    return info;
}

bool enabled (juce::CommandID id, const AppCommandState& state)
{
    // JUCE stores the opposite, a disabled bit, so a command counts as enabled when that bit is
    // clear.
    return (infoOf (id, state).flags & juce::ApplicationCommandInfo::isDisabled) == 0;
}

bool ticked (juce::CommandID id, const AppCommandState& state)
{
    return (infoOf (id, state).flags & juce::ApplicationCommandInfo::isTicked) != 0;
}

/** A fresh program: one window, no meter windows, the command bar made. */
AppCommandState freshState()
{
    // Members not set below keep their defaults; the tests count on the client window and meter
    // window flags starting as false.
    AppCommandState state;
    state.commandBarExists = true;
    // Position gives the id: "Vantor" is 8448 and "Stage" 8449. With two names, and two schemes
    // below, there is one active and one inactive entry of each kind.
    state.windowNames = { "Vantor", "Stage" };
    state.activeWindowName = "Vantor";
    state.schemeNames = { "Default Dark", "Default Light" };
    state.currentSchemeName = "Default Dark";
    return state;
}
}

TEST (AppCommandTable, EveryCommandHasItsNamesCategoryKeyAndFlagsInOrderThenTheWindowsAndTheSkins)
{
    juce::Array<juce::CommandID> ids;
    AppCommandTable::getAllCommands (ids);
    // 32 fixed commands and two blocks of 256 make 544. The whole blocks are always listed,
    // however many windows or schemes exist, since getAllCommands is given no state.
    ASSERT_EQ (ids.size(), (int) std::size (expected) + 256 + 256);
    for (size_t i = 0; i < std::size (expected); ++i)
        EXPECT_EQ (ids[(int) i], expected[i].id) << i;
    // For n = 0 this checks index 32 for 8448 and index 288 for 9216; for n = 255, index 287 for
    // 8703 and index 543 for 9471.
    for (int n = 0; n < 256; ++n)
    {
        EXPECT_EQ (ids[(int) std::size (expected) + n], 8448 + n);
        EXPECT_EQ (ids[(int) std::size (expected) + 256 + n], 9216 + n);
    }

    const auto state = freshState();
    for (const auto& row : expected)
    {
        SCOPED_TRACE (row.id);
        const auto info = infoOf (row.id, state);
        EXPECT_EQ (info.shortName, row.shortName);
        EXPECT_EQ (info.description, row.description);
        EXPECT_EQ (info.categoryName, row.category);
        // Disabled and ticked are masked out because they come from the state: 8227, for one, is
        // disabled in a fresh program, yet its row must still match.
        EXPECT_EQ (info.flags & ~(juce::ApplicationCommandInfo::isDisabled | juce::ApplicationCommandInfo::isTicked), row.flags);
        // Without a key the list must be empty; otherwise it must hold exactly the one shortcut,
        // so an extra default key fails as well.
        if (row.key == 0)
            EXPECT_TRUE (info.defaultKeypresses.isEmpty());
        else
            EXPECT_EQ (info.defaultKeypresses, juce::Array<juce::KeyPress> { juce::KeyPress (row.key, row.modifiers, 0) });
    }

    // 9001 is not in the table. The answer must be false with the info left unnamed, so that the
    // caller can tell the command is not handled here.
    juce::ApplicationCommandInfo other (9001);
    EXPECT_FALSE (AppCommandTable::getCommandInfo (9001, state, other)) << "another target's command";
    EXPECT_TRUE (other.shortName.isEmpty());
}

TEST (AppCommandTable, TheClientWindowGreysOutWhatOnlyALocalWindowOffers)
{
    auto state = freshState();
    // The ids for new and duplicate window, I-O and measurement config, and the SPL meters with
    // their config.
    const juce::Array<juce::CommandID> localOnly { 8218, 8221, 9037, 9039, 8997, 8998 };
    for (auto id : localOnly)
        EXPECT_TRUE (enabled (id, state)) << id;
    EXPECT_TRUE (enabled (9048, state));

    // A client window exists but another window is active: only a second client is refused.
    state.clientWindowExists = true;
    for (auto id : localOnly)
        EXPECT_TRUE (enabled (id, state)) << id;
    EXPECT_FALSE (enabled (9048, state));

    // clientWindowExists stays true, so this is the step from a client window in the background to
    // one in front. Existence blocks 9048, while being active blocks the local commands.
    state.clientWindowActive = true;
    for (auto id : localOnly)
        EXPECT_FALSE (enabled (id, state)) << id;
    EXPECT_FALSE (enabled (9048, state));
    EXPECT_TRUE (enabled (9043, state)) << "options stay";
}

TEST (AppCommandTable, MeterWindowItemsFollowTheWindowsThatExist)
{
    auto state = freshState();
    EXPECT_FALSE (enabled (8227, state));
    EXPECT_FALSE (enabled (8228, state));
    EXPECT_FALSE (ticked (9472, state));
    EXPECT_FALSE (ticked (9483, state));
    EXPECT_FALSE (ticked (8997, state));

    // Only existence changes here and the active flags stay false, which separates what follows an
    // open window from what follows the one in front.
    state.inputMeterWindowExists = state.splHistoryOpen = state.splMetersShown = true;
    EXPECT_TRUE (enabled (8227, state));
    EXPECT_TRUE (enabled (8228, state));
    EXPECT_TRUE (ticked (9472, state));
    EXPECT_TRUE (ticked (9483, state));
    EXPECT_TRUE (ticked (8997, state));
    // 8227 and 9472 are both called "Input Meters" but tick differently: 9472 while the window
    // exists, 8227 only while it is active.
    EXPECT_FALSE (ticked (8227, state)) << "ticked only while it is the active window";
    EXPECT_FALSE (ticked (8212, state));

    state.inputMeterWindowActive = state.splHistoryActive = state.splMeterWindowActive = true;
    EXPECT_TRUE (ticked (8227, state));
    EXPECT_TRUE (ticked (8228, state));
    EXPECT_TRUE (ticked (8212, state));

    // The command bar's config has nothing to act on without a command bar, so it is greyed out.
    state.commandBarExists = false;
    EXPECT_FALSE (enabled (8999, state));
}

TEST (AppCommandTable, WindowAndSkinItemsAreNamedFromTheListsAndTickTheActiveOnes)
{
    auto state = freshState();
    struct Case { juce::CommandID id; const char* name; const char* category; bool ticked; };
    // An id minus the start of its block is the index into the list: 8449 - 8448 = 1 gives
    // "Stage". Index 2 is past both lists and gets the fallback name, written "unknown" for
    // windows but "Unknown" for schemes. 8703 and 9471 are the last ids of their blocks.
    const Case cases[] {
        { 8448, "Vantor", "Window", true },
        { 8449, "Stage", "Window", false },
        { 8450, "unknown", "Window", false },
        { 8703, "unknown", "Window", false },
        { 9216, "Default Dark", "ColorScheme", true },
        { 9217, "Default Light", "ColorScheme", false },
        { 9218, "Unknown", "ColorScheme", false },
        { 9471, "Unknown", "ColorScheme", false },
    };
    for (const auto& [id, name, category, isTicked] : cases)
    {
        const auto info = infoOf (id, state);
        EXPECT_EQ (info.shortName, name) << id;
        EXPECT_EQ (info.description, name) << id;
        EXPECT_EQ (info.categoryName, category) << id;
        EXPECT_EQ (ticked (id, state), isTicked) << id;
        // Masked, because the active entries carry the ticked flag as well.
        EXPECT_EQ (info.flags & noFeedback, noFeedback) << id;
    }

    // The lists are read when asked: the tick follows the current scheme.
    state.currentSchemeName = "Default Light";
    // Both entries are checked, as the tick has to leave the old scheme as well as reach the new
    // one.
    EXPECT_FALSE (ticked (9216, state));
    EXPECT_TRUE (ticked (9217, state));
}
