#pragma once

#include "app/TimerProxy.h"
#include "ui/configurator/ConfiguratorController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** Leads a user from a configuration that cannot measure yet to a first measurement, once,
    right after start-up: without a usable input it asks for one and opens "I-O Config",
    without a measurement it offers to make spectra of the selected channels or to open the
    Configurator, checking again whenever the Configurator is closed with OK. When both exist
    it offers "Select Config" (continue, a new configuration, a stored one) unless the user
    asked not to be asked again ("WorkflowControllerConfig"/"DontPromptAgain").

    Every prompt is modal without blocking; an answer that arrives after the controller has
    gone (a quit while a prompt was open) is ignored. Message thread. */
class WorkflowController
{
public:
    static inline const juce::String sectionName { "WorkflowControllerConfig" };
    static inline const juce::String dontPromptAgainKey { "DontPromptAgain" };
    static inline const juce::String noMeasurementsText {
        "Vantor currently has no measurements configured.\n\nPlease start this process by selecting your input source(s)." };
    static inline const juce::String noSpectraText {
        "Vantor has no Spectrum or Transfer Function Measurements configured." };
    static inline const juce::String createSpectraButton { "Create Spectrum Measurements for Selected Input Channels" };
    static inline const juce::String measurementConfigButton { "Go to Measurement Config" };

    /** The application opens the Configurator and restarts or clears the configuration. */
    explicit WorkflowController (ConfiguratorController& application);
    ~WorkflowController();

    /** Checks 1 ms from now. */
    void start();
    void check();

    /** Some input source that is not ignored has a channel that is not ignored. */
    static bool hasSelectedInputs();
    /** Some tab holds a measurement. */
    static bool hasMeasurements();
    static bool isDontPromptAgain();
    static void setDontPromptAgain();

    void promptToConfigureDevice();
    void promptToConfigureMeasurements();
    void showConfigurationPrompt();
    void showSelectConfigurationPrompt();
    /** One spectrum per selected channel of every input source, in the first tab. */
    static void createSpectrumMeasurements();
    /** The Configurator on "I-O Config"; closed with OK, the check runs again. */
    void showIOConfig();
    /** The Configurator on "Measurement Config"; closed with OK, asks again while there is
        still no measurement. */
    void showMeasurementConfig();
    /** The configuration is emptied, then "I-O Config" opens. */
    void startNewConfiguration();
    /** The stored configuration at that index of the list shown becomes the working one and
        the program restarts with it; "ConfigLoadFail" when it cannot be copied. */
    void loadStoredConfiguration (int index);
    /** The stored configurations the selection offers: all but the current one. */
    static juce::StringArray getSelectableConfigurations();

private:
    class Callback;
    using Proxy = TimerProxy<WorkflowController>;
    /** Replaces the pending step. */
    void schedule (void (WorkflowController::*step)());

    ConfiguratorController& application;
    std::unique_ptr<Proxy> proxy;

    JUCE_DECLARE_WEAK_REFERENCEABLE (WorkflowController)
    JUCE_DECLARE_NON_COPYABLE (WorkflowController)
};
