// The main window's commands as the menus, the keys and the user bar see them: names, keys and
// categories of every command, what a bound remote server disables, the impulse commands in
// the live view, the multi-spectrum view's warning, the live impulse response of the transfer
// layout, the tab bar's key and the SPL/Leq request.

#include "MainWindowFixture.h"

#include "api/client/IApiConnection.h"
#include "graph/CGraphPlot.h"
#include "ui/configurator/CNewMeasDlg.h"
#include "ui/main/CNewViewDlg.h"
#include "ui/main/CViewMgr.h"
#include "ui/main/CViewsDlg.h"

using namespace vantor::test;

namespace
{
constexpr int shift = juce::ModifierKeys::shiftModifier, ctrl = juce::ModifierKeys::ctrlModifier,
              alt = juce::ModifierKeys::altModifier;

struct Expected
{
    juce::CommandID id;
    juce::String shortName, description, category;
    // Key 0 means that the command has no default key. Letters are given in lower case, and
    // modifiers are flags that can be joined, as in ctrl | shift.
    int key, modifiers;
};

// Every command the window declares, in the order it declares them.
std::vector<Expected> expectedCommands()
{
    std::vector<Expected> rows {
        { 8192, "Quit", "Quit", "Quit", 0, 0 },
        { 9036, "Real Time Mode", "RT Mode", "Mode Controls", 'r', 0 },
        { 9035, "Impulse Response Mode", "IR Mode", "Mode Controls", 'i', 0 },
        { 8996, "Tab Bar", "Tab Bar", "Layout Controls", 'a', 0 },
        { 8197, "Load Impulse Response...", "Load Impulse Response", "Action", 0, 0 },
        { 8198, "Save Impulse Response...", "Save Impulse Response", "Action", 0, 0 },
        { 8199, "Impulse Response Metadata", "Impulse Response Metadata", "Action", 0, 0 },
        { 8200, "Load Decay Markers...", "Load Decay Markers", "Action", 0, 0 },
        { 8201, "Save Decay Markers...", "Save Decay Markers", "Action", 0, 0 },
        { 8202, "Reset Decay Markers", "Reset Decay Markers", "Action", 0, 0 },
        { 8203, "Reset All Decay Markers", "Reset All Decay Markers", "Action", 0, 0 },
        { 8219, "New Tab", "New Tab", "Window", 't', ctrl | shift },
        { 8220, "Duplicate Tab", "Duplicate Tab", "Window", 0, 0 },
        { 8224, "New Spectrum Avg...", "Create New Spectrum Average Measurement", "Action", 0, 0 },
        { 8225, "New TF Avg...", "Create New Transfer Function Average Measurement", "Action", 0, 0 },
        { 8973, "Reset Averager", "Reset Avg", "General Measurement Controls", 'v', 0 },
        { 9041, "SPL/Leq...", "SPL/Leq", "Options Menus", 'l', alt },
        { 9042, "Signal Generator...", "Sig Gen Opts", "Options Menus", 'n', alt },
        { 9005, "Toggle Coherence", "Coh", "Plot Controls", 'c', 0 },
        { 9004, "Toggle Live IR", "Live IR", "Plot Controls", 'i', ctrl },
        { 8204, "Weighting Curve...", "Weighting Curve", "File", 0, 0 },
        { 8205, "Weighting Curves...", "Import Weighting Curve", "Import", 0, 0 },
        { 8206, "Mic Correction Curve...", "Mic Correction Curve", "File", 0, 0 },
        { 8207, "Mic Correction Curve...", "Import Mic Correction Curve", "Import", 0, 0 },
        { 8209, "Microphones...", "Microphones...", "Mics", 0, 0 },
        { 9002, "Spectrum", "Spec", "Plot Controls", 's', 0 },
        { 9003, "Transfer", "TF", "Plot Controls", 't', 0 },
    };
    // A user view's short name is its preset's (the built-in presets when none are stored).
    for (int slot = 0; slot < 10; ++slot)
    {
        // The name is asked from the view manager, so the table fits whatever presets are stored
        // on the machine. A slot without a name is expected as "--Empty--".
        const auto preset = CViewMgr::getInstance()->getViewName (slot);
        // The digit is (slot + 1) % 10: slot 0 is command 9018, "User View 1" on key 1, and slot 9
        // is command 9027, "User View 0" on key 0.
        rows.push_back ({ 9018 + slot, preset.isNotEmpty() ? preset : juce::String ("--Empty--"),
                          "User View " + juce::String ((slot + 1) % 10), "Plot Views", '0' + (slot + 1) % 10, 0 });
    }
    // There are nine of these, not ten: commands 9474 to 9482 on Ctrl+1 to Ctrl+9. User View 0 has
    // no capture command.
    for (int n = 1; n <= 9; ++n)
        rows.push_back ({ 9473 + n, "Capture User View " + juce::String (n), "Cap View " + juce::String (n), "Plot Views",
                          '0' + n, ctrl });
    // Kept apart from the first list because the user views and their captures stand between the
    // two, and the order of the rows is compared too.
    const std::vector<Expected> rest {
        { 8214, "Capture View Preset...", "Capture", "View", 0, 0 },
        { 8215, "Manage View Presets...", "Manage", "View", 0, 0 },
        { 8993, "Data Bar", "Data Bar", "Layout Controls", 'b', 0 },
        { 9000, "SPL Meter", "SPL Meter", "Layout Controls", 'k', alt },
        { 8995, "Control Bar", "Ctrl Bar", "Layout Controls", 'o', 0 },
        { 8994, "Command Bar", "Cmd Bar", "Layout Controls", 'u', 0 },
        { 8960, "Zoom 1", "Zoom 1", "Zoom", '1', alt },
        { 8961, "Zoom 2", "Zoom 2", "Zoom", '2', alt },
        { 8962, "Zoom 3", "Zoom 3", "Zoom", '3', alt },
        { 8963, "Zoom 4", "Zoom 4", "Zoom", '4', alt },
        { 8964, "Default Zoom", "Default Zoom", "Zoom", '5', alt },
        { 8970, "Free Cursor Tracks Data", "FC Track", "Cursor", 'f', ctrl | shift },
        { 8969, "Locked Cursor Tracks Data", "LC Track", "Cursor", 'l', ctrl | shift },
        { 8966, "Locked Cursor Clear", "LC Clear", "Cursor", 'x', ctrl },
        { 8967, "Locked Cursor Move Left", "LC Left", "Cursor", juce::KeyPress::leftKey, ctrl },
        { 8968, "Locked Cursor Move Right", "LC Right", "Cursor", juce::KeyPress::rightKey, ctrl },
        { 8965, "Locked Cursor To Peak", "LC Peak", "Cursor", 'p', ctrl },
        { 9047, "Target Curves...", "TC Opts", "Options Menus", 'x', alt },
        { 9007, "Show Target Curves", "TC", "Plot Controls", 'x', 0 },
        { 8984, "Capture Quick Compare", "Cap QC", "Data Storage and File Operations", 'q', alt },
        { 8985, "Toggle Quick Compare", "QC", "Data Storage and File Operations", 'q', 0 },
        { 8217, "Minimize", "Minimize", "Window", 0, 0 },
        { 8222, "Rename Window...", "Rename Window", "Window", 0, 0 },
        { 8223, "Close Window", "Close Window", "Window", 0, 0 },
        { 8974, "New Spectrum...", "New Spec", "General Measurement Controls", 's', ctrl },
        { 8975, "New TF...", "New TF", "General Measurement Controls", 't', ctrl },
        { 8976, "New Pair...", "Create new measurement pair", "Action", 0, 0 },
        { 8972, "Toggle Signal Generator", "Gen", "General Measurement Controls", 'g', 0 },
        { 9050, "Compact Signal Generator", "Gen Size", "User Interface", 0, 0 },
    };
    rows.insert (rows.end(), rest.begin(), rest.end());
    return rows;
}

// The commands a window bound to a remote server must not offer.
const juce::Array<juce::CommandID> remoteDisabled { 9036, 9035, 8219, 8220, 8224, 8225, 9041, 9042, 9004, 8222, 8974, 8975, 8976 };
}

class MainWindowCommands : public MainWindowFixture
{
protected:
    // Asks the window itself and keeps no copy, so each call gives the flags of that moment and a
    // test can compare before and after.
    juce::ApplicationCommandInfo infoOf (juce::CommandID id)
    {
        juce::ApplicationCommandInfo info (id);
        content().getCommandInfo (id, info);
        return info;
    }

    // The command info has a flag for disabled and none for enabled, so enabled means that the
    // flag is missing.
    bool isEnabled (juce::CommandID id) { return (infoOf (id).flags & juce::ApplicationCommandInfo::isDisabled) == 0; }
    bool isTicked (juce::CommandID id) { return (infoOf (id).flags & juce::ApplicationCommandInfo::isTicked) != 0; }

    void run (juce::CommandID id)
    {
        // Calls the window's perform directly, with no key press and no command manager in
        // between. The result is false when no one handles the id, and the failure then names it.
        EXPECT_TRUE (content().perform (juce::ApplicationCommandTarget::InvocationInfo (id))) << id;
    }

    /** Presses the key in the window until the condition holds (a key to a window that just
        lost the focus is lost). */
    bool keyUntil (const juce::String& key, const std::function<bool()>& done)
    {
        // At most five presses with 1.5 seconds each, so a key that never works fails after about
        // 7.5 seconds.
        for (int attempt = 0; attempt < 5; ++attempt)
        {
            // The result of the press is not looked at, as only the condition counts. Several of
            // these keys toggle something, so the next press may come only after the condition has
            // failed for the whole wait; a quicker repeat could undo the first.
            driver->key (key);
            if (runMessageLoopUntil (done, 1500))
                return true;
            // Takes the focus back before the next attempt.
            driver->focus();
        }
        return false;
    }

    /** The alert box showing now, if any. */
    static juce::AlertWindow* findAlert()
    {
        // Alert boxes are top-level windows, so they are found among the desktop's components and
        // not below the main window. The first one found is returned, or null when there is none.
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
                return alert;
        return nullptr;
    }
};

TEST_F (MainWindowCommands, EveryCommandHasItsNamesCategoryKeyAndNoVisualFeedbackInTableOrderThenTheReadouts)
{
    auto& main = openMainWindow();
    const auto rows = expectedCommands();
    // 27 rows in the first list, 10 user views, 9 captures and 29 rows in the last list make 75.
    // The count guards the table itself before it is compared with the window.
    ASSERT_EQ (rows.size(), 75u);

    juce::Array<juce::CommandID> ids;
    main.getAllCommands (ids);
    juce::Array<juce::CommandID> expectedIds;
    for (const auto& row : rows)
        expectedIds.add (row.id);
    // Command 9001 comes last, after the whole table, and has no row in it; its name is checked at
    // the end of the test.
    expectedIds.add (9001);
    // Array equality compares position by position, so a command in the wrong place fails as
    // surely as a missing one.
    EXPECT_EQ (ids, expectedIds);

    for (const auto& row : rows)
    {
        // Adds the command's id to each failure in the loop, which would otherwise not say which
        // row it was.
        SCOPED_TRACE (row.id);
        const auto info = infoOf (row.id);
        EXPECT_EQ (info.shortName, row.shortName);
        EXPECT_EQ (info.description, row.description);
        EXPECT_EQ (info.categoryName, row.category);
        // Disabled and ticked depend on the state of the window, so they are masked out. What is
        // left must be exactly the one flag, with no other beside it.
        EXPECT_EQ (info.flags & ~(juce::ApplicationCommandInfo::isDisabled | juce::ApplicationCommandInfo::isTicked),
                   juce::ApplicationCommandInfo::dontTriggerVisualFeedback);
        // A command without a key must have an empty list, and one with a key must have that
        // single key press and no second one.
        if (row.key == 0)
            EXPECT_TRUE (info.defaultKeypresses.isEmpty());
        else
            EXPECT_EQ (info.defaultKeypresses, juce::Array<juce::KeyPress> { juce::KeyPress (row.key, row.modifiers, 0) });
    }
    // The readout describes its own command through the window.
    EXPECT_EQ (infoOf (9001).shortName, "Toggle SPL/Clock");
}

TEST_F (MainWindowCommands, ABoundRemoteServerDisablesWhatWouldChangeItsTabsButNotLayoutZoomOrCursor)
{
    auto& main = openMainWindow();
    // This first round shows that the commands are enabled without a connection, so the binding is
    // what disables them below.
    for (auto id : remoteDisabled)
        EXPECT_TRUE (isEnabled (id)) << id << " unbound";

    // The factory returns a plain pointer. The unique_ptr takes it over at once and hands it on to
    // the window.
    main.setApiConnection (std::unique_ptr<IApiConnection> (createApiConnection (0)));
    ASSERT_TRUE (main.isApiConnectionBound());
    for (auto id : remoteDisabled)
        EXPECT_FALSE (isEnabled (id)) << id << " bound";
    // These act on the layout, the zoom and the cursor of this window, so they stay enabled while
    // it is bound.
    for (auto id : { 8996, 8960, 8961, 8962, 8963, 8964, 8965, 8966, 8967, 8968, 8969, 8970, 8993, 8995, 9002, 9003 })
        EXPECT_TRUE (isEnabled (id)) << id << " bound";

    // A null connection unbinds the window. The enabled state must come back by itself, with no
    // other call to restore it.
    main.setApiConnection (nullptr);
    for (auto id : remoteDisabled)
        EXPECT_TRUE (isEnabled (id)) << id << " unbound again";
}

TEST_F (MainWindowCommands, ImpulseFileCommandsWaitForTheImpulseView)
{
    auto& main = openMainWindow();
    // The ids 8197 to 8203 are consecutive: load, save and metadata of an impulse response, then
    // load, save, reset and reset all for the decay markers.
    for (int id = 8197; id <= 8203; ++id)
        EXPECT_FALSE (isEnabled (id)) << id << " in the live view";

    run (CMainComponent::impulseModeCommand);
    // The checks below mean something only in the impulse view, so the test stops here if the
    // switch has not happened.
    ASSERT_TRUE (main.isImpulseView());
    EXPECT_TRUE (isEnabled (8197)) << "a file can be loaded in the impulse view";
    // No impulse analysed yet: nothing to save, describe or mark.
    for (int id = 8198; id <= 8203; ++id)
        EXPECT_FALSE (isEnabled (id)) << id;
}

TEST_F (MainWindowCommands, KeyZeroWithNothingRunningWarnsAndKeepsTheView)
{
    auto& main = openMainWindow();
    // Puts the window into a known layout first. The plots shown now are compared with those shown
    // after the warning.
    run (CMainComponent::transferLayoutCommand);
    const auto kinds = shownKinds();

    // Key 0 belongs to User View 0, the tenth slot. The wait is for the box itself, since the view
    // is expected not to change.
    ASSERT_TRUE (keyUntil ("0", [&] { return findAlert() != nullptr; })) << "no warning";
    auto* alert = findAlert();
    EXPECT_EQ (alert->getName(), "Vantor v8");
    // The box's accessible description is its title and its text.
    EXPECT_EQ (alert->getDescription(), "Vantor v8. Multi-Spectrum Plot View requires measurements be running.\n"
                                        "Start measurements before switching to this view.");
    screenshot ("multiSpectrumWarning");
    EXPECT_TRUE (main.isStandardView());
    // The refused switch must leave the same plots in the same order, not merely some standard
    // view.
    EXPECT_EQ (shownKinds(), kinds);
    // Takes the box off the desktop, where it would otherwise stay. The pointer must not be used
    // after this.
    delete alert;
    EXPECT_TRUE (alerts.isEmpty()) << "only the warning";
}

TEST_F (MainWindowCommands, TheTransferLayoutBringsBackTheLiveImpulseResponseOnlyWithoutARemoteServer)
{
    auto& main = openMainWindow();
    // The live impulse plot has several kinds with neighbouring numbers, so a kind anywhere from
    // the linear to the ETC one counts.
    const auto hasLiveImpulse = [&]
    {
        for (int kind : shownKinds())
            if (kind >= CGraphPlot::liveImpulseLinearKind && kind <= CGraphPlot::liveImpulseEtcKind)
                return true;
        return false;
    };
    // The wish is stored with the tab, apart from what is shown: the plot appears only with the
    // transfer layout below.
    ASSERT_TRUE (main.getTabViewCache().isLiveIRVisible()) << "a fresh tab wants it";
    run (CMainComponent::transferLayoutCommand);
    EXPECT_TRUE (hasLiveImpulse());

    // Ctrl+I hides it and shows it again.
    run (9004);
    EXPECT_FALSE (hasLiveImpulse());
    run (9004);
    EXPECT_TRUE (hasLiveImpulse());

    // Leaves the transfer layout before the server is bound, so that going back has to decide anew
    // whether the live impulse response is shown.
    run (CMainComponent::spectrumLayoutCommand);
    main.setApiConnection (std::unique_ptr<IApiConnection> (createApiConnection (0)));
    run (CMainComponent::transferLayoutCommand);
    EXPECT_FALSE (hasLiveImpulse()) << "a remote server's window shows none";
    // Only the phase and the magnitude plot are left, in this order, with no third plot in place
    // of the hidden one.
    EXPECT_EQ (shownKinds(), (std::vector<int> { CGraphPlot::phaseKind, CGraphPlot::magnitudeKind }));
}

TEST_F (MainWindowCommands, KeyAHidesTheTabBarThroughTheWindowModel)
{
    auto& main = openMainWindow();
    EXPECT_TRUE (isTicked (CMainComponent::tabBarCommand));
    // Waits for the visible effect on the bar. The model and the tick are read only after that,
    // since the key takes its way through the message loop.
    ASSERT_TRUE (keyUntil ("a", [&] { return ! main.getTabBar()->isVisible(); }));
    juce::var shown;
    // The value is written into the variable and the result tells whether that worked, so it is
    // checked before the value is used.
    ASSERT_EQ (windowModel.getProperty (IWindowModel::showTabBar, shown), IDataModel::ok);
    EXPECT_FALSE ((bool) shown);
    EXPECT_FALSE (isTicked (CMainComponent::tabBarCommand));
    screenshot ("tabBarHidden");
    // The second press has to bring the bar back, which shows that the key still reaches the
    // window with the bar hidden.
    ASSERT_TRUE (keyUntil ("a", [&] { return main.getTabBar()->isVisible(); }));
}

TEST_F (MainWindowCommands, RequestsForTheApplicationAndUnbuiltTargetsAreNeverSilent)
{
    openMainWindow();
    // SPL and Leq are set on the Configurator's SPL page.
    ASSERT_TRUE (keyUntil ("alt+l", [&] { return configuratorRequests.contains ("SPL"); }));
    run (CMainComponent::renameWindowCommand);
    // A count of exactly one shows that the request was passed on, and not passed on twice.
    EXPECT_EQ (renameRequests, 1);
    run (CMainComponent::closeWindowCommand);
    EXPECT_EQ (closeRequests, 1);

    // The view presets: "Capture" asks for the new preset's name, "Manage" opens "User Views".
    const auto dialogOf = [] (auto* kind)
    {
        // The argument only carries the dialog type, and its value is a null pointer. The search
        // goes through the top-level windows and returns the first one of that type.
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* dialog = dynamic_cast<decltype (kind)> (desktop.getComponent (i)))
                return dialog;
        // With nothing found, the null pointer that was passed in goes back, which also gives both
        // returns the same type.
        return kind;
    };
    // Each command is paired with the test for its own dialog, so opening the wrong one of the two
    // fails.
    for (const auto& [id, shown] : { std::pair<int, std::function<bool()>> { 8214, [&] { return dialogOf ((CNewViewDlg*) nullptr) != nullptr; } },
                                       { 8215, [&] { return dialogOf ((CViewsDlg*) nullptr) != nullptr; } } })
    {
        const auto isShown = shown;   // a lambda may not capture a structured binding before C++20
        run (id);
        EXPECT_TRUE (vantor::test::runMessageLoopUntil (isShown)) << id;
        // Ends the dialog with result 0, as if it had been cancelled, so no preset is stored or
        // changed.
        if (auto* modal = juce::Component::getCurrentlyModalComponent())
            modal->exitModalState (0);
        // The dialog disappears only after the message loop has run. Waiting for that keeps it
        // from being there still when the next command is tried.
        EXPECT_TRUE (vantor::test::runMessageLoopUntil ([&] { return ! isShown(); })) << id;
    }

    // The new-measurement commands open the new-measurement dialog for the shown tab.
    const auto findDialog = []
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* dialog = dynamic_cast<CNewMeasDlg*> (desktop.getComponent (i)))
                return dialog;
        // The cast gives this return the same type as the one in the loop, which a lambda without
        // a declared return type needs.
        return static_cast<CNewMeasDlg*> (nullptr);
    };
    // Five commands lead to the same dialog class, so each round has to begin with none open.
    for (auto id : { 8974, 8975, 8224, 8225, 8976 })
    {
        run (id);
        // The dialog must be there as soon as the command returns; no message loop runs in
        // between.
        auto* dialog = findDialog();
        ASSERT_NE (dialog, nullptr) << id;
        dialog->exitModalState (0);
        // If the old dialog were still open, the next round would find it and pass without its own
        // command having opened one.
        EXPECT_TRUE (runMessageLoopUntil ([&] { return findDialog() == nullptr; }, 3000)) << id;
    }
}

TEST_F (MainWindowCommands, BarCommandsToggleTheBarsAndTheirTicksFollow)
{
    auto& main = openMainWindow();
    auto& controlBar = main.getLiveView()->getControlBar();
    // The functions hold references and read the state at each call, so one function serves before
    // and after the command.
    struct Case { juce::CommandID id; std::function<bool()> shown; };
    const Case cases[] {
        { CMainComponent::dataBarCommand, [&] { return main.isDataBarVisible(); } },
        { CMainComponent::controlBarCommand, [&] { return controlBar.isVisible(); } },
        { CMainComponent::commandBarCommand, [&] { return main.getUserBar().isVisible(); } },
        { CMainComponent::splMeterCommand, [&] { return main.getSoundLevelControl()->isVisible(); } },
    };
    for (const auto& [id, shown] : cases)
    {
        SCOPED_TRACE (id);
        // The starting state is read and not assumed, so the test holds for a bar that starts
        // hidden as well as for a visible one.
        const bool before = shown();
        EXPECT_EQ (isTicked (id), before);
        run (id);
        EXPECT_EQ (shown(), ! before);
        EXPECT_EQ (isTicked (id), ! before);
        // The second run has to restore the first state. It also leaves the window as it was for
        // the next case.
        run (id);
        EXPECT_EQ (shown(), before);
    }
}

// "Live IR" is on exactly while the live impulse plot is shown, whoever shows or hides it: the
// transfer layout (a fresh tab wants the plot), Ctrl+I twice, the spectrum layout (no magnitude
// or phase plot, so no live impulse plot either).
TEST_F (MainWindowCommands, TheLiveIRButtonFollowsTheLiveImpulsePlot)
{
    openMainWindow();
    juce::Button* liveIR = nullptr;
    // The button is found by its name among the children of the view control. It stays null when
    // none has that name or the one found is no button, and the check below then stops the test.
    for (auto* child : content().getLiveView()->getControlBar().getViewControl().getChildren())
        if (child->getName() == "Live IR")
            liveIR = dynamic_cast<juce::Button*> (child);
    ASSERT_NE (liveIR, nullptr);
    const auto plotShown = [this]
    {
        for (int kind : shownKinds())
            if (kind >= CGraphPlot::liveImpulseLinearKind && kind <= CGraphPlot::liveImpulseEtcKind)
                return true;
        return false;
    };
    struct Step
    {
        const char* what;
        // Carries out the step and tells whether it worked. The layout steps call the command
        // directly and return true, while the key steps return what keyUntil found.
        std::function<bool()> act;
        bool shown;
    };
    // The order matters, since each step starts from what the one before it left: shown, hidden,
    // shown, hidden. The last one thus hides a plot that was really there.
    const Step steps[] {
        { "transfer layout", [this] { run (CMainComponent::transferLayoutCommand); return true; }, true },
        { "Ctrl+I", [&] { return keyUntil ("ctrl+i", [&] { return ! plotShown(); }); }, false },
        { "Ctrl+I again", [&] { return keyUntil ("ctrl+i", plotShown); }, true },
        { "spectrum layout", [this] { run (CMainComponent::spectrumLayoutCommand); return true; }, false },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        ASSERT_TRUE (step.act());
        // The plot is waited for first and the button after it, so a failure tells whether the
        // layout went wrong or only the button did not follow.
        ASSERT_TRUE (runMessageLoopUntil ([&] { return plotShown() == step.shown; }, 3000));
        EXPECT_TRUE (runMessageLoopUntil ([&] { return liveIR->getToggleState() == step.shown; }, 2000))
            << "\"Live IR\" shows " << (liveIR->getToggleState() ? "on" : "off");
        // The difference of the two addresses is the step's index, 0 to 3, so the pictures get
        // names of their own, such as "liveIrButton-shown-0". It works only because the loop
        // variable is a reference into the array.
        screenshot (juce::String ("liveIrButton-") + (step.shown ? "shown-" : "hidden-") + juce::String (&step - steps));
    }
}
