// The window-level commands of a main window: what they are called, their keys and states,
// and what they do.

#include "ui/main/CMainComponent.h"

#include "api/client/IApiConnection.h"
#include "app/CommandDescription.h"
#include "app/ConfigStore.h"
#include "app/ISignalGeneratorModel.h"
#include "data/CDataMgr.h"
#include "graph/CGraphMgr.h"
#include "graph/CGraphPlot.h"
#include "traces/CTargetCurvesDlg.h"
#include "traces/CWeightingCurvesDlg.h"
#include "ui/configurator/CCalibrationFilesDlg.h"
#include "ui/configurator/CMicrophonesDlg.h"
#include "commands/CCommandAveraging.h"
#include "commands/CCommandCursor.h"
#include "commands/CCommandGraphPlot.h"
#include "commands/CCommandQuickCompare.h"
#include "commands/CCommandTargetCurves.h"
#include "commands/CCommandZoom.h"
#include "commands/CommandManager.h"
#include "ui/controlbar/panels/ISoundLevelControl.h"
#include "ui/configurator/MeasurementCreator.h"
#include "ui/main/CImpulseComponent.h"
#include "ui/main/CLiveComponent.h"
#include "ui/main/CMainWindow.h"
#include "ui/main/CViewMgr.h"
#include "ui/main/CViewsDlg.h"
#include "ui/main/TabViewCache.h"
#include "ui/widgets/IWindowModel.h"
#include "ui/widgets/ViewModel.h"

namespace
{
// What a command needs to be enabled.
enum Needs : int
{
    // Zero sets no bit, so such a row passes each test in isCommandEnabled. The other values are
    // single bits, so a row can join several needs with |.
    always = 0,
    needsUnbound = 1,       // no API connection bound to the window
    needsImpulseView = 2,   // the impulse view shown
    // isCommandEnabled reads impulseView for this bit and for needsBroadband without a null check.
    // The rows that carry either bit also carry needsImpulseView, whose test comes first and
    // returns while the live view is shown. Keep that pairing in new rows.
    needsImpulse = 4,       // ... and its analysis has an impulse
    needsBroadband = 8      // ... and its broadband result is valid
};

constexpr int shift = juce::ModifierKeys::shiftModifier, ctrl = juce::ModifierKeys::ctrlModifier,
              alt = juce::ModifierKeys::altModifier;

// One row of the command table: the description handed to JUCE, and the mask of Needs bits that
// isCommandEnabled checks. The ticked state is not kept here; isCommandTicked works it out by id.
struct MainCommand
{
    // An id of 0 marks a place in the order where getAllCommands puts a computed range instead of
    // a single command.
    CommandDescription command;
    int needs;
};

// The rows in the order getAllCommands gives them; the user views and their captures are
// made by userViewCommand / captureViewCommand where the zeros stand.
const MainCommand mainCommands[] {
    { { 8192, "Quit", "Quit", "Quit", 0, 0 }, always },
    { { 9036, "Real Time Mode", "RT Mode", "Mode Controls", 'r', 0 }, needsUnbound },
    { { 9035, "Impulse Response Mode", "IR Mode", "Mode Controls", 'i', 0 }, needsUnbound },
    { { 8996, "Tab Bar", "Tab Bar", "Layout Controls", 'a', 0 }, always },
    { { 8197, "Load Impulse Response...", "Load Impulse Response", "Action", 0, 0 }, needsImpulseView },
    { { 8198, "Save Impulse Response...", "Save Impulse Response", "Action", 0, 0 }, needsImpulseView | needsImpulse },
    { { 8199, "Impulse Response Metadata", "Impulse Response Metadata", "Action", 0, 0 }, needsImpulseView | needsImpulse },
    { { 8200, "Load Decay Markers...", "Load Decay Markers", "Action", 0, 0 }, needsImpulseView | needsImpulse },
    { { 8201, "Save Decay Markers...", "Save Decay Markers", "Action", 0, 0 }, needsImpulseView | needsBroadband },
    { { 8202, "Reset Decay Markers", "Reset Decay Markers", "Action", 0, 0 }, needsImpulseView | needsBroadband },
    { { 8203, "Reset All Decay Markers", "Reset All Decay Markers", "Action", 0, 0 }, needsImpulseView | needsBroadband },
    { { 8219, "New Tab", "New Tab", "Window", 't', ctrl | shift }, needsUnbound },
    { { 8220, "Duplicate Tab", "Duplicate Tab", "Window", 0, 0 }, needsUnbound },
    { { 8224, "New Spectrum Avg...", "Create New Spectrum Average Measurement", "Action", 0, 0 }, needsUnbound },
    { { 8225, "New TF Avg...", "Create New Transfer Function Average Measurement", "Action", 0, 0 }, needsUnbound },
    { { 8973, "Reset Averager", "Reset Avg", "General Measurement Controls", 'v', 0 }, always },
    { { 9041, "SPL/Leq...", "SPL/Leq", "Options Menus", 'l', alt }, needsUnbound },
    { { 9042, "Signal Generator...", "Sig Gen Opts", "Options Menus", 'n', alt }, needsUnbound },
    { { 9005, "Toggle Coherence", "Coh", "Plot Controls", 'c', 0 }, always },
    { { 9004, "Toggle Live IR", "Live IR", "Plot Controls", 'i', ctrl }, needsUnbound },
    { { 8204, "Weighting Curve...", "Weighting Curve", "File", 0, 0 }, always },
    { { 8205, "Weighting Curves...", "Import Weighting Curve", "Import", 0, 0 }, always },
    { { 8206, "Mic Correction Curve...", "Mic Correction Curve", "File", 0, 0 }, always },
    { { 8207, "Mic Correction Curve...", "Import Mic Correction Curve", "Import", 0, 0 }, always },
    { { 8209, "Microphones...", "Microphones...", "Mics", 0, 0 }, always },
    { { 9002, "Spectrum", "Spec", "Plot Controls", 's', 0 }, always },
    { { 9003, "Transfer", "TF", "Plot Controls", 't', 0 }, always },
    { { 0, "", "", "", 0, 0 }, always },   // the user views
    { { 0, "", "", "", 0, 0 }, always },   // their captures
    { { 8214, "Capture View Preset...", "Capture", "View", 0, 0 }, always },
    { { 8215, "Manage View Presets...", "Manage", "View", 0, 0 }, always },
    { { 8993, "Data Bar", "Data Bar", "Layout Controls", 'b', 0 }, always },
    { { 9000, "SPL Meter", "SPL Meter", "Layout Controls", 'k', alt }, always },
    { { 8995, "Control Bar", "Ctrl Bar", "Layout Controls", 'o', 0 }, always },
    { { 8994, "Command Bar", "Cmd Bar", "Layout Controls", 'u', 0 }, always },
    { { 8960, "Zoom 1", "Zoom 1", "Zoom", '1', alt }, always },
    { { 8961, "Zoom 2", "Zoom 2", "Zoom", '2', alt }, always },
    { { 8962, "Zoom 3", "Zoom 3", "Zoom", '3', alt }, always },
    { { 8963, "Zoom 4", "Zoom 4", "Zoom", '4', alt }, always },
    { { 8964, "Default Zoom", "Default Zoom", "Zoom", '5', alt }, always },
    { { 8970, "Free Cursor Tracks Data", "FC Track", "Cursor", 'f', ctrl | shift }, always },
    { { 8969, "Locked Cursor Tracks Data", "LC Track", "Cursor", 'l', ctrl | shift }, always },
    { { 8966, "Locked Cursor Clear", "LC Clear", "Cursor", 'x', ctrl }, always },
    { { 8967, "Locked Cursor Move Left", "LC Left", "Cursor", juce::KeyPress::leftKey, ctrl }, always },
    { { 8968, "Locked Cursor Move Right", "LC Right", "Cursor", juce::KeyPress::rightKey, ctrl }, always },
    { { 8965, "Locked Cursor To Peak", "LC Peak", "Cursor", 'p', ctrl }, always },
    { { 9047, "Target Curves...", "TC Opts", "Options Menus", 'x', alt }, always },
    { { 9007, "Show Target Curves", "TC", "Plot Controls", 'x', 0 }, always },
    { { 8984, "Capture Quick Compare", "Cap QC", "Data Storage and File Operations", 'q', alt }, always },
    { { 8985, "Toggle Quick Compare", "QC", "Data Storage and File Operations", 'q', 0 }, always },
    { { 8217, "Minimize", "Minimize", "Window", 0, 0 }, always },
    { { 8222, "Rename Window...", "Rename Window", "Window", 0, 0 }, needsUnbound },
    { { 8223, "Close Window", "Close Window", "Window", 0, 0 }, always },
    { { 8974, "New Spectrum...", "New Spec", "General Measurement Controls", 's', ctrl }, needsUnbound },
    { { 8975, "New TF...", "New TF", "General Measurement Controls", 't', ctrl }, needsUnbound },
    { { 8976, "New Pair...", "Create new measurement pair", "Action", 0, 0 }, needsUnbound },
    { { 8972, "Toggle Signal Generator", "Gen", "General Measurement Controls", 'g', 0 }, always },
    { { 9050, "Compact Signal Generator", "Gen Size", "User Interface", 0, 0 }, always },
};

// The ids from 9018 to 9027 are user views and those from 9474 to 9482 are captures. perform tests
// these ranges before it looks in the table, so a table row with an id inside them would never
// reach its case.
constexpr juce::CommandID firstUserView = 9018, firstCapture = 9474;
// There is one capture fewer than there are views: slot 9, the multi-spectrum view, has no capture
// command.
constexpr int numUserViews = 10, numCaptures = 9;

// Searches the table from the top and returns a pointer into it, which stays valid as long as the
// program runs. Null means the id has no row: it may be a user view, a capture, one of the
// readout's commands or unknown.
const MainCommand* findCommand (juce::CommandID id)
{
    // Two rows have the id 0 as placeholders. The test for 0 keeps a lookup of "no command" from
    // returning one of them as if it were a real command.
    for (const auto& row : mainCommands)
        if (row.command.id == id && id != 0)
            return &row;
    return nullptr;
}

// The upper bound is exclusive: 9027 is the last user view (slot 9) and 9028 is none.
bool isUserView (juce::CommandID id)  { return id >= firstUserView && id < firstUserView + numUserViews; }
bool isCapture (juce::CommandID id)   { return id >= firstCapture && id < firstCapture + numCaptures; }

// The box is asynchronous, so this returns at once and the caller goes on before the user has
// answered. Nothing may depend on the box having been closed.
void showWarning (const juce::String& text)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Vantor v8", text);
}

bool globalFlag (const juce::String& key, bool defaultValue)
{
    // Starts at the default, so the result is defined even if the store leaves the variable alone.
    // The call's own return value is not looked at.
    bool value = defaultValue;
    ConfigStore::getInstance()->getBool ({ "Global" }, key, value, defaultValue);
    return value;
}

// Callers run reset() on their command object first, then set the fields they need, then come
// here. Keep that order when adding a command, so that no field set on purpose is cleared again.
void runCommandObject (ICommand& command)
{
    getCommandManager().execute (&command);
}

// The flag is a pointer to a member, so one function serves all the cursor commands: 8966 passes
// &CCommandCursor::clearCursor, and that flag alone is set after the reset.
void runCursorCommand (bool CCommandCursor::* flag)
{
    CCommandCursor command;
    command.reset();
    command.*flag = true;
    runCommandObject (command);
}
}

//==============================================================================
void CMainComponent::setApiConnection (std::shared_ptr<IApiConnection> connection)
{
    // Stored before anything else, because isApiConnectionBound() reads this member and the steps
    // below depend on it. After the move the parameter no longer holds the connection, so the
    // member is the one to ask.
    apiConnection = std::move (connection);
    const bool bound = isApiConnectionBound();
    // Before initialise() there are no views to adjust; the connection is simply kept.
    if (liveView == nullptr)
        return;
    // The server's tabs and measurements are set on the server, not in this program's dialogs.
    liveView->setNotificationsEnabled (! bound);
    // Relies on the check of liveView above, since initialise() makes both views.
    impulseView->setNotificationsEnabled (! bound);
    // The live impulse button needs two things: no remote server and the standard layout.
    // Unbinding while the multi-spectrum layout is shown therefore leaves it off.
    viewModel->setProperty (IViewModel::liveImpulseButton, ! bound && isStandardView());
    viewModel->setProperty (IViewModel::impulseButton, ! bound);
    if (tabBar != nullptr)
    {
        // Dropped onto another window, a tab would name the local group of its shown text.
        tabBar->setTabsLocked (bound);
        // Runs the same list through again, so that the tab texts follow the new binding: a group
        // "R:Main" reads "Main" while bound. The argument is the member tabList itself, by
        // reference, so setTabs must not clear that member before it has read the argument.
        setTabs (tabList);
    }
    // The session shows its server's tab before it binds the window: shown again, it is shown
    // as the server's. Unbound, the server's tabs are about to go: nothing more is noted of them.
    tabShown = false;
    // The name is read after the tabs were set again. With no group shown it is empty and nothing
    // is activated; the same goes for unbinding.
    if (const auto shown = getCurrentTabName(); bound && shown.isNotEmpty())
        activateTab (shown);
    // Comes last, once the binding and the tab are settled, because the needsUnbound rows change
    // between enabled and disabled here.
    commandStatesChanged();
}

bool CMainComponent::isTabMeasuring() const
{
    // Looks the group up by uuid on each call rather than keeping a pointer, so renaming the group
    // does no harm and a group that has gone simply gives false.
    auto* group = CDataMgr::getInstance()->findGroupByUuid (shownGroup.toString());
    return group != nullptr && ! group->getRunningMeasurementNames().isEmpty();
}

void CMainComponent::selectUserView (int slot)
{
    // The multi-spectrum view shows running measurements only.
    if (slot > 8 && ! isTabMeasuring())
        return showWarning ("Multi-Spectrum Plot View requires measurements be running.\n"
                            "Start measurements before switching to this view.");
    // Slots 0 to 8 get here without a check; slot 9 gets here when at least one measurement of the
    // shown tab runs.
    applyView (slot);
}

void CMainComponent::captureIntoUserView (int slot)
{
    // Only the refusal of the layout is reported to the user; any other result of captureView
    // passes without a message. A slot of -1 is handed on unchanged.
    if (captureView (slot) == notStandardLayout)
        showWarning ("The Multi-Spectrum Plot View cannot be assigned to a custom View Preset.");
}

void CMainComponent::newMeasurement (juce::CommandID command)
{
    // The name is read once and serves both the check and the creator calls. The binding is tested
    // here as well as through needsUnbound, because this method is public and can be called
    // without going through the command's enabled state.
    const auto tab = getCurrentTabName();
    if (isApiConnectionBound() || tab.isEmpty())
        return;
    // The dialog the creator opens lives on with its handler.
    MeasurementCreator creator;
    // perform hands over exactly these five ids. The pair (8976) is created without a tab name,
    // yet it too is refused above when no tab is shown.
    switch (command)
    {
        case 8974: creator.createSpectrum (tab); break;
        case 8975: creator.createResponse (tab); break;
        case 8224: creator.createSpectrumAverage (tab); break;
        case 8225: creator.createResponseAverage (tab); break;
        case 8976: creator.createMeasurementSet(); break;
        default: break;
    }
}

// Tests the bits from the cheapest to those that read the impulse analysis, and the first unmet
// need decides. For "Save Decay Markers..." the mask is 2 | 8 = 10: in the live view the second
// test already returns false and the analysis is not asked.
bool CMainComponent::isCommandEnabled (int needs)
{
    if ((needs & needsUnbound) != 0 && isApiConnectionBound())
        return false;
    if ((needs & needsImpulseView) != 0 && mode != impulseMode)
        return false;
    if ((needs & needsImpulse) != 0 && ! impulseView->getAnalysis().hasImpulse())
        return false;
    if ((needs & needsBroadband) != 0 && ! impulseView->getAnalysis().isBroadbandValid())
        return false;
    return true;
}

// Works the tick out afresh on each call from where the state lives: this component, the window
// model, the tab view cache or the configuration. Whoever changes such a state has to call
// commandStatesChanged() for menus and buttons to follow.
bool CMainComponent::isCommandTicked (juce::CommandID id)
{
    switch (id)
    {
        case realTimeModeCommand:  return mode == liveMode;
        case impulseModeCommand:   return mode == impulseMode;
        case tabBarCommand:
        {
            // The bar counts as shown unless the model has the property and says otherwise.
            // perform sets the opposite of this answer, so with no stored value the first use of
            // the command hides the bar.
            juce::var shown;
            return windowModel == nullptr || windowModel->getProperty (IWindowModel::showTabBar, shown) != IDataModel::ok
                   || (bool) shown;
        }
        case dataBarCommand:       return isDataBarVisible();
        // This is the tab's recorded wish, not whether the readout can be seen right now: with the
        // control bar hidden the readout is hidden while the tick stays.
        case splMeterCommand:      return tabViewCache->isSplMeterVisible();
        case controlBarCommand:    return tabViewCache->isControlBarVisible();
        case commandBarCommand:    return userBar.isVisible();
        // The stored flags mean a free cursor, the opposite of tracking, hence the negation. With
        // nothing stored, 8970 is ticked (default false) and 8969 below is not (default true).
        case 8970:                 return ! globalFlag ("FreeCursor", false);
        case 8969:                 return ! globalFlag ("FreeLocked", true);
        case 9007:                 return globalFlag ("TargetCurves", false);
        case 9050:                 return signalGeneratorModel != nullptr && signalGeneratorModel->isCompact();
        default:                   return false;
    }
}

//==============================================================================
juce::ApplicationCommandTarget* CMainComponent::getNextCommandTarget()
{
    // Before initialise() this is null, which ends the chain at this component.
    return soundLevel.get();
}

void CMainComponent::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    // Tells the two placeholder rows apart: the first one met stands for the user views, the next
    // for the captures. Swapping those rows in the table would not swap the ranges.
    bool userViewsAdded = false;
    for (const auto& row : mainCommands)
    {
        if (row.command.id != 0)
        {
            commands.add (row.command.id);
        }
        else if (! userViewsAdded)
        {
            for (int i = 0; i < numUserViews; ++i)
                commands.add (firstUserView + i);
            userViewsAdded = true;
        }
        else
        {
            for (int i = 0; i < numCaptures; ++i)
                commands.add (firstCapture + i);
        }
    }
    // The readout's ids are listed along with this component's own, so getCommandInfo and perform
    // must pass them on as well.
    if (soundLevel != nullptr)
        soundLevel->getAllCommands (commands);
}

void CMainComponent::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    // Keeps buttons tied to a command from flashing when its key is pressed.
    constexpr int flags = juce::ApplicationCommandInfo::dontTriggerVisualFeedback;
    if (const auto* row = findCommand (commandID))
    {
        // Describes first and sets the states after: JUCE keeps "disabled" and "ticked" as bits of
        // the same flags word that describe is given.
        row->command.describe (result, flags);
        result.setActive (isCommandEnabled (row->needs));
        result.setTicked (isCommandTicked (commandID));
    }
    else if (isUserView (commandID))
    {
        const int slot = commandID - firstUserView;
        // Slots count from 0 and keys from 1, with 0 as the tenth: slot 0 gives "1", slot 8 gives
        // "9" and slot 9 gives (9 + 1) % 10 = "0". The result is a single character, which the
        // keypress below relies on.
        const juce::String digit ((slot + 1) % 10);
        const auto name = CViewMgr::getInstance()->getViewName (slot);
        // A slot without a name still gets a visible menu text.
        result.setInfo (name.isNotEmpty() ? name : juce::String ("--Empty--"), "User View " + digit, "Plot Views", flags);
        result.addDefaultKeypress (digit[0], 0);
    }
    else if (isCapture (commandID))
    {
        // Runs from 1 to 9, so n[0] is the whole number. Capture 9474 gives "1" and the key
        // Ctrl+1, the same digit that shows slot 0 without Ctrl.
        const juce::String n (commandID - firstCapture + 1);
        result.setInfo ("Capture User View " + n, "Cap View " + n, "Plot Views", flags);
        result.addDefaultKeypress (n[0], ctrl);
    }
    // The readout describes its own commands.
    if (soundLevel != nullptr)
        soundLevel->getCommandInfo (commandID, result);
}

// Sorts the id into user view, capture, table row or readout command, in that order. An id with a
// table row counts as handled even when its case finds nothing to do.
bool CMainComponent::perform (const InvocationInfo& info)
{
    const auto id = info.commandID;
    if (isUserView (id))
    {
        // The offset in the range is the slot: 9021 - 9018 = 3, the view on key 4.
        selectUserView (id - firstUserView);
        return true;
    }
    if (isCapture (id))
    {
        captureIntoUserView (id - firstCapture);
        return true;
    }
    if (findCommand (id) == nullptr)
        return soundLevel != nullptr && soundLevel->perform (info);

    switch (id)
    {
        // Asks the application to quit rather than ending it here, so the application can still
        // refuse or ask first.
        case 8192:
            if (auto* application = juce::JUCEApplicationBase::getInstance())
                application->systemRequestedQuit();
            break;
        case realTimeModeCommand:
            if (mode != liveMode)
                showLiveView();
            break;
        case impulseModeCommand:
            if (mode != impulseMode)
                showImpulseView();
            break;
        case tabBarCommand:
            if (windowModel != nullptr)
                windowModel->setProperty (IWindowModel::showTabBar, ! isCommandTicked (tabBarCommand));
            commandStatesChanged();
            break;
        // An empty path asks for the file.
        case 8197:
            if (mode == impulseMode)
                impulseView->loadImpulse ({});
            break;
        case 8198:
            if (mode == impulseMode)
                impulseView->saveImpulse ({});
            break;
        case 8199:
            if (mode == impulseMode)
                impulseView->showMetadata();
            break;
        // This and the marker cases below repeat the needs of their rows, because perform can also
        // be called directly, without the enabled state being looked at.
        case 8200:
            if (mode == impulseMode && impulseView->getAnalysis().hasImpulse())
                impulseView->loadDecayMarkers ({});
            break;
        case 8201:
            if (mode == impulseMode && impulseView->getAnalysis().isBroadbandValid())
                impulseView->saveDecayMarkers ({});
            break;
        // Both commands share one call; the argument is true for 8203, which resets all the
        // markers.
        case 8202: case 8203:
            if (mode == impulseMode && impulseView->getAnalysis().isBroadbandValid())
                impulseView->resetDecayMarkers (id == 8203);
            break;
        case newTabCommand:
            newTab();
            break;
        case 8220:
            duplicateTab (tabViewCache->getCurrentTabName());
            break;
        case 8224: case 8225: case 8974: case 8975: case 8976:
            newMeasurement (id);
            break;
        case 8973:
            // Covers every measurement of the shown group, running or not. With no group or no
            // measurements no command is run.
            if (auto* group = CDataMgr::getInstance()->findGroupByUuid (shownGroup.toString()))
                if (const auto ids = group->getMeasurementIds(); ! ids.isEmpty())
                {
                    CCommandAveraging command;
                    command.reset();
                    command.resetAverages = true;
                    command.measurementNames = ids;
                    runCommandObject (command);
                }
            break;
        case 9041:
            // Where SPL and Leq are set.
            if (listener != nullptr)
                listener->showSplConfiguration();
            break;
        case 9042:
            showSignalGeneratorDialog();
            break;
        case 9005:
        {
            // The braces around this case are needed: C++ does not allow a jump to a later case
            // label past the initialisation of a local object.
            CCommandGraphPlot command;
            command.reset();
            command.plotName = "AllMag";
            command.toggleProperty = true;
            command.propertyBit = 7;
            runCommandObject (command);
            break;
        }
        case 9004:
            toggleLiveIR();
            break;
        case 8204: importWeightingCurve(); break;
        case 8205: showWeightingCurvesDialog(); break;
        case 8206: ::importMicCorrectionCurve(); break;
        case 8207: showCalibrationFilesDialog(); break;
        case 8209: showMicrophonesDialog(); break;
        case 9047: showTargetCurvesDialog(); break;
        case spectrumLayoutCommand:
            showLayout (false);
            break;
        case transferLayoutCommand:
            showLayout (true);
            break;
        case 8214:
            // No slot is named here, so -1 asks for the first free one.
            captureIntoUserView (-1);
            break;
        case 8215:
            CViewsDlg::show (*this, getTopLevelComponent());
            break;
        case dataBarCommand:
            if (mode == liveMode)
                toggleDataBar();
            break;
        case splMeterCommand:
            // toggleSplMeter changes what is on screen and leaves the tab's record alone, so the
            // record is flipped separately in the next step. The command states are refreshed last
            // because the tick is read from that record.
            toggleSplMeter();
            tabViewCache->setSplMeterVisible (! tabViewCache->isSplMeterVisible());
            commandStatesChanged();
            break;
        case controlBarCommand:
            toggleControlBar();
            break;
        case commandBarCommand:
            setUserBarVisible (! userBar.isVisible());
            break;
        case 8960: case 8961: case 8962: case 8963: case 8964:
        {
            CCommandZoom command;
            command.reset();
            // 8960 to 8963 become presets 0 to 3. 8964 has no preset: it passes -1 and sets
            // resetZoom instead.
            command.presetIndex = id == 8964 ? -1 : id - 8960;
            command.resetZoom = id == 8964;
            runCommandObject (command);
            break;
        }
        // The two tracking toggles refresh the command states because they show a tick; the cursor
        // commands after them have none.
        case 8970: runCursorCommand (&CCommandCursor::toggleFreeTracking); commandStatesChanged(); break;
        case 8969: runCursorCommand (&CCommandCursor::toggleLockedTracking); commandStatesChanged(); break;
        case 8966: runCursorCommand (&CCommandCursor::clearCursor); break;
        case 8967: runCursorCommand (&CCommandCursor::moveLeft); break;
        case 8968: runCursorCommand (&CCommandCursor::moveRight); break;
        case 8965: runCursorCommand (&CCommandCursor::toPeak); break;
        case 9007:
        {
            CCommandTargetCurves command;
            command.reset();
            command.toggle = true;
            command.applyVisibility = true;
            runCommandObject (command);
            commandStatesChanged();
            break;
        }
        case 8984: case 8985:
        {
            // One object serves both ids: 8984 sets capture and 8985 sets toggle, never both.
            CCommandQuickCompare command;
            command.reset();
            (id == 8984 ? command.capture : command.toggle) = true;
            runCommandObject (command);
            break;
        }
        case 8217:
            if (! window.isMinimised())
                window.setMinimised (true);
            break;
        case renameWindowCommand:
            if (listener != nullptr)
                listener->promptRenameWindow (window);
            break;
        case closeWindowCommand:
            closeWindow();
            break;
        case 8972:
            if (signalGeneratorModel != nullptr)
            {
                if (signalGeneratorModel->isRunning())
                    signalGeneratorModel->turnOff();
                else
                    signalGeneratorModel->turnOn();
            }
            break;
        case 9050:
            if (signalGeneratorModel != nullptr)
                signalGeneratorModel->setCompact (! signalGeneratorModel->isCompact());
            commandStatesChanged();
            break;
        // Each row of the table has its case above. A row added without one ends up here: it does
        // nothing and is still reported as handled.
        default:
            break;
    }
    return true;
}

// Does nothing in impulse mode, or when the live view shows neither a magnitude nor a phase plot
// for the impulse response to stand beside, as after choosing the spectrum layout.
void CMainComponent::toggleLiveIR()
{
    if (mode != liveMode || liveView == nullptr)
        return;
    auto& graphs = liveView->getGraphMgr();
    if (! graphs.liveViewShowsPlotKind (CGraphPlot::magnitudeKind) && ! graphs.liveViewShowsPlotKind (CGraphPlot::phaseKind))
        return;
    // Decides by the plots really on screen, not by the tab's stored wish, so the command turns
    // around what the user sees.
    setLiveIRVisible (! isLiveImpulsePlotShown());
}

bool CMainComponent::isLiveImpulsePlotShown()
{
    if (liveView == nullptr)
        return false;
    auto& graphs = liveView->getGraphMgr();
    bool shown = false;
    // The live impulse response can be drawn in three kinds of plot; any one of them counts as
    // shown.
    for (int kind : { CGraphPlot::liveImpulseLinearKind, CGraphPlot::liveImpulseLogKind, CGraphPlot::liveImpulseEtcKind })
        shown = shown || graphs.liveViewShowsPlotKind (kind);
    return shown;
}

// Starts at this component and goes down its command chain. The false makes the call synchronous,
// so the command has been carried out when this returns; a command that is disabled at the time is
// not performed here.
void CMainComponent::runCommand (juce::CommandID command)
{
    // On this window, whichever window is active.
    invoke (InvocationInfo (command), false);
}

// The steps build on each other: first the live view, then its standard layout, then the number of
// plots, and last the kind of each.
void CMainComponent::showLayout (bool transfer)
{
    if (mode != liveMode)
        showLiveView();
    setStandardView (true);
    if (auto* controller = getGraphViewController())
    {
        if (transfer)
        {
            // The count is set before the kinds, so that index 1 exists when the magnitude plot is
            // put there.
            controller->setNumPlots (2);
            controller->setPlotKindAt (CGraphPlot::phaseKind, 0);
            controller->setPlotKindAt (CGraphPlot::magnitudeKind, 1);
        }
        else
        {
            controller->setNumPlots (1);
            controller->setPlotKindAt (CGraphPlot::spectrumKind, 0);
        }
    }
    // A remote server's window shows no live impulse response.
    if (transfer && ! isApiConnectionBound())
        setLiveIRVisible (tabViewCache->isLiveIRVisible());
}
