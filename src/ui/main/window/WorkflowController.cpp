/*
 * Runs the start-up guidance as a chain of modal callbacks: a step opens a window and returns at
 * once, and the result passed to its Callback picks the next step. check() is the entry point and
 * acts on the first gap it finds, inputs before measurements. No progress is stored between steps
 * except the one scheduled in the proxy; the state is read afresh from the data manager, under its
 * lock, whenever a decision is due. ConfigStore holds the opt-out and the stored configurations,
 * while the Configurator, clearing and restarting belong to the application object.
 */
#include "ui/main/window/WorkflowController.h"

#include "app/ConfigStore.h"
#include "app/Localiser.h"
#include "app/VantorConstants.h"
#include "data/CDataMgr.h"
#include "data/MeasurementGroup.h"
#include "data/SourceRecord.h"
#include "ui/main/window/ConfigurationPrompt.h"
#include "ui/main/window/SelectConfigurationPrompt.h"

#include <functional>

/** A modal callback that reaches the controller only while it exists. */
class WorkflowController::Callback : public juce::ModalComponentManager::Callback
{
public:
    using Action = std::function<void (WorkflowController&, int result)>;

    Callback (WorkflowController& owner, Action actionToRun) : controller (&owner), action (std::move (actionToRun)) {}

    // Runs once when the modal window is dismissed, whatever the result, so an action has to tell
    // acceptance from cancelling by the result itself.
    void modalStateFinished (int result) override
    {
        if (auto* owner = controller.get())
            action (*owner, result);
    }

private:
    // Becomes null when the controller is destroyed. A plain reference would dangle here, because
    // a callback belongs to the modal manager and can outlive the controller.
    juce::WeakReference<WorkflowController> controller;
    Action action;
};

namespace
{
// The Configurator's modal result for the I-O page's OK; its close button and Escape give 1.
constexpr int configuratorAccepted = 0;

// The returned pointers refer to records held by the manager, so the caller takes the manager's
// lock before the call and keeps it until it has finished with them. Ids without a matching record
// are skipped.
std::vector<SourceRecord*> activeInputSources (CDataMgr& manager)
{
    std::vector<SourceRecord*> sources;
    for (const int id : manager.getActiveSourceIds())   // the last source first
        if (auto* source = manager.findSourceById (id))
            sources.push_back (source);
    return sources;
}

/** An undecorated prompt window on the desktop, centred, modal, deleted when dismissed. */
void showPrompt (juce::Component* prompt, juce::ModalComponentManager::Callback* callback)
{
    prompt->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar | juce::ComponentPeer::windowHasDropShadow);
    // Centring uses the size the prompt already has, so a prompt must set its own size in its
    // constructor.
    prompt->centreWithSize (prompt->getWidth(), prompt->getHeight());
    prompt->setVisible (true);
    // The modal manager takes ownership of the callback, and the last argument makes it delete the
    // prompt too. Neither pointer may be used by the caller after the prompt is dismissed.
    prompt->enterModalState (true, callback, true);
}
}

WorkflowController::WorkflowController (ConfiguratorController& app) : application (app) {}

WorkflowController::~WorkflowController() = default;

void WorkflowController::schedule (void (WorkflowController::*step)())
{
    // Replacing the proxy may delete the one whose step runs now: callers return right after.
    proxy = std::make_unique<Proxy> (*this, step, 1);
}

void WorkflowController::start()
{
    schedule (&WorkflowController::check);
}

// The order matters: measurements need an input channel, so a missing input is dealt with first
// and the other questions wait. The opt-out silences only the last prompt; the two for missing
// inputs or measurements appear regardless of it.
void WorkflowController::check()
{
    if (! hasSelectedInputs())
        return promptToConfigureDevice();
    if (! hasMeasurements())
        return promptToConfigureMeasurements();
    if (! isDontPromptAgain())
        showConfigurationPrompt();
}

bool WorkflowController::hasSelectedInputs()
{
    auto& manager = *CDataMgr::getInstance();
    const juce::ScopedLock sl (manager.getLock());
    for (auto* source : activeInputSources (manager))
    {
        const auto channels = source->getChannelNames();
        for (int i = channels.size(); --i >= 0;)
            if (! source->isChannelIgnored (channels[i]))
                return true;
    }
    return false;
}

bool WorkflowController::hasMeasurements()
{
    auto& manager = *CDataMgr::getInstance();
    const juce::ScopedLock sl (manager.getLock());
    // Asking each tab for its measurement 0 is enough to tell whether it is empty, so the lists
    // are not walked.
    const auto numbers = manager.getGroupNumbers();
    for (int i = numbers.size(); --i >= 0;)
        if (auto* group = manager.findGroupByNumber (numbers[i]); group != nullptr && group->getMeasurementList().getMeasurement (0) != nullptr)
            return true;
    return false;
}

bool WorkflowController::isDontPromptAgain()
{
    int value = 0;
    // A missing entry reads as 0 and therefore means that the prompt is still wanted; any positive
    // number turns it off.
    ConfigStore::getInstance()->getInt ({ sectionName }, dontPromptAgainKey, value, 0);
    return value > 0;
}

void WorkflowController::setDontPromptAgain()
{
    // The whole section is replaced by one with this single entry, so another setting kept under
    // the same section name would be lost here.
    auto section = std::make_unique<juce::XmlElement> (sectionName);
    section->createNewChildElement (dontPromptAgainKey)->addTextElement ("1");
    ConfigStore::getInstance()->replaceSection (std::move (section));
}

void WorkflowController::promptToConfigureDevice()
{
    // The result is ignored: however the message is dismissed, the input page opens next.
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, vantor::kProductTitle, noMeasurementsText, {}, nullptr,
                                            new Callback (*this, [] (WorkflowController& controller, int)
                                            {
                                                controller.showIOConfig();
                                            }));
}

void WorkflowController::showIOConfig()
{
    application.showIOConfig (new Callback (*this, [] (WorkflowController& controller, int result)
    {
        // Anything but OK ends the guidance here. Without this exit, a user who closes the
        // Configurator with nothing selected would be sent straight back to it.
        if (result != configuratorAccepted)
            return;
        if (! hasSelectedInputs())
            controller.promptToConfigureDevice();
        else if (! hasMeasurements())
            controller.promptToConfigureMeasurements();
    }));
}

void WorkflowController::promptToConfigureMeasurements()
{
    juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::InfoIcon, vantor::kProductTitle, noSpectraText,
                                        createSpectraButton, measurementConfigButton, nullptr,
                                        new Callback (*this, [] (WorkflowController& controller, int result)
                                        {
                                            // The first button gives 1 and creates the spectra;
                                            // the second gives 0 and opens the Configurator.
                                            if (result != 0)
                                                createSpectrumMeasurements();
                                            else
                                                controller.showMeasurementConfig();
                                        }));
}

void WorkflowController::showMeasurementConfig()
{
    application.showMeasurementConfig (new Callback (*this, [] (WorkflowController& controller, int result)
    {
        if (result == configuratorAccepted && ! hasMeasurements())
            controller.promptToConfigureMeasurements();
    }));
}

// Works in two phases: the names of the channels in use are copied under the lock, then the
// measurements are created from those copies with the lock released. Holding names instead of
// record pointers keeps the second phase independent of the records' lifetime. Without a tab
// nothing is created.
void WorkflowController::createSpectrumMeasurements()
{
    auto& manager = *CDataMgr::getInstance();
    juce::String firstTab;
    std::vector<std::pair<juce::String, juce::String>> inputs;   // source, channel
    {
        const juce::ScopedLock sl (manager.getLock());
        const auto tabs = manager.getGroupNames();
        if (tabs.isEmpty())
            return;
        firstTab = tabs[0];
        for (auto* source : activeInputSources (manager))
            for (const auto& channel : source->getChannelNames())
                if (! source->isChannelIgnored (channel))
                    inputs.emplace_back (source->getName(), channel);
    }
    // Read once, so all the spectra of this run get the same FFT size.
    const auto fftSize = manager.getAnalysisSettings().spectrumFFTSize;
    for (const auto& [source, channel] : inputs)
    {
        // Named after the channel; two sources may name channels alike.
        juce::String name;
        {
            // The name is worked out inside the loop, after the previous measurement was created.
            // Were all names chosen up front, two sources that both have a channel "Left" would
            // each be told that "Left" is still free.
            const juce::ScopedLock sl (manager.getLock());
            if (auto* tab = manager.findGroupByName (firstTab))
                name = tab->makeUniqueMeasurementName (channel);
        }
        manager.createMeasurement (firstTab, CMeasurement::spectrum, fftSize, name, source, channel, {}, {});
    }
}

void WorkflowController::showConfigurationPrompt()
{
    showPrompt (new ConfigurationPrompt(), new Callback (*this, [] (WorkflowController& controller, int result)
    {
        // The result packs two answers into one integer: the low eight bits carry the chosen
        // option, and the flag is tested on the whole value. The opt-out is therefore stored
        // whichever option was chosen.
        const int option = result & 0xff;
        if (option == ConfigurationPrompt::createNew)
            controller.startNewConfiguration();
        else if (option == ConfigurationPrompt::selectPrevious)
            controller.showSelectConfigurationPrompt();
        if ((result & ConfigurationPrompt::dontAskAgainFlag) != 0)
            setDontPromptAgain();
    }));
}

void WorkflowController::startNewConfiguration()
{
    application.scheduleClearConfiguration();
    // After the clearing step, which is itself 1 ms away.
    schedule (&WorkflowController::showIOConfig);
}

juce::StringArray WorkflowController::getSelectableConfigurations()
{
    // The list is built anew on each call, and loadStoredConfiguration() relies on getting the
    // same order as the prompt was given. Filtering or sorting it in one place only would make an
    // index select the wrong configuration.
    auto* store = ConfigStore::getInstance();
    auto names = store->getStoredConfigNames();
    names.removeString (store->getCurrentConfigName());
    return names;
}

void WorkflowController::showSelectConfigurationPrompt()
{
    showPrompt (new SelectConfigurationPrompt (getSelectableConfigurations()),
                new Callback (*this, [] (WorkflowController& controller, int result)
                {
                    if (result == SelectConfigurationPrompt::backResult)
                        controller.showConfigurationPrompt();
                    else
                        controller.loadStoredConfiguration (result);
                }));
}

void WorkflowController::loadStoredConfiguration (int index)
{
    auto* store = ConfigStore::getInstance();
    // An index outside the list yields an empty name, which skips the copy and ends in the alert.
    const auto name = getSelectableConfigurations()[index];
    // The stored configuration is copied over the current one, which keeps its name; the restart
    // is requested only once that copy has succeeded.
    if (name.isNotEmpty() && store->copyConfig (name, store->getCurrentConfigName()))
        return application.scheduleRestartInPlace();
    Localiser::getInstance()->showAlertAsync ("ConfigLoadFail");
}
