// The application's own commands: what they are called, their keys and states, and what they
// do. Commands of the windows and their panels are declared by those components.

#include "App.h"

#include "AboutWindow.h"
#include "ui/audio/CCalibrationDlg.h"
#include "data/CDataMgr.h"
#include "graph/ActiveGraphViewLock.h"
#include "graph/CGraph.h"
#include "graph/CGraphMgr.h"
#include "graph/CGraphPlot.h"
#include "graph/CGraphView.h"
#include "traces/CTargetCurvesDlg.h"
#include "ui/configurator/ConfigSession.h"
#include "commands/CommandManager.h"
#include "ui/main/CMainWindow.h"

namespace
{
// Both the active test and the existence test go by this name, so it must match the one the window
// controller uses.
const juce::String clientWindowName { "Client Window" };
}

//==============================================================================
bool App::isClientWindowActive()
{
    return windowController != nullptr && windowController->getActiveWindowName() == clientWindowName;
}

// Takes a fresh snapshot. windowController and colourSchemes must exist by now; the command bar,
// meters and history may be null, and their flags then read false.
AppCommandState App::getCommandState()
{
    AppCommandState state;
    state.clientWindowActive = isClientWindowActive();
    state.clientWindowExists = windowController->hasWindow (clientWindowName) || windowController->hasRemoteWindow();
    state.commandBarExists = commandBar != nullptr;
    state.splMetersShown = meterController != nullptr && meterController->isWindowVisible();
    state.splMeterWindowActive = meterController != nullptr && meterController->isWindowActive();
    state.inputMeterWindowExists = inputMeterWindow != nullptr;
    state.inputMeterWindowActive = inputMeterWindow != nullptr && inputMeterWindow->isActiveWindow();
    state.splHistoryOpen = splHistory != nullptr && splHistory->isWindowOpen();
    state.splHistoryActive = splHistory != nullptr && splHistory->isWindowActive();
    // The position in this list becomes the command id, and perform turns the id back into an
    // index for bringIndexToFront, so both must count the windows in the same order.
    state.windowNames = windowController->getWindowNames (true);
    state.activeWindowName = windowController->getActiveWindowName();
    state.schemeNames = colourSchemes->getSchemeNames();
    state.currentSchemeName = colourSchemes->getCurrentSchemeName();
    return state;
}

void App::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    AppCommandTable::getAllCommands (commands);
}

void App::getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    // The state is read anew for each id asked about. The result is dropped: for an id outside the
    // table, info simply stays as it came.
    AppCommandTable::getCommandInfo (id, getCommandState(), info);
}

// Works from the widest group to the single command: window range, skin range, membership in the
// table, Options pages, then the switch. True means the id belongs here, even if a guard below
// kept the command from doing anything.
bool App::perform (const InvocationInfo& info)
{
    const auto id = info.commandID;
    if (AppCommandTable::isWindowCommand (id))
    {
        // Id 8450 becomes index 2, the third window.
        windowController->bringIndexToFront (id - AppCommandTable::firstWindowCommand);
        return true;
    }
    if (AppCommandTable::isSkinCommand (id))
    {
        // The range has room for 256 schemes whatever the number that exist, so an id without a
        // scheme gives an empty name and selects nothing.
        if (const auto name = colourSchemes->getSchemeName (id - AppCommandTable::firstSkinCommand); name.isNotEmpty())
            colourSchemes->selectScheme (name);
        // Makes menus and buttons ask for the command infos again, which moves the tick to the new
        // scheme.
        getCommandManager().getApplicationCommandManager().commandStatusChanged();
        return true;
    }

    // Must come before the switch, which ends in true for an id without a case and would report a
    // foreign command as handled.
    if (! AppCommandTable::contains (id))
        return false;
    // Zero counts as a page; -1 stands for none.
    if (const auto page = AppCommandTable::getOptionsPage (id); page >= 0)
    {
        showOptions (page);
        return true;
    }

    switch (id)
    {
        case helpCommand:               showHelp(); break;
        case aboutCommand:              showAbout(); break;
        case betaReadmeCommand:         break;   // no such document here; in no menu
        case measurementConfigCommand:
            showConfigurator (windowController->getActiveTab(), {}, nullptr);
            break;
        case manageConfigurationsCommand:
            // It sits over the main window: nothing opens before one exists.
            if (windowController->getActiveWindow() != nullptr)
                showConfigManagementDialog (*this);
            break;
        case ioConfigCommand:           showIOConfig(); break;
        case splMetersCommand:          toggleSPLMeterWindow(); break;
        case splConfigCommand:          showSPLConfig(); break;
        case amplitudeCalibrationCommand:
            showCalibrationDialog (splEngine.get(), {}, {}, {});
            break;
        case splMeterCommand:
            // The table leaves this command enabled at all times, so it can arrive while there is
            // no meter controller.
            if (meterController != nullptr)
                meterController->bringWindowToFront();
            break;
        case inputMeterWindowCommand:
            if (inputMeterWindow != nullptr)
                inputMeterWindow->toFront (true);
            break;
        case splHistoryWindowCommand:
            if (splHistory != nullptr && splHistory->isWindowOpen())
                splHistory->bringWindowToFront();
            break;
        case bringAllToFrontCommand:    bringAllToFront(); break;
        case commandBarConfigCommand:
            if (commandBar != nullptr)
                commandBar->showOptionsDialog();
            break;
        case newWindowCommand:
            // Repeats the table's rule at the moment of the call, since the enabled state on show
            // may be older than the last change of window.
            if (! isClientWindowActive())
                windowController->createWindowWithNewTab ({});
            break;
        case duplicateWindowCommand:
            if (! isClientWindowActive())
                duplicateActiveWindow();
            break;
        case targetCurveImportCommand:
            // The table does not disable this command when no window is open, so the check is made
            // here.
            if (windowController->getActiveWindow() != nullptr)
                importTargetCurve();
            break;
        case peakHoldCommand:           togglePeakHold(); break;
        case clientWindowCommand:       showClientConnection(); break;
        case checkForUpdatesCommand:    checkForUpdates(); break;
        case cycleSkinCommand:
            colourSchemes->selectNextScheme();
            // The scheme changed without a skin id, but the ticks of the skin items still have to
            // follow.
            getCommandManager().getApplicationCommandManager().commandStatusChanged();
            break;
        case splHistoryCommand:             toggleSPLHistoryWindow(); break;
        case inputMetersCommand:            toggleInputMeters(); break;
        case inputMeterOrientationCommand:  toggleInputMeterOrientation(); break;
        default:
            break;
    }
    return true;
}

void App::showHelp()
{
    // The help file is looked up beside the executable, not in the working directory; if it is
    // missing, the command does nothing.
    const auto helpFile = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile (helpFileName);
    if (! helpFile.existsAsFile())
        return;
    // An argument list, never a shell: the path is passed as it is.
    juce::ChildProcess opener;
    // The flags of 0 leave the child's output uncaptured. The opener goes out of scope right away,
    // which does not end the process it started.
    opener.start (juce::StringArray { "xdg-open", helpFile.getFullPathName() }, 0);
}

void App::showAbout()
{
    // A hidden one is on its way out: a new one is shown instead.
    if (aboutWindow != nullptr && aboutWindow->isVisible())
        return aboutWindow->toFront (true);
    auto* window = new AboutWindow (lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId));
    aboutWindow = window;
    if (auto* active = windowController->getActiveWindow())
        window->centreAroundComponent (active, window->getWidth(), window->getHeight());
    else
        window->centreWithSize (window->getWidth(), window->getHeight());
    // Shown last, once its place is set, so that it does not appear elsewhere and jump.
    window->setVisible (true);
}

void App::bringAllToFront()
{
    // Last to first, so that the first ends on top; only it takes the keyboard focus.
    auto& desktop = juce::Desktop::getInstance();
    // Counting down also keeps the walk complete: raising a window can move it to the end of the
    // desktop's list, which leaves the entries below i in place.
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* window = desktop.getComponent (i); window != nullptr && window->isVisible())
            window->toFront (i == 0);
}

void App::togglePeakHold()
{
    auto& manager = *CDataMgr::getInstance();
    // The new value comes from the shared setting and goes to every plot reached below, instead of
    // flipping each one, so plots that differed before end up alike.
    const bool on = ! manager.getAnalysisSettings().peakHoldEnabled;
    manager.setPeakHoldEnable (on);
    // Every graph of every window, in the view the user works in.
    auto& graphs = *CGraphMgr::getInstance();
    for (const auto& graphName : graphs.getGraphNames())
        if (auto* graph = graphs.findGraph (graphName))
        {
            // Made anew for each graph, so it lasts through the plot loop and is released before
            // the next graph. A graph without a usable view is skipped and the others still
            // change.
            ActiveGraphViewLock view (*graph);
            if (! view)
                continue;
            for (const auto& plotName : view->getPlotNames())
                if (auto* plot = view->findPlot (plotName))
                    plot->setDisplayOption (CGraphPlot::peakHoldOption, on);
        }
}
